// The sectioned text reader: sections, pairs, list values, escapes and the malformed inputs that
// make a whole file unreadable.
#include "app/SDOMDoc.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// An empty expected value also stands for an absent key, since Value returns empty text for a key
// the section lacks.
struct Lookup {
    const char* section;
    const char* key;
    const char* value;
};

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<Lookup> expected;
};

TEST(SDOMDocTest, ParsesPairsIntoTheirSections) {
    // Keys lose surrounding blanks and tabs but values keep theirs, and the first of repeated keys
    // wins. Names are case-sensitive. A line of exactly "[]" is ignored, so k stays in A, and a
    // bracketed line is a header even when it holds '='.
    const ParseCase cases[] = {
        {"basic", "[A]\nk=v\n[B]\nk=w\n", {{"A", "k", "v"}, {"B", "k", "w"}}},
        {"crlf and no final line end", "[A]\r\nk=v\r\nx=y", {{"A", "k", "v"}, {"A", "x", "y"}}},
        {"key trimmed, value kept", "[A]\n \tkey \t=  v  \n", {{"A", "key", "  v  "}}},
        {"value after first equals", "[A]\nk=a=b\n", {{"A", "k", "a=b"}}},
        {"empty value", "[A]\nk=\n", {{"A", "k", ""}}},
        {"first of repeated keys", "[A]\nk=1\nk=2\n", {{"A", "k", "1"}}},
        {"comments and noise ignored", "# c\n; c\n\n[A]\n#k=1\n;k=2\nnoise\nk=3\n", {{"A", "k", "3"}}},
        {"section name exact", "[ Sec ]\nk=1\n", {{" Sec ", "k", "1"}}},
        {"names are case-sensitive", "[user]\nKey=1\n", {{"user", "key", ""}, {"user", "Key", "1"}}},
        {"empty key ignored anywhere", "=x\n[A]\n \t=y\nk=z\n", {{"A", "k", "z"}, {"A", "", ""}}},
        {"two-character brackets are no header", "[A]\n[]\nk=1\n", {{"A", "k", "1"}}},
        {"header wins over equals sign", "[a=b]\nk=1\n", {{"a=b", "k", "1"}}},
        {"escapes", "[A]\nk=1^J2^M3^^4\n", {{"A", "k", "1\n2\r3^4"}}},
        {"unknown escape stays", "[A]\nk=^x^\n", {{"A", "k", "^x^"}}},
        {"escape pairs read left to right", "[A]\nk=^^J\n", {{"A", "k", "^J"}}},
        {"GBK bytes pass through", "[A]\nk=\xD5\xC5\xC8\xFD\n", {{"A", "k", "\xD5\xC5\xC8\xFD"}}},
    };
    // In the escape cases, ^J is LF, ^M is CR and ^^ is a caret. An unknown pair or a trailing
    // caret stays as written, and "^^J" yields "^J" because the first pair is consumed before J is
    // seen.
    for (const auto& c : cases) {
        SDOMDoc doc;
        ASSERT_TRUE(doc.Parse(c.text)) << c.name;
        for (const auto& lookup : c.expected) {
            const SDOMSection* section = doc.Section(lookup.section);
            ASSERT_NE(section, nullptr) << c.name << ": section " << lookup.section;
            EXPECT_EQ(section->Value(lookup.key), lookup.value) << c.name << ": key " << lookup.key;
        }
    }
}

TEST(SDOMDocTest, NulInsideValueIsKept) {
    SDOMDoc doc;
    // The length 10 is given so that the string holds the embedded NUL; the C-string constructor
    // would stop at it.
    ASSERT_TRUE(doc.Parse(std::string("[A]\nk=a\0b\n", 10)));
    EXPECT_EQ(doc.Section("A")->Value("k"), std::string("a\0b", 3));
}

TEST(SDOMDocTest, MissingSectionIsNullAndMissingKeyIsEmpty) {
    SDOMDoc doc;
    ASSERT_TRUE(doc.Parse("[A]\nk=v\n"));
    EXPECT_EQ(doc.Section("B"), nullptr);
    EXPECT_EQ(doc.Section("A")->Value("missing"), "");
    ASSERT_TRUE(doc.Parse("[ A ]\nk=v\n"));
    EXPECT_EQ(doc.Section("A"), nullptr) << "blanks belong to the section name";
    ASSERT_TRUE(doc.Parse(""));
    EXPECT_EQ(doc.Section("A"), nullptr) << "a new parse must forget the previous one";
}

TEST(SDOMDocTest, ListValuesAreKeptApartFromPlainValues) {
    SDOMDoc doc;
    // A value that starts with '[' and ends with ']' and is longer than "[]" goes to the list
    // store without its brackets. Plain values are stored apart, so the same key can hold one of
    // each.
    ASSERT_TRUE(doc.Parse("[A]\nlist=[a,b]\nlist=plain\nshort=[]\nspaced= [x]\n"));
    const SDOMSection* a = doc.Section("A");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->List("list"), nullptr);
    EXPECT_EQ(*a->List("list"), "a,b");
    EXPECT_EQ(a->Value("list"), "plain");
    // Too short to be a list, and a leading blank makes it a plain value.
    EXPECT_EQ(a->Value("short"), "[]");
    EXPECT_EQ(a->Value("spaced"), " [x]");
    EXPECT_EQ(a->List("spaced"), nullptr);
}

// Either fault fails the whole parse, prints one message to stderr and discards the sections read
// before it, so USER is gone too.
TEST(SDOMDocTest, MalformedTextIsRejectedWholeWithAMessage) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"repeated section", "[USER]\nk=1\n[SYSTEM]\n[USER]\n"},
        {"pair before the first section", "k=1\n[USER]\nj=2\n"},
    };
    for (const auto& c : cases) {
        SDOMDoc doc;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(doc.Parse(c.text)) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SDOMDoc]: Parse Error.\n") << c.name;
        EXPECT_EQ(doc.Section("USER"), nullptr) << c.name << ": what was read must be discarded";
    }
}

TEST(SDOMDocTest, LoadFileReadsTheFileAndReportsAMissingOne) {
    qvtest::TempDir dir;
    dir.Write("c.dat", "[CLIENT]\r\nclient=abc\r\n");
    SDOMDoc doc;
    ASSERT_TRUE(doc.LoadFile(dir.File("c.dat")));
    EXPECT_EQ(doc.Section("CLIENT")->Value("client"), "abc");

    testing::internal::CaptureStderr();
    // A missing file fails with the same message as malformed text and drops the CLIENT section
    // loaded just before.
    EXPECT_FALSE(doc.LoadFile(dir.File("missing.dat")));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[SDOMDoc]: Parse Error.\n");
    EXPECT_EQ(doc.Section("CLIENT"), nullptr);
}

TEST(SDOMDocTest, EscapeIsUndoneByUnescape) {
    // The samples include a lone caret, text that looks like an escape and runs of CR. The escaped
    // form must contain no CR or LF, so the value stays on one line.
    const std::string samples[] = {"", "plain", "^", "^^", "^J", "a\nb\r\nc", "x^y^", "\r\r^M"};
    for (const auto& s : samples) {
        const std::string escaped = SDOMDoc::Escape(s);
        EXPECT_EQ(escaped.find_first_of("\r\n"), std::string::npos) << s;
        EXPECT_EQ(SDOMDoc::Unescape(escaped), s) << s;
    }
}

}  // namespace
