// Reply delivery on the headless desktop: what each client's chat window receives, in order, and
// what the clipboard holds at each paste; login, deferral for QiDian QQ, use counting, failures.
#include "chat/ReplyDelivery.h"

#include "ChatDesktop.h"
#include "chat/ChatDetection.h"
#include "platform/Clipboard.h"
#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/Timer.h"
#include "store/FaqRepository.h"
#include "store/SQLiteStatement.h"
#include "support/FaqDbFixture.h"
#include "support/TempDir.h"

#include <vector>

namespace chattest {
namespace {

using platform::headless::EventKind;
using Texts = std::vector<std::wstring>;

const std::wstring kImage = L"C:\\faqdata\\images\\a.png";

// How each client is driven, as the table of client kinds says.
enum class Caret { None, WebClick, QiDianClick };
enum class PasteBy { CtrlV, KeyboardStateMessage };
enum class EnterBy { Keys, PostedMessages };

struct KindCase {
    ClientWindow window;
    bool defaultQq;
    bool focus;
    Caret caret;
    PasteBy paste;
    EnterBy enter;
    bool imageAsFile;  // WeChat: the image as a file drop, and the text without a leading line break
};

const KindCase kKindCases[] = {
    {kClientWindows[0], true, true, Caret::None, PasteBy::CtrlV, EnterBy::Keys, false},
    {kClientWindows[0], false, true, Caret::QiDianClick, PasteBy::CtrlV, EnterBy::Keys, false},
    {kClientWindows[1], true, false, Caret::None, PasteBy::CtrlV, EnterBy::Keys, false},
    {kClientWindows[2], true, true, Caret::WebClick, PasteBy::KeyboardStateMessage, EnterBy::Keys, false},
    {kClientWindows[3], true, false, Caret::None, PasteBy::KeyboardStateMessage, EnterBy::Keys, true},
    {kClientWindows[4], true, false, Caret::None, PasteBy::CtrlV, EnterBy::Keys, false},
    {kClientWindows[5], true, true, Caret::None, PasteBy::KeyboardStateMessage, EnterBy::PostedMessages, false},
    {kClientWindows[6], true, true, Caret::None, PasteBy::CtrlV, EnterBy::Keys, false},
    {kClientWindows[7], true, true, Caret::None, PasteBy::CtrlV, EnterBy::Keys, false},
};

enum class SendMode { None, Enter, SendCtrlSetting, TargetCtrlEnterFlag };

// The chat window is 600×500 at (100, 100); the agent's cursor rests at (33, 44).
Texts ExpectedPaste(const KindCase& c, SendMode send) {
    Texts texts = {L"attach input", L"bring to top", L"foreground"};
    if (c.focus) texts.push_back(L"focus");
    if (c.caret == Caret::WebClick) {
        texts.insert(texts.end(), {L"sent WM_LBUTTONDOWN (300,410)", L"sent WM_LBUTTONUP (300,410)", L"wait 100 ms"});
    } else if (c.caret == Caret::QiDianClick) {
        texts.insert(texts.end(), {L"mouse move (400,510)", L"mouse left down (400,510)", L"mouse left up (400,510)",
                                   L"wait 10 ms", L"cursor (33,44)"});
    }
    if (c.paste == PasteBy::CtrlV) {
        texts.insert(texts.end(), {L"key Ctrl down", L"key V down", L"key V up", L"key Ctrl up"});
    } else {
        texts.insert(texts.end(), {L"keyboard state [Ctrl]", L"sent WM_KEYDOWN V lParam=0x01480001 [Ctrl]",
                                   L"keyboard state"});
    }
    if (send == SendMode::SendCtrlSetting || send == SendMode::TargetCtrlEnterFlag) {
        texts.insert(texts.end(), {L"key Ctrl down", L"key Return down", L"key Return up", L"key Ctrl up"});
    } else if (send == SendMode::Enter && c.enter == EnterBy::Keys) {
        texts.insert(texts.end(), {L"key Return down", L"key Return up"});
    } else if (send == SendMode::Enter) {
        texts.insert(texts.end(), {L"posted WM_KEYDOWN Return", L"posted WM_KEYUP Return"});
    }
    texts.push_back(L"detach input");
    return texts;
}

void Append(Texts& to, const Texts& more) { to.insert(to.end(), more.begin(), more.end()); }

// A 2×3 picture for any path but those containing "broken".
bool LoadTestImage(const std::wstring& path, platform::Bitmap& bitmap) {
    if (path.find(L"broken") != std::wstring::npos) return false;
    bitmap.width = 2;
    bitmap.height = 3;
    bitmap.pixels.assign(6, 0xFF336699u);
    return true;
}

class ReplyDeliveryTest : public ChatDesktopTest {
protected:
    chat::ChatTracking m_tracking;
    chat::ChatSettings m_settings;
    bool m_loggedIn = true;
    int m_loginWindows = 0;
    std::vector<int> m_answersUsed;
    std::function<bool()> m_startPendingTimer;
    FaqRepository* m_repository = nullptr;

