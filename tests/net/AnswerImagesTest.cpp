// Answer images: cache names, upload with a new answer, fetch on another machine with checksums.
#include "NetFixture.h"

#include <fstream>
#include <vector>

namespace nettest {
namespace {

using qvtest::ReferenceServer;
namespace fs = std::filesystem;

// The cache name is the MD5 of the reference plus the reference's last extension, with its case
// kept. A reference with no extension gets ".jpg", as "abc" shows. A wide reference is hashed
// after ToAnsi, as the third case shows. A reference that already looks like a digest is hashed
// again rather than used as it is.
TEST(ImageCachePathTest, NamedByTheReferenceDigestAndExtension) {
    LoginState login;
    // The session points at a closed loopback port, so these cases only check names that CachePath
    // computes without any server.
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
        // Every name lands in the faqdata/images folder under the program directory given to
        // AnswerImages.
        EXPECT_EQ(images.CachePath(c.reference), fs::path("/prog/faqdata/images") / c.name);
    }
    // An empty reference has no cache file, so CachePath returns an empty path rather than the
    // folder itself.
    EXPECT_TRUE(images.CachePath(L"").empty());
}

class AnswerImagesTest : public NetTest {
protected:
    // The first option, the list of injected faults, is empty, so this server behaves normally.
    ReferenceServer m_server{ReferenceServer::Options{{}, "2026-01-01 08:00:00", false}};
};

TEST_F(AnswerImagesTest, UploadedWithANewAnswerAndFetchedAndVerifiedElsewhere) {
    // A PNG signature followed by 3000 filler bytes gives the picture a content digest of its own
    // that the trace can be searched for.
    const std::string picture = "\x89PNG\r\n\x1a\n" + std::string(3000, '\x42');
    ClientMachine first(m_server.BaseUrl());
    ASSERT_EQ(first.Login(ReferenceServer::kAlice).reply.login, 1);
    // The editor copies the chosen picture into the cache under its local path.
    first.dir.Write("chosen.png", picture);
    const std::wstring localPath = L"C:\\pictures\\chosen.png";
    // With a third argument, Fetch copies that local file into the cache under the local path's
    // name and reports Present without contacting the server.
    ASSERT_EQ(first.images.Fetch(localPath, "", first.dir.File("chosen.png")), net::ImageFetch::Present);
    FaqInfo* category = first.AddLocalCategory(L"图片");
    ASSERT_EQ(first.edits.AddCategory(*category).result, 1);
    AnswerValues values;
    values.parentId = category->id;
    values.name = L"see picture";
    values.image = localPath;
    FaqInfo* answer = first.repository.AddAnswer(values);
    ASSERT_EQ(first.edits.AddAnswer(*answer).result, 1);
    // After the upload, the stored answer refers to the name the server gave the image, no longer
    // to the local path.
    const std::wstring serverName = first.repository.FindAnswer(answer->id)->image;
    EXPECT_NE(serverName, localPath);
    // The upload sends the picture's content digest in the imgmd5 field.
    EXPECT_NE(m_server.Trace().find(" imgmd5=" + Md5Hex(picture)), std::string::npos);

    ClientMachine second(m_server.BaseUrl());
    second.Login(ReferenceServer::kAlice);
    second.Sync();
    const FaqInfo* copy = second.repository.FindAnswerByServerId(answer->serverId);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->image, serverName);
    // The sync downloaded the image into the second machine's cache, and its bytes match the
    // original.
    EXPECT_EQ(FileMd5Hex(second.images.CachePath(serverName).string()), Md5Hex(picture));

    // A present cache file is never fetched again.
    const int downloads = CountLines(m_server.Trace(), "GET /" + ToUtf8(serverName));
    EXPECT_EQ(second.images.Fetch(serverName, Md5Hex(picture)), net::ImageFetch::Present);
    EXPECT_EQ(CountLines(m_server.Trace(), "GET /" + ToUtf8(serverName)), downloads);

