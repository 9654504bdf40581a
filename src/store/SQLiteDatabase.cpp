// A connection to an existing SQLite file: open read-write without create, close, row counters.
#include "store/SQLiteDatabase.h"

#include <sqlite3.h>

#include "store/SQLiteException.h"

namespace sqlw {

namespace {

// Reports name the source as the Windows build tree sees it; the numbers identify the throwing site.
const char* const kFile = "..\\src\\SQLiteDatabase.cpp";
constexpr int kSiteOpen = 84;
constexpr int kSiteClose = 120;

}  // namespace

SQLiteDatabase::SQLiteDatabase(const std::string& fileName, Access access) {
    // No create flag: the file comes with the installation, and a missing one must fail, not appear
    // empty. A shared connection is serialised because the UI thread and the workers share it.
    sqlite3* db = nullptr;
    const int flags = access == Access::Shared ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX
                                               : SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(fileName.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close(db);  // SQLite hands out a handle even when opening fails
        throw SQLiteException(message, kFile, kSiteOpen, code);
    }
    sqlite3_extended_result_codes(db, 1);
    // The program and the command-line tool write the same file: a write that meets the other's
    // lock waits for it instead of failing at once.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    m_db = db;
    m_fileName = fileName;
}

SQLiteDatabase::~SQLiteDatabase() {
    if (!m_db) {
        return;
    }
    // A statement still alive keeps the plain close from succeeding; the deferred close frees the
    // connection when that statement is finalised instead of leaking it.
    if (sqlite3_close(m_db) != SQLITE_OK) {
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
}

void SQLiteDatabase::Close() {
    if (!m_db) {
        return;
    }
    if (sqlite3_close(m_db) != SQLITE_OK) {
        throw SQLiteException(sqlite3_errmsg(m_db), kFile, kSiteClose, sqlite3_extended_errcode(m_db));
    }
    m_db = nullptr;
    m_fileName.clear();
}

void SQLiteDatabase::SetBusyTimeout(int milliseconds) {
    if (m_db) {
        sqlite3_busy_timeout(m_db, milliseconds);
    }
}

bool SQLiteDatabase::InTransaction() const {
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

int SQLiteDatabase::Changes() const {
    return m_db ? sqlite3_changes(m_db) : 0;
}

long long SQLiteDatabase::TotalChanges() const {
    return m_db ? sqlite3_total_changes(m_db) : 0;
}

long long SQLiteDatabase::LastInsertRowId() const {
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

std::string SQLiteDatabase::ErrorMessage() const {
    return m_db ? sqlite3_errmsg(m_db) : std::string();
}

int SQLiteDatabase::ErrorCode() const {
    return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_OK;
}

}  // namespace sqlw
