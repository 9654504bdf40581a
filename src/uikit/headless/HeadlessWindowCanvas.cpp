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

// Keys reach the window, which gives them to the focused control.
void FocusNativeInput(platform::NativeWnd, ControlHost&) {}

// The simulated desktop has no native edit windows, pointer tracking or window frames.
bool HandleNativeMessage(platform::NativeWnd, ControlHost&, const AttributeList&, platform::MessageId, platform::WParam,
                         platform::LParam, platform::LResult&) {
    return false;
}

}  // namespace uikit
