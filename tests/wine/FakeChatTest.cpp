// Chat detection and reply delivery against real windows: each test chat client runs in its own
// process, and what reached its input box is read back from the client's log.
#include "chat/ChatDetection.h"
#include "chat/ChatTracking.h"
#include "chat/ReplyDelivery.h"
#include "platform/Image.h"
#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/Process.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::NativeWnd;

// Generous limits for a loaded machine: a Wine process start takes well under a second normally.
constexpr int kStartPolls = 300;
constexpr int kEventPolls = 250;
constexpr std::uint32_t kPollMs = 40;
// After the expected lines are in, a stray key or paste gets this long to show up as well.
constexpr std::uint32_t kStrayEventMs = 300;

std::string Utf8(const std::wstring& wide) { return std::filesystem::path(wide).u8string(); }

// One test chat client process; closed when the object goes.
class FakeChat {
public:
    // `kind` and `options` as the client's command line takes them ("qq", L"title=QQ2013").
    FakeChat(const std::wstring& kind, const std::wstring& options = std::wstring())
        : m_log(std::filesystem::path(m_dir.Path()).wstring() + L"chat.log") {
        const std::wstring command = L"fakechat.exe " + kind + L" \"" + m_log + L"\" " + options;
        if (!platform::StartProcess(command)) return;
        for (int poll = 0; poll < kStartPolls && m_wnd == platform::kNoWindow; ++poll) {
            const std::vector<std::string> lines = ReadLines();
            if (!lines.empty() && lines.front().rfind("ready ", 0) == 0) {
                m_wnd = static_cast<NativeWnd>(std::stoull(lines.front().substr(6)));
                break;
            }
            platform::WaitMilliseconds(kPollMs);
        }
    }
    ~FakeChat() {
        if (m_wnd != platform::kNoWindow) platform::PostWindowMessage(m_wnd, platform::kWmClose);
    }
    FakeChat(const FakeChat&) = delete;
    FakeChat& operator=(const FakeChat&) = delete;

    NativeWnd Window() const { return m_wnd; }

    // Closes the client as its user would; true once its window is gone.
    bool Close() const {
        platform::PostWindowMessage(m_wnd, platform::kWmClose);
        for (int poll = 0; poll < kEventPolls; ++poll) {
            if (!platform::IsWindow(m_wnd)) return true;
            platform::WaitMilliseconds(kPollMs);
        }
        return false;
    }

    // Brings the client to the front as the agent's click would.
    bool Activate() const {
        platform::SetForegroundWindow(m_wnd);
        for (int poll = 0; poll < kEventPolls; ++poll) {
            if (platform::GetForegroundWindow() == m_wnd) return true;
            platform::WaitMilliseconds(kPollMs);
        }
        return false;
    }

    // The logged events after "ready", once there are at least `count` of them (or the wait ran out).
    std::vector<std::string> Events(size_t count) const {
        for (int poll = 0; poll < kEventPolls && ReadLines().size() < count + 1; ++poll) {
            platform::WaitMilliseconds(kPollMs);
        }
        platform::WaitMilliseconds(kStrayEventMs);
        std::vector<std::string> lines = ReadLines();
        if (!lines.empty()) lines.erase(lines.begin());
        return lines;
    }

private:
    std::vector<std::string> ReadLines() const {
        std::ifstream in(std::filesystem::path(m_log), std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }

    qvtest::TempDir m_dir;
    std::wstring m_log;
    NativeWnd m_wnd = platform::kNoWindow;
};

struct DetectionCase {
    const char* name;
    const wchar_t* kind;
    const wchar_t* options;
    int expectedKind;  // 0: not a chat window
    const char* expectedName;  // UTF-8; the conversation name when the window is a target
};

void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class DetectionTest : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(DetectionTest, RecognisesTheClientFromItsWindow) {
    const DetectionCase& c = GetParam();
    FakeChat chat(c.kind, c.options);
    ASSERT_NE(chat.Window(), platform::kNoWindow) << "the test chat client did not start";
    ASSERT_TRUE(chat.Activate());

    chat::ChatTracking tracking;
    std::shared_ptr<chat::ChatTarget> target = chat::DetectChatTarget(tracking);
    if (c.expectedKind == 0) {
        EXPECT_EQ(target, nullptr);
        EXPECT_TRUE(tracking.registry.empty());
        return;
    }
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->wnd, chat.Window());
    EXPECT_EQ(target->kind, c.expectedKind);
    // QQ windows are not kept; every other kind is registered once and found again.
    EXPECT_EQ(tracking.registry.count(chat.Window()), c.expectedKind == chat::kKindQq ? 0u : 1u);
    if (c.expectedKind != chat::kKindQq) {
        EXPECT_EQ(chat::DetectChatTarget(tracking), target);
    }
    tracking.current = target;
    EXPECT_EQ(Utf8(chat::GetConversationName(tracking)), c.expectedName);
}

