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
    // Well-formed characters of up to three bytes (all of Chinese) are decoded here; anything else
    // (NUL, which ends the text, four-byte characters, malformed bytes) is left to FromUtf8 whole.
    std::wstring wide(utf8.size(), L'\0');
    size_t out = 0;
    for (size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c != 0 && c < 0x80) {
            wide[out++] = static_cast<wchar_t>(c);
            ++i;
            continue;
        }
        const size_t left = utf8.size() - i;
        const auto c1 = left > 1 ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
        if (c >= 0xC2 && c <= 0xDF && (c1 & 0xC0) == 0x80) {
            wide[out++] = static_cast<wchar_t>(((c & 0x1F) << 6) | (c1 & 0x3F));
            i += 2;
            continue;
        }
        const auto c2 = left > 2 ? static_cast<unsigned char>(utf8[i + 2]) : 0u;
        const unsigned low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = c == 0xED ? 0x9F : 0xBF;
        if (c >= 0xE0 && c <= 0xEF && c1 >= low && c1 <= high && (c2 & 0xC0) == 0x80) {
            wide[out++] = static_cast<wchar_t>(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
            i += 3;
            continue;
        }
        return FromUtf8(utf8);
    }
    wide.resize(out);
    return wide;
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
