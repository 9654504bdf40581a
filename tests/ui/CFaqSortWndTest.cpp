// The knowledge-base window on the headless desktop, driven as the agent drives it: tags, lists,
// search, docking beside WeChat and QQ, change broadcasts reaching the docked panel and the
// management window, and answers reaching the chat window.
#include "UiWorld.h"

#include "chat/ChatDetection.h"
#include "chat/ReplyDelivery.h"
#include "net/ServerApi.h"
#include "platform/Clipboard.h"
#include "platform/Window.h"
#include "store/SQLiteStatement.h"
#include "support/UiDriver.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CLoginWnd.h"
#include "ui/CMainWnd.h"
#include "ui/CSyncFaqInfoWnd.h"
#include "ui/FaqChanges.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "ui/models/FaqPages.h"
#include "ui/models/PanelDocking.h"
#include "ui/widgets/CFaqListItemUI.h"
#include "ui/widgets/CTagUIContainer.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/VirtualList.h"
#include "uikit/WebBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::NativeWnd;
using platform::Rect;
using platform::headless::EventKind;
using platform::headless::HeadlessDesktop;
using qvtest::UiDriver;
using ui::CFaqSortWnd;
using ui::FaqWndMode;

class FaqSortWndTest : public ::testing::Test {
protected:
    void TearDown() override { ui::Seams() = ui::WindowSeams(); }

    CAppContext& App() { return m_world.App(); }

    FaqInfo* AddCategory(const std::wstring& name, int type = kPrivateType) {
        CategoryValues values;
        values.type = type;
        values.name = name;
        return App().m_repository.AddCategory(values);
    }

    FaqInfo* AddAnswer(const FaqInfo& category, const std::wstring& text, const std::wstring& question = L"",
                       const std::wstring& image = L"") {
        AnswerValues values;
        values.parentId = category.id;
        values.type = category.type;
        values.showOrder = static_cast<int>(category.children.size()) + 1;
        values.name = text;
        values.question = question;
        values.image = image;
        return App().m_repository.AddAnswer(values);
    }

    std::unique_ptr<CFaqSortWnd> Open(FaqWndMode mode) {
        auto wnd = std::make_unique<CFaqSortWnd>(App(), mode);
        const wchar_t* title = mode == FaqWndMode::Docked ? CFaqSortWnd::kDockedTitle : L"";
        EXPECT_NE(wnd->Create(platform::kNoWindow, title, CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow)
            << ToUtf8(wnd->SkinError());
        wnd->Host().EnsureLayout();
        return wnd;
    }

    // A chat window of a messaging client in front, made the current chat target as the poll does.
    NativeWnd ChatWindow(const wchar_t* className, const wchar_t* title, int kind) {
        const NativeWnd wnd = HeadlessDesktop::AddForeignWindow(className, title, {100, 100, 700, 600});
        HeadlessDesktop::SetForeground(wnd);
        App().m_chat.current = chat::DetectChatTarget(App().m_chat);
        EXPECT_TRUE(App().m_chat.current && App().m_chat.current->kind == kind);
        return wnd;
    }

    static std::vector<std::wstring> RowTexts(CFaqSortWnd& wnd) {
        std::vector<std::wstring> texts;
        auto* list = wnd.Find<uikit::VirtualList>(L"faq_listtree");
        for (int row = 0; list && row < list->RowCount(); ++row) {
            auto* item = dynamic_cast<ui::CFaqListItemUI*>(list->RowAt(row));
            if (!item) continue;
            texts.push_back(item->NumberLabel()->Text() + item->QuestionLabel()->Text() + L"|" +
                            item->TextLabel()->Text());
        }
        return texts;
    }

    static ui::CFaqListItemUI& Row(CFaqSortWnd& wnd, int row) {
        auto* item = dynamic_cast<ui::CFaqListItemUI*>(wnd.Find<uikit::VirtualList>(L"faq_listtree")->RowAt(row));
        if (!item) throw std::logic_error("no such row");
        return *item;
    }

    static ui::CTagUIContainer& Tags(CFaqSortWnd& wnd) { return *wnd.Find<ui::CTagUIContainer>(L"tagContainer"); }

    // A command of the edit menu, chosen as the agent chooses it.
    static void Choose(UiDriver& driver, std::uint32_t command) {
        UiDriver::AnswerNextMenu(command);
        driver.Click(L"faqeditbtn");
        UiDriver::RunPosted();
    }

    // The names of the listed answers, top first.
    std::vector<std::wstring> Listed(const CFaqSortWnd& wnd) {
        std::vector<std::wstring> names;
        for (int row = 0; row < wnd.ListedCount(); ++row) {
            const FaqInfo* answer = App().m_repository.FindAnswer(wnd.ListedAnswerId(row));
            names.push_back(answer ? answer->name : L"?");
        }
        return names;
    }

    // The stored answers of a category in their stored order, and how many rows a change wrote.
    std::vector<std::wstring> StoredOrder(int cateId) {
        sqlw::SQLiteStatement rows(App().m_database.get());
        rows.Prepare("select Name, ShowOrder from T_Faq_Info where ParentId=" + std::to_string(cateId) +
                     " order by ShowOrder");
        std::vector<std::wstring> names;
        while (rows.FetchRow()) {
            names.push_back(FromUtf8(rows.ColumnText("Name")) + L"=" + std::to_wstring(rows.ColumnInteger("ShowOrder")));
        }
        return names;
    }
    void MarkAllWritten() { App().m_repository.ExecuteCounting("update T_Faq_Info set UpdateDate='x'"); }
    int RowsWrittenSinceMark() { return App().m_repository.ExecuteCounting("update T_Faq_Info set UpdateDate='x' where UpdateDate=''"); }

    uitest::UiWorld m_world;
};

TEST_F(FaqSortWndTest, DockedPanelComesUpWithItsControlsAndFirstCategory) {
    FaqInfo* mine = AddCategory(L"常用");
    AddAnswer(*mine, L"您好，请问有什么可以帮您？");
    AddCategory(L"公司介绍", kPublicType);
    auto panel = Open(FaqWndMode::Docked);

    EXPECT_EQ(platform::WindowClassName(panel->GetHWND()), L"FaqListWnd");
    EXPECT_EQ(platform::WindowTitle(panel->GetHWND()), L"FaqSort");
    const std::uint32_t ex = platform::WindowExStyle(panel->GetHWND());
    EXPECT_TRUE(ex & platform::kWsExToolWindow);
    EXPECT_FALSE(ex & platform::kWsExAppWindow);
    for (const wchar_t* name :
         {L"settingBtn", L"faqeditbtn", L"refreshnotebtn", L"faqname_lbl", L"faqfindname_lbl", L"faqactionview",
          L"searchFaqEdit", L"searchTreeFaqBtn", L"importbtn", L"faq_listtree", L"registertip", L"btnRegister",
          L"minBtn", L"restoreBtn", L"webnote", L"switchfaqnote", L"faqTabBtn", L"noteTabBtn", L"tagContainer",
          L"userinfo", L"logintip", L"adweb"}) {
        EXPECT_NE(panel->FindControl(name), nullptr) << ToUtf8(name);
    }
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(panel->CurrentCategory(), mine->id);
    EXPECT_EQ(panel->Caption(), L"常用 (1)");
    EXPECT_EQ(RowTexts(*panel), std::vector<std::wstring>{L"01. | 您好，请问有什么可以帮您？"});
    // Logged out: the welcome line offers the login, the sign-up hint shows.
    UiDriver driver(*panel);
    EXPECT_NE(driver.Control(L"userinfo").Text().find(L"立即登录"), std::wstring::npos);
    EXPECT_TRUE(driver.Control(L"registertip").IsShown());
    EXPECT_EQ(driver.Control(L"logintip").Text(), L"多机器,多人共用,知识库也不怕丢了!");
    // Enter and Escape leave the panel alone.
    driver.PressKey(uikit::kKeyEscape);
    UiDriver::RunPosted();
    EXPECT_TRUE(platform::IsWindow(panel->GetHWND()));
}

TEST_F(FaqSortWndTest, TagsWrapIntoRowsAndTheBarGrowsUpToItsLimit) {
    // "分类名0" measures 43 pixels: each tag takes 65 of the bar's width, four fit a row.
    for (int i = 0; i < 4; ++i) AddCategory(L"分类名" + std::to_wstring(i));
    auto panel = Open(FaqWndMode::Docked);
    auto manage = Open(FaqWndMode::Manage);
    ui::CTagUIContainer& tags = Tags(*panel);
    ASSERT_GE(tags.GetRect().Width(), 280);
    ASSERT_LT(tags.GetRect().Width(), 350);
    EXPECT_EQ(tags.RowCount(), 1);
    EXPECT_EQ(panel->TagBarHeight(), 42);

    // Each new category reaches both windows; the rows wrap and the bar follows, until the content
    // is 200 pixels or more: then the bar keeps its height and scrolls.
    const int expectedHeights[] = {72, 72, 72, 72, 102, 102, 102, 102, 132, 132, 132, 132, 162, 162, 162, 162,
                                   192, 192, 192, 192, 192, 192, 192, 192};
    int id = 4;
    for (int expected : expectedHeights) {
        FaqInfo* category = AddCategory(L"分类名" + std::to_wstring(id++));
        ui::BroadcastFaqChange({category, static_cast<int>(ui::kCmdFaqNewCategory), manage->GetHWND(), 0});
        panel->Host().EnsureLayout();
        EXPECT_EQ(panel->TagBarHeight(), expected) << "after " << id << " categories";
    }
    EXPECT_EQ(tags.RowCount(), 7);  // 222 pixels of tags in a 192-pixel bar

    // Rows are 30 pixels apart; a tag in the second row is where the agent can click it.
    const std::vector<ui::TagItem>& items = tags.Tags();
    const Rect first = tags.TagOption(items[0].categoryId)->GetRect();
    const Rect fifth = tags.TagOption(items[4].categoryId)->GetRect();
    EXPECT_EQ(fifth.top - first.top, 30);
    EXPECT_EQ(fifth.left, first.left);
    EXPECT_EQ(first.Width(), 3 * 12 + 7 + 16);
    UiDriver driver(*panel);
    driver.Click(*tags.TagOption(items[5].categoryId));
    UiDriver::RunPosted();
    EXPECT_EQ(panel->CurrentCategory(), items[5].categoryId);
}

TEST_F(FaqSortWndTest, ChoosingATagListsItsAnswersNumbered) {
    FaqInfo* greetings = AddCategory(L"问候");
    AddAnswer(*greetings, L"您好");
    FaqInfo* shipping = AddCategory(L"物流", kPublicType);
    for (int i = 1; i <= 10; ++i) {
        AddAnswer(*shipping, L"回复" + std::to_wstring(i), i == 2 ? L"几天到" : L"", i == 3 ? L"truck.png" : L"");
    }
    auto panel = Open(FaqWndMode::Docked);
    EXPECT_EQ(panel->CurrentCategory(), greetings->id);  // private tags come first

    UiDriver driver(*panel);
    ui::CTagUIContainer& tags = Tags(*panel);
    driver.Click(*tags.TagOption(shipping->id));
    UiDriver::RunPosted();
    EXPECT_EQ(panel->CurrentCategory(), shipping->id);
    EXPECT_TRUE(tags.TagOption(shipping->id)->IsSelected());
    EXPECT_FALSE(tags.TagOption(greetings->id)->IsSelected());
    EXPECT_EQ(panel->Caption(), L"物流 (10)");
    const std::vector<std::wstring> rows = RowTexts(*panel);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], L"01. | 回复1");
    EXPECT_EQ(rows[1], L"02. 几天到| 回复2");
    EXPECT_EQ(rows[2], L"03. [图] | 回复3");
    EXPECT_EQ(rows[8], L"09. | 回复9");
    EXPECT_EQ(rows[9], L"10. | 回复10");
    EXPECT_EQ(driver.Get<uikit::VirtualList>(L"faq_listtree").CurSel(), 0);

    // Labels are as wide as their texts; an empty question takes one pixel.
    ui::CFaqListItemUI& second = Row(*panel, 1);
    EXPECT_EQ(second.NumberLabel()->FixedWidth(), 4 * 7);
    EXPECT_EQ(second.QuestionLabel()->FixedWidth(), 3 * 12);
    EXPECT_EQ(second.QuestionLabel()->TextColor(), 0xFF0008FFu);
    EXPECT_EQ(Row(*panel, 0).QuestionLabel()->FixedWidth(), 1);
    EXPECT_EQ(Row(*panel, 2).NumberLabel()->FixedWidth(), 4 * 7 + 12 + 3 * 7);
    EXPECT_EQ(second.TextLabel()->ToolTip(), L"回复2");
}

