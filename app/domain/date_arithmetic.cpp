// Calendar arithmetic over Qt's dates (see date_arithmetic.h).
#include "date_arithmetic.h"

#include <cmath>

namespace kelmo {

xt::DateTimeValue DateTimeValueOf(const QDateTime& moment) {
  const QDate date = moment.date();
  if (!date.isValid()) throw xt::DateError("Invalid argument to date encode");
  const xt::DateTimeValue day = xt::EncodeDate(date.year(), date.month(), date.day());
  // The time of day becomes a fraction of a day by dividing its milliseconds by a day's 86400000:
  // 18:00 gives 0.75. An invalid time counts as midnight, fraction 0.
  const double fraction =
      moment.time().isValid() ? moment.time().msecsSinceStartOfDay() / 86400000.0 : 0.0;
  // Before the base day the fraction is subtracted, so the value moves away from zero: day -2 at
  // 06:00 gives -2.25, not -1.75.
  return day < 0 ? day - fraction : day + fraction;
}

QDate DateOfValue(xt::DateTimeValue value) {
  int year = 0, month = 0, day = 0;
  // A value DecodeDate cannot split into parts yields a default, invalid QDate.
  if (!xt::DecodeDate(value, year, month, day)) return {};
  return QDate(year, month, day);
}

int DayCountInclusive(const QDateTime& first, const QDateTime& second) {
  // A date the day-based values cannot hold is no valid date either.
  for (const QDate& d : {first.date(), second.date()})
    if (!d.isValid() || !xt::IsValidDateParts(d.year(), d.month(), d.day())) return 0;
  return xt::DayCountInclusive(DateTimeValueOf(first), DateTimeValueOf(second));
}

QDate AddMonths(const QDate& date, int months) {
  // Midnight keeps the fraction at 0, so only the whole day is moved.
  return DateOfValue(xt::AddMonths(DateTimeValueOf(QDateTime(date, QTime(0, 0))), months));
}

}  // namespace kelmo
