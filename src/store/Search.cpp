// Knowledge-base search over every answer row: one pass finds the answers and says which part each
// belongs to, then the answers are put in result order.
#include "store/Search.h"

#include "store/SQLiteDatabase.h"
#include "store/SearchIndex.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "text/Encoding.h"


namespace {

// The question part takes the answers whose question or its pinyin contains the keyword, the text
// part those found only by their reply text or its pinyin; each part most often sent first.
//
// One scan answers both parts, so that every answer comes once and the rows are read once rather
// than twice; SQLite's sort keeps rows of equal sendcount in table order. The keyword is bound,
// never pasted into the text, so that a quote cannot break the statement; "%" and "_" in it still
// act as wildcards. A NULL column makes its LIKE NULL, which counts as no match in both parts.
std::string Query() {
    return std::string("select ") + kAnswerColumns +
           ", coalesce(( Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%'"
           " or QuestionShortPyInfo like '%' || ?1 || '%'), 0) as InQuestion from  T_Faq_Info"
           " where ( Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%'"
           " or QuestionShortPyInfo like '%' || ?1 || '%')"
           " or ( Name like '%' || ?1 || '%' or NamePyInfo like '%' || ?1 || '%' or ShortPyInfo like '%' || ?1 || '%')"
           "  order by InQuestion desc, sendcount desc";
}

// Appends the matching answers in result order, with a record of each. A database error ends the
// scan: what it found so far stays.
void FindInDatabase(sqlw::SQLiteDatabase& db, const std::string& keyword, std::vector<int>& ids,
                    std::unordered_map<int, std::unique_ptr<FaqInfo>>& records) {
    try {
        sqlw::SQLiteStatement statement(&db);
        statement.Prepare(Query());
        statement.BindText(1, keyword);
        while (statement.FetchRow()) {
            std::unique_ptr<FaqInfo> answer = AnswerFromRow(statement);
            ids.push_back(answer->id);
            records[answer->id] = std::move(answer);
        }
    } catch (const sqlw::SQLiteException&) {
    }
}

}  // namespace

std::wstring SearchTitle(const std::wstring& keyword, int count) {
    return L"搜索[" + keyword + L"]结果：(" + std::to_wstring(count) + L")条";
}

FaqSearch::FaqSearch(sqlw::SQLiteDatabase* database, SearchIndex* index) : m_db(database), m_index(index) {}

FaqSearch::~FaqSearch() = default;

void FaqSearch::Search(const std::wstring& keyword) {
    m_ids.clear();
    m_records.clear();
    m_keyword = keyword;
    if (m_db && m_db->IsOpen()) {
        const std::string utf8 = ToUtf8(keyword);
        if (!m_index || !m_index->Find(utf8, m_ids)) {
            m_ids.clear();
            FindInDatabase(*m_db, utf8, m_ids, m_records);
        }
    }
    m_title = SearchTitle(m_keyword, Count());
}

int FaqSearch::AnswerId(int index) const {
    return index < 0 || index >= Count() ? 0 : m_ids[static_cast<size_t>(index)];
}

const FaqInfo* FaqSearch::Answer(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    const int faqId = m_ids[static_cast<size_t>(index)];
    if (m_index) {
        if (const FaqInfo* node = m_index->TreeAnswer(faqId)) {
            return node;
        }
    }
    return Record(faqId);
}

const FaqInfo* FaqSearch::Record(int faqId) const {
    const auto found = m_records.find(faqId);
    if (found != m_records.end()) {
        return found->second.get();
    }
    std::unique_ptr<FaqInfo>& record = m_records[faqId];
    if (!m_db || !m_db->IsOpen()) {
        return nullptr;
    }
    try {
        sqlw::SQLiteStatement statement(m_db);
        statement.Prepare(std::string("select ") + kAnswerColumns + " from T_Faq_Info where FaqId = ?");
        statement.BindInteger(1, faqId);
        if (statement.FetchRow()) {
            record = AnswerFromRow(statement);
        }
    } catch (const sqlw::SQLiteException&) {
    }
    return record.get();
}
