// Knowledge-base search: answers whose question, text or their pinyin contain a keyword.
#pragma once

#include "store/FaqInfo.h"

#include <memory>
#include <string>
#include <vector>

namespace sqlw {
class SQLiteDatabase;
}
class SearchIndex;

// Answer records found by a search. They never change once found; a search may share them with the
// index it read them from, so that listing thousands of answers costs no copies.
using FoundAnswers = std::vector<std::shared_ptr<const FaqInfo>>;

// One search run and its result: first the answers found by their question, then those found only
// by their text, each part most often sent first. The object holds the answers it found until the
// next run or its end.
class FaqSearch {
public:
    // `database` may be null: every search then finds nothing. With the repository's index of the
    // same connection (FaqRepository::Index) the search reads memory instead of the file; the
    // result is the same.
    explicit FaqSearch(sqlw::SQLiteDatabase* database, SearchIndex* index = nullptr);

    // Replaces the previous result. Matching is SQLite's LIKE with the keyword between "%" signs:
    // a substring match, case-insensitive for ASCII letters, "%" and "_" acting as wildcards.
    void Search(const std::wstring& keyword);

    int Count() const { return static_cast<int>(m_answers.size()); }
    // The answer at a 0-based index in result order; null when out of range.
    const FaqInfo* Answer(int index) const;
    // "搜索[keyword]结果：(count)条"; empty before the first search.
    const std::wstring& Title() const { return m_title; }
    const std::wstring& Keyword() const { return m_keyword; }
    const FoundAnswers& Answers() const { return m_answers; }

private:
    sqlw::SQLiteDatabase* m_db;
    SearchIndex* m_index;
    std::wstring m_keyword;
    std::wstring m_title;
    FoundAnswers m_answers;
};

// The title of a search for `keyword` that found `count` answers.
std::wstring SearchTitle(const std::wstring& keyword, int count);
