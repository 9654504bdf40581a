// The search bar and its list on the headless desktop, docked under a simulated WeChat window and
// driven as the agent drives them: typing, arrow keys, Enter, Esc, the mouse on rows and buttons,
// the common-reply menu. Assertions are on what the agent sees (rows, texts, where the list opens)
// and on what the chat window, the clipboard, conf.dat and the server received.
#include "UiWorld.h"

#include "chat/ChatDetection.h"
#include "chat/ChatDocking.h"
#include "chat/ReplyDelivery.h"
#include "platform/Clipboard.h"
#include "platform/Image.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "store/FaqRepository.h"
#include "store/SQLiteStatement.h"
#include "support/UiDriver.h"
#include "ui/CMiniChatDialog.h"
#include "ui/CSearchListItemUI.h"
#include "ui/WindowSeams.h"
#include "ui/models/MiniChatRules.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Desktop = platform::headless::HeadlessDesktop;
using platform::NativeWnd;
using platform::Rect;
using platform::headless::EventKind;
using qvtest::UiDriver;
using Texts = std::vector<std::wstring>;

// The simulated chat window's rectangle. The bar docks right under it: top 600, as wide as the
// window, and 32 pixels high.
const Rect kChatRect{100, 100, 700, 600};
const Rect kBarRect{100, 600, 700, 632};
// What the simulated WeChat window receives for a paste, and for a send after it.
const std::wstring kWeChatPaste = L"sent WM_KEYDOWN V lParam=0x01480001 [Ctrl]";
// Pasting alone sends only the paste message; a direct send also presses Return.
const Texts kPasteOnly{kWeChatPaste};
const Texts kPasteAndSend{kWeChatPaste, L"key Return down", L"key Return up"};
// The chat input is read from key events and from sent messages together.
const std::uint32_t kChatInput = EventKind::Key | EventKind::Sent;

class MiniChatDialogTest : public ::testing::Test {
protected:
    // Every test starts logged in, with the common-reply page's address and name set and usage
    // logging switched on, over the seeded knowledge base.
    void SetUp() override {
        CAppContext& app = App();
        app.m_login.loggedIn = true;
        app.m_login.userName = L"admin@acme";
        app.SplitLoginName();
        app.m_login.hotUrl = L"http://127.0.0.1/top";
        app.m_login.hotName = L"精品推荐";
        app.m_login.usageLogging = true;
        Seed();

        chat::DeliveryHooks hooks;
        hooks.isLoggedIn = [&app] { return app.m_login.loggedIn; };
        // When an answer is used, its local copy is looked up by server id and its use is queued
        // for upload. Server ids with no local answer are ignored.
        hooks.answerUsed = [&app](int serverId) {
            if (const FaqInfo* answer = app.m_repository.FindAnswerByServerId(serverId)) app.m_edits->QueueAnswerUse(*answer);
        };
        hooks.loadImage = platform::LoadImageFile;
        m_delivery = std::make_unique<chat::ReplyDelivery>(app.m_chat, &app.m_repository, chat::SettingsSource(), hooks);
        // Page requests are recorded together with their owner window, so tests can check which
        // window opened them.
        ui::Seams().openWebPage = [this](NativeWnd owner, const ui::WebPageRequest& page) {
            m_webPages.push_back(page);
            m_webPageOwner = owner;
        };
        ui::Seams().openShortcutReplies = [this](NativeWnd) { ++m_shortcutWindows; };

        platform::WindowSpec spec;
        spec.className = L"quorvinWnd";
        spec.style = platform::kWsPopup;
        // This popup window is handed to the bar as its main window. It counts kWmOpenNewAnswer
        // messages and leaves every other message to the default procedure.
        spec.proc = [this](NativeWnd wnd, platform::MessageId message, platform::WParam wParam, platform::LParam lParam) {
            if (message == platform::kWmOpenNewAnswer) ++m_newAnswerRequests;
            return platform::DefaultWindowProc(wnd, message, wParam, lParam);
        };
        m_mainWnd = platform::CreateNativeWindow(spec);
    }

