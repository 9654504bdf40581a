// The shortcut replies window on the headless desktop: the tree it shows, the filter, what a
// confirmation stores and tells the server, and the bar's common-reply menu that shows the result.
#include "UiWorld.h"

#include "net/ServerApi.h"
#include "platform/Window.h"
#include "store/FaqRepository.h"
#include "store/SQLiteStatement.h"
#include "support/UiDriver.h"
#include "ui/CMiniChatDialog.h"
#include "ui/CShortCutWnd.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "ui/models/ShortcutRules.h"
#include "uikit/Button.h"
#include "uikit/Tree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::headless::HeadlessDesktop;
using qvtest::ReferenceServer;
using qvtest::UiDriver;
using Texts = std::vector<std::wstring>;

TEST(ShortcutRulesTest, RowNumbersChoicesAndUploadedIds) {
    // The row number is padded to two digits, so 9 becomes "09.". Longer numbers such as 123 keep
    // all their digits, and empty text leaves only "123.".
    EXPECT_EQ(ui::ShortcutRowText(1, L"你好"), L"01.你好");
    EXPECT_EQ(ui::ShortcutRowText(9, L"x"), L"09.x");
    EXPECT_EQ(ui::ShortcutRowText(10, L"x"), L"10.x");
    EXPECT_EQ(ui::ShortcutRowText(123, L""), L"123.");

    // Each row gives an answer id, whether it was marked, and whether it is ticked now, as the
    // cases read. The choice lists the ticked ids in row order and reports a change when any row
    // differs from its old mark.
    struct Case {
        const char* what;
        std::vector<ui::ShortcutRow> rows;
        std::vector<int> ids;
        bool changed;
    };
    const Case cases[] = {
        {"nothing ticked, nothing was", {{1, false, false}, {2, false, false}}, {}, false},
        {"the same marks", {{1, true, true}, {2, false, false}}, {1}, false},
        {"one more ticked", {{1, true, true}, {2, false, true}}, {1, 2}, true},
        {"the last one unticked", {{1, true, false}, {2, false, false}}, {}, true},
        {"row order kept", {{7, false, true}, {3, false, true}}, {7, 3}, true},
    };
    for (const Case& c : cases) {
        const ui::ShortcutChoice choice = ui::DecideShortcuts(c.rows);
        EXPECT_EQ(choice.faqIds, c.ids) << c.what;
        EXPECT_EQ(choice.changed, c.changed) << c.what;
    }
    // Ids of 0 and below are dropped, so only answers with a server id are named to the server.
    EXPECT_EQ(ui::UploadedIds({5, 0, -3, 7}), (std::vector<int>{5, 7}));
    // With the first argument false an unticked row is shown, and with it true the row is hidden.
    EXPECT_TRUE(ui::ShortcutRowShown(false, false));
    EXPECT_FALSE(ui::ShortcutRowShown(true, false));
}

class ShortCutWndTest : public ::testing::Test {
protected:
    // m_answers[0] to [8] carry the server ids 501 to 509, m_answers[9] carries 0, and
    // m_answers[10], the public answer, carries 600. For example, ticking [1], [4] and [10] names
    // 502, 505 and 600.
    void SetUp() override {
        ui::Seams() = {};
        CAppContext& app = App();
        app.m_login.userName = FromUtf8(ReferenceServer::kAlice.Login());
        app.m_login.loggedIn = true;
        app.SplitLoginName();
        // Ten answers in one private category (the tenth is numbered "10."), the second one longer
        // than a menu item, the last never uploaded; one public category with one answer.
        m_private = AddCategory(L"售后", kPrivateType);
        for (int i = 1; i <= 10; ++i) {
            std::wstring text = L"售后回复" + std::to_wstring(i);
            // 55 characters, which the bar's menu cuts to 50 followed by "...".
            if (i == 2) text = std::wstring(55, L'长');
            m_answers.push_back(AddAnswer(m_private, text, i == 10 ? 0 : 500 + i));
        }
        m_public = AddCategory(L"公司", kPublicType);
        m_answers.push_back(AddAnswer(m_public, L"公司地址在上海。", 600));
    }
    void TearDown() override { ui::Seams() = {}; }

    CAppContext& App() { return m_world.App(); }

    int AddCategory(const std::wstring& name, int type) {
        CategoryValues values;
        values.name = name;
        values.type = type;
        // Dereferences the result of AddCategory without checking it.
        return App().m_repository.AddCategory(values)->id;
    }
    FaqInfo* Category(int id) { return App().m_repository.FindCategory(id); }
    int AddAnswer(int categoryId, const std::wstring& text, int serverId) {
        AnswerValues values;
        values.parentId = categoryId;
        values.type = Category(categoryId)->type;
        // Numbered one past the category's current children, so the answers keep the order they
        // were added in.
        values.showOrder = static_cast<int>(Category(categoryId)->children.size()) + 1;
        values.name = text;
        values.serverId = serverId;
        return App().m_repository.AddAnswer(values)->id;
    }

