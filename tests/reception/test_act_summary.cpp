// The act summary on a registry database of its own: the whole summary of a
// reception and of a formation compared line by line, with several insurers,
// an insurer the region does not know, a policy code that is not a number,
// and reports and sheets of another payment kind; the verdict's kopecks, the
// insurer table's other codes, the plan's presented costs and the sanction
// cross-check against an acts database.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "acts_server.h"
#include "domain/application_state.h"
#include "domain/common.h"
#include "domain/package_lists.h"
#include "domain/run_user.h"
#include "reception/sums/act_summary.h"
#include "reception_fixture.h"
#include "recording_user.h"
#include "registry_fixture.h"
#include "shell/acts_connection.h"

using namespace kelmo;
using test::Day;

namespace {

// Appends each cell right-aligned to the width at the same position, followed by '|'. The widths
// are stepped in parallel with the cells, so there must be at least as many widths as cells.
QString Row(const QString& label, const QStringList& cells, std::initializer_list<int> widths) {
  QString line = label;
  auto w = widths.begin();
  for (const QString& cell : cells) line += RightAligned(cell, *w++) + QLatin1Char('|');
  return line;
}

// The three sums of an insurer row, in the widths 15, 19 and 16 of the head's columns: the
// territorial-programme total, then its base and additional tariff parts.
QString InsurerLine(const QString& label, const QString& a, const QString& b, const QString& c) {
  return Row(label, {a, b, c}, {15, 19, 16});
}

const QString kRule79 = QString(79, QLatin1Char('-'));
// The head is a 79-dash rule, the two title lines, and the rule again. Tests that expect the table
// prepend it to the insurer rows.
const QStringList kInsurerHead = {
    kRule79, "|    Наименование СМО    | За счет терр. |               В том числе          |",
    "|                        |  программы    |   Базовый тариф   |   Доп. тариф   |", kRule79};

// Local reports 11 (ОМС) and 12 (another payment kind), out-of-region report
// 21: cases of both regional insurers, one of an insurer the region does not
// know ("45099", beyond a small integer) and one whose code is not a number.
struct Summary {
  // f comes first so that tr is built on its open connection, and tr is destroyed before f closes
  // it.
  test::RegistryFixture f;
  FbTransaction tr{f.Db()};
  QTemporaryDir dir;
  // A reference to the program-wide reception state. Every Summary therefore resets the totals it
  // relies on in its constructor.
  ReceptionState& state = TheReceptionState();
  test::RecordingUser user;

  Summary() {
    // The arguments are repn, lpu, tipStac, oplat and dateBeg. Reports 11 and 21 are OMS (oplat
    // 1), and report 12 has payment kind 6.
    f.Report(11, 1, 1, 1, Day(2026, 3, 1));
    f.Report(12, 1, 1, 6, Day(2026, 3, 1));
    f.Report(21, 1, 1, 1, Day(2026, 3, 1));
    // The arguments are id, report, policy code, OCNCOST, COST_SF, SUM_MEK and the sheet's OPLAT.
    // Only cases 1 (50) and 3 (20) carry MEK sums, 70 in all.
    Case(1, 11, "2778", 1000, 1000, 50);
    Case(2, 11, "2779", 2000, 2100);
    Case(3, 11, "ABC", 300, 300, 20);
    // The leading space keeps " 45099" from matching any code as text. Together with "ABC" (300 +
    // 400), it makes the 700.00 of the others row.
    Case(4, 11, " 45099", 400, 400);
    Case(5, 12, "2778", 7000, 7000, QVariant(), 6);
    Case(6, 21, "2778", 500, 510);
    // The first case's one-channel and modernisation parts; its second
    // sheet is of another payment kind.
    f.Exec("update mtl set onech_cost = 100, mod_ffoms_cost = 10 where id_ill = 1");
    f.Sheet(1, 11, 2, Day(2026, 3, 10), Day(2026, 3, 12), "I10", 6);
    f.Exec("update mtl set ocncost = 5000, cost_sf = 5000 where id_ill = 1 and nom_mtl = 2");
    // Marks cases 2 and 6 for the НСЗ lines. By invoice they give 2100 local and 510
    // out-of-region, and by calculation 2000 and 500.
    f.Exec("update stacion set dopfond = 1 where id_ill in (2, 6)");

    // Clears totals left by earlier tests, since the state is shared across the program.
    state.ZeroRunTotals();
    state.ReportNumber[Population::Local] = 11;
    state.ReportNumber[Population::OutOfRegion] = 21;
    // The package lists are program-wide as well. They are emptied first so that no earlier test's
    // report lists leak into this one.
    ThePackageLists().ReportLists = {};
    ThePackageLists().ReportLists[Population::Local] = {rRepn{11, 1, {}, {}, {}},
                                                        rRepn{12, 1, {}, {}, {}}};
    ThePackageLists().ReportLists[Population::OutOfRegion] = {rRepn{21, 1, {}, {}, {}}};
    PassTotals& local = state.Pass[Population::Local];
    // The local calculated total is set equal to the invoice total. Together with the
    // out-of-region pair below, this yields the agreeing verdict.
    local.InvoiceBaseSum = Money::FromRoubles(3590);
    local.InvoiceExtraSum = Money::FromRoubles(100);
    local.InvoiceTotal = Money::FromRoubles(3690);
    local.CalcTotal = Money::FromRoubles(3690);
    local.CalcBedDays = 38;
    PassTotals& out = state.Pass[Population::OutOfRegion];
    out.InvoiceBaseSum = Money::FromRoubles(480);
    // Money counts ten-thousandths of a rouble. 5000040 units is 500.004 roubles, which cuts to
    // the same 500.00 as the out-of-region calculated total.
    out.InvoiceTotal = Money::FromUnits(5000040);  // 500.004
    out.CalcBedDays = 9;
    // The act must be open before WriteActSummary runs. Write checks that the act is closed
    // afterwards.
    state.Act.Create(dir.filePath(QStringLiteral("act.txt")));
  }

