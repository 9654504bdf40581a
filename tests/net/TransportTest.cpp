// The HTTP carriers against the reference server: what goes on the wire and which replies count.
#include "NetFixture.h"

#include <fstream>
#include <sstream>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

// The last line of the server's request trace.
std::string LastTraceLine(const ReferenceServer& server) {
    // Blank lines are skipped, so a trailing newline in the trace does not make the result empty.
    // A trace with no non-empty line gives "".
    std::istringstream lines(server.Trace());
    std::string line, last;
    while (std::getline(lines, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

// Letters and digits pass through and a space becomes '+'. Every other byte, including "-_.~",
// becomes '%' plus two upper-case hex digits, e.g. "\xC4" gives "%C4". The NUL case is built with
// an explicit length of 2 so that the NUL byte stays in the input.
TEST(UrlEncodeFormTest, EncodesEveryByteButLettersAndDigits) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a b&c", "a+b%26c"},
        {"\xC4", "%C4"},
        {"AZaz09", "AZaz09"},
        {"-_.~=/", "%2D%5F%2E%7E%3D%2F"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Streaming the input names the failing case in the test output.
        EXPECT_EQ(net::UrlEncodeForm(c.in), c.out) << c.in;
    }
}

// Google Test makes a new fixture for each test, so each test has its own ReferenceServer and its
// own trace.
class TransportTest : public NetTest {
protected:
    ReferenceServer m_server;
};

TEST_F(TransportTest, FieldsGoOutInByteOrderOfNamesWithValuesEscaped) {
    ClientMachine machine(m_server.BaseUrl());
    net::FieldMap fields;
    // Inserted out of order; upper-case names sort before lower-case ones.
    fields["zeta"] = "1";
    fields["Zeta"] = "2";
    // The expected body escapes this space as %20, not as the '+' that UrlEncodeForm gives.
    fields["categoryName"] = "A&B=C D";
    // Sent as its UTF-8 bytes, each one escaped: %E9%80%80%E8%B4%A7.
    fields["question"] = ToUtf8(L"退货");
    // An empty value still goes out as "a=".
    fields["a"] = "";
    net::PostFields(m_server.BaseUrl() + "/answer/quickUpdate", fields);
    // A trace line is the method, the path, and then the body.
    EXPECT_EQ(LastTraceLine(m_server),
              "POST /answer/quickUpdate Zeta=2&a=&categoryName=A%26B%3DC%20D&question=%E9%80%80%E8%B4%A7&zeta=1");
}

TEST_F(TransportTest, AccountFieldsTravelInGbkAndTextsInUtf8) {
    ClientMachine machine(m_server.BaseUrl());
    // Login has to succeed (login == 1) before the request can carry the account fields.
    ASSERT_EQ(machine.Login(ReferenceServer::kWang).reply.login, 1);
    FaqInfo* category = machine.AddLocalCategory(L"王五 & Co=1");
    // The expected body below holds the session fields in name order. It also holds the MD5 hex of
    // the password's ANSI bytes and the category's own showOrder.
    ASSERT_EQ(machine.edits.AddCategory(*category).result, 1);
    // The same two characters, once in the user id (GBK) and once in the name (UTF-8).
    EXPECT_EQ(LastTraceLine(m_server),
              "POST /category/add categoryName=%E7%8E%8B%E4%BA%94%20%26%20Co%3D1&clientid=client-7&companyId=acme"
              "&diskid=0A1B2C3D4E5F&password=" + Md5Hex(ToAnsi(L"密码五")) + "&showorder=" +
                  std::to_string(category->showOrder) + "&type=2&userId=%CD%F5%CE%E5&ver=1.0.0.1");
}

TEST_F(TransportTest, EmptyFieldsMakeAPlainGet) {
    // With no fields the query string stays in the URL and no body is sent.
    net::PostFields(m_server.BaseUrl() + "/log?ver=1", {});
    EXPECT_EQ(LastTraceLine(m_server), "GET /log?ver=1");
}

TEST_F(TransportTest, ReplyRule) {
    // A 200 reply's body is the reply; an unknown path (404) is a failure.
    EXPECT_NE(net::PostFields(m_server.BaseUrl() + "/log?ver=1", {}).find("<root>"), std::string::npos);
    EXPECT_EQ(net::PostFields(m_server.BaseUrl() + "/no/such/page", {}), "");
    // Nothing listens on port 1.
    EXPECT_EQ(net::PostFields("http://127.0.0.1:1/log", {}), "");
}

TEST_F(TransportTest, RedirectIsFollowedToTheFinalBody) {
    ClientMachine machine(m_server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    // The ForwardUrl target redirects. Finding the UTF-8 heading in the result shows the redirect
    // was followed to the final page.
    const std::string page = net::PostFields(machine.Session().ForwardUrl("/top"), {});
    EXPECT_NE(page.find(ToUtf8(L"精品推荐")), std::string::npos);
}

TEST_F(TransportTest, DownloadToFileReportsOnlyACompleteTransfer) {
    qvtest::TempDir dir;
    const std::string path = dir.File("download.bin");
    // This is true only when the transfer completed; the file then holds the /top HTML.
    ASSERT_TRUE(net::DownloadToFile(m_server.BaseUrl() + "/top", path));
    EXPECT_NE(dir.Read("download.bin").find("<html"), std::string::npos);
    // A 404 page and an unreachable server are failures, not files.
    EXPECT_FALSE(net::DownloadToFile(m_server.BaseUrl() + "/0123456789abcdef0123456789abcdef.jpg", path));
    EXPECT_FALSE(net::DownloadToFile("http://127.0.0.1:1/x.jpg", path));
    // A file that cannot be created.
    EXPECT_FALSE(net::DownloadToFile(m_server.BaseUrl() + "/top", dir.File("missing/dir/file")));
}

TEST_F(TransportTest, UploadSendsFieldsAndFilePartAndReportsProgress) {
    ClientMachine machine(m_server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    // The file is 20000 bytes, the size the server's trace reports for the file part.
    const std::string picture(20000, 'p');
    machine.dir.Write("pic.png", picture);
    net::FieldMap fields;
    // The session's common query is split into form fields that go out beside the file part.
    net::SplitQueryInto(machine.Session().CommonQuery(), fields);
    // Progress messages are posted to this headless window, where they can be read back
    // afterwards.
    const platform::NativeWnd window = HeadlessDesktop::AddForeignWindow(L"SyncHttpWnd", L"", {0, 0, 10, 10});
    const std::string reply =
        net::UploadFileForm(m_server.BaseUrl() + "/img", fields, "image", machine.dir.File("pic.png"), window);
    EXPECT_NE(net::ParseUploadReply(reply), "");
    EXPECT_NE(LastTraceLine(m_server).find("image=<file pic.png 20000 bytes>"), std::string::npos);

    bool sawComplete = false;
    // Every posted event must be kWmUploadProgress with a percentage of at most 100, and at least
    // one must report 100.
    for (const auto& event : HeadlessDesktop::EventsOf(window, KindMask(platform::headless::EventKind::Posted))) {
        ASSERT_EQ(event.message, net::kWmUploadProgress);
        EXPECT_LE(event.lParam, 100);
        sawComplete = sawComplete || event.lParam == 100;
    }
    EXPECT_TRUE(sawComplete);
}

TEST_F(TransportTest, ProgressWithUnknownTotalsPostsZero) {
    const platform::NativeWnd window = HeadlessDesktop::AddForeignWindow(L"SyncHttpWnd", L"", {0, 0, 10, 10});
    // A zero or -1 total gives 0 rather than a division. The next call gives wParam 50*100/200 =
    // 25 and lParam 3*100/4 = 75.
    net::PostTransferProgress(window, 10, 0, 0, -1);
    net::PostTransferProgress(window, 50, 200, 3, 4);
    const auto events = HeadlessDesktop::EventsOf(window, KindMask(platform::headless::EventKind::Posted));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].wParam, 0u);
    EXPECT_EQ(events[0].lParam, 0);
    EXPECT_EQ(events[1].wParam, 25u);
    EXPECT_EQ(events[1].lParam, 75);
}

}  // namespace
}  // namespace nettest
