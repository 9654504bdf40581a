// Recognises chat windows by class, title, size and children, and reads the partner's name.
#include "chat/ChatDetection.h"

#include "platform/CodePage.h"
#include "platform/WebView.h"
#include "platform/Window.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace chat {
namespace {

using platform::NativeWnd;
using platform::kNoWindow;

// QQ windows of class "TXGuiFoundation" that are not conversations (whole title).
constexpr std::array<std::wstring_view, 15> kExcludedQqTitles = {
    L"查找联系人/群/企业", L"消息管理器", L"未接入客户列表", L"QQ2012", L"TM2013", L"TM2014", L"QQ2013", L"QQ2014",
    L"QQ2011", L"腾讯网迷你版", L"查找联系人", L"安全沟通 - 为您提供全面的QQ安全保护", L"系统设置", L"我的资料",
    L"腾讯网 - 我的资讯"};

// The first prefix that starts the uid is stripped before decoding; an unlisted prefix yields no
// name.
constexpr std::array<std::wstring_view, 3> kAccountPrefixes = {L"cntaobao", L"cnalichn", L"wangwang"};

// Window class names are ASCII; compare them without regard to case.
bool SameClass(std::wstring_view a, std::wstring_view b) {
    // Folds only ASCII A-Z; every other character must match exactly.
    auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](wchar_t x, wchar_t y) {
               return fold(x) == fold(y);
           });
}

bool HasMinimumSize(NativeWnd wnd) {
    platform::Rect rect = platform::WindowRect(wnd);
    // Measures the outer window rectangle, frame included, against kMinChatWidth × kMinChatHeight.
    return rect.Width() >= kMinChatWidth && rect.Height() >= kMinChatHeight;
}

bool HasChildOfClass(NativeWnd wnd, std::wstring_view className) {
    for (NativeWnd child : platform::ChildWindows(wnd)) {
        if (SameClass(platform::WindowClassName(child), className)) return true;
    }
    return false;
}

// The kind of a client recognised by class (and for some by title and children); 0 for none.
// The order matters: the first recogniser that matches wins.
int RecogniseClient(NativeWnd wnd, const std::wstring& className) {
    if (SameClass(className, L"tSkMainForm")) return kKindSkype;
    if (SameClass(className, L"StandardWindow")) return kKindWangwangWeb;
    // A StandardFrame is tested by title first. Otherwise a SidingMaskComponent child rules it
    // out: 0 is returned, and the later TXGuiFoundation check then fails too.
    if (SameClass(className, L"StandardFrame")) {
        if (platform::WindowTitle(wnd) == L"钉钉") return kKindDingTalk;
        if (!HasChildOfClass(wnd, L"SidingMaskComponent")) return kKindWangwangFrame;
        return 0;
    }
    if (SameClass(className, L"#32770")) return platform::WindowTitle(wnd) == L"阿里旺旺" ? kKindWangwangDialog : 0;
    if (SameClass(className, L"WeChatMainWndForPC") || SameClass(className, L"ChatWnd")) return kKindWeChat;
    if (SameClass(className, L"WeWorkWindow")) return kKindWeWork;
    return 0;
}

bool IsExcludedQqTitle(const std::wstring& title) {
    // Exact, whole-title comparison; a title that merely contains an excluded one still qualifies.
    return std::find(kExcludedQqTitles.begin(), kExcludedQqTitles.end(), title) != kExcludedQqTitles.end();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "%XX" becomes the byte XX; anything else, a malformed escape included, stays as it is.
std::string PercentDecode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The check `i + 2 < text.size()` needs both hex digits present, so a trailing "%4" is
        // copied as text.
        if (text[i] == '%' && i + 2 < text.size()) {
            int high = HexDigit(text[i + 1]);
            int low = HexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                // Two hex digits form one byte, for example "%41" becomes 'A'.
                bytes += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return bytes;
}

std::wstring QqConversationName(const std::wstring& title) {
    static const std::wstring kSeveral = L"个会话";
    bool several = title.size() >= kSeveral.size() &&
                   title.compare(title.size() - kSeveral.size(), kSeveral.size(), kSeveral) == 0;
    // Titles not ending in kSeveral are returned whole. Otherwise the title is cut before the
    // first marker character, or kept whole if there is none.
    if (!several) return title;
    std::size_t others = title.find(L'等');
    return others == std::wstring::npos ? title : title.substr(0, others);
}

std::wstring FrameConversationName(const std::wstring& title) {
    // "Name - rest" gives "Name"; a title without " - " gives empty text.
    std::size_t dash = title.find(L" - ");
    return dash == std::wstring::npos ? std::wstring() : title.substr(0, dash);
}

std::wstring BrowserConversationName(ChatTarget& target) {
    NativeWnd browser =
        FindWindowByClassPath(target.wnd, L"StandardWindow\\StandardWindow\\StandardWindow\\SimpleBrowser");
    if (browser == kNoWindow) return std::wstring();
    // The same browser window as last time reuses the cached name without reading the page address
    // again.
    if (browser == target.browserWnd) return target.conversationName;
    NativeWnd document = FindWindowByClassPath(browser, L"Shell Embedding\\Shell DocObject View\\Internet Explorer_Server");
    if (document == kNoWindow) return std::wstring();
    std::wstring name = AccountNameFromAddress(platform::DocumentAddressOfWindow(document));
    // Only a non-empty name is cached, so a failed read is retried on the next call.
    if (name.empty()) return name;
    target.browserWnd = browser;
    target.conversationName = name;
    return name;
}

}  // namespace

