// What the search reads of every answer row, held in memory and kept equal to the database, so that
// a keystroke's search touches a small part of the answers' text instead of every row of the file.
#pragma once

#include "store/FaqInfo.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sqlw {
class SQLiteDatabase;
}
struct sqlite3;
struct sqlite3_stmt;

class SearchIndex {
public:
    // `database` must stay open while the index is used. `tree`, the repository's answers by FaqId,
    // gives the answers a search found; without it the search reads them from their rows.
    explicit SearchIndex(sqlw::SQLiteDatabase& database, const std::map<int, FaqInfo*>* tree = nullptr);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Appends the FaqIds of the answers matching the UTF-8 keyword, in result order, exactly as the
    // search statements would find them. False when the index is not in step with the database
    // (every row is then being read again on a worker), when the rows cannot be read, or when they
    // rank in a way the index does not keep; the caller then asks the database itself.
    bool Find(const std::string& keyword, std::vector<int>& ids);
    // Starts reading every row on a worker unless the index is in step or on its way: after a load,
    // so that the first keystroke finds the index ready.
    void Prepare();
    // Brings the index in step now, on the calling thread (waiting for a worker that is reading);
    // false when the rows cannot be read.
    bool Refresh();
    // The tree's node of an answer; null without a tree or when the tree does not hold it.
    const FaqInfo* TreeAnswer(int faqId) const;

    // Bytes the index holds (text, postings, ranks), for measurements.
    std::size_t MemoryBytes();

    // Every row written on the connection is noted by the connection's update hook (whoever wrote
    // it), and only those rows are read again before the next search. A change the hook cannot
    // see (another connection, emptying a whole table) or too many rows to read one by one make the
    // index read every row again, on a worker.
    void RowWritten(const char* database, const char* table, long long rowId);

    struct Group;
    struct Postings;

private:
    // One row's rank: sendcount, descending, NULL last; SQLite compares integers and reals by value.
    struct Rank {
        bool null = true;
        long double count = 0;
    };
    using Bitmap = std::vector<std::uint64_t>;

    struct Unhooked {};
    // An index that only reads rows (the worker's): no hook, no tree.
    SearchIndex(sqlw::SQLiteDatabase& database, Unhooked);

    // In step with the database, reading every row when that is needed: on this thread with
    // `wait`, otherwise on a worker (false until it is done).
    bool InStep(bool wait);
    // Reads the rows written since the index was last in step; false when every row must be read.
    bool CatchUp();
    // Notes where the connection stands, as the start of reading every row; false (nothing noted)
    // while the connection is inside a transaction, which may yet be rolled back unseen.
    bool MarkStart(bool insideTransactionToo);
    bool StartBuild();
    // Waits for the worker and takes what it read.
    bool TakeBuilt();
    bool Reload();
    void ClearContent();
    bool ReadAll(sqlite3* handle, const std::atomic<bool>* cancel);
    void SwapContent(SearchIndex& other);
    bool RefreshPending(std::vector<long long>& pending);
    void ReadRow(sqlite3_stmt* statement, bool keepOrder, bool posted);
    void RemoveSlot(std::uint32_t slot, bool keepOrder);
    bool RankBefore(std::uint32_t a, std::uint32_t b) const;
    void SortOrder();
    void PlaceInOrder(std::uint32_t slot);
    void TakeOutOfOrder(std::uint32_t slot);
    long long TotalChanges() const;
    int DataVersion() const;

    // Each fills one bitmap of slots per part with the rows found there.
    void MatchFast(const std::string& keyword, Bitmap (&hits)[2]) const;
    void MatchLike(const std::string& pattern, Bitmap (&hits)[2]) const;
    static bool MatchesLike(const Group& group, std::uint32_t slot, const std::vector<std::uint32_t>& pattern);
    // Appends the ids of the rows found, the question part first, each part in rank order.
    void Emit(Bitmap (&hits)[2], std::vector<int>& ids) const;

    sqlw::SQLiteDatabase& m_db;
    const std::map<int, FaqInfo*>* m_tree;
    sqlite3* m_hooked = nullptr;  // the connection whose update hook reaches this index

    // Rows live in slots; a deleted row's slot is used again by the next new row.
    std::vector<int> m_slotFaqId;
    std::vector<bool> m_slotUsed;
    std::vector<std::uint32_t> m_freeSlots;
    std::vector<std::pair<int, std::uint32_t>> m_slotOf;  // FaqId -> slot, sorted by FaqId
    std::vector<Rank> m_rank;
    std::vector<bool> m_unrankableSlot;   // sendcount is a text or a blob, which SQLite sorts above numbers
    int m_unrankable = 0;
    std::vector<std::uint32_t> m_order;   // used slots in result order
    std::vector<int> m_orderFaqId;        // their FaqIds
    std::vector<std::uint32_t> m_rankOf;  // slot -> position in m_order
    static constexpr int kGroups = 4;
    std::unique_ptr<Group> m_groups[kGroups];  // the question's columns, then each column of the text
    std::string m_segment;                // scratch for the row being read

    bool m_loaded = false;

    // Reading every row on a worker: into m_built, which replaces the content when done.
    std::thread m_builder;
    std::unique_ptr<SearchIndex> m_built;
    std::atomic<bool> m_builtOk{false};
    std::atomic<bool> m_builtDone{false};
    std::atomic<bool> m_cancel{false};
    // Total changes of the connection minus the rows its hook reported, when every row was read.
    long long m_changesSeen = 0;
    int m_dataVersion = 0;

    // Written by the hook, on whatever thread writes.
    std::mutex m_noteLock;
    std::vector<long long> m_pending;
    long long m_hookedChanges = 0;
    bool m_overflow = false;

    // Searches and the reading of rows, from whichever thread searches.
    std::mutex m_lock;
};