    void TearDown() override {
        // The bar is destroyed before the seams are cleared. Both the seams and the window
        // procedure capture this fixture.
        m_bar.reset();
        ui::Seams() = ui::WindowSeams();
    }

    CAppContext& App() { return m_world.App(); }

    // A small knowledge base: seven answers about returns, two about invoices and one about exchanges
    // with a picture in the cache.
    void Seed() {
        FaqRepository& repository = App().m_repository;
        CategoryValues category;
        category.name = L"售后";
        m_categoryId = repository.AddCategory(category)->id;
        const wchar_t* const returns[] = {L"退货请在订单页点申请售后。", L"退货地址：上海市浦东新区一号。", L"七天无理由退货，请保持包装完好。",
                                          L"退货运费由我们承担。", L"退货后三天内退款。", L"退货请写明订单号。", L"质量问题退货包邮。"};
        // Server ids are pre-incremented from 100. The returns take 101 to 107, the invoices 108
        // and 109, and the picture answer 110.
        int serverId = 100;
        for (const wchar_t* text : returns) m_returns.push_back(AddAnswer(text, L"", ++serverId));
        m_invoices.push_back(AddAnswer(L"发票随货寄出。", L"开发票", ++serverId));
        m_invoices.push_back(AddAnswer(L"电子发票会发到邮箱。", L"", ++serverId));
        AnswerValues picture;
        picture.parentId = m_categoryId;
        picture.name = L"换货流程见图。";
        picture.image = L"returns.png";
        picture.serverId = ++serverId;
        m_exchange = repository.AddAnswer(picture)->id;
        const auto cache = App().m_images->CachePath(picture.image);
        std::filesystem::create_directories(cache.parent_path());
        // A small file is written at the cache path so that the picture answer finds its image
        // already cached.
        std::ofstream(cache, std::ios::binary) << "png";
    }

    int AddAnswer(const std::wstring& text, const std::wstring& question, int serverId) {
        AnswerValues values;
        values.parentId = m_categoryId;
        values.name = text;
        values.question = question;
        values.serverId = serverId;
        // Returns the local answer id, which is not the server id.
        return App().m_repository.AddAnswer(values)->id;
    }

    // The bar as the main window makes it, docked under a WeChat conversation in front.
    CMiniChatDialog& OpenBar() {
        m_bar = std::make_unique<CMiniChatDialog>(App());
        const std::uint32_t style = platform::kWsPopup | platform::kWsVisible | platform::kWsCaption | platform::kWsSysMenu |
                                    platform::kWsThickFrame | platform::kWsMinimizeBox | platform::kWsMaximizeBox;
        EXPECT_NE(m_bar->Create(platform::kNoWindow, L"ChatDialog", style, 0), platform::kNoWindow) << "minichat.xml";
        // The main window and the delivery are attached before the bar is shown under a chat
        // window.
        m_bar->SetMainWindow(m_mainWnd);
        m_bar->SetReplyDelivery(m_delivery.get());
        // Registering the bar as the mini-chat window lets the docking code move it.
        App().m_chat.miniChatWnd = m_bar->GetHWND();

        m_chatWnd = Desktop::AddForeignWindow(L"WeChatMainWndForPC", L"张三", kChatRect);
        Desktop::SetForeground(m_chatWnd);
        // The target is detected from the foreground window, as a poll would do.
        App().m_chat.current = chat::DetectChatTarget(App().m_chat);
        chat::DockHooks dock;
        dock.keywordEntered = [this] { return m_bar->KeywordEntered(); };
        dock.placeSearchList = [this] { m_bar->PlaceSearchList(false); };
        // Docking places the bar under the chat window; the list is placed through the bar's own
        // PlaceSearchList.
        chat::ChatDocking(App().m_chat, chat::SettingsSource(), dock).DockWindows(m_chatWnd);
        EXPECT_EQ(platform::WindowRect(m_bar->GetHWND()), kBarRect);
        // Events are cleared so that later assertions only see input caused by the test itself.
        Desktop::ClearEvents();
        return *m_bar;
    }

