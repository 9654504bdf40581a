// The search bar's texts, roles, menu and command table.
#include "ui/models/MiniChatRules.h"

#include "ui/UiIds.h"

namespace ui {

const wchar_t* const kSearchTip = L"输入关键字或拼音搜索；键盘上，下按键可选择回复内容。";

// Comparing with the tip keeps the placeholder shown in an empty box from being searched for.
bool IsRealKeyword(const std::wstring& text, const std::wstring& tip) { return !text.empty() && text != tip; }

// With layoutLeft the HotQuestion button opens the menu and Shortcut the web page; without it the
// roles are reversed.
BarAction ActionOf(BarButton button, bool layoutLeft) {
    const bool menuButton = layoutLeft ? button == BarButton::HotQuestion : button == BarButton::Shortcut;
    return menuButton ? BarAction::CommonReplyMenu : BarAction::WebPage;
}

std::wstring MenuItemText(const std::wstring& reply) {
    size_t end = 0;
    // `chars` counts code points while `end` is the index in code units. A reply of exactly 50
    // code points ends the loop before the cut and comes back whole; with 51, the 51st is cut and
    // "..." is added. A lone high surrogate counts as one character.
    for (int chars = 0; end < reply.size(); ++chars) {
        if (chars == kMenuItemMaxChars) return reply.substr(0, end) + L"...";
        const bool pair = reply[end] >= 0xD800 && reply[end] <= 0xDBFF && end + 1 < reply.size() &&
                          reply[end + 1] >= 0xDC00 && reply[end + 1] <= 0xDFFF;
        end += pair ? 2 : 1;
    }
    return reply;
}

platform::PopupMenu CommonReplyMenu(const std::vector<std::wstring>& replies, bool autoReply) {
    platform::PopupMenu menu;
    // With no replies the menu has no separators and no auto-reply item.
    if (replies.empty()) {
        menu.Add(kCmdChooseCommonReplies, L"您目前还没有常用问题，点击选择常用问题");
        return menu;
    }
    std::uint32_t command = kCmdFirstCommonReply;
    for (const std::wstring& reply : replies) {
        // The ids from 2025 to 3024 allow 1000 items; replies after the 1000th get no item.
        if (command > kCmdLastCommonReply) break;
        menu.Add(command++, MenuItemText(reply));
    }
    menu.AddSeparator();
    menu.Add(kCmdChooseCommonReplies, L"点击选择常用回复");
    menu.AddSeparator();
    menu.Add(kCmdToggleAutoReply, L"直接发送回复内容", autoReply);
    return menu;
}

BarCommand CommandOf(std::uint32_t command) {
    // The range is tested before the switch. The index is the id minus 2025, so 2027 gives reply
    // 2.
    if (command >= kCmdFirstCommonReply && command <= kCmdLastCommonReply) {
        return {BarCommand::DeliverCommonReply, static_cast<int>(command - kCmdFirstCommonReply)};
    }
    switch (command) {
    case kCmdChooseCommonReplies: return {BarCommand::ChooseCommonReplies};
    case kCmdToolsSearch: return {BarCommand::ToolsSearch};
    case kCmdNotepad: return {BarCommand::Notepad};
    case kCmdCalculator: return {BarCommand::Calculator};
    case kCmdPaint: return {BarCommand::Paint};
    case kCmdBlogSearch: return {BarCommand::BlogSearch};
    case kCmdToggleAutoReply: return {BarCommand::ToggleAutoReply};
    // An unknown id gives kind None with index 0.
    default: return {};
    }
}

}  // namespace ui
