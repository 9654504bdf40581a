// The road of one reply, end to end on the headless desktop against the reference server: the
// program starts, the agent logs in, the knowledge base synchronises, a WeChat conversation comes
// to the front, the bar docks under it, "kf" finds the replies and they reach the chat window.
#include "UiWorld.h"

#include "app/startup/Startup.h"
#include "chat/ChatDocking.h"
#include "platform/Clipboard.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/UiDriver.h"
#include "ui/CMainWnd.h"
#include "ui/CMiniChatDialog.h"
#include "ui/CSearchListItemUI.h"
#include "ui/UiIds.h"
#include "uikit/Event.h"
#include "uikit/VirtualList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using platform::headless::EventKind;
using platform::headless::HeadlessDesktop;
using qvtest::ReferenceServer;
using qvtest::UiDriver;
using Texts = std::vector<std::wstring>;

// Replies alice wrote in an earlier session and never uploaded, with how often each was sent.
struct Reply {
    // Stored as the answer's name, and CountedOf later finds the row by this exact name and reads
    // only the first match, so each text has to be unique among the answers in faq.db.
    const wchar_t* text;
    // Written straight into the sendcount column after the answer is added. The three values 3, 9
    // and 6 are distinct, so they fix the search order: 9, then 6, then 3, which is kListed.
    int sendCount;
};
const Reply kReplies[] = {
    {L"客服小周为您服务，请问有什么可以帮您？", 3},
    {L"请拨打客服热线，我们全天在线。", 9},
    {L"客服已收到您的反馈，稍后回复您。", 6},
};
// Most sent first.
const Texts kListed{kReplies[1].text, kReplies[2].text, kReplies[0].text};

// Fills faq.db before the program starts. A repository logged in as alice loads the knowledge base
// from the file and adds one category with an answer under it for each reply. Raw SQL then sets
// each answer's sendcount, matched by the FaqId that AddAnswer just returned, so only that row
// changes.
void WriteEarlierReplies(const std::string& dbPath) {
    sqlw::SQLiteDatabase db(dbPath);
    LoginState login;
    login.loggedIn = true;
    login.userName = FromUtf8(ReferenceServer::kAlice.Login());
    login.userId = FromUtf8(ReferenceServer::kAlice.user);
    login.companyId = FromUtf8(ReferenceServer::kAlice.company);
    FaqRepository repository(login);
    repository.SetDatabase(&db);
    repository.LoadKnowledgeBase();
    CategoryValues category;
    category.name = L"客服话术";
    const FaqInfo* cate = repository.AddCategory(category);
    // A failed ASSERT here returns only from this helper, so the test itself still goes on to
    // start the program.
    ASSERT_NE(cate, nullptr);
    for (const Reply& reply : kReplies) {
        AnswerValues values;
        values.parentId = cate->id;
        values.name = reply.text;
        const FaqInfo* answer = repository.AddAnswer(values);
        ASSERT_NE(answer, nullptr);
        qvtest::ExecSql(dbPath, "update T_Faq_Info set sendcount=" + std::to_string(reply.sendCount) +
                                    " where FaqId=" + std::to_string(answer->id));
    }
    // Detached while db is still open, before both go out of scope at the end of the function.
    repository.SetDatabase(nullptr);
}

// The answer's sendcount and server id in the running program's database.
struct Counted {
    // Stays -1 when no row has the name, and a found row overwrites it.
    int sendCount = -1;
    // Stays 0 when no row matched, and the synchronisation check counts any value above 0 as
    // uploaded.
    int serverId = 0;
};
// Reads through the running program's own connection, g_app->m_database, so it only works while
// the program is up, which means inside the main-window callback.
Counted CountedOf(const std::wstring& text) {
    sqlw::SQLiteStatement row(g_app->m_database.get());
    row.Prepare("select sendcount, ServerId from T_Faq_Info where Name = ?");
    row.BindText(1, ToUtf8(text));
    Counted counted;
    if (row.FetchRow()) {
        counted.sendCount = row.ColumnInteger("sendcount");
        counted.serverId = row.ColumnInteger("ServerId");
    }
    return counted;
}

