// quorvin-kb run as a separate process: exit codes, output streams and the files it makes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "store/SQLiteDatabase.h"
#include "support/FaqDbFixture.h"
#include "support/TempDir.h"

namespace {

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs the tool in `dir` (so that the default faq.db is the directory's) and collects what it wrote.
ToolResult RunTool(const qvtest::TempDir& dir, const std::vector<std::string>& args) {
    std::string command = "cd " + ShellQuote(dir.Path()) + " && " + ShellQuote(QV_KB_BINARY);
    for (const std::string& arg : args) {
        command += " " + ShellQuote(arg);
    }
    command += " >" + ShellQuote(dir.File(".out")) + " 2>" + ShellQuote(dir.File(".err"));
    const int status = std::system(command.c_str());
    ToolResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = dir.Read(".out");
    result.err = dir.Read(".err");
    return result;
}

const std::vector<std::string> kAnswerColumns = {
    "FaqId",     "Name",     "NamePyInfo", "ShortPyInfo", "ParentId",   "ServerId",      "FaqType",
    "ImportantType", "CreateDate", "UpdateDate", "CreateUser", "ShowOrder", "ImageUrl", "remark1",
    "remark2",   "sendcount", "QuestionPyInfo", "QuestionShortPyInfo", "Question"};

TEST(KbToolTest, CreateMakesAnEmptyKnowledgeBase) {
    qvtest::TempDir dir;
    const ToolResult result = RunTool(dir, {"create", "知识库.db"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    sqlw::SQLiteDatabase db(dir.File("知识库.db"));
    EXPECT_EQ(qvtest::TableColumns(db, "T_Faq_Info"), kAnswerColumns);
    EXPECT_FALSE(qvtest::TableColumns(db, "T_Cate_Info").empty());
}

TEST(KbToolTest, CreateNeverReplacesAFile) {
    qvtest::TempDir dir;
    dir.Write("faq.db", "keep me");
    const ToolResult result = RunTool(dir, {"create", "faq.db"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "quorvin-kb: faq.db already exists\n");
    EXPECT_EQ(dir.Read("faq.db"), "keep me");
}

TEST(KbToolTest, CommandLineMistakesPrintTheUsageAndExitWithTwo) {
    const std::vector<std::vector<std::string>> mistakes = {
        {},
        {"frobnicate"},
        {"create"},
        {"create", "a.db", "b.db"},
        {"create", "a.db", "--force"},
        {"create", "a.db", "--db"},
    };
    for (const auto& args : mistakes) {
        qvtest::TempDir dir;
        const ToolResult result = RunTool(dir, args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("quorvin-kb: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find("\nusage: quorvin-kb COMMAND"), std::string::npos) << result.err;
        EXPECT_FALSE(dir.Exists("a.db"));
    }
}

TEST(KbToolTest, HelpGoesToStandardOutput) {
    qvtest::TempDir dir;
    const ToolResult result = RunTool(dir, {"--help"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.out.find("create PATH"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
}

#ifdef QV_BUILT_FAQ_DB
TEST(KbToolTest, TheBuildPlacesAKnowledgeBaseBesideThePrograms) {
    sqlw::SQLiteDatabase db(QV_BUILT_FAQ_DB);
    EXPECT_EQ(qvtest::TableColumns(db, "T_Faq_Info"), kAnswerColumns);
}
#endif

}  // namespace
