// CSV lists as the saved login uses them.
#include "app/Csv.h"

#include "app/SDOMDoc.h"

#include <gtest/gtest.h>

namespace {

// Quoting is added only for a comma or a double quote, and quotes inside are doubled. Carets are
// doubled, and CR and LF become ^M and ^J, so the field already fits on one settings line.
TEST(CsvTest, WritesOneEscapedField) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"1::zhang@acme::0a1b", "1::zhang@acme::0a1b"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a^b", "a^^b"},
        {"a\r\nb", "a^M^Jb"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WriteCsvField(c.text), c.field) << c.text;
}

// A quote opens a quoted part only at the start of a field. After it closes, later text is
// appended ("a"tail gives atail), and an unterminated one runs to the end, swallowing commas. A
// quote in mid-field stays literal. Empty text gives no fields, but "," gives two.
TEST(CsvTest, ReadsFieldsSplitAtCommasOutsideQuotes) {
    using Fields = std::vector<std::string>;
    const struct {
        const char* text;
        Fields fields;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a,b", {"a", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"a,b\"", {"a,b"}},
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {"\"\"", {""}},
        {"\"a\"tail,b", {"atail", "b"}},
        {"\"unterminated,still", {"unterminated,still"}},
        {"mid\"quote,x", {"mid\"quote", "x"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadCsvFields(c.text), c.fields) << c.text;
}

// What the settings file stores comes back through the value unescaping and the CSV reader.
TEST(CsvTest, FieldSurvivesTheSettingsRoundTrip) {
    const std::string samples[] = {"plain", "a,b", "\"", "\"\"", "a^b^^c", "x\ny\rz", ",\"^,\n"};
    for (const auto& s : samples) {
        // Undoing the caret escapes first leaves the CSV form, which must read back as exactly one
        // field equal to the sample.
        const auto fields = ReadCsvFields(SDOMDoc::Unescape(WriteCsvField(s)));
        ASSERT_EQ(fields.size(), 1u) << s;
        EXPECT_EQ(fields[0], s);
    }
}

}  // namespace
