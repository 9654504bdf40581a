// The knowledge-base repository: rows in faq.db and the in-memory tree, changed together.
#include "store/FaqRepository.h"

#include "platform/MessageBox.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "text/Dates.h"
#include "text/Encoding.h"
#include "text/Pinyin.h"

#include <algorithm>
#include <cwchar>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <unordered_set>
#include <utility>
#include <variant>

namespace {

using sqlw::SQLiteException;
using sqlw::SQLiteStatement;
using Param = FaqRepository::SqlParam;

const wchar_t* const kPublicRootName = L" 公共分类";
const wchar_t* const kPrivateRootName = L"个人分类";
// DownloadSince returns this when no uploaded row carries a date, so the download covers
// everything.
const wchar_t* const kNoDate = L"1970-01-01 01:01:01";
// Ids per statement when a list of ids is bound; far below SQLite's limit on parameters.
constexpr size_t kIdsPerStatement = 500;

// Runs one statement with its parameters bound in order and returns the rows it changed.
template <class Params>
int ExecuteWith(sqlw::SQLiteDatabase& db, const std::string& sql, const Params& params) {
    // SQLite numbers parameters from 1, so the index is incremented before each bind.
    SQLiteStatement statement(&db);
    statement.Prepare(sql);
    int index = 0;
    for (const Param& param : params) {
        ++index;
        // A parameter is either an int or UTF-8 text; anything that is not an int is bound as
        // text.
        if (const int* value = std::get_if<int>(&param)) {
            statement.BindInteger(index, *value);
        } else {
            // The parameters outlive the statement, which is finalised before they go.
            statement.BindTextInPlace(index, std::get<std::string>(param));
        }
    }
    // The statement is finalised before Changes is read, so the count belongs to this completed
    // statement.
    statement.Run();
    statement.Finalize();
    return db.Changes();
}

// The values are bound from where the list holds them: a long answer's texts are not copied once
// more into a vector first.
int Execute(sqlw::SQLiteDatabase& db, const std::string& sql, std::initializer_list<Param> params = {}) {
    // Texts moved into the braced list are bound from there without another copy.
    return ExecuteWith(db, sql, params);
}

int Execute(sqlw::SQLiteDatabase& db, const std::string& sql, const std::vector<Param>& params) {
    return ExecuteWith(db, sql, params);
}

// The named column of the first row; `fallback` when there is no row.
std::string FirstText(sqlw::SQLiteDatabase& db, const std::string& sql, const std::string& column) {
    // Returns an empty string when the query yields no row.
    SQLiteStatement statement(&db);
    statement.Prepare(sql);
    return statement.FetchRow() ? statement.ColumnText(column) : std::string();
}

int FirstInteger(sqlw::SQLiteDatabase& db, const std::string& sql, const std::string& column) {
    SQLiteStatement statement(&db);
    statement.Prepare(sql);
    // Returns 0 when the query yields no row.
    return statement.FetchRow() ? statement.ColumnInteger(column) : 0;
}

// Both pinyin texts as stored: UTF-8, like every text in the database.
struct Pinyin {
    std::string full;
    std::string initials;
};

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The pinyin comes out in the ANSI code page; only the lü and nü spellings ever leave ASCII.
std::string AnsiToUtf8(std::string text) {
    // ASCII text has the same bytes in ANSI and in UTF-8, so it is passed through by move, which
    // skips two conversions.
    return IsAscii(text) ? std::move(text) : ToUtf8(FromAnsi(text));
}

Pinyin PinyinOf(const std::wstring& text) {
    std::string initials;
    // GetPinyin takes ANSI text, returns the full spelling and fills `initials` through its second
    // argument.
    std::string full = GetPinyin(ToAnsi(text), initials);
    return Pinyin{AnsiToUtf8(std::move(full)), AnsiToUtf8(std::move(initials))};
}

// A root has id 0 and is never put in m_categories. It only owns the categories of one type.
std::unique_ptr<FaqInfo> MakeRoot(int type, const wchar_t* name) {
    auto root = std::make_unique<FaqInfo>();
    root->kind = FaqKind::Category;
    root->type = type;
    root->name = name;
    return root;
}

// Takes `node` out of `owners` and hands over its ownership; null when it is not there.
std::unique_ptr<FaqInfo> Unlink(std::vector<std::unique_ptr<FaqInfo>>& owners, const FaqInfo* node) {
    // A linear search that compares pointers, so its cost grows with the number of siblings.
    const auto it = std::find_if(owners.begin(), owners.end(),
                                 [node](const std::unique_ptr<FaqInfo>& owned) { return owned.get() == node; });
    if (it == owners.end()) {
        return nullptr;
    }
    // The pointer is moved out before erase, so erasing destroys only the emptied slot and not the
    // node.
    std::unique_ptr<FaqInfo> owned = std::move(*it);
    owners.erase(it);
    return owned;
}

// The entry is erased only while it still points at this node, so an entry that another node with
// the same key has taken over is left in place.
void EraseIndexEntry(std::map<int, FaqInfo*>& index, int key, const FaqInfo* node) {
    const auto it = index.find(key);
    if (it != index.end() && it->second == node) {
        index.erase(it);
    }
}

// Ids of a comma-separated list: each piece read as a number; pieces that are not above 0 are left out.
std::vector<int> ParseIdList(const std::wstring& text) {
    // Example: "12,,x,7" gives 12 and 7, because the empty piece and "x" read as 0. With `<=`, a
    // piece after a final comma is still read; the loop ends when start passes the size. Empty
    // text yields one empty piece and no ids.
    std::vector<int> ids;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L',', start);
        if (end == std::wstring::npos) {
            end = text.size();
        }
        const std::wstring piece = text.substr(start, end - start);
        const long value = std::wcstol(piece.c_str(), nullptr, 10);
        if (value > 0 && value <= 0x7fffffff) {
            ids.push_back(static_cast<int>(value));
        }
        start = end + 1;
    }
    return ids;
}

