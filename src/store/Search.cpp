// Knowledge-base search over every answer row: one pass finds the answers and says which part each
// belongs to, then the answers are put in result order.
#include "store/Search.h"

#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "text/Encoding.h"

#include <algorithm>

namespace {

// The question part takes the answers whose question or its pinyin contains the keyword, the text
// part those found only by their reply text or its pinyin; each part most often sent first.
//
// One scan answers both parts, so that every answer comes once and the rows are read once rather
// than twice. SQLite lists rows of equal sendcount in table order, which is what the stable sort
// below keeps. The keyword is bound, never pasted into the text, so that a quote cannot break the
// statement; "%" and "_" in it still act as wildcards.
const char* const kQuery =
    "select *, ( Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%'"
    " or QuestionShortPyInfo like '%' || ?1 || '%') as InQuestion from  T_Faq_Info"
    " where ( Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%'"
    " or QuestionShortPyInfo like '%' || ?1 || '%')"
    " or ( Name like '%' || ?1 || '%' or NamePyInfo like '%' || ?1 || '%' or ShortPyInfo like '%' || ?1 || '%')";

struct Found {
    bool inQuestion;
    int sendCount;
    std::unique_ptr<FaqInfo> answer;
};

// The matching answers in table order. A database error ends the scan: what it found so far stays.
std::vector<Found> FindMatches(sqlw::SQLiteDatabase& db, const std::string& keyword) {
    std::vector<Found> found;
    try {
        sqlw::SQLiteStatement statement(&db);
        statement.Prepare(kQuery);
        statement.BindText(1, keyword);
        while (statement.FetchRow()) {
            Found row{statement.ColumnInteger("InQuestion") != 0, statement.ColumnInteger("sendcount"), nullptr};
            row.answer = AnswerFromRow(statement);
            found.push_back(std::move(row));
        }
    } catch (const sqlw::SQLiteException&) {
    }
    return found;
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
        std::vector<Found> found = FindMatches(*m_db, ToUtf8(keyword));
        std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            if (a.inQuestion != b.inQuestion) {
                return a.inQuestion;
            }
            return a.sendCount > b.sendCount;
        });
        m_result->children.reserve(found.size());
        for (Found& row : found) {
            m_result->children.push_back(std::move(row.answer));
        }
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