TEST_F(FaqSortWndTest, LongCategoryMakesRowsOnlyForTheScreen) {
    FaqInfo* big = AddCategory(L"大全");
    {
        FaqRepository::WriteBatch batch(App().m_repository);
        for (int i = 1; i <= 5000; ++i) AddAnswer(*big, L"回复" + std::to_wstring(i));
    }
    auto panel = Open(FaqWndMode::Docked);
    UiDriver driver(*panel);
    auto& list = driver.Get<uikit::VirtualList>(L"faq_listtree");
    EXPECT_EQ(list.RowCount(), 5000);
    EXPECT_EQ(panel->Caption(), L"大全 (5000)");
    int made = 0;
    for (int row = 0; row < list.RowCount(); ++row) made += list.RowAt(row) ? 1 : 0;
    EXPECT_LT(made, 40);

    // The agent goes to the end with the keyboard: the last row is numbered and chosen as if every
    // row existed.
    driver.Click(Row(*panel, 0));
    driver.PressKey(uikit::kKeyEnd);
    EXPECT_EQ(list.CurSel(), 4999);
    EXPECT_EQ(Row(*panel, 4999).NumberLabel()->Text(), L"5000. ");
    EXPECT_EQ(Row(*panel, 4999).TextLabel()->Text(), L" 回复5000");
    ASSERT_NE(panel->SelectedAnswer(), nullptr);
    EXPECT_EQ(panel->SelectedAnswer()->name, L"回复5000");
}