    UiDriver Bar() { return UiDriver(*m_bar); }
    UiDriver ListWindow() { return UiDriver(m_bar->SearchList()); }
    uikit::VirtualList& List() { return *m_bar->SearchList().List(); }
    CSearchListItemUI& Row(int index) {
        // The virtual list makes row controls only for the rows on screen, so an off-screen index
        // has no control and is reported as an error.
        auto* row = dynamic_cast<CSearchListItemUI*>(List().RowAt(index));
        if (!row) throw std::logic_error("row " + std::to_string(index) + " is not on screen");
        return *row;
    }
    Rect ListRect() { return platform::WindowRect(m_bar->SearchList().GetHWND()); }
    // The rows' area as the list window lays it out for its next paint.
    Rect RowsRect() {
        // Layout is forced first, so the rectangle reflects changes not yet painted.
        m_bar->SearchList().Host().EnsureLayout();
        return List().GetRect();
    }
    bool ListParked() { return chat::IsParked(m_bar->SearchList().GetHWND()); }
    Texts ChatInput() { return Desktop::EventTexts(m_chatWnd, kChatInput); }
    std::wstring EditText() { return m_bar->SearchEdit()->Text(); }
    int SendCount(int faqId) {
        sqlw::SQLiteStatement row(App().m_database.get());
        row.Prepare("select sendcount from T_Faq_Info where FaqId=" + std::to_string(faqId));
        // -1 tells a missing answer apart from one that was never sent.
        return row.FetchRow() ? row.ColumnInteger("sendcount") : -1;
    }

    uitest::UiWorld m_world;
    std::unique_ptr<chat::ReplyDelivery> m_delivery;
    std::unique_ptr<CMiniChatDialog> m_bar;
    NativeWnd m_mainWnd = platform::kNoWindow;
    NativeWnd m_chatWnd = platform::kNoWindow;
    int m_categoryId = 0;
    std::vector<int> m_returns;
    std::vector<int> m_invoices;
    int m_exchange = 0;
    std::vector<ui::WebPageRequest> m_webPages;
    NativeWnd m_webPageOwner = platform::kNoWindow;
    int m_shortcutWindows = 0;
    int m_newAnswerRequests = 0;
};

TEST_F(MiniChatDialogTest, TheBarIsAToolWindowWithItsTipAndItsListParked) {
    CMiniChatDialog& bar = OpenBar();
    EXPECT_EQ(platform::WindowClassName(bar.GetHWND()), L"MiniChatWindow");
    const NativeWnd list = bar.SearchList().GetHWND();
    EXPECT_EQ(platform::WindowClassName(list), L"SearchListWnd");
    EXPECT_EQ(platform::WindowTitle(list), L"SearchList");
    EXPECT_EQ(App().m_chat.searchListWnd, list);
    for (NativeWnd wnd : {bar.GetHWND(), list}) {
        EXPECT_TRUE(platform::WindowExStyle(wnd) & platform::kWsExToolWindow);
        EXPECT_FALSE(platform::WindowExStyle(wnd) & platform::kWsExAppWindow);
    }
    EXPECT_TRUE(platform::WindowExStyle(list) & platform::kWsExTopmost);
    EXPECT_EQ(bar.SearchEdit()->DisplayText(), ui::kSearchTip);
    EXPECT_EQ(bar.SearchEdit()->TipColor(), 0xFF0000FFu);
    EXPECT_TRUE(platform::IsWindowVisible(list));
    // The list window is visible but parked off screen as a 10 by 10 rectangle, not hidden.
    EXPECT_EQ(ListRect(), (Rect{-1000, -1000, -990, -990}));
}

