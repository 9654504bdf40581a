// Reply delivery: clipboard contents, the keystrokes and clicks each client needs, use counting.
#include "chat/ReplyDelivery.h"

#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "store/FaqInfo.h"
#include "store/FaqRepository.h"

#include <utility>

namespace chat {
namespace {

using platform::NativeWnd;

// Waits that let the chat client catch up: after pasting an image, after the click into the
// input box, after the QiDian QQ click.
constexpr std::uint32_t kAfterImageMs = 100;
constexpr std::uint32_t kAfterClickMs = 100;
constexpr std::uint32_t kAfterQiDianClickMs = 10;
// The input box sits near the bottom of the chat window: the click goes this far above it.
constexpr int kInputBoxAboveBottom = 90;
// WM_KEYDOWN of V as the keyboard gives it: repeat count 1, scan code 0x48, extended key.
constexpr platform::LParam kPasteKeyLParam = 21495809;
constexpr platform::WParam kMkLButton = 0x0001;
constexpr std::uint8_t kVkV = 'V';

void Key(std::uint8_t virtualKey, bool up) {
    platform::KeyEvent(virtualKey, static_cast<std::uint8_t>(platform::ScanCodeOfKey(virtualKey)),
                       up ? platform::kKeyEventKeyUp : 0u);
}

// The key pressed while Ctrl is held, as the keyboard gives it.
void CtrlChord(std::uint8_t virtualKey) {
    Key(platform::kVkControl, false);
    Key(virtualKey, false);
    Key(virtualKey, true);
    Key(platform::kVkControl, true);
}

}  // namespace

ReplyDelivery::ReplyDelivery(ChatTracking& tracking, FaqRepository* repository, SettingsSource settings,
                             DeliveryHooks hooks)
    : m_tracking(tracking), m_repository(repository), m_settings(std::move(settings)), m_hooks(std::move(hooks)) {}

bool ReplyDelivery::CurrentIs(int kind) const { return m_tracking.current && m_tracking.current->kind == kind; }

void ReplyDelivery::DeliverReply(ReplyRequest request) {
    if (!m_hooks.isLoggedIn || !m_hooks.isLoggedIn()) {
        platform::ShowMessageBox(platform::kNoWindow, kLoginFirstText, L"Quorvin", platform::MsgIcon::Error);
        if (m_hooks.showLoginWindow) m_hooks.showLoginWindow();
        return;
    }
    const ChatSettings settings = ReadSettings(m_settings);
    // QiDian QQ gets the reply a moment later from the main window's timer, not from inside the
    // click or key press that asked for it.
    if (CurrentIs(kKindQq) && !request.noDefer && !settings.defaultQq && m_hooks.startPendingTimer) {
        m_tracking.pending.push_back(request);
        if (m_hooks.startPendingTimer()) return;
        m_tracking.pending.pop_back();
    }

    m_tracking.deliveryIdle = false;
    CountUse(request.faqId);
    std::wstring text = request.text;
    if (!request.imagePath.empty()) {
        const bool weChat = CurrentIs(kKindWeChat);
        // WeChat takes a picture pasted as a file; the other clients take a bitmap.
        if (weChat) {
            SetClipboardFileDrop(request.imagePath);
        } else {
            SetClipboardReply(std::wstring(), request.imagePath);
        }
        PasteAndSend(false);
        platform::WaitMilliseconds(kAfterImageMs);
        if (!weChat) text = L"\r\n" + text;
    }
    SetClipboardReply(text, std::wstring());
    PasteAndSend(request.send);
    m_tracking.deliveryIdle = true;
}

void ReplyDelivery::DeliverPendingReply() {
    if (m_tracking.pending.empty()) return;
    ReplyRequest request = std::move(m_tracking.pending.front());
    m_tracking.pending.pop_front();
    // The timer fires once; without a new start a second queued reply would wait for the next
    // deferred one.
    if (!m_tracking.pending.empty() && m_hooks.startPendingTimer) m_hooks.startPendingTimer();
    request.noDefer = true;
    DeliverReply(std::move(request));
}

void ReplyDelivery::CopyReplyToClipboard(const ReplyRequest& request) {
    CountUse(request.faqId);
    SetClipboardReply(request.text, std::wstring());
}

void ReplyDelivery::CountUse(int faqId) {
    if (!m_repository || faqId <= 0) return;
    m_repository->CountAnswerSent(faqId);
    const FaqInfo* answer = m_repository->FindAnswer(faqId);
    if (answer && answer->serverId > 0 && m_hooks.answerUsed) m_hooks.answerUsed(answer->serverId);
}

bool ReplyDelivery::SetClipboardReply(const std::wstring& text, const std::wstring& imagePath) {
    platform::Bitmap image;
    const bool haveImage = !imagePath.empty() && m_hooks.loadImage && m_hooks.loadImage(imagePath, image);
    if (!platform::OpenClipboard(platform::kNoWindow)) return false;
    platform::EmptyClipboard();
    if (haveImage) platform::SetClipboardBitmap(image);
    if (!text.empty()) platform::SetClipboardText(text);
    platform::CloseClipboard();
    return true;
}

bool ReplyDelivery::SetClipboardFileDrop(const std::wstring& path) {
    const platform::ClipboardFormat dropEffect = platform::RegisterClipboardFormatName(L"Preferred DropEffect");
    // DROPEFFECT_COPY: the receiver copies the file and leaves ours in place.
    const std::vector<std::uint8_t> copy = {1, 0, 0, 0};
    if (!platform::OpenClipboard(platform::kNoWindow)) return false;
    platform::EmptyClipboard();
    platform::SetClipboardData(platform::kCfHDrop, platform::MakeFileDropBlock({path}));
    if (dropEffect != 0) platform::SetClipboardData(dropEffect, copy);
    platform::CloseClipboard();
    return true;
}

void ReplyDelivery::PasteAndSend(bool send) {
    if (!m_tracking.current || !platform::IsWindow(m_tracking.current->wnd)) return;
    const ChatTarget target = *m_tracking.current;
    const ChatSettings settings = ReadSettings(m_settings);
    // Inside a delivery the flag stays cleared until the whole reply is in; called on its own,
    // the poll is held just while the keys go out.
    const bool wasIdle = m_tracking.deliveryIdle;
    m_tracking.deliveryIdle = false;

    platform::AttachInputToWindowThread(target.wnd, true);
    platform::BringWindowToTop(target.wnd);
    platform::SetForegroundWindow(target.wnd);
    // These clients keep the focus in an inner control; focusing their frame would take it away.
    if (target.kind != kKindWangwangFrame && target.kind != kKindWeChat && target.kind != kKindDingTalk) {
        platform::SetFocus(target.wnd);
    }
    PutCaretIntoInputBox(target, settings);
    Paste(target);
    if (send) Send(target, settings);
    platform::AttachInputToWindowThread(target.wnd, false);
    m_tracking.deliveryIdle = wasIdle;
}

void ReplyDelivery::PutCaretIntoInputBox(const ChatTarget& target, const ChatSettings& settings) {
    const platform::Rect rect = platform::WindowRect(target.wnd);
    if (target.kind == kKindWangwangWeb) {
        const platform::LParam at = platform::MakeLParam(rect.Width() / 2, rect.Height() - kInputBoxAboveBottom);
        platform::SendWindowMessage(target.wnd, platform::kWmLButtonDown, kMkLButton, at);
        platform::SendWindowMessage(target.wnd, platform::kWmLButtonUp, 0, at);
        platform::WaitMilliseconds(kAfterClickMs);
        return;
    }
    if (target.kind != kKindQq || settings.defaultQq) return;
    // QiDian QQ only takes the paste after a real click into its input box.
    const platform::Size screen = platform::ScreenSize();
    if (screen.cx <= 0 || screen.cy <= 0) return;
    const platform::Point saved = platform::GetCursorPos();
    const long long x = rect.left + rect.Width() / 2;
    const long long y = rect.bottom - kInputBoxAboveBottom;
    platform::MouseEvent(platform::kMouseEventMove | platform::kMouseEventLeftDown | platform::kMouseEventLeftUp |
                             platform::kMouseEventAbsolute,
                         static_cast<int>(x * 65535 / screen.cx), static_cast<int>(y * 65535 / screen.cy));
    platform::WaitMilliseconds(kAfterQiDianClickMs);
    platform::SetCursorPos(saved);
}

void ReplyDelivery::Paste(const ChatTarget& target) {
    if (target.kind != kKindWangwangWeb && target.kind != kKindWeChat && target.kind != kKindWeWork) {
        CtrlChord(kVkV);
        return;
    }
    // These clients read Ctrl from the keyboard state when the V arrives as a message. The state
    // is put back afterwards so that Ctrl does not stay "held" for this program's own windows.
    platform::KeyboardState before{};
    platform::GetKeyboardState(before);
    platform::KeyboardState withCtrl = before;
    withCtrl[platform::kVkControl] |= 0x80;
    platform::SetKeyboardState(withCtrl);
    platform::SendWindowMessage(target.wnd, platform::kWmKeyDown, kVkV, kPasteKeyLParam);
    platform::SetKeyboardState(before);
}

void ReplyDelivery::Send(const ChatTarget& target, const ChatSettings& settings) {
    if (settings.sendCtrl || target.ctrlEnter) {
        CtrlChord(platform::kVkReturn);
        return;
    }
    if (target.kind == kKindWeWork) {
        platform::PostWindowMessage(target.wnd, platform::kWmKeyDown, platform::kVkReturn, 0);
        platform::PostWindowMessage(target.wnd, platform::kWmKeyUp, platform::kVkReturn, 0);
        return;
    }
    Key(platform::kVkReturn, false);
    Key(platform::kVkReturn, true);
}

}  // namespace chat