TEST_F(FaqSortWndTest, SearchListsMatchesAndItsButtonClearsIt) {
    FaqInfo* service = AddCategory(L"售后");
    AddAnswer(*service, L"退货请联系客服");
    AddAnswer(*service, L"发票随货寄出");
    FaqInfo* other = AddCategory(L"其他");
    AddAnswer(*other, L"客服工作时间九点到六点", L"几点上班");
    auto panel = Open(FaqWndMode::Docked);
    UiDriver driver(*panel);
    auto& edit = driver.Get<uikit::Edit>(L"searchFaqEdit");
    auto& button = driver.Control(L"searchTreeFaqBtn");
    EXPECT_NE(button.Attribute(L"normalimage").find(L"search_btn.png"), std::wstring::npos);

    driver.Type(L"searchFaqEdit", L"kf");
    EXPECT_TRUE(panel->IsSearching());
    EXPECT_EQ(panel->Caption(), SearchTitle(L"kf", 2));
    EXPECT_EQ(panel->ListedCount(), 2);
    // The arrow keys walk the result while the focus stays in the search box.
    auto& list = driver.Get<uikit::VirtualList>(L"faq_listtree");
    EXPECT_EQ(list.CurSel(), 0);
    driver.PressKey(uikit::kKeyDown);
    EXPECT_EQ(list.CurSel(), 1);
    EXPECT_TRUE(edit.IsFocused());
    driver.PressKey(uikit::kKeyUp);
    EXPECT_EQ(list.CurSel(), 0);
    EXPECT_EQ(edit.Text(), L"kf");
    for (const wchar_t* state : {L"normalimage", L"hotimage", L"pushedimage"}) {
        EXPECT_EQ(button.Attribute(state), L"file='misc/minclose.png' source='0,0,12,12' dest='4,5,16,17'") << ToUtf8(state);
    }

    driver.Click(button);
    EXPECT_TRUE(edit.Text().empty());
    EXPECT_TRUE(edit.IsFocused());
    EXPECT_FALSE(panel->IsSearching());
    EXPECT_EQ(panel->Caption(), L"售后 (2)");
    EXPECT_EQ(panel->ListedCount(), 2);
    EXPECT_EQ(button.Attribute(L"normalimage"), L"file='misc/search_btn.png' source='0,0,12,12' dest='4,5,16,17'");

    // Deleting the keyword by hand lists the category again as well.
    driver.Type(L"searchFaqEdit", L"九");
    EXPECT_EQ(RowTexts(*panel), std::vector<std::wstring>{L"01. 几点上班| 客服工作时间九点到六点"});
    driver.PressKey(uikit::kKeyBack);
    EXPECT_FALSE(panel->IsSearching());
    EXPECT_EQ(panel->Caption(), L"售后 (2)");

    // A tag chosen during a search lists its category and takes the keyword away with the result.
    driver.Type(L"searchFaqEdit", L"kf");
    driver.Click(*Tags(*panel).TagOption(other->id));
    UiDriver::RunPosted();
    EXPECT_FALSE(panel->IsSearching());
    EXPECT_TRUE(edit.Text().empty());
    EXPECT_EQ(panel->Caption(), L"其他 (1)");
}

struct DockCase {
    const wchar_t* className;
    const wchar_t* title;
    int kind;
    Rect expanded;
    Rect collapsed;
};

class FaqSortDockTest : public FaqSortWndTest, public ::testing::WithParamInterface<DockCase> {};

TEST_P(FaqSortDockTest, PanelFollowsTheChatWindowExpandedAndCollapsed) {
    const DockCase& c = GetParam();
    AddCategory(L"常用");
    auto panel = Open(FaqWndMode::Docked);
    App().m_chat.faqWnd = panel->GetHWND();
    const NativeWnd chatWnd = ChatWindow(c.className, c.title, c.kind);

    panel->DockBeside(chatWnd);
    EXPECT_EQ(platform::WindowRect(panel->GetHWND()), c.expanded);
    EXPECT_TRUE(platform::IsWindowVisible(panel->GetHWND()));
    EXPECT_EQ(platform::GetForegroundWindow(), chatWnd);  // never activated
    // Directly above the chat window.
    const std::vector<NativeWnd> order = platform::TopLevelWindows();
    const auto at = std::find(order.begin(), order.end(), chatWnd);
    ASSERT_NE(at, order.begin());
    EXPECT_EQ(*(at - 1), panel->GetHWND());

    // The chat window moves: the next dock follows it.
    platform::MoveWindow(chatWnd, {150, 120, 750, 620});
    panel->DockBeside(chatWnd);
    EXPECT_EQ(platform::WindowRect(panel->GetHWND()), c.expanded.Offset(50, 20));
    platform::MoveWindow(chatWnd, {100, 100, 700, 600});

    UiDriver driver(*panel);
    driver.Click(L"minBtn");
    EXPECT_FALSE(panel->IsExpanded());
    EXPECT_EQ(platform::WindowRect(panel->GetHWND()), c.collapsed);
    EXPECT_TRUE(driver.Control(L"restoreBtn").IsShown());
    EXPECT_FALSE(driver.Control(L"tagContainer").IsShown());
    EXPECT_TRUE(platform::WindowExStyle(panel->GetHWND()) & platform::kWsExTopmost);

    driver.Click(L"restoreBtn");
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(platform::WindowRect(panel->GetHWND()), c.expanded);
    EXPECT_TRUE(driver.Control(L"tagContainer").IsShown());

    // With docking of the panel switched off it waits off screen, its size unchanged.
    App().m_sorbRight = false;
    panel->DockBeside(chatWnd);
    const Rect parked = platform::WindowRect(panel->GetHWND());
    EXPECT_EQ(parked.left, -1000);
    EXPECT_EQ(parked.top, -1000);
    EXPECT_EQ(parked.Width(), c.expanded.Width());
}

INSTANTIATE_TEST_SUITE_P(
    Clients, FaqSortDockTest,
    ::testing::Values(DockCase{L"WeChatMainWndForPC", L"微信", chat::kKindWeChat, {700, 100, 1000, 601},
                               {426, 168, 501, 198}},
                      DockCase{L"TXGuiFoundation", L"李四", chat::kKindQq, {696, 106, 996, 595}, {615, 128, 690, 158}}),
    [](const ::testing::TestParamInfo<DockCase>& info) { return info.param.kind == chat::kKindQq ? "QQ" : "WeChat"; });

TEST_F(FaqSortWndTest, ChangeFromTheRepositoryReachesPanelAndManagementWindow) {
    FaqInfo* first = AddCategory(L"常用");
    AddAnswer(*first, L"稍等");
    auto panel = Open(FaqWndMode::Docked);
    auto manage = Open(FaqWndMode::Manage);
    EXPECT_EQ(platform::WindowClassName(manage->GetHWND()), L"FaqListWnd");
    EXPECT_EQ(manage->FindControl(L"minBtn"), nullptr);

    // The management window's editor made a category: it becomes current there, every window has
    // its tag.
    FaqInfo* added = AddCategory(L"新品推荐", kPublicType);
    ASSERT_NE(added, nullptr);
    ui::BroadcastFaqChange({added, static_cast<int>(ui::kCmdFaqNewCategory), manage->GetHWND(), 0});
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        ASSERT_NE(Tags(*wnd).TagOption(added->id), nullptr);
        EXPECT_EQ(Tags(*wnd).TagOption(added->id)->Text(), L"新品推荐");
    }
    EXPECT_EQ(manage->CurrentCategory(), added->id);
    EXPECT_EQ(manage->Caption(), L"新品推荐 (0)");
    EXPECT_EQ(panel->CurrentCategory(), first->id);
    EXPECT_EQ(panel->Caption(), L"常用 (1)");

    // An answer added to the category both list, then edited, then deleted.
    FaqInfo* answer = AddAnswer(*first, L"马上为您查询");
    ui::BroadcastFaqChange({answer, static_cast<int>(ui::kCmdFaqNewAnswer), manage->GetHWND(), 0});
    EXPECT_EQ(RowTexts(*panel), (std::vector<std::wstring>{L"01. | 稍等", L"02. | 马上为您查询"}));
    EXPECT_EQ(panel->Caption(), L"常用 (2)");
    EXPECT_TRUE(RowTexts(*manage).empty());

    AnswerValues values;
    values.parentId = first->id;
    values.showOrder = -1;
    values.name = L"马上为您查询物流";
    ASSERT_TRUE(App().m_repository.UpdateAnswer(answer->id, values));
    ui::BroadcastFaqChange({answer, static_cast<int>(ui::kCmdFaqEditAnswer), manage->GetHWND(), first->id});
    EXPECT_EQ(RowTexts(*panel)[1], L"02. | 马上为您查询物流");

    ui::BroadcastFaqChange({answer, static_cast<int>(ui::kCmdFaqDeleteAnswer), panel->GetHWND(), 0});
    ASSERT_TRUE(App().m_repository.DeleteAnswer(answer->id));
    EXPECT_EQ(RowTexts(*panel), std::vector<std::wstring>{L"01. | 稍等"});
    EXPECT_EQ(panel->Caption(), L"常用 (1)");

    // The current category of the panel is deleted: both start again at the first tag.
    const int firstId = first->id;
    ASSERT_TRUE(App().m_repository.DeleteCategory(firstId));
    ui::BroadcastFaqChange({nullptr, static_cast<int>(ui::kCmdFaqDeleteCategory), manage->GetHWND(), firstId});
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        EXPECT_EQ(Tags(*wnd).TagOption(firstId), nullptr);
        EXPECT_EQ(wnd->CurrentCategory(), added->id);
    }
    EXPECT_EQ(panel->Caption(), L"新品推荐 (0)");

    // A window that is gone hears nothing more.
    const NativeWnd manageWnd = manage->GetHWND();
    manage.reset();
    EXPECT_FALSE(platform::IsWindow(manageWnd));
    EXPECT_EQ(ui::FaqChanges().ReceiverCount(), 1u);
}

