// The client-test fixture: a fresh server on an ephemeral port with every seeded account usable,
// a clean stop, and a restart on the same data.
#include "ServerClient.h"

#include <gtest/gtest.h>

namespace qvtest {
namespace {

TEST(ReferenceServerFixture, SeedsEveryAccountAndStopsCleanly) {
    ReferenceServer server;
    ASSERT_GT(server.Port(), 0);
    EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.Port()));
    ServerClient client(server.Port());
    for (const auto& account : ReferenceServer::Accounts()) {
        SCOPED_TRACE(account.Login());
        Reply reply = client.Login(account);
        EXPECT_EQ(reply.Value("login"), "1") << reply.Body();
        EXPECT_EQ(reply.Value("admin"), account.admin ? "1" : "0");
    }
    // The trace shows the requests as they arrived: the GBK name travelled as raw bytes.
    EXPECT_NE(server.Trace().find("GET /login?userId=" + ToGbk("王五") + "&companyId=acme"), std::string::npos);
    EXPECT_EQ(server.Stop(), 0);
    EXPECT_EQ(server.Stop(), 0);  // stopping twice is harmless
}

TEST(ReferenceServerFixture, StopRightAfterStartEndsTheServerCleanly) {
    ReferenceServer server;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(server.Stop(), 0);  // a hung server would be killed and report 137
        server.Start();
    }
    EXPECT_EQ(ServerClient(server.Port()).Login(ReferenceServer::kBob).Value("login"), "1");
}

TEST(ReferenceServerFixture, SampleKnowledgeBaseIsOptional) {
    ReferenceServer::Options options;
    options.sample = true;
    ReferenceServer server(options);
    ServerClient client(server.Port());
    Reply publicList = client.List(ReferenceServer::kAlice, 1, "", true);
    EXPECT_EQ(publicList.Categories().size(), 3u);
    EXPECT_EQ(publicList.Answers().size(), 6u);
    EXPECT_EQ(client.List(ReferenceServer::kAdmin, 2, "").Categories().size(), 1u);
    EXPECT_EQ(client.List(ReferenceServer::kAdmin, 1, "", true).QuickIds(), "1,2");
}

}  // namespace
}  // namespace qvtest
