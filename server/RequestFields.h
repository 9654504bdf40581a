// Reads a request's fields as the client sends them: account fields and numbers in GBK, texts in
// UTF-8, each checked for presence, encoding and size; the first problem becomes the refusal text.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qvserver {

class RequestFields {
public:
    // Takes the query or form fields, and the plain (non-file) parts of a multipart body.
    // A repeated name keeps its first value.
    explicit RequestFields(const httplib::Request& req);

    bool Has(const std::string& name) const { return m_values.count(name) != 0; }

    // A field in the GBK code page, returned as UTF-8.
    bool Gbk(const std::string& name, std::string& out, bool required = true, size_t maxChars = 256);
    // A field already in UTF-8.
    bool Utf8(const std::string& name, std::string& out, bool required, size_t maxChars);
    // A decimal integer (optional minus sign, at most 18 digits).
    bool Number(const std::string& name, std::int64_t& out);
    // A positive id.
    bool Id(const std::string& name, std::int64_t& out);
    // The knowledge type: 1 or 2.
    bool Type(int& out);
    // Integers joined by ","; a missing or empty field is an empty list. Ids of 0 or less stand for
    // rows the client never uploaded; the caller decides what they mean.
    bool IdList(const std::string& name, std::vector<std::int64_t>& out);

    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& message);
    // Finds a field; false (with the error set) when it is required and absent or oversized.
    bool Lookup(const std::string& name, bool required, const std::string*& value);
    // A text field in GBK (returned as UTF-8) or in UTF-8, checked for encoding and length.
    bool Text(const std::string& name, std::string& out, bool required, size_t maxChars, bool fromGbk);

    std::map<std::string, std::string> m_values;
    std::string m_error;
};

}  // namespace qvserver