TEST_F(FaqSortWndTest, ChosenAnswerReachesTheChatWindow) {
    FaqInfo* category = AddCategory(L"常用");
    FaqInfo* hello = AddAnswer(*category, L"您好，在的");
    AddAnswer(*category, L"请稍等");
    App().m_login.loggedIn = true;  // as a completed login leaves it
    chat::DeliveryHooks hooks;
    hooks.isLoggedIn = [this] { return App().m_login.loggedIn; };
    chat::ReplyDelivery delivery(App().m_chat, &App().m_repository, {}, hooks);
    auto panel = Open(FaqWndMode::Docked);
    panel->SetReplyDelivery(&delivery);
    App().m_chat.faqWnd = panel->GetHWND();
    const NativeWnd chatWnd = ChatWindow(L"WeChatMainWndForPC", L"微信", chat::kKindWeChat);
    panel->DockBeside(chatWnd);
    UiDriver driver(*panel);

    // The send button shows on the row under the pointer and sends at once.
    ui::CFaqListItemUI& row = Row(*panel, 0);
    EXPECT_FALSE(row.SendButton()->IsShown());
    driver.Hover(row);
    ASSERT_TRUE(row.SendButton()->IsShown());
    EXPECT_EQ(row.SendButton()->ToolTip(), L"直接发送该条回复");
    HeadlessDesktop::ClearEvents();
    driver.Click(*row.SendButton());
    std::vector<std::wstring> keys = HeadlessDesktop::EventTexts(chatWnd, platform::headless::KindMask(EventKind::Key));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"key Return down", L"key Return up"}));
    EXPECT_EQ(platform::GetClipboardText(), L"您好，在的");
    driver.MoveAway();
    EXPECT_FALSE(Row(*panel, 0).SendButton()->IsShown());

    // A double-click pastes the reply and leaves it in the input box.
    HeadlessDesktop::ClearEvents();
    driver.DoubleClick(Row(*panel, 1));
    EXPECT_TRUE(HeadlessDesktop::EventTexts(chatWnd, platform::headless::KindMask(EventKind::Key)).empty());
    EXPECT_EQ(HeadlessDesktop::EventTexts(chatWnd, platform::headless::KindMask(EventKind::Sent)),
              std::vector<std::wstring>{L"sent WM_KEYDOWN V lParam=0x01480001 [Ctrl]"});
    EXPECT_EQ(platform::GetClipboardText(), L"请稍等");

    // The row's menu: "直接发送" sends the row under the pointer.
    HeadlessDesktop::ClearEvents();
    UiDriver::AnswerNextMenu(ui::kCmdFaqSend);
    driver.RightClick(Row(*panel, 0));
    const std::vector<platform::headless::MenuCall> menus = HeadlessDesktop::MenuLog();
    ASSERT_EQ(menus.size(), 1u);
    std::vector<std::wstring> items;
    for (const platform::MenuItem& item : menus[0].menu.items) items.push_back(item.separator ? L"-" : item.text);
    EXPECT_EQ(items, (std::vector<std::wstring>{L"输入该条消息", L"直接发送", L"-", L"新建回复", L"修改回复", L"删除回复",
                                                L"-", L"复制剪贴板"}));
    EXPECT_TRUE(App().m_chat.deliveryIdle);  // the poll runs again once the menu closed
    UiDriver::RunPosted();
    keys = HeadlessDesktop::EventTexts(chatWnd, platform::headless::KindMask(EventKind::Key));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"key Return down", L"key Return up"}));
    EXPECT_EQ(platform::GetClipboardText(), L"您好，在的");

    // "复制剪贴板" only puts the text on the clipboard.
    HeadlessDesktop::ClearEvents();
    UiDriver::AnswerNextMenu(ui::kCmdFaqCopy);
    driver.RightClick(Row(*panel, 1));
    UiDriver::RunPosted();
    EXPECT_EQ(platform::GetClipboardText(), L"请稍等");
    EXPECT_TRUE(HeadlessDesktop::EventTexts(chatWnd, platform::headless::KindMask(EventKind::Key)).empty());

    // Both sends and the paste were counted.
    sqlw::SQLiteStatement count(App().m_database.get());
    count.Prepare("select sendcount from T_Faq_Info where FaqId=" + std::to_string(hello->id));
    ASSERT_TRUE(count.FetchRow());
    EXPECT_EQ(count.ColumnInteger("sendcount"), 2);
}

TEST_F(FaqSortWndTest, ManagementWindowNeverSendsFromARow) {
    FaqInfo* category = AddCategory(L"常用");
    AddAnswer(*category, L"您好");
    App().m_login.loggedIn = true;
    chat::DeliveryHooks hooks;
    hooks.isLoggedIn = [this] { return App().m_login.loggedIn; };
    chat::ReplyDelivery delivery(App().m_chat, &App().m_repository, {}, hooks);
    auto manage = Open(FaqWndMode::Manage);
    manage->SetReplyDelivery(&delivery);
    const NativeWnd chatWnd = ChatWindow(L"WeChatMainWndForPC", L"微信", chat::kKindWeChat);
    UiDriver driver(*manage);
    HeadlessDesktop::ClearEvents();
    driver.Hover(Row(*manage, 0));
    EXPECT_FALSE(Row(*manage, 0).SendButton()->IsShown());
    driver.DoubleClick(Row(*manage, 0));
    EXPECT_TRUE(HeadlessDesktop::EventsOf(chatWnd).empty());
}