// Waits (up to 20 s) until the server has seen `text` in a request.
bool ServerSaw(const ReferenceServer& server, const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Searches the whole trace from the start every 10 ms, so a request that arrived before the
    // call also counts.
    while (server.Trace().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// All the work happens inside RunQuorvin. The two WhenWindowAppears callbacks are registered first
// and fire as the login window and then the main window appear. They only record values, and every
// expectation is checked after the program has exited.
TEST(ReplyRoadTest, FromStartUpToAReplySentInWeChat) {
    uitest::UiWorld::Options options;
    // Not brought up, so the program that RunQuorvin starts does its own startup, with conf.dat
    // marking it as not the first run.
    options.bringUp = false;
    options.confDat = "[USER]\nfirstrun=0\n";
    uitest::UiWorld world(options);
    // Copied before ReleaseApp, because the program started below is given only this directory.
    const std::wstring programDir = world.App().m_programDir;
    world.ReleaseApp();
    WriteEarlierReplies(world.Dir().File("faq.db"));

    UiDriver::WhenWindowAppears(L"LoginWnd", "log in as the agent", [](UiDriver& login) {
        login.Type(L"username", FromUtf8(ReferenceServer::kAlice.Login()));
        login.PressKey(uikit::kKeyReturn);  // on to the password
        login.TypeText(FromUtf8(ReferenceServer::kAlice.password));
        login.PressKey(uikit::kKeyReturn);
    });

    // Only key and sent-message events on the chat window count as input that reached it.
    // ClearEvents before each action keeps earlier events out of each capture.
    const std::uint32_t chatInput = EventKind::Key | EventKind::Sent;
    bool synchronised = false;
    platform::Rect barRect;
    Texts listed, pasted, sent;
    std::wstring pastedText, sentText;
    Counted before, afterPaste, afterSend;
    bool usedReported = false;
    UiDriver::WhenWindowAppears(L"quorvinWnd", "work in a WeChat conversation", [&](UiDriver&) {
        // The replies written earlier reached the server with the synchronisation.
        synchronised = CountedOf(kReplies[2].text).serverId > 0;
        UiDriver::AdvanceClock(10);  // the hub hides
        const platform::NativeWnd wechat =
            HeadlessDesktop::AddForeignWindow(L"WeChatMainWndForPC", L"张三", {100, 100, 700, 600});
        HeadlessDesktop::SetForeground(wechat);
        // One poll period, so chat detection runs and the bar docks. For a window at {100, 100,
        // 700, 600} the bar takes the same left and right edges and sits below the window's bottom
        // edge: {100, 600, 700, 632}.
        UiDriver::AdvanceClock(platform::kChatPollMs);
        CMiniChatDialog& barWnd = *g_mainWnd->MiniChat();
        barRect = platform::WindowRect(barWnd.GetHWND());

        UiDriver bar(barWnd);
        bar.Type(L"chatEdit", L"kf");
        uikit::VirtualList& list = *barWnd.SearchList().List();
        // A row that is not a CSearchListItemUI is recorded as a placeholder, so a shortened or
        // reordered list still fails by comparing against kListed.
        for (int row = 0; row < list.RowCount(); ++row) {
            auto* item = dynamic_cast<CSearchListItemUI*>(list.RowAt(row));
            listed.push_back(item ? item->AnswerLabel()->Text() : L"(row off screen)");
        }
        // Baseline for the second-listed reply, whose sendcount is 6 before anything is used.
        before = CountedOf(kReplies[2].text);
        HeadlessDesktop::ClearEvents();
        // Down moves the selection from the first row to the second, which is kReplies[2] with a
        // count of 6. Return then pastes it into the chat window with a single Ctrl+V and does not
        // send it.
        bar.PressKey(uikit::kKeyDown);
        bar.PressKey(uikit::kKeyReturn);
        pasted = HeadlessDesktop::EventTexts(wechat, chatInput);
        pastedText = platform::GetClipboardText();
        afterPaste = CountedOf(kReplies[2].text);

        // Typed again so the list shows once more. kReplies[2] now has 7 sends, which is still
        // below 9, so it stays in row 1.
        bar.Type(L"chatEdit", L"kf");
        UiDriver listWnd(barWnd.SearchList());
        auto& second = dynamic_cast<CSearchListItemUI&>(*list.RowAt(1));
        HeadlessDesktop::ClearEvents();
        // Hovered before its send button is clicked, as the agent's pointer would be.
        listWnd.Hover(second);
        listWnd.Click(*second.SendButton());
        // This time delivery both pastes and sends, so the capture holds the Ctrl+V followed by
        // Return down and Return up.
        sent = HeadlessDesktop::EventTexts(wechat, chatInput);
        sentText = platform::GetClipboardText();
        afterSend = CountedOf(kReplies[2].text);
        // The request worker sends the answer-use requests; the program must not end before.
        usedReported = ServerSaw(world.Server(), "answerId=" + std::to_string(before.serverId));

        // The menu answer is armed before the tray right-click that opens the menu. Choosing exit
        // ends the program and makes RunQuorvin return.
        UiDriver::AnswerNextMenu(ui::kCmdExit);
        HeadlessDesktop::ClickTrayIcon(ui::kTrayIconId, platform::kWmRButtonUp);
    });

    EXPECT_EQ(RunQuorvin(StartupOptions{programDir}), 0);
    // Zero means both window callbacks and the menu answer were used.
    EXPECT_EQ(HeadlessDesktop::PendingActions(), 0u);
    EXPECT_TRUE(synchronised);
    EXPECT_EQ(barRect, (platform::Rect{100, 600, 700, 632}));
    EXPECT_EQ(listed, kListed);
    const std::wstring paste = L"sent WM_KEYDOWN V lParam=0x01480001 [Ctrl]";
    EXPECT_EQ(pasted, Texts{paste});
    EXPECT_EQ(pastedText, kReplies[2].text);
    EXPECT_EQ(sent, (Texts{paste, L"key Return down", L"key Return up"}));
    EXPECT_EQ(sentText, kReplies[2].text);
    // A paste and a send each add one, so 6 becomes 7 and then 8.
    EXPECT_EQ(afterPaste.sendCount, before.sendCount + 1);
    EXPECT_EQ(afterSend.sendCount, before.sendCount + 2);
    EXPECT_TRUE(usedReported) << world.Server().Trace();
    EXPECT_NE(world.Server().Trace().find("GET /app/click?"), std::string::npos);
}

}  // namespace
