// Days of the proleptic Gregorian calendar counted from 1 January 1970, and
// back: the one such arithmetic of the program, which the on-disk dates share
// (the zip archives' DOS dates, the DBF engine's Julian days, the variants'
// day counts). Constant time, no system call, no time zone.
#pragma once

#include <cstdint>

namespace kelmo::bytes {

// Days from 1 January 1970 to a day (month 1..12, day 1..31). Inlined: scans
// decode a date per field read.
[[gnu::always_inline]] constexpr std::int64_t DaysFromCivil(std::int64_t year, unsigned month,
                                                            unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

// The day `days` after 1 January 1970 as year, month (1..12) and day.
constexpr void CivilFromDays(std::int64_t days, std::int64_t& year, unsigned& month,
                             unsigned& day) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned day_of_era = static_cast<unsigned>(z - era * 146097);
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned mp = (5 * day_of_year + 2) / 153;
  day = day_of_year - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
}

// The number of days of a month (1..12) of a year.
[[gnu::always_inline]] constexpr unsigned DaysInMonth(std::int64_t year, unsigned month) {
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace kelmo::bytes
