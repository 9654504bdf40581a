// The knowledge-base file made from the schema, and the upgrade of older T_Faq_Info layouts.
#include "store/Schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/Migration.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "support/FaqDbFixture.h"
#include "support/TempDir.h"

namespace {

using qvtest::DeclaredType;
using qvtest::TableColumns;
using Columns = std::vector<std::string>;

// Listed in declaration order, as TableColumns returns them, so the comparisons check order as
// well as names.
const Columns kCategoryColumns = {"CateId",     "Name",       "ParentId",   "ServerId",  "CateType",
                                  "CreateDate", "UpdateDate", "CreateUser", "ShowOrder", "remark2"};
// The T_Faq_Info layout before the question columns. MakeOldLayoutFaqDb must produce exactly these
// columns, which the migration test asserts.
const Columns kOldAnswerColumns = {"FaqId",      "Name",      "NamePyInfo", "ShortPyInfo", "ParentId",
                                   "ServerId",   "FaqType",   "ImportantType", "CreateDate", "UpdateDate",
                                   "CreateUser", "ShowOrder", "ImageUrl",   "remark1",     "remark2",
                                   "sendcount"};

// a is taken by value, so the constant passed in stays unchanged.
Columns Concat(Columns a, const Columns& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The columns that come after the older ones, in this order, both in a fresh file and after
// migration.
const Columns kQuestionColumns = {"QuestionPyInfo", "QuestionShortPyInfo", "Question"};

// Runs one statement and returns the first column of its first row as text.
std::string QueryText(sqlw::SQLiteDatabase& db, const std::string& sql) {
    // Wrapping sql as a scalar subquery names the result v and uses only the first row of the
    // inner query; an inner query with no row gives NULL. sql must therefore be a single select.
    sqlw::SQLiteStatement st(&db);
    st.Prepare("select (" + sql + ") as v");
    return st.FetchRow() ? st.ColumnText("v") : std::string("<no row>");
}

using SchemaTest = qvtest::FaqDbTest;

// A fresh file holds the category columns and the old answer columns followed by the three
// question columns, each declared varchar(100).
TEST_F(SchemaTest, FreshFileHasExactlyTheColumnsTheProgramReads) {
    EXPECT_EQ(TableColumns(m_db, "T_Cate_Info"), kCategoryColumns);
    EXPECT_EQ(TableColumns(m_db, "T_Faq_Info"), Concat(kOldAnswerColumns, kQuestionColumns));
    for (const std::string& column : kQuestionColumns) {
        EXPECT_EQ(DeclaredType(m_db, "T_Faq_Info", column), "varchar(100)") << column;
    }
}

// Neither insert names the key column, so CateId and FaqId are the rowids. sendcount is never
// given, yet it reads 0 and is stored as an integer, so the schema supplies that value.
TEST_F(SchemaTest, InsertsGetTheRowIdAsKeyAndStartUnsent) {
    sqlw::SQLiteStatement st(&m_db);
    st.Prepare("insert into T_Cate_Info (Name, ParentId, ServerId, CateType, createdate, updatedate, CreateUser, "
               "ShowOrder, remark2) values (?, 0, 0, 2, '', '', '', 1, '')");
    st.BindText(1, "售后");
    st.Run();
    st.Finalize();
    const long long cateId = m_db.LastInsertRowId();
    st.Prepare("insert into T_Faq_Info (Name, ParentId, FaqType) values ('您好', ?, 2)");
    st.BindInteger(1, static_cast<int>(cateId));
    st.Run();
    st.Finalize();
    const long long faqId = m_db.LastInsertRowId();

    st.Prepare("select CateId, Name from T_Cate_Info");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnInteger("CateId"), cateId);
    EXPECT_EQ(st.ColumnText("Name"), "售后");
    st.Finalize();
    st.Prepare("select FaqId, ParentId, sendcount, typeof(sendcount) as t from T_Faq_Info");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnInteger("FaqId"), faqId);
    EXPECT_EQ(st.ColumnInteger("ParentId"), cateId);
    EXPECT_EQ(st.ColumnInteger("sendcount"), 0);
    EXPECT_EQ(st.ColumnText("t"), "integer");
}

