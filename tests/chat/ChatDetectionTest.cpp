// Recognising chat windows, keeping the target while the agent works in our windows, pruning, and
// reading the conversation partner's name.
#include "chat/ChatDetection.h"

#include "ChatDesktop.h"
#include "platform/CodePage.h"

namespace chattest {
namespace {

using chat::ChatTracking;
using chat::DetectChatTarget;
using chat::GetConversationName;

class ChatDetectionTest : public ChatDesktopTest {
protected:
    ChatTracking m_tracking;

    // Makes the window in front the current chat target, as the main window's poll does.
    std::shared_ptr<chat::ChatTarget> Follow(NativeWnd wnd) {
        Desktop::SetForeground(wnd);
        m_tracking.current = DetectChatTarget(m_tracking);
        return m_tracking.current;
    }
};

struct DetectCase {
    const char* what;
    const wchar_t* className;
    const wchar_t* title;
    int width;
    int height;
    const wchar_t* childClass;  // a direct child of this class, or null
    int kind;                   // 0: not a chat target
};

TEST_F(ChatDetectionTest, RecognisesEachClientByClassTitleSizeAndChildren) {
    const DetectCase cases[] = {
        {"QQ conversation", L"TXGuiFoundation", L"李四", 600, 500, nullptr, chat::kKindQq},
        {"QQ at exactly the minimum size", L"TXGuiFoundation", L"李四", 400, 300, nullptr, chat::kKindQq},
        {"QQ too narrow", L"TXGuiFoundation", L"李四", 399, 500, nullptr, 0},
        {"QQ too low", L"TXGuiFoundation", L"李四", 600, 299, nullptr, 0},
        {"QQ main panel", L"TXGuiFoundation", L"QQ2013", 600, 500, nullptr, 0},
        {"QQ title only containing an excluded one", L"TXGuiFoundation", L"QQ2013 李四", 600, 500, nullptr,
         chat::kKindQq},
        {"Aliwangwang frame", L"StandardFrame", L"买家 - 旺旺", 600, 500, nullptr, chat::kKindWangwangFrame},
        {"Aliwangwang frame with a mask child", L"StandardFrame", L"买家 - 旺旺", 600, 500, L"SidingMaskComponent", 0},
        {"Aliwangwang frame with another child", L"StandardFrame", L"买家 - 旺旺", 600, 500, L"Edit",
         chat::kKindWangwangFrame},
        {"Aliwangwang frame too small", L"StandardFrame", L"买家 - 旺旺", 300, 500, nullptr, 0},
        {"DingTalk", L"StandardFrame", L"钉钉", 600, 500, nullptr, chat::kKindDingTalk},
        {"DingTalk with a mask child", L"StandardFrame", L"钉钉", 600, 500, L"SidingMaskComponent",
         chat::kKindDingTalk},
        {"Aliwangwang browser window", L"StandardWindow", L"", 600, 500, nullptr, chat::kKindWangwangWeb},
        {"Aliwangwang dialog", L"#32770", L"阿里旺旺", 600, 500, nullptr, chat::kKindWangwangDialog},
        {"other dialog", L"#32770", L"阿里旺旺 - 设置", 600, 500, nullptr, 0},
        {"WeChat main window", L"WeChatMainWndForPC", L"微信", 600, 500, nullptr, chat::kKindWeChat},
        {"WeChat separate chat", L"ChatWnd", L"张三", 600, 500, nullptr, chat::kKindWeChat},
        {"class compared without case", L"wechatmainwndforpc", L"微信", 600, 500, nullptr, chat::kKindWeChat},
        {"WeWork", L"WeWorkWindow", L"企业微信", 600, 500, nullptr, chat::kKindWeWork},
        {"Skype", L"tSkMainForm", L"Skype", 600, 500, nullptr, chat::kKindSkype},
        {"Skype too small", L"tSkMainForm", L"Skype", 399, 299, nullptr, 0},
        {"some other program", L"Notepad", L"李四", 600, 500, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop::Reset();
        ChatTracking tracking;
        NativeWnd wnd = FrontWindow(c.className, c.title, {50, 60, 50 + c.width, 60 + c.height});
        if (c.childClass) Desktop::AddForeignWindow(c.childClass, L"", {0, 0, 10, 10}, wnd);
        auto target = DetectChatTarget(tracking);
        if (c.kind == 0) {
            EXPECT_EQ(target, nullptr);
            continue;
        }
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->wnd, wnd);
        EXPECT_EQ(target->kind, c.kind);
        EXPECT_FALSE(target->ctrlEnter);
        // Every kind but QQ is remembered in the registry.
        EXPECT_EQ(tracking.registry.count(wnd), c.kind == chat::kKindQq ? 0u : 1u);
    }
}

TEST_F(ChatDetectionTest, NoQqWindowWithAnExcludedTitleIsATarget) {
    const wchar_t* excluded[] = {L"查找联系人/群/企业", L"消息管理器", L"未接入客户列表", L"QQ2012", L"TM2013",
                                 L"TM2014", L"QQ2013", L"QQ2014", L"QQ2011", L"腾讯网迷你版", L"查找联系人",
                                 L"安全沟通 - 为您提供全面的QQ安全保护", L"系统设置", L"我的资料",
                                 L"腾讯网 - 我的资讯"};
    for (const wchar_t* title : excluded) {
        SCOPED_TRACE(platform::WideToNarrow(platform::kCodePageUtf8, title));
        FrontWindow(L"TXGuiFoundation", title);
        EXPECT_EQ(DetectChatTarget(m_tracking), nullptr);
    }
}

TEST_F(ChatDetectionTest, ARegisteredWindowKeepsItsTargetAndItsFlags) {
    NativeWnd weChat = FrontWindow(L"WeChatMainWndForPC", L"微信");
    auto first = DetectChatTarget(m_tracking);
    ASSERT_NE(first, nullptr);
    first->ctrlEnter = true;
    FrontWindow(L"Notepad", L"");
    EXPECT_EQ(DetectChatTarget(m_tracking), nullptr);
    Desktop::SetForeground(weChat);
    EXPECT_EQ(DetectChatTarget(m_tracking), first);
    EXPECT_TRUE(first->ctrlEnter);
}

TEST_F(ChatDetectionTest, TheCurrentQqTargetIsReturnedWhileItsWindowIsInFront) {
    NativeWnd qq = FrontWindow(L"TXGuiFoundation", L"李四");
    auto current = Follow(qq);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(DetectChatTarget(m_tracking), current);
    // Another QQ window gives a new, unregistered target.
    FrontWindow(L"TXGuiFoundation", L"王五");
    auto other = DetectChatTarget(m_tracking);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, current);
    EXPECT_TRUE(m_tracking.registry.empty());
}

TEST_F(ChatDetectionTest, OurDockedWindowsKeepTheTargetWhileItsWindowIsVisible) {
    NativeWnd weChat = FrontWindow(L"WeChatMainWndForPC", L"微信");
    auto current = Follow(weChat);
    m_tracking.miniChatWnd = OwnWindow(L"MiniChatWindow", {100, 600, 700, 632});
    m_tracking.searchListWnd = OwnWindow(L"SearchListWnd", {100, 632, 700, 700});
    m_tracking.faqWnd = OwnWindow(L"FaqListWnd", {700, 100, 1000, 600});
    platform::WindowSpec owned;  // a window owned by the knowledge-base window (an editor)
    owned.className = L"EditorWnd";
    owned.rect = {200, 200, 600, 500};
    owned.parent = m_tracking.faqWnd;
    owned.style = platform::kWsPopup | platform::kWsVisible;
    owned.proc = platform::DefaultWindowProc;
    NativeWnd editor = platform::CreateNativeWindow(owned);
    NativeWnd tagPopup = OwnWindow(L"popupSelectTag", {700, 300, 800, 400});

    for (NativeWnd ours : {m_tracking.miniChatWnd, m_tracking.searchListWnd, m_tracking.faqWnd, editor, tagPopup}) {
        Desktop::SetForeground(ours);
        EXPECT_EQ(DetectChatTarget(m_tracking), current);
    }
    platform::ShowNativeWindow(weChat, platform::ShowCommand::Hide);
    Desktop::SetForeground(m_tracking.miniChatWnd);
    EXPECT_EQ(DetectChatTarget(m_tracking), nullptr);
    m_tracking.current.reset();
    EXPECT_EQ(DetectChatTarget(m_tracking), nullptr);
}

TEST_F(ChatDetectionTest, PruningDropsClosedWindowsAndTheCurrentTargetWithThem) {
    NativeWnd weChat = FrontWindow(L"WeChatMainWndForPC", L"微信");
    NativeWnd weWork = FrontWindow(L"WeWorkWindow", L"企业微信");
    DetectChatTarget(m_tracking);
    Follow(weChat);
    ASSERT_EQ(m_tracking.registry.size(), 2u);

    platform::DestroyNativeWindow(weWork);
    chat::PruneChatTargets(m_tracking);
    EXPECT_EQ(m_tracking.registry.count(weWork), 0u);
    EXPECT_EQ(m_tracking.registry.count(weChat), 1u);
    EXPECT_NE(m_tracking.current, nullptr);

    platform::DestroyNativeWindow(weChat);
    chat::PruneChatTargets(m_tracking);
    EXPECT_TRUE(m_tracking.registry.empty());
    EXPECT_EQ(m_tracking.current, nullptr);
}

TEST_F(ChatDetectionTest, PruningDropsACurrentQqTargetWhoseWindowIsGone) {
    NativeWnd qq = FrontWindow(L"TXGuiFoundation", L"李四");
    Follow(qq);
    platform::DestroyNativeWindow(qq);
    chat::PruneChatTargets(m_tracking);
    EXPECT_EQ(m_tracking.current, nullptr);
}

TEST_F(ChatDetectionTest, ConversationNameFromTheTitle) {
    struct NameCase {
        const wchar_t* className;
        const wchar_t* title;
        const wchar_t* name;
    };
    const NameCase cases[] = {
        {L"TXGuiFoundation", L"李四", L"李四"},
        {L"TXGuiFoundation", L"张三等3个会话", L"张三"},
        {L"TXGuiFoundation", L"3个会话", L"3个会话"},
        {L"TXGuiFoundation", L"张三等人", L"张三等人"},
        {L"StandardFrame", L"买家 - 旺旺", L"买家"},
        {L"StandardFrame", L"买家 - 旺旺 - 千牛", L"买家"},
        {L"StandardFrame", L"买家-旺旺", L""},
        {L"WeChatMainWndForPC", L"张三", L""},
        {L"#32770", L"阿里旺旺", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::WideToNarrow(platform::kCodePageUtf8, c.title));
        Follow(FrontWindow(c.className, c.title));
        ASSERT_NE(m_tracking.current, nullptr);
        EXPECT_EQ(GetConversationName(m_tracking), c.name);
    }
    m_tracking.current.reset();
    EXPECT_EQ(GetConversationName(m_tracking), L"");
}

class BrowserChatTest : public ChatDetectionTest {
protected:
    NativeWnd m_chat = platform::kNoWindow;
    NativeWnd m_browser = platform::kNoWindow;
    NativeWnd m_document = platform::kNoWindow;

