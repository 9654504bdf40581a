// Answer images: cache names, upload with a new answer, fetch on another machine with checksums.
#include "NetFixture.h"

namespace nettest {
namespace {

using qvtest::ReferenceServer;
namespace fs = std::filesystem;

TEST(ImageCachePathTest, NamedByTheReferenceDigestAndExtension) {
    LoginState login;
    net::ServerSession session(login, {}, L"http://127.0.0.1:1");
    net::AnswerImages images(session, "/prog");
    const struct {
        std::wstring reference;
        std::string name;
    } cases[] = {
        {L"abc", Md5Hex("abc") + ".jpg"},
        {L"d41d8cd98f00b204e9800998ecf8427e.png", Md5Hex("d41d8cd98f00b204e9800998ecf8427e.png") + ".png"},
        {L"C:\\图片\\a.b.GIF", Md5Hex(ToAnsi(L"C:\\图片\\a.b.GIF")) + ".GIF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(images.CachePath(c.reference), fs::path("/prog/faqdata/images") / c.name);
    }
    EXPECT_TRUE(images.CachePath(L"").empty());
}

class AnswerImagesTest : public NetTest {
protected:
    ReferenceServer m_server{ReferenceServer::Options{{}, "2026-01-01 08:00:00", false}};
};

TEST_F(AnswerImagesTest, UploadedWithANewAnswerAndFetchedAndVerifiedElsewhere) {
    const std::string picture = "\x89PNG\r\n\x1a\n" + std::string(3000, '\x42');
    ClientMachine first(m_server.BaseUrl());
    ASSERT_EQ(first.Login(ReferenceServer::kAlice).reply.login, 1);
    // The editor copies the chosen picture into the cache under its local path.
    first.dir.Write("chosen.png", picture);
    const std::wstring localPath = L"C:\\pictures\\chosen.png";
    ASSERT_TRUE(first.images.Fetch(localPath, "", first.dir.File("chosen.png")));
    FaqInfo* category = first.AddLocalCategory(L"图片");
    ASSERT_EQ(first.edits.AddCategory(*category).result, 1);
    AnswerValues values;
    values.parentId = category->id;
    values.name = L"see picture";
    values.image = localPath;
    FaqInfo* answer = first.repository.AddAnswer(values);
    ASSERT_EQ(first.edits.AddAnswer(*answer).result, 1);
    const std::wstring serverName = first.repository.FindAnswer(answer->id)->image;
    EXPECT_NE(serverName, localPath);
    EXPECT_NE(m_server.Trace().find(" imgmd5=" + Md5Hex(picture)), std::string::npos);

    ClientMachine second(m_server.BaseUrl());
    second.Login(ReferenceServer::kAlice);
    second.Sync();
    const FaqInfo* copy = second.repository.FindAnswerByServerId(answer->serverId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->image, serverName);
    EXPECT_EQ(FileMd5Hex(second.images.CachePath(serverName).string()), Md5Hex(picture));

    // A present cache file is never fetched again.
    const int downloads = CountLines(m_server.Trace(), "GET /" + ToUtf8(serverName));
    EXPECT_TRUE(second.images.Fetch(serverName, Md5Hex(picture)));
    EXPECT_EQ(CountLines(m_server.Trace(), "GET /" + ToUtf8(serverName)), downloads);

    // A checksum that does not match, or a name the server does not have, leaves no cache file.
    ClientMachine third(m_server.BaseUrl());
    EXPECT_FALSE(third.images.Fetch(serverName, std::string(32, '0')));
    EXPECT_FALSE(fs::exists(third.images.CachePath(serverName)));
    EXPECT_FALSE(third.images.Fetch(L"0123456789abcdef0123456789abcdef.png", ""));
    EXPECT_FALSE(fs::exists(third.images.CachePath(L"0123456789abcdef0123456789abcdef.png")));
    EXPECT_TRUE(third.images.Fetch(serverName, ""));
}

TEST_F(AnswerImagesTest, UploadNeedsACacheFile) {
    ClientMachine machine(m_server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    EXPECT_EQ(machine.images.Upload(L"C:\\nowhere.png"), L"");
    EXPECT_EQ(CountLines(m_server.Trace(), "POST /img"), 0);
}

}  // namespace
}  // namespace nettest