// Failed inserts are the only failures the agent is told about.
void ShowInsertFailure(const SQLiteException& error, const std::wstring& caption) {
    // The error is printed to the console first, then shown to the agent in a blocking box.
    std::cerr << "\nException Occured" << std::endl;
    error.Print();
    platform::ShowMessageBox(platform::kNoWindow, FromUtf8(error.Describe()), caption, platform::MsgIcon::Error);
}

std::string Text(const std::wstring& text) {
    return ToUtf8(text);
}

// The index and the load read every answer row: reading the file through a memory map spares a
// copy of every page, and sorting in memory spares temporary files.
void TuneForWholeTableReads(sqlw::SQLiteDatabase& db) {
    // 64 MiB in 32-bit builds and 256 MiB in 64-bit builds.
    const std::string mapBytes = sizeof(void*) == 4 ? "67108864" : "268435456";
    for (const std::string& pragma : {"PRAGMA mmap_size = " + mapBytes, std::string("PRAGMA temp_store = MEMORY")}) {
        try {
            SQLiteStatement statement(&db);
            statement.Prepare(pragma);
            statement.FetchRow();
        } catch (const SQLiteException&) {
            // Only slower without it.
        }
    }
}

// Whether `a` comes before `b` in "order by ParentId,ShowOrder" when both are integers.
bool PlacedBefore(const FaqInfo* a, const FaqInfo* b) {
    // Orders by ParentId, then by ShowOrder within the same ParentId; equal pairs count as neither
    // before the other, so stable_sort keeps them in table order.
    return a->parentId != b->parentId ? a->parentId < b->parentId : a->showOrder < b->showOrder;
}

}  // namespace

// Both roots exist from construction, so the tree can be read before any database is set.
FaqRepository::FaqRepository(const LoginState& login)
    : m_login(login),
      m_publicRoot(MakeRoot(kPublicType, kPublicRootName)),
      m_privateRoot(MakeRoot(kPrivateType, kPrivateRootName)) {}

FaqRepository::~FaqRepository() = default;

void FaqRepository::SetDatabase(sqlw::SQLiteDatabase* database) {
    // The old index is dropped before the check, so a null or closed database leaves no index
    // bound to the previous connection. The tree is not reloaded here; LoadKnowledgeBase has to
    // follow.
    m_db = database;
    m_searchIndex.reset();
    if (!HasDatabase()) {
        return;
    }
    // The index keeps a pointer to m_answers and reads the answers through it.
    m_searchIndex = std::make_unique<SearchIndex>(*m_db, &m_answers);
    TuneForWholeTableReads(*m_db);
}

bool FaqRepository::HasDatabase() const {
    // Every method that touches the file checks this first, so no SQL runs on a null or closed
    // connection.
    return m_db && m_db->IsOpen();
}

// --- batches ------------------------------------------------------------------------------------

FaqRepository::WriteBatch::WriteBatch(FaqRepository& repository) : m_repository(repository) {
    // Only the outermost batch begins a transaction. The depth is counted even without a database,
    // so the decrement in Commit stays balanced.
    if (m_repository.m_batchDepth++ > 0 || !m_repository.HasDatabase()) {
        return;
    }
    try {
        Execute(*m_repository.m_db, "BEGIN");
        // Set only when BEGIN succeeded, so Commit ends only a transaction that actually exists.
        m_repository.m_batchOpen = true;
    } catch (const SQLiteException& error) {
        // The writes still happen, each in its own transaction.
        error.Print();
    }
}

// Leaving the scope without an explicit call commits.
FaqRepository::WriteBatch::~WriteBatch() {
    if (!m_ended) {
        Commit();
    }
}

bool FaqRepository::WriteBatch::Commit() {
    // A second call is a no-op that returns true.
    if (m_ended) {
        return true;
    }
    m_ended = true;
    FaqRepository& repository = m_repository;
    // An inner batch ends without touching the transaction. An inner Rollback has only set
    // m_batchAbandoned, and the outermost Commit turns that flag into a ROLLBACK.
    if (--repository.m_batchDepth > 0) {
        return true;
    }
    // The cached category orders are valid only inside a batch.
    repository.m_nextCategoryOrder.clear();
    const bool abandoned = repository.m_batchAbandoned;
    repository.m_batchAbandoned = false;
    // Without an open transaction each write has already been committed on its own; the result
    // only reports whether the batch was abandoned.
    if (!repository.m_batchOpen) {
        return !abandoned;
    }
    repository.m_batchOpen = false;
    if (!repository.HasDatabase()) {
        return false;
    }
    try {
        // Example: an inner batch calls Rollback, and the outer Commit then runs ROLLBACK and
        // returns false.
        Execute(*repository.m_db, abandoned ? "ROLLBACK" : "COMMIT");
        return !abandoned;
    } catch (const SQLiteException& error) {
        error.Print();
    }
    try {
        // Never leave the connection inside a transaction that nobody will end.
        Execute(*repository.m_db, "ROLLBACK");
    } catch (const SQLiteException& rollbackError) {
        rollbackError.Print();
    }
    return false;
}

void FaqRepository::WriteBatch::Rollback() {
    if (!m_ended) {
        // The flag is set first, so the Commit that follows rolls back if this is the outermost
        // batch.
        m_repository.m_batchAbandoned = true;
        Commit();
    }
}

// --- the tree -----------------------------------------------------------------------------------

void FaqRepository::ClearTree() {
    // The index maps hold raw pointers into nodes owned by the roots and by m_unplacedAnswers, and
    // those nodes are destroyed when the roots are replaced and the list is cleared.
    m_frequentlyUsed.clear();
    m_categories.clear();
    m_answers.clear();
    m_categoriesByServerId.clear();
    m_answersByServerId.clear();
    m_categoriesByName.clear();
    m_unplacedAnswers.clear();
    m_publicRoot = MakeRoot(kPublicType, kPublicRootName);
    m_privateRoot = MakeRoot(kPrivateType, kPrivateRootName);
}

