// What the search reads of every answer row, held in memory and kept equal to the database, so
// that a search is a pass over memory instead of a pass over the file.
#pragma once

#include "store/FaqInfo.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sqlw {
class SQLiteDatabase;
}

class SearchIndex {
public:
    // `database` must stay open while the index is used.
    explicit SearchIndex(sqlw::SQLiteDatabase& database);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Appends the answers matching the UTF-8 keyword, in result order, exactly as the search
    // statements would find them. False when the rows cannot be read; the caller then asks the
    // database itself.
    bool Find(const std::string& keyword, std::vector<std::shared_ptr<const FaqInfo>>& answers);

    // Writers that know what they changed say so, so that only those rows are read again. Any
    // change not reported this way (another statement, another connection) makes the next search
    // read every row again. A writer holds the index from before its statement until it has
    // reported, so that no search falls between the two.
    std::unique_lock<std::mutex> HoldForWrite() { return std::unique_lock<std::mutex>(m_lock); }
    void AnswerWritten(int faqId, int changes);
    void OtherTableWritten(int changes);

    struct Row;

private:
    bool Reload();
    bool RefreshPending();
    bool UpToDate();
    long long TotalChanges() const;
    int DataVersion() const;

    sqlw::SQLiteDatabase& m_db;
    std::vector<Row> m_rows;  // by FaqId, which is the order the table is read in
    bool m_loaded = false;
    long long m_expectedChanges = 0;
    int m_dataVersion = 0;
    std::set<int> m_pending;
    // The synchronisation worker writes through the repository while the agent may still type.
    std::mutex m_lock;
};
