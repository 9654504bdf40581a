// quorvin-kb sync run as a user would, against the reference server named in QUORVIN_SERVER_URL.
#include "NetFixture.h"
#include "support/ShellRun.h"

#include <filesystem>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

using qvtest::ShellQuote;
using qvtest::ShellRun;

// Sets QUORVIN_SERVER_URL for this one shell command only, so each run can aim at a different
// server, as the offline case does with an unreachable port. The server URL and binary path are
// quoted here, but args pass through raw, so callers must ShellQuote any text they put in them.
ShellRun RunKb(const std::string& serverUrl, const qvtest::TempDir& dir, const std::string& args) {
    return qvtest::RunShell(
        "QUORVIN_SERVER_URL=" + ShellQuote(serverUrl) + " " + ShellQuote(QV_KB_BINARY) + " " + args, dir);
}

// Derives from ::testing::Test rather than NetTest, so no headless desktop reset or HTTP library
// runs in SetUp; tests that drive a ClientMachine directly do both in their own inner scope.
class KbSyncTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for every test, so each test starts with its own reference
    // server.
    ReferenceServer m_server{ReferenceServer::Options{{}, "2026-01-01 08:00:00", false}};
};

TEST_F(KbSyncTest, FirstUploadThenDownloadOnAnotherFolder) {
    qvtest::TempDir first;
    const std::string db = qvtest::MakeFaqDb(first);
    const std::string dbArg = "--db " + ShellQuote(db);
    ASSERT_EQ(RunKb(m_server.BaseUrl(), first, "add-category " + dbArg + " --public " + ShellQuote("售后")).exitCode, 0);
    ASSERT_EQ(RunKb(m_server.BaseUrl(), first, "add-answer " + dbArg + " 1 " + ShellQuote("亲，在的")).exitCode, 0);

    // A bare company name logs in as that company's administrator, as the "admin@acme" line below
    // shows, and "--first-upload public" matches the category added with --public.
    const ShellRun upload = RunKb(m_server.BaseUrl(), first,
                                  "sync " + dbArg + " --user acme --password admin-pw --first-upload public");
    ASSERT_EQ(upload.exitCode, 0) << upload.err;
    EXPECT_NE(upload.out.find("logged in as admin@acme (administrator): first upload"), std::string::npos);
    EXPECT_NE(upload.out.find("step 2/2\n"), std::string::npos);
    // The count of 2 is the one category plus the one answer added above.
    EXPECT_NE(upload.out.find("uploaded: 2, not uploaded: 0"), std::string::npos);
    // conf.dat beside the file remembers the login as the program's would.
    EXPECT_TRUE(first.Exists("conf.dat"));

    // A second folder with a fresh faq.db stands in for another machine, so whatever list shows
    // there can only have come from the server.
    qvtest::TempDir second;
    const std::string otherDb = qvtest::MakeFaqDb(second);
    const ShellRun download = RunKb(m_server.BaseUrl(), second,
                                    "sync --db " + ShellQuote(otherDb) + " --user alice@acme --password alice-pw");
    ASSERT_EQ(download.exitCode, 0) << download.err;
    EXPECT_NE(download.out.find("private: up to date, public: up to date, uploaded: 0"), std::string::npos);
    const ShellRun list = RunKb(m_server.BaseUrl(), second, "list --db " + ShellQuote(otherDb));
    EXPECT_NE(list.out.find("public\t售后"), std::string::npos);
    EXPECT_NE(list.out.find("亲，在的"), std::string::npos);

    // Up to date now: nothing to do without --force.
    const ShellRun again = RunKb(m_server.BaseUrl(), second,
                                 "sync --db " + ShellQuote(otherDb) + " --user alice@acme --password alice-pw");
    // Running sync again in the same folder must still exit 0 and only report that nothing needs
    // doing.
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("nothing to do"), std::string::npos);
}

