// The state of the chat window being followed: current target, registry, pending deliveries, the
// program's own docked windows and the delivery-idle flag. The application context owns one.
#pragma once

#include "chat/ChatTarget.h"
#include "chat/ReplyRequest.h"
#include "platform/Types.h"

#include <deque>
#include <map>
#include <memory>

namespace chat {

struct ChatTracking {
    // The chat window delivery and docking act on; null when there is none. Registered targets
    // are shared with the registry, so a cached conversation name or flag set through either is
    // seen by both.
    std::shared_ptr<ChatTarget> current;
    // Every recognised window of kinds 20 to 27 by handle; QQ windows are not kept here.
    std::map<platform::NativeWnd, std::shared_ptr<ChatTarget>> registry;
    // Replies waiting for QiDian QQ, delivered one per tick of the main window's timer 7.
    std::deque<ReplyRequest> pending;
    // The program's own docked windows: the mini chat dialog (the bar), its search list and the
    // docked knowledge-base window.
    platform::NativeWnd miniChatWnd = platform::kNoWindow;
    platform::NativeWnd searchListWnd = platform::kNoWindow;
    platform::NativeWnd faqWnd = platform::kNoWindow;
    // False while a reply is being delivered (or a pop-up menu is open): the chat poll then does
    // nothing, so the target cannot change mid-delivery.
    bool deliveryIdle = true;

    bool IsOwnDockedWindow(platform::NativeWnd wnd) const {
        return wnd != platform::kNoWindow && (wnd == miniChatWnd || wnd == searchListWnd || wnd == faqWnd);
    }
};

}  // namespace chat
