// `load-answers`: a company's public knowledge, pictures included, from a tab-separated file.
#include "ServerClient.h"

#include "support/TempDir.h"
#include "text/Md5.h"

#include <gtest/gtest.h>

namespace qvtest {
namespace {

// The test treats these bytes only as content to store and serve back, and compares them as they
// are.
const std::string kPicture = "\x89PNG\r\n\x1a\n not really a picture, but bytes the server keeps";

TEST(LoadAnswers, CategoriesAnswersAndPicturesReachTheCompanysAgents) {
    ReferenceServer server;
    TempDir files;
    files.Write("chart.png", kPicture);
    // The file columns are category, question, answer and an optional picture file. It mixes a
    // leading byte sequence, a comment line, a blank line, a CRLF ending and an empty question,
    // and only three of its lines become answers.
    files.Write("answers.tsv",
                "\xEF\xBB\xBF# a comment\n"
                "问候\t你好\t您好，请问有什么可以帮您？\n"
                "\n"
                "售后\t退货\t支持七天无理由退货。\\n流程见下图。\tchart.png\r\n"
                "问候\t\t再见\n");
    std::string output;
    ASSERT_EQ(server.Admin({"load-answers", ReferenceServer::kAdmin.Login(), files.File("answers.tsv")}, &output), 0);
    // Three answers from the three data lines, and two categories, because the category of the
    // first line appears twice.
    EXPECT_EQ(output, "loaded 3 answers in 2 categories\n");

    // An agent of the company sees them in its public list: categories in order of appearance,
    // answers ordered within their category.
    ServerClient client(server.Port());
    // Type 1 with an empty date lists every public row of Alice's company.
    Reply list = client.List(ReferenceServer::kAlice, 1, "");
    ASSERT_EQ(list.Categories().size(), 2u);
    EXPECT_EQ(list.Categories()[0].name, "问候");
    // showOrder follows first appearance in the file: the category of the first line is 1 and the
    // other is 2.
    EXPECT_EQ(list.Categories()[0].showOrder, 1);
    EXPECT_EQ(list.Categories()[1].name, "售后");
    EXPECT_EQ(list.Categories()[1].showOrder, 2);
    ASSERT_EQ(list.Answers().size(), 3u);
    // Finds an answer by its text. On a miss it records a failure and returns a default
    // ListedAnswer, so the later checks fail instead of crashing.
    auto answer = [&list](const std::string& text) {
        for (const ListedAnswer& a : list.Answers()) {
            if (a.text == text) return a;
        }
        ADD_FAILURE() << "no answer " << text;
        return ListedAnswer();
    };
    // The backslash and n written in the file come back as a real line break in the answer text.
    const ListedAnswer pictured = answer("支持七天无理由退货。\n流程见下图。");
    EXPECT_EQ(pictured.categoryId, list.Categories()[1].id);
    EXPECT_EQ(pictured.question, "退货");
    // The picture is stored under the MD5 hex of its bytes, followed by the extension taken from
    // the file name.
    EXPECT_EQ(pictured.img, Md5Hex(kPicture) + ".png");
    EXPECT_EQ(pictured.imgMd5, Md5Hex(kPicture));
    const ListedAnswer last = answer("再见");
    EXPECT_EQ(last.categoryId, list.Categories()[0].id);
    EXPECT_EQ(last.question, "");
    // This is the second answer of the first category, so its order within that category is 2.
    EXPECT_EQ(last.showOrder, 2);
    EXPECT_TRUE(last.img.empty());
    // The picture is served under the name the answer carries.
    auto image = client.GetRaw("/" + pictured.img);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->body, kPicture);
}

// Each case names what is wrong, the login passed to load-answers and the lines that follow a
// valid first line.
TEST(LoadAnswers, ABadFileOrAccountStoresNothing) {
    struct Case {
        const char* what;
        std::string login;
        std::string content;
    };
    const Case cases[] = {
        {"two fields", ReferenceServer::kAdmin.Login(), "问候\t您好\n售后\t只有两个\n"},
        {"empty answer", ReferenceServer::kAdmin.Login(), "问候\t你好\t\n"},
        {"missing picture", ReferenceServer::kAdmin.Login(), "问候\t你好\t您好\tnone.png\n"},
        {"not a picture", ReferenceServer::kAdmin.Login(), "问候\t你好\t您好\tanswers.tsv\n"},
        {"an agent", ReferenceServer::kAlice.Login(), "问候\t你好\t您好\n"},
        {"no such company", "admin@nowhere", "问候\t你好\t您好\n"},
    };
    ReferenceServer server;
    ServerClient client(server.Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir files;
        // A valid line is put in front of each case, so a bad later line must also undo the good
        // first one.
        files.Write("answers.tsv", "问候\t你好\t您好\n" + c.content);
        // A refused load returns exit status 1.
        EXPECT_EQ(server.Admin({"load-answers", c.login, files.File("answers.tsv")}), 1);
        // After every refused load, Alice's public list must still have no categories at all.
        EXPECT_TRUE(client.List(ReferenceServer::kAlice, 1, "").Categories().empty());
    }
    // A path that does not exist is refused in the same way.
    EXPECT_EQ(server.Admin({"load-answers", ReferenceServer::kAdmin.Login(), "/nonexistent/answers.tsv"}), 1);
}

}  // namespace
}  // namespace qvtest