TEST_F(MiniChatDialogTest, TheListIsAsHighAsItsRowsAndShowsHintsWhenNothingIsFound) {
    struct Case {
        std::wstring keyword;
        int rows;
        int height;
    };
    // Seven returns give a list 88 pixels high, the same as four rows of 22: the rows' height
    // stops growing. Pinyin finds the same seven. "zzz" finds nothing and shows the two hint rows.
    const Case cases[] = {{L"退货", 7, 88}, {L"发票", 2, 44}, {L"tuihuo", 7, 88}, {L"zzz", 2, 44}};
    OpenBar();
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.keyword));
        UiDriver bar = Bar();
        bar.Type(L"chatEdit", c.keyword);
        EXPECT_EQ(List().RowCount(), c.rows);
        EXPECT_EQ(List().CurSel(), 0);
        // Under the bar, as wide as it, the rows' height plus the list's frame.
        EXPECT_EQ(ListRect(), (Rect{100, 632, 700, 632 + c.height + 12}));
        EXPECT_EQ(RowsRect().Height(), c.height);
        // The box is emptied between cases so each keyword is a fresh search.
        m_bar->SearchEdit()->SetText(std::wstring());
    }
    // These rows come from the last case, "zzz". Hint rows carry no send button.
    EXPECT_EQ(Row(0).AnswerLabel()->Text(), L"【zzz】<--选中可直接回复输入内容");
    EXPECT_EQ(Row(1).AnswerLabel()->Text(), L"鼠标或键盘上下键选中[本行]可直接新增回复");
    EXPECT_EQ(Row(0).SendButton(), nullptr);
}

TEST_F(MiniChatDialogTest, RowsShowQuestionTextPictureAndASendButtonOnHover) {
    OpenBar();
    Bar().Type(L"chatEdit", L"发票");
    CSearchListItemUI& withQuestion = Row(0);
    EXPECT_EQ(withQuestion.QuestionLabel()->Text(), L"开发票");
    EXPECT_EQ(withQuestion.QuestionLabel()->GetRect().Width(), 36);  // three characters of 12 pixels
    EXPECT_EQ(withQuestion.AnswerLabel()->Text(), L"发票随货寄出。");
    EXPECT_EQ(withQuestion.AnswerLabel()->ToolTip(), L"发票随货寄出。");
    // An empty question leaves its label one pixel wide.
    EXPECT_EQ(Row(1).QuestionLabel()->GetRect().Width(), 1);

    uikit::Button* send = Row(1).SendButton();
    EXPECT_FALSE(send->IsVisible());
    // The send button's tag is its row index.
    EXPECT_EQ(send->Tag(), 1);
    EXPECT_EQ(send->ToolTip(), L"直接发送该条回复");
    ListWindow().Hover(Row(1));
    EXPECT_TRUE(Row(1).SendButton()->IsVisible());
    ListWindow().MoveAway();
    EXPECT_FALSE(Row(1).SendButton()->IsVisible());

    m_bar->SearchEdit()->SetText(std::wstring());
    Bar().Type(L"chatEdit", L"流程");
    EXPECT_EQ(Row(0).AnswerLabel()->TextPadding().left, 24);
    EXPECT_EQ(Row(0).AnswerLabel()->Image(L"bkimage").file, L"control/pictures.png");
}

TEST_F(MiniChatDialogTest, NearTheBottomOfTheWorkAreaTheListOpensAboveTheBar) {
    // The work area ends at 700. A list opened below the bar would run from 632 to 732, so it
    // opens above instead, from 500 to 600.
    Desktop::SetScreen({1920, 1080}, {0, 0, 1920, 700});
    OpenBar();
    Bar().Type(L"chatEdit", L"退货");
    EXPECT_EQ(ListRect(), (Rect{100, 500, 700, 600}));
}

