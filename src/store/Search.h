// Knowledge-base search: answers whose question, text or their pinyin contain a keyword.
#pragma once

#include "store/FaqInfo.h"

#include <memory>
#include <string>

namespace sqlw {
class SQLiteDatabase;
}

// One search run and its result: first the answers found by their question, then those found only
// by their text, each part most often sent first. The object owns the answers it found.
class FaqSearch {
public:
    // `database` may be null: every search then finds nothing.
    explicit FaqSearch(sqlw::SQLiteDatabase* database);

    // Replaces the previous result. Matching is SQLite's LIKE with the keyword between "%" signs:
    // a substring match, case-insensitive for ASCII letters, "%" and "_" acting as wildcards.
    void Search(const std::wstring& keyword);

    int Count() const { return m_result ? static_cast<int>(m_result->children.size()) : 0; }
    // The answer at a 0-based index in result order; null when out of range.
    const FaqInfo* Answer(int index) const;
    // "搜索[keyword]结果：(count)条"; empty before the first search.
    const std::wstring& Title() const;
    const std::wstring& Keyword() const { return m_keyword; }
    // The result node (kind category, named by the title); null before the first search.
    const FaqInfo* Result() const { return m_result.get(); }

private:
    sqlw::SQLiteDatabase* m_db;
    std::wstring m_keyword;
    std::unique_ptr<FaqInfo> m_result;
};

// The title of a search for `keyword` that found `count` answers.
std::wstring SearchTitle(const std::wstring& keyword, int count);
