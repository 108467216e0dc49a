// The plan-fulfilment tables of the budget act.
#include <gtest/gtest.h>

#include "budget/plan_fulfilment.h"

namespace kelmo {
namespace {

// Twelve months of MZkd 120 and SmKd 240 give 10 and 20 bed days per month. StFinSum 1200 and
// PiMoneyOut 2400 give 100 and 200 per month.
PlanFigures May2006() {
  PlanFigures p;
  p.PeriodStart = QDate(2006, 5, 1);
  p.PeriodEnd = QDate(2006, 5, 31);
  p.MZkd = 120;
  p.SmKd = 240;
  p.StFinSum = Money::FromRoubles(1200);
  p.PiMoneyOut = Money::FromRoubles(2400);
  p.PrKd = 12;
  p.InvoiceUnits = 95260LL * 10000;
  p.InsurerHead = QStringLiteral("РОСНО");
  return p;
}

TEST(PlanFulfilment, WritesBothTablesFromMay2006) {
  const QStringList lines = PlanFulfilmentLines(May2006());
  ASSERT_GE(lines.size(), 16);
  // The heading spells out the month and year of the period.
  EXPECT_EQ(lines[0],
            QStringLiteral("Исполнение МЗ и сметы за май 2006 (местное и иногороднее население)."));
  // Twelve days against 10 and 20 give 120.00% and 60.00%.
  EXPECT_EQ(
      lines[4],
      QStringLiteral(
          "|Количество к/д    |         10|         20|         12|    120.00%|     60.00%|"));
  // The invoice shows as 95.3. Percentages are taken from that rounded figure: 95.3 / 100 = 95.3%
  // and 95.3 / 200 = 47.65%.
  EXPECT_EQ(
      lines[5],
      QStringLiteral(
          "|Затраты (тыс.руб.)|        100|        200|       95.3|      95.3%|     47.65%|"));
  // 100 / 10 and 200 / 20 give 10000. The rounded 95.3 over 12 days gives 7941.67, shown as 7942,
  // which is 79.42% of 10000.
  EXPECT_EQ(
      lines[6],
      QStringLiteral(
          "|Стоимость 1 к/д   |      10000|      10000|       7942|     79.42%|     79.42%|"));
  EXPECT_TRUE(lines[9].startsWith(QStringLiteral("Исполнение МЗ за май 2006 в разрезе")));
  // The second table's first row shows 10 planned days, 12 done and 120.00%, with the other
  // columns blank.
  EXPECT_EQ(lines[15], QStringLiteral("|Количество к/д    |       10|       12|        |        |  "
                                      "      |  120.00%|        |        |        |"));
  // No cell may show a failed division.
  for (const QString& l : lines)
    EXPECT_FALSE(l.contains(QStringLiteral("nan")) || l.contains(QStringLiteral("inf")));
}

TEST(PlanFulfilment, AprilHasOnlyTheFirstTable) {
  PlanFigures p = May2006();
  p.PeriodStart = QDate(2006, 4, 1);
  p.PeriodEnd = QDate(2006, 4, 30);
  const QStringList lines = PlanFulfilmentLines(p);
  // An April period yields only the first table, which is 9 lines.
  EXPECT_EQ(lines.size(), 9);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("апрель 2006")));
}

TEST(PlanFulfilment, TiesOfTheInvoiceRoundToEven) {
  PlanFigures p = May2006();
  // Where 95260 gave 95.3, 95250 lands exactly halfway and gives 95.2, the even neighbour.
  p.InvoiceUnits = 95250LL * 10000;
  EXPECT_TRUE(PlanFulfilmentLines(p)[5].contains(QStringLiteral("|       95.2|")));
}

// A year's plan over twelve months to two decimals: exact halves go to the
// even neighbour, where the quotient of doubles lands on either side.
TEST(PlanFulfilment, MonthlyPlanSumsRoundExactHalvesToEven) {
  const std::pair<const char*, const char*> cases[] = {
      {"12.06", "1"}, {"12.18", "1.02"}, {"12.30", "1.02"}, {"12.42", "1.04"}, {"1200", "100"}};
  for (const auto& [year, month] : cases) {
    PlanFigures p = May2006();
    p.StFinSum = *Money::FromString(QString::fromLatin1(year));
    // Splitting on '|' leaves an empty cells[0] and the label in cells[1], so cells[2] is the
    // monthly plan column.
    const QStringList cells = PlanFulfilmentLines(p)[5].split(QLatin1Char('|'));
    ASSERT_GT(cells.size(), 2) << year;
    EXPECT_EQ(cells[2].trimmed(), QString::fromLatin1(month)) << year;
  }
}

TEST(PlanFulfilment, ZeroFiguresGiveMessagesNotDivisions) {
  PlanFigures p = May2006();
  // 5 / 12 is about 0.42, which rounds to a monthly figure of 0.
  p.MZkd = 5;  // a monthly figure that rounds to zero
  p.InvoiceUnits = 0;
  const QStringList lines = PlanFulfilmentLines(p);
  // Each zero figure is reported as a message, and the table is declared impossible instead of
  // being divided by zero.
  EXPECT_TRUE(
      lines.contains(QStringLiteral("Количество к\\д по МЗ равно 0 ( Смотреть в "
                                    "\"ЛПУ->Справочники->Плановые показатели (по профилям)\" ).")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Затраты (т.руб.) по реестру равны 0.")));
  EXPECT_TRUE(lines.contains(QStringLiteral("В связи с этим формирование таблицы невозможно.")));
  for (const QString& l : lines) EXPECT_FALSE(l.contains(QStringLiteral("inf")));
}

TEST(PlanFulfilment, LastDayOfMonth) {
  // Checks a leap-year February and the year's last month.
  EXPECT_EQ(LastDayOfMonth(2024, 2), QDate(2024, 2, 29));
  EXPECT_EQ(LastDayOfMonth(2023, 12), QDate(2023, 12, 31));
}

}  // namespace
}  // namespace kelmo
