// The knowledge base kept twice: rows in faq.db and a tree of nodes in memory, changed together.
#pragma once

#include "store/FaqInfo.h"
#include "store/LoginState.h"
#include "store/SearchIndex.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace sqlw {
class SQLiteDatabase;
class SQLiteException;
}

// Receives the deletion of rows that exist on the server, so that the server can drop them too.
class ServerDeleteSink {
public:
    virtual ~ServerDeleteSink() = default;
    virtual void CategoryDeleted(int serverId, int type) = 0;
    virtual void AnswerDeleted(int serverId, int type) = 0;
};

// Values of a new or changed answer. A show order of -1 leaves the stored order as it is (updates).
struct AnswerValues {
    int parentId = 0;
    int important = 0;
    int serverId = 0;
    int type = kPrivateType;
    int showOrder = 0;
    std::wstring name;
    std::wstring question;
    std::wstring image;
    std::wstring updateDate;
    std::wstring remark;
};

// Values of a new or changed category. New categories take the next show order of their type.
struct CategoryValues {
    int type = kPrivateType;
    int parentId = 0;
    int serverId = 0;
    int showOrder = -1;
    std::wstring name;
    std::wstring updateDate;
};

class FaqRepository {
public:
    // A value bound to a statement parameter.
    using SqlParam = std::variant<int, std::string>;

    // `login` must outlive the repository; it supplies the company and user id stamped on rows.
    explicit FaqRepository(const LoginState& login);
    ~FaqRepository();
    FaqRepository(const FaqRepository&) = delete;
    FaqRepository& operator=(const FaqRepository&) = delete;

    // The connection to work on (not owned; null: every operation reads nothing and writes nothing).
    // It is tuned for whole-table reads (memory-mapped reads, sorting in memory). Give null before
    // the connection is destroyed if the repository outlives it.
    void SetDatabase(sqlw::SQLiteDatabase* database);
    sqlw::SQLiteDatabase* Database() const { return m_db; }
    // The search index of that connection, for FaqSearch; null without a database.
    SearchIndex* Index() const { return m_searchIndex.get(); }
    // Where deletions of uploaded rows are reported (not owned; may be null).
    void SetServerDeleteSink(ServerDeleteSink* sink) { m_deleteSink = sink; }

    // Groups the writes made during its life into one transaction, kept in full when it ends, as if
    // each had been written alone. Nested batches join the outer one.
    class WriteBatch {
    public:
        explicit WriteBatch(FaqRepository& repository);
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;

        // Ends the batch now; false when the database did not keep its writes (they are rolled back).
        // A nested batch leaves the ending to the outer one and answers true.
        bool Commit();
        // Ends the batch keeping none of its writes (a nested one makes the outer batch do so); the
        // caller reloads the tree, which still shows them.
        void Rollback();

    private:
        FaqRepository& m_repository;
        bool m_ended = false;
    };

    // --- the tree -------------------------------------------------------------------------------
    // Rebuilds the tree from the database; node pointers held elsewhere become invalid. False when
    // reading failed part-way (a damaged file): the tree then holds what was read, and LoadError()
    // says why until the next load.
    bool LoadKnowledgeBase();
    const std::string& LoadError() const { return m_loadError; }
    FaqInfo& PublicRoot() { return *m_publicRoot; }
    FaqInfo& PrivateRoot() { return *m_privateRoot; }
    // The root of a type: private for 2, public otherwise.
    FaqInfo& Root(int type) { return type == kPrivateType ? *m_privateRoot : *m_publicRoot; }
    // Answers marked as frequently used, in load order (not owning).
    const std::vector<FaqInfo*>& FrequentlyUsed() const { return m_frequentlyUsed; }
    // Every category by CateId and every answer by FaqId, including answers whose category is missing.
    const std::map<int, FaqInfo*>& Categories() const { return m_categories; }
    const std::map<int, FaqInfo*>& Answers() const { return m_answers; }

    FaqInfo* FindCategory(int cateId) const;
    FaqInfo* FindAnswer(int faqId) const;
    FaqInfo* FindCategoryByServerId(int serverId) const;
    FaqInfo* FindAnswerByServerId(int serverId) const;
    // The first category in CateId order with exactly this name and this type.
    FaqInfo* FindCategoryByName(const std::wstring& name, int type) const;
    bool CategoryNameExists(const std::wstring& name, int type) const;

    // Sorts a category's answers, or a root's categories, by show order (stable).
    void SortAnswers(int cateId);
    void SortCategories(int type);

