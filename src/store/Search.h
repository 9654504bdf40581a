// Knowledge-base search: answers whose question, text or their pinyin contain a keyword.
#pragma once

#include "store/FaqInfo.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sqlw {
class SQLiteDatabase;
}
class SearchIndex;

// One search run and its result: first the answers found by their question, then those found only
// by their text, each part most often sent first. The result is a list of FaqIds; the answers
// themselves are the knowledge tree's nodes, so that listing thousands of answers copies none.
class FaqSearch {
public:
    // `database` may be null: every search then finds nothing. With the repository's index of the
    // same connection (FaqRepository::Index) the search reads memory instead of the file and the
    // answers are the tree's nodes; the result is the same.
    explicit FaqSearch(sqlw::SQLiteDatabase* database, SearchIndex* index = nullptr);
    ~FaqSearch();
    FaqSearch(const FaqSearch&) = delete;
    FaqSearch& operator=(const FaqSearch&) = delete;

    // Replaces the previous result. Matching is SQLite's LIKE with the keyword between "%" signs:
    // a substring match, case-insensitive for ASCII letters, "%" and "_" acting as wildcards.
    void Search(const std::wstring& keyword);

    int Count() const { return static_cast<int>(m_ids.size()); }
    // FaqIds in result order.
    const std::vector<int>& AnswerIds() const { return m_ids; }
    // The FaqId at a 0-based index in result order; 0 when out of range.
    int AnswerId(int index) const;
    // The answer at a 0-based index in result order: the tree's node when the index knows the tree
    // and the tree holds it, otherwise a record read from its row (kept until the next run). Null
    // when out of range, or when the answer has been deleted since the search.
    const FaqInfo* Answer(int index) const;
    // "搜索[keyword]结果：(count)条"; empty before the first search.
    const std::wstring& Title() const { return m_title; }
    const std::wstring& Keyword() const { return m_keyword; }

private:
    const FaqInfo* Record(int faqId) const;

    sqlw::SQLiteDatabase* m_db;
    SearchIndex* m_index;
    std::wstring m_keyword;
    std::wstring m_title;
    std::vector<int> m_ids;
    // Answers built from their rows: every answer of a search on the database, and answers asked
    // for that the tree does not hold (written behind the repository's back). Null: no such row.
    mutable std::unordered_map<int, std::unique_ptr<FaqInfo>> m_records;
};

// The title of a search for `keyword` that found `count` answers.
std::wstring SearchTitle(const std::wstring& keyword, int count);