  void Case(int id, int repn, const char* polis, double cost, double costSf,
            const QVariant& sumMek = QVariant(), int oplat = 1) {
    test::RegistryFixture::Stay s;
    s.idIll = id;
    s.repn = repn;
    s.nomib = QString::number(100 + id);
    s.polis = QString::fromLatin1(polis);
    s.sumMek = sumMek;
    s.oplat = oplat;
    f.Case(s);
    f.Exec("update mtl set ocncost = :c, cost_sf = :sf where id_ill = :i",
           {{"c", cost}, {"sf", costSf}, {"i", id}});
  }

  // Runs the summary for March 2026 OMS and returns the act's lines, read back in code page 1251.
  QStringList Write(bool receiving, int who, ActsConnection* acts = nullptr) {
    ReceptionInputs in;
    in.RegistryFolder = dir.path();
    in.Receiving = receiving;
    in.PayKind = PayKind::Oms;
    in.YearText = QStringLiteral("2026");
    in.MonthIndex = 2;
    in.PeriodStart = QDate(2026, 3, 1);
    in.PeriodEnd = QDate(2026, 3, 31);
    in.LpuId = 1;
    // 2 stands for the fund and 1 for an institution; any other value is an insurer's policy code,
    // such as 2778 or 2779. The tests below rely on these to choose which lines are written.
    in.WhoDetail = WhoDetail(who);
    ReceptionContext ctx(state, f.Db(), tr, in, &user);
    // A null Acts skips the cross-check of sanctions against the acts database.
    ctx.Acts = acts;
    WriteActSummary(ctx);
    EXPECT_FALSE(state.Act.IsOpen());
    return test::ReadActLines(dir.filePath(QStringLiteral("act.txt")));
  }
};

}  // namespace

