// CSV parsing for the knowledge-base import page.
#include "CsvReader.h"

namespace qvserver {

// Example: the text a,"b ""x""",c followed by a newline gives one row: a, b "x" and c. A quote may
// open anywhere in a field and its contents join that field, so ab"c" reads as abc. Carriage
// returns are dropped outside quotes but kept inside them.
bool ParseCsv(std::string_view text, std::vector<CsvRow>& rows) {
    rows.clear();
    CsvRow row;
    std::string field;
    bool quoted = false;
    bool rowStarted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            quoted = true;
            rowStarted = true;
            break;
        case ',':
            row.push_back(std::move(field));
            field.clear();
            rowStarted = true;
            break;
        case '\r':
            break;
        case '\n':
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
            rowStarted = false;
            break;
        default:
            field += c;
            rowStarted = true;
        }
    }
    // An unclosed quote fails, and rows keeps the rows completed before it.
    if (quoted) {
        return false;
    }
    // A final line without a newline still becomes a row; empty text gives no rows, and a bare
    // newline gives one row with a single empty field.
    if (rowStarted) {
        row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    return true;
}

}  // namespace qvserver
