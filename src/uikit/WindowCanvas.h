// What each backend supplies for painting a skinned window: its canvas, painting and repaint requests.
#pragma once

#include "platform/Types.h"
#include "uikit/Canvas.h"

#include <memory>

namespace uikit {

class ControlHost;

// The canvas that measures text for the window (and paints it, where painting happens).
std::unique_ptr<Canvas> CreateWindowCanvas(platform::NativeWnd wnd);
// Answers the window's paint message: draws the controls of `host` into the window.
void PaintWindow(platform::NativeWnd wnd, ControlHost& host, Canvas& canvas);
// Asks for the window to be painted again.
void InvalidateWindow(platform::NativeWnd wnd);

}  // namespace uikit
