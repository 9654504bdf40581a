// Docking of the bar under the chat window: rectangle per client kind, z-order, search list.
#include "chat/ChatDocking.h"

#include "platform/DpiScale.h"
#include "platform/Window.h"

#include <utility>

namespace chat {
namespace {

using platform::NativeWnd;
using platform::kNoWindow;

// QQ draws a frame around its chat window: the bar goes inside it.
constexpr int kQqInset = 6;
constexpr int kQqShift = -5;

constexpr std::uint32_t kShowNoActivate = platform::kSwpShowWindow | platform::kSwpNoActivate;

}  // namespace

bool ParkWindow(NativeWnd wnd, platform::Size size) {
    std::uint32_t flags = kShowNoActivate | platform::kSwpNoZOrder;
    if (size.cx == 0 && size.cy == 0) flags |= platform::kSwpNoSize;
    return platform::SetWindowPos(wnd, platform::kInsertTop, kParkedAt.x, kParkedAt.y, size.cx, size.cy, flags);
}

bool IsParked(NativeWnd wnd) {
    platform::Rect rect = platform::WindowRect(wnd);
    return rect.left == kParkedAt.x && rect.top == kParkedAt.y;
}

ChatDocking::ChatDocking(ChatTracking& tracking, SettingsSource settings, DockHooks hooks)
    : m_tracking(tracking), m_settings(std::move(settings)), m_hooks(std::move(hooks)) {}

void ChatDocking::DockWindows(NativeWnd chatWnd) {
    if (chatWnd == kNoWindow) {
        ParkWindow(m_tracking.miniChatWnd, platform::ScreenScale().Scale(kParkedBarSize));
        ParkWindow(m_tracking.searchListWnd, kParkedSearchListSize);
        ParkWindow(m_tracking.faqWnd, {0, 0});
        return;
    }
    DockBar(chatWnd);
    if (m_hooks.dockPanel) m_hooks.dockPanel(chatWnd);
}

bool ChatDocking::ForegroundIsOurs() const {
    NativeWnd foreground = platform::GetForegroundWindow();
    return m_tracking.IsOwnDockedWindow(foreground) || m_tracking.IsOwnDockedWindow(platform::ParentWindow(foreground));
}

void ChatDocking::DockBar(NativeWnd chatWnd) {
    const NativeWnd bar = m_tracking.miniChatWnd;
    const NativeWnd searchList = m_tracking.searchListWnd;
    if (!ReadSettings(m_settings).sorbBottom) {
        ParkWindow(bar, platform::ScreenScale().Scale(kParkedBarSize));
        ParkWindow(searchList, kParkedSearchListSize);
        return;
    }

    const platform::Rect chat = platform::WindowRect(chatWnd);
    const bool qq = m_tracking.current && m_tracking.current->kind == kKindQq;
    const int inset = qq ? kQqInset : 0;
    const int shift = qq ? kQqShift : 0;
    const int left = chat.left + inset;
    const int top = chat.bottom + shift;
    const int width = chat.Width() - 2 * inset;
    const int barHeight = platform::ScreenScale().Scale(kBarHeight);

    const platform::Rect before = platform::WindowRect(bar);
    bool placed;
    if (ForegroundIsOurs()) {
        // The agent works in our windows: the bar must stay above everything to be usable.
        placed = platform::SetWindowPos(bar, platform::kInsertTop, left, top, width, barHeight, kShowNoActivate);
    } else {
        // Directly behind the chat window, so that windows in front of the chat window cover the bar too.
        placed = platform::SetWindowPos(bar, chatWnd, left, top, width, barHeight, kShowNoActivate);
        if (!placed) {
            const bool topmost = (platform::WindowExStyle(bar) & platform::kWsExTopmost) != 0;
            placed = platform::SetWindowPos(bar, topmost ? platform::kInsertTopmost : platform::kInsertTop, left, top,
                                            width, barHeight, kShowNoActivate);
        }
    }
    const platform::Rect after = platform::WindowRect(bar);
    if (after != before) {
        // Raising a disabled window brings it up without taking the foreground from the chat window.
        platform::EnableWindow(bar, false);
        platform::BringWindowToTop(bar);
        platform::EnableWindow(bar, true);
    }

    if (m_dockedChat != kNoWindow && chatWnd != m_dockedChat) {
        // Its results belong to the conversation the agent just left.
        ParkWindow(searchList, kParkedSearchListSize);
    } else if (!IsParked(searchList) && platform::IsWindowVisible(searchList) &&
               (after.left != before.left || after.Width() != before.Width()) && m_hooks.keywordEntered &&
               m_hooks.keywordEntered() && m_hooks.placeSearchList) {
        m_hooks.placeSearchList();
    }
    m_dockedChat = chatWnd;

    if (!platform::IsWindowVisible(bar) || !placed) {
        platform::ShowNativeWindow(bar, platform::ShowCommand::Show);
        platform::SetFocus(bar);
    }
}

}  // namespace chat
