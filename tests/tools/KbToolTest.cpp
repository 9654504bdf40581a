// quorvin-kb run as a separate process: exit codes, output streams and the files it makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/SQLiteDatabase.h"
#include "support/FaqDbFixture.h"
#include "support/ShellRun.h"
#include "support/TempDir.h"

namespace {

using qvtest::ShellQuote;
using qvtest::ShellRun;

// Runs the tool in `dir` (so that the default faq.db is the directory's) and collects what it wrote.
ShellRun RunTool(const qvtest::TempDir& dir, const std::vector<std::string>& args) {
    // Changing into the directory makes relative paths and the default faq.db resolve there.
    // Quoting every piece passes spaces, tabs, newlines, backslashes and Chinese text to the tool
    // unchanged.
    std::string command = "cd " + ShellQuote(dir.Path()) + " && " + ShellQuote(QV_KB_BINARY);
    for (const std::string& arg : args) {
        command += " " + ShellQuote(arg);
    }
    return qvtest::RunShell(command, dir);
}

// The full column list of T_Faq_Info in order; both a newly created file and an upgraded old one
// must match it exactly.
const std::vector<std::string> kAnswerColumns = {
    "FaqId",     "Name",     "NamePyInfo", "ShortPyInfo", "ParentId",   "ServerId",      "FaqType",
    "ImportantType", "CreateDate", "UpdateDate", "CreateUser", "ShowOrder", "ImageUrl", "remark1",
    "remark2",   "sendcount", "QuestionPyInfo", "QuestionShortPyInfo", "Question"};

// A non-ASCII file name checks that the path reaches the database as given.
TEST(KbToolTest, CreateMakesAnEmptyKnowledgeBase) {
    qvtest::TempDir dir;
    const ShellRun result = RunTool(dir, {"create", "知识库.db"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    sqlw::SQLiteDatabase db(dir.File("知识库.db"));
    EXPECT_EQ(qvtest::TableColumns(db, "T_Faq_Info"), kAnswerColumns);
    EXPECT_FALSE(qvtest::TableColumns(db, "T_Cate_Info").empty());
}

// A refused command exits with 1, writes nothing to standard output and leaves the existing bytes
// untouched.
TEST(KbToolTest, CreateNeverReplacesAFile) {
    qvtest::TempDir dir;
    dir.Write("faq.db", "keep me");
    const ShellRun result = RunTool(dir, {"create", "faq.db"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quorvin-kb: faq.db already exists\n");
    EXPECT_EQ(dir.Read("faq.db"), "keep me");
}

// Each mistake runs in a fresh directory. The cases are a missing or unknown command, a missing or
// extra path, an unknown option, --db without a value, a category id that is not a positive
// number, and --question given to add-category. All must exit with 2, print the usage after a
// one-line message, and create no file.
TEST(KbToolTest, CommandLineMistakesPrintTheUsageAndExitWithTwo) {
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"frobnicate"},
        {"create"},
        {"create", "a.db", "b.db"},
        {"create", "a.db", "--force"},
        {"create", "a.db", "--db"},
        {"add-answer", "x", "text"},
        {"add-answer", "0", "text"},
        {"add-category", "a.db", "--question", "q"},
        {"pinyin"},
    };
    for (const auto& args : mistakes) {
        qvtest::TempDir dir;
        const ShellRun result = RunTool(dir, args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("quorvin-kb: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("\nusage: quorvin-kb COMMAND"), std::string::npos) << result.err;
        EXPECT_FALSE(dir.Exists("a.db"));
    }
}

// Help is not an error: exit 0, nothing on standard error, and each synopsis on its own line
// indented by two spaces.
TEST(KbToolTest, HelpGoesToStandardOutput) {
    qvtest::TempDir dir;
    const ShellRun result = RunTool(dir, {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    for (const char* synopsis : {"create PATH", "list", "search KEYWORD", "pinyin TEXT", "add-category NAME [--public]",
                                 "add-answer CATEGORY_ID TEXT [--question VALUE]"}) {
        EXPECT_NE(result.out.find("\n  " + std::string(synopsis) + "\n"), std::string::npos) << synopsis;
    }
    EXPECT_EQ(result.err, "");
}

// Ids count from 1 in the order of adding. The same category name is accepted once as private and
// once as public.
TEST(KbToolTest, AddedKnowledgeIsListedAndFound) {
    qvtest::TempDir dir;
    ASSERT_EQ(RunTool(dir, {"create", "faq.db"}).exitCode, 0);
    // The default file is faq.db in the current folder; --db names another.
    const ShellRun privateCategory = RunTool(dir, {"add-category", "售后"});
    EXPECT_EQ(privateCategory.out, "1\n") << privateCategory.err;
    const ShellRun publicCategory = RunTool(dir, {"add-category", "售后", "--public", "--db", "faq.db"});
    EXPECT_EQ(publicCategory.out, "2\n") << publicCategory.err;
    const ShellRun first = RunTool(dir, {"add-answer", "1", "您好\t请问\n有什么可以帮您？", "--question", "问候 你好"});
    EXPECT_EQ(first.out, "1\n") << first.err;
    const ShellRun second = RunTool(dir, {"add-answer", "2", "亲，包邮哦 C:\\temp"});
    EXPECT_EQ(second.out, "2\n") << second.err;

    const ShellRun list = RunTool(dir, {"list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // Lines are tab-separated records. Tabs, newlines and backslashes inside a text are written as
    // \t, \n and \\, so each record stays on one line. An answer with no question leaves that
    // field empty, and category 2 is listed before category 1, each followed by its answers.
    EXPECT_EQ(list.out,
              "category\t2\tpublic\t售后\n"
              "answer\t2\t2\t\t亲，包邮哦 C:\\\\temp\n"
              "category\t1\tprivate\t售后\n"
              "answer\t1\t1\t问候 你好\t您好\\t请问\\n有什么可以帮您？\n");
    // "--db PATH" may also stand before the command.
    EXPECT_EQ(RunTool(dir, {"--db", "faq.db", "list"}).out, list.out);

    // Found by the pinyin initials of the question ("wh nh"), and by the text.
    const ShellRun byPinyin = RunTool(dir, {"search", "nh"});
    EXPECT_EQ(byPinyin.exitCode, 0) << byPinyin.err;
    // A search prints a count line, then one line per answer with its id, question and text.
    EXPECT_EQ(byPinyin.out, "搜索[nh]结果：(1)条\n1\t问候 你好\t您好\\t请问\\n有什么可以帮您？\n");
    EXPECT_EQ(RunTool(dir, {"search", "没有"}).out, "搜索[没有]结果：(0)条\n");
}

// The expected order puts the question match (id 2) first, then the text matches with the higher
// sendcount first (20 before 9).
TEST(KbToolTest, SearchPrintsAnswersInResultOrder) {
    qvtest::TempDir dir;
    const std::string path = qvtest::MakeFaqDb(dir);
    qvtest::ExecSql(path, "insert into T_Cate_Info (CateId, Name, CateType) values (1, 'c', 2);"
                          "insert into T_Faq_Info (FaqId, Name, Question, ParentId, FaqType, sendcount) values "
                          "(1, 'refund text', '', 1, 2, 9), (2, 'other', 'refund', 1, 2, 0),"
                          "(3, 'refund again', '', 1, 2, 20)");
    const ShellRun result = RunTool(dir, {"search", "refund"});
    EXPECT_EQ(result.out, "搜索[refund]结果：(3)条\n2\trefund\tother\n3\t\trefund again\n1\t\trefund text\n");
}

// ASCII passes through both lines; only the Chinese characters become syllables or initials.
TEST(KbToolTest, PinyinPrintsTheFullSpellingThenTheInitials) {
    qvtest::TempDir dir;
    const ShellRun result = RunTool(dir, {"pinyin", "你好 ok"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "nihao ok\nnh ok\n");
}

// Every case starts from a fresh faq.db holding one category named '售后'. Each refusal must exit 1
// with exactly one line on standard error, nothing on standard output, faq.db unchanged and
// missing.db never created.
TEST(KbToolTest, RefusedChangesExplainThemselvesInOneLine) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {{"add-category", "售后"}, 1, "quorvin-kb: a private category named '售后' already exists\n"},
        {{"add-answer", "7", "text"}, 1, "quorvin-kb: there is no category 7 in faq.db\n"},
        {{"add-answer", "1", ""}, 1, "quorvin-kb: the answer text is empty\n"},
        {{"add-category", ""}, 1, "quorvin-kb: the category name is empty\n"},
        {{"list", "--db", "missing.db"}, 1, "quorvin-kb: cannot open missing.db: unable to open database file\n"},
        {{"search", "x", "--db", "missing.db"}, 1,
         "quorvin-kb: cannot open missing.db: unable to open database file\n"},
        {{"add-category", "x", "--db", "missing.db"}, 1,
         "quorvin-kb: cannot open missing.db: unable to open database file\n"},
        {{"list", "--db", "empty.db"}, 1,
         "quorvin-kb: empty.db is not a knowledge-base file (T_Cate_Info or T_Faq_Info missing)\n"},
        {{"list", "--db", "junk.db"}, 1, "quorvin-kb: cannot open junk.db: file is not a database\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        qvtest::TempDir dir;
        qvtest::MakeFaqDb(dir);
        qvtest::ExecSql(dir.File("faq.db"), "insert into T_Cate_Info (Name, CateType) values ('售后', 2)");
        // A zero-byte file opens as a database but lacks the two tables. Four kilobytes of 'j' are
        // rejected by SQLite itself.
        dir.Write("empty.db", "");
        dir.Write("junk.db", std::string(4096, 'j'));
        // The file's bytes are kept so that any write, even a failed one, shows up as a
        // difference.
        const std::string before = dir.Read("faq.db");
        const ShellRun result = RunTool(dir, c.args);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(dir.Read("faq.db"), before);
        EXPECT_FALSE(dir.Exists("missing.db"));
    }
}

// The file holds 40 readable categories and 2000 damaged answers. list must print none of what it
// could read, and report the damage in a single line.
TEST(KbToolTest, AFileDamagedFurtherInIsReportedNotListedInPart) {
    qvtest::TempDir dir;
    const std::string path = qvtest::MakeFaqDb(dir);
    // 40 categories still read; the answers do not.
    qvtest::MakeFaqDbDamagedInItsAnswers(path, 40, 2000);

    const ShellRun list = RunTool(dir, {"list"});
    EXPECT_EQ(list.exitCode, 1);
    EXPECT_EQ(list.out, "");
    EXPECT_EQ(list.err.rfind("quorvin-kb: faq.db is damaged and could not be read in full (", 0), 0u) << list.err;
    EXPECT_EQ(std::count(list.err.begin(), list.err.end(), '\n'), 1);
}

// The row is inserted in the old layout before the tool opens the file. The search must find it,
// and the table afterwards must have the current columns.
TEST(KbToolTest, AnOldLayoutFileIsUpgradedOnOpening) {
    qvtest::TempDir dir;
    qvtest::MakeOldLayoutFaqDb(dir);
    qvtest::ExecSql(dir.File("faq.db"), "insert into T_Faq_Info (Name, ParentId) values ('hello', 5)");
    const ShellRun result = RunTool(dir, {"search", "hello"});
    EXPECT_EQ(result.out, "搜索[hello]结果：(1)条\n1\t\thello\n") << result.err;
    sqlw::SQLiteDatabase db(dir.File("faq.db"));
    EXPECT_EQ(qvtest::TableColumns(db, "T_Faq_Info"), kAnswerColumns);
}

#ifdef QV_BUILT_FAQ_DB
// This test runs only when the build defines QV_BUILT_FAQ_DB as the path of the file it produced.
TEST(KbToolTest, TheBuildPlacesAKnowledgeBaseBesideThePrograms) {
    sqlw::SQLiteDatabase db(QV_BUILT_FAQ_DB);
    EXPECT_EQ(qvtest::TableColumns(db, "T_Faq_Info"), kAnswerColumns);
}
#endif

}  // namespace
