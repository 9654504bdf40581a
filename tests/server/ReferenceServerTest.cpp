// The client-test fixture: a fresh server on an ephemeral port with every seeded account usable,
// a clean stop, and a restart on the same data.
#include "ServerClient.h"

#include <gtest/gtest.h>

#include <fstream>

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

// The administrator's way to put answers, pictures included, where the protocol's rules allow.
TEST(ReferenceServerFixture, AddAnswerCommandStoresTheAnswerAndItsPicture) {
    ReferenceServer server;
    TempDir files;
    const std::string picture = files.Path() + "/logo.png";
    std::ofstream(picture, std::ios::binary) << "not really a png";
    std::string output;
    ASSERT_EQ(server.Admin({"add-answer", "admin@acme", "public", "图片", "看图", "请看图片", picture}, &output), 0);
    EXPECT_EQ(output, "answer 1\n");
    // A second answer goes into the same category.
    ASSERT_EQ(server.Admin({"add-answer", "admin@acme", "public", "图片", "", "没有图片"}), 0);
    // An agent may not change the company's knowledge; a missing picture adds nothing.
    EXPECT_NE(server.Admin({"add-answer", "alice@acme", "public", "图片", "", "不行"}), 0);
    EXPECT_NE(server.Admin({"add-answer", "admin@acme", "public", "图片", "", "无图", files.Path() + "/none.png"}), 0);
    EXPECT_NE(server.Admin({"add-answer", "admin@acme", "shared", "图片", "", "类型不对"}), 0);

    ServerClient client(server.Port());
    Reply list = client.List(ReferenceServer::kAlice, 1, "");
    ASSERT_EQ(list.Categories().size(), 1u);
    ASSERT_EQ(list.Answers().size(), 2u);
    const ListedAnswer& withPicture = list.Answers()[0];
    EXPECT_EQ(withPicture.text, "请看图片");
    EXPECT_EQ(withPicture.question, "看图");
    EXPECT_EQ(withPicture.img, withPicture.imgMd5 + ".png");
    auto image = client.GetRaw("/" + withPicture.img);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->body, "not really a png");
    EXPECT_TRUE(list.Answers()[1].img.empty());
}

}  // namespace
}  // namespace qvtest
