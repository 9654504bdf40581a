// Headless painting: windows measure with the headless canvas and paint into it on request.
#include "uikit/WindowCanvas.h"

#include "uikit/ControlHost.h"
#include "uikit/HeadlessCanvas.h"

namespace uikit {

std::unique_ptr<Canvas> CreateWindowCanvas(platform::NativeWnd) { return std::make_unique<HeadlessCanvas>(); }

void PaintWindow(platform::NativeWnd, ControlHost& host, Canvas& canvas) {
    if (auto* recording = dynamic_cast<HeadlessCanvas*>(&canvas)) recording->ClearOps();
    host.Paint(canvas);
}

// Nothing is shown, so nothing needs repainting.
void InvalidateWindow(platform::NativeWnd) {}

}  // namespace uikit
