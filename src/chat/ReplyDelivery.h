// Putting a reply into the current chat window through the clipboard and simulated input, and
// counting the answer's use.
#pragma once

#include "chat/ChatSettings.h"
#include "chat/ChatTracking.h"
#include "chat/ReplyRequest.h"
#include "platform/Clipboard.h"
#include "platform/MessageIds.h"

#include <cstdint>
#include <functional>
#include <string>

class FaqRepository;

namespace chat {

// The main window's one-shot timer that drains the pending-delivery queue, and its delay.
constexpr std::uintptr_t kPendingDeliveryTimer = platform::kTimerPendingDelivery;
constexpr std::uint32_t kPendingDeliveryDelayMs = platform::kPendingDeliveryMs;

// The message shown when a reply is to be delivered while the agent is logged out.
inline const wchar_t* const kLoginFirstText = L"请登录后使用";

// What delivery needs from the windows and services above it. Every hook may be left empty.
struct DeliveryHooks {
    // Whether the agent is logged in (empty: logged out).
    std::function<bool()> isLoggedIn;
    // Shows the login window modally; called after the "log in first" message.
    std::function<void()> showLoginWindow;
    // Starts the main window's timer kPendingDeliveryTimer with kPendingDeliveryDelayMs; false (or
    // empty) when there is no main window, and the reply then goes out at once.
    std::function<bool()> startPendingTimer;
    // Queues the answer-use request for an answer with a server id above 0; the wiring sends it
    // only when the login reply enabled usage logging.
    std::function<void(int serverId)> answerUsed;
    // Loads a PNG, JPEG, BMP or GIF file; false when it cannot (empty: no image can be loaded).
    std::function<bool(const std::wstring& path, platform::Bitmap& bitmap)> loadImage;
};

class ReplyDelivery {
public:
    // `tracking` and `repository` (may be null: nothing is counted) must outlive this object.
    ReplyDelivery(ChatTracking& tracking, FaqRepository* repository, SettingsSource settings, DeliveryHooks hooks);

    // The one entry for sending a reply into the current chat window.
    void DeliverReply(ReplyRequest request);
    // For the main window's timer kPendingDeliveryTimer (after killing it): delivers the oldest
    // queued reply, if any, without deferring it again, and starts the timer again while more wait.
    void DeliverPendingReply();
    // Counts the use and puts the text on the clipboard, nothing else.
    void CopyReplyToClipboard(const ReplyRequest& request);

    // Empties the clipboard and puts the image (as a bitmap) and/or the text on it. An image that
    // cannot be loaded is left out. False when the clipboard could not be opened: it is unchanged.
    bool SetClipboardReply(const std::wstring& text, const std::wstring& imagePath);
    // Puts one file on the clipboard as a file drop to be copied.
    bool SetClipboardFileDrop(const std::wstring& path);
    // Brings the current chat window to the front, pastes, and presses Enter or Ctrl+Enter when
    // `send`; does nothing without a live chat window.
    void PasteAndSend(bool send);

private:
    void CountUse(int faqId);
    void PutCaretIntoInputBox(const ChatTarget& target, const ChatSettings& settings);
    void Paste(const ChatTarget& target);
    void Send(const ChatTarget& target, const ChatSettings& settings);
    bool CurrentIs(int kind) const;

    ChatTracking& m_tracking;
    FaqRepository* m_repository;
    SettingsSource m_settings;
    DeliveryHooks m_hooks;
};

}  // namespace chat