TEST_F(FaqSortWndTest, EditingCommandsReachTheirSeamAndLoginRulesHold) {
    FaqInfo* open = AddCategory(L"公开", kPublicType);
    AddAnswer(*open, L"公司地址");
    auto panel = Open(FaqWndMode::Docked);
    UiDriver driver(*panel);
    std::vector<std::uint32_t> commands;
    ui::Seams().knowledgeBaseCommand = [&](CFaqSortWnd& wnd, std::uint32_t command) {
        EXPECT_EQ(&wnd, panel.get());
        EXPECT_NE(wnd.SelectedAnswer(), nullptr);
        commands.push_back(command);
    };
    std::vector<int> newAnswerCategories;
    ui::Seams().openNewAnswer = [&](NativeWnd, int categoryId) { newAnswerCategories.push_back(categoryId); };
    std::vector<ui::SyncKind> syncs;
    ui::Seams().runSync = [&](NativeWnd, ui::SyncKind kind) {
        syncs.push_back(kind);
        return true;
    };

    // The edit menu lists every command; its editing entries go to the seam.
    UiDriver::AnswerNextMenu(ui::kCmdFaqEditAnswer);
    driver.Click(L"faqeditbtn");
    UiDriver::RunPosted();
    ASSERT_EQ(HeadlessDesktop::MenuLog().size(), 1u);
    const platform::headless::MenuCall menu = HeadlessDesktop::MenuLog()[0];
    std::vector<std::uint32_t> ids;
    for (const platform::MenuItem& item : menu.menu.items) ids.push_back(item.separator ? 0 : item.command);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2026, 2027, 2028, 2032, 2033, 0, 2029, 2030, 2031, 11034, 2035, 0, 2036,
                                               0, 2038}));
    EXPECT_TRUE(menu.hasExclude);
    EXPECT_EQ(menu.at.y, menu.exclude.bottom + 2);
    EXPECT_EQ(menu.at.x, menu.exclude.left);
    // Editing the public answer needs an administrator; the category editors open.
    ASSERT_EQ(platform::headless::MessageBoxLog().size(), 1u);
    EXPECT_EQ(platform::headless::MessageBoxLog()[0].text, L"只有管理员才能修改公共知识库。");
    for (std::uint32_t command : {2029u, 2030u}) {
        UiDriver::AnswerNextMenu(command);
        driver.Click(L"faqeditbtn");
        UiDriver::RunPosted();
    }
    EXPECT_EQ(commands, (std::vector<std::uint32_t>{2029, 2030}));

    // A new answer in a public category needs an administrator.
    UiDriver::AnswerNextMenu(ui::kCmdFaqNewAnswer);
    driver.Click(L"faqeditbtn");
    UiDriver::RunPosted();
    EXPECT_TRUE(newAnswerCategories.empty());
    ASSERT_FALSE(platform::headless::MessageBoxLog().empty());
    EXPECT_EQ(platform::headless::MessageBoxLog().back().text, L"只有管理员才能修改公共知识库。");

    // Synchronising needs a login; once logged in it runs and every window lists anew.
    UiDriver::AnswerNextMenu(ui::kCmdFaqSync);
    driver.Click(L"faqeditbtn");
    UiDriver::RunPosted();
    EXPECT_TRUE(syncs.empty());
    EXPECT_EQ(platform::headless::MessageBoxLog().back().text, L"请登录后同步知识库");
    EXPECT_EQ(platform::headless::MessageBoxLog().back().caption, L"Quorvin");

    driver.Click(L"importbtn");
    EXPECT_EQ(platform::headless::MessageBoxLog().back().text, L"请登录后批量导入知识库");
    EXPECT_TRUE(syncs.empty());

    App().m_login.loggedIn = true;
    App().m_login.admin = true;
    // The import page, then a synchronisation that brings its answers in.
    std::vector<ui::WebPageRequest> pages;
    ui::Seams().openWebPage = [&](NativeWnd, const ui::WebPageRequest& page) { pages.push_back(page); };
    driver.Click(L"importbtn");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].caption, L"知识库导入");
    EXPECT_EQ(pages[0].url, FromAnsi(App().m_session.ForwardUrl("/import")));
    EXPECT_EQ(syncs, std::vector<ui::SyncKind>{ui::SyncKind::ForceDownload});
    syncs.clear();

    UiDriver::AnswerNextMenu(ui::kCmdFaqSyncClear);
    driver.Click(L"faqeditbtn");
    UiDriver::RunPosted();
    EXPECT_EQ(syncs, std::vector<ui::SyncKind>{ui::SyncKind::ClearAndDownload});
    UiDriver::AnswerNextMenu(ui::kCmdFaqNewAnswer);
    driver.Click(L"faqeditbtn");
    UiDriver::RunPosted();
    EXPECT_EQ(newAnswerCategories, std::vector<int>{open->id});

    // While searching the edit menu offers only editing and deleting of answers.
    driver.Type(L"searchFaqEdit", L"地址");
    UiDriver::AnswerNextMenu(0);
    driver.Click(L"faqeditbtn");
    ids.clear();
    const platform::headless::MenuCall searching = HeadlessDesktop::MenuLog().back();
    for (const platform::MenuItem& item : searching.menu.items) ids.push_back(item.separator ? 0 : item.command);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{2027, 2028, 0, 2029, 2030, 2031, 11034, 2035, 0, 2036, 0, 2038}));
}