TEST(ActSummary, ReceptionOfTheFundLineByLine) {
  Summary s;
  const QStringList lines = s.Write(true, 2);
  // The summary must close the progress display and restore the user's view, in that order.
  EXPECT_EQ(s.user.calls, (QStringList{"end of progress", "restore"}));
  // Every sheet of the listed reports counts, whatever its payment kind:
  // report 12 and the first case's second sheet too, as in the plan's
  // figure. MEK sums of every insurer for the fund.
  const QStringList expected =
      QStringList{
          "", "Общая сумма по отчету: ", "По местным: ", "         Сумма по счету: 3690.00 р.",
          "          В т.ч. за счёт НСЗ: 2100.00 р.", "         Сумма с учётом МЭК: 3620.00 р.",
          "      Сумма по расчетам: 15690.00 р.", "          В т.ч. за счёт НСЗ: 2000.00 р.", "",
          "По иногородним: ", "         Сумма по счету: 480.00 р.",
          "          В т.ч. за счёт НСЗ: 510.00 р.", "         Сумма с учётом МЭК: 480.00 р.",
          "      Сумма по расчетам: 500.00 р.", "          В т.ч. за счёт НСЗ: 500.00 р.", "",
          "В том чисте по базовому тарифу: ", "По местным: ", "         Сумма по счету: 3590.00 р.",
          "          В т.ч. за счёт НСЗ: 2100.00 р.", "      Сумма по расчетам: 15590.00 р.",
          "          В т.ч. за счёт НСЗ: 2000.00 р.", "  В т.ч. по инт.терапии: 0.00 р.",
          "       Разница в суммах: 12000.00 р.", "    Койко-дней по счету: не определено",
          " Койко-дней по расчетам: 38", "  В т.ч. по инт.терапии: 0", "",
          "По иногородним: ", "         Сумма по счету: 480.00 р.",
          "          В т.ч. за счёт НСЗ: 510.00 р.", "      Сумма по расчетам: 500.00 р.",
          "          В т.ч. за счёт НСЗ: 500.00 р.", "  В т.ч. по инт.терапии: 0.00 р.",
          "       Разница в суммах: 20.00 р.", "    Койко-дней по счету: не определено",
          " Койко-дней по расчетам: 9", "  В т.ч. по инт.терапии: 0", "",
          "В том числе по дополнительному тарифу: ", "Всего: ",
          "        -    сумма по счету: 100.00 р.", "        -    сумма по расчетам: 100.00 р.", "",
          "В том числе по местным: ", "        -    сумма по счету: 100.00 р.",
          "        -    сумма по расчетам: 100.00 р.", "        -    разница в суммах: 0.00 р.",
          "В том числе по иногородним: ", "        -    сумма по счету: 0.00 р.",
          "        -    сумма по расчетам: 0.00 р.", "        -    разница в суммах: 0.00 р.", "",
          // 500.004 and 500.00 cut to the same kopecks.
          "Суммы предоставленные ЛПУ и посчитанные ТФ ОМС сошлись.", ""} +
      kInsurerHead +
      QStringList{
          InsurerLine("|     Бервинта-Кредо     |", "1490.00", "1390.00", "100.00"),
          InsurerLine("|     ЗНТ-Медицина       |", "2000.00", "2000.00", "0.00"),
          // "ABC" and " 45099" add up.
          InsurerLine("|     Иногородние        |", "700.00", "700.00", "0.00"), kRule79, "",
          "Исполнение МЗ и сметы за март 2026 (местное и иногороднее население).",
          "|------------------|-----------|-------------|---------------|---------------|----------"
          "-|",
          "|    Показатели    |     МЗ    | Предъявлено |в т.ч. местные |в т.ч. иногорд.|  %исп.МЗ "
          " "
          "|",
          "|                  |           | (баз. тариф)|  (баз. тариф) |  (баз. тариф) |          "
          " |",
          "|------------------|-----------|-------------|---------------|---------------|----------"
          "-|",
          // The plan procedure counts every sheet of the reports; the local
          // figure is not the summary's, the out-of-region one is.
          Row("| Количество к/д   |", {"3000", "56", "47", "9", "1.87%"}, {11, 13, 15, 15, 11}),
          Row("| Затраты (руб.)   |", {"6000000.00", "16090.00", "15590.00", "500.00", "0.27%"},
              {11, 13, 15, 15, 11}),
          Row("| Стоимость 1 к/д  |", {"2000.00", "287.32", "331.70", "55.56", "14.37%"},
              {11, 13, 15, 15, 11}),
          "|------------------|-----------|-------------|---------------|---------------|----------"
          "-|",
          "Подпись экономиста:"};
  // The whole-list comparison catches missing or extra lines. The loop that follows reports each
  // differing line by its index, which is easier to read than a diff of the whole list.
  EXPECT_EQ(lines, expected);
  for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
    EXPECT_EQ(lines[i], expected[i]) << "line " << i;
  // The out-of-region calculated total is the summary's.
  EXPECT_EQ(s.state.Pass[Population::OutOfRegion].CalcTotal, Money::FromRoubles(500));
}