bool FaqRepository::LoadKnowledgeBase() {
    // The tree is cleared even without a database, and then stays empty with a result of true.
    ClearTree();
    m_loadError.clear();
    if (!HasDatabase()) {
        return true;
    }
    // What was read stays either way.
    try {
        LoadCategories();
        LoadAnswers();
    } catch (const SQLiteException& error) {
        // Whatever was read before the error stays in the tree; only the message is kept.
        m_loadError = error.Message();
        return false;
    }
    // The search index reads the answers on a worker meanwhile, so that the first keystroke finds it.
    m_searchIndex->Prepare();
    return true;
}

void FaqRepository::LoadCategories() {
    SQLiteStatement statement(m_db);
    // Rows come in ShowOrder order, so each root's children are already in display order as they
    // are pushed.
    statement.Prepare("select * from T_Cate_Info order by ShowOrder");
    while (statement.FetchRow()) {
        std::unique_ptr<FaqInfo> owned = CategoryFromRow(statement);
        FaqInfo* category = owned.get();
        Root(category->type).children.push_back(std::move(owned));
        m_categories[category->id] = category;
        IndexCategoryName(*category);
        // A server id below 1 means the row was never uploaded, so it is left out of the server
        // index.
        if (category->serverId >= 1) {
            m_categoriesByServerId[category->serverId] = category;
        }
    }
}

void FaqRepository::IndexCategoryName(const FaqInfo& category) {
    // One key can hold several ids, so categories in the file that share a type and a name are all
    // kept.
    m_categoriesByName[{category.type, category.name}].insert(category.id);
}

void FaqRepository::UnindexCategoryName(const FaqInfo& category) {
    const auto it = m_categoriesByName.find({category.type, category.name});
    if (it == m_categoriesByName.end()) {
        return;
    }
    // The key is removed once its last id goes, so CategoryNameExists becomes false for a name
    // that is no longer used.
    it->second.erase(category.id);
    if (it->second.empty()) {
        m_categoriesByName.erase(it);
    }
}

void FaqRepository::LoadAnswers() {
    // Rows are read through a read-only connection of the load's own when this one has nothing
    // uncommitted (both then see the same rows): unshared, so that no call takes a lock.
    std::optional<sqlw::SQLiteDatabase> own;
    sqlw::SQLiteDatabase* reader = m_db;
    // Uncommitted rows are visible only to the connection that wrote them, so a second connection
    // is opened only outside a transaction. An empty file name leaves no file for a second
    // connection to open.
    if (!m_db->InTransaction() && !m_db->FileName().empty()) {
        try {
            own.emplace(m_db->FileName(), sqlw::SQLiteDatabase::Access::ReadOnlyOneThread);
            TuneForWholeTableReads(*own);
            reader = &*own;
        } catch (const SQLiteException&) {
            // Read through the program's connection.
        }
    }

    // The rows in the table's own order (FaqId order), with whether every ParentId and ShowOrder
    // is an integer: then their order is sorted here, as SQLite sorts them (keeping rows of equal
    // keys in table order), rather than by a second pass of SQLite over the table.
    std::vector<std::unique_ptr<FaqInfo>> read;
    bool integerOrder = true;
    std::optional<SQLiteException> failure;
    try {
        SQLiteStatement statement(reader);
        // Only kAnswerColumns are selected, because AnswerFromRow reads the columns by position.
        statement.Prepare(std::string("select ") + kAnswerColumns + " from T_Faq_Info");
        while (statement.FetchRow()) {
            // Once one row has a non-integer ParentId or ShowOrder, the flag stays false for the
            // rest of the load.
            integerOrder = integerOrder && statement.ColumnIsIntAt(kAnswerParentIdColumn) &&
                           statement.ColumnIsIntAt(kAnswerShowOrderColumn);
            read.push_back(AnswerFromRow(statement));
        }
    } catch (const SQLiteException& e) {
        failure = e;  // what was read is placed all the same
    }
    // Table order is FaqId order; the sort only matters for ids beyond the range of an int.
    const auto byId = [](const std::unique_ptr<FaqInfo>& a, const std::unique_ptr<FaqInfo>& b) {
        return a->id < b->id;
    };
    if (!std::is_sorted(read.begin(), read.end(), byId)) {
        std::stable_sort(read.begin(), read.end(), byId);
        integerOrder = false;
    }
    std::vector<int> ids;
    ids.reserve(read.size());
    for (const auto& answer : read) {
        ids.push_back(answer->id);
        // The ids come in ascending order, so the end() hint puts each insertion at the end
        // cheaply. A repeated id keeps the node read last.
        m_answers.insert_or_assign(m_answers.end(), answer->id, answer.get());
    }

    // Attach hands ownership to the category, or to the unplaced list, before the server index and
    // the frequently-used list take the pointer.
    const auto place = [this](std::unique_ptr<FaqInfo> owned) {
        FaqInfo* answer = Attach(std::move(owned));
        if (answer->serverId > 0) {
            m_answersByServerId[answer->serverId] = answer;
        }
        if (answer->important == kImportant) {
            m_frequentlyUsed.push_back(answer);
        }
    };
    if (integerOrder) {
        // Positions are sorted, not the nodes, and stable_sort keeps equal keys in table order.
        // Example: ids 1, 2, 3 with (ParentId, ShowOrder) of (5,2), (5,1) and (4,9) are placed as
        // 3, 2, 1.
        std::vector<std::size_t> order(read.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = i;
        }
        std::stable_sort(order.begin(), order.end(),
                         [&read](std::size_t a, std::size_t b) { return PlacedBefore(read[a].get(), read[b].get()); });
        for (std::size_t at : order) {
            place(std::move(read[at]));
        }
    } else {
        // Other values sort as SQLite compares them: SQLite sorts the ids.
        std::vector<int> order;
        try {
            SQLiteStatement statement(reader);
            // SQLite's own ordering of the mixed values gives the sequence of ids.
            statement.Prepare("select FaqId from T_Faq_Info  order by ParentId,ShowOrder");
            while (statement.FetchRow()) {
                order.push_back(statement.ColumnIntegerAt(0));
            }
        } catch (const SQLiteException& e) {
            if (!failure) {
                failure = e;
            }
        }
        for (int faqId : order) {
            // Equal ids (only beyond the range of an int) are taken one after another.
            auto at = static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), faqId) - ids.begin());
            while (at < ids.size() && ids[at] == faqId && !read[at]) {
                ++at;
            }
            // An id that the first statement did not read is skipped here.
            if (at < ids.size() && ids[at] == faqId) {
                place(std::move(read[at]));
            }
        }
        // Rows written by another connection between the two statements go last.
        for (auto& owned : read) {
            if (owned) {
                place(std::move(owned));
            }
        }
    }
    if (failure) {
        // Thrown only after every node that was read has been placed, so LoadKnowledgeBase keeps
        // the partial tree.
        throw *failure;
    }
}

