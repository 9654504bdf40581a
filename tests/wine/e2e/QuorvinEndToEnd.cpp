// Quorvin.exe as an agent uses it: the installed program folder, a real process and real windows,
// the server on loopback, chat clients in their own processes, typing and clicks as real input.
// Each scenario checks what the chat clients received, the program's windows and its files, and
// saves pictures of the screen (e2e-*.png) for people to look at.
#include "EndToEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using e2e::FakeChat;
using e2e::Installation;
using e2e::Program;

constexpr int kBarHeight = 32;
constexpr int kPanelWidth = 300;

// The server's knowledge base (scripts/win32-e2e.sh): a public answer found by the pinyin of its
// question 稍等, and one with a picture found by the pinyin of 产品图片.
const wchar_t* const kWaitKeyword = L"shaodeng";
const char* const kWaitReply = "感谢您的耐心等待，马上为您查询。";
const wchar_t* const kPictureKeyword = L"chanpintupian";
const char* const kPictureReply = "这是我们的新产品，请看图片。";

std::string Pasted(const std::string& text) { return "paste text " + text; }

// Settings of an agent who has run the program before: no welcome page.
const std::vector<std::string> kReturningAgent = {"firstrun=0"};

// The bar and the panel, once the program runs.
struct Docked {
    HWND bar = nullptr;
    HWND searchList = nullptr;
    HWND panel = nullptr;
};

Docked DockedWindows(const Program& program) {
    return Docked{program.Window(L"MiniChatWindow"), program.Window(L"SearchListWnd"), program.Window(L"FaqListWnd")};
}

// Where the bar lies under a chat window of the given kind: along the bottom edge, QQ's inside its frame.
RECT BarUnder(const RECT& chat, bool qq) {
    const int inset = qq ? 6 : 0;
    const int shift = qq ? -5 : 0;
    return RECT{chat.left + inset, chat.bottom + shift, chat.right - inset, chat.bottom + shift + kBarHeight};
}

// Where the expanded panel stands beside a WeChat window: along its right edge, one pixel taller.
RECT PanelBesideWeChat(const RECT& chat) {
    return RECT{chat.right, chat.top, chat.right + kPanelWidth, chat.bottom + 1};
}

bool WaitForRect(HWND wnd, const RECT& expected) {
    return e2e::WaitUntil([&] { return e2e::SameRect(e2e::WindowRectOf(wnd), expected); });
}

// The agent clicks into the bar's edit box and types a keyword; true once the search list shows.
bool SearchInBar(const Docked& docked, const std::wstring& keyword) {
    HWND edit = e2e::FindChild(docked.bar, L"Edit");
    if (!edit) {
        ADD_FAILURE() << "the bar has no edit box";
        return false;
    }
    if (!e2e::ClickUntil(e2e::Centre(e2e::WindowRectOf(edit)), [&] { return e2e::FocusedWindow() == edit; })) {
        ADD_FAILURE() << "the click into the bar's edit box at " << e2e::Describe(e2e::WindowRectOf(edit))
                      << " did not focus it; focus on " << e2e::ClassName(e2e::FocusedWindow()) << ", front "
                      << e2e::ClassName(GetForegroundWindow());
        e2e::SaveScreen(L"e2e-failed-focus.png");
        return false;
    }
    // What the send button left in the box goes first.
    if (!e2e::TypeInto(edit, keyword)) {
        ADD_FAILURE() << "the bar's edit box holds " << e2e::Utf8(e2e::TextOf(edit));
        return false;
    }
    if (!e2e::WaitUntil([&] { return IsWindowVisible(docked.searchList) && !e2e::IsParked(docked.searchList); })) {
        ADD_FAILURE() << "no search list for " << e2e::Utf8(keyword);
        e2e::SaveScreen(L"e2e-failed-search.png");
        return false;
    }
    return true;
}

// The send button at the front of the first row, shown while the pointer is over the row.
POINT FirstRowSendButton(HWND searchList) {
    const RECT list = e2e::WindowRectOf(searchList);
    // The list's frame (1 pixel, 6 above the rows), then the button's padding (2 left, 1 above) and its 22 pixels.
    return POINT{list.left + 1 + 2 + 11, list.top + 6 + 1 + 11};
}