TEST_F(MiniChatDialogTest, ArrowsMoveWithinTheRowsEscapeAndEmptyingTheBoxHideTheList) {
    OpenBar();
    UiDriver bar = Bar();
    bar.Type(L"chatEdit", L"退货");
    // Up on the first row stays there, and ten Downs stop at the last of the seven rows: the
    // selection does not wrap.
    bar.PressKey(uikit::kKeyUp);
    EXPECT_EQ(List().CurSel(), 0);
    for (int i = 0; i < 10; ++i) bar.PressKey(uikit::kKeyDown);
    EXPECT_EQ(List().CurSel(), 6);
    EXPECT_NE(List().RowAt(6), nullptr);  // scrolled into view
    bar.PressKey(uikit::kKeyUp);
    EXPECT_EQ(List().CurSel(), 5);

    // Escape only parks the list. The bar stays open and the typed keyword stays in the box.
    bar.PressKey(uikit::kKeyEscape);
    EXPECT_TRUE(ListParked());
    EXPECT_TRUE(platform::IsWindow(m_bar->GetHWND()));
    EXPECT_EQ(EditText(), L"退货");

    bar.TypeText(L"x");  // 退货x finds nothing: the hints show
    EXPECT_FALSE(ListParked());
    // Three Backspaces remove the three characters, and an empty box parks the list.
    for (int i = 0; i < 3; ++i) bar.PressKey(uikit::kKeyBack);
    EXPECT_EQ(EditText(), L"");
    EXPECT_TRUE(ListParked());
}

TEST_F(MiniChatDialogTest, EnterPastesTheSelectedAnswerIntoTheChatWithoutSendingIt) {
    OpenBar();
    UiDriver bar = Bar();
    bar.Type(L"chatEdit", L"退货");
    bar.PressKey(uikit::kKeyDown);
    // Never sent before, the answers keep the database's order.
    EXPECT_EQ(Row(1).AnswerLabel()->Text(), L"退货地址：上海市浦东新区一号。");
    bar.PressKey(uikit::kKeyReturn);

    EXPECT_EQ(platform::GetClipboardText(), L"退货地址：上海市浦东新区一号。");
    EXPECT_EQ(ChatInput(), kPasteOnly);
    // After delivering, the box is cleared and the list parked. Only the pasted answer's send
    // count goes up.
    EXPECT_EQ(EditText(), L"");
    EXPECT_TRUE(ListParked());
    EXPECT_EQ(SendCount(m_returns[1]), 1);
    EXPECT_EQ(SendCount(m_returns[0]), 0);
}

TEST_F(MiniChatDialogTest, TheSendButtonSendsItsRowAndTheServerHearsOfIt) {
    OpenBar();
    Bar().Type(L"chatEdit", L"发票");
    ListWindow().Hover(Row(1));
    ListWindow().Click(*Row(1).SendButton());

    EXPECT_EQ(platform::GetClipboardText(), L"电子发票会发到邮箱。");
    EXPECT_EQ(ChatInput(), kPasteAndSend);
    EXPECT_EQ(SendCount(m_invoices[1]), 1);
    EXPECT_TRUE(ListParked());
    // The answer-use request carries the answer's server id (109).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_world.Server().Trace().find("answerId=109") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_NE(m_world.Server().Trace().find("GET /app/click?"), std::string::npos) << m_world.Server().Trace();
    EXPECT_NE(m_world.Server().Trace().find("answerId=109"), std::string::npos);
}

TEST_F(MiniChatDialogTest, DoubleClickPastesAndAPictureGoesFirstAsAFile) {
    OpenBar();
    Bar().Type(L"chatEdit", L"流程");
    ListWindow().DoubleClick(Row(0));
    const Texts clipboard = Desktop::Timeline(platform::headless::KindMask(EventKind::Clipboard));
    ASSERT_GE(clipboard.size(), 2u);
    // The second clipboard entry is a file drop for the picture; the answer text follows, and each
    // is pasted.
    EXPECT_EQ(clipboard[1].rfind(L"clipboard CF_HDROP ", 0), 0u) << ToUtf8(clipboard[1]);
    EXPECT_EQ(platform::GetClipboardText(), L"换货流程见图。");
    EXPECT_EQ(ChatInput(), (Texts{kWeChatPaste, kWeChatPaste}));
}