FaqInfo* FaqRepository::Attach(std::unique_ptr<FaqInfo> answer) {
    FaqInfo* node = answer.get();
    // An answer whose ParentId names no loaded category stays owned and indexed in
    // m_unplacedAnswers, but appears under no category.
    if (FaqInfo* category = FindCategory(node->parentId)) {
        category->children.push_back(std::move(answer));
    } else {
        m_unplacedAnswers.push_back(std::move(answer));
    }
    return node;
}

std::unique_ptr<FaqInfo> FaqRepository::Detach(FaqInfo* answer) {
    // The answer is looked for under the category its parentId names, so parentId must still hold
    // the value under which it was attached; UpdateAnswer changes it only after detaching.
    if (FaqInfo* category = FindCategory(answer->parentId)) {
        if (std::unique_ptr<FaqInfo> owned = Unlink(category->children, answer)) {
            return owned;
        }
    }
    return Unlink(m_unplacedAnswers, answer);
}

void FaqRepository::RemoveFromFrequentlyUsed(const FaqInfo* answer) {
    m_frequentlyUsed.erase(std::remove(m_frequentlyUsed.begin(), m_frequentlyUsed.end(), answer),
                           m_frequentlyUsed.end());
}

void FaqRepository::DropAnswerFromMemory(FaqInfo* answer) {
    // The indexes and the sink are updated before Detach. The unique_ptr that Detach returns is
    // dropped, which destroys the node, so `answer` must not be used after this call.
    EraseIndexEntry(m_answers, answer->id, answer);
    if (answer->serverId > 0) {
        if (m_deleteSink) {
            m_deleteSink->AnswerDeleted(answer->serverId, answer->type);
        }
        EraseIndexEntry(m_answersByServerId, answer->serverId, answer);
    }
    RemoveFromFrequentlyUsed(answer);
    Detach(answer);  // destroys the node
}

FaqInfo* FaqRepository::FindCategory(int cateId) const {
    const auto it = m_categories.find(cateId);
    return it == m_categories.end() ? nullptr : it->second;
}

FaqInfo* FaqRepository::FindAnswer(int faqId) const {
    const auto it = m_answers.find(faqId);
    return it == m_answers.end() ? nullptr : it->second;
}

FaqInfo* FaqRepository::FindCategoryByServerId(int serverId) const {
    const auto it = m_categoriesByServerId.find(serverId);
    return it == m_categoriesByServerId.end() ? nullptr : it->second;
}

FaqInfo* FaqRepository::FindAnswerByServerId(int serverId) const {
    const auto it = m_answersByServerId.find(serverId);
    return it == m_answersByServerId.end() ? nullptr : it->second;
}

FaqInfo* FaqRepository::FindCategoryByName(const std::wstring& name, int type) const {
    const auto it = m_categoriesByName.find({type, name});
    // For a key with several ids, the first id in its set decides which category is returned.
    return it == m_categoriesByName.end() ? nullptr : FindCategory(*it->second.begin());
}

bool FaqRepository::CategoryNameExists(const std::wstring& name, int type) const {
    return FindCategoryByName(name, type) != nullptr;
}

void FaqRepository::SortAnswers(int cateId) {
    FaqInfo* category = FindCategory(cateId);
    if (!category) {
        return;
    }
    // stable_sort keeps answers with equal ShowOrder in their current order.
    std::stable_sort(category->children.begin(), category->children.end(),
                     [](const std::unique_ptr<FaqInfo>& a, const std::unique_ptr<FaqInfo>& b) {
                         return a->showOrder < b->showOrder;
                     });
}

void FaqRepository::SortCategories(int type) {
    auto& categories = Root(type).children;
    std::stable_sort(categories.begin(), categories.end(),
                     [](const std::unique_ptr<FaqInfo>& a, const std::unique_ptr<FaqInfo>& b) {
                         return a->showOrder < b->showOrder;
                     });
}

// --- writing ------------------------------------------------------------------------------------

FaqInfo* FaqRepository::AddAnswer(const AnswerValues& values) {
    if (!HasDatabase()) {
        return nullptr;
    }
    Pinyin namePinyin = PinyinOf(values.name);
    Pinyin questionPinyin = PinyinOf(values.question);
    int newId = 0;
    try {
        // There are 17 placeholders, filled in column order: CreateUser gets the company id and
        // remark2 the user id, as RemoveForeignRows checks them.
        const int changed = Execute(*m_db, "insert into T_Faq_Info ( Name,NamePyInfo,ShortPyInfo,ParentId,ServerId,FaqType,ImportantType,CreateDate,"
            "UpdateDate,CreateUser,ShowOrder,ImageUrl,Question,QuestionPyInfo,QuestionShortPyInfo,remark1,remark2 ) "
            " values ( ?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);",
            {Text(values.name), std::move(namePinyin.full), std::move(namePinyin.initials), values.parentId,
             values.serverId, values.type, values.important, Text(NowStamp()), Text(values.updateDate),
             Text(m_login.CurrentCompanyId()), values.showOrder, Text(values.image), Text(values.question),
             std::move(questionPinyin.full), std::move(questionPinyin.initials), Text(values.remark),
             Text(m_login.CurrentUserId())});
        // A statement that changed no row returns null without a box; only exceptions are shown.
        if (changed != 1) {
            return nullptr;
        }
        // Read right after the insert, on the same connection.
        newId = static_cast<int>(m_db->LastInsertRowId());
    } catch (const SQLiteException& error) {
        ShowInsertFailure(error, L"添加回复出错");
        return nullptr;
    }

    auto owned = std::make_unique<FaqInfo>();
    owned->kind = FaqKind::Answer;
    owned->id = newId;
    owned->serverId = values.serverId;
    owned->parentId = values.parentId;
    owned->type = values.type;
    owned->name = values.name;
    owned->showOrder = values.showOrder;
    owned->important = values.important;
    owned->image = values.image;
    owned->remark = values.remark;
    owned->question = values.question;
    owned->keywords = SplitKeywords(values.question);
    FaqInfo* answer = Attach(std::move(owned));
    // Indexed as LoadAnswers does, so an added answer is found exactly like a loaded one.
    m_answers[answer->id] = answer;
    if (answer->serverId > 0) {
        m_answersByServerId[answer->serverId] = answer;
    }
    if (answer->important == kImportant) {
        m_frequentlyUsed.push_back(answer);
    }
    return answer;
}

