// The update check (banner address and height, installer offer with its checksum) and the server
// settings that reach the login reply.
#include "ServerClient.h"

#include "text/Md5.h"

#include <gtest/gtest.h>

namespace qvtest {
namespace {

// Each test gets a fresh ReferenceServer, a client on its port and a temporary directory for
// installer files. The members are built in declaration order, so the client must stay declared
// after the server whose port it reads.
class UpdateCheck : public ::testing::Test {
protected:
    // Sends the version with the query the program adds for the kAlice account. The extra
    // parameter is sent as written. If the request fails, Reply gets an empty body, so Valid()
    // turns false instead of the test reading a null result.
    Reply Check(const std::string& version) {
        auto result = client.GetRaw("/app/update?version=" + version + "&radom=4711&" +
                                    ServerClient::CommonQuery(ReferenceServer::kAlice));
        return Reply(result ? result->body : std::string());
    }

    ReferenceServer server;
    ServerClient client{server.Port()};
    TempDir files;
};

TEST_F(UpdateCheck, WithoutAnInstallerNothingIsOffered) {
    Reply reply = Check("1.0.0.1");
    ASSERT_TRUE(reply.Valid());
    EXPECT_EQ(reply.Value("need"), "0");
    EXPECT_EQ(reply.Value("md5"), "");
    EXPECT_EQ(reply.Value("url"), "");
    EXPECT_EQ(reply.Value("topweburl"), server.BaseUrl() + "/banner");
    EXPECT_EQ(reply.Value("topwebheight"), "60");
}

TEST_F(UpdateCheck, ANewerInstallerIsOfferedWithItsChecksum) {
    // The length is given because the literal holds an embedded NUL byte. Without it, the string
    // would stop there and the checksum and download would compare fewer bytes.
    const std::string installer("MZ\x90\0installer bytes", 19);
    files.Write("setup.exe", installer);
    ASSERT_EQ(server.Admin({"set-update", "1.10.0.0", files.File("setup.exe")}), 0);

    struct Case {
        const char* version;
        bool offered;
    } cases[] = {{"1.9.9.9", true}, {"1.2", true}, {"1.10", false}, {"1.10.0.0", false}, {"1.10.0.1", false},
                 {"2.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Reply reply = Check(c.version);
        EXPECT_EQ(reply.Value("need"), c.offered ? "1" : "0");
        EXPECT_EQ(reply.Value("md5"), c.offered ? Md5Hex(installer) : "");
    }
    Reply offer = Check("1.0.0.1");
    // rfind at position 0 is a prefix test: the offered address must lie on this server.
    ASSERT_EQ(offer.Value("url").rfind(server.BaseUrl() + "/", 0), 0u);
    // The HTTP client is bound to the server's host and port, so only the path after the base URL
    // is requested.
    auto download = client.Http().Get(offer.Value("url").substr(server.BaseUrl().size()).c_str());
    ASSERT_TRUE(download);
    EXPECT_EQ(download->body, installer);
}

TEST_F(UpdateCheck, SettingsReachTheRepliesWhileTheServerRuns) {
    struct Setting {
        const char* key;
        const char* value;
    } settings[] = {{"bannerurl", "http://127.0.0.1:1/ad"}, {"bannerheight", "0"}, {"tip", "新功能上线"},
                    {"tipurl", "http://127.0.0.1:1/tip"},    {"hotname", "热门"},    {"hoturl", "http://127.0.0.1:1/hot"},
                    {"faqlog", "0"}};
    for (const auto& s : settings) {
        ASSERT_EQ(server.Admin({"set", s.key, s.value}), 0) << s.key;
    }
    // "password" is not an accepted setting key, so Admin reports failure with a nonzero result.
    EXPECT_NE(server.Admin({"set", "password", "x"}), 0);
    Reply update = Check("1.0.0.1");
    EXPECT_EQ(update.Value("topweburl"), "http://127.0.0.1:1/ad");
    EXPECT_EQ(update.Value("topwebheight"), "0");
    Reply login = client.Login(ReferenceServer::kAlice);
    EXPECT_EQ(login.Value("tip"), "新功能上线");
    EXPECT_EQ(login.Value("tipurl"), "http://127.0.0.1:1/tip");
    EXPECT_EQ(login.Value("hotname"), "热门");
    EXPECT_EQ(login.Value("hoturl"), "http://127.0.0.1:1/hot");
    EXPECT_EQ(login.Value("faqlog"), "0");
}

}  // namespace
}  // namespace qvtest
