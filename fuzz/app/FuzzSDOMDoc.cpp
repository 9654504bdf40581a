// Fuzzes the sectioned settings reader with arbitrary file contents, and the value escaping.
#include "app/SDOMDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// The reader's error line is expected for most inputs; keep it out of the fuzzer's output.
const bool kQuietStderr = [] {
    std::cerr.setstate(std::ios::failbit);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SDOMDoc doc;
    if (doc.Parse(text)) {
        for (const char* name : {"USER", "CLIENT", "SYSTEM"}) {
            if (const SDOMSection* section = doc.Section(name)) {
                section->Value("userlist");
                section->Value("client");
                section->List("userlist");
            }
        }
    }

    const std::string escaped = SDOMDoc::Escape(text);
    if (escaped.find_first_of("\r\n") != std::string::npos || SDOMDoc::Unescape(escaped) != text)
        std::abort();
    // An escaped value written after "k=" is read back unchanged unless it looks like a list.
    const bool looksLikeList = escaped.size() > 2 && escaped.front() == '[' && escaped.back() == ']';
    if (!looksLikeList && doc.Parse("[S]\nk=" + escaped + "\n") && doc.Section("S")->Value("k") != text)
        std::abort();
    return 0;
}
