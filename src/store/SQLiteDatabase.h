// A connection to an existing SQLite file, opened read-write (never created).
#pragma once

#include <string>

struct sqlite3;

namespace sqlw {

class SQLiteDatabase {
public:
    // How a connection is used. Shared: read-write, by any thread (every call takes the connection's
    // lock). ReadOnlyOneThread: for reading on one thread only, without that lock.
    enum class Access { Shared, ReadOnlyOneThread };

    // Opens `fileName` (UTF-8) at once; throws SQLiteException (site 84) when it cannot.
    explicit SQLiteDatabase(const std::string& fileName, Access access = Access::Shared);
    virtual ~SQLiteDatabase();
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

    // Closes an open connection (throws with site 120 when SQLite refuses); a closed one is left alone.
    void Close();

    // How long a statement waits for another connection's lock on the file before failing busy.
    static constexpr int kBusyTimeoutMs = 5000;
    // Another wait (tests keep theirs short); 0 fails at once.
    void SetBusyTimeout(int milliseconds);

    sqlite3* Handle() const { return m_db; }
    const std::string& FileName() const { return m_fileName; }
    bool IsOpen() const { return m_db != nullptr; }

    // Whether a transaction begun on this connection is open (its writes not yet committed).
    bool InTransaction() const;
    // Rows changed by the last statement, and the last inserted row id.
    int Changes() const;
    long long LastInsertRowId() const;
    // Rows inserted, changed or deleted through this connection since it was opened.
    long long TotalChanges() const;
    // The connection's current error message and extended code.
    std::string ErrorMessage() const;
    int ErrorCode() const;

private:
    sqlite3* m_db = nullptr;
    std::string m_fileName;
};

}  // namespace sqlw
