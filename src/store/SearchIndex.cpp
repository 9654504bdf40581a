// The search index: answer rows in memory, matched with the rules of SQLite's LIKE.
#include "store/SearchIndex.h"

#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The six texts a keyword is matched against; the first three make the question part.
enum Column { kQuestion, kQuestionPinyin, kQuestionInitials, kName, kNamePinyin, kNameInitials, kColumns };
const char* const kColumnNames[kColumns] = {"Question", "QuestionPyInfo", "QuestionShortPyInfo",
                                            "Name",     "NamePyInfo",     "ShortPyInfo"};

// Longer LIKE patterns make SQLite fail the statement, and the search then finds nothing.
constexpr size_t kMaxPatternBytes = 50000;

const char* const kSelect =
    "select FaqId, ServerId, ParentId, ShowOrder, ImportantType, FaqType, ImageUrl, remark1, sendcount,"
    " sendcount is null as NoSendCount,"
    " Question, QuestionPyInfo, QuestionShortPyInfo, Name, NamePyInfo, ShortPyInfo,"
    " Question is null as Null0, QuestionPyInfo is null as Null1, QuestionShortPyInfo is null as Null2,"
    " Name is null as Null3, NamePyInfo is null as Null4, ShortPyInfo is null as Null5"
    " from T_Faq_Info";

// LIKE ignores the case of ASCII letters only; folding both sides lets bytes be compared.
std::string Fold(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Length of the character at `i` as SQLite reads UTF-8: a lead byte and every continuation byte
// after it.
size_t CharLength(const std::string& text, size_t i) {
    size_t end = i + 1;
    if (static_cast<unsigned char>(text[i]) >= 0xC0) {
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return end - i;
}

// LIKE with "%" (any run of characters) and "_" (one character); both sides folded. Greedy with a
// single point to return to, which is exact for these two wildcards and never exponential.
bool LikeMatch(const std::string& pattern, const std::string& text) {
    size_t p = 0, t = 0;
    size_t starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '_') {
            ++p;
            t += CharLength(text, t);
        } else if (p < pattern.size() && pattern[p] == '%') {
            starP = ++p;
            starT = t;
        } else if (p < pattern.size() && CharLength(pattern, p) == CharLength(text, t) &&
                   pattern.compare(p, CharLength(pattern, p), text, t, CharLength(text, t)) == 0) {
            const size_t length = CharLength(text, t);
            p += length;
            t += length;
        } else if (starP != std::string::npos) {
            p = starP;
            starT += CharLength(text, starT);
            t = starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '%') {
        ++p;
    }
    return p == pattern.size();
}

// Which byte values a text holds, folded into 64 bits. A text can contain a keyword only if it holds
// every byte of it, so one AND rules out most rows for a keyword that is not there.
std::uint64_t ByteMask(const std::string& text) {
    std::uint64_t mask = 0;
    for (char c : text) {
        mask |= std::uint64_t{1} << (static_cast<unsigned char>(c) & 63);
    }
    return mask;
}

// A keyword without wildcards between "%" signs is a plain substring test. Both texts end at their
// first NUL, as LIKE reads them, so the C library's tuned search applies.
bool Contains(const std::string& text, const std::string& needle) {
    return std::strstr(text.c_str(), needle.c_str()) != nullptr;
}

}  // namespace

struct SearchIndex::Row {
    int faqId = 0;
    bool hasSendCount = true;
    int sendCount = 0;
    std::string texts[kColumns];   // as stored
    std::string folded[kColumns];  // ASCII letters lowered; empty when equal to the stored text
    unsigned nullMask = 0;         // bit i: column i is NULL and matches nothing
    std::uint64_t questionBytes = 0;  // ByteMask of the question columns that are not NULL
    std::uint64_t nameBytes = 0;      // the same for the text columns
    // The answer record this row gives, converted once and shared with every search that finds it.
    std::shared_ptr<const FaqInfo> answer;

    const std::string& Matchable(int column) const {
        return folded[column].empty() ? texts[column] : folded[column];
    }

    bool Matches(int column, const std::string& keyword, const std::string& pattern) const {
        if (nullMask & (1u << column)) {
            return false;
        }
        return pattern.empty() ? Contains(Matchable(column), keyword) : LikeMatch(pattern, Matchable(column));
    }
};

namespace {

SearchIndex::Row ReadRow(sqlw::SQLiteStatement& statement) {
    SearchIndex::Row row;
    row.faqId = statement.ColumnInteger("FaqId");
    row.hasSendCount = statement.ColumnInteger("NoSendCount") == 0;
    row.sendCount = statement.ColumnInteger("sendcount");
    static const char* const kNullNames[kColumns] = {"Null0", "Null1", "Null2", "Null3", "Null4", "Null5"};
    for (int column = 0; column < kColumns; ++column) {
        row.texts[column] = statement.ColumnText(kColumnNames[column]);
        // LIKE reads a text up to its first NUL.
        row.texts[column].resize(std::strlen(row.texts[column].c_str()));
        std::string folded = Fold(row.texts[column]);
        if (folded != row.texts[column]) {
            row.folded[column] = std::move(folded);
        }
        if (statement.ColumnInteger(kNullNames[column]) != 0) {
            row.nullMask |= 1u << column;
            continue;
        }
        (column < kName ? row.questionBytes : row.nameBytes) |= ByteMask(row.Matchable(column));
    }
    // The same mapping as a search row of the whole table gives.
    auto node = std::make_shared<FaqInfo>();
    FaqInfo& answer = *node;
    answer.kind = FaqKind::Answer;
    answer.id = row.faqId;
    answer.serverId = statement.ColumnInteger("ServerId");
    answer.parentId = statement.ColumnInteger("ParentId");
    answer.name = WideFromStored(row.texts[kName]);
    answer.namePinyin = WideFromStored(row.texts[kNamePinyin]);
    answer.question = WideFromStored(row.texts[kQuestion]);
    answer.showOrder = statement.ColumnInteger("ShowOrder");
    answer.important = statement.ColumnInteger("ImportantType");
    answer.type = statement.ColumnInteger("FaqType");
    answer.image = WideFromStored(statement.ColumnText("ImageUrl"));
    answer.remark = WideFromStored(statement.ColumnText("remark1"));
    answer.keywords = SplitKeywords(answer.question);
    row.answer = std::move(node);
    return row;
}

bool ByFaqId(const SearchIndex::Row& row, int faqId) {
    return row.faqId < faqId;
}

}  // namespace

