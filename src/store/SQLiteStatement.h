// A prepared statement on a SQLiteDatabase, with columns read by their exact name.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "store/SQLiteException.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sqlw {

class SQLiteDatabase;

class SQLiteStatement {
public:
    // `database` must outlive the statement.
    explicit SQLiteStatement(SQLiteDatabase* database);
    virtual ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Prepares the first statement of `sql` (UTF-8).
    void Prepare(const std::string& sql);
    // One step: true when a row is available, false when done; any other result throws.
    bool Run();
    // One step: true on a row; throws on SQLITE_ERROR, SQLITE_BUSY and SQLITE_MISUSE; false otherwise.
    bool FetchRow();
    void Finalize();

    // Parameters are 1-based; the n-th distinct named parameter of the text is index n.
    void BindInteger(int index, int value);
    void BindText(int index, const std::string& text);
    // Binds the text where it lies, without SQLite's own copy: `text` must stay as it is until the
    // statement has run (a long answer's text and pinyin are then not held twice more).
    void BindTextInPlace(int index, const std::string& text);

    // Columns of the current row by exact, case-sensitive name; NULL text reads as "".
    std::string ColumnText(const std::string& name);
    int ColumnInteger(const std::string& name);
    // Columns by 0-based position, for rows read by the hundred thousand. The text stays valid
    // until the next step; NULL reads as "".
    std::string_view ColumnTextAt(int column);
    int ColumnIntegerAt(int column);
    // Whether the column holds an integer within the range of an int (not NULL, a real or a text).
    bool ColumnIsIntAt(int column);

    bool IsPrepared() const { return m_stmt != nullptr; }

private:
    int GetAssignedColumnNumber(const std::string& name);
    // The open connection of the owning database, or null.
    sqlite3* Connection() const;
    // The exception for SQLite result `rc` at `line`, with the connection's message and extended code.
    SQLiteException SQLiteError(int line, int rc) const;

    sqlite3_stmt* m_stmt = nullptr;
    SQLiteDatabase* m_database;
    std::map<std::string, int> m_columns;
    bool m_columnsFresh = false;
};

}  // namespace sqlw
