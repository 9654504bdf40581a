// The database wrapper over a real SQLite file: throwing sites, stepping, binding and column lookup.
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/TempDir.h"

namespace {

using sqlw::SQLiteDatabase;
using sqlw::SQLiteException;
using sqlw::SQLiteStatement;

// Compared verbatim with SQLiteException::File(), so the spelling, separators included, must match
// exactly what the wrapper reports.
const char* const kDatabaseFile = "..\\src\\SQLiteDatabase.cpp";
const char* const kStatementFile = "..\\src\\SQLiteStatement.cpp";

// An empty file is a valid empty database; the wrapper never creates one itself.
class WrapperTest : public ::testing::Test {
protected:
    // Each test starts from a fresh two-row table: row 1 has name 'one' and n 10, and row 2 has a
    // NULL name and n 20. Later tests depend on these exact values; for example, the update test
    // expects Changes() to be 2 and n to become 11.
    void SetUp() override {
        // The file is written empty before it is opened, because opening a missing file throws
        // instead of creating it (see OpeningAMissingFileCreatesNothing).
        m_dir.Write("test.db", "");
        m_db = std::make_unique<SQLiteDatabase>(m_dir.File("test.db"));
        Exec("create table t (id integer primary key, name text, n integer)");
        Exec("insert into t (id, name, n) values (1, 'one', 10), (2, NULL, 20)");
    }

    // Prepares, runs and finalises one statement. The finalise step matters because a statement
    // left prepared makes a later Close() throw. Only the first statement in sql is executed.
    void Exec(const std::string& sql) {
        SQLiteStatement st(m_db.get());
        st.Prepare(sql);
        st.Run();
        st.Finalize();
    }