TEST_F(FaqSortWndTest, PermissionRulesGuardDeletesAndMoves) {
    using platform::headless::MessageBoxLog;
    FaqInfo* mine = AddCategory(L"我的");
    FaqInfo* synced = AddAnswer(*mine, L"已同步");
    AddAnswer(*mine, L"本地");
    ASSERT_TRUE(App().m_repository.StampAnswer(synced->id, 9001));
    FaqInfo* open = AddCategory(L"公开", kPublicType);
    AddAnswer(*open, L"公司地址");
    const std::wstring longName = L"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十多出来";
    FaqInfo* hours = AddAnswer(*open, longName);
    auto panel = Open(FaqWndMode::Docked);
    UiDriver driver(*panel);

    // Logged out: the uploaded private answer cannot be deleted, but it can be moved.
    driver.SelectItem(L"faq_listtree", 0);
    Choose(driver, ui::kCmdFaqDeleteAnswer);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(MessageBoxLog()[0].text, L"请登录后修改已同步数据");
    EXPECT_EQ(MessageBoxLog()[0].caption, L"Quorvin");
    EXPECT_EQ(MessageBoxLog()[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(MessageBoxLog()[0].owner, platform::kNoWindow);
    EXPECT_NE(App().m_repository.FindAnswer(synced->id), nullptr);
    Choose(driver, ui::kCmdFaqAnswerDown);
    EXPECT_EQ(Listed(*panel), (std::vector<std::wstring>{L"本地", L"已同步"}));
    EXPECT_EQ(panel->SelectedAnswer(), synced);
    EXPECT_EQ(StoredOrder(mine->id), (std::vector<std::wstring>{L"本地=1", L"已同步=2"}));
    EXPECT_EQ(MessageBoxLog().size(), 1u);

    // Logged in without the administrator flag: the public answers can be neither deleted nor
    // moved, and nothing is asked first.
    App().m_login.loggedIn = true;
    driver.Click(*Tags(*panel).TagOption(open->id));
    UiDriver::RunPosted();
    driver.SelectItem(L"faq_listtree", 1);
    for (std::uint32_t command : {ui::kCmdFaqDeleteAnswer, ui::kCmdFaqAnswerUp, ui::kCmdFaqEditAnswer}) {
        Choose(driver, command);
        EXPECT_EQ(MessageBoxLog().back().text, L"只有管理员才能修改公共知识库。") << command;
        EXPECT_EQ(MessageBoxLog().back().owner, panel->GetHWND()) << command;
        EXPECT_EQ(MessageBoxLog().back().icon, platform::MsgIcon::Information) << command;
    }
    EXPECT_EQ(MessageBoxLog().size(), 4u);
    EXPECT_EQ(Listed(*panel), (std::vector<std::wstring>{L"公司地址", longName}));
    EXPECT_EQ(StoredOrder(open->id), (std::vector<std::wstring>{L"公司地址=1", longName + L"=2"}));

    // Deleting the public category asks first, then refuses.
    UiDriver::AnswerNextMessageBox(platform::MsgResult::Yes);
    Choose(driver, ui::kCmdFaqDeleteCategory);
    ASSERT_EQ(MessageBoxLog().size(), 6u);
    EXPECT_EQ(MessageBoxLog()[4].text, L"您确定要删除【公开】的数据吗？删除后该分类下所有回复信息将被清空");
    EXPECT_EQ(MessageBoxLog()[4].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(MessageBoxLog()[5].text, L"只有管理员才能修改公共知识库。");
    EXPECT_NE(App().m_repository.FindCategory(open->id), nullptr);
    EXPECT_NE(Tags(*panel).TagOption(open->id), nullptr);

    // The nodes go with the deletions below: keep their ids.
    const int hoursId = hours->id;
    const int mineId = mine->id;

    // The administrator may; the question quotes the first 30 characters, and No keeps the answer.
    App().m_login.admin = true;
    auto manage = Open(FaqWndMode::Manage);
    UiDriver::AnswerNextMessageBox(platform::MsgResult::No);
    Choose(driver, ui::kCmdFaqDeleteAnswer);
    EXPECT_EQ(MessageBoxLog().back().text, L"数据删除后将无法恢复，您确定要删除【" + longName.substr(0, 30) + L"...】吗？");
    EXPECT_EQ(MessageBoxLog().back().buttons, platform::MsgButtons::YesNo);
    EXPECT_NE(App().m_repository.FindAnswer(hoursId), nullptr);
    UiDriver::AnswerNextMessageBox(platform::MsgResult::Yes);
    Choose(driver, ui::kCmdFaqDeleteAnswer);
    EXPECT_EQ(App().m_repository.FindAnswer(hoursId), nullptr);
    EXPECT_EQ(StoredOrder(open->id), std::vector<std::wstring>{L"公司地址=1"});
    EXPECT_EQ(Listed(*panel), std::vector<std::wstring>{L"公司地址"});
    EXPECT_EQ(panel->Caption(), L"公开 (1)");

    // The management window shows the private category; its own deletion of the panel's category
    // moves both to the first tag.
    EXPECT_EQ(manage->CurrentCategory(), mineId);
    UiDriver manager(*manage);
    UiDriver::AnswerNextMessageBox(platform::MsgResult::Yes);
    Choose(manager, ui::kCmdFaqDeleteCategory);
    EXPECT_EQ(App().m_repository.FindCategory(mineId), nullptr);
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        EXPECT_EQ(Tags(*wnd).TagOption(mineId), nullptr);
        EXPECT_NE(Tags(*wnd).TagOption(open->id), nullptr);
    }
    EXPECT_EQ(manage->CurrentCategory(), open->id);
    EXPECT_EQ(Listed(*manage), std::vector<std::wstring>{L"公司地址"});
    EXPECT_EQ(panel->CurrentCategory(), open->id);
}

TEST_F(FaqSortWndTest, MovesRenumberWriteOnlyChangedRowsAndBothWindowsFollow) {
    FaqInfo* mine = AddCategory(L"我的");
    for (const wchar_t* name : {L"甲", L"乙", L"丙", L"丁"}) AddAnswer(*mine, name);
    FaqInfo* other = AddCategory(L"其他");
    AddAnswer(*other, L"戊");
    // Gaps in the stored order, as older versions left them.
    int order = 0;
    for (const auto& answer : mine->children) App().m_repository.SetAnswerOrder(answer->id, order += 10);
    auto panel = Open(FaqWndMode::Docked);
    auto manage = Open(FaqWndMode::Manage);
    UiDriver driver(*manage);
    MarkAllWritten();

    // The first answer cannot go further up: nothing is written.
    driver.SelectItem(L"faq_listtree", 0);
    Choose(driver, ui::kCmdFaqAnswerUp);
    EXPECT_EQ(RowsWrittenSinceMark(), 0);
    EXPECT_EQ(StoredOrder(mine->id), (std::vector<std::wstring>{L"甲=10", L"乙=20", L"丙=30", L"丁=40"}));

    // A move renumbers the whole list 1..n.
    Choose(driver, ui::kCmdFaqAnswerDown);
    EXPECT_EQ(RowsWrittenSinceMark(), 4);
    EXPECT_EQ(StoredOrder(mine->id), (std::vector<std::wstring>{L"乙=1", L"甲=2", L"丙=3", L"丁=4"}));
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        EXPECT_EQ(Listed(*wnd), (std::vector<std::wstring>{L"乙", L"甲", L"丙", L"丁"}));
    }
    EXPECT_EQ(manage->SelectedAnswer()->name, L"甲");
    EXPECT_EQ(RowTexts(*panel)[0], L"01. | 乙");

    // Then only the two rows that changed places are written.
    driver.SelectItem(L"faq_listtree", 3);
    Choose(driver, ui::kCmdFaqAnswerUp);
    EXPECT_EQ(RowsWrittenSinceMark(), 2);
    EXPECT_EQ(StoredOrder(mine->id), (std::vector<std::wstring>{L"乙=1", L"甲=2", L"丁=3", L"丙=4"}));
    EXPECT_EQ(manage->SelectedAnswer()->name, L"丁");
    // The last answer cannot go further down.
    driver.SelectItem(L"faq_listtree", 3);
    Choose(driver, ui::kCmdFaqAnswerDown);
    EXPECT_EQ(RowsWrittenSinceMark(), 0);

    // A window listing another category keeps its list.
    driver.Click(*Tags(*manage).TagOption(other->id));
    UiDriver::RunPosted();
    UiDriver panelDriver(*panel);
    panelDriver.SelectItem(L"faq_listtree", 0);
    Choose(panelDriver, ui::kCmdFaqAnswerDown);
    EXPECT_EQ(Listed(*manage), std::vector<std::wstring>{L"戊"});
    EXPECT_EQ(Listed(*panel), (std::vector<std::wstring>{L"甲", L"乙", L"丁", L"丙"}));

    // Categories: the current one changes places with its neighbour; every window's tags follow.
    const int mineOrder = mine->showOrder;
    const int otherOrder = other->showOrder;
    Choose(driver, ui::kCmdFaqCategoryUp);
    EXPECT_EQ(mine->showOrder, otherOrder);
    EXPECT_EQ(other->showOrder, mineOrder);
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        const std::vector<ui::TagItem> tags = Tags(*wnd).Tags();
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(tags[0].categoryId, other->id);
        EXPECT_EQ(tags[1].categoryId, mine->id);
    }
    EXPECT_EQ(manage->CurrentCategory(), other->id);
    EXPECT_EQ(panel->CurrentCategory(), mine->id);
    sqlw::SQLiteStatement stored(App().m_database.get());
    stored.Prepare("select CateId from T_Cate_Info order by ShowOrder");
    std::vector<int> ids;
    while (stored.FetchRow()) ids.push_back(stored.ColumnInteger("CateId"));
    EXPECT_EQ(ids, (std::vector<int>{other->id, mine->id}));
    // Already first: nothing moves.
    Choose(driver, ui::kCmdFaqCategoryUp);
    EXPECT_EQ(Tags(*manage).Tags()[0].categoryId, other->id);
}

TEST_F(FaqSortWndTest, NoteTabNeedsALogin) {
    AddCategory(L"常用");
    auto panel = Open(FaqWndMode::Docked);
    UiDriver driver(*panel);
    driver.Click(L"noteTabBtn");
    ASSERT_EQ(platform::headless::MessageBoxLog().size(), 1u);
    const platform::headless::MessageBoxCall box = platform::headless::MessageBoxLog()[0];
    EXPECT_EQ(box.text, L"您需要登录后才可以使用客户管理功能");
    EXPECT_EQ(box.icon, platform::MsgIcon::Error);
    EXPECT_EQ(box.owner, platform::kNoWindow);
    EXPECT_TRUE(driver.Get<uikit::Option>(L"faqTabBtn").IsSelected());
    EXPECT_EQ(driver.Get<uikit::TabLayout>(L"switchfaqnote").CurSel(), 0);
    EXPECT_TRUE(driver.Control(L"faqeditbtn").IsShown());
    EXPECT_FALSE(driver.Control(L"refreshnotebtn").IsShown());
}