// The pointer comes onto the row from outside the list, so that the row sees it arrive even when
// the previous send left it at the same place.
// The row's send button, pressed until the chat client has logged `events` events in all.
void SendFirstRow(const Docked& docked, const FakeChat& chat, size_t events) {
    const POINT button = FirstRowSendButton(docked.searchList);
    e2e::MoveMouse(POINT{button.x, e2e::WindowRectOf(docked.searchList).top - 40});
    e2e::MoveMouse(button);
    e2e::ClickUntil(button, [&] { return chat.EventsNow().size() >= events; });
}

// A running program, logged in, with its bar and panel.
class LoggedIn {
public:
    explicit LoggedIn(const std::wstring& name, const std::vector<std::string>& settings = kReturningAgent)
        : m_installation(name) {
        if (!m_installation.Ready() || !m_installation.WriteSettings(settings)) return;
        m_program = std::make_unique<Program>(m_installation);
        if (!m_program->Started() || !m_program->LogIn()) return;
        m_ready = e2e::WaitUntil([&] {
            m_docked = DockedWindows(*m_program);
            return m_docked.bar && m_docked.searchList && m_docked.panel;
        });
    }

    bool Ready() const { return m_ready; }
    const Installation& Install() const { return m_installation; }
    const Program& Run() const { return *m_program; }
    const Docked& Windows() const { return m_docked; }
    std::string Describe() const { return m_program ? m_program->WindowList() : std::string("not started"); }

private:
    Installation m_installation;
    std::unique_ptr<Program> m_program;
    Docked m_docked;
    bool m_ready = false;
};

long long AnswerCount(const Installation& installation) {
    return e2e::QueryNumber(installation.File(L"faq.db"), "select count(*) from T_Faq_Info");
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The cached picture of the picture answer: its full name in the program's image cache.
std::wstring PictureFile(const Installation& installation) {
    const std::filesystem::path cache(installation.File(L"faqdata\\images"));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(cache, error)) {
        if (entry.path().extension() == L".png") return entry.path().wstring();
    }
    return std::wstring();
}

TEST(QuorvinStart, ClosingTheLoginWindowEndsTheProgram) {
    Installation installation(L"close-login");
    ASSERT_TRUE(installation.Ready());
    Program program(installation);
    ASSERT_TRUE(program.Started()) << "Quorvin.exe did not start";
    HWND login = program.WaitForWindow(L"LoginWnd");
    ASSERT_NE(login, nullptr) << "no visible LoginWnd window: " << program.WindowList();
    // Centred on the screen, as the program places it right after it appeared.
    EXPECT_TRUE(e2e::WaitUntil([&] {
        const RECT rect = e2e::WindowRectOf(login);
        return std::abs((rect.left + rect.right) / 2 - GetSystemMetrics(SM_CXSCREEN) / 2) <= 2;
    })) << "login window at " << e2e::Describe(e2e::WindowRectOf(login));
    const RECT rect = e2e::WindowRectOf(login);
    EXPECT_GT(rect.right - rect.left, 100);
    EXPECT_GT(rect.bottom - rect.top, 100);
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-start-login.png"));

    PostMessageW(login, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    ASSERT_TRUE(program.WaitForEnd(exitCode)) << "the program did not end after its login window closed";
    EXPECT_EQ(exitCode, 0u);
}

// A fresh installation: the agent logs in, the knowledge base comes down from the server, and the
// program's windows wait off screen for a chat window.
TEST(QuorvinStart, TheAgentLogsInAndTheKnowledgeBaseIsSynchronised) {
    Installation installation(L"startup");
    ASSERT_TRUE(installation.Ready());
    ASSERT_EQ(AnswerCount(installation), 0) << "the installed faq.db is not empty";
    Program program(installation);
    ASSERT_TRUE(program.Started());
    ASSERT_NE(program.WaitForWindow(L"LoginWnd"), nullptr) << program.WindowList();
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-startup-1-login.png"));
    ASSERT_TRUE(program.LogIn(L"e2e-startup-2-typed.png")) << program.WindowList();

    // The synchronisation brought the company's answers and the picture.
    EXPECT_EQ(AnswerCount(installation), 7);
    EXPECT_EQ(e2e::QueryNumber(installation.File(L"faq.db"),
                               "select count(*) from T_Faq_Info where ImageUrl like '%.png' and ServerId > 0"),
              1);
    EXPECT_FALSE(PictureFile(installation).empty()) << "the answer's picture is not in the image cache";

    // The hub hides; the bar, its search list and the panel wait off screen.
    HWND hub = program.WaitForWindow(L"quorvinWnd", false);
    ASSERT_NE(hub, nullptr) << program.WindowList();
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(hub); })) << program.WindowList();
    Docked docked;
    EXPECT_TRUE(e2e::WaitUntil([&] {
        docked = DockedWindows(program);
        return docked.bar && docked.searchList && docked.panel && e2e::IsParked(docked.bar) &&
               e2e::IsParked(docked.searchList) && e2e::IsParked(docked.panel);
    })) << program.WindowList();
    ASSERT_NE(docked.bar, nullptr);
    EXPECT_EQ(e2e::WindowRectOf(docked.bar).bottom - e2e::WindowRectOf(docked.bar).top, kBarHeight);
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-startup-3-running.png"));
    // The first run greets the agent with the welcome page; the agent closes it.
    HWND welcome = program.WaitForWindow(L"CRegisterWebWnd");
    ASSERT_NE(welcome, nullptr) << "no welcome page: " << program.WindowList();
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-startup-4-welcome.png"));
    PostMessageW(welcome, WM_CLOSE, 0, 0);
    EXPECT_TRUE(program.WaitForNoWindow(L"CRegisterWebWnd"));
    // The first run is over: the settings file says so.
    EXPECT_TRUE(e2e::WaitUntil([&] {
        return ReadAll(installation.File(L"conf.dat")).find("firstrun=0") != std::string::npos;
    }));
}

