// Knowledge-base nodes: keywords of a question and nodes built from result rows.
#include "store/FaqInfo.h"

#include "store/SQLiteStatement.h"
#include "text/Encoding.h"

std::vector<std::wstring> SplitKeywords(const std::wstring& question) {
    std::vector<std::wstring> keywords;
    std::size_t from = 0;
    for (std::size_t i = 0; i <= question.size(); ++i) {
        const wchar_t c = i < question.size() ? question[i] : L' ';
        if (c != L' ' && c != L',' && c != L'，' && c != L';' && c != L'；') {
            continue;
        }
        if (i > from) {
            keywords.emplace_back(question, from, i - from);
        }
        from = i + 1;
    }
    return keywords;
}

std::wstring WideFromStored(std::string_view utf8) {
    // Well-formed characters of up to three bytes (all of Chinese) are decoded here; anything else
    // (NUL, which ends the text, four-byte characters, malformed bytes) is left to FromUtf8 whole.
    // Each such character is one wide character and has one byte that does not continue a
    // character, so the text is sized exactly before it is decoded.
    std::size_t count = 0;
    for (const char byte : utf8) {
        count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    }
    std::wstring wide(count, L'\0');
    const auto* in = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* const end = in + utf8.size();
    wchar_t* out = &wide[0];
    while (in < end) {
        const unsigned c = *in;
        if (c - 1 < 0x7F) {
            *out++ = static_cast<wchar_t>(c);
            ++in;
            continue;
        }
        if ((c & 0xF0) == 0xE0) {
            // Three bytes, the commonest case in Chinese text: two continuation bytes, and neither an
            // overlong form (E0 below A0) nor a surrogate (ED above 9F).
            if (end - in < 3) {
                return FromUtf8(utf8);
            }
            const unsigned c1 = in[1];
            const unsigned c2 = in[2];
            if ((((c2 << 8) | c1) & 0xC0C0) != 0x8080 || (c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) {
                return FromUtf8(utf8);
            }
            *out++ = static_cast<wchar_t>(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
            in += 3;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
            *out++ = static_cast<wchar_t>(((c & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
            continue;
        }
        return FromUtf8(utf8);
    }
    return wide;
}

const char* const kAnswerColumns =
    "FaqId, ServerId, ParentId, Name, Question, ShowOrder, ImportantType, FaqType, ImageUrl, remark1";

std::unique_ptr<FaqInfo> AnswerFromRow(sqlw::SQLiteStatement& row) {
    auto node = std::make_unique<FaqInfo>();
    node->kind = FaqKind::Answer;
    node->id = row.ColumnIntegerAt(0);
    node->serverId = row.ColumnIntegerAt(1);
    node->parentId = row.ColumnIntegerAt(kAnswerParentIdColumn);
    node->name = WideFromStored(row.ColumnTextAt(3));
    node->question = WideFromStored(row.ColumnTextAt(4));
    node->showOrder = row.ColumnIntegerAt(kAnswerShowOrderColumn);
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