TEST_F(FaqSortWndTest, BannerAndSignUpHintFollowTheServersValues) {
    AddCategory(L"常用");
    auto panel = Open(FaqWndMode::Docked);
    UiDriver driver(*panel);

    // No banner address yet: the banner stays away.
    panel->ReloadBanner();
    EXPECT_FALSE(driver.Control(L"adweb").IsShown());
    App().m_banner = {FromUtf8(m_world.Server().BaseUrl()) + L"/banner", 60};
    panel->ReloadBanner();
    panel->Host().EnsureLayout();
    EXPECT_TRUE(driver.Control(L"adweb").IsShown());
    EXPECT_EQ(driver.Control(L"adweb").GetRect().Height(), 60);
    const int view = HeadlessDesktop::WebViewOf(panel->GetHWND());
    ASSERT_NE(view, 0);
    for (const platform::headless::WebViewState& state : HeadlessDesktop::WebViews()) {
        if (state.id != view) continue;
        EXPECT_EQ(state.url, App().m_banner.url);
        EXPECT_TRUE(state.noBorder);
        EXPECT_TRUE(state.noScrollBars);
    }
    App().m_banner.height = 0;
    panel->ReloadBanner();
    EXPECT_FALSE(driver.Control(L"adweb").IsShown());

    // Logged in, the hint shows only the server's tip (kept as the login reply came, in the system
    // code page); without a tip it goes.
    App().m_login.loggedIn = true;
    App().m_login.userName = L"alice@acme";
    App().m_login.tipText = ToAnsi(L"邀请同事一起使用");
    panel->Refresh();
    EXPECT_TRUE(driver.Control(L"registertip").IsShown());
    EXPECT_EQ(driver.Control(L"logintip").Text(), L"邀请同事一起使用");
    EXPECT_EQ(driver.Control(L"userinfo").Text(), L"{c #ff1a66a2}<b>欢迎 alice@acme  <b>{/c}");
    App().m_login.tipText.clear();
    panel->Refresh();
    EXPECT_FALSE(driver.Control(L"registertip").IsShown());
}

TEST_F(FaqSortWndTest, SignUpAndLoginLinksLogTheAgentIn) {
    AddCategory(L"常用");
    auto panel = Open(FaqWndMode::Docked);
    UiDriver driver(*panel);
    std::vector<std::wstring> signUpPages;
    ui::Seams().openSignUp = [&](NativeWnd, const ui::WebPageRequest& page) {
        signUpPages.push_back(page.caption + L" " + page.url);
        return ui::SignUpResult{true, L"bob@acme", L"secret"};
    };
    std::vector<bool> logins;
    ui::Seams().showLogin = [&](NativeWnd, bool autoLogin) {
        logins.push_back(autoLogin);
        App().m_login.loggedIn = true;
        return true;
    };

    driver.Click(L"btnRegister");
    ASSERT_EQ(signUpPages.size(), 1u);
    EXPECT_EQ(signUpPages[0], L"用户注册 " + FromUtf8(m_world.Server().BaseUrl()) + L"/user/showCreateCompany/");
    EXPECT_EQ(App().m_login.userName, L"bob@acme");
    EXPECT_EQ(net::RecallPassword(App().m_password), L"secret");
    EXPECT_EQ(logins, std::vector<bool>{true});
    EXPECT_NE(driver.Control(L"userinfo").Text().find(L"欢迎 bob@acme"), std::wstring::npos);

    // Logged out again, the welcome line's link opens the login window.
    App().m_login.loggedIn = false;
    panel->Refresh();
    driver.ClickLink(L"userinfo");
    EXPECT_EQ(logins, (std::vector<bool>{true, false}));
    EXPECT_NE(driver.Control(L"userinfo").Text().find(L"欢迎"), std::wstring::npos);

    // A sign-up page of the company's own opens in the browser instead.
    App().m_login.loggedIn = false;
    panel->Refresh();
    App().m_registerPageUrl = L"http://127.0.0.1:9/join";
    driver.Click(L"btnRegister");
    EXPECT_EQ(signUpPages.size(), 1u);
    ASSERT_EQ(platform::headless::ShellOpenLog().size(), 1u);
    EXPECT_EQ(platform::headless::ShellOpenLog()[0].file, L"http://127.0.0.1:9/join");
    EXPECT_EQ(platform::headless::ShellOpenLog()[0].verb, L"Open");
}

TEST_F(FaqSortWndTest, NotePageFollowsTheConversation) {
    AddCategory(L"常用");
    App().m_login.loggedIn = true;
    App().m_login.userName = L"alice@acme";
    App().m_login.userId = L"alice";
    App().m_login.companyId = L"acme";
    auto panel = Open(FaqWndMode::Docked);
    App().m_chat.faqWnd = panel->GetHWND();
    const NativeWnd first = ChatWindow(L"TXGuiFoundation", L"李四", chat::kKindQq);
    panel->DockBeside(first);
    UiDriver driver(*panel);

    driver.Click(L"noteTabBtn");
    EXPECT_EQ(driver.Get<uikit::TabLayout>(L"switchfaqnote").CurSel(), 1);
    EXPECT_FALSE(driver.Control(L"faqeditbtn").IsShown());
    EXPECT_TRUE(driver.Control(L"refreshnotebtn").IsShown());
    auto& note = driver.Get<uikit::WebBrowser>(L"webnote");
    const std::wstring customer = chat::GetConversationName(App().m_chat);
    ASSERT_FALSE(customer.empty());
    EXPECT_EQ(note.Url(), FromAnsi(App().m_session.ForwardUrl(ui::NotePageNext(chat::kKindQq, customer))));
    EXPECT_NE(note.Url().find(L"/url?userId=alice&companyId=acme"), std::wstring::npos);

    // The page, once loaded, calls back for a reload.
    UiDriver::RunPosted();
    const int view = HeadlessDesktop::WebViewOf(panel->GetHWND());
    platform::ScriptValue result;
    EXPECT_EQ(HeadlessDesktop::CallExternal(view, L"doRefresh", {}, result), platform::ScriptCallStatus::Ok);
    EXPECT_EQ(HeadlessDesktop::CallExternal(view, L"noSuchMethod", {}, result),
              platform::ScriptCallStatus::UnknownName);

    // Another conversation in front: the panel goes back to the knowledge base.
    const NativeWnd second = ChatWindow(L"TXGuiFoundation", L"王五", chat::kKindQq);
    panel->DockBeside(second);
    EXPECT_EQ(driver.Get<uikit::TabLayout>(L"switchfaqnote").CurSel(), 0);
    EXPECT_TRUE(driver.Get<uikit::Option>(L"faqTabBtn").IsSelected());
    EXPECT_TRUE(driver.Control(L"faqeditbtn").IsShown());

    // Back on the note tab the page is asked to change its customer; "error" loads it afresh.
    std::vector<std::vector<std::wstring>> calls;
    HeadlessDesktop::SetPageFunction(FromUtf8(m_world.Server().BaseUrl()), L"changeCustomer",
                                     [&](const std::vector<std::wstring>& args) {
                                         calls.push_back(args);
                                         return platform::PageCallResult{platform::PageCallStatus::Ok,
                                                                         platform::ScriptValue::Text(L"error")};
                                     });
    UiDriver::RunPosted();
    driver.Click(L"noteTabBtn");
    const std::wstring other = chat::GetConversationName(App().m_chat);
    ASSERT_EQ(calls.size(), 1u);
    // The page's function receives the arguments last first.
    EXPECT_EQ(calls[0], (std::vector<std::wstring>{other, App().m_password, L"10"}));
    EXPECT_EQ(note.Url(), FromAnsi(App().m_session.ForwardUrl(ui::NotePageNext(chat::kKindQq, other))));
}