FaqInfo* FaqRepository::AddCategory(const CategoryValues& values) {
    // A duplicate name of the same type is refused before anything is written.
    if (!HasDatabase() || CategoryNameExists(values.name, values.type)) {
        return nullptr;
    }
    const int showOrder = NextCategoryOrder(values.type);
    int newId = 0;
    try {
        const int changed = Execute(*m_db, "insert into T_Cate_Info ( Name,ParentId,ServerId,CateType,createdate,updatedate,CreateUser,ShowOrder,"
            "remark2 ) "
            " values ( ?,?,?,?,?,?,?,?,?);",
            {Text(values.name), values.parentId, values.serverId, values.type, Text(NowStamp()),
             Text(values.updateDate), Text(m_login.CurrentCompanyId()), showOrder, Text(m_login.CurrentUserId())});
        if (changed != 1) {
            return nullptr;
        }
        newId = static_cast<int>(m_db->LastInsertRowId());
        if (m_batchDepth > 0) {
            // Inside a batch the next order is cached together with the connection's change count.
            // Example: max is 7, so this category gets 8; 9 is cached with count N. The next add
            // of the same type, with the count still N, takes 9 without a query.
            m_nextCategoryOrder[values.type] = NextOrder{showOrder + 1, m_db->TotalChanges()};
        }
    } catch (const SQLiteException& error) {
        ShowInsertFailure(error, L"添加回复分类出错");
        return nullptr;
    }

    auto owned = std::make_unique<FaqInfo>();
    owned->kind = FaqKind::Category;
    owned->id = newId;
    owned->serverId = values.serverId;
    owned->parentId = values.parentId;
    owned->type = values.type;
    owned->name = values.name;
    owned->showOrder = showOrder;
    FaqInfo* category = owned.get();
    Root(category->type).children.push_back(std::move(owned));
    m_categories[category->id] = category;
    IndexCategoryName(*category);
    if (category->serverId >= 1) {
        m_categoriesByServerId[category->serverId] = category;
    }
    return category;
}

bool FaqRepository::UpdateCategory(int cateId, const CategoryValues& values) {
    if (!HasDatabase()) {
        return false;
    }
    const std::string id = std::to_string(cateId);
    try {
        // A showOrder of -1 keeps the stored order.
        if (values.showOrder == -1) {
            // The @names are bound by position, since SQLite numbers named parameters in the order
            // they first appear; the list follows that order.
            Execute(*m_db, "update T_Cate_Info set Name=@Name , CreateUser=@CreateUser,UpdateDate=@UpdateDate ,"
                    "CateType=@CateType,remark2=@remark2  where CateId =" + id,
                    {Text(values.name), Text(m_login.CurrentCompanyId()), Text(values.updateDate), values.type,
                     Text(m_login.CurrentUserId())});
        } else {
            Execute(*m_db, "update T_Cate_Info set Name=@Name ,  CreateUser=@CreateUser ,UpdateDate=@UpdateDate , "
                    "ShowOrder=@ShowOrder,CateType=@CateType,remark2=@remark2 where CateId =" + id,
                    {Text(values.name), Text(m_login.CurrentCompanyId()), Text(values.updateDate), values.showOrder,
                     values.type, Text(m_login.CurrentUserId())});
        }
    } catch (const SQLiteException&) {
        return false;
    }
    // Memory changes only after the write succeeded. A category that is not loaded still returns
    // true.
    if (FaqInfo* category = FindCategory(cateId)) {
        // The name index is keyed by (type, name), so the old key is removed before either value
        // changes.
        UnindexCategoryName(*category);
        category->name = values.name;
        if (category->type != values.type) {
            // The tree shows a category under the root of its type.
            std::unique_ptr<FaqInfo> owned = Unlink(Root(category->type).children, category);
            category->type = values.type;
            if (owned) {
                Root(category->type).children.push_back(std::move(owned));
            }
        }
        if (values.showOrder != -1) {
            category->showOrder = values.showOrder;
        }
        IndexCategoryName(*category);
    }
    return true;
}

