// Date texts: the creation stamp, parsing of "YYYY-MM-DD HH:MM:SS" and its seconds since 1970.
#include "text/Dates.h"

#include "platform/Clock.h"

#include <cstdint>
#include <cwchar>

namespace {

// Julian day number of a proleptic Gregorian date, every division truncating.
int JulianDay(int year, int month, int day) {
    int monthTerm = 0;
    if (month < 3) {
        year -= 1;
        monthTerm = 1836;
    }
    return (year / 100) * 146097 / 4 + day + (month * 153 - 457 + monthTerm) / 5 + (year % 100) * 1461 / 4 +
           1721119;
}

}  // namespace

std::wstring NowStamp() {
    const platform::LocalTime now = platform::NowLocal();
    wchar_t text[64];
    std::swprintf(text, sizeof text / sizeof text[0], L"%4d-%02d-%02d %02d:%02d:%02d %03d", now.year, now.month,
                  now.day, now.hour, now.minute, now.second, now.millisecond);
    return text;
}

DateFields ParseDate(const std::wstring& text) {
    // Fields the text does not supply keep the values of "1970-01-01 01:01:01", which is also how
    // an empty text reads.
    DateFields date;
    std::swscanf(text.c_str(), L"%4d-%2d-%2d %2d:%2d:%2d", &date.year, &date.month, &date.day, &date.hour,
                 &date.minute, &date.second);
    return date;
}

int DateSeconds(const DateFields& date) {
    // 32-bit arithmetic that wraps like the stored values always have; unsigned keeps it defined.
    const std::uint32_t days = static_cast<std::uint32_t>(JulianDay(date.year, date.month, date.day));
    const std::uint32_t epoch = static_cast<std::uint32_t>(JulianDay(1970, 1, 1));
    const std::uint32_t seconds = days * 86400u + static_cast<std::uint32_t>(date.hour) * 3600u +
                                  static_cast<std::uint32_t>(date.minute) * 60u +
                                  static_cast<std::uint32_t>(date.second) - epoch * 86400u;
    return static_cast<int>(seconds);
}
