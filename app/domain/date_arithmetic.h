// The calendar arithmetic of the program, over Qt's dates: the extension
// library's routines (extctl/xt_date_utils.h) are the one place that counts
// days and moves by months; these adapters hand them the day-based values
// they work on. Plain functions; each costs a few operations.
#pragma once

#include <QDate>
#include <QDateTime>

#include "extctl/xt_date_utils.h"

namespace kelmo {

// The day-based value of a date and time: whole days since 30.12.1899, the
// time of day as the fraction (a day before it counts down, its fraction
// kept). An invalid date or a year outside 1..9999 raises xt::DateError.
xt::DateTimeValue DateTimeValueOf(const QDateTime& moment);
// The date of a day-based value; invalid when the value holds no date of
// years 1..9999.
QDate DateOfValue(xt::DateTimeValue value);

// Days from one date to the other counting both ends (a single day counts 1),
// the times of day left out; 0 when either is not a valid date.
int DayCountInclusive(const QDateTime& first, const QDateTime& second);
// The date moved by whole months; a day past the new month's end becomes its
// last day (31.01.2023 + 1 gives 28.02.2023). Raises xt::DateError for an
// invalid date or a result outside years 1..9999.
QDate AddMonths(const QDate& date, int months);

}  // namespace kelmo