    qvtest::TempDir m_dir;
    std::unique_ptr<SQLiteDatabase> m_db;
};

// One throwing site. provoke receives a connection to the fixture's file and must throw a
// SQLiteException whose file, line and code match exactly.
struct SiteCase {
    const char* name;
    std::function<void(SQLiteDatabase&)> provoke;
    const char* file;
    int line;
    std::string message;  // exact; empty means "check `messagePart` instead"
    // Substring searched for in Message(); it is used only when message is empty.
    std::string messagePart;
    int code;
};

TEST_F(WrapperTest, EachSiteReportsItsFileLineMessageAndCode) {
    // Each entry runs against a new connection opened in the loop below. Cases that close it, lock
    // the file or leave statements prepared therefore start from the same state as the others.
    const SiteCase cases[] = {
        {"open a missing file",
         [](SQLiteDatabase&) { SQLiteDatabase missing("/nonexistent-dir/none.db"); }, kDatabaseFile,
         84, "unable to open database file", "", 14},
        {"close with a statement still prepared",
         [](SQLiteDatabase& db) {
             // The statement is still prepared when Close() is called, which is what makes the
             // close fail with code 5.
             SQLiteStatement st(&db);
             st.Prepare("select * from t");
             db.Close();
         },
         kDatabaseFile, 120, "", "unable to close", 5},
        {"prepare invalid SQL",
         [](SQLiteDatabase& db) { SQLiteStatement(&db).Prepare("selec * from t"); }, kStatementFile, 55,
         "near \"selec\": syntax error", "", 1},
        {"prepare on an unknown table",
         [](SQLiteDatabase& db) { SQLiteStatement(&db).Prepare("select * from missing"); },
         kStatementFile, 55, "no such table: missing", "", 1},
        {"prepare empty text", [](SQLiteDatabase& db) { SQLiteStatement(&db).Prepare(""); },
         kStatementFile, 58, "Prepare() SQL statement failed", "", -1},
        {"prepare blanks and a comment",
         [](SQLiteDatabase& db) { SQLiteStatement(&db).Prepare("  \n -- nothing\n"); }, kStatementFile,
         58, "Prepare() SQL statement failed", "", -1},
        {"prepare without a database",
         [](SQLiteDatabase&) { SQLiteStatement(nullptr).Prepare("select 1"); }, kStatementFile, 145,
         "database pointer invalid", "", -1},
        {"prepare on a closed database",
         [](SQLiteDatabase& db) {
             // After Close() the object has no connection, so Prepare() reports the same error as
             // a null database pointer.
             db.Close();
             SQLiteStatement(&db).Prepare("select 1");
         },
         kStatementFile, 145, "database pointer invalid", "", -1},
        {"run a duplicate key insert",
         [](SQLiteDatabase& db) {
             // Row 1 already exists in the fixture, so Run() fails on the primary key and reports
             // the extended constraint code.
             SQLiteStatement st(&db);
             st.Prepare("insert into t (id) values (1)");
             st.Run();
         },
         kStatementFile, 87, "UNIQUE constraint failed: t.id", "", 1555 /* extended: primary key */},
        {"fetch while another connection holds the lock",
         [](SQLiteDatabase& db) {
             // st is prepared before the second connection takes its exclusive lock, so only the
             // fetch itself meets SQLITE_BUSY.
             SQLiteStatement st(&db);
             st.Prepare("select * from t");
             SQLiteDatabase other(db.FileName());
             SQLiteStatement lock(&other);
             lock.Prepare("begin exclusive");
             lock.Run();
             st.FetchRow();
         },
         kStatementFile, 112, "FetchRow() SQLITE_BUSY", "", 5},
        {"fetch a row whose computation fails",
         [](SQLiteDatabase& db) {
             // The smallest 64-bit integer has no positive counterpart, so abs() fails while the
             // row is being computed. FetchRow() then passes on SQLite's own message with code 1.
             SQLiteStatement st(&db);
             st.Prepare("select abs(-9223372036854775807 - 1)");
             st.FetchRow();
         },
         kStatementFile, 119, "integer overflow", "", 1},
        {"fetch without a statement", [](SQLiteDatabase& db) { SQLiteStatement(&db).FetchRow(); },
         kStatementFile, 122, "FetchRow() SQLITE_MISUSE", "", 21},
        {"fetch after finalising",
         [](SQLiteDatabase& db) {
             // After Finalize() the object holds no statement, so FetchRow() fails just as it does
             // on an object that was never prepared.
             SQLiteStatement st(&db);
             st.Prepare("select * from t");
             st.Finalize();
             st.FetchRow();
         },
         kStatementFile, 122, "FetchRow() SQLITE_MISUSE", "", 21},
        {"column without a statement",
         [](SQLiteDatabase& db) { SQLiteStatement(&db).ColumnText("name"); }, kStatementFile, 139,
         "empty statement pointer", "", -1},
        {"bind an integer beyond the parameters",
         [](SQLiteDatabase& db) {
             // @Id is the only parameter, so index 2 is out of range and SQLite rejects the bind
             // with code 25.
             SQLiteStatement st(&db);
             st.Prepare("select * from t where id = @Id");
             st.BindInteger(2, 5);
         },
         kStatementFile, 510, "column index out of range", "", 25},
        {"bind text at index 0",
         [](SQLiteDatabase& db) {
             // Parameter indexes start at 1, so index 0 is out of range even though one parameter
             // exists.
             SQLiteStatement st(&db);
             st.Prepare("select * from t where name = ?");
             st.BindText(0, "x");
         },
         kStatementFile, 523, "column index out of range", "", 25},
        {"column name in other letter case",
         [](SQLiteDatabase& db) {
             // Column lookup by name is case-sensitive: "Name" does not match the result column
             // "name".
             SQLiteStatement st(&db);
             st.Prepare("select id, name from t");
             st.FetchRow();
             st.ColumnText("Name");
         },
         kStatementFile, 1025, "GetAssignedColumnNumber() column name 'Name' does not exists", "", -1},
        {"column not in the result",
         [](SQLiteDatabase& db) {
             // n is a column of the table but not of this result, and lookup only sees result
             // columns.
             SQLiteStatement st(&db);
             st.Prepare("select id from t");
             st.FetchRow();
             st.ColumnInteger("n");
         },
         kStatementFile, 1025, "GetAssignedColumnNumber() column name 'n' does not exists", "", -1},
    };
    // SCOPED_TRACE tags every failure with the case name. ADD_FAILURE is used rather than FAIL so
    // that one failing case does not stop the remaining ones.
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.name);
        SQLiteDatabase db(m_db->FileName());
        try {
            c.provoke(db);
            ADD_FAILURE() << "no exception";
        } catch (const SQLiteException& e) {
            EXPECT_EQ(e.File(), c.file);
            EXPECT_EQ(e.Line(), c.line);
            if (c.message.empty()) {
                // The full message is streamed so that a mismatch shows what was actually
                // reported.
                EXPECT_NE(e.Message().find(c.messagePart), std::string::npos) << e.Message();
            } else {
                EXPECT_EQ(e.Message(), c.message);
            }
            EXPECT_EQ(e.Code(), c.code);
        }
    }
}

