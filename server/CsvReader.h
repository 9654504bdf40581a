// Reads comma-separated text (quoted fields with doubled quotes, fields spanning lines) into rows.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvserver {

using CsvRow = std::vector<std::string>;

// False when a quoted field is never closed.
bool ParseCsv(std::string_view text, std::vector<CsvRow>& rows);

}  // namespace qvserver