    // The FaqIds marked in faq.db, in id order.
    std::vector<int> StoredMarks() {
        sqlw::SQLiteStatement rows(App().m_database.get());
        rows.Prepare("select FaqId from T_Faq_Info where ImportantType = 1 order by FaqId");
        std::vector<int> ids;
        while (rows.FetchRow()) ids.push_back(rows.ColumnInteger("FaqId"));
        return ids;
    }
    std::vector<int> FrequentIds() {
        std::vector<int> ids;
        for (const FaqInfo* answer : App().m_repository.FrequentlyUsed()) ids.push_back(answer->id);
        return ids;
    }
    // The lines of the server's trace for `path`, after the request worker had time to send what
    // was queued: a start notice queued last marks the end of the queue.
    std::vector<std::string> ServerLines(const std::string& path) {
        // The request worker sends its queue in order. Once the start notice, queued last, shows
        // up as /log in the trace, everything queued before it has been sent.
        App().m_edits->QueueStartNotice();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_world.Server().Trace().find("GET /log?") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const std::string trace = m_world.Server().Trace();
        EXPECT_NE(trace.find("GET /log?"), std::string::npos) << "the request worker sent nothing";
        std::vector<std::string> lines;
        // Splits the trace at newlines and keeps each line that contains path. A last line without
        // a newline runs to the end of the trace.
        for (size_t start = 0; start < trace.size();) {
            size_t end = trace.find('\n', start);
            if (end == std::string::npos) end = trace.size();
            const std::string line = trace.substr(start, end - start);
            if (line.find(path) != std::string::npos) lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }

    // The tree's nodes opened down to the answers, as the agent opens them with the folder buttons.
    static void ExpandAll(UiDriver& ui, uikit::TreeView& tree) {
        for (uikit::TreeNode* node : tree.AllNodes()) {
            // Clicks only folder buttons that are visible and closed, so a node that is already
            // open is not closed again.
            if (node->IsFolderButtonVisible() && !node->IsExpanded()) ui.Click(*node->FolderButton());
        }
    }

    uitest::UiWorld m_world;
    int m_private = 0;
    int m_public = 0;
    std::vector<int> m_answers;
};

// Marked first: the first private answer and the public one.
TEST_F(ShortCutWndTest, TheTreeShowsEveryCategoryAndAnswerWithItsMarkAndTheFilterKeepsTheTicked) {
    App().m_repository.SetShortcutAnswers({m_answers[0], m_answers[10]});
    CShortCutWnd wnd(App());
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", CShortCutWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(wnd.SkinError());
    wnd.CenterWindow();
    UiDriver ui(wnd);
    uikit::TreeView& tree = ui.Get<uikit::TreeView>(L"faqtreeview");

    ASSERT_EQ(tree.TopNodes().size(), 2u);
    EXPECT_EQ(tree.TopNodes()[0]->Text(), L"个人分类");
    EXPECT_EQ(tree.TopNodes()[1]->Text(), L" 公共分类");
    for (uikit::TreeNode* top : tree.TopNodes()) {
        EXPECT_FALSE(top->IsExpanded());
        EXPECT_FALSE(top->IsCheckBoxVisible());
    }
    uikit::TreeNode& category = *tree.TopNodes()[0]->ChildNodeAt(0);
    EXPECT_EQ(category.Text(), L"售后");
    EXPECT_EQ(category.UserData(), L"cate");
    EXPECT_EQ(category.Tag(), m_private);
    // Category rows have a fixed height of 25, and answer rows carry "faq" with their answer id as
    // the tag.
    EXPECT_EQ(category.FixedHeight(), 25);
    EXPECT_FALSE(category.IsVisible());  // under a collapsed top node

    ASSERT_EQ(category.ChildNodeCount(), 10);
    uikit::TreeNode& ninth = *category.ChildNodeAt(8);
    EXPECT_EQ(ninth.Text(), L"09.售后回复9");
    EXPECT_EQ(ninth.ToolTip(), L"售后回复9");
    EXPECT_EQ(ninth.UserData(), L"faq");
    EXPECT_EQ(ninth.Tag(), m_answers[8]);
    EXPECT_TRUE(ninth.IsCheckBoxVisible());
    EXPECT_FALSE(ninth.IsFolderButtonVisible());
    EXPECT_EQ(category.ChildNodeAt(9)->Text(), L"10.售后回复10");
    EXPECT_TRUE(category.ChildNodeAt(0)->IsChecked());
    EXPECT_FALSE(category.ChildNodeAt(1)->IsChecked());
    uikit::TreeNode& publicAnswer = *tree.TopNodes()[1]->ChildNodeAt(0)->ChildNodeAt(0);
    EXPECT_EQ(publicAnswer.Text(), L"01.公司地址在上海。");
    EXPECT_TRUE(publicAnswer.IsChecked());

    ExpandAll(ui, tree);
    EXPECT_TRUE(ninth.IsVisible());
    // A click on an answer's row ticks it, another clears it; its box does the same.
    ui.Click(ninth);
    EXPECT_TRUE(ninth.IsChecked());
    ui.Click(*category.ChildNodeAt(2)->CheckBoxPart());
    EXPECT_TRUE(category.ChildNodeAt(2)->IsChecked());

    ui.SetOption(L"showShortCut", true);
    Texts shown;
    for (uikit::TreeNode* node : tree.AllNodes()) {
        if (node->UserData() == L"faq" && node->IsVisible()) shown.push_back(node->Text());
    }
    EXPECT_EQ(shown, (Texts{L"01.售后回复1", L"03.售后回复3", L"09.售后回复9", L"01.公司地址在上海。"}));
    // Clearing a box while filtering leaves its row until the filter is applied again.
    ui.Click(ninth);
    EXPECT_TRUE(ninth.IsVisible());
    ui.SetOption(L"showShortCut", false);
    ui.SetOption(L"showShortCut", true);
    EXPECT_FALSE(ninth.IsVisible());
    ui.SetOption(L"showShortCut", false);
    // With the filter off, every node shows, including the top and category nodes.
    for (uikit::TreeNode* node : tree.AllNodes()) EXPECT_TRUE(node->IsVisible()) << ToUtf8(node->Text());
}

// From the bar's menu, ticking m_answers[1], [4] and [10] stores those marks in the file and in
// memory. It also sends one quickUpdate naming their server ids joined by URL-encoded commas, and
// the next menu lists the three in the same order.
TEST_F(ShortCutWndTest, ThreeAnswersMarkedFromTheBarAreStoredSentOnceAndListedInItsMenu) {
    CAppContext& app = App();
    ui::Seams().openShortcutReplies = [&app](platform::NativeWnd owner) { ShowShortcutRepliesWindow(app, owner); };
    CMiniChatDialog bar(app);
    ASSERT_NE(bar.Create(platform::kNoWindow, L"ChatDialog", platform::kWsPopup | platform::kWsVisible, 0),
              platform::kNoWindow);
    UiDriver barUi(bar);

    const std::vector<int> chosen{m_answers[1], m_answers[4], m_answers[10]};
    UiDriver::WhenWindowAppears(L"ShortCutWnd", "tick three answers and confirm", [&](UiDriver& ui) {
        auto& wnd = static_cast<CShortCutWnd&>(ui.Skin());
        ExpandAll(ui, ui.Get<uikit::TreeView>(L"faqtreeview"));
        for (int id : chosen) ui.Click(*wnd.AnswerNode(id));
        ui.Click(L"okbtn");
    });
    // Armed before the click on "hotquestion" that opens the menu, and this command opens the
    // shortcut window.
    UiDriver::AnswerNextMenu(ui::kCmdChooseCommonReplies);
    barUi.Click(L"hotquestion");
    UiDriver::RunPosted();
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);