TEST_F(MiniChatDialogTest, TheHintRowsReplyWithTheTypedTextOrAskForANewAnswer) {
    OpenBar();
    UiDriver bar = Bar();
    bar.Type(L"chatEdit", L"稍等一下");
    // On the first hint row, Enter pastes the typed text itself.
    bar.PressKey(uikit::kKeyReturn);
    EXPECT_EQ(platform::GetClipboardText(), L"稍等一下");
    EXPECT_EQ(ChatInput(), kPasteOnly);
    EXPECT_EQ(m_newAnswerRequests, 0);

    Desktop::ClearEvents();
    // The box was cleared by the previous delivery, so this types a fresh keyword.
    bar.TypeText(L"稍等");
    bar.PressKey(uikit::kKeyDown);
    // The second hint row posts a request for a new answer to the main window; RunPosted delivers
    // it, and nothing is pasted.
    bar.PressKey(uikit::kKeyReturn);
    UiDriver::RunPosted();
    EXPECT_EQ(m_newAnswerRequests, 1);
    EXPECT_EQ(ChatInput(), Texts{});
    EXPECT_TRUE(ListParked());
}

TEST_F(MiniChatDialogTest, EnterSendsNothingTheAgentCannotSee) {
    OpenBar();
    UiDriver bar = Bar();
    bar.Type(L"chatEdit", L"退货");
    bar.PressKey(uikit::kKeyEscape);
    // With the list parked, Enter does nothing and leaves the text in the box.
    bar.PressKey(uikit::kKeyReturn);
    EXPECT_EQ(ChatInput(), Texts{});
    EXPECT_EQ(EditText(), L"退货");  // the typing is kept

    // Emptied box: the last search's rows are gone from the screen and are not sent either.
    for (int i = 0; i < 2; ++i) bar.PressKey(uikit::kKeyBack);
    bar.PressKey(uikit::kKeyReturn);
    EXPECT_EQ(ChatInput(), Texts{});
}

TEST_F(MiniChatDialogTest, SixtyThousandMatchesFillTheListAndScrollToTheLastRow) {
    // A recursive query inserts 60000 answers that share the same pinyin, all under the seeded
    // category.
    App().m_repository.ExecuteCounting(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 60000) "
        "insert into T_Faq_Info (Name, NamePyInfo, ShortPyInfo, ParentId, FaqType) "
        "select '批量回复第' || i || '条', 'piliang', 'pl', " + std::to_string(m_categoryId) + ", 2 from n");
    OpenBar();
    UiDriver bar = Bar();
    bar.Type(L"chatEdit", L"批量");
    uikit::VirtualList& list = List();
    ASSERT_EQ(list.RowCount(), 60000);
    // The window height is 100: the same 88 for the rows and 12 for the frame as with seven rows.
    EXPECT_EQ(ListRect().Height(), 100);
    EXPECT_LT(list.Count(), 20);  // row controls only for the rows on screen

    // Selecting the last row scrolls it to the bottom edge of the list, so rows 59996 to 59999 are
    // on screen.
    ListWindow().SelectItem(L"search_list", 59999);
    EXPECT_EQ(list.CurSel(), 59999);
    EXPECT_EQ(Row(59999).AnswerLabel()->Text(), L"批量回复第60000条");
    EXPECT_EQ(Row(59999).SendButton()->Tag(), 59999);
    EXPECT_EQ(list.RowRect(59999).bottom, list.GetRect().bottom);
    EXPECT_EQ(Row(59996).AnswerLabel()->Text(), L"批量回复第59997条");
    EXPECT_LT(list.Count(), 20);

    // Down on the last row stays there. Up then Enter delivers the row above it, the 59999th
    // answer.
    bar.PressKey(uikit::kKeyDown);
    EXPECT_EQ(list.CurSel(), 59999);
    bar.PressKey(uikit::kKeyUp);
    bar.PressKey(uikit::kKeyReturn);
    EXPECT_EQ(platform::GetClipboardText(), L"批量回复第59999条");
}

