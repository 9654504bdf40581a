// Knowledge-base files for tests, built with SQLite directly so that any layout can be made.
#include "support/FaqDbFixture.h"

#include <sqlite3.h>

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
    const std::string schema = kKnowledgeBaseSchema;
    const auto begin = schema.find("CREATE TABLE T_Cate_Info");
    const auto end = schema.find(';', begin);
    if (begin == std::string::npos || end == std::string::npos) {
        throw std::runtime_error("the schema has no T_Cate_Info");
    }
    return schema.substr(begin, end - begin + 1);
}

}  // namespace

std::string MakeFaqDb(const TempDir& dir, const std::string& name) {
    std::string error;
    if (!CreateKnowledgeBaseFile(dir.File(name), error)) {
        throw std::runtime_error(error);
    }
    return dir.File(name);
}

std::string MakeOldLayoutFaqDb(const TempDir& dir, const std::string& name) {
    dir.Write(name, "");
    ExecSql(dir.File(name), CategoryTableOfSchema() + kOldFaqTable);
    return dir.File(name);
}

void ExecSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* message = nullptr;
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    }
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
    return st.FetchRow() ? st.ColumnText("type") : std::string();
}

}  // namespace qvtest