bool FaqRepository::UpdateAnswer(int faqId, const AnswerValues& values) {
    // The pinyin is computed before the database check, so it is done even when the call returns
    // false.
    Pinyin namePinyin = PinyinOf(values.name);
    Pinyin questionPinyin = PinyinOf(values.question);
    if (!HasDatabase()) {
        return false;
    }
    const std::string head =
        "update T_Faq_Info set Name=@Name ,NamePyInfo=@NamePyInfo,ShortPyInfo=@ShortPyInfo,ParentId=@ParentId,"
        "ImportantType =@ImportantType,UpdateDate=@UpdateDate,CreateUser=@CreateUser,ImageUrl=@ImageUrl,"
        "Question=@Question,QuestionPyInfo=@QuestionPyInfo,QuestionShortPyInfo=@QuestionShortPyInfo,";
    const std::string tail = "remark1=@remark1,remark2=@remark2 where FaqId =" + std::to_string(faqId);
    // Added one by one: a braced list would copy each text once more on its way into the vector.
    std::vector<Param> params;
    // At most 14 parameters: 11 fixed, an optional ShowOrder, and the two at the end.
    params.reserve(14);
    params.emplace_back(Text(values.name));
    params.emplace_back(std::move(namePinyin.full));
    params.emplace_back(std::move(namePinyin.initials));
    params.emplace_back(values.parentId);
    params.emplace_back(values.important);
    params.emplace_back(Text(values.updateDate));
    params.emplace_back(Text(m_login.CurrentCompanyId()));
    params.emplace_back(Text(values.image));
    params.emplace_back(Text(values.question));
    params.emplace_back(std::move(questionPinyin.full));
    params.emplace_back(std::move(questionPinyin.initials));
    std::string sql = head;
    // ShowOrder sits between QuestionShortPyInfo and remark1 in the SQL, so its parameter is
    // pushed at the same point to keep the positions matching.
    if (values.showOrder != -1) {
        sql += "ShowOrder=@ShowOrder,";
        params.emplace_back(values.showOrder);
    }
    sql += tail;
    params.emplace_back(Text(values.remark));
    params.emplace_back(Text(m_login.CurrentUserId()));
    try {
        Execute(*m_db, sql, params);
    } catch (const SQLiteException&) {
        return false;
    }
    if (FaqInfo* answer = FindAnswer(faqId)) {
        if (answer->parentId != values.parentId) {
            // Detached while parentId still names the old category, then attached under the new
            // one.
            std::unique_ptr<FaqInfo> owned = Detach(answer);
            answer->parentId = values.parentId;
            if (owned) {
                Attach(std::move(owned));
            }
        }
        if (answer->important != values.important) {
            // The list changes only when the value moves to or away from kImportant.
            if (values.important == kImportant) {
                m_frequentlyUsed.push_back(answer);
            } else if (answer->important == kImportant) {
                RemoveFromFrequentlyUsed(answer);
            }
        }
        answer->important = values.important;
        answer->name = values.name;
        answer->image = values.image;
        answer->question = values.question;
        answer->keywords = SplitKeywords(values.question);
        answer->remark = values.remark;
        if (values.showOrder != -1) {
            answer->showOrder = values.showOrder;
        }
    }
    return true;
}

bool FaqRepository::SetAnswerOrder(int faqId, int order) {
    if (!HasDatabase()) {
        return false;
    }
    try {
        // UpdateDate is set to an empty text in the same statement.
        Execute(*m_db, "update  T_Faq_Info set UpdateDate='', ShowOrder =" +
                                                  std::to_string(order) + " where FaqId =" + std::to_string(faqId));
    } catch (const SQLiteException&) {
        return false;
    }
    if (FaqInfo* answer = FindAnswer(faqId)) {
        answer->showOrder = order;
    }
    return true;
}

bool FaqRepository::SetCategoryOrder(int cateId, int order) {
    if (!HasDatabase()) {
        return false;
    }
    try {
        Execute(*m_db, "update  T_Cate_Info set UpdateDate='', ShowOrder =" +
                                             std::to_string(order) + " where CateId =" + std::to_string(cateId));
    } catch (const SQLiteException&) {
        return false;
    }
    if (FaqInfo* category = FindCategory(cateId)) {
        category->showOrder = order;
    }
    return true;
}

bool FaqRepository::DeleteCategory(int cateId) {
    // The file first: a refused delete leaves the tree as the file is and tells the server nothing.
    if (HasDatabase()) {
        const std::string id = std::to_string(cateId);
        // The category and its answers go together, or neither does.
        WriteBatch batch(*this);
        try {
            Execute(*m_db, "delete from  T_Cate_Info where CateId =" + id);
            Execute(*m_db, "delete from  T_Faq_Info where ParentId =" + id);
        } catch (const SQLiteException&) {
            batch.Rollback();
            return false;
        }
        // A failed commit returns false and leaves the tree as it is.
        if (!batch.Commit()) {
            return false;
        }
    }
    // Without a database the tree is still changed, and the result is true.
    if (FaqInfo* category = FindCategory(cateId)) {
        if (category->serverId > 0 && m_deleteSink) {
            m_deleteSink->CategoryDeleted(category->serverId, category->type);
        }
        // Looked for under the root of its type, then under the other root.
        std::unique_ptr<FaqInfo> owned = Unlink(Root(category->type).children, category);
        if (!owned) {
            owned = Unlink(Root(category->type == kPrivateType ? kPublicType : kPrivateType).children, category);
        }
        EraseIndexEntry(m_categories, category->id, category);
        EraseIndexEntry(m_categoriesByServerId, category->serverId, category);
        UnindexCategoryName(*category);
        // The answers go with their category; each is dropped from the indexes as DeleteAnswer does.
        std::unordered_set<const FaqInfo*> dropped;
        for (const auto& answer : category->children) {
            dropped.insert(answer.get());
            EraseIndexEntry(m_answers, answer->id, answer.get());
            if (answer->serverId > 0) {
                if (m_deleteSink) {
                    m_deleteSink->AnswerDeleted(answer->serverId, answer->type);
                }
                EraseIndexEntry(m_answersByServerId, answer->serverId, answer.get());
            }
        }
        m_frequentlyUsed.erase(std::remove_if(m_frequentlyUsed.begin(), m_frequentlyUsed.end(),
                                              [&dropped](const FaqInfo* answer) { return dropped.count(answer) > 0; }),
                               m_frequentlyUsed.end());
    }
    return true;
}

bool FaqRepository::DeleteAnswer(int faqId) {
    if (HasDatabase()) {
        try {
            Execute(*m_db, "delete from  T_Faq_Info where FaqId =" + std::to_string(faqId));
        } catch (const SQLiteException&) {
            return false;
        }
    }
    if (FaqInfo* answer = FindAnswer(faqId)) {
        DropAnswerFromMemory(answer);
    }
    return true;
}

void FaqRepository::DeleteEverything() {
    if (HasDatabase()) {
        try {
            // Each delete has its own try, so a failing first delete still lets the second one
            // run. The reload then shows whatever remains.
            Execute(*m_db, "delete from  T_Cate_Info");
        } catch (const SQLiteException&) {
        }
        try {
            Execute(*m_db, "delete from  T_Faq_Info");
        } catch (const SQLiteException&) {
        }
    }
    LoadKnowledgeBase();
}