    // --- writing --------------------------------------------------------------------------------
    // The new node, or null when nothing was inserted (failures are shown in a message box).
    FaqInfo* AddAnswer(const AnswerValues& values);
    // Null also when a category of that name and type exists.
    FaqInfo* AddCategory(const CategoryValues& values);
    // Each returns false when the database refused the change (the node may already have changed).
    bool UpdateCategory(int cateId, const CategoryValues& values);
    bool UpdateAnswer(int faqId, const AnswerValues& values);
    // Stores a new position and clears the update date, so that the next upload sends the order.
    bool SetAnswerOrder(int faqId, int order);
    bool SetCategoryOrder(int cateId, int order);
    // Deletes the category with all its answers, in memory and in the database, loaded or not.
    // True also when nothing was found.
    bool DeleteCategory(int cateId);
    bool DeleteAnswer(int faqId);
    // Empties both tables and the tree.
    void DeleteEverything();

    // One more than the largest show order of that kind and type (1 when there is none); answers
    // are counted over the whole type, not per category.
    int NextShowOrder(FaqKind kind, int type) const;
    // Categories never uploaded, or when there are none, answers never uploaded.
    int CountLocalOnly() const;
    // The newest UpdateDate among uploaded rows of that kind and type; empty when there is none.
    std::wstring LatestUpdate(FaqKind kind, bool privateType) const;
    // The date a download of that type must start from; empty when the local rows are up to date
    // (or there is no database to download into).
    std::wstring DownloadSince(bool privateType, bool force) const;
    // Whether a download or an upload is due, given the download times saved in the settings; never
    // without a database.
    bool NeedsSync(const std::wstring& savedPublicTime, const std::wstring& savedPrivateTime) const;
    // After a login: deletes rows of other companies and private rows of other users; reloads the
    // tree when anything went. Returns the number of rows deleted.
    int RemoveForeignRows();
    // Runs one UTF-8 statement and returns the rows it changed (0 without a database).
    // Throws sqlw::SQLiteException when the statement fails.
    int ExecuteCounting(const std::string& sql);

    // Counts one more sending of the answer (search ranks by it).
    bool CountAnswerSent(int faqId);
    // The server's frequently-used list ("5,7"): marks exactly those answers, in the database and in
    // memory, and makes them the frequently-used list in that order.
    bool ApplyServerShortcuts(const std::wstring& serverIds);
    // The agent's choice of frequently-used answers, by FaqId, in the order given.
    bool SetShortcutAnswers(const std::vector<int>& faqIds);
    // Marks rows as belonging to the logged-in company and user after the server accepted a change.
    // A server id above 0 (after an add) is stored and indexed as well.
    bool StampCategory(int cateId, int newServerId = 0);
    bool StampAnswer(int faqId, int newServerId = 0);
    bool StampAnswersOfCategory(int cateId);

private:
    friend class WriteBatch;

    void ClearTree();
    void LoadCategories();
    void LoadAnswers();
    // Puts an answer under its category (or among the answers without one) and takes ownership.
    FaqInfo* Attach(std::unique_ptr<FaqInfo> answer);
    std::unique_ptr<FaqInfo> Detach(FaqInfo* answer);
    void DropAnswerFromMemory(FaqInfo* answer);
    void RemoveFromFrequentlyUsed(const FaqInfo* answer);
    bool HasDatabase() const;
    // Keeps m_categoriesByName in step with a category's name and type.
    void IndexCategoryName(const FaqInfo& category);
    void UnindexCategoryName(const FaqInfo& category);
    // The show order a new category of `type` takes. Inside a batch, the one after the category
    // this batch added last, as long as nothing else was written since.
    int NextCategoryOrder(int type) const;
    // Sets ImportantType 1 on the rows whose `column` is one of `ids`, after clearing every mark.
    void MarkImportantRows(const char* column, const std::vector<int>& ids);
    void SetFrequentlyUsedList(const std::vector<FaqInfo*>& answers);

    const LoginState& m_login;
    sqlw::SQLiteDatabase* m_db = nullptr;
    ServerDeleteSink* m_deleteSink = nullptr;
    std::unique_ptr<SearchIndex> m_searchIndex;
    int m_batchDepth = 0;
    bool m_batchOpen = false;
    bool m_batchAbandoned = false;  // a batch asked for its writes to be dropped

    std::unique_ptr<FaqInfo> m_publicRoot;
    std::unique_ptr<FaqInfo> m_privateRoot;
    // Owns the answers whose category is not in memory; they are still indexed.
    std::vector<std::unique_ptr<FaqInfo>> m_unplacedAnswers;
    std::vector<FaqInfo*> m_frequentlyUsed;
    std::map<int, FaqInfo*> m_categories;
    std::map<int, FaqInfo*> m_answers;
    std::map<int, FaqInfo*> m_categoriesByServerId;
    std::map<int, FaqInfo*> m_answersByServerId;
    // CateIds by type and name, so that a merge of many categories checks each name in log time.
    std::map<std::pair<int, std::wstring>, std::set<int>> m_categoriesByName;
    // Inside a batch: per type, the order after the last category added and the connection's
    // change count just after that insert (any later write makes the entry stale).
    struct NextOrder {
        int order = 0;
        long long changesAfter = 0;
    };
    std::map<int, NextOrder> m_nextCategoryOrder;
    std::string m_loadError;
};
