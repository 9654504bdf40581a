// The CSV list form of settings values such as the saved login.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One field as written to conf.dat: "^", CR and LF escaped as the settings reader undoes them,
// double quotes doubled, and the whole enclosed in double quotes when the text held a comma or a
// double quote.
std::string WriteCsvField(std::string_view text);

// Splits a CSV list at commas outside quotes. A field that begins with a double quote runs to the
// next lone double quote, a doubled one standing for one quote. An empty text has no fields.
std::vector<std::string> ReadCsvFields(std::string_view text);
