// The day walks of a sheet's cost.
#include <gtest/gtest.h>

#include "budget/stay_cost_split.h"

namespace kelmo {
namespace {

const QDate kStart(2024, 3, 4);

SheetDays Licensed(const QDate& start = kStart) {
  SheetDays s;
  s.StartD = start;
  s.MonthStart = QDate(start.year(), start.month(), 1);
  s.Licences = {LicencePeriod{QDate(2020, 1, 1), QDate(2030, 12, 31)}};
  return s;
}

// An amount as its decimal text.
Money R(const char* text) {
  return *Money::FromString(QString::fromLatin1(text));
}

TEST(StayCostSplit, RoundsKopecksHalfUp) {
  struct Case {
    const char* amount;
    std::int64_t numerator, denominator;
    const char* rounded;
  };
  for (const Case& c :
       {Case{"1000", 1, 3, "333.33"}, Case{"333.33", 6, 10, "200"},
        Case{"333.33", 14, 100, "46.67"}, Case{"0.125", 1, 1, "0.13"},
        // Halves a double holds just below the half: 1.005,
        // 0.145 (0.0725 × 2), 10.075 (20.15 / 2).
        Case{"1.005", 1, 1, "1.01"}, Case{"0.0725", 2, 1, "0.15"}, Case{"20.15", 1, 2, "10.08"},
        Case{"0.1249", 1, 1, "0.12"}, Case{"2000000000", 1, 3, "666666666.67"},
        // A negative amount: whole kopecks stay, a half goes up.
        Case{"-1000", 1, 1, "-1000"}, Case{"-580", 6, 10, "-348"}, Case{"-0.125", 1, 1, "-0.12"},
        Case{"-0.0725", 2, 1, "-0.14"}, Case{"-1000", 1, 3, "-333.33"}}) {
    EXPECT_EQ(KopecksHalfUp(R(c.amount), c.numerator, c.denominator), R(c.rounded))
        << c.amount << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(StayCostSplit, PaysTheBands) {
  const SplitResult r = SplitStayCost(5, 3, Money::FromRoubles(1000), Licensed());
  EXPECT_EQ(r.FullDays, 3);
  EXPECT_EQ(r.ReducedDays, 2);
  EXPECT_EQ(r.PaidDays, 5);
  EXPECT_EQ(r.UnpaidDays, 0);
  EXPECT_EQ(r.FullSum, R("999.99"));
  EXPECT_EQ(r.ReducedSum, R("400"));
  EXPECT_EQ(r.Total, R("1399.99"));
}

// The parts are whole kopecks per day and add up to the total exactly, also
// for rates a double sums with drift (0.07, 0.1).
TEST(StayCostSplit, PartsAddUpToTheTotalToTheKopeck) {
  struct Case {
    const char* cost;
    int norm;
    const char* rate;
    const char* reducedRate;
  };
  for (const Case& c :
       {Case{"0.7", 10, "0.07", "0.04"}, Case{"1", 10, "0.1", "0.06"},
        Case{"3333.3", 7, "476.19", "285.71"}, Case{"123456.78", 9, "13717.42", "8230.45"}}) {
    const SplitResult r = SplitStayCost(40, c.norm, R(c.cost), Licensed());
    EXPECT_EQ(r.FullSum, R(c.rate) * r.FullDays) << c.cost;
    EXPECT_EQ(r.ReducedSum, R(c.reducedRate) * r.ReducedDays) << c.cost;
    EXPECT_EQ(r.Total, r.FullSum + r.ReducedSum) << c.cost;
    EXPECT_EQ(r.Total.units() % 100, 0) << c.cost;
  }
}

TEST(StayCostSplit, BandLimitsByNorm) {
  // Days in the reduced band of a long stay: 1.5 × norm rounded half up.
  struct Case {
    int norm;
    int reduced;
  } cases[] = {{3, 2}, {4, 2}, {5, 3}};
  for (const Case& c : cases) {
    const SplitResult r = SplitStayCost(20, c.norm, Money::FromRoubles(1000), Licensed());
    EXPECT_EQ(r.FullDays, c.norm) << c.norm;
    EXPECT_EQ(r.ReducedDays, c.reduced) << c.norm;
    EXPECT_EQ(r.UnpaidDays, 20 - c.norm - c.reduced) << c.norm;
  }
}

TEST(StayCostSplit, LeaveWalkHasOneMoreReducedDay) {
  const SplitResult plain = SplitStayCost(8, 4, Money::FromRoubles(1000), Licensed());
  const SplitResult leave = SplitStayCostWithLeave(8, 4, Money::FromRoubles(1000), Licensed());
  EXPECT_EQ(plain.ReducedDays, 2);
  EXPECT_EQ(plain.UnpaidDays, 2);
  EXPECT_EQ(leave.ReducedDays, 3);
  EXPECT_EQ(leave.UnpaidDays, 1);
}

TEST(StayCostSplit, LicencesEndingAndMissing) {
  SheetDays s = Licensed();
  s.Licences = {LicencePeriod{QDate(2020, 1, 1), kStart.addDays(2)}};
  SplitResult r = SplitStayCost(4, 10, Money::FromRoubles(1000), s);
  EXPECT_EQ(r.PaidDays, 3);
  EXPECT_EQ(r.UnpaidDays, 1);
  s.Licences.clear();
  r = SplitStayCost(4, 10, Money::FromRoubles(1000), s);
  EXPECT_EQ(r.PaidDays + r.UnpaidDays, 0);
  EXPECT_EQ(r.Total, Money());
  EXPECT_EQ(SplitStayCost(4, 0, Money::FromRoubles(1000), Licensed()).Total, Money());
}

TEST(StayCostSplit, LeaveDaysPaidAtFourteenPercent) {
  SheetDays s = Licensed();
  s.Leaves = {LeavePeriod{kStart.addDays(2), kStart.addDays(4)}};
  EXPECT_FALSE(IsLeaveDay(kStart.addDays(1), s.Leaves));
  EXPECT_TRUE(IsLeaveDay(kStart.addDays(2), s.Leaves));
  EXPECT_TRUE(IsLeaveDay(kStart.addDays(3), s.Leaves));
  EXPECT_FALSE(IsLeaveDay(kStart.addDays(4), s.Leaves));
  const SplitResult r = SplitStayCostWithLeave(5, 10, R("3333.3"), s);
  // Rate 333.33: three full days and two leave days of 46.67.
  EXPECT_EQ(r.FullSum, R("333.33") * 3 + R("46.67") * 2);
  EXPECT_EQ(r.FullDays, 5);
}

TEST(StayCostSplit, WalkFromTheMonthStart) {
  SheetDays s = Licensed(QDate(2024, 2, 27));
  s.MonthStart = QDate(2024, 3, 1);
  s.Start = WalkStart::PreviousMonth;
  // The norm of 4 days counts from 27 February (a leap year) and ends on 2
  // March: 1 March is a full day, 2 to 4 March (BandEnd included) reduced,
  // then unpaid.
  const SplitResult r = SplitStayCostWithLeave(7, 4, Money::FromRoubles(400), s);
  EXPECT_EQ(r.FullDays, 1);
  EXPECT_EQ(r.ReducedDays, 3);
  EXPECT_EQ(r.UnpaidDays, 3);
}

TEST(StayCostSplit, IntensiveSurchargeOnTheFirstDays) {
  const SplitResult r = SplitStayCostIntensive(2, 3, 3, Money::FromRoubles(1000), Licensed());
  EXPECT_EQ(r.FullSum, R("333.33") * 3 + R("66.67") * 2);
  EXPECT_EQ(r.IntensiveCost, R("799.992"));  // 2 × 333.33 × 1.2
  SheetDays none = Licensed();
  none.Licences.clear();
  const SplitResult unlicensed = SplitStayCostIntensive(2, 3, 3, Money::FromRoubles(1000), none);
  EXPECT_EQ(unlicensed.Total, Money());
  EXPECT_EQ(unlicensed.IntensiveCost, R("799.992"));
}

TEST(StayCostSplit, IntensiveBlockAfterTheLeaveWalk) {
  struct Case {
    int stayDays, intDays, days;
    double full, reduced, intensive;
  };
  const double rate = 100;  // cost 1000, norm 10
  const Case cases[] = {
      // inside the norm
      {8, 3, 8, 8 * rate + 3 * rate * 0.2, 0, 3 * rate * 1.2},
      // a stay into the reduced band, few intensive days
      {12, 4, 12, 10 * rate + 4 * rate * 0.2, 2 * 60, 4 * rate * 1.2},
      // a stay into the reduced band, intensive days across it
      {12, 12, 12, 10 * rate + 10 * rate * 0.2, 2 * 60 + 2 * rate * 0.2 * 0.6,
       10 * rate * 1.2 + 2 * rate * 1.2 * 0.6},
      // a stay past the band (six reduced days, BandEnd included), intensive
      // days past it too
      {20, 18, 20, 10 * rate + 10 * rate * 0.2, 6 * 60 + 5 * rate * 0.2 * 0.6,
       10 * rate * 1.2 + 5 * rate * 1.2 * 0.6},
  };
  for (const Case& c : cases) {
    const SplitResult r = SplitStayCostIntensiveWithLeave(c.stayDays, c.intDays, c.days,
                                                          Money::FromRoubles(1000), 10, Licensed());
    EXPECT_EQ(r.FullSum, Money::FromDouble(c.full)) << c.stayDays << "/" << c.intDays;
    EXPECT_EQ(r.ReducedSum, Money::FromDouble(c.reduced)) << c.stayDays << "/" << c.intDays;
    EXPECT_EQ(r.IntensiveCost, Money::FromDouble(c.intensive)) << c.stayDays << "/" << c.intDays;
    EXPECT_EQ(r.Total, r.FullSum + r.ReducedSum);
  }
}

TEST(StayCostSplit, DayHospitalWalk) {
  const QList<LicencePeriod> all = {LicencePeriod{QDate(2020, 1, 1), QDate(2030, 1, 1)}};
  DayHospitalDays d = WalkDayHospital(kStart, kStart.addDays(9), 6, all, {});
  EXPECT_EQ(d.PaidDays, 6);
  EXPECT_EQ(d.UnpaidDays, 4);
  // A licensed holiday counts nothing and keeps the counter.
  d = WalkDayHospital(kStart, kStart.addDays(9), 6, all, {kStart.addDays(1)});
  EXPECT_EQ(d.PaidDays, 6);
  EXPECT_EQ(d.UnpaidDays, 3);
  d = WalkDayHospital(kStart, kStart.addDays(9), 6, {}, {});
  EXPECT_EQ(d.PaidDays + d.UnpaidDays, 0);
}

}  // namespace
}  // namespace kelmo