INSTANTIATE_TEST_SUITE_P(
    TestChatClients, DetectionTest,
    ::testing::Values(DetectionCase{"QqConversation", L"qq", L"", chat::kKindQq, "李四"},
                      DetectionCase{"QqSeveralConversations", L"qq", L"title=张三等3个会话", chat::kKindQq, "张三"},
                      DetectionCase{"QqMainPanel", L"qq", L"title=QQ2013", 0, ""},
                      DetectionCase{"QqTooNarrow", L"qq", L"size=399x500", 0, ""},
                      DetectionCase{"QqTooLow", L"qq", L"size=600x299", 0, ""},
                      DetectionCase{"WangwangFrame", L"frame", L"", chat::kKindWangwangFrame, "买家"},
                      DetectionCase{"FrameWithMask", L"frame-masked", L"", 0, ""},
                      DetectionCase{"DingTalk", L"dingtalk", L"", chat::kKindDingTalk, ""},
                      DetectionCase{"WangwangWeb", L"web", L"", chat::kKindWangwangWeb, ""},
                      DetectionCase{"WeChat", L"wechat", L"", chat::kKindWeChat, ""},
                      DetectionCase{"WeChatChatWnd", L"wechat", L"class=ChatWnd", chat::kKindWeChat, ""},
                      DetectionCase{"WeChatTooNarrow", L"wechat", L"size=300x500", 0, ""},
                      DetectionCase{"WeWork", L"wework", L"", chat::kKindWeWork, ""},
                      DetectionCase{"Skype", L"skype", L"", chat::kKindSkype, ""},
                      DetectionCase{"WangwangDialog", L"dialog", L"", chat::kKindWangwangDialog, ""},
                      DetectionCase{"OtherDialog", L"dialog", L"\"title=阿里旺旺 - 设置\"", 0, ""}),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

TEST(ClassPathTest, FindsTheEmbeddedBrowserThroughNestedWindowsOfOtherProcesses) {
    FakeChat chat(L"web");
    ASSERT_NE(chat.Window(), platform::kNoWindow);
    const NativeWnd browser =
        chat::FindWindowByClassPath(chat.Window(), L"StandardWindow\\StandardWindow\\StandardWindow\\SimpleBrowser");
    ASSERT_NE(browser, platform::kNoWindow);
    EXPECT_EQ(platform::WindowClassName(browser), L"SimpleBrowser");
    // One level short of the browser, the path does not reach it.
    EXPECT_EQ(chat::FindWindowByClassPath(chat.Window(), L"StandardWindow\\StandardWindow\\SimpleBrowser"),
              platform::kNoWindow);
}

TEST(PruneTest, AClosedChatWindowLeavesTheRegistryAndTheCurrentTarget) {
    FakeChat closing(L"wework");
    FakeChat staying(L"dingtalk");
    ASSERT_NE(closing.Window(), platform::kNoWindow);
    ASSERT_NE(staying.Window(), platform::kNoWindow);
    chat::ChatTracking tracking;
    ASSERT_TRUE(staying.Activate());
    ASSERT_NE(chat::DetectChatTarget(tracking), nullptr);
    ASSERT_TRUE(closing.Activate());
    tracking.current = chat::DetectChatTarget(tracking);
    ASSERT_NE(tracking.current, nullptr);
    ASSERT_EQ(tracking.registry.size(), 2u);

    ASSERT_TRUE(closing.Close());
    chat::PruneChatTargets(tracking);
    EXPECT_EQ(tracking.current, nullptr);
    EXPECT_EQ(tracking.registry.count(closing.Window()), 0u);
    EXPECT_EQ(tracking.registry.count(staying.Window()), 1u);
}

// The answer picture: an uncompressed 24-bit BMP file of 7×5 pixels (rows padded to 4 bytes).
constexpr int kImageWidth = 7;
constexpr int kImageHeight = 5;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string BmpFile() {
    const std::uint32_t rowBytes = (kImageWidth * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * kImageHeight;
    std::string file = "BM";
    PutLe(file, 54 + pixelBytes, 4);
    PutLe(file, 0, 4);
    PutLe(file, 54, 4);  // pixels follow the two headers
    PutLe(file, 40, 4);
    PutLe(file, kImageWidth, 4);
    PutLe(file, kImageHeight, 4);
    PutLe(file, 1, 2);   // planes
    PutLe(file, 24, 2);  // bits per pixel
    PutLe(file, 0, 4);   // uncompressed
    PutLe(file, pixelBytes, 4);
    PutLe(file, 2835, 4);
    PutLe(file, 2835, 4);
    PutLe(file, 0, 4);
    PutLe(file, 0, 4);
    file.append(pixelBytes, '\x60');
    return file;
}

enum class Picture { None, Bmp, Damaged };

struct DeliveryCase {
    const char* name;
    const wchar_t* kind;
    chat::ChatSettings settings;  // "sendctrl", "defaultqq", "SorbBottom"
    Picture picture;
    bool send;
    std::vector<std::string> expected;  // "IMAGE" stands for the image file's full name
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class DeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(DeliveryTest, ReplyReachesTheInputBoxAndIsSentAsTheClientNeeds) {
    const DeliveryCase& c = GetParam();
    qvtest::TempDir dir;
    // A Chinese file name: the file drop carries wide names.
    const std::wstring imagePath = std::filesystem::path(dir.Path()).wstring() + L"答案图片.bmp";
    std::ofstream(std::filesystem::path(imagePath), std::ios::binary)
        << (c.picture == Picture::Damaged ? std::string("BM not a picture") : BmpFile());

    FakeChat chat(c.kind);
    ASSERT_NE(chat.Window(), platform::kNoWindow) << "the test chat client did not start";
    ASSERT_TRUE(chat.Activate());
    chat::ChatTracking tracking;
    tracking.current = chat::DetectChatTarget(tracking);
    ASSERT_NE(tracking.current, nullptr);

    chat::DeliveryHooks hooks;
    hooks.isLoggedIn = [] { return true; };
    hooks.loadImage = platform::LoadImageFile;
    const chat::ChatSettings settings = c.settings;
    chat::ReplyDelivery delivery(tracking, nullptr, [settings] { return settings; }, hooks);

    chat::ReplyRequest request;
    request.send = c.send;
    request.noDefer = true;
    request.text = L"您好，请稍等\n马上为您查询";
    if (c.picture != Picture::None) request.imagePath = imagePath;
    const platform::Point cursor = platform::GetCursorPos();
    delivery.DeliverReply(request);
    // A click given with the mouse leaves the cursor where the agent had it.
    EXPECT_EQ(platform::GetCursorPos(), cursor);

    std::vector<std::string> expected = c.expected;
    for (std::string& line : expected) {
        const size_t at = line.find("IMAGE");
        if (at != std::string::npos) line.replace(at, 5, Utf8(imagePath));
    }
    EXPECT_EQ(chat.Events(expected.size()), expected);
    EXPECT_TRUE(tracking.deliveryIdle);
}

// Settings: send with Enter or with Ctrl+Enter, personal QQ either way; or QiDian QQ.
const chat::ChatSettings kEnter{false, true, true};
const chat::ChatSettings kCtrlEnter{true, true, true};
const chat::ChatSettings kQiDian{false, false, true};

const char* const kText = "paste text 您好，请稍等\\n马上为您查询";
const char* const kTextUnderImage = "paste text \\r\\n您好，请稍等\\n马上为您查询";

INSTANTIATE_TEST_SUITE_P(
    TestChatClients, DeliveryTest,
    ::testing::Values(
        // WeChat takes the picture as a file to copy, and the text without a line break before it.
        DeliveryCase{"WeChatImageAsFile", L"wechat", kEnter, Picture::Bmp, true, {"paste files IMAGE effect 1", kText, "key Enter"}},
        // The other clients take a bitmap, and the text on a new line under it.
        DeliveryCase{"QqImageAsBitmap", L"qq", kEnter, Picture::Bmp, true, {"paste bitmap 7x5", kTextUnderImage, "key Enter"}},
        DeliveryCase{"FrameImageNotSent", L"frame", kEnter, Picture::Bmp, false, {"paste bitmap 7x5", kTextUnderImage}},
        // QiDian QQ takes the paste only after a real mouse click into its input box.
        DeliveryCase{"QiDianClick", L"qq", kQiDian, Picture::None, true, {"click input box", kText, "key Enter"}},
        // A picture that cannot be read leaves the clipboard empty for its paste; the text still goes.
        DeliveryCase{"QqDamagedImage", L"qq", kEnter, Picture::Damaged, true, {"paste nothing", kTextUnderImage, "key Enter"}},
        // The click goes 90 pixels above the bottom edge, centred: into the input box.
        DeliveryCase{"WangwangWebClick", L"web", kEnter, Picture::None, true, {"click input box", kText, "key Enter"}},
        DeliveryCase{"DingTalk", L"dingtalk", kEnter, Picture::None, true, {kText, "key Enter"}},
        DeliveryCase{"Skype", L"skype", kEnter, Picture::None, true, {kText, "key Enter"}},
        DeliveryCase{"WangwangDialog", L"dialog", kEnter, Picture::None, true, {kText, "key Enter"}},
        // WeWork gets Enter as posted messages, unless Ctrl+Enter is asked for.
        DeliveryCase{"WeWorkPostedEnter", L"wework", kEnter, Picture::None, true, {kText, "key Enter (posted)"}},
        DeliveryCase{"WeWorkCtrlEnter", L"wework", kCtrlEnter, Picture::None, true, {kText, "key Ctrl+Enter"}},
        DeliveryCase{"QqCtrlEnter", L"qq", kCtrlEnter, Picture::None, true, {kText, "key Ctrl+Enter"}},
        DeliveryCase{"WeChatCtrlEnter", L"wechat", kCtrlEnter, Picture::None, true, {kText, "key Ctrl+Enter"}},
        // Without the send flag the reply waits in the input box.
        DeliveryCase{"WeChatNotSent", L"wechat", kEnter, Picture::None, false, {kText}}),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

}  // namespace
