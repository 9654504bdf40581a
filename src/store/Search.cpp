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
const char* const kQuery =
    "select *, coalesce(( Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%'"
    " or QuestionShortPyInfo like '%' || ?1 || '%'), 0) as InQuestion from  T_Faq_Info"
    " where ( Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%'"
    " or QuestionShortPyInfo like '%' || ?1 || '%')"
    " or ( Name like '%' || ?1 || '%' or NamePyInfo like '%' || ?1 || '%' or ShortPyInfo like '%' || ?1 || '%')"
    "  order by InQuestion desc, sendcount desc";

// Appends the matching answers in result order. A database error ends the scan: what it found so
// far stays.
void FindInDatabase(sqlw::SQLiteDatabase& db, const std::string& keyword, FoundAnswers& answers) {
    try {
        sqlw::SQLiteStatement statement(&db);
        statement.Prepare(kQuery);
        statement.BindText(1, keyword);
        while (statement.FetchRow()) {
            answers.push_back(AnswerFromRow(statement));
        }
    } catch (const sqlw::SQLiteException&) {
    }
}

}  // namespace

std::wstring SearchTitle(const std::wstring& keyword, int count) {
    return L"搜索[" + keyword + L"]结果：(" + std::to_wstring(count) + L")条";
}

FaqSearch::FaqSearch(sqlw::SQLiteDatabase* database, SearchIndex* index) : m_db(database), m_index(index) {}

void FaqSearch::Search(const std::wstring& keyword) {
    m_answers.clear();
    m_keyword = keyword;
    if (m_db && m_db->IsOpen()) {
        const std::string utf8 = ToUtf8(keyword);
        if (!m_index || !m_index->Find(utf8, m_answers)) {
            m_answers.clear();
            FindInDatabase(*m_db, utf8, m_answers);
        }
    }
    m_title = SearchTitle(m_keyword, Count());
}

const FaqInfo* FaqSearch::Answer(int index) const {
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    return m_answers[static_cast<size_t>(index)].get();
}