// The panel as the program runs it: created by the main window, the agent logs in from its welcome
// line, the company's knowledge arrives, and a chosen answer reaches the chat window and the server.
TEST(FaqPanelInProgramTest, AgentLogsInFromThePanelAndSendsACompanyAnswer) {
    uitest::UiWorld::Options options;
    options.confDat = "[USER]\nfirstrun=0\n";
    uitest::UiWorld world(options);
    CAppContext& app = world.App();
    ui::Seams() = {};
    ui::Seams().showLogin = [&app](NativeWnd owner, bool autoLogin) { return ShowLoginWindow(app, owner, autoLogin); };
    ui::Seams().runSync = [&app](NativeWnd owner, ui::SyncKind kind) { return RunSyncWindow(app, owner, kind); };
    CMainWnd main(app);
    ASSERT_NE(main.Create(platform::kNoWindow, CMainWnd::kTitle, platform::kWsVisible | platform::kWsOverlappedWindow, 0),
              platform::kNoWindow);
    ASSERT_NE(main.FaqPanel(), nullptr);
    CFaqSortWnd& panel = *main.FaqPanel();
    UiDriver driver(panel);
    EXPECT_TRUE(panel.Find<ui::CTagUIContainer>(L"tagContainer")->Tags().empty());

    const qvtest::ReferenceAccount& alice = qvtest::ReferenceServer::kAlice;
    UiDriver::WhenWindowAppears(L"LoginWnd", "log in as alice", [&alice](UiDriver& login) {
        login.Type(L"username", FromUtf8(alice.Login()));
        login.Type(L"password", FromUtf8(alice.password));
        login.Click(L"loginbtn");
    });
    driver.ClickLink(L"userinfo");
    ui::Seams() = {};
    ASSERT_TRUE(app.m_login.loggedIn);
    EXPECT_NE(driver.Control(L"userinfo").Text().find(L"欢迎 " + FromUtf8(alice.Login())), std::wstring::npos);
    const std::vector<ui::TagItem> tags = panel.Find<ui::CTagUIContainer>(L"tagContainer")->Tags();
    ASSERT_FALSE(tags.empty());
    EXPECT_EQ(panel.CurrentCategory(), tags[0].categoryId);
    ASSERT_GT(panel.ListedCount(), 0);
    const FaqInfo* answer = app.m_repository.FindAnswer(panel.ListedAnswerId(0));
    ASSERT_NE(answer, nullptr);
    ASSERT_GT(answer->serverId, 0);

    const NativeWnd wechat = HeadlessDesktop::AddForeignWindow(L"WeChatMainWndForPC", L"微信", {100, 100, 700, 600});
    HeadlessDesktop::SetForeground(wechat);
    app.m_chat.current = chat::DetectChatTarget(app.m_chat);
    main.Docking().DockWindows(wechat);
    EXPECT_EQ(platform::WindowRect(panel.GetHWND()), (Rect{700, 100, 1000, 601}));

    HeadlessDesktop::ClearEvents();
    ui::CFaqListItemUI* row = dynamic_cast<ui::CFaqListItemUI*>(
        panel.Find<uikit::VirtualList>(L"faq_listtree")->RowAt(0));
    ASSERT_NE(row, nullptr);
    driver.Hover(*row);
    driver.Click(*row->SendButton());
    EXPECT_EQ(HeadlessDesktop::EventTexts(wechat, platform::headless::KindMask(EventKind::Key)),
              (std::vector<std::wstring>{L"key Return down", L"key Return up"}));
    EXPECT_EQ(platform::GetClipboardText(), answer->name);

    // The request worker tells the server which answer was used.
    const std::string click = "/app/click?";
    const std::string id = "answerId=" + std::to_string(answer->serverId);
    for (int wait = 0; wait < 500 && world.Server().Trace().find(id) == std::string::npos; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string trace = world.Server().Trace();
    const std::size_t at = trace.find(click);
    ASSERT_NE(at, std::string::npos) << trace;
    EXPECT_NE(trace.find(id, at), std::string::npos) << trace;
}

// An administrator keeps the company's knowledge base: a move sends one order request, deleting a
// public category reaches the server, and both windows follow.
TEST(FaqCommandsInProgramTest, AdministratorsMovesAndDeletesReachTheServer) {
    uitest::UiWorld::Options options;
    options.confDat = "[USER]\nfirstrun=0\n";
    uitest::UiWorld world(options);
    CAppContext& app = world.App();
    ui::Seams() = {};
    ui::Seams().runSync = [&app](NativeWnd owner, ui::SyncKind kind) { return RunSyncWindow(app, owner, kind); };
    const qvtest::ReferenceAccount& admin = qvtest::ReferenceServer::kAdmin;
    UiDriver::WhenWindowAppears(L"LoginWnd", "log in as the administrator", [&admin](UiDriver& login) {
        login.Type(L"username", FromUtf8(admin.Login()));
        login.Type(L"password", FromUtf8(admin.password));
        login.Click(L"loginbtn");
    });
    ASSERT_TRUE(ShowLoginWindow(app, platform::kNoWindow, false));
    ui::Seams() = {};
    ASSERT_TRUE(app.m_login.admin);

    FaqInfo* category = nullptr;
    for (const auto& candidate : app.m_repository.PublicRoot().children) {
        if (candidate->serverId > 0 && candidate->children.size() >= 2) category = candidate.get();
    }
    ASSERT_NE(category, nullptr) << "the sample has a public category with answers";
    const int cateId = category->id;
    const int cateServerId = category->serverId;
    const std::wstring second = category->children[1]->name;

    auto panel = std::make_unique<CFaqSortWnd>(app, FaqWndMode::Docked);
    ASSERT_NE(panel->Create(platform::kNoWindow, CFaqSortWnd::kDockedTitle, CFaqSortWnd::kWindowStyle, 0),
              platform::kNoWindow);
    auto manage = std::make_unique<CFaqSortWnd>(app, FaqWndMode::Manage);
    ASSERT_NE(manage->Create(platform::kNoWindow, L"", CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow);
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        wnd->Host().EnsureLayout();
        UiDriver driver(*wnd);
        driver.Click(*wnd->Find<ui::CTagUIContainer>(L"tagContainer")->TagOption(cateId));
        UiDriver::RunPosted();
    }
    UiDriver driver(*manage);
    auto choose = [&driver](std::uint32_t command) {
        UiDriver::AnswerNextMenu(command);
        driver.Click(L"faqeditbtn");
        UiDriver::RunPosted();
    };
    auto waitFor = [&world](const std::string& text) {
        for (int wait = 0; wait < 500 && world.Server().Trace().find(text) == std::string::npos; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return world.Server().Trace();
    };

    // Moving the first answer up sends nothing; moving it down sends the category's order once.
    driver.SelectItem(L"faq_listtree", 0);
    choose(ui::kCmdFaqAnswerUp);
    choose(ui::kCmdFaqAnswerDown);
    EXPECT_EQ(app.m_repository.FindAnswer(panel->ListedAnswerId(0))->name, second);
    EXPECT_EQ(app.m_repository.FindAnswer(manage->ListedAnswerId(0))->name, second);
    const std::string order = ToUtf8(net::kCategoryAnswerOrderPath);
    std::string trace = waitFor(order);
    const std::size_t first = trace.find(order);
    ASSERT_NE(first, std::string::npos) << trace;
    EXPECT_EQ(trace.find(order, first + 1), std::string::npos) << trace;

    // Deleting the public category: asked, then deleted here and on the server.
    UiDriver::AnswerNextMessageBox(platform::MsgResult::Yes);
    choose(ui::kCmdFaqDeleteCategory);
    EXPECT_EQ(app.m_repository.FindCategory(cateId), nullptr);
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        EXPECT_EQ(wnd->Find<ui::CTagUIContainer>(L"tagContainer")->TagOption(cateId), nullptr);
        EXPECT_NE(wnd->CurrentCategory(), cateId);
    }
    const std::string deleted = ToUtf8(net::kDeleteCategoryPath);
    trace = waitFor(deleted);
    const std::size_t at = trace.find(deleted);
    ASSERT_NE(at, std::string::npos) << trace;
    EXPECT_NE(trace.find("categoryId=" + std::to_string(cateServerId), at), std::string::npos) << trace;
}

}  // namespace