// The refused call must leave the existing contents untouched and report "already exists".
TEST(CreateKnowledgeBaseFileTest, RefusesAnExistingFileAndLeavesItAlone) {
    qvtest::TempDir dir;
    dir.Write("faq.db", "precious");
    std::string error;
    EXPECT_FALSE(CreateKnowledgeBaseFile(dir.File("faq.db"), error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(dir.Read("faq.db"), "precious");
}

// The missing folder is not created, and the error text names it.
TEST(CreateKnowledgeBaseFileTest, ReportsAFolderThatCannotHoldTheFile) {
    qvtest::TempDir dir;
    std::string error;
    EXPECT_FALSE(CreateKnowledgeBaseFile(dir.File("no-such-folder/faq.db"), error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_FALSE(dir.Exists("no-such-folder"));
}

// A non-ASCII path works both for creating the file and for reopening it.
TEST(CreateKnowledgeBaseFileTest, AcceptsANonAsciiPath) {
    qvtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(CreateKnowledgeBaseFile(dir.File("知识库.db"), error)) << error;
    sqlw::SQLiteDatabase db(dir.File("知识库.db"));
    EXPECT_EQ(TableColumns(db, "T_Cate_Info"), kCategoryColumns);
}

// Both existing rows receive '' in all three new columns rather than NULL.
TEST(MigrationTest, OldLayoutGainsTheQuestionColumnsOnceFilledWithEmptyText) {
    qvtest::TempDir dir;
    const std::string path = qvtest::MakeOldLayoutFaqDb(dir);
    qvtest::ExecSql(path, "insert into T_Faq_Info (Name) values ('a'), ('b')");
    sqlw::SQLiteDatabase db(path);
    ASSERT_EQ(TableColumns(db, "T_Faq_Info"), kOldAnswerColumns);

    MigrateFaqTable(db);
    EXPECT_EQ(TableColumns(db, "T_Faq_Info"), Concat(kOldAnswerColumns, kQuestionColumns));
    for (const std::string& column : kQuestionColumns) {
        EXPECT_EQ(DeclaredType(db, "T_Faq_Info", column), "varchar(100)") << column;
    }
    EXPECT_EQ(QueryText(db, "select count(*) from T_Faq_Info where QuestionPyInfo = '' and "
                            "QuestionShortPyInfo = '' and Question = ''"),
              "2");

    // A second start: the definition now mentions the columns, so nothing is altered (an attempt
    // would fail on the duplicate column).
    const std::string definition = QueryText(db, "select sql from sqlite_master where name = 'T_Faq_Info'");
    // The second run leaves the stored table definition text unchanged.
    EXPECT_NO_THROW(MigrateFaqTable(db));
    EXPECT_EQ(QueryText(db, "select sql from sqlite_master where name = 'T_Faq_Info'"), definition);
}

TEST(MigrationTest, FilesNeedingNoUpgradeAreLeftAsTheyAre) {
    struct Case {
        const char* name;
        const char* tables;
    };
    // Each case must leave every definition in sqlite_master unchanged. Either T_Faq_Info is
    // absent, or its definition already contains "Question" somewhere, even inside another
    // column's name or a comment, which counts as current.
    const Case cases[] = {
        {"no T_Faq_Info at all", "create table T_Cate_Info (CateId integer primary key, Name text);"},
        {"\"Question\" inside another column's name", "create table T_Faq_Info (FaqId integer primary key, "
                                                      "OldQuestionText text);"},
        {"\"Question\" in a comment only", "create table T_Faq_Info (FaqId integer primary key /* Question */);"},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qvtest::TempDir dir;
        dir.Write("faq.db", "");
        // An empty tables string leaves the file as an empty database with no tables.
        if (*c.tables) {
            qvtest::ExecSql(dir.File("faq.db"), c.tables);
        }
        sqlw::SQLiteDatabase db(dir.File("faq.db"));
        // group_concat over no rows gives NULL, which reads as empty text, so the empty-file case
        // compares "" with "".
        const std::string before = QueryText(db, "select group_concat(sql, ';') from sqlite_master");
        EXPECT_NO_THROW(MigrateFaqTable(db));
        EXPECT_EQ(QueryText(db, "select group_concat(sql, ';') from sqlite_master"), before);
    }
}

// The fixture's file already contains the question columns, so nothing is added.
TEST_F(SchemaTest, FreshFileIsAlreadyCurrent) {
    const Columns before = TableColumns(m_db, "T_Faq_Info");
    EXPECT_NO_THROW(MigrateFaqTable(m_db));
    EXPECT_EQ(TableColumns(m_db, "T_Faq_Info"), before);
}

// The constructor accepts the file, but the query on the table list fails, and MigrateFaqTable
// absorbs that failure.
TEST(MigrationTest, UnreadableTableListIsSkippedSilently) {
    qvtest::TempDir dir;
    dir.Write("faq.db", std::string(4096, 'x'));  // not a database: the query itself fails
    sqlw::SQLiteDatabase db(dir.File("faq.db"));
    EXPECT_NO_THROW(MigrateFaqTable(db));
}

TEST(MigrationTest, AFailedAlterPropagatesAndUndoesTheEarlierColumns) {
    // Column names are case-insensitive in SQL but "Question" is searched case-sensitively, so this
    // table looks old, takes QuestionPyInfo and then refuses the duplicate QuestionShortPyInfo.
    qvtest::TempDir dir;
    dir.Write("faq.db", "");
    // The lower-case name hides "Question" from the case-sensitive search, while SQL still treats
    // it as the same column as QuestionShortPyInfo.
    qvtest::ExecSql(dir.File("faq.db"), "create table T_Faq_Info (FaqId integer primary key, questionshortpyinfo text)");
    sqlw::SQLiteDatabase db(dir.File("faq.db"));
    try {
        MigrateFaqTable(db);
        FAIL() << "no exception";
    } catch (const sqlw::SQLiteException& e) {
        EXPECT_NE(e.Message().find("duplicate column name"), std::string::npos) << e.Message();
    }
    // Only the original two columns remain: QuestionPyInfo, added before the failure, was undone
    // with it.
    EXPECT_EQ(TableColumns(db, "T_Faq_Info"), (Columns{"FaqId", "questionshortpyinfo"}));
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_NO_THROW(qvtest::ExecSql(dir.File("faq.db"), "insert into T_Faq_Info (FaqId) values (1)"));
}

}  // namespace
