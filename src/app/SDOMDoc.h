// Reader for the program's sectioned text files (conf.dat, client.dat): "[section]" headers and
// "key=value" lines, in the ANSI code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class SDOMSection {
public:
    explicit SDOMSection(std::string name) : m_name(std::move(name)) {}

    const std::string& Name() const { return m_name; }
    // The first plain value stored under `key`, unescaped; the empty text when there is none.
    std::string Value(const std::string& key) const;
    // The first list value ("[...]" in the file) under `key`, brackets removed; null when none.
    const std::string* List(const std::string& key) const;

private:
    friend class SDOMDoc;
    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<std::pair<std::string, std::string>> m_lists;
};

class SDOMDoc {
public:
    // Both return false, write "[SDOMDoc]: Parse Error." to the standard error stream and keep
    // nothing when the text is malformed (a repeated section, a pair before the first section) or
    // the file cannot be read.
    bool LoadFile(const std::filesystem::path& path);
    bool Parse(std::string_view text);

    // The section named exactly `name`, or null.
    const SDOMSection* Section(const std::string& name) const;

    // Undoes the value escapes: "^J" is LF, "^M" is CR, "^^" is "^"; any other "^" stays.
    static std::string Unescape(std::string_view value);
    // The inverse of Unescape, so that a value never breaks its line.
    static std::string Escape(std::string_view value);

private:
    bool Fail();

    std::vector<SDOMSection> m_sections;
};
