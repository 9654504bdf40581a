// Fuzzes the hand-written UTF-8 decoder: any bytes decode safely, and decoded text re-encodes stably.
#include "text/Encoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::wstring wide = FromUtf8(bytes);
    const std::string utf8 = ToUtf8(wide);
    // Decoding replaced every malformed sequence, so the re-encoded text is valid and round-trips.
    if (FromUtf8(utf8) != wide)
        std::abort();
    // Valid input (before any NUL) comes back byte for byte.
    if (wide.find(L'\xFFFD') == std::wstring::npos && utf8 != bytes.substr(0, bytes.find('\0')))
        std::abort();
    Utf8ToGbk(bytes);
    GbkToUtf8(bytes);
    return 0;
}
