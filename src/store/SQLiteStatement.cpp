// A prepared statement: prepare, step, bind by position, read columns by exact name.
#include "store/SQLiteStatement.h"

#include <sqlite3.h>

#include <limits>

#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"

namespace sqlw {

namespace {

// Reports name the source as the Windows build tree sees it; the numbers identify the throwing site.
const char* const kFile = "..\\src\\SQLiteStatement.cpp";
constexpr int kSitePrepare = 55;
constexpr int kSiteNoStatement = 58;
constexpr int kSiteRun = 87;
constexpr int kSiteFetchBusy = 112;
constexpr int kSiteFetchError = 119;
constexpr int kSiteFetchMisuse = 122;
constexpr int kSiteColumnNoStatement = 139;
constexpr int kSiteNoDatabase = 145;
constexpr int kSiteBindInteger = 510;
constexpr int kSiteBindText = 523;
constexpr int kSiteColumnName = 1025;

}  // namespace

SQLiteStatement::SQLiteStatement(SQLiteDatabase* database) : m_database(database) {}

SQLiteStatement::~SQLiteStatement() {
    Finalize();
    m_columns.clear();
}

sqlite3* SQLiteStatement::Connection() const {
    return m_database ? m_database->Handle() : nullptr;
}

SQLiteException SQLiteStatement::SQLiteError(int line, int rc) const {
    // The connection's message describes `rc` only when the connection recorded that failure; a call
    // on a missing statement, for one, fails without touching the connection.
    sqlite3* db = Connection();
    // Only the low byte is compared: a plain SQLITE_IOERR (10) still matches a recorded
    // SQLITE_IOERR_READ (266), since 266 & 0xff is 10.
    if (db && (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff)) {
        return SQLiteException(sqlite3_errmsg(db), kFile, line, sqlite3_extended_errcode(db));
    }
    return SQLiteException(sqlite3_errstr(rc), kFile, line, rc);
}

void SQLiteStatement::Prepare(const std::string& sql) {
    // Marks the column map stale, so the first name lookup after this prepare rebuilds it from the
    // new statement's columns instead of reusing the old ones.
    m_columnsFresh = false;
    sqlite3* db = Connection();
    if (!db) {
        throw SQLiteException("database pointer invalid", kFile, kSiteNoDatabase, -1);
    }
    // A statement the caller forgot to finalise would otherwise leak with its locks.
    Finalize();
    // A length of -1 reads the SQL up to its terminating NUL; only the first statement in the text
    // is compiled, and any text after it is ignored.
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &m_stmt, nullptr);
    if (rc != SQLITE_OK) {
        m_stmt = nullptr;
        throw SQLiteError(kSitePrepare, rc);
    }
    // SQLite reports success with no statement when the text holds only whitespace or comments;
    // that case fails here, so later steps never run on a null statement.
    if (!m_stmt) {
        throw SQLiteException("Prepare() SQL statement failed", kFile, kSiteNoStatement, -1);
    }
}

// Meant for statements run once: a select yields only its first row here. Any result other than a
// row or done throws with the connection's message when it has one.
bool SQLiteStatement::Run() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    throw SQLiteError(kSiteRun, rc);
}

bool SQLiteStatement::FetchRow() {
    const int rc = sqlite3_step(m_stmt);
    // The switch uses the primary code, so an extended busy code still lands in the busy case.
    // Busy and misuse get fixed texts; for SQLITE_ERROR the connection's text is kept but the code
    // is reported as plain SQLITE_ERROR.
    switch (rc & 0xff) {
    case SQLITE_ROW:
        return true;
    case SQLITE_DONE:
        return false;
    case SQLITE_BUSY:
        throw SQLiteException("FetchRow() SQLITE_BUSY", kFile, kSiteFetchBusy, SQLITE_BUSY);
    case SQLITE_MISUSE:
        throw SQLiteException("FetchRow() SQLITE_MISUSE", kFile, kSiteFetchMisuse, SQLITE_MISUSE);
    case SQLITE_ERROR: {
        const SQLiteException error = SQLiteError(kSiteFetchError, rc);
        throw SQLiteException(error.Message(), kFile, kSiteFetchError, SQLITE_ERROR);
    }
    default:
        // Any other failure (I/O error, corrupt file, out of memory) would otherwise look like the
        // end of the rows and silently cut a result short.
        throw SQLiteError(kSiteFetchError, rc);
    }
}

// Can be called any number of times; once the statement is gone, a call only marks the column map
// stale.
void SQLiteStatement::Finalize() {
    if (m_stmt) {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
    m_columnsFresh = false;
}

void SQLiteStatement::BindInteger(int index, int value) {
    const int rc = sqlite3_bind_int(m_stmt, index, value);
    if (rc != SQLITE_OK) {
        throw SQLiteError(kSiteBindInteger, rc);
    }
}

void SQLiteStatement::BindText(int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so `text` may change or be destroyed right
    // after the call. The length is given in bytes, so an embedded NUL is kept.
    const int rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) {
        throw SQLiteError(kSiteBindText, rc);
    }
}

void SQLiteStatement::BindTextInPlace(int index, const std::string& text) {
    // SQLITE_STATIC means no copy: `text` must stay alive and unchanged until the parameter is
    // rebound or the statement is finalised.
    const int rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    if (rc != SQLITE_OK) {
        throw SQLiteError(kSiteBindText, rc);
    }
}

std::string SQLiteStatement::ColumnText(const std::string& name) {
    const int column = GetAssignedColumnNumber(name);
    // SQL NULL gives a null pointer and so the empty text, which makes NULL and '' read alike. The
    // byte count is taken after the text so that it measures the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text) {
        return std::string();
    }
    return std::string(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

int SQLiteStatement::ColumnInteger(const std::string& name) {
    return sqlite3_column_int(m_stmt, GetAssignedColumnNumber(name));
}

// The view points into SQLite's memory and lasts only until the next step or the finalising of the
// statement.
std::string_view SQLiteStatement::ColumnTextAt(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!text) {
        return std::string_view();
    }
    return std::string_view(text, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

int SQLiteStatement::ColumnIntegerAt(int column) {
    return sqlite3_column_int(m_stmt, column);
}

// Only a stored integer that fits an int counts. For example, 3000000000 is above 2147483647 and
// gives false, and the text '5' gives false as well.
bool SQLiteStatement::ColumnIsIntAt(int column) {
    if (sqlite3_column_type(m_stmt, column) != SQLITE_INTEGER) {
        return false;
    }
    const sqlite3_int64 value = sqlite3_column_int64(m_stmt, column);
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

int SQLiteStatement::GetAssignedColumnNumber(const std::string& name) {
    if (!m_stmt) {
        throw SQLiteException("empty statement pointer", kFile, kSiteColumnNoStatement, -1);
    }
    // The map is built lazily, once per prepared statement, at the first lookup by name.
    if (!m_columnsFresh) {
        m_columns.clear();
        const int count = sqlite3_column_count(m_stmt);
        for (int i = 0; i < count; ++i) {
            const char* columnName = sqlite3_column_name(m_stmt, i);
            if (columnName) {
                // For example, two columns named Id in a joined select map to the index of the
                // second one.
                m_columns[columnName] = i;  // a later column of the same name wins
            }
        }
        m_columnsFresh = true;
    }
    const auto found = m_columns.find(name);
    // Names must match exactly; an unknown name throws rather than reading some other column.
    if (found == m_columns.end()) {
        throw SQLiteException("GetAssignedColumnNumber() column name '" + name + "' does not exists", kFile,
                              kSiteColumnName, -1);
    }
    return found->second;
}

}  // namespace sqlw
