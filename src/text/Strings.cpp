// Small text operations: splitting at a set of characters, replacing, extensions, the tick text.
#include "text/Strings.h"

#include "platform/Clock.h"

namespace {

// Each part runs from `start` to the next separator, and a zero-length run (adjacent separators,
// or one at either end) is skipped. Example: "a,,b," with "," gives {"a","b"}. Empty separators
// give the whole text as one part, and empty text gives no parts.
template <typename Char>
std::vector<std::basic_string<Char>> SplitAnyOf(const std::basic_string<Char>& text,
                                                const std::basic_string<Char>& separators) {
    std::vector<std::basic_string<Char>> parts;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::basic_string<Char>::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        // When no separator remains, `end` equals the size, so `start` passes it and the loop
        // ends.
        start = end + 1;
    }
    return parts;
}

}  // namespace

std::vector<std::wstring> SplitAny(const std::wstring& text, const std::wstring& separators) {
    return SplitAnyOf(text, separators);
}

std::vector<std::string> SplitAny(const std::string& text, const std::string& separators) {
    return SplitAnyOf(text, separators);
}

std::wstring ReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // An empty pattern would match everywhere without advancing; there is nothing to replace.
    if (from.empty())
        return text;
    std::wstring out;
    out.reserve(text.size());
    std::size_t start = 0;
    // The next search starts after the matched pattern in the original text, so "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (std::size_t hit = text.find(from); hit != std::wstring::npos; hit = text.find(from, start)) {
        out.append(text, start, hit - start);
        out += to;
        start = hit + from.size();
    }
    out.append(text, start, std::wstring::npos);
    return out;
}

std::wstring FileExtension(const std::wstring& name) {
    // The last dot anywhere in the string counts: "a.tar.gz" gives "gz" and "name." gives empty
    // text.
    const std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

std::wstring TickText() {
    return std::to_wstring(platform::TickCount());
}
