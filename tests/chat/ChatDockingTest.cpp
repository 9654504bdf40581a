// Docking the bar under the chat window: rectangles per client kind, z-order, the search list,
// parking off screen.
#include "chat/ChatDocking.h"

#include "ChatDesktop.h"
#include "chat/ChatDetection.h"

#include <algorithm>
#include <vector>

namespace chattest {
namespace {

using platform::headless::EventKind;

class ChatDockingTest : public ChatDesktopTest {
protected:
    chat::ChatTracking m_tracking;
    chat::ChatSettings m_settings;
    bool m_keyword = false;
    int m_searchListPlacements = 0;
    std::vector<NativeWnd> m_panelDockedTo;
    chat::ChatDocking m_docking{m_tracking, [this] { return m_settings; }, Hooks()};

    void SetUp() override {
        ChatDesktopTest::SetUp();
        m_tracking.miniChatWnd = OwnWindow(L"MiniChatWindow", {0, 0, 300, 32});
        m_tracking.searchListWnd = OwnWindow(L"SearchListWnd", {0, 32, 300, 120}, platform::kWsExTopmost);
        m_tracking.faqWnd = OwnWindow(L"FaqListWnd", {300, 0, 600, 400});
    }

    chat::DockHooks Hooks() {
        chat::DockHooks hooks;
        hooks.keywordEntered = [this] { return m_keyword; };
        hooks.placeSearchList = [this] { ++m_searchListPlacements; };
        hooks.dockPanel = [this](NativeWnd chatWnd) { m_panelDockedTo.push_back(chatWnd); };
        return hooks;
    }

    NativeWnd Follow(const std::wstring& className, const std::wstring& title, const Rect& rect = {100, 100, 700, 600}) {
        NativeWnd wnd = FrontWindow(className, title, rect);
        m_tracking.current = chat::DetectChatTarget(m_tracking);
        EXPECT_NE(m_tracking.current, nullptr);
        return wnd;
    }

    Rect Bar() const { return platform::WindowRect(m_tracking.miniChatWnd); }
    Rect SearchList() const { return platform::WindowRect(m_tracking.searchListWnd); }

