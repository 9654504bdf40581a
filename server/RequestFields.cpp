// Field decoding and validation for the protocol endpoints.
#include "RequestFields.h"

#include "TextCodec.h"

#include <optional>
#include <utility>

namespace qvserver {

namespace {

// No single field of the protocol comes near this; anything longer is refused unread.
constexpr size_t kMaxRawField = 64 * 1024;

bool ParseInteger(const std::string& text, std::int64_t& out) {
    // Takes no plus sign and no blanks, and a lone "-" has zero digits, so it fails. The 18-digit
    // limit keeps value*10 from overflowing int64, since 999999999999999999 is below 9.22e18.
    size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t digits = text.size() - start;
    if (digits == 0 || digits > 18 || text.find_first_not_of("0123456789", start) != std::string::npos) {
        return false;
    }
    std::int64_t value = 0;
    for (size_t i = start; i < text.size(); ++i) {
        value = value * 10 + (text[i] - '0');
    }
    out = start ? -value : value;
    return true;
}

}  // namespace

RequestFields::RequestFields(const httplib::Request& req) {
    for (const auto& [name, value] : req.params) {
        // Query or form fields go in first, and emplace never replaces a key. So a multipart part
        // with the same name as such a field is ignored.
        m_values.emplace(name, value);
    }
    for (const auto& [name, part] : req.files) {
        if (part.filename.empty()) {
            m_values.emplace(name, part.content);
        }
    }
}

bool RequestFields::Fail(const std::string& message) {
    // Keeps only the first message, so a later check cannot overwrite the refusal text. It always
    // returns false, so callers can write return Fail(...).
    if (m_error.empty()) {
        m_error = message;
    }
    return false;
}

bool RequestFields::Lookup(const std::string& name, bool required, const std::string*& value) {
    value = nullptr;
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        return required ? Fail("缺少参数 " + name) : true;
    }
    // The size check is in raw bytes, before any decoding.
    if (it->second.size() > kMaxRawField) {
        return Fail("参数 " + name + " 过长");
    }
    value = &it->second;
    return true;
}

bool RequestFields::Gbk(const std::string& name, std::string& out, bool required, size_t maxChars) {
    return Text(name, out, required, maxChars, true);
}

bool RequestFields::Utf8(const std::string& name, std::string& out, bool required, size_t maxChars) {
    return Text(name, out, required, maxChars, false);
}

bool RequestFields::Text(const std::string& name, std::string& out, bool required, size_t maxChars, bool fromGbk) {
    out.clear();
    const std::string* raw = nullptr;
    if (!Lookup(name, required, raw)) {
        return false;
    }
    // An absent optional field leaves out empty and succeeds, just as an empty one does.
    if (!raw) {
        return true;  // optional and absent
    }
    std::optional<std::string> text;
    if (fromGbk) {
        text = GbkToUtf8(*raw);
    } else if (IsValidUtf8(*raw)) {
        text = *raw;
    }
    if (!text) {
        return Fail("参数 " + name + (fromGbk ? " 不是有效的GBK文本" : " 不是有效的UTF-8文本"));
    }
    // The limit counts code points after conversion, not bytes. A 256-character Chinese text is
    // 768 UTF-8 bytes and still passes the default of 256.
    if (CodePointCount(*text) > maxChars) {
        return Fail("参数 " + name + " 过长");
    }
    out = std::move(*text);
    return true;
}

bool RequestFields::Number(const std::string& name, std::int64_t& out) {
    const std::string* raw = nullptr;
    // A number is always required; there is no optional form.
    if (!Lookup(name, true, raw)) {
        return false;
    }
    if (!ParseInteger(*raw, out)) {
        return Fail("参数 " + name + " 不是整数");
    }
    return true;
}

bool RequestFields::Id(const std::string& name, std::int64_t& out) {
    if (!Number(name, out)) {
        return false;
    }
    // Zero and negative values pass Number but are refused here.
    if (out <= 0) {
        return Fail("参数 " + name + " 无效");
    }
    return true;
}

bool RequestFields::Type(int& out) {
    std::int64_t value = 0;
    if (!Number("type", value)) {
        return false;
    }
    // Only 1 and 2 pass, matching kPublic and kPrivate in the store.
    if (value != 1 && value != 2) {
        return Fail("参数 type 无效");
    }
    out = static_cast<int>(value);
    return true;
}

bool RequestFields::IdList(const std::string& name, std::vector<std::int64_t>& out) {
    out.clear();
    const std::string* raw = nullptr;
    if (!Lookup(name, false, raw)) {
        return false;
    }
    if (!raw || raw->empty()) {
        return true;
    }
    size_t start = 0;
    while (true) {
        size_t comma = raw->find(',', start);
        // Each piece between commas must parse on its own. So "1,,2" and a trailing comma in "1,"
        // fail on the empty piece, while "3,-1" gives {3, -1}. On failure, out keeps the ids
        // parsed before the bad piece.
        std::string piece = raw->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        std::int64_t id = 0;
        if (!ParseInteger(piece, id)) {
            return Fail("参数 " + name + " 无效");
        }
        out.push_back(id);
        if (comma == std::string::npos) {
            return true;
        }
        start = comma + 1;
    }
}

}  // namespace qvserver