// The constructor throws rather than creating the file, and the file still does not exist
// afterwards.
TEST(SQLiteDatabaseTest, OpeningAMissingFileCreatesNothing) {
    qvtest::TempDir dir;
    EXPECT_THROW(SQLiteDatabase db(dir.File("faq.db")), SQLiteException);
    EXPECT_FALSE(dir.Exists("faq.db"));
}

TEST(SQLiteDatabaseTest, AFileThatIsNoDatabaseFailsAtTheFirstStatement) {
    qvtest::TempDir dir;
    // 4096 bytes of 'x' are not a database, yet the constructor succeeds; the failure only appears
    // when the first statement is prepared, with SQLITE_NOTADB.
    dir.Write("faq.db", std::string(4096, 'x'));
    SQLiteDatabase db(dir.File("faq.db"));
    SQLiteStatement st(&db);
    try {
        st.Prepare("select * from sqlite_master");
        FAIL() << "no exception";
    } catch (const SQLiteException& e) {
        EXPECT_EQ(e.Line(), 55);
        EXPECT_EQ(e.Code(), 26);  // SQLITE_NOTADB
    }
}

// Close() empties FileName(), and a second Close() on the already closed connection does not
// throw.
TEST_F(WrapperTest, CloseClearsTheConnectionAndMayBeRepeated) {
    const std::string name = m_dir.File("test.db");
    EXPECT_EQ(m_db->FileName(), name);
    m_db->Close();
    EXPECT_FALSE(m_db->IsOpen());
    EXPECT_EQ(m_db->FileName(), "");
    EXPECT_NO_THROW(m_db->Close());
}

// A close refused because of a prepared statement leaves the connection open and the statement
// still fetchable. Once the statement is finalised, the close succeeds.
TEST_F(WrapperTest, AFailedCloseKeepsTheConnectionUsable) {
    SQLiteStatement st(m_db.get());
    st.Prepare("select * from t");
    EXPECT_THROW(m_db->Close(), SQLiteException);
    ASSERT_TRUE(m_db->IsOpen());
    EXPECT_TRUE(st.FetchRow());
    st.Finalize();
    m_db->Close();
    EXPECT_FALSE(m_db->IsOpen());
}

// Run() returns true only when the statement produced a row. For the select, row 1 is already
// current after Run(), so the two FetchRow() calls move to rows 2 and 3 and the third returns
// false.
TEST_F(WrapperTest, RunReportsWhetherARowIsAvailable) {
    SQLiteStatement st(m_db.get());
    st.Prepare("update t set n = n + 1");
    EXPECT_FALSE(st.Run());
    EXPECT_EQ(m_db->Changes(), 2);
    st.Finalize();

    st.Prepare("insert into t (name, n) values ('three', 30)");
    EXPECT_FALSE(st.Run());
    // The inserted row gets rowid 3 because the fixture used ids 1 and 2 and id is the integer
    // primary key.
    EXPECT_EQ(m_db->LastInsertRowId(), 3);
    st.Finalize();

    st.Prepare("select id, n from t order by id");
    EXPECT_TRUE(st.Run());
    EXPECT_EQ(st.ColumnInteger("id"), 1);
    EXPECT_EQ(st.ColumnInteger("n"), 11);
    EXPECT_TRUE(st.FetchRow());
    EXPECT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnInteger("id"), 3);
    EXPECT_FALSE(st.FetchRow());
}

TEST_F(WrapperTest, OnlyTheFirstStatementOfATextIsPrepared) {
    // Only the first delete runs, so row 2 survives as the only row.
    Exec("delete from t where id = 1; delete from t where id = 2");
    SQLiteStatement st(m_db.get());
    st.Prepare("select id from t");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnInteger("id"), 2);
}