// --- queries ------------------------------------------------------------------------------------

int FaqRepository::NextShowOrder(FaqKind kind, int type) const {
    if (!HasDatabase()) {
        // 1 is returned when there is no database or the query fails.
        return 1;
    }
    const std::string sql = kind == FaqKind::Category
                                ? "SELECT  max(ShowOrder) as count FROM  T_Cate_Info where CateType="
                                : "SELECT  max(ShowOrder) as count FROM  T_Faq_Info where FaqType=";
    try {
        // max() of no rows is NULL, which reads as 0.
        return FirstInteger(*m_db, sql + std::to_string(type), "count") + 1;
    } catch (const SQLiteException&) {
        return 1;
    }
}

int FaqRepository::NextCategoryOrder(int type) const {
    const auto it = m_nextCategoryOrder.find(type);
    // The cached order is used only inside a batch, and only while the connection's change count
    // shows no write since it was cached.
    if (m_batchDepth > 0 && it != m_nextCategoryOrder.end() && HasDatabase() &&
        it->second.changesAfter == m_db->TotalChanges()) {
        return it->second.order;
    }
    return NextShowOrder(FaqKind::Category, type);
}

int FaqRepository::CountLocalOnly() const {
    if (!HasDatabase()) {
        return 0;
    }
    try {
        // Answers are counted only when no local-only category exists, so the result is a nonzero
        // count rather than a total. Example: 2 such categories and 5 such answers give 2.
        const int categories =
            FirstInteger(*m_db, "SELECT  count(CateId) as count FROM T_Cate_Info where ServerId <= 0", "count");
        if (categories >= 1) {
            return categories;
        }
        return FirstInteger(*m_db, "SELECT  count(FaqId) as count FROM T_Faq_Info where ServerId <= 0", "count");
    } catch (const SQLiteException&) {
        return 0;
    }
}

std::wstring FaqRepository::LatestUpdate(FaqKind kind, bool privateType) const {
    if (!HasDatabase()) {
        return std::wstring();
    }
    // "2" and "1" match kPrivateType and kPublicType.
    const std::string type = privateType ? "2" : "1";
    // Only uploaded rows (ServerId > 0) count. Sorted descending, so the first row holds the
    // latest text.
    const std::string sql = kind == FaqKind::Category
                                ? "SELECT updatedate FROM T_Cate_Info where ServerId > 0 and CateType = " + type +
                                      " order by updatedate desc"
                                : "SELECT updatedate FROM T_Faq_Info where ServerId > 0 and FaqType = " + type +
                                      " order by updatedate desc";
    try {
        return FromUtf8(FirstText(*m_db, sql, "UpdateDate"));
    } catch (const SQLiteException&) {
        return std::wstring();
    }
}

std::wstring FaqRepository::DownloadSince(bool privateType, bool force) const {
    if (!HasDatabase()) {
        return std::wstring();  // nothing to download into
    }
    const std::wstring categories = LatestUpdate(FaqKind::Category, privateType);
    const std::wstring answers = LatestUpdate(FaqKind::Answer, privateType);
    const int categorySeconds = DateSeconds(ParseDate(categories));
    const int answerSeconds = DateSeconds(ParseDate(answers));
    // The later of the two local dates is chosen; on a tie the answers' date is taken.
    const std::wstring& mark = categorySeconds > answerSeconds ? categories : answers;
    const std::wstring& serverTime = privateType ? m_login.privateChangeTime : m_login.publicChangeTime;
    const int serverSeconds = DateSeconds(ParseDate(serverTime));
    // Nothing is downloaded when the local data is at least as new as the server's change time,
    // unless `force` is set.
    if (std::max(categorySeconds, answerSeconds) >= serverSeconds && !force) {
        return std::wstring();
    }
    // With no uploaded rows the mark is empty, and kNoDate asks for everything.
    return mark.empty() ? std::wstring(kNoDate) : mark;
}

bool FaqRepository::NeedsSync(const std::wstring& savedPublicTime, const std::wstring& savedPrivateTime) const {
    if (!HasDatabase()) {
        return false;
    }
    // A saved time that differs from the login's time triggers a sync only when a download would
    // actually fetch something.
    if (savedPublicTime != m_login.publicChangeTime && !DownloadSince(false, false).empty()) {
        return true;
    }
    if (savedPrivateTime != m_login.privateChangeTime && !DownloadSince(true, false).empty()) {
        return true;
    }
    return CountLocalOnly() > 0;
}

int FaqRepository::RemoveForeignRows() {
    if (!m_login.loggedIn || !HasDatabase()) {
        return 0;
    }
    const std::string company = Text(m_login.CurrentCompanyId());
    const std::string user = Text(m_login.CurrentUserId());
    int deleted = 0;
    try {
        // Rows whose CreateUser is empty are kept: length() > 0 excludes them.
        deleted += Execute(*m_db, "delete from T_Faq_Info where CreateUser <> ? and length(CreateUser) > 0", {company});
        deleted +=
            Execute(*m_db, "delete from T_Cate_Info where CreateUser <> ? and length(CreateUser) > 0", {company});
        // Private rows written while nobody was logged in (no company, never uploaded) carry no user
        // id yet; they are the agent's own and the next synchronisation uploads them.
        deleted += Execute(*m_db,
                           "delete from T_Faq_Info where FaqType = 2 and (remark2 <> ? or remark2 is null)"
                           " and (ServerId > 0 or length(CreateUser) > 0)",
                           {user});
        deleted += Execute(*m_db,
                           "delete from T_Cate_Info where CateType = 2 and (remark2 <> ? or remark2 is null)"
                           " and (ServerId > 0 or length(CreateUser) > 0)",
                           {user});
    } catch (const SQLiteException&) {
        // Rows already deleted must still leave the tree.
    }
    // The reload runs whenever something was deleted, including when a later statement failed.
    if (deleted > 0) {
        LoadKnowledgeBase();
    }
    return deleted;
}

