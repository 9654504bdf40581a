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

std::wstring WideFromStored(const std::string& utf8) {
    for (char c : utf8) {
        // NUL ends the text for FromUtf8 as well; anything else outside ASCII needs decoding.
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) {
            return FromUtf8(utf8);
        }
    }
    return std::wstring(utf8.begin(), utf8.end());
}

std::unique_ptr<FaqInfo> AnswerFromRow(sqlw::SQLiteStatement& row) {
    auto node = std::make_unique<FaqInfo>();
    node->kind = FaqKind::Answer;
    node->id = row.ColumnInteger("FaqId");
    node->serverId = row.ColumnInteger("ServerId");
    node->parentId = row.ColumnInteger("ParentId");
    node->name = WideFromStored(row.ColumnText("Name"));
    node->namePinyin = WideFromStored(row.ColumnText("NamePyInfo"));
    node->question = WideFromStored(row.ColumnText("Question"));
    node->showOrder = row.ColumnInteger("ShowOrder");
    node->important = row.ColumnInteger("ImportantType");
    node->type = row.ColumnInteger("FaqType");
    node->image = WideFromStored(row.ColumnText("ImageUrl"));
    node->remark = WideFromStored(row.ColumnText("remark1"));
    node->keywords = SplitKeywords(node->question);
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