TEST_F(MiniChatDialogTest, TheCommonReplyMenuListsCutRepliesAndDeliversTheChosenOne) {
    const std::wstring longReply = std::wstring(55, L'长');
    // A 55-character reply with server id 0 goes into the menu cut to 50 characters plus "...".
    const int longId = AddAnswer(longReply, L"", 0);
    App().m_repository.SetShortcutAnswers({m_invoices[0], longId});
    OpenBar();
    UiDriver bar = Bar();

    // Command 2026 is the one that ends up delivering the long reply, the second common answer.
    UiDriver::AnswerNextMenu(2026);
    bar.Click(L"hotquestion");
    const auto menus = Desktop::MenuLog();
    ASSERT_EQ(menus.size(), 1u);
    const auto& menu = menus[0];
    EXPECT_EQ(menu.owner, m_bar->GetHWND());
    const Rect button = bar.Control(L"hotquestion").GetRect();
    // The menu opens 3 pixels below the button's bottom-left corner, converted to screen
    // coordinates.
    EXPECT_EQ(menu.at, platform::ClientToScreen(m_bar->GetHWND(), {button.left, button.bottom + 3}));
    Texts texts;
    for (const auto& item : menu.menu.items) texts.push_back(item.separator ? L"-" : item.text);
    EXPECT_EQ(texts, (Texts{L"发票随货寄出。", std::wstring(50, L'长') + L"...", L"-", L"点击选择常用回复", L"-", L"直接发送回复内容"}));
    EXPECT_TRUE(menu.menu.items.back().checked);

    UiDriver::RunPosted();  // the chosen command arrives as a command message
    EXPECT_EQ(platform::GetClipboardText(), longReply);
    EXPECT_EQ(ChatInput(), kPasteAndSend);  // "autoreply" is on
}

TEST_F(MiniChatDialogTest, WithoutCommonRepliesTheMenuOnlyInvitesToChooseSome) {
    OpenBar();
    UiDriver::AnswerNextMenu(2024);
    Bar().Click(L"hotquestion");
    UiDriver::RunPosted();
    const auto menus = Desktop::MenuLog();
    ASSERT_EQ(menus.size(), 1u);
    ASSERT_EQ(menus[0].menu.items.size(), 1u);
    EXPECT_EQ(menus[0].menu.items[0].text, L"您目前还没有常用问题，点击选择常用问题");
    EXPECT_EQ(m_shortcutWindows, 1);
}

TEST_F(MiniChatDialogTest, SendDirectlyTogglesAutoReplyAndSavesIt) {
    App().m_repository.SetShortcutAnswers({m_invoices[0]});
    OpenBar();
    UiDriver bar = Bar();
    // Each choice of 3238 flips auto-reply and writes it to conf.dat: first off, then back on.
    for (const char* expected : {"autoreply=0", "autoreply=1"}) {
        UiDriver::AnswerNextMenu(3238);
        bar.Click(L"hotquestion");
        UiDriver::RunPosted();
        EXPECT_NE(m_world.Dir().Read("conf.dat").find(expected), std::string::npos) << expected;
    }
    EXPECT_TRUE(App().m_autoReply);
    const auto menus = Desktop::MenuLog();
    // The check mark is drawn from the state at the time the menu opens, so the second menu shows
    // it cleared.
    EXPECT_TRUE(menus[0].menu.items.back().checked);
    EXPECT_FALSE(menus[1].menu.items.back().checked);
}

