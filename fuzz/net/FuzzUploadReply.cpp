// Fuzzes the image upload reply parser.
#include "net/AnswerImages.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    net::ParseUploadReply(text);
    return 0;
}
