// Where the docked knowledge-base panel stands beside a chat window, by the chat client's kind.
#pragma once

#include "platform/DpiScale.h"
#include "platform/Types.h"

namespace ui {

constexpr int kPanelWidth = 300;
constexpr int kCollapsedWidth = 75;
constexpr int kCollapsedHeight = 30;

// The panel's window rectangle beside the chat window `chat` of client kind `kind`: expanded, a
// 300-pixel column along the chat window's right edge (left edge when `attachRight` is off);
// collapsed, a small tab inside the chat window's top right corner. The panel's own sizes are
// scaled with `scale`, as its skin is.
platform::Rect PanelRect(const platform::Rect& chat, int kind, bool expanded, bool attachRight,
                         const platform::DpiScale& scale = platform::DpiScale());

}  // namespace ui