    static int ZIndex(NativeWnd wnd) {
        auto order = platform::TopLevelWindows();
        return static_cast<int>(std::find(order.begin(), order.end(), wnd) - order.begin());
    }
};

TEST_F(ChatDockingTest, TheBarLiesAlongTheChatWindowsBottomEdge) {
    for (const auto& client : kClientWindows) {
        SCOPED_TRACE("kind " + std::to_string(client.kind));
        NativeWnd chatWnd = Follow(client.className, client.title);
        m_docking.DockWindows(chatWnd);
        // QQ: 6 pixels inside each side, 5 pixels above the bottom edge.
        const Rect expected = client.kind == chat::kKindQq ? Rect{106, 595, 694, 627} : Rect{100, 600, 700, 632};
        EXPECT_EQ(Bar(), expected);
        EXPECT_TRUE(platform::IsWindowVisible(m_tracking.miniChatWnd));
        EXPECT_EQ(m_panelDockedTo.back(), chatWnd);
        // The chat window keeps the foreground.
        EXPECT_EQ(platform::GetForegroundWindow(), chatWnd);
    }
}

TEST_F(ChatDockingTest, TheBarFollowsAMovingChatWindowAndStaysBehindIt) {
    NativeWnd qq = Follow(L"TXGuiFoundation", L"李四");
    m_docking.DockWindows(qq);
    Desktop::ClearEvents();
    m_docking.DockWindows(qq);  // nothing moved: no raising
    EXPECT_EQ(Desktop::EventTexts(m_tracking.miniChatWnd, platform::headless::KindMask(EventKind::BringToTop)).size(),
              0u);
    EXPECT_EQ(ZIndex(m_tracking.miniChatWnd), ZIndex(qq) + 1);

    platform::MoveWindow(qq, {300, 200, 1000, 700});
    m_docking.DockWindows(qq);
    EXPECT_EQ(Bar(), (Rect{306, 695, 994, 727}));
    EXPECT_EQ(Desktop::EventTexts(m_tracking.miniChatWnd, platform::headless::KindMask(EventKind::BringToTop)).size(),
              1u);
    EXPECT_TRUE(platform::IsWindowEnabled(m_tracking.miniChatWnd));
    EXPECT_EQ(platform::GetForegroundWindow(), qq);
}

TEST_F(ChatDockingTest, WhileTheAgentWorksInOurWindowsTheBarIsOnTop) {
    NativeWnd weChat = Follow(L"WeChatMainWndForPC", L"微信");
    m_docking.DockWindows(weChat);
    Desktop::SetForeground(m_tracking.faqWnd);
    m_docking.DockWindows(weChat);
    EXPECT_LT(ZIndex(m_tracking.miniChatWnd), ZIndex(m_tracking.faqWnd));
    EXPECT_LT(ZIndex(m_tracking.miniChatWnd), ZIndex(weChat));
    EXPECT_EQ(Bar(), (Rect{100, 600, 700, 632}));
    EXPECT_EQ(platform::GetForegroundWindow(), m_tracking.faqWnd);
}

// On a 150 % screen the bar is 48 pixels high, as its skin is scaled; the chat window's own
// rectangle is already in screen pixels.
TEST_F(ChatDockingTest, OnAScaledScreenTheBarIsScaledWithItsSkin) {
    Desktop::SetScreenDpi(144);
    NativeWnd weChat = Follow(L"WeChatMainWndForPC", L"微信");
    m_docking.DockWindows(weChat);
    EXPECT_EQ(Bar(), (Rect{100, 600, 700, 648}));
    Desktop::SetScreenDpi(96);
}

TEST_F(ChatDockingTest, WithoutAChatWindowEverythingIsParkedOffScreen) {
    NativeWnd weChat = Follow(L"WeChatMainWndForPC", L"微信");
    m_docking.DockWindows(weChat);
    const auto order = platform::TopLevelWindows();
    m_docking.DockWindows(platform::kNoWindow);
    EXPECT_EQ(Bar(), (Rect{-1000, -1000, -990, -968}));
    EXPECT_EQ(SearchList(), (Rect{-1000, -1000, -990, -990}));
    EXPECT_EQ(platform::WindowRect(m_tracking.faqWnd), (Rect{-1000, -1000, -700, -600}));  // size kept
    for (NativeWnd ours : {m_tracking.miniChatWnd, m_tracking.searchListWnd, m_tracking.faqWnd}) {
        EXPECT_TRUE(platform::IsWindowVisible(ours));
    }
    EXPECT_EQ(platform::TopLevelWindows(), order);
    EXPECT_EQ(platform::GetForegroundWindow(), weChat);
}

TEST_F(ChatDockingTest, WithSorbBottomOffTheBarAndSearchListStayParked) {
    m_settings.sorbBottom = false;
    NativeWnd weChat = Follow(L"WeChatMainWndForPC", L"微信");
    m_docking.DockWindows(weChat);
    EXPECT_EQ(Bar(), (Rect{-1000, -1000, -990, -968}));
    EXPECT_EQ(SearchList(), (Rect{-1000, -1000, -990, -990}));
    // The panel has a setting of its own.
    EXPECT_EQ(m_panelDockedTo, std::vector<NativeWnd>{weChat});
}

TEST_F(ChatDockingTest, SwitchingChatWindowsHidesTheSearchList) {
    NativeWnd first = Follow(L"WeChatMainWndForPC", L"微信");
    m_docking.DockWindows(first);
    platform::MoveWindow(m_tracking.searchListWnd, {100, 632, 700, 720});
    m_docking.DockWindows(first);
    EXPECT_EQ(SearchList(), (Rect{100, 632, 700, 720}));

    NativeWnd second = Follow(L"WeWorkWindow", L"企业微信", {200, 100, 800, 600});
    m_docking.DockWindows(second);
    EXPECT_EQ(SearchList(), (Rect{-1000, -1000, -990, -990}));
    EXPECT_EQ(m_docking.DockedChatWindow(), second);
}

TEST_F(ChatDockingTest, TheSearchListIsPlacedAgainOnlyWhenTheBarMovedSideways) {
    struct Case {
        const char* what;
        Rect chatMovedTo;
        bool keyword;
        bool listOnScreen;
        int placements;
    };
    const Case cases[] = {
        {"moved sideways with a keyword", {150, 100, 750, 600}, true, true, 1},
        {"wider with a keyword", {100, 100, 800, 600}, true, true, 1},
        {"moved down only", {100, 150, 700, 650}, true, true, 0},
        {"moved sideways without a keyword", {150, 100, 750, 600}, false, true, 0},
        {"moved sideways with the list parked", {150, 100, 750, 600}, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NativeWnd chatWnd = Follow(L"WeChatMainWndForPC", L"微信");
        platform::MoveWindow(chatWnd, {100, 100, 700, 600});
        m_docking.DockWindows(chatWnd);
        platform::MoveWindow(m_tracking.searchListWnd, {100, 632, 700, 720});
        if (!c.listOnScreen) chat::ParkWindow(m_tracking.searchListWnd, chat::kParkedSearchListSize);
        m_keyword = c.keyword;
        m_searchListPlacements = 0;
        platform::MoveWindow(chatWnd, c.chatMovedTo);
        m_docking.DockWindows(chatWnd);
        EXPECT_EQ(m_searchListPlacements, c.placements);
    }
}

}  // namespace
}  // namespace chattest
