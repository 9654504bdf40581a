// What each backend supplies for a skinned window: its canvas, painting, repaint requests and the
// native messages only the backend understands.
#pragma once

#include "platform/Types.h"
#include "uikit/Attributes.h"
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
// The window's keyboard input follows the focused control: its native edit window when it has
// one, the window itself otherwise.
void FocusNativeInput(platform::NativeWnd wnd, ControlHost& host);
// Offered every message before the window's own handling of it (native edit windows, mouse-leave
// tracking, caption dragging over the skin's "caption" area of `windowAttributes`). True when the
// backend answered it with `result`.
bool HandleNativeMessage(platform::NativeWnd wnd, ControlHost& host, const AttributeList& windowAttributes,
                         platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                         platform::LResult& result);

}  // namespace uikit