    EXPECT_EQ(StoredMarks(), chosen);
    EXPECT_EQ(FrequentIds(), chosen);
    const std::vector<std::string> sent = ServerLines("/answer/quickUpdate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("answerIds=502%2C505%2C600"), std::string::npos) << sent[0];

    // Answered with 0, so nothing is chosen. The second entry of MenuLog is read only for its
    // items.
    UiDriver::AnswerNextMenu(0);
    barUi.Click(L"hotquestion");
    const auto menus = HeadlessDesktop::MenuLog();
    ASSERT_EQ(menus.size(), 2u);
    Texts items;
    for (const auto& item : menus[1].menu.items) items.push_back(item.separator ? L"-" : item.text);
    // The three marked answers in mark order, with the long one cut to 50 characters, then two
    // separators around the menu's two fixed items.
    EXPECT_EQ(items, (Texts{std::wstring(50, L'长') + L"...", L"售后回复5", L"公司地址在上海。", L"-", L"点击选择常用回复", L"-",
                            L"直接发送回复内容"}));
}

// Starts with m_answers[0] and [9] marked. Cancelling and closing return 2, confirming returns 1,
// and in none of the three cases do the marks change or a request go out.
TEST_F(ShortCutWndTest, CancellingOrConfirmingWithoutAChangeStoresAndSendsNothing) {
    App().m_repository.SetShortcutAnswers({m_answers[0], m_answers[9]});
    const std::vector<int> marks{m_answers[0], m_answers[9]};
    struct Case {
        const char* what;
        std::function<void(UiDriver&, CShortCutWnd&)> act;
        int result;
    };
    const Case cases[] = {
        {"changes, then cancel",
         [&](UiDriver& ui, CShortCutWnd& wnd) {
             ui.Click(*wnd.AnswerNode(m_answers[0]));
             ui.Click(*wnd.AnswerNode(m_answers[3]));
             ui.Click(L"cancelbtn");
         },
         2},
        {"changes, then the title bar's close button",
         [&](UiDriver& ui, CShortCutWnd& wnd) {
             ui.Click(*wnd.AnswerNode(m_answers[9]));
             ui.Click(L"closebtn");
         },
         2},
        {"a change undone, then confirm",
         [&](UiDriver& ui, CShortCutWnd& wnd) {
             ui.Click(*wnd.AnswerNode(m_answers[3]));
             ui.Click(*wnd.AnswerNode(m_answers[3]));
             ui.Click(L"okbtn");
         },
         1},
    };
    for (const Case& c : cases) {
        UiDriver::WhenWindowAppears(L"ShortCutWnd", c.what, [&](UiDriver& ui) {
            ExpandAll(ui, ui.Get<uikit::TreeView>(L"faqtreeview"));
            c.act(ui, static_cast<CShortCutWnd&>(ui.Skin()));
        });
        EXPECT_EQ(ShowShortcutRepliesWindow(App(), platform::kNoWindow), c.result) << c.what;
        EXPECT_EQ(StoredMarks(), marks) << c.what;
        EXPECT_EQ(FrequentIds(), marks) << c.what;
    }
    // Checked once after all three cases, so none of them sent a quickUpdate.
    EXPECT_TRUE(ServerLines("/answer/quickUpdate").empty());
}

TEST_F(ShortCutWndTest, AnswersNeverUploadedAreMarkedHereButNotNamedToTheServer) {
    App().m_repository.SetShortcutAnswers({m_answers[0], m_answers[9]});  // the tenth has no server id
    UiDriver::WhenWindowAppears(L"ShortCutWnd", "clear the uploaded one's mark", [&](UiDriver& ui) {
        auto& wnd = static_cast<CShortCutWnd&>(ui.Skin());
        ExpandAll(ui, ui.Get<uikit::TreeView>(L"faqtreeview"));
        ui.Click(*wnd.AnswerNode(m_answers[0]));
        ui.Click(L"okbtn");
    });
    // The mark on m_answers[9] is kept, but its server id is 0, so UploadedIds drops it. The
    // request still goes out, with an empty answerIds value followed directly by the next
    // parameter.
    EXPECT_EQ(ShowShortcutRepliesWindow(App(), platform::kNoWindow), 1);
    EXPECT_EQ(StoredMarks(), std::vector<int>{m_answers[9]});
    EXPECT_EQ(FrequentIds(), std::vector<int>{m_answers[9]});
    const std::vector<std::string> sent = ServerLines("/answer/quickUpdate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("answerIds=&"), std::string::npos) << sent[0];
}

TEST_F(ShortCutWndTest, MarksTheFileRefusesToSetLeaveTheOldOnesEverywhere) {
    App().m_repository.SetShortcutAnswers({m_answers[0], m_answers[9]});
    // The file clears marks but refuses to set them: the clearing must not stay on its own.
    App().m_repository.ExecuteCounting(
        "create trigger refuse_marks before update of ImportantType on T_Faq_Info when new.ImportantType = 1 "
        "begin select raise(abort, 'refused'); end");
    // Ticking m_answers[3] means setting a mark, which the trigger aborts. The window still
    // returns 1, yet the old two marks stay in the file and in memory, and nothing is sent.
    UiDriver::WhenWindowAppears(L"ShortCutWnd", "tick one more and confirm", [&](UiDriver& ui) {
        auto& wnd = static_cast<CShortCutWnd&>(ui.Skin());
        ExpandAll(ui, ui.Get<uikit::TreeView>(L"faqtreeview"));
        ui.Click(*wnd.AnswerNode(m_answers[3]));
        ui.Click(L"okbtn");
    });
    EXPECT_EQ(ShowShortcutRepliesWindow(App(), platform::kNoWindow), 1);
    const std::vector<int> marks{m_answers[0], m_answers[9]};
    EXPECT_EQ(StoredMarks(), marks);
    EXPECT_EQ(FrequentIds(), marks);
    EXPECT_TRUE(ServerLines("/answer/quickUpdate").empty());
}

}  // namespace
