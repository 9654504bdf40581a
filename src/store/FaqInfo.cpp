// Knowledge-base nodes: keywords of a question and nodes built from result rows.
#include "store/FaqInfo.h"

#include "store/SQLiteStatement.h"
#include "text/Encoding.h"

std::vector<std::wstring> SplitKeywords(const std::wstring& question) {
    std::vector<std::wstring> keywords;
    std::wstring part;
    for (wchar_t c : question) {
        if (c == L' ' || c == L',' || c == L'，' || c == L';' || c == L'；') {
            if (!part.empty()) {
                keywords.push_back(std::move(part));
                part.clear();
            }
            continue;
        }
        part += c;
    }
    if (!part.empty()) {
        keywords.push_back(std::move(part));
    }
    return keywords;
}

std::wstring WideFromStored(std::string_view utf8) {
    for (char c : utf8) {
        // NUL ends the text for FromUtf8 as well; anything else outside ASCII needs decoding.
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) {
            return FromUtf8(utf8);
        }
    }
    return std::wstring(utf8.begin(), utf8.end());
}

const char* const kAnswerColumns =
    "FaqId, ServerId, ParentId, Name, Question, ShowOrder, ImportantType, FaqType, ImageUrl, remark1";

std::unique_ptr<FaqInfo> AnswerFromRow(sqlw::SQLiteStatement& row) {
    auto node = std::make_unique<FaqInfo>();
    node->kind = FaqKind::Answer;
    node->id = row.ColumnIntegerAt(0);
    node->serverId = row.ColumnIntegerAt(1);
    node->parentId = row.ColumnIntegerAt(2);
    node->name = WideFromStored(row.ColumnTextAt(3));
    node->question = WideFromStored(row.ColumnTextAt(4));
    node->showOrder = row.ColumnIntegerAt(5);
    node->important = row.ColumnIntegerAt(6);
    node->type = row.ColumnIntegerAt(7);
    node->image = WideFromStored(row.ColumnTextAt(8));
    node->remark = WideFromStored(row.ColumnTextAt(9));
    if (!node->question.empty()) {
        node->keywords = SplitKeywords(node->question);
    }
    return node;
}

std::unique_ptr<FaqInfo> CategoryFromRow(sqlw::SQLiteStatement& row) {
    auto node = std::make_unique<FaqInfo>();
    node->kind = FaqKind::Category;
    node->id = row.ColumnInteger("CateId");
    node->serverId = row.ColumnInteger("ServerId");
    node->parentId = row.ColumnInteger("ParentId");
    node->name = WideFromStored(row.ColumnText("Name"));
    node->showOrder = row.ColumnInteger("ShowOrder");
    node->type = row.ColumnInteger("CateType");
    return node;
}
