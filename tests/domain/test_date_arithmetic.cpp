// The program's calendar arithmetic over Qt's dates, answered by the
// extension library's date routines.
#include <gtest/gtest.h>

#include "domain/date_arithmetic.h"

using namespace kelmo;

TEST(DateArithmetic, DayCountInclusive) {
  const QDateTime noDate;
  struct Case {
    QDateTime first, second;
    int days;
  } cases[] = {
      {{{2024, 3, 1}, {10, 0}}, {{2024, 3, 1}, {10, 0}}, 1},    // a single day
      {{{2024, 3, 1}, {10, 0}}, {{2024, 3, 5}, {9, 0}}, 5},     // times of day left out
      {{{2024, 3, 5}, {9, 0}}, {{2024, 3, 1}, {10, 0}}, 5},     // either order
      {{{2024, 2, 28}, {0, 0}}, {{2024, 3, 1}, {0, 0}}, 3},     // over a leap day
      {{{1899, 12, 29}, {0, 0}}, {{1899, 12, 31}, {0, 0}}, 3},  // across day zero
      {noDate, {{2024, 3, 1}, {0, 0}}, 0},
      {{{2024, 3, 1}, {0, 0}}, {{10000, 1, 1}, {0, 0}}, 0},  // beyond the values' years
  };
  for (const Case& c : cases)
    EXPECT_EQ(DayCountInclusive(c.first, c.second), c.days)
        << c.first.toString().toStdString() << " " << c.second.toString().toStdString();
}

TEST(DateArithmetic, AddMonths) {
  struct Case {
    QDate date;
    int months;
    QDate moved;
  } cases[] = {
      {{2023, 1, 31}, 1, {2023, 2, 28}},  {{2024, 3, 31}, -1, {2024, 2, 29}},
      {{2024, 12, 15}, 1, {2025, 1, 15}}, {{2024, 1, 15}, -13, {2022, 12, 15}},
      {{2019, 1, 31}, 1, {2019, 2, 28}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddMonths(c.date, c.months), c.moved) << c.date.toString().toStdString();
  EXPECT_THROW(AddMonths(QDate(9999, 12, 1), 1), xt::DateError);
}

TEST(DateArithmetic, DayBasedValues) {
  EXPECT_EQ(DateTimeValueOf(QDateTime({1899, 12, 30}, {0, 0})), 0.0);
  EXPECT_EQ(DateTimeValueOf(QDateTime({1900, 1, 1}, {12, 0})), 2.5);
  // Before day zero the whole part counts down and the time is kept.
  EXPECT_EQ(DateTimeValueOf(QDateTime({1899, 12, 29}, {6, 0})), -1.25);
  EXPECT_EQ(DateOfValue(-1.25), QDate(1899, 12, 29));
  EXPECT_EQ(DateOfValue(DateTimeValueOf(QDateTime({2024, 2, 29}, {23, 59}))), QDate(2024, 2, 29));
  EXPECT_THROW(DateTimeValueOf(QDateTime()), xt::DateError);
}
