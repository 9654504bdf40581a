// Fuzzes the change reply parser (adds, updates, queued order changes).
#include "net/ServerEdits.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    net::ParseChangeReply(text);
    return 0;
}