// The formation has no invoice lines, no verdict, no insurer table and no plan, so the act ends
// after the additional tariff's blank line.
TEST(ActSummary, FormationOfAnInsurerEndsAfterTheAdditionalTariff) {
  Summary s;
  // The insurer's MEK sums only: its policy code compared as text.
  const QStringList lines = s.Write(false, 2778);
  // The MEK line is 3690 less only the insurer's own 50, giving 3640. The fund's line in the test
  // above takes off both 50 and 20, giving 3620.
  const QStringList expected{"",
                             "Общая сумма по отчету: ",
                             "По местным: ",
                             "         Сумма с учётом МЭК: 3640.00 р.",
                             "      Сумма по расчетам: 15690.00 р.",
                             "          В т.ч. за счёт НСЗ: 2000.00 р.",
                             "",
                             "По иногородним: ",
                             "         Сумма с учётом МЭК: 480.00 р.",
                             "      Сумма по расчетам: 500.00 р.",
                             "          В т.ч. за счёт НСЗ: 500.00 р.",
                             "",
                             "В том чисте по базовому тарифу: ",
                             "По местным: ",
                             "      Сумма по расчетам: 15590.00 р.",
                             "          В т.ч. за счёт НСЗ: 2000.00 р.",
                             "  В т.ч. по инт.терапии: 0.00 р.",
                             " Койко-дней по расчетам: 38",
                             "  В т.ч. по инт.терапии: 0",
                             "",
                             "По иногородним: ",
                             "          В т.ч. за счёт НСЗ: 510.00 р.",
                             "      Сумма по расчетам: 500.00 р.",
                             "          В т.ч. за счёт НСЗ: 500.00 р.",
                             "  В т.ч. по инт.терапии: 0.00 р.",
                             " Койко-дней по расчетам: 9",
                             "  В т.ч. по инт.терапии: 0",
                             "",
                             "В том числе по дополнительному тарифу: ",
                             "Всего: ",
                             "        -    сумма по расчетам: 100.00 р.",
                             "",
                             "В том числе по местным: ",
                             "        -    сумма по расчетам: 100.00 р.",
                             "В том числе по иногородним: ",
                             "        -    сумма по расчетам: 0.00 р.",
                             ""};
  EXPECT_EQ(lines, expected);
}