SearchIndex::SearchIndex(sqlw::SQLiteDatabase& database) : m_db(database) {}

SearchIndex::~SearchIndex() = default;

long long SearchIndex::TotalChanges() const {
    return m_db.IsOpen() ? sqlite3_total_changes64(m_db.Handle()) : 0;
}

int SearchIndex::DataVersion() const {
    // Changes when another connection commits; this connection's own writes are counted apart.
    sqlw::SQLiteStatement statement(&m_db);
    statement.Prepare("PRAGMA data_version");
    return statement.FetchRow() ? statement.ColumnInteger("data_version") : 0;
}

void SearchIndex::AnswerWritten(int faqId, int changes) {
    m_pending.insert(faqId);
    m_expectedChanges += changes;
}

void SearchIndex::OtherTableWritten(int changes) {
    m_expectedChanges += changes;
}

bool SearchIndex::Reload() {
    m_loaded = false;
    m_rows.clear();
    m_pending.clear();
    try {
        m_dataVersion = DataVersion();
        m_expectedChanges = TotalChanges();
        sqlw::SQLiteStatement statement(&m_db);
        statement.Prepare(std::string(kSelect) + " order by FaqId");
        while (statement.FetchRow()) {
            m_rows.push_back(ReadRow(statement));
        }
    } catch (const sqlw::SQLiteException&) {
        m_rows.clear();
        return false;
    }
    m_loaded = true;
    return true;
}

bool SearchIndex::RefreshPending() {
    // Reading many rows one at a time costs more than reading them all.
    if (m_pending.size() > 64 && m_pending.size() > m_rows.size() / 16) {
        return Reload();
    }
    try {
        for (int faqId : m_pending) {
            const auto at = std::lower_bound(m_rows.begin(), m_rows.end(), faqId, ByFaqId);
            const bool present = at != m_rows.end() && at->faqId == faqId;
            sqlw::SQLiteStatement statement(&m_db);
            statement.Prepare(std::string(kSelect) + " where FaqId = " + std::to_string(faqId));
            if (statement.FetchRow()) {
                if (present) {
                    *at = ReadRow(statement);
                } else {
                    m_rows.insert(at, ReadRow(statement));
                }
            } else if (present) {
                m_rows.erase(at);
            }
        }
    } catch (const sqlw::SQLiteException&) {
        return Reload();
    }
    m_pending.clear();
    return true;
}

bool SearchIndex::UpToDate() {
    try {
        return m_loaded && TotalChanges() == m_expectedChanges && DataVersion() == m_dataVersion;
    } catch (const sqlw::SQLiteException&) {
        return false;
    }
}

bool SearchIndex::Find(const std::string& keyword, std::vector<std::shared_ptr<const FaqInfo>>& answers) {
    if (!m_db.IsOpen()) {
        return false;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    if (!UpToDate() ? !Reload() : !RefreshPending()) {
        return false;
    }
    // The statements match "%" keyword "%"; a pattern SQLite refuses finds nothing.
    const std::string folded = Fold(keyword.substr(0, std::strlen(keyword.c_str())));
    if (folded.size() + 2 > kMaxPatternBytes) {
        return true;
    }
    const bool wildcards = folded.find_first_of("%_") != std::string::npos;
    const std::string pattern = wildcards ? "%" + folded + "%" : std::string();
    // With wildcards the keyword's bytes need not appear together; no row is ruled out then.
    const std::uint64_t needed = wildcards ? 0 : ByteMask(folded);

    struct Hit {
        const Row* row;
        bool inQuestion;
    };
    std::vector<Hit> hits;
    for (const Row& row : m_rows) {
        const bool inQuestion = (needed & ~row.questionBytes) == 0 &&
                                (row.Matches(kQuestion, folded, pattern) ||
                                 row.Matches(kQuestionPinyin, folded, pattern) ||
                                 row.Matches(kQuestionInitials, folded, pattern));
        if (inQuestion || ((needed & ~row.nameBytes) == 0 &&
                           (row.Matches(kName, folded, pattern) || row.Matches(kNamePinyin, folded, pattern) ||
                            row.Matches(kNameInitials, folded, pattern)))) {
            hits.push_back(Hit{&row, inQuestion});
        }
    }
    // Question part first; within a part most often sent first, a missing count last, and rows of
    // equal count in table order, as SQLite's sort leaves them.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.inQuestion != b.inQuestion) {
            return a.inQuestion;
        }
        if (a.row->hasSendCount != b.row->hasSendCount) {
            return a.row->hasSendCount;
        }
        return a.row->sendCount > b.row->sendCount;
    });
    answers.reserve(answers.size() + hits.size());
    for (const Hit& hit : hits) {
        answers.push_back(hit.row->answer);
    }
    return true;
}