// Private rows, added without --public, must reach the server both for an ordinary agent through a
// normal synchronisation and for the administrator through "--first-upload private". The decision
// text is the only expected output that differs between the two cases.
TEST_F(KbSyncTest, PrivateRowsWrittenBeforeTheFirstLoginAreUploaded) {
    const struct {
        const char* account;
        const char* extra;
        const char* decision;
    } cases[] = {
        {"--user alice@acme --password alice-pw", "", "synchronisation"},
        {"--user acme --password admin-pw", " --first-upload private", "first upload"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        // Each case gets its own folder and database, so the second run cannot see the first run's
        // conf.dat or rows.
        qvtest::TempDir dir;
        const std::string dbArg = "--db " + ShellQuote(qvtest::MakeFaqDb(dir));
        ASSERT_EQ(RunKb(m_server.BaseUrl(), dir, "add-category " + dbArg + " " + ShellQuote("草稿")).exitCode, 0);
        ASSERT_EQ(RunKb(m_server.BaseUrl(), dir, "add-answer " + dbArg + " 1 " + ShellQuote("稍等")).exitCode, 0);

        const ShellRun sync = RunKb(m_server.BaseUrl(), dir, "sync " + dbArg + " " + c.account + c.extra);
        ASSERT_EQ(sync.exitCode, 0) << sync.err;
        EXPECT_NE(sync.out.find(c.decision), std::string::npos) << sync.out;
        EXPECT_NE(sync.out.find("uploaded: 2, not uploaded: 0, categories: 1, answers: 1"), std::string::npos)
            << sync.out;
    }
}

// --remember keeps the login in conf.dat as the login window's remember-password box does, so that
// the program's login window opens with it filled in; without it the password is not kept.
TEST_F(KbSyncTest, RememberKeepsTheLoginForTheLoginWindow) {
    // Runs without --remember first, then with it, each in a fresh folder, so a conf.dat left by
    // one pass cannot satisfy the other.
    for (const bool remember : {false, true}) {
        SCOPED_TRACE(remember);
        qvtest::TempDir dir;
        const std::string db = "--db " + ShellQuote(qvtest::MakeFaqDb(dir));
        const ShellRun run = RunKb(m_server.BaseUrl(), dir,
                                   "sync " + db + " --user alice@acme --password alice-pw" + (remember ? " --remember" : ""));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string conf = dir.Read("conf.dat");
        const std::string prefix = "userlist=0::alice@acme::";
        const size_t at = conf.find(prefix);
        if (!remember) {
            EXPECT_EQ(at, std::string::npos) << conf;
            continue;
        }
        ASSERT_NE(at, std::string::npos) << conf;
        const size_t start = at + prefix.size();
        // If the stored value is on the last line with no line end, find_first_of returns npos and
        // npos - start is huge. substr then clamps the length to the end of the text, so the value
        // is still read whole.
        const std::string stored = conf.substr(start, conf.find_first_of("\r\n", start) - start);
        EXPECT_EQ(net::RecallPassword(FromUtf8(stored)), L"alice-pw");
    }
}

// Covers three outcomes. A refused password exits 1 with the server's message on stderr. An
// unreachable server exits 1 and names the URL. A missing --password gives the separate exit code
// 2.
TEST_F(KbSyncTest, RefusalAndTransportFailureExitNonZero) {
    qvtest::TempDir dir;
    const std::string db = "--db " + ShellQuote(qvtest::MakeFaqDb(dir));
    const ShellRun refused = RunKb(m_server.BaseUrl(), dir, "sync " + db + " --user alice@acme --password nope");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("用户名或密码错误"), std::string::npos);

    const ShellRun offline = RunKb("http://127.0.0.1:1", dir, "sync " + db + " --user alice@acme --password alice-pw");
    EXPECT_EQ(offline.exitCode, 1);
    EXPECT_NE(offline.err.find("no reply from the server at http://127.0.0.1:1"), std::string::npos);

    EXPECT_EQ(RunKb(m_server.BaseUrl(), dir, "sync " + db + " --user alice@acme").exitCode, 2);
}