// The bar and the panel stick to the WeChat window in front, leave with it and come back.
TEST(QuorvinDocking, BarAndPanelFollowTheChatWindowParkAndReturn) {
    LoggedIn run(L"docking");
    ASSERT_TRUE(run.Ready()) << run.Describe();
    const Docked& docked = run.Windows();
    FakeChat weChat(L"wechat");
    ASSERT_NE(weChat.Window(), nullptr) << "the test chat client did not start";
    ASSERT_TRUE(weChat.Activate());
    EXPECT_TRUE(WaitForRect(docked.bar, BarUnder(weChat.Rect(), false)))
        << "bar at " << e2e::Describe(e2e::WindowRectOf(docked.bar)) << ", chat at " << e2e::Describe(weChat.Rect());
    EXPECT_TRUE(WaitForRect(docked.panel, PanelBesideWeChat(weChat.Rect())))
        << "panel at " << e2e::Describe(e2e::WindowRectOf(docked.panel));
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-docking-1-docked.png"));

    // The agent moves the chat window: both follow.
    ASSERT_TRUE(weChat.MoveTo(260, 180));
    EXPECT_TRUE(WaitForRect(docked.bar, BarUnder(weChat.Rect(), false)))
        << "bar at " << e2e::Describe(e2e::WindowRectOf(docked.bar)) << ", chat at " << e2e::Describe(weChat.Rect());
    EXPECT_TRUE(WaitForRect(docked.panel, PanelBesideWeChat(weChat.Rect())))
        << "panel at " << e2e::Describe(e2e::WindowRectOf(docked.panel));
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-docking-2-moved.png"));

    // Another program comes to the front: both leave the screen.
    FakeChat editor(L"wechat", L"class=Notepad \"title=无标题 - 记事本\" size=520x360");
    ASSERT_NE(editor.Window(), nullptr);
    ASSERT_TRUE(editor.Activate());
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::IsParked(docked.bar) && e2e::IsParked(docked.panel); }))
        << run.Describe();
    EXPECT_TRUE(IsWindowVisible(docked.bar));
    // Tool windows: no task-bar buttons of their own.
    EXPECT_NE(GetWindowLongW(docked.bar, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_NE(GetWindowLongW(docked.panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-docking-3-parked.png"));

    // Back to the chat: they return.
    ASSERT_TRUE(weChat.Activate());
    EXPECT_TRUE(WaitForRect(docked.bar, BarUnder(weChat.Rect(), false))) << run.Describe();
    EXPECT_TRUE(WaitForRect(docked.panel, PanelBesideWeChat(weChat.Rect()))) << run.Describe();
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-docking-4-returned.png"));
}

// Pinyin into the bar: Enter puts the reply into the chat's input box, the row's send button sends
// it with the key the client takes.
TEST(QuorvinDelivery, EnterPastesTheReplyAndTheSendButtonSendsIt) {
    LoggedIn run(L"delivery");
    ASSERT_TRUE(run.Ready()) << run.Describe();
    const Docked& docked = run.Windows();
    FakeChat weChat(L"wechat");
    ASSERT_NE(weChat.Window(), nullptr);
    ASSERT_TRUE(weChat.Activate());
    ASSERT_TRUE(WaitForRect(docked.bar, BarUnder(weChat.Rect(), false))) << run.Describe();

    ASSERT_TRUE(SearchInBar(docked, kWaitKeyword)) << run.Describe();
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-delivery-1-search.png"));
    e2e::PressKey(VK_RETURN);
    EXPECT_EQ(weChat.Events(1), (std::vector<std::string>{Pasted(kWaitReply)}));
    // The use was counted in the knowledge base.
    EXPECT_TRUE(e2e::WaitUntil([&] {
        return e2e::QueryNumber(run.Install().File(L"faq.db"), "select sum(sendcount) from T_Faq_Info") == 1;
    }));

    ASSERT_TRUE(SearchInBar(docked, kWaitKeyword)) << run.Describe();
    SendFirstRow(docked, weChat, 3);
    EXPECT_EQ(weChat.Events(3), (std::vector<std::string>{Pasted(kWaitReply), Pasted(kWaitReply), "key Enter"}));
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-delivery-2-sent.png"));

    // WeWork takes its Enter as posted messages.
    FakeChat weWork(L"wework");
    ASSERT_NE(weWork.Window(), nullptr);
    // Not on top of the WeChat window, so that the bar's place shows which one it follows.
    ASSERT_TRUE(weWork.MoveTo(180, 140));
    ASSERT_TRUE(weWork.Activate());
    ASSERT_TRUE(WaitForRect(docked.bar, BarUnder(weWork.Rect(), false))) << run.Describe();
    ASSERT_TRUE(SearchInBar(docked, kWaitKeyword)) << run.Describe();
    SendFirstRow(docked, weWork, 2);
    EXPECT_EQ(weWork.Events(2), (std::vector<std::string>{Pasted(kWaitReply), "key Enter (posted)"}));
    EXPECT_EQ(weChat.EventsNow().size(), 3u) << "the reply also reached the window behind";
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-delivery-3-wework.png"));
}

TEST(QuorvinDelivery, WithSendCtrlTheSendButtonSendsWithCtrlEnter) {
    std::vector<std::string> settings = kReturningAgent;
    settings.push_back("sendctrl=1");
    LoggedIn run(L"sendctrl", settings);
    ASSERT_TRUE(run.Ready()) << run.Describe();
    const Docked& docked = run.Windows();
    FakeChat weChat(L"wechat");
    ASSERT_NE(weChat.Window(), nullptr);
    ASSERT_TRUE(weChat.Activate());
    ASSERT_TRUE(WaitForRect(docked.bar, BarUnder(weChat.Rect(), false))) << run.Describe();
    ASSERT_TRUE(SearchInBar(docked, kWaitKeyword)) << run.Describe();
    SendFirstRow(docked, weChat, 2);
    EXPECT_EQ(weChat.Events(2), (std::vector<std::string>{Pasted(kWaitReply), "key Ctrl+Enter"}));
}

// The picture goes first, as the client takes pictures: a file for WeChat, a bitmap for QQ with the
// text on a new line under it. A picture missing from the cache leaves just the text.
TEST(QuorvinDelivery, AnAnswerWithAPictureReachesWeChatAsAFileAndQqAsABitmap) {
    LoggedIn run(L"picture");
    ASSERT_TRUE(run.Ready()) << run.Describe();
    const Docked& docked = run.Windows();
    const std::wstring picture = PictureFile(run.Install());
    ASSERT_FALSE(picture.empty()) << "the synchronisation fetched no picture";

    FakeChat weChat(L"wechat");
    ASSERT_NE(weChat.Window(), nullptr);
    ASSERT_TRUE(weChat.Activate());
    ASSERT_TRUE(WaitForRect(docked.bar, BarUnder(weChat.Rect(), false))) << run.Describe();
    ASSERT_TRUE(SearchInBar(docked, kPictureKeyword)) << run.Describe();
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-picture-1-search.png"));
    e2e::PressKey(VK_RETURN);
    EXPECT_EQ(weChat.Events(2), (std::vector<std::string>{"paste files " + e2e::Utf8(picture) + " effect 1",
                                                          Pasted(kPictureReply)}));

    FakeChat qq(L"qq");
    ASSERT_NE(qq.Window(), nullptr);
    ASSERT_TRUE(qq.Activate());
    ASSERT_TRUE(WaitForRect(docked.bar, BarUnder(qq.Rect(), true))) << run.Describe();
    ASSERT_TRUE(SearchInBar(docked, kPictureKeyword)) << run.Describe();
    e2e::PressKey(VK_RETURN);
    EXPECT_EQ(qq.Events(2), (std::vector<std::string>{"paste bitmap 120x80", Pasted("\\r\\n" + std::string(kPictureReply))}));
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-picture-2-qq.png"));

    // The cached picture is gone: the text still goes, and nothing that is not there.
    std::error_code error;
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(picture), error));
    ASSERT_TRUE(weChat.Activate());
    ASSERT_TRUE(WaitForRect(docked.bar, BarUnder(weChat.Rect(), false))) << run.Describe();
    ASSERT_TRUE(SearchInBar(docked, kPictureKeyword)) << run.Describe();
    e2e::PressKey(VK_RETURN);
    const std::vector<std::string> events = weChat.Events(3);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], Pasted(kPictureReply));
}

