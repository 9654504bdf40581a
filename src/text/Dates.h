// Date texts: creation stamps, parsing "YYYY-MM-DD HH:MM:SS", seconds since 1970.
#pragma once

#include <string>

struct DateFields {
    int year = 1970, month = 1, day = 1, hour = 1, minute = 1, second = 1;
};

// Local time as "%4d-%02d-%02d %02d:%02d:%02d %03d".
std::wstring NowStamp();
// Reads "%4d-%2d-%2d %2d:%2d:%2d"; an empty text reads as "1970-01-01 01:01:01".
DateFields ParseDate(const std::wstring& text);
// Seconds since 1970-01-01 00:00:00 of the fields as they are, in 32-bit arithmetic.
int DateSeconds(const DateFields& date);