TEST_F(KbSyncTest, FailedDownloadIsReported) {
    // This server answers /answer/list with a 500 error.
    ReferenceServer failing(ReferenceServer::Options{{"/answer/list=500"}, "2026-01-01 08:00:00", false});
    {
        HeadlessDesktop::Reset();
        net::HttpLibrary http;
        ClientMachine seed(failing.BaseUrl());
        ASSERT_EQ(seed.Login(ReferenceServer::kAlice).reply.login, 1);
        ASSERT_EQ(seed.edits.AddCategory(*seed.AddLocalCategory(L"remote")).result, 1);
    }
    qvtest::TempDir dir;
    const std::string db = "--db " + ShellQuote(qvtest::MakeFaqDb(dir));
    const ShellRun run = RunKb(failing.BaseUrl(), dir, "sync " + db + " --user alice@acme --password alice-pw");
    // A failed download makes the whole run exit 1, with the failure reported both in the summary
    // on stdout and on stderr.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("private: download failed"), std::string::npos);
    EXPECT_NE(run.err.find("the download failed"), std::string::npos);
}

TEST_F(KbSyncTest, ADamagedFileIsNotSynchronised) {
    qvtest::TempDir dir;
    const std::string path = qvtest::MakeFaqDb(dir);
    qvtest::MakeFaqDbDamagedInItsAnswers(path, 40, 2000);
    // The file's bytes are saved before the run so the end of the test can prove the refused sync
    // left the file unchanged.
    const std::string before = dir.Read(std::filesystem::path(path).filename().string());
    const ShellRun run =
        RunKb(m_server.BaseUrl(), dir, "sync --db " + ShellQuote(path) + " --user alice@acme --password alice-pw");
    EXPECT_EQ(run.exitCode, 1);
    // A damaged file stops the run before anything is printed to stdout.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(" is damaged and could not be read in full ("), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("): nothing was synchronised\n"), std::string::npos) << run.err;
    // Nobody logged in, nothing was asked of the server, nothing was written.
    EXPECT_EQ(m_server.Trace(), "");
    EXPECT_FALSE(dir.Exists("conf.dat"));
    EXPECT_EQ(dir.Read(std::filesystem::path(path).filename().string()), before);
}

TEST_F(KbSyncTest, ImagesThatDoNotMatchTheirChecksumAreCountedInTheSummary) {
    // The eight-byte PNG signature followed by 2000 filler bytes gives a picture big enough to be
    // stored and checked.
    const std::string picture = "\x89PNG\r\n\x1a\n" + std::string(2000, '\x42');
    std::wstring serverName;
    {
        HeadlessDesktop::Reset();
        net::HttpLibrary http;
        ClientMachine seed(m_server.BaseUrl());
        ASSERT_EQ(seed.Login(ReferenceServer::kAlice).reply.login, 1);
        seed.dir.Write("p.png", picture);
        ASSERT_EQ(seed.images.Fetch(L"C:\\p.png", "", seed.dir.File("p.png")), net::ImageFetch::Present);
        FaqInfo* category = seed.AddLocalCategory(L"图片");
        ASSERT_EQ(seed.edits.AddCategory(*category).result, 1);
        AnswerValues values;
        values.parentId = category->id;
        values.name = L"see picture";
        values.image = L"C:\\p.png";
        FaqInfo* answer = seed.repository.AddAnswer(values);
        ASSERT_EQ(seed.edits.AddAnswer(*answer).result, 1);
        // Keeps the name the server gave the image, because the local copy is named after it.
        serverName = seed.repository.FindAnswer(answer->id)->image;
    }
    // The server lists a checksum its copy of the picture does not have.
    qvtest::ExecSql(m_server.DataDir() + "/server.db", "update answers set imgmd5 = '" + std::string(32, '0') + "'");
    qvtest::TempDir dir;
    const std::string db = "--db " + ShellQuote(qvtest::MakeFaqDb(dir));
    const ShellRun run = RunKb(m_server.BaseUrl(), dir, "sync " + db + " --user alice@acme --password alice-pw");
    // A checksum mismatch is counted in the summary but does not make the run fail.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("private: up to date, public: up to date, uploaded: 0, not uploaded: 0, categories: 1, "
                           "answers: 1\n1 images did not match their checksum and were not stored; the next sync "
                           "fetches them again\n"),
              std::string::npos)
        << run.out;
    // A stored picture would sit under faqdata/images, named by the MD5 hex of the server's image
    // name in UTF-8 plus ".png". Its absence shows the mismatched download was thrown away.
    EXPECT_FALSE(std::filesystem::exists(dir.File("faqdata/images/" + Md5Hex(ToUtf8(serverName)) + ".png")));
}

}  // namespace
}  // namespace nettest
