// What the search bar decides without a window: its tip, what counts as a keyword, the roles of
// its two buttons, the common-reply menu and the table of its commands.
#pragma once

#include "platform/PopupMenu.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

// The edit box's tip, shown while it is empty.
extern const wchar_t* const kSearchTip;
constexpr std::uint32_t kSearchTipColor = 0xFF0000FFu;

// A keyword worth searching for: not empty and not the tip itself.
bool IsRealKeyword(const std::wstring& text, const std::wstring& tip);

// The bar's two buttons ("hotquestion", "shortcut") swap roles with the "layoutleft" setting.
enum class BarButton { HotQuestion, Shortcut };
enum class BarAction { CommonReplyMenu, WebPage };
BarAction ActionOf(BarButton button, bool layoutLeft);

// The featured web page opens at this size.
constexpr int kWebPageWidth = 745;
constexpr int kWebPageHeight = 535;

// A common reply as its menu item shows it: cut to 50 characters followed by "..." when longer.
// A character is a code point: a surrogate pair is never cut in half.
constexpr int kMenuItemMaxChars = 50;
std::wstring MenuItemText(const std::wstring& reply);

// The common-reply menu: one item per reply (command 2025 + index), a separator, the item that
// opens the shortcut replies window, a separator and the "send directly" item checked by
// "autoreply". Without replies only the invitation to choose some.
platform::PopupMenu CommonReplyMenu(const std::vector<std::wstring>& replies, bool autoReply);
// The menu opens at the button's bottom left corner, this far below it.
constexpr int kMenuBelowButton = 3;

// What a command to the bar does.
struct BarCommand {
    enum Kind {
        None,
        ChooseCommonReplies,  // open the shortcut replies window
        DeliverCommonReply,   // `index` into the common replies
        ToolsSearch,
        Notepad,
        Calculator,
        Paint,
        BlogSearch,
        ToggleAutoReply,
    };
    Kind kind = None;
    int index = 0;
};
BarCommand CommandOf(std::uint32_t command);

}  // namespace ui
