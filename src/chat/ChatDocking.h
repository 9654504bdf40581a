// Docking the bar (the mini chat dialog) under the current chat window and parking the docked
// windows off screen when there is none.
#pragma once

#include "chat/ChatSettings.h"
#include "chat/ChatTracking.h"
#include "platform/Types.h"

#include <functional>

namespace chat {

// Where windows that are to vanish wait, shown but off screen, and the sizes they wait with.
constexpr platform::Point kParkedAt{-1000, -1000};
constexpr platform::Size kParkedBarSize{10, 32};
constexpr platform::Size kParkedSearchListSize{10, 10};
constexpr int kBarHeight = 32;

// What docking needs from the mini chat dialog and the knowledge-base panel. Each may be empty.
struct DockHooks {
    // Whether the bar's edit box holds a real keyword (not empty, not its tip text).
    std::function<bool()> keywordEntered;
    // Places the search list against the bar again without activating anything.
    std::function<void()> placeSearchList;
    // Docks the knowledge-base panel beside the chat window (the panel computes its own rectangle).
    std::function<void(platform::NativeWnd chatWnd)> dockPanel;
};

// Moves a window to kParkedAt, shown but not activated and without a change of z-order; a size
// of 0×0 keeps its size.
bool ParkWindow(platform::NativeWnd wnd, platform::Size size);
// Whether the window sits at kParkedAt.
bool IsParked(platform::NativeWnd wnd);

class ChatDocking {
public:
    // `tracking` supplies the docked windows' handles and the current target; it must outlive this.
    ChatDocking(ChatTracking& tracking, SettingsSource settings, DockHooks hooks);

    // With a chat window: docks the bar and the panel beside it. Without (kNoWindow): parks the
    // bar, the search list and the panel.
    void DockWindows(platform::NativeWnd chatWnd);
    // Lays the bar along the chat window's bottom edge, or parks it when "SorbBottom" is off.
    void DockBar(platform::NativeWnd chatWnd);
    // The chat window the bar was last docked to.
    platform::NativeWnd DockedChatWindow() const { return m_dockedChat; }

private:
    bool ForegroundIsOurs() const;

    ChatTracking& m_tracking;
    SettingsSource m_settings;
    DockHooks m_hooks;
    platform::NativeWnd m_dockedChat = platform::kNoWindow;
};

}  // namespace chat