int FaqRepository::ExecuteCounting(const std::string& sql) {
    if (!HasDatabase()) {
        return 0;
    }
    // Unlike the other methods, this one lets an SQLiteException reach its caller.
    return Execute(*m_db, sql);
}

// --- statements of other parts of the program ----------------------------------------------------

bool FaqRepository::CountAnswerSent(int faqId) {
    if (!HasDatabase()) {
        return false;
    }
    try {
        Execute(*m_db, "update T_Faq_Info set sendcount=sendcount+1 where FaqId=" + std::to_string(faqId));
    } catch (const SQLiteException&) {
        return false;
    }
    return true;
}

void FaqRepository::MarkImportantRows(const char* column, const std::vector<int>& ids) {
    // Every flag is cleared first, then set for the listed ids. Errors are thrown to the caller.
    // Example: 1200 ids run as statements of 500, 500 and 200.
    Execute(*m_db, "update T_Faq_Info set ImportantType = 0 where ImportantType = 1");
    for (size_t first = 0; first < ids.size(); first += kIdsPerStatement) {
        const size_t count = std::min(kIdsPerStatement, ids.size() - first);
        std::string sql = std::string("update T_Faq_Info set ImportantType = 1 where ") + column + " in (";
        std::vector<Param> params;
        for (size_t i = 0; i < count; ++i) {
            sql += i == 0 ? "?" : ",?";
            params.emplace_back(ids[first + i]);
        }
        sql += ")";
        Execute(*m_db, sql, params);
    }
}

void FaqRepository::SetFrequentlyUsedList(const std::vector<FaqInfo*>& answers) {
    // Every node that was listed has its flag cleared first. A repeated entry then already carries
    // kImportant from its first occurrence and is skipped.
    for (FaqInfo* answer : m_frequentlyUsed) {
        answer->important = 0;
    }
    m_frequentlyUsed.clear();
    for (FaqInfo* answer : answers) {
        if (answer->important == kImportant) {
            continue;  // listed twice
        }
        answer->important = kImportant;
        m_frequentlyUsed.push_back(answer);
    }
}

bool FaqRepository::ApplyServerShortcuts(const std::wstring& serverIds) {
    if (!HasDatabase()) {
        return false;
    }
    const std::vector<int> ids = ParseIdList(serverIds);
    try {
        MarkImportantRows("ServerId", ids);
    } catch (const SQLiteException&) {
        return false;
    }
    std::vector<FaqInfo*> answers;
    for (int id : ids) {
        // Server ids that have no loaded answer are left out of the in-memory list.
        if (FaqInfo* answer = FindAnswerByServerId(id)) {
            answers.push_back(answer);
        }
    }
    SetFrequentlyUsedList(answers);
    return true;
}

bool FaqRepository::SetShortcutAnswers(const std::vector<int>& faqIds) {
    if (!HasDatabase()) {
        return false;
    }
    try {
        MarkImportantRows("FaqId", faqIds);
    } catch (const SQLiteException&) {
        return false;
    }
    std::vector<FaqInfo*> answers;
    for (int id : faqIds) {
        if (FaqInfo* answer = FindAnswer(id)) {
            answers.push_back(answer);
        }
    }
    SetFrequentlyUsedList(answers);
    return true;
}

bool FaqRepository::StampCategory(int cateId, int newServerId) {
    if (!HasDatabase()) {
        return false;
    }
    const std::string where = " where CateId=" + std::to_string(cateId);
    const std::string company = Text(m_login.companyId);
    const std::string user = Text(m_login.userId);
    try {
        if (newServerId > 0) {
            // Sets the server id and stamps the owner in one statement.
            Execute(*m_db, "update T_Cate_Info set ServerId=?,CreateUser=?,remark2=?" + where,
                         {newServerId, company, user});
            // Only a stored id makes the row uploaded: a row the tree calls uploaded but the file does
            // not would be uploaded again after the next load.
            if (FaqInfo* category = FindCategory(cateId)) {
                // The old server-id entry is removed only if it still points to this category.
                EraseIndexEntry(m_categoriesByServerId, category->serverId, category);
                category->serverId = newServerId;
                m_categoriesByServerId[newServerId] = category;
            }
        } else {
            // Without a new server id, only the owner columns are stamped.
            Execute(*m_db, "update T_Cate_Info set   CreateUser=?,remark2=?" + where,
                         {company, user});
        }
    } catch (const SQLiteException&) {
        return false;
    }
    return true;
}

bool FaqRepository::StampAnswer(int faqId, int newServerId) {
    if (!HasDatabase()) {
        return false;
    }
    const std::string where = " where FaqId=" + std::to_string(faqId);
    const std::string company = Text(m_login.companyId);
    const std::string user = Text(m_login.userId);
    try {
        if (newServerId > 0) {
            Execute(*m_db, "update T_Faq_Info set ServerId=?, CreateUser=?,remark2=?" + where,
                         {newServerId, company, user});
            // Only a stored id makes the row uploaded: a row the tree calls uploaded but the file does
            // not would be uploaded again after the next load.
            if (FaqInfo* answer = FindAnswer(faqId)) {
                // The old server-id entry is removed only if it still points to this answer.
                EraseIndexEntry(m_answersByServerId, answer->serverId, answer);
                answer->serverId = newServerId;
                m_answersByServerId[newServerId] = answer;
            }
        } else {
            Execute(*m_db, "update T_Faq_Info set  CreateUser=?,remark2=?" + where,
                         {company, user});
        }
    } catch (const SQLiteException&) {
        return false;
    }
    return true;
}

bool FaqRepository::StampAnswersOfCategory(int cateId) {
    if (!HasDatabase()) {
        return false;
    }
    try {
        // Stamps every answer stored under the category, whether or not it is loaded in the tree.
        Execute(*m_db, "update T_Faq_Info set CreateUser=?,remark2=? where parentid=" + std::to_string(cateId),
                {Text(m_login.companyId), Text(m_login.userId)});
    } catch (const SQLiteException&) {
        return false;
    }
    return true;
}
