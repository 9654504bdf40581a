// Knowledge-base search over every answer row, in two passes: question first, then reply text.
#include "store/Search.h"

#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "text/Encoding.h"

#include <unordered_set>

namespace {

// The keyword is bound once and used in all three places; pasting it into the text would let a
// quote break the statement.
const char* const kQuestionQuery =
    "select * from  T_Faq_Info where ( Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%' "
    "or QuestionShortPyInfo like '%' || ?1 || '%')  order by sendcount desc";
const char* const kTextQuery =
    "select * from  T_Faq_Info where ( Name like '%' || ?1 || '%' or NamePyInfo like '%' || ?1 || '%' "
    "or ShortPyInfo like '%' || ?1 || '%')  order by sendcount desc";

// Appends the rows of one query that are not in the result yet. A database error ends this query
// only: what it found so far stays.
void AppendMatches(sqlw::SQLiteDatabase& db, const char* sql, const std::string& keyword, FaqInfo& result,
                   std::unordered_set<int>& found) {
    try {
        sqlw::SQLiteStatement statement(&db);
        statement.Prepare(sql);
        statement.BindText(1, keyword);
        while (statement.FetchRow()) {
            if (!found.insert(statement.ColumnInteger("FaqId")).second) {
                continue;
            }
            result.children.push_back(AnswerFromRow(statement));
        }
    } catch (const sqlw::SQLiteException&) {
    }
}

}  // namespace

std::wstring SearchTitle(const std::wstring& keyword, int count) {
    return L"搜索[" + keyword + L"]结果：(" + std::to_wstring(count) + L")条";
}

FaqSearch::FaqSearch(sqlw::SQLiteDatabase* database) : m_db(database) {}

void FaqSearch::Search(const std::wstring& keyword) {
    m_result = std::make_unique<FaqInfo>();
    m_result->kind = FaqKind::Category;
    m_keyword = keyword;
    if (m_db && m_db->IsOpen()) {
        const std::string utf8 = ToUtf8(keyword);
        std::unordered_set<int> found;
        AppendMatches(*m_db, kQuestionQuery, utf8, *m_result, found);
        AppendMatches(*m_db, kTextQuery, utf8, *m_result, found);
    }
    m_result->name = SearchTitle(m_keyword, Count());
}

const FaqInfo* FaqSearch::Answer(int index) const {
    if (!m_result || index < 0 || index >= Count()) {
        return nullptr;
    }
    return m_result->children[static_cast<size_t>(index)].get();
}

const std::wstring& FaqSearch::Title() const {
    static const std::wstring kNone;
    return m_result ? m_result->name : kNone;
}