    // A checksum that does not match, or a name the server does not have, leaves no cache file.
    ClientMachine third(m_server.BaseUrl());
    // A checksum that differs from the picture's digest makes Fetch discard the download instead
    // of caching it.
    EXPECT_EQ(third.images.Fetch(serverName, std::string(32, '0')), net::ImageFetch::ChecksumMismatch);
    EXPECT_FALSE(fs::exists(third.images.CachePath(serverName)));
    // A digest-shaped name that the server never stored gives Missing, not an error or an empty
    // file.
    EXPECT_EQ(third.images.Fetch(L"0123456789abcdef0123456789abcdef.png", ""), net::ImageFetch::Missing);
    EXPECT_FALSE(fs::exists(third.images.CachePath(L"0123456789abcdef0123456789abcdef.png")));
    // An empty checksum skips the comparison, so the same image that failed above is now stored.
    EXPECT_EQ(third.images.Fetch(serverName, ""), net::ImageFetch::Present);

    // A sync says how many images it did not store because their checksum did not match.
    ClientMachine fourth(m_server.BaseUrl());
    fourth.Login(ReferenceServer::kAlice);
    EXPECT_EQ(fourth.Sync().imagesNotMatching, 0);
    fs::remove(fourth.images.CachePath(serverName));
    // This rewrites remark1, the column holding the expected image checksum, for every answer.
    // LoadKnowledgeBase then makes the repository see it before the next sync downloads again.
    fourth.repository.ExecuteCounting("update T_Faq_Info set remark1='" + std::string(32, '0') + "'");
    fourth.repository.LoadKnowledgeBase();
    // Only the one answer with an image counts, so a single rejected image gives 1.
    EXPECT_EQ(fourth.Sync().imagesNotMatching, 1);
    EXPECT_FALSE(fs::exists(fourth.images.CachePath(serverName)));
}

// Only cache files stay in the cache folder: a download is removed on every road, and one that an
// ended process left behind goes with the next fetch of that image.
TEST_F(AnswerImagesTest, DownloadsLeaveNothingBehind) {
    const std::string picture = "GIF89a" + std::string(500, '\x11');
    ClientMachine machine(m_server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    machine.dir.Write("p.gif", picture);
    ASSERT_EQ(machine.images.Fetch(L"C:\\p.gif", "", machine.dir.File("p.gif")), net::ImageFetch::Present);
    // Upload returns the server's name for the cached local image, and an empty string on failure.
    const std::wstring serverName = machine.images.Upload(L"C:\\p.gif");
    ASSERT_FALSE(serverName.empty());
    const fs::path cache = machine.images.CachePath(serverName);
    // The cache file is removed so that each road below really downloads.
    fs::remove(cache);
    // This lists every entry in the cache folder other than the two legitimate cache files, so any
    // leftover download file shows up here.
    const auto leftOver = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.images.CacheDir())) {
            if (entry.path() != cache && entry.path() != machine.images.CachePath(L"C:\\p.gif")) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    };
    const struct {
        const char* road;
        std::wstring reference;
        std::string md5;
        net::ImageFetch expected;
    } cases[] = {
        {"not on the server", L"0123456789abcdef0123456789abcdef.gif", "", net::ImageFetch::Missing},
        {"checksum differs", serverName, std::string(32, 'f'), net::ImageFetch::ChecksumMismatch},
        {"stored", serverName, Md5Hex(picture), net::ImageFetch::Present},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        // What a download killed half-way through left.
        const fs::path killed = fs::path(machine.images.CachePath(c.reference)).concat(".1234.download");
        std::ofstream(killed) << "half";
        EXPECT_EQ(machine.images.Fetch(c.reference, c.md5), c.expected);
        EXPECT_EQ(leftOver(), std::vector<std::string>{});
    }
    EXPECT_EQ(FileMd5Hex(cache.string()), Md5Hex(picture));
}

TEST_F(AnswerImagesTest, UploadNeedsACacheFile) {
    ClientMachine machine(m_server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    // No cache file exists under this reference, so Upload fails before sending anything.
    EXPECT_EQ(machine.images.Upload(L"C:\\nowhere.png"), L"");
    EXPECT_EQ(CountLines(m_server.Trace(), "POST /img"), 0);
}

}  // namespace
}  // namespace nettest