// The out-of-region sums are those of the pass's reports, whether or not
// the run numbered one of its own (a payer's formation numbers none).
TEST(ActSummary, OutOfRegionSumsAreThoseOfThePassReports) {
  // Each row sets the out-of-region report list and the calculated total expected from it. With
  // report 21 the total is case 6's 500, and with no report it is zero.
  const struct {
    const char* what;
    QList<rRepn> reports;
    const char* calculated;
    Money calcTotal;
  } rows[] = {
      {"a report formed by another", {rRepn{21, 1, {}, {}, {}}}, "500.00", Money::FromRoubles(500)},
      {"no out-of-region report", {}, "0.00", Money()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Summary s;
    // Zeroing the run's own number models a formation that numbered no report of its own, so only
    // the list decides the sums.
    s.state.ReportNumber[Population::OutOfRegion] = 0;
    ThePackageLists().ReportLists[Population::OutOfRegion] = row.reports;
    const QStringList lines = s.Write(false, 1);
    // No MEK lines for an institution.
    EXPECT_FALSE(lines.contains("         Сумма с учётом МЭК: 3690.00 р."));
    // Index 0 would be the act's opening blank line, so a positive index means the section was
    // found. For an institution, the calculated sum is the section's first line.
    const qsizetype out = lines.indexOf("По иногородним: ");
    ASSERT_GT(out, 0);
    EXPECT_EQ(lines[out + 1], QStringLiteral("      Сумма по расчетам: ") +
                                  QString::fromLatin1(row.calculated) + QStringLiteral(" р."));
    EXPECT_EQ(s.state.Pass[Population::OutOfRegion].CalcTotal, row.calcTotal);
    EXPECT_EQ(lines.last(), "");
  }
}

// Each population's invoice and calculated totals are compared after cutting both to kopecks, so
// fractions below a kopeck never decide the verdict.
TEST(ActSummary, TheVerdictCutsEachTotalToKopecks) {
  struct Case {
    qint64 localInvoice, localCalc, outInvoice, outCalc;
    bool agree;
  };
  // The fields are local invoice, local calculated, out-of-region invoice and out-of-region
  // calculated, in ten-thousandths of a rouble. The final case gives -1000.005 and -1000.00, which
  // agree because the cut goes towards zero.
  const Case cases[] = {
      {10000000, 10000000, 10000040, 10000090, true},  // 1000.004 and 1000.009
      {10000000, 10000000, 0, 100, false},             // 0.00 and 0.01
      {10000099, 10000000, 0, 0, true},                // 1000.0099 is 1000.00
      {10000100, 10000000, 0, 0, false},               // 1000.01
      {-10000050, -10000000, 0, 0, true},              // cut towards zero
  };
  for (const Case& c : cases) {
    PerPopulation<PassTotals> pass;
    pass[Population::Local].InvoiceTotal = Money::FromUnits(c.localInvoice);
    pass[Population::Local].CalcTotal = Money::FromUnits(c.localCalc);
    pass[Population::OutOfRegion].InvoiceTotal = Money::FromUnits(c.outInvoice);
    pass[Population::OutOfRegion].CalcTotal = Money::FromUnits(c.outCalc);
    EXPECT_EQ(SumsAgree(pass), c.agree) << c.localInvoice << " " << c.outCalc;
  }
}

TEST(ActSummary, OtherInsurersRowOnlyForAPositiveSum) {
  // 2779 is a regional insurer. "02778x" and the empty code fall into the others row, whose total
  // is a + b units.
  const auto rows = [](qint64 a, qint64 b) {
    return QList<InsurerSums>{
        {"2779", Money::FromRoubles(5), Money::FromRoubles(4), Money::FromRoubles(1)},
        {"02778x", Money::FromUnits(a), Money::FromUnits(a), Money()},
        {"", Money::FromUnits(b), Money(), Money()}};
  };
  // Zero and below: no row; the regional insurer absent from the rows has none.
  for (const auto& [a, b] : {std::pair<qint64, qint64>{100, -100}, {-5, 0}}) {
    const QStringList expected =
        kInsurerHead +
        QStringList{InsurerLine("|     ЗНТ-Медицина       |", "5.00", "4.00", "1.00"), kRule79};
    EXPECT_EQ(InsurerTable(rows(a, b)), expected);
  }
  // 100 + 1 units is 0.0101, shown as 0.01. The base part is the 100 units of "02778x", also 0.01,
  // and the additional part is zero.
  const QStringList lines = InsurerTable(rows(100, 1));
  // Index 5 follows the four head lines and the 2779 row, since 2778 has no row here.
  EXPECT_EQ(lines[5], InsurerLine("|     Иногородние        |", "0.01", "0.01", "0.00"));
}

TEST(ActSummary, PresentedCostTakesTheSummarysSumWithinTwoKopecks) {
  PlanExecution plan;
  plan.CostPrI = Money::FromRoubles(10);
  // The procedure's local figure is shown as the summary's 5000 only when it lies less than two
  // kopecks away. 5000.013 and 4999.99 show 5000.00, while 5000.03 and 4999.98 (exactly two
  // kopecks off) keep their own value.
  for (const auto& [procedure, shown] : {std::pair<std::int64_t, const char*>{50000130, "5000.00"},
                                         {50000300, "5000.03"},
                                         {49999900, "5000.00"},
                                         {49999800, "4999.98"}}) {
    plan.CostPrM = Money::FromUnits(procedure);
    const QStringList lines = PlanTable(plan, QDate(2025, 12, 1), QDate(2025, 12, 31),
                                        Money::FromRoubles(5000), Money::FromRoubles(10));
    EXPECT_EQ(lines[0], "Исполнение МЗ и сметы за декабрь 2025 (местное и иногороднее население).");
    // The columns are 20, 12 and 14 characters wide, so the local presented column starts at
    // character 46 and the out-of-region one at 62. Each is 15 characters plus '|'.
    EXPECT_EQ(lines[6].mid(46, 16), RightAligned(QString::fromLatin1(shown), 15) + "|")
        << procedure;
    EXPECT_EQ(lines[6].mid(62, 16), RightAligned("10.00", 15) + "|");
  }
}

// The presented total is the sum of the two populations' amounts to the
// kopeck, also where doubles would drift (0.1 + 0.2, large sums with
// halves) or lose digits.
TEST(ActSummary, PlanAmountsAreExactToTheKopeck) {
  struct Case {
    std::int64_t local, outOfRegion;
    const char* total;
  };
  // A double gives 123456789012345.69 for the first sum.
  for (const Case& c : {Case{1234567890123456700, 100, "123456789012345.68"},
                        Case{1000, 2000, "0.30"}, Case{12345678901234500, 100, "1234567890123.46"},
                        Case{9007199254740993, 7, "900719925474.10"}}) {
    PlanExecution plan;
    plan.CostPrM = Money::FromUnits(c.local);
    plan.CostPrI = Money::FromUnits(c.outOfRegion);
    // The МЗ and per-day cost figures are both set to the local amount, so their exact printing
    // can be checked too.
    plan.CostMz = plan.CostKdPrM = Money::FromUnits(c.local);
    // Calculated sums far from the procedure's: the procedure's figures stand.
    const QStringList lines = PlanTable(plan, QDate(2025, 12, 1), QDate(2025, 12, 31),
                                        Money::FromRoubles(-1), Money::FromRoubles(-1));
    // A row split on '|' yields an empty first and last piece around the label and six figures:
    // label, МЗ, presented, local, out-of-region and percentage. That makes eight pieces, so index
    // 3 is the presented total.
    const QStringList costs = lines[6].split('|');
    const QStringList perDay = lines[7].split('|');
    ASSERT_EQ(costs.size(), 8) << lines[6].toStdString();
    EXPECT_EQ(costs[3].trimmed(), QString::fromLatin1(c.total)) << c.local;
    EXPECT_EQ(costs[2].trimmed(), MoneyStr(Money::FromUnits(c.local)));
    EXPECT_EQ(perDay[4].trimmed(), MoneyStr(Money::FromUnits(c.local)));
  }
}

// Only 501 and 502 match the first local report (11) and its end date of 31 March. Of these, only
// 502 is written, and a single line stops the reception.
TEST(ActSummary, SanctionMismatchInTheActsDatabaseIsWrittenOnce) {
  test::ActsServer server;
  // Three sanctions of the first local report's date, the second and third
  // not the fund's; others of another date or report.
  server.Rows(
      "insert into sank (id_report, date_report, idcase, s_ist) values "
      "(11, '2026-03-31', 501, 1), (11, '2026-03-31', 502, 2), (12, '2026-03-31', 503, 2), "
      "(11, '2026-02-28', 400, 2), (99, '2026-03-31', 401, 2)");
  // Each ActsConnection has its own name, so the insurer's connection below can be opened
  // alongside this one.
  ActsConnection acts(QStringLiteral("act_summary_acts"));
  acts.setConnectionString(server.ConnectionString());
  acts.Open();
  Summary s;
  const QStringList lines = s.Write(true, 2, &acts);
  acts.Close();
  const qsizetype verdict =
      lines.indexOf("Суммы предоставленные ЛПУ и посчитанные ТФ ОМС сошлись.");
  ASSERT_GT(verdict, 0);
  EXPECT_EQ(lines[verdict + 1],
            "Несовпадение санкций МЭК в СМО и в ТФОМС. Запись в базе актов: IDCASE = 502, "
            "ID_REPORT = 11. ПРИЁМ ОТЧЁТА НЕВОЗМОЖЕН.");
  EXPECT_EQ(lines[verdict + 2], "");
  EXPECT_EQ(lines[verdict + 3], kRule79);
  // The mismatch line appears exactly once. It sits between the verdict and a blank line, followed
  // by the insurer table's rule, and the act still ends with the economist's signature.
  EXPECT_EQ(lines.filter("Несовпадение санкций").size(), 1);
  EXPECT_EQ(lines.last(), "Подпись экономиста:");

  // An insurer does not cross-check.
  Summary insurer;
  // The same server and rows are used, but under WhoDetail 2779 no mismatch line is written.
  ActsConnection again(QStringLiteral("act_summary_acts_insurer"));
  again.setConnectionString(server.ConnectionString());
  again.Open();
  EXPECT_TRUE(insurer.Write(true, 2779, &again).filter("Несовпадение санкций").isEmpty());
}