TEST_F(MiniChatDialogTest, LayoutLeftDecidesWhichButtonOpensTheMenuAndWhichThePage) {
    for (bool layoutLeft : {true, false}) {
        SCOPED_TRACE(layoutLeft ? "layoutleft on" : "layoutleft off");
        App().m_layoutLeft = layoutLeft;
        OpenBar();
        // layoutleft swaps the roles of the two buttons: one opens the common-reply menu and the
        // other opens the page.
        const std::wstring menuButton = layoutLeft ? L"hotquestion" : L"shortcut";
        const std::wstring pageButton = layoutLeft ? L"shortcut" : L"hotquestion";
        UiDriver bar = Bar();
        EXPECT_EQ(bar.Control(pageButton).Text(), L"精品推荐");
        EXPECT_EQ(bar.Control(menuButton).Text(), L"");

        m_webPages.clear();
        const size_t menusBefore = Desktop::MenuLog().size();
        // Answering 0 dismisses the menu without a command.
        UiDriver::AnswerNextMenu(0);
        bar.Click(menuButton);
        EXPECT_EQ(Desktop::MenuLog().size(), menusBefore + 1);
        EXPECT_TRUE(m_webPages.empty());

        bar.Click(pageButton);
        ASSERT_EQ(m_webPages.size(), 1u);
        EXPECT_EQ(m_webPages[0].url, L"http://127.0.0.1/top");
        EXPECT_EQ(m_webPages[0].caption, L"精品推荐");
        EXPECT_EQ(m_webPages[0].width, 745);
        EXPECT_EQ(m_webPages[0].height, 535);
        EXPECT_EQ(m_webPageOwner, m_bar->GetHWND());
        // The bar is destroyed here so the next round opens a new one with the other layout.
        m_bar.reset();
    }
}

TEST_F(MiniChatDialogTest, FocusMessageBringsTheBarForwardWithTheCaretInTheBox) {
    CMiniChatDialog& bar = OpenBar();
    EXPECT_EQ(platform::GetForegroundWindow(), m_chatWnd);
    // The focus message brings the bar in front of the chat window and puts the caret in the
    // search box, so typing searches at once.
    platform::SendWindowMessage(bar.GetHWND(), platform::kWmFocusSearchEdit);
    EXPECT_EQ(platform::GetForegroundWindow(), bar.GetHWND());
    EXPECT_TRUE(bar.SearchEdit()->IsFocused());
    Bar().TypeText(L"发票");
    EXPECT_EQ(List().RowCount(), 2);
}

TEST_F(MiniChatDialogTest, ToolCommandsOpenTheirPagesAndPrograms) {
    CMiniChatDialog& bar = OpenBar();
    // A control's notice names its window: whatever its id, it is no menu command.
    constexpr platform::WParam kChangeNotice = 0x0300u << 16;
    platform::SendWindowMessage(bar.GetHWND(), platform::kWmCommand, kChangeNotice | 3233u,
                                static_cast<platform::LParam>(bar.GetHWND()));
    for (std::uint32_t command : {3231u, 3232u, 3233u, 3234u, 3235u, 3025u}) {
        platform::SendWindowMessage(bar.GetHWND(), platform::kWmCommand, command);
    }
    Texts programs;
    for (const auto& call : platform::headless::ProcessLog()) programs.push_back(call.commandLine);
    // The logs must only hold what the six plain commands produced: three programs and two pages.
    // The notification sent first adds nothing.
    EXPECT_EQ(programs, (Texts{L"notepad.exe", L"calc.exe", L"mspaint.exe"}));
    const auto opened = platform::headless::ShellOpenLog();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].file, FromUtf8(m_world.Server().BaseUrl()) + L"/toolssearch");
    EXPECT_EQ(opened[1].file, FromUtf8(m_world.Server().BaseUrl()) + L"/voraraveruve");
}

}  // namespace
