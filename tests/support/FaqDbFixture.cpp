// Knowledge-base files for tests, built with SQLite directly so that any layout can be made.
#include "support/FaqDbFixture.h"

#include <sqlite3.h>

#include <fstream>
#include <stdexcept>

#include "store/SQLiteStatement.h"
#include "store/Schema.h"

namespace qvtest {

namespace {

// T_Faq_Info as files had it before answers carried the customer's question.
const char* const kOldFaqTable = R"(
CREATE TABLE T_Faq_Info (
    FaqId INTEGER PRIMARY KEY,
    Name text, NamePyInfo text, ShortPyInfo text, ParentId integer, ServerId integer,
    FaqType integer, ImportantType integer DEFAULT 0, CreateDate text, UpdateDate text,
    CreateUser text, ShowOrder integer, ImageUrl text, remark1 text, remark2 text,
    sendcount integer DEFAULT 0
);
)";

// The T_Cate_Info statement of the program's schema.
std::string CategoryTableOfSchema() {
    // The statement is cut out of kKnowledgeBaseSchema rather than written out again, so the
    // old-layout file's T_Cate_Info always matches the program's.
    const std::string schema = kKnowledgeBaseSchema;
    const auto begin = schema.find("CREATE TABLE T_Cate_Info");
    // When begin is npos, find(';', npos) also returns npos, so the one check below covers both a
    // missing statement and a missing semicolon.
    const auto end = schema.find(';', begin);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::runtime_error("the schema has no T_Cate_Info");
    }
    // The length end - begin + 1 keeps the closing semicolon, so kOldFaqTable can follow it as a
    // second statement in one ExecSql.
    return schema.substr(begin, end - begin + 1);
}

}  // namespace

std::string MakeFaqDb(const TempDir& dir, const std::string& name) {
    std::string error;
    // The failure text from CreateKnowledgeBaseFile becomes an exception, so a fixture member
    // initialised with MakeFaqDb fails the test at construction.
    if (!CreateKnowledgeBaseFile(dir.File(name), error)) {
        throw std::runtime_error(error);
    }
    return dir.File(name);
}

std::string MakeOldLayoutFaqDb(const TempDir& dir, const std::string& name) {
    // The empty file must exist first: ExecSql opens with SQLITE_OPEN_READWRITE and no
    // SQLITE_OPEN_CREATE, so a missing path would fail to open.
    dir.Write(name, "");
    ExecSql(dir.File(name), CategoryTableOfSchema() + kOldFaqTable);
    return dir.File(name);
}

void MakeFaqDbDamagedInItsAnswers(const std::string& path, int categories, int answers) {
    // Each recursive CTE counts i from 1 to its bound; answers are spread as 1 + i % categories,
    // so with 3 categories answer 1 goes to category 2 and answer 3 to category 1.
    ExecSql(path, "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                      std::to_string(categories) +
                      ") insert into T_Cate_Info (CateId, Name, CateType) select i, 'category ' || i, 2 from n;"
                      "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
                      std::to_string(answers) +
                      ") insert into T_Faq_Info (FaqId, Name, ParentId, FaqType) "
                      "select i, 'answer text number ' || i, 1 + i % " + std::to_string(categories) + ", 2 from n");
    size_t pageSize = 0;
    size_t offset = 0;
    {
        sqlw::SQLiteDatabase db(path);
        sqlw::SQLiteStatement size(&db);
        size.Prepare("PRAGMA page_size");
        size.FetchRow();
        pageSize = static_cast<size_t>(size.ColumnIntegerAt(0));
        sqlw::SQLiteStatement root(&db);
        root.Prepare("select rootpage from sqlite_master where type = 'table' and name = 'T_Faq_Info'");
        root.FetchRow();
        // Page numbers start at 1, so page p begins at byte (p - 1) * pageSize; with 4096-byte
        // pages and root page 3 the offset is 8192.
        offset = (static_cast<size_t>(root.ColumnIntegerAt(0)) - 1) * pageSize;
    }
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    const std::string garbage(pageSize, '\x7f');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    // An offset of 0 would be page 1, which holds the file header and sqlite_master, so the schema
    // would no longer read; that case, or a failed seek or write, throws.
    if (offset == 0 || !file) {
        throw std::runtime_error("could not damage " + path);
    }
}

void ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK) {
        // The program's own connection may be reading (its search index reads on a worker).
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    }
    // The text is taken before sqlite3_close, since sqlite3_errmsg's string belongs to the
    // connection; exec's own message is preferred, and an open failure falls back to
    // sqlite3_errmsg.
    const std::string error = rc == SQLITE_OK ? "" : message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error("ExecSql on " + path + ": " + error);
    }
}

std::vector<std::string> TableColumns(sqlw::SQLiteDatabase& db, const std::string& table) {
    sqlw::SQLiteStatement st(&db);
    st.Prepare("select name from pragma_table_info(?) order by cid");
    st.BindText(1, table);
    std::vector<std::string> columns;
    while (st.FetchRow()) {
        columns.push_back(st.ColumnText("name"));
    }
    return columns;
}

std::string DeclaredType(sqlw::SQLiteDatabase& db, const std::string& table, const std::string& column) {
    sqlw::SQLiteStatement st(&db);
    st.Prepare("select type from pragma_table_info(?) where name = ?");
    st.BindText(1, table);
    st.BindText(2, column);
    // A column that does not exist yields no row, hence the empty string.
    return st.FetchRow() ? st.ColumnText("type") : std::string();
}

}  // namespace qvtest