    chat::ReplyDelivery Delivery() {
        chat::DeliveryHooks hooks;
        hooks.isLoggedIn = [this] { return m_loggedIn; };
        hooks.showLoginWindow = [this] { ++m_loginWindows; };
        hooks.answerUsed = [this](int serverId) { m_answersUsed.push_back(serverId); };
        hooks.loadImage = LoadTestImage;
        hooks.startPendingTimer = m_startPendingTimer;
        return chat::ReplyDelivery(m_tracking, m_repository, [this] { return m_settings; }, hooks);
    }

    // The chat window of a client in front, made the current target, then another program in
    // front of it (the agent was working elsewhere), and a clean record.
    NativeWnd Target(const ClientWindow& client) {
        NativeWnd wnd = FrontWindow(client.className, client.title);
        m_tracking.current = chat::DetectChatTarget(m_tracking);
        EXPECT_NE(m_tracking.current, nullptr);
        FrontWindow(L"Notepad", L"");
        platform::SetCursorPos({33, 44});
        Desktop::ClearEvents();
        return wnd;
    }

    static chat::ReplyRequest Request(const std::wstring& text, bool send, const std::wstring& image = L"") {
        chat::ReplyRequest request;
        request.text = text;
        request.send = send;
        request.noDefer = true;
        request.imagePath = image;
        return request;
    }
};

TEST_F(ReplyDeliveryTest, EachClientReceivesTheClipboardAndKeysInOrder) {
    const SendMode modes[] = {SendMode::None, SendMode::Enter, SendMode::SendCtrlSetting,
                              SendMode::TargetCtrlEnterFlag};
    for (const auto& c : kKindCases) {
        for (bool withImage : {false, true}) {
            for (SendMode send : modes) {
                SCOPED_TRACE("kind " + std::to_string(c.window.kind) + (c.defaultQq ? "" : " QiDian") +
                             (withImage ? " with image" : "") + " send mode " + std::to_string(static_cast<int>(send)));
                Desktop::Reset();
                m_tracking = chat::ChatTracking();
                m_settings = chat::ChatSettings();
                m_settings.defaultQq = c.defaultQq;
                m_settings.sendCtrl = send == SendMode::SendCtrlSetting;
                NativeWnd chatWnd = Target(c.window);
                m_tracking.current->ctrlEnter = send == SendMode::TargetCtrlEnterFlag;

                Delivery().DeliverReply(Request(L"您好", send != SendMode::None, withImage ? kImage : L""));

                Texts expected;
                if (withImage) {
                    if (c.imageAsFile) {
                        Append(expected, {L"clipboard empty", L"clipboard CF_HDROP " + kImage,
                                          L"clipboard Preferred DropEffect 01 00 00 00"});
                    } else {
                        Append(expected, {L"clipboard empty", L"clipboard CF_BITMAP 2x3"});
                    }
                    Append(expected, ExpectedPaste(c, SendMode::None));
                    expected.push_back(L"wait 100 ms");
                }
                const std::wstring text = withImage && !c.imageAsFile ? L"\r\n您好" : L"您好";
                Append(expected, {L"clipboard empty", L"clipboard CF_UNICODETEXT " + text});
                Append(expected, ExpectedPaste(c, send));
                EXPECT_EQ(Desktop::Timeline(), expected);

                // Every key, message and click went to the chat window.
                const std::uint32_t input = EventKind::Key | EventKind::Sent | EventKind::Posted | EventKind::Mouse;
                EXPECT_EQ(Desktop::EventTexts(chatWnd, input), Desktop::Timeline(input));
                EXPECT_EQ(platform::GetClipboardText(), text);
                EXPECT_EQ(platform::GetForegroundWindow(), chatWnd);
                EXPECT_TRUE(m_tracking.deliveryIdle);
            }
        }
    }
}

TEST_F(ReplyDeliveryTest, APasteThroughTheKeyboardStateLeavesCtrlReleased) {
    Target(kClientWindows[3]);  // WeChat
    Delivery().DeliverReply(Request(L"您好", false));
    platform::KeyboardState keys{};
    platform::GetKeyboardState(keys);
    EXPECT_EQ(keys[platform::kVkControl] & 0x80, 0);
}

TEST_F(ReplyDeliveryTest, TheChatPollIsHeldWhileKeysAreGiven) {
    std::vector<bool> idleAtKey;
    platform::WindowSpec spec;
    spec.className = L"WeChatMainWndForPC";
    spec.rect = {100, 100, 700, 600};
    spec.style = platform::kWsPopup | platform::kWsVisible;
    spec.proc = [&](NativeWnd w, platform::MessageId m, platform::WParam wp, platform::LParam lp) {
        if (m == platform::kWmKeyDown) idleAtKey.push_back(m_tracking.deliveryIdle);
        return platform::DefaultWindowProc(w, m, wp, lp);
    };
    NativeWnd chatWnd = platform::CreateNativeWindow(spec);
    Desktop::SetForeground(chatWnd);
    m_tracking.current = chat::DetectChatTarget(m_tracking);

    Delivery().DeliverReply(Request(L"您好", false, kImage));
    EXPECT_EQ(idleAtKey, (std::vector<bool>{false, false}));
    EXPECT_TRUE(m_tracking.deliveryIdle);
}

TEST_F(ReplyDeliveryTest, AnImageThatCannotBeLoadedLeavesOnlyTheText) {
    Target(kClientWindows[1]);  // Aliwangwang frame
    Delivery().DeliverReply(Request(L"您好", false, L"C:\\broken.png"));
    Texts clipboard = Desktop::Timeline(platform::headless::KindMask(EventKind::Clipboard));
    EXPECT_EQ(clipboard, (Texts{L"clipboard empty", L"clipboard empty", L"clipboard CF_UNICODETEXT \r\n您好"}));
    EXPECT_EQ(Desktop::Timeline(platform::headless::KindMask(EventKind::Key)).size(), 8u);  // two pastes
}

TEST_F(ReplyDeliveryTest, ABusyClipboardStaysUnchangedAndThePasteStillHappens) {
    NativeWnd chatWnd = Target(kClientWindows[1]);
    platform::OpenClipboard(platform::kNoWindow);
    platform::EmptyClipboard();
    platform::SetClipboardText(L"别人的内容");
    platform::CloseClipboard();
    Desktop::SetClipboardBusy(true);
    Desktop::ClearEvents();

    Delivery().DeliverReply(Request(L"您好", true));
    EXPECT_EQ(platform::GetClipboardText(), L"别人的内容");
    EXPECT_EQ(Desktop::EventTexts(chatWnd, platform::headless::KindMask(EventKind::Key)),
              (Texts{L"key Ctrl down", L"key V down", L"key V up", L"key Ctrl up", L"key Return down",
                     L"key Return up"}));
}

TEST_F(ReplyDeliveryTest, LoggedOutAgentIsAskedToLogInAndNothingIsDelivered) {
    Target(kClientWindows[3]);
    platform::OpenClipboard(platform::kNoWindow);
    platform::SetClipboardText(L"旧内容");
    platform::CloseClipboard();
    Desktop::ClearEvents();
    m_loggedIn = false;

    Delivery().DeliverReply(Request(L"您好", true, kImage));
    auto boxes = platform::headless::MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"请登录后使用");
    EXPECT_EQ(boxes[0].caption, L"Quorvin");
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(m_loginWindows, 1);
    EXPECT_EQ(Desktop::Timeline(), Texts{});
    EXPECT_EQ(platform::GetClipboardText(), L"旧内容");
    EXPECT_TRUE(m_tracking.deliveryIdle);
}

TEST_F(ReplyDeliveryTest, WithoutALiveChatWindowTheReplyOnlyReachesTheClipboard) {
    // No target at all, and a target whose window has closed since.
    for (bool closedWindow : {false, true}) {
        SCOPED_TRACE(closedWindow ? "closed window" : "no target");
        Desktop::Reset();
        m_tracking = chat::ChatTracking();
        if (closedWindow) platform::DestroyNativeWindow(Target(kClientWindows[3]));
        Delivery().DeliverReply(Request(L"您好", true));
        EXPECT_EQ(Desktop::Timeline(), (Texts{L"clipboard empty", L"clipboard CF_UNICODETEXT 您好"}));
        EXPECT_TRUE(m_tracking.deliveryIdle);
    }
}

TEST_F(ReplyDeliveryTest, SetClipboardFileDropWritesTheDropFilesBlock) {
    const std::wstring path = L"C:\\图片\\a.png";
    ASSERT_TRUE(Delivery().SetClipboardFileDrop(path));

    std::vector<std::uint8_t> expected = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (char16_t unit : std::u16string(u"C:\\图片\\a.png")) {
        expected.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        expected.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    expected.insert(expected.end(), {0, 0, 0, 0});
    EXPECT_EQ(platform::GetClipboardData(platform::kCfHDrop), expected);
    EXPECT_EQ(platform::GetClipboardData(platform::RegisterClipboardFormatName(L"Preferred DropEffect")),
              (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_FALSE(platform::IsClipboardFormatAvailable(platform::kCfUnicodeText));
}

TEST_F(ReplyDeliveryTest, SetClipboardReplyPutsImageAndTextTogether) {
    ASSERT_TRUE(Delivery().SetClipboardReply(L"图文", kImage));
    platform::Bitmap bitmap;
    ASSERT_TRUE(platform::GetClipboardBitmap(bitmap));
    EXPECT_EQ(bitmap.width, 2);
    EXPECT_EQ(bitmap.height, 3);
    EXPECT_EQ(platform::GetClipboardText(), L"图文");
}

// QiDian QQ gets a reply from the main window's timer 7, 200 ms later, one request per tick.
class DeferredDeliveryTest : public ReplyDeliveryTest {
protected:
    NativeWnd m_mainWnd = platform::kNoWindow;
    NativeWnd m_chatWnd = platform::kNoWindow;

    void SetUp() override {
        ReplyDeliveryTest::SetUp();
        platform::WindowSpec spec;
        spec.className = L"quorvinWnd";
        spec.rect = {0, 0, 0, 0};
        spec.style = platform::kWsPopup;
        spec.proc = [this](NativeWnd w, platform::MessageId m, platform::WParam wp, platform::LParam lp) {
            if (m == platform::kWmTimer && wp == chat::kPendingDeliveryTimer) {
                platform::KillTimer(w, chat::kPendingDeliveryTimer);
                Delivery().DeliverPendingReply();
                return platform::LResult(0);
            }
            return platform::DefaultWindowProc(w, m, wp, lp);
        };
        m_mainWnd = platform::CreateNativeWindow(spec);
        m_startPendingTimer = [this] {
            return platform::SetTimer(m_mainWnd, chat::kPendingDeliveryTimer, chat::kPendingDeliveryDelayMs);
        };
        m_settings.defaultQq = false;
        m_chatWnd = Target(kClientWindows[0]);
    }

    chat::ReplyRequest Deferrable(const std::wstring& text) {
        chat::ReplyRequest request = Request(text, true);
        request.noDefer = false;
        return request;
    }

    Texts Pasted() { return Desktop::Timeline(platform::headless::KindMask(EventKind::Clipboard)); }
};

TEST_F(DeferredDeliveryTest, AReplyForQiDianQqArrivesThroughTheQueue) {
    Delivery().DeliverReply(Deferrable(L"第一"));
    Delivery().DeliverReply(Deferrable(L"第二"));
    EXPECT_EQ(m_tracking.pending.size(), 2u);
    EXPECT_EQ(Desktop::Timeline(), Texts{});

    Desktop::AdvanceClock(199);
    EXPECT_EQ(Desktop::Timeline(), Texts{});
    Desktop::AdvanceClock(1);
    EXPECT_EQ(Pasted(), (Texts{L"clipboard empty", L"clipboard CF_UNICODETEXT 第一"}));
    EXPECT_EQ(Desktop::EventTexts(m_chatWnd, platform::headless::KindMask(EventKind::Mouse)).size(), 3u);

    Desktop::AdvanceClock(200);
    EXPECT_EQ(Pasted(), (Texts{L"clipboard empty", L"clipboard CF_UNICODETEXT 第一", L"clipboard empty",
                               L"clipboard CF_UNICODETEXT 第二"}));
    EXPECT_TRUE(m_tracking.pending.empty());
}

TEST_F(DeferredDeliveryTest, OtherwiseTheReplyGoesOutAtOnce) {
    struct Case {
        const char* what;
        bool defaultQq;
        bool noDefer;
        bool mainWindow;
    };
    const Case cases[] = {
        {"personal QQ", true, false, true},
        {"no-defer request", false, true, true},
        {"no main window", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Desktop::ClearEvents();
        m_settings.defaultQq = c.defaultQq;
        if (!c.mainWindow) m_startPendingTimer = [] { return false; };
        chat::ReplyRequest request = Deferrable(L"马上");
        request.noDefer = c.noDefer;
        Delivery().DeliverReply(request);
        EXPECT_EQ(Pasted(), (Texts{L"clipboard empty", L"clipboard CF_UNICODETEXT 马上"}));
        EXPECT_TRUE(m_tracking.pending.empty());
    }
}

// Use counting against a real knowledge-base file.
class UseCountTest : public ReplyDeliveryTest {
protected:
    qvtest::TempDir m_dir;
    std::string m_path = qvtest::MakeFaqDb(m_dir);
    sqlw::SQLiteDatabase m_db{m_path};
    LoginState m_login;
    FaqRepository m_repo{m_login};

    void SetUp() override {
        ReplyDeliveryTest::SetUp();
        qvtest::ExecSql(m_path,
                        "insert into T_Cate_Info (CateId, Name, CateType) values (1, '常用', 2);"
                        "insert into T_Faq_Info (FaqId, Name, ParentId, FaqType, ServerId) values"
                        " (10, '已上传', 1, 2, 55), (11, '未上传', 1, 2, 0);");
        m_repo.SetDatabase(&m_db);
        m_repo.LoadKnowledgeBase();
        m_repository = &m_repo;
    }

    int SendCount(int faqId) {
        sqlw::SQLiteStatement statement(&m_db);
        statement.Prepare("select sendcount from T_Faq_Info where FaqId=" + std::to_string(faqId));
        EXPECT_TRUE(statement.FetchRow());
        return statement.ColumnInteger("sendcount");
    }

    static chat::ReplyRequest Answer(int faqId) {
        chat::ReplyRequest request = Request(L"答案", false);
        request.faqId = faqId;
        return request;
    }
};

TEST_F(UseCountTest, EveryDeliveryCountsAndUploadedAnswersAreReported) {
    Target(kClientWindows[3]);
    Delivery().DeliverReply(Answer(10));
    Delivery().DeliverReply(Answer(10));
    Delivery().DeliverReply(Answer(11));
    Delivery().DeliverReply(Answer(0));  // typed by the agent
    EXPECT_EQ(SendCount(10), 2);
    EXPECT_EQ(SendCount(11), 1);
    EXPECT_EQ(m_answersUsed, (std::vector<int>{55, 55}));
}

TEST_F(UseCountTest, NoChatWindowStillCounts) {
    Delivery().DeliverReply(Answer(10));
    EXPECT_EQ(SendCount(10), 1);
    EXPECT_EQ(m_answersUsed, (std::vector<int>{55}));
    EXPECT_EQ(platform::GetClipboardText(), L"答案");
}

TEST_F(UseCountTest, CopyingCountsAndTouchesOnlyTheClipboard) {
    Target(kClientWindows[3]);
    Delivery().CopyReplyToClipboard(Answer(10));
    EXPECT_EQ(SendCount(10), 1);
    EXPECT_EQ(m_answersUsed, (std::vector<int>{55}));
    EXPECT_EQ(Desktop::Timeline(), (Texts{L"clipboard empty", L"clipboard CF_UNICODETEXT 答案"}));
}

TEST_F(UseCountTest, LoggedOutDeliveryCountsNothing) {
    m_loggedIn = false;
    Delivery().DeliverReply(Answer(10));
    EXPECT_EQ(SendCount(10), 0);
    EXPECT_TRUE(m_answersUsed.empty());
}

}  // namespace
}  // namespace chattest