TEST_F(WrapperTest, NullTextReadsAsEmptyAndTextKeepsItsBytes) {
    // The 14-byte value holds multibyte UTF-8 and an embedded zero byte. It is compared whole, so
    // a bind or read that stopped at the zero byte would fail the check.
    const std::string stored = std::string("中文 \xE2\x80\x94 a", 12) + std::string(1, '\0') + "b";
    SQLiteStatement st(m_db.get());
    st.Prepare("update t set name = @Name where id = @Id");
    // @Name and @Id are bound by position, 1 and 2, in their order of appearance.
    st.BindText(1, stored);
    st.BindInteger(2, 1);
    st.Run();
    st.Finalize();

    st.Prepare("select id, name from t order by id");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnText("name"), stored);
    ASSERT_TRUE(st.FetchRow());
    // Row 2's name is NULL and reads back as an empty string.
    EXPECT_EQ(st.ColumnText("name"), "");
}

TEST_F(WrapperTest, BoundTextIsCopiedAtOnce) {
    std::string name = "first";
    SQLiteStatement st(m_db.get());
    st.Prepare("insert into t (name) values (?)");
    st.BindText(1, name);
    // The change made after BindText() does not reach the stored row, so the text is copied when
    // it is bound.
    name[0] = 'X';
    st.Run();
    st.Finalize();
    // The inserted row took the next rowid, 3, after fixture rows 1 and 2.
    st.Prepare("select name from t where id = 3");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnText("name"), "first");
}

TEST_F(WrapperTest, NamedParametersAreNumberedByFirstAppearance) {
    SQLiteStatement st(m_db.get());
    // @N appears twice but counts as one parameter, so @Name is 1 and @N is 2, and the id becomes
    // 7 + 10 = 17.
    st.Prepare("insert into t (name, n, id) values (@Name, @N, @N + 10)");
    st.BindText(1, "x");
    st.BindInteger(2, 7);
    st.Run();
    st.Finalize();
    st.Prepare("select id, name, n from t where id = 17");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnText("name"), "x");
    EXPECT_EQ(st.ColumnInteger("n"), 7);
}

TEST_F(WrapperTest, ColumnNamesFollowTheCurrentStatement) {
    SQLiteStatement st(m_db.get());
    st.Prepare("select id, name from t where id = 1");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnText("name"), "one");
    st.Finalize();

    // Reusing the object: the column map must be rebuilt, so "name" now sits at index 0.
    st.Prepare("select name, id, n as name2, 5 as dup, 6 as dup from t where id = 1");
    ASSERT_TRUE(st.FetchRow());
    EXPECT_EQ(st.ColumnText("name"), "one");
    // "name2" is found separately from "name", so lookup matches whole names only.
    EXPECT_EQ(st.ColumnInteger("name2"), 10);
    EXPECT_EQ(st.ColumnInteger("dup"), 6);  // the later of two equal names
}

// Prepare() on an object that already holds a statement releases the old one; otherwise the final
// Close() would throw.
TEST_F(WrapperTest, PreparingAgainWithoutFinalizingReleasesTheOldStatement) {
    SQLiteStatement st(m_db.get());
    st.Prepare("select * from t");
    st.Prepare("select * from t where id = 2");
    ASSERT_TRUE(st.FetchRow());
    st.Finalize();
    EXPECT_NO_THROW(m_db->Close());  // a leaked statement would keep the close from succeeding
}

TEST_F(WrapperTest, FetchRowThrowsOnFailuresOtherThanTheNamedOnes) {
    // A constraint failure is not "no more rows": reporting it as the end would hide the failure.
    SQLiteStatement st(m_db.get());
    // Row 2 exists, so the insert fails on its first step inside FetchRow(), which throws with the
    // extended primary-key code instead of returning false.
    st.Prepare("insert into t (id) values (2)");
    try {
        st.FetchRow();
        FAIL() << "no exception";
    } catch (const SQLiteException& e) {
        EXPECT_EQ(e.Line(), 119);
        EXPECT_EQ(e.Code(), 1555);
    }
}

// Describe() writes the file, line and message on three labelled lines and leaves out the code.
// Print() writes exactly that text to stderr.
TEST(SQLiteExceptionTest, DescribeAndPrintFormat) {
    const SQLiteException e("no such table: x", "..\\src\\SQLiteStatement.cpp", 55, 1);
    EXPECT_EQ(e.Describe(), "file: ..\\src\\SQLiteStatement.cpp\nline number: 55\nerror: no such table: x\n");
    testing::internal::CaptureStderr();
    e.Print();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), e.Describe());
}

}  // namespace
