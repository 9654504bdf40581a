// Writing and reading CSV lists.
#include "app/Csv.h"

#include "app/SDOMDoc.h"

std::string WriteCsvField(std::string_view text) {
    std::string field;
    for (const char c : SDOMDoc::Escape(text)) {
        field += c;
        if (c == '"')
            field += '"';
    }
    // Whether to quote is decided on the original text, not the escaped one; for example a"b,c
    // becomes "a""b,c".
    if (text.find_first_of(",\"") == std::string_view::npos)
        return field;
    return '"' + field + '"';
}

std::vector<std::string> ReadCsvFields(std::string_view text) {
    std::vector<std::string> fields;
    if (text.empty())
        return fields;
    // A comma inside quotes stays in the field: `"x,y",z` gives x,y and z. A trailing comma adds
    // an empty last field: "a," gives a and an empty field.
    std::size_t i = 0;
    while (true) {
        std::string field;
        if (i < text.size() && text[i] == '"') {
            ++i;
            // A quote that never closes takes the rest of the text; the comma search then starts
            // at the end and appends nothing.
            while (i < text.size()) {
                if (text[i] != '"') {
                    field += text[i++];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    i += 2;
                } else {
                    ++i;  // the closing quote
                    break;
                }
            }
        }
        // Text after a closing quote, or an unquoted field, runs to the next comma.
        const auto comma = text.find(',', i);
        // Text between a closing quote and the comma is joined to the field: `"a"b,c` gives ab and
        // c.
        field += text.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i);
        fields.push_back(std::move(field));
        if (comma == std::string_view::npos)
            break;
        i = comma + 1;
    }
    return fields;
}
