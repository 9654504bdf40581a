// The in-memory knowledge-base node: one type for categories, answers and search results.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sqlw {
class SQLiteStatement;
}

// What a node stands for.
enum class FaqKind { Answer = 1, Category = 2 };

// Kind of knowledge, as the database, the tree and the server number it.
constexpr int kPublicType = 1;
constexpr int kPrivateType = 2;

// ImportantType of an answer marked as frequently used (a shortcut reply).
constexpr int kImportant = 1;

struct FaqInfo {
    FaqKind kind = FaqKind::Answer;
    int id = 0;           // FaqId or CateId
    int serverId = 0;     // 0 or less: never uploaded
    int parentId = 0;     // ParentId as stored
    int type = kPrivateType;
    std::wstring name;
    int showOrder = 0;
    int important = 0;        // answers only
    std::vector<std::unique_ptr<FaqInfo>> children;  // a category's answers, a root's categories
    std::wstring image;       // ImageUrl
    std::wstring remark;      // remark1
    std::wstring question;
    std::vector<std::wstring> keywords;  // the question split into its parts

    bool IsAnswer() const { return kind == FaqKind::Answer; }
    bool IsCategory() const { return kind == FaqKind::Category; }
};

// The parts of a question: blanks, "，", ";" and "；" separate like ",", and empty parts are dropped.
std::vector<std::wstring> SplitKeywords(const std::wstring& question);

// UTF-8 as stored to wide text, as FromUtf8 converts it; pure ASCII is widened without decoding,
// since nodes are built by the hundred thousand when the tree is loaded.
std::wstring WideFromStored(std::string_view utf8);

// The columns of T_Faq_Info an answer node is built from, in the order AnswerFromRow reads them.
extern const char* const kAnswerColumns;
// Positions of ParentId and ShowOrder among them.
constexpr int kAnswerParentIdColumn = 2;
constexpr int kAnswerShowOrderColumn = 5;

// An answer node from the current row of a select of kAnswerColumns (and any columns after them).
std::unique_ptr<FaqInfo> AnswerFromRow(sqlw::SQLiteStatement& row);
// A category node from the current row of a `select *` over T_Cate_Info.
std::unique_ptr<FaqInfo> CategoryFromRow(sqlw::SQLiteStatement& row);