// A second start while the program runs ends without a word; the tray menu's exit ends the program.
TEST(QuorvinLifecycle, ASecondInstanceEndsSilentlyAndTheTrayMenuExits) {
    LoggedIn run(L"lifecycle");
    ASSERT_TRUE(run.Ready()) << run.Describe();
    {
        Program second(run.Install());
        ASSERT_TRUE(second.Started());
        DWORD exitCode = 1;
        ASSERT_TRUE(second.WaitForEnd(exitCode)) << "the second instance kept running: " << second.WindowList();
        EXPECT_EQ(exitCode, 0u);
    }
    EXPECT_TRUE(IsWindow(run.Windows().bar));

    // The shell's right click on the tray icon (id 109) reaches the hub as the icon's callback message.
    HWND hub = run.Run().Window(L"quorvinWnd", false);
    ASSERT_NE(hub, nullptr);
    PostMessageW(hub, RegisterWindowMessageW(L"WM_TRAYICON"), 109, WM_RBUTTONUP);
    HWND menu = nullptr;
    ASSERT_TRUE(e2e::WaitUntil([&] {
        menu = FindWindowW(L"#32768", nullptr);
        return menu && IsWindowVisible(menu);
    })) << "no tray menu";
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-lifecycle-1-tray-menu.png"));
    // "退出" is the menu's last item.
    const RECT rect = e2e::WindowRectOf(menu);
    e2e::Click(POINT{(rect.left + rect.right) / 2, rect.bottom - 10});
    DWORD exitCode = 1;
    ASSERT_TRUE(run.Run().WaitForEnd(exitCode)) << "the program did not end: " << run.Describe();
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(AnswerCount(run.Install()), 7);
}

