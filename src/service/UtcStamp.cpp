#include "UtcStamp.h"

#include <cstdio>

std::string UtcStamp(std::chrono::system_clock::time_point time)
{
    // The calendar's arithmetic alone: the C library's time functions would read the system's
    // time zone file first, which a UTC time does not need.
    using namespace std::chrono;
    const sys_seconds whole = floor<seconds>(time);
    const sys_days day = floor<days>(whole);
    const year_month_day date(day);
    const hh_mm_ss clock(whole - day);
    char stamp[32];
    const int length =
        std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                      static_cast<int>(clock.seconds().count()));
    return length > 0 ? std::string(stamp, static_cast<size_t>(length)) : std::string();
}
