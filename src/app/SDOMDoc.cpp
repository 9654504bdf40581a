// The sectioned text file reader.
#include "app/SDOMDoc.h"

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// Strips spaces and tabs from both ends only, so " a b\t" becomes "a b"; an empty or all-blank
// input gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Needs at least three characters, so "[]" does not count as bracketed. As a line it then has no
// '=' and is skipped, and as a value it is stored as plain text.
bool IsBracketed(std::string_view text) {
    return text.size() > 2 && text.front() == '[' && text.back() == ']';
}

}  // namespace

std::string SDOMSection::Value(const std::string& key) const {
    for (const auto& [k, v] : m_values) {
        if (k == key)
            return v;
    }
    return {};
}

const std::string* SDOMSection::List(const std::string& key) const {
    for (const auto& [k, v] : m_lists) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

bool SDOMDoc::LoadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only an unrecoverable stream error aborts here; a partial read that still yields text goes
    // on to Parse.
    if (in.bad())
        return Fail();
    return Parse(text);
}

bool SDOMDoc::Parse(std::string_view text) {
    // Clearing first keeps sections from an earlier load from mixing with this text, whether the
    // parse succeeds or fails.
    m_sections.clear();
    SDOMSection* current = nullptr;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line needs no trailing '\n'. Once no newline is left, the rest is taken as the
        // final line and the loop ends after it.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A line holding only blanks is not empty here. It is dropped further down because it has
        // no '='.
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;

        if (IsBracketed(line)) {
            std::string name(line.substr(1, line.size() - 2));
            // A repeated header fails the whole parse instead of merging, so each name occurs
            // once. Names are not trimmed: "[ A ]" names " A ".
            if (Section(name))
                return Fail();
            m_sections.emplace_back(std::move(name));
            // The pointer into the vector is renewed right after every push, so a reallocation
            // never leaves it dangling.
            current = &m_sections.back();
            continue;
        }

        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        // Only the key is trimmed. "a = b" stores key "a" with value " b", and a value like " [x]"
        // is not taken as a list.
        const std::string_view key = TrimBlanks(line.substr(0, eq));
        if (key.empty())
            continue;
        if (!current)
            return Fail();
        const std::string_view value = line.substr(eq + 1);
        // List bodies are stored without unescaping. Repeated keys are all kept, and lookups
        // return the first.
        if (IsBracketed(value))
            current->m_lists.emplace_back(key, value.substr(1, value.size() - 2));
        else
            current->m_values.emplace_back(key, Unescape(value));
    }
    return true;
}

const SDOMSection* SDOMDoc::Section(const std::string& name) const {
    for (const auto& section : m_sections) {
        if (section.Name() == name)
            return &section;
    }
    return nullptr;
}

std::string SDOMDoc::Unescape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A '^' at the very end has nothing to escape and is copied as it is.
        if (value[i] != '^' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
        case 'J': out += '\n'; ++i; break;
        case 'M': out += '\r'; ++i; break;
        case '^': out += '^'; ++i; break;
        // Only the '^' is emitted; the next character is copied on the following pass, so "^x"
        // stays "^x".
        default: out += '^'; break;
        }
    }
    return out;
}

std::string SDOMDoc::Escape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
        // Doubling '^' makes Unescape(Escape(s)) equal s. For example, text "^J" escapes to "^^J"
        // and unescapes back to "^J" rather than to LF.
        case '^': out += "^^"; break;
        case '\n': out += "^J"; break;
        case '\r': out += "^M"; break;
        default: out += c; break;
        }
    }
    return out;
}

bool SDOMDoc::Fail() {
    m_sections.clear();
    std::cerr << "[SDOMDoc]: Parse Error." << std::endl;
    return false;
}