    // The Aliwangwang window with the embedded browser, as deep as `depth` steps of its class path.
    void MakeWindow(int depth = 7) {
        m_chat = FrontWindow(L"StandardWindow", L"");
        const wchar_t* path[] = {L"StandardWindow",  L"StandardWindow",       L"StandardWindow",
                                 L"SimpleBrowser",   L"Shell Embedding",      L"Shell DocObject View",
                                 L"Internet Explorer_Server"};
        NativeWnd parent = m_chat;
        for (int i = 0; i < depth; ++i) {
            parent = Desktop::AddForeignWindow(path[i], L"", {0, 0, 500, 400}, parent);
            if (i == 3) m_browser = parent;
        }
        if (depth == 7) m_document = parent;
        Follow(m_chat);
    }

    static std::wstring GbkEscaped(const std::wstring& name) {
        std::wstring escaped;
        for (unsigned char byte : platform::WideToNarrow(platform::kCodePageGbk, name)) {
            wchar_t buffer[4];
            std::swprintf(buffer, 4, L"%%%02X", byte);
            escaped += buffer;
        }
        return escaped;
    }
};

TEST_F(BrowserChatTest, NameIsTheDecodedAccountOfThePageAddressAndIsCached) {
    MakeWindow();
    Desktop::SetDocumentAddress(m_document, L"http://im.example/chat?v=2&uid=cntaobao" + GbkEscaped(L"买家") + L"&t=1");
    EXPECT_EQ(GetConversationName(m_tracking), L"买家");
    EXPECT_EQ(m_tracking.current->browserWnd, m_browser);

    // The same browser window: the page is not asked again.
    Desktop::SetDocumentAddress(m_document, L"http://im.example/chat?v=2&uid=cntaobao" + GbkEscaped(L"卖家") + L"&t=1");
    EXPECT_EQ(GetConversationName(m_tracking), L"买家");
    // The registry shares the cache with the current target.
    EXPECT_EQ(m_tracking.registry.at(m_chat)->conversationName, L"买家");
}

TEST_F(BrowserChatTest, AccountPrefixesAndAddressForms) {
    struct AddressCase {
        std::wstring address;
        std::wstring name;
    };
    const AddressCase cases[] = {
        {L"http://x/?a=1&uid=cnalichn" + GbkEscaped(L"店小二") + L"&b", L"店小二"},
        {L"http://x/?a=1&uid=wangwang" + GbkEscaped(L"张三"), L"张三"},
        {L"http://x/?a=1&uid=cntaobaoabc%2Bd%zz&", L"abc+d%zz"},
        {L"http://x/?a=1&uid=taobao" + GbkEscaped(L"张三") + L"&", L""},
        {L"http://x/?uid=cntaobao" + GbkEscaped(L"张三") + L"&", L""},
        {L"http://x/?a=1&uid=cntaobao&b=2", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::WideToNarrow(platform::kCodePageUtf8, c.address));
        EXPECT_EQ(chat::AccountNameFromAddress(c.address), c.name);
    }
}

TEST_F(BrowserChatTest, NoNameWithoutTheBrowserPathOrAPageAddress) {
    MakeWindow(3);  // the path ends before "SimpleBrowser"
    EXPECT_EQ(GetConversationName(m_tracking), L"");

    Desktop::Reset();
    m_tracking = ChatTracking();
    MakeWindow(5);  // a browser without its document window
    EXPECT_EQ(GetConversationName(m_tracking), L"");

    Desktop::Reset();
    m_tracking = ChatTracking();
    MakeWindow();  // no document address
    EXPECT_EQ(GetConversationName(m_tracking), L"");
    // Nothing was cached: once the page has an address the name is read.
    Desktop::SetDocumentAddress(m_document, L"http://x/?a&uid=cntaobao" + GbkEscaped(L"买家") + L"&");
    EXPECT_EQ(GetConversationName(m_tracking), L"买家");
}

}  // namespace
}  // namespace chattest
