// Fuzzes the CSV list reader and checks that a written field reads back as itself.
#include "app/Csv.h"
#include "app/SDOMDoc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto fields = ReadCsvFields(text);
    std::size_t total = 0;
    for (const auto& field : fields)
        total += field.size();
    if (total > text.size())
        std::abort();

    if (text.empty())
        return 0;
    const auto back = ReadCsvFields(SDOMDoc::Unescape(WriteCsvField(text)));
    if (back.size() != 1 || back[0] != text)
        std::abort();
    return 0;
}