std::shared_ptr<ChatTarget> DetectChatTarget(ChatTracking& tracking) {
    NativeWnd foreground = platform::GetForegroundWindow();
    NativeWnd parent = platform::ParentWindow(foreground);
    // Fast path: the foreground is still the current target's window, so that same object is
    // returned.
    if (tracking.current && foreground != kNoWindow && foreground == tracking.current->wnd) return tracking.current;

    std::wstring className = platform::WindowClassName(foreground);
    // Checked before the kNoWindow test, so focus inside our own windows keeps the current target
    // while its chat window is visible.
    if (tracking.IsOwnDockedWindow(foreground) || tracking.IsOwnDockedWindow(parent) ||
        className == L"popupSelectTag") {
        // The agent works in one of our docked windows: they stay with their chat window.
        if (tracking.current && platform::IsWindowVisible(tracking.current->wnd)) return tracking.current;
        return nullptr;
    }
    if (foreground == kNoWindow) return nullptr;

    if (int kind = RecogniseClient(foreground, className)) {
        if (!HasMinimumSize(foreground)) return nullptr;
        // The registry is keyed by window handle, and operator[] inserts an empty entry that is
        // filled only once. Later calls therefore get the same object, and per-target caches such
        // as browserWnd persist.
        auto& registered = tracking.registry[foreground];
        if (!registered) {
            registered = std::make_shared<ChatTarget>();
            registered->wnd = foreground;
            registered->kind = kind;
        }
        return registered;
    }

    // The fallback applies only to TXGuiFoundation windows of sufficient size whose title is not
    // excluded.
    if (!SameClass(className, L"TXGuiFoundation") || !HasMinimumSize(foreground) ||
        IsExcludedQqTitle(platform::WindowTitle(foreground))) {
        return nullptr;
    }
    // A fresh, unregistered object on every call, so it compares unequal to an earlier target for
    // the same window.
    auto qq = std::make_shared<ChatTarget>();
    qq->wnd = foreground;
    qq->kind = kKindQq;
    return qq;
}

std::wstring GetConversationName(ChatTracking& tracking) {
    if (!tracking.current) return std::wstring();
    ChatTarget& target = *tracking.current;
    switch (target.kind) {
    case kKindQq: return QqConversationName(platform::WindowTitle(target.wnd));
    case kKindWangwangFrame: return FrameConversationName(platform::WindowTitle(target.wnd));
    case kKindWangwangWeb: return BrowserConversationName(target);
    default: return std::wstring();
    }
}

void PruneChatTargets(ChatTracking& tracking) {
    // erase returns the next iterator, so the loop advances only on entries that are kept.
    for (auto it = tracking.registry.begin(); it != tracking.registry.end();) {
        if (platform::IsWindow(it->first)) {
            ++it;
            continue;
        }
        // Compares object identity, so the current target is dropped only if it is this registered
        // one.
        if (tracking.current == it->second) tracking.current.reset();
        it = tracking.registry.erase(it);
    }
    // A QQ target is not registered; it too must not outlive its window, or a delivery would type
    // into whatever window has the focus now.
    if (tracking.current && !platform::IsWindow(tracking.current->wnd)) tracking.current.reset();
}

NativeWnd FindWindowByClassPath(NativeWnd from, const std::wstring& classPath) {
    NativeWnd wnd = from;
    std::size_t start = 0;
    // `start <= size` lets the final segment run. After it, start becomes size + 1 and the loop
    // ends; a failed step ends it through kNoWindow. "A\\B" searches for class "A", then class "B"
    // under it.
    while (wnd != kNoWindow && start <= classPath.size()) {
        std::size_t end = classPath.find(L'\\', start);
        if (end == std::wstring::npos) end = classPath.size();
        wnd = platform::FindChildWindow(wnd, kNoWindow, classPath.substr(start, end - start));
        start = end + 1;
    }
    return wnd;
}

std::wstring AccountNameFromAddress(const std::wstring& address) {
    static const std::wstring kUid = L"&uid=";
    // Only "&uid=" is searched, so a uid that directly follows '?' is not found. The value runs to
    // the next '&' or to the end.
    std::size_t begin = address.find(kUid);
    if (begin == std::wstring::npos) return std::wstring();
    begin += kUid.size();
    std::size_t end = address.find(L'&', begin);
    std::wstring uid = address.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
    for (std::wstring_view prefix : kAccountPrefixes) {
        if (uid.compare(0, prefix.size(), prefix) != 0) continue;
        // The remainder is converted to ANSI bytes and percent-decoded, and the bytes are read
        // back as ANSI. For example, prefix + "%41b" gives "Ab".
        std::string escaped = platform::WideToNarrow(platform::kCodePageAnsi, uid.substr(prefix.size()));
        return platform::NarrowToWide(platform::kCodePageAnsi, PercentDecode(escaped));
    }
    return std::wstring();
}

}  // namespace chat