// A knowledge-base file that cannot be opened: the agent is told, and the program goes on without
// touching the file.
TEST(QuorvinStart, ADamagedKnowledgeBaseIsReportedAndTheProgramGoesOn) {
    Installation installation(L"damaged");
    ASSERT_TRUE(installation.Ready());
    const std::string damaged = "SQLite format 3\nthis is not a database any more\n";
    ASSERT_TRUE(installation.WriteFile(L"faq.db", damaged));
    ASSERT_TRUE(installation.WriteSettings(kReturningAgent));
    Program program(installation);
    ASSERT_TRUE(program.Started());
    HWND box = program.WaitForWindow(L"#32770");
    ASSERT_NE(box, nullptr) << program.WindowList();
    wchar_t caption[64] = {};
    GetWindowTextW(box, caption, 64);
    EXPECT_EQ(e2e::Utf8(caption), "Quorvin");
    std::wstring text;
    for (HWND child = FindWindowExW(box, nullptr, L"Static", nullptr); child;
         child = FindWindowExW(box, child, L"Static", nullptr)) {
        wchar_t line[256] = {};
        GetWindowTextW(child, line, 256);
        text += line;
    }
    EXPECT_EQ(e2e::Utf8(text), "数据初始化失败，请检查数据文件是否完整");
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-damaged-1-message.png"));
    ASSERT_TRUE(e2e::BringToFront(box));
    e2e::PressKey(VK_RETURN);

    ASSERT_TRUE(program.LogIn()) << program.WindowList();
    EXPECT_NE(program.Window(L"MiniChatWindow"), nullptr);
    EXPECT_TRUE(e2e::SaveScreen(L"e2e-damaged-2-running.png"));
    EXPECT_EQ(ReadAll(installation.File(L"faq.db")), damaged);
}

}  // namespace
