// The budget intake on registries written by code, against a registry
// database of its own.
#include <gtest/gtest.h>

#include "budget_fixture.h"
#include "domain/act_file.h"
#include "workbook/workbook.h"
#include "workbook/worksheet.h"

namespace kelmo::test {
namespace {

// A day of March 2026, the fixture's period.
const QDate M(int day) {
  return QDate(2026, 3, day);
}

TEST(BudgetRun, ReceivesAndCostsAFullRegistry) {
  BudgetFixture f;
  // Entries for profile 40, the profile of the ЕГОРОВ stay: a bed type and a profile named
  // 'Прочие'.
  f.db.Insert(QStringLiteral("LST_KOIKI"), {{QStringLiteral("TIP"), 40},
                                            {QStringLiteral("NEW_BED"), 40},
                                            {QStringLiteral("OMS"), 40},
                                            {QStringLiteral("DATEBEG"), Day(2020, 1, 1)}});
  f.db.Insert(QStringLiteral("PROFIL"), {{QStringLiteral("TIP_PROF"), 40},
                                         {QStringLiteral("NAME"), QStringLiteral("Прочие")}});
  // A licence that lapses on 6 March and is taken up again on the 7th.
  for (auto [b, e] :
       {std::pair{Day(2020, 1, 1), Day(2026, 3, 5)}, std::pair{Day(2026, 3, 7), Day(2030, 1, 1)}})
    f.db.Insert(QStringLiteral("PASS_LPU"), {{QStringLiteral("LPU_CODE"), 1},
                                             {QStringLiteral("TIP_STAC"), 1},
                                             {QStringLiteral("PROF_CODE"), 40},
                                             {QStringLiteral("MZ"), 1},
                                             {QStringLiteral("DATE_BEG"), b},
                                             {QStringLiteral("DATE_END"), e}});
  // The stays cover a plain stay, one on the 3010201 standard, a psychiatric stay with a leave, an
  // intensive-care stay, a family name containing a comma, and a profile-40 stay that runs across
  // the licence gap.
  std::vector<BudgetStay> stays;
  stays.push_back(Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(12)));
  stays.push_back(Stay(2, QStringLiteral("БОРИСОВ"), M(1), M(20), QStringLiteral("3010201")));
  stays.back().Sheets[0].Diag = QStringLiteral("J18.9");
  BudgetStay leave =
      Stay(3, QStringLiteral("ВАСИЛЬЕВ"), M(1), M(11), QStringLiteral("3020301"), 36);
  leave.Sheets[0].Diag = QStringLiteral("F20.0");
  leave.Sheets[0].Leaves = {{M(4), M(6)}};
  stays.push_back(leave);
  BudgetStay intensive = Stay(4, QStringLiteral("ГРИГОРЬЕВ"), M(1), M(6));
  intensive.Sheets[0].Intensiv = 2;
  intensive.Sheets[0].Reanim = 90002;
  stays.push_back(intensive);
  stays.push_back(Stay(5, QStringLiteral("ДМИТРИЕВ,"), M(1), M(11)));
  stays.push_back(Stay(6, QStringLiteral("ЕГОРОВ"), M(1), M(8), QStringLiteral("3010101"), 40));
  // Nomib of each stay is 100 + id, so ДМИТРИЕВ, is 105 in the protocol's error table.
  WriteBudgetRegistry(f.registry, stays);
  // The invoice claims 59 420.00 and 59 bed days, which are the totals of the MTL rows checked
  // below: 10000+15600+12420+5400+10000+6000 in cost and 10+18+10+5+10+6 paid days.
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("59420.00"), 59, {},
                       QStringLiteral("Версия другой программы"));

  // Run strips the version banner from the protocol, so the line indexes checked below count
  // without it.
  const BudgetOutcome out = f.Run();
  // On failure, the protocol is printed so the stop reason can be read.
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // The name carries the clock's day and month (0504) and hour and minute (0947).
  EXPECT_EQ(out.ProtocolPath, f.ProtocolName());
  EXPECT_EQ(f.protocol.value(0), QStringLiteral("Акт первичного технологического контроля"));
  EXPECT_EQ(f.protocol.value(3), QStringLiteral("Вид оплаты: бюджет"));
  EXPECT_EQ(f.protocol.value(6), QStringLiteral("Дата приема: 05.04.2026. Время приема: 9:47:05"));
  EXPECT_TRUE(f.Has(QStringLiteral(
      "Ошибки, по которым прием реестра пролеченных больных не возможен не обнаружены.")));
  EXPECT_TRUE(f.Has(QStringLiteral(
      "Обнаружены ошибки, которые не повлияют на прием реестра пролеченных больных:")));
  EXPECT_TRUE(f.Has(QStringLiteral("Суммы предоставленные ЛПУ и посчитанные ZEVU сошлись.")))
      << f.protocol.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(f.Has(
      QStringLiteral("Количество койко-дней предоставленное ЛПУ и посчитанное ZEVU сошлось.")));
  EXPECT_TRUE(f.Has(QStringLiteral("         Сумма по счету: 59 420.00 р.")));
  EXPECT_TRUE(f.Has(QStringLiteral("  В т.ч. по инт.терапии: 2 400.00 р.")));
  EXPECT_TRUE(f.Has(QStringLiteral(" Койко-дней по расчетам: 59")));
  // The comma in the family name is reported only among the errors that do not block reception.
  EXPECT_TRUE(
      f.Has(QStringLiteral("|            105|           ДМИТРИЕВ,|          |В фамилии бол.есть "
                           "недоп.символы(,).                             |")));
  EXPECT_TRUE(f.Has(
      QStringLiteral("Исполнение МЗ и сметы за март 2026 (местное и иногороднее население).")));
  // 59 paid bed days against 120 and 200: 59/120 = 49.17% and 59/200 = 29.50%.
  EXPECT_TRUE(f.Has(QStringLiteral(
      "|Количество к/д    |        120|        200|         59|     49.17%|     29.50%|")));
  EXPECT_EQ(f.protocol.last(), QStringLiteral("Подпись экономиста:"));
  // The banner lines were found right after the first protocol line.
  EXPECT_EQ(f.banners, 1);
  // Accepted because both the sums and the bed days agree.
  EXPECT_TRUE(out.Accepted);
  // The progress window opens for the loading and is closed before the
  // summary; the last recount of bed days does not show it again.
  EXPECT_EQ(f.user.events.mid(0, 2),
            (QStringList{QStringLiteral("show"), QStringLiteral("Загрузка данных...")}));
  // Nothing after the last "end" except the beep, so no phase opens the progress window again.
  const QStringList events = f.user.events;
  EXPECT_EQ(events.mid(events.lastIndexOf(QStringLiteral("end")) + 1),
            QStringList{QStringLiteral("beep")});

  // The table of stays: walked days, paid, full, reduced, unpaid days and
  // the cost of each sheet.
  const QStringList sheets =
      f.Rows(QStringLiteral(
                 "select s.FAMILY, m.KD, m.KDOMS, m.KDMES, m.KDSVMES, m.KDNOT, m.OCNCOST, "
                 "m.KDFMTL, s.KDMTL "
                 "from MTL m join STACION s on s.ID_ILL=m.ID_ILL where m.REPN=%1 order by s.FAMILY")
                 .arg(out.ReportNumber));
  // Columns: KD, KDOMS, KDMES, KDSVMES, KDNOT, OCNCOST, KDFMTL and the stay's KDMTL. БОРИСОВ's 19
  // walked days split into 12 within the standard, 6 beyond it and 1 unpaid, and ЕГОРОВ's one
  // unpaid day matches 6 March, which no licence covers.
  EXPECT_EQ(sheets, (QStringList{
                        QStringLiteral("АНДРЕЕВ|10|10|10|0|0|10000|10|10"),
                        QStringLiteral("БОРИСОВ|19|18|12|6|1|15600|19|19"),
                        QStringLiteral("ВАСИЛЬЕВ|10|10|10|0|0|12420|10|10"),
                        QStringLiteral("ГРИГОРЬЕВ|5|5|5|0|0|5400|5|5"),
                        QStringLiteral("ДМИТРИЕВ,|10|10|10|0|0|10000|10|10"),
                        QStringLiteral("ЕГОРОВ|7|6|6|0|1|6000|7|7"),
                    }));
  // Both sums equal the six OCNCOST values added together, which is also the invoice amount.
  EXPECT_EQ(f.Rows(QStringLiteral("select SUM_DBF, SUM_SF from REPORTS where REPN=%1")
                       .arg(out.ReportNumber)),
            QStringList{QStringLiteral("59420|59420")});
  // The report's month: the first day of the period's month and its last day.
  EXPECT_EQ(f.Rows(QStringLiteral("select cast(DATE_BEG as date), cast(DATE_END as date) from "
                                  "REPORTS where REPN=%1")
                       .arg(out.ReportNumber)),
            QStringList{QStringLiteral("2026-03-01|2026-03-31")});
  // Only ВАСИЛЬЕВ's leave of 4 to 6 March is stored.
  EXPECT_EQ(
      f.Rows(QStringLiteral("select NACH, KON from OTPUSK where REPN=%1").arg(out.ReportNumber))
          .size(),
      1);
}

// A single stay costing 10000 against an invoice and a register line of 10120.50 leaves a
// difference of 120.5.
TEST(BudgetRun, RegisterOfThisVersionIsComparedCaseByCase) {
  BudgetFixture f;
  WriteBudgetRegistry(f.registry, {Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(12))});
  // The register line for patient 101 claims 10120,50, written with a decimal comma as a register
  // gives it.
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("10120.50"), 10,
                       {{QStringLiteral("101"), QStringLiteral("АНДРЕЕВ"), QDate(1960, 5, 20),
                         QStringLiteral("10120,50")}},
                       f.in.ReportFooter);
  const BudgetOutcome out = f.Run();
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Not accepted, because the claimed and calculated sums differ.
  EXPECT_FALSE(out.Accepted);
  // 10120.50 − 10000 = 120.5, printed without the trailing zero.
  const qsizetype at = f.protocol.indexOf(
      QStringLiteral("Обнаружена разница в сумме по ошибкам и в расчитанной сумме: 120.5"));
  ASSERT_GE(at, 0) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Amounts as plain decimals: no trailing zeros.
  EXPECT_EQ(f.protocol.value(at + 7),
            QStringLiteral("|       101|                  АНДРЕЕВ И.И.|       10120,50|          "
                           "10000|           120.5|"))
      << f.protocol.join(QLatin1Char('\n')).toStdString();
  // The label spans 73 characters: the nomib (10), name (30), claimed (15) and calculated (15)
  // columns plus three separators.
  EXPECT_EQ(f.protocol.value(at + 9), QStringLiteral("|") +
                                          QStringLiteral("ИТОГО").rightJustified(73) +
                                          QStringLiteral("|           120.5|"));
  // The summary's amounts in the currency format, thousands grouped.
  EXPECT_TRUE(f.Has(QStringLiteral("         Сумма по счету: 10 120.50 р.")));
  // The calculated sum is the single stay's cost.
  EXPECT_TRUE(f.Has(QStringLiteral("      Сумма по расчетам: 10 000.00 р.")));
  // The summary prints two decimals, while the table above prints 120.5.
  EXPECT_TRUE(f.Has(QStringLiteral("       Разница в суммах: 120.50 р.")));
  EXPECT_TRUE(f.Has(QStringLiteral("Суммы предоставленные ЛПУ и посчитанные ZEVU не сошлись.")));
}

// Differences below the calculation are exact to the kopeck: an invoice
// 1,000.00 below it, a stay claimed 580.00 below its cost, and a stay claimed
// a kopeck and a half below, which rounds half up to one kopeck below.
TEST(BudgetRun, NegativeDifferencesAreExactToTheKopeck) {
  // Two stays at 10000 each give 20000, against an invoice of 19000 and 20 days.
  BudgetFixture f;
  WriteBudgetRegistry(f.registry, {Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(12)),
                                   Stay(2, QStringLiteral("БОРИСОВ"), M(2), M(12))});
  // 9420,00 is 580 below 10000, and 9999,985 is 0.015 below it.
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("19000.00"), 20,
                       {{QStringLiteral("101"), QStringLiteral("АНДРЕЕВ"), QDate(1960, 5, 20),
                         QStringLiteral("9420,00")},
                        {QStringLiteral("102"), QStringLiteral("БОРИСОВ"), QDate(1960, 5, 20),
                         QStringLiteral("9999,985")}},
                       f.in.ReportFooter);
  const BudgetOutcome out = f.Run();
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  const qsizetype at = f.protocol.indexOf(
      QStringLiteral("Обнаружена разница в сумме по ошибкам и в расчитанной сумме: -1000"));
  ASSERT_GE(at, 0) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Builds one table line with the widths of the difference table: 10, 30, 15, the fixed
  // calculated 10000 in 15, and 16.
  auto row = [](const char* nomib, const char* name, const char* lpu, const char* difference) {
    return QStringLiteral("|%1|%2|%3|          10000|%4|")
        .arg(QString::fromUtf8(nomib).rightJustified(10),
             QString::fromUtf8(name).rightJustified(30),
             QString::fromLatin1(lpu).rightJustified(15),
             QString::fromLatin1(difference).rightJustified(16));
  };
  // The two patient lines, a rule of 1+73+1+16+1 = 92 dashes, and the total. −0.015 rounds toward
  // the higher value to −0.01, so the total is −580 − 0.01 = −580.01.
  EXPECT_EQ(
      f.protocol.mid(at + 7, 4),
      (QStringList{row("101", "АНДРЕЕВ И.И.", "9420,00", "-580"),
                   row("102", "БОРИСОВ И.И.", "9999,985", "-0.01"), RuleLine(QLatin1Char('-'), 92),
                   QStringLiteral("|") + QStringLiteral("ИТОГО").rightJustified(73) +
                       QStringLiteral("|         -580.01|")}))
      << f.protocol.join(QLatin1Char('\n')).toStdString();
  // 19000 − 20000, thousands grouped with a space.
  EXPECT_TRUE(f.Has(QStringLiteral("       Разница в суммах: -1 000.00 р.")));
  EXPECT_TRUE(f.Has(QStringLiteral("Суммы предоставленные ЛПУ и посчитанные ZEVU не сошлись.")));
}

// A day hospital stay from 2 to 13 March on standard 7010101, with an invoice of 6000 for 6 days.
TEST(BudgetRun, DayHospitalCountsLicensedWorkingDays) {
  BudgetFixture f;
  // Type 2 selects the day-hospital intake, whose protocol name starts with ДнПолБ instead of КрБ.
  f.in.StacType = 2;
  // The institution's own day off on 5 March; 7 to 9 March are holidays.
  f.db.Insert(QStringLiteral("HOLIDAY_EXCEPT"), {{QStringLiteral("ID"), 9001},
                                                 {QStringLiteral("LPU_CODE"), 1},
                                                 {QStringLiteral("EXCEPT_DAY"), Day(2026, 3, 5)},
                                                 {QStringLiteral("DAY_TYPE"), 2}});
  BudgetStay s = Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(13), QStringLiteral("7010101"));
  s.TipStac = 2;
  WriteBudgetRegistry(f.registry, {s});
  WriteBudgetWorkbooks(f.registry, 2, *Money::FromString("6000"), 6, {}, QString());
  const BudgetOutcome out = f.Run();
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Same day-and-time suffix as the round-the-clock protocol.
  EXPECT_EQ(out.ProtocolPath, QDir(f.registry).filePath(QStringLiteral("ДнПолБ0504_0947.txt")));
  // Licensed working days from admission: 2-6 and 10 March paid (the norm
  // of six), 11-13 March unpaid; the holidays count nothing. The sheet's
  // bed days leave out the holidays and the institution's day off.
  EXPECT_EQ(
      f.Rows(QStringLiteral("select m.KD, m.KDOMS, m.KDNOT, m.OCNCOST, m.KDFMTL, s.KDF from MTL m "
                            "join STACION s on s.ID_ILL=m.ID_ILL where m.REPN=%1")
                 .arg(out.ReportNumber)),
      QStringList{QStringLiteral("9|6|3|6000|8|8")});
  EXPECT_TRUE(f.Has(QStringLiteral("Суммы предоставленные ЛПУ и посчитанные ZEVU сошлись.")))
      << f.protocol.join(QLatin1Char('\n')).toStdString();
}

// The budget intake's sheets carry their oncology status like those of
// every other road: a malignant main diagnosis is an established cancer.
TEST(BudgetRun, SheetsCarryTheirOncologyStatus) {
  // АНДРЕЕВ's sheet uses a standard whose nosology range C16-C16 admits the malignant diagnosis
  // C16.0; БОРИСОВ keeps the default standard and diagnosis.
  BudgetFixture f;
  f.db.Exec(QStringLiteral("insert into MKB (CODE, NAME, OMS) values ('C16.0', 'ЗНО кардии', 1)"));
  f.db.Exec(QStringLiteral(
      "insert into MES (KOD, NAME, TIP_STAC, NOZOLOG, KD, DATEFROM, SROK, VOZ, UR_G, UR_R, UR_K, "
      "COSTOBLGB, COSTOBLSB, COSTOBLHB) values ('3190201', 'ЗНО желудка (бюджет)', 1, "
      "'C16-C16', 10, '2020-01-01', 10, '0', '+', '+', '+', 10000, 10000, 10000)"));
  std::vector<BudgetStay> stays{
      Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(12), QStringLiteral("3190201")),
      Stay(2, QStringLiteral("БОРИСОВ"), M(2), M(12))};
  stays[0].Sheets[0].Diag = QStringLiteral("C16.0");
  WriteBudgetRegistry(f.registry, stays);
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("20000"), 20, {}, QString());
  const BudgetOutcome out = f.Run();
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Status 1 for the malignant main diagnosis, 0 for I10.
  EXPECT_EQ(f.Rows(QStringLiteral("select s.FAMILY, m.STAC_DIAG, m.MTL_ONCO_STATUS from MTL m "
                                  "join STACION s on s.ID_ILL=m.ID_ILL where m.REPN=%1 "
                                  "order by s.FAMILY")
                       .arg(out.ReportNumber)),
            (QStringList{QStringLiteral("АНДРЕЕВ|C16.0|1"), QStringLiteral("БОРИСОВ|I10|0")}))
      << f.protocol.join(QLatin1Char('\n')).toStdString();
}

// Institution 25, of level Г, licensed for profile 1 over the whole period; its sheet is of type 1
// with two A16.01 services.
TEST(BudgetRun, SheetsOfInstitution25ArePricedByTheirServices) {
  BudgetFixture f;
  f.in.Lpu.Id = 25;
  f.in.Lpu.Urov = QStringLiteral("Г");
  f.db.Insert(QStringLiteral("PASS_LPU"), {{QStringLiteral("LPU_CODE"), 25},
                                           {QStringLiteral("TIP_STAC"), 1},
                                           {QStringLiteral("PROF_CODE"), 1},
                                           {QStringLiteral("MZ"), 1},
                                           {QStringLiteral("DATE_BEG"), Day(2020, 1, 1)},
                                           {QStringLiteral("DATE_END"), Day(2030, 1, 1)}});
  BudgetStay s = Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(12));
  s.Sheets[0].Vidmtl = 1;
  s.Sheets[0].Services = {{QStringLiteral("A16.01"), 2}};
  WriteBudgetRegistry(f.registry, {s});
  // The invoice claims 5000 and 0 bed days, matching the priced sheet.
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("5000"), 0, {}, QString());
  const BudgetOutcome out = f.Run();
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Two services at 2500: the sheet costs 5000 and counts no paid days.
  EXPECT_EQ(f.Rows(QStringLiteral(
                       "select m.OCNCOST, m.OCNCOSTPOMES, m.KDOMS, s.MTLCOSTMTL, s.KDF from MTL m "
                       "join STACION s on s.ID_ILL=m.ID_ILL where m.REPN=%1")
                       .arg(out.ReportNumber)),
            QStringList{QStringLiteral("5000|5000|0|5000|0")});
  EXPECT_TRUE(f.Has(QStringLiteral("Суммы предоставленные ЛПУ и посчитанные ZEVU сошлись.")))
      << f.protocol.join(QLatin1Char('\n')).toStdString();
}

// Sheets priced at 0.10 a day: one case's two sheets cost 0.10 and 0.20,
// sums a double adds to 0.30000000000000004. The documents print the exact
// sums, the stored costs add up to the report's.
TEST(BudgetRun, DocumentsPrintExactSums) {
  // With Receiving off, the run forms and archives its documents; no invoice workbooks are written
  // for it.
  BudgetFixture f;
  f.in.Receiving = false;
  f.db.Exec(QStringLiteral("update MES set COSTRAYONGB = 1 where KOD = '3010101'"));
  BudgetStay stay = Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(5));
  // First sheet from 2 to 3 March (one day, 0.10), second from 3 to 5 March (two days, 0.20).
  SplitLastSheet(stay, M(3));
  WriteBudgetRegistry(f.registry, {stay});
  const BudgetOutcome out = f.Run();
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Costs are stored as 0.1 and 0.2, and their sum as exactly 0.3.
  EXPECT_EQ(f.Rows(QStringLiteral("select m.OCNCOST from MTL m where m.REPN=%1 order by m.NOM_MTL")
                       .arg(out.ReportNumber)),
            (QStringList{QStringLiteral("0.1"), QStringLiteral("0.2")}));
  EXPECT_EQ(
      f.Rows(QStringLiteral("select SUM_DBF from REPORTS where REPN=%1").arg(out.ReportNumber)),
      QStringList{QStringLiteral("0.3")});

  // A formation moves its documents into the archive folder.
  const QDir archive(QDir(f.registry).filePath(QStringLiteral("Бюджет")));
  auto book =
      workbook::Workbook::Open(archive.filePath(QStringLiteral("Sreestr1.xlsx")).toStdString());
  const workbook::Worksheet& sheet = book->ActiveSheet();
  QStringList totals;
  // Data rows start at row 8. Columns B and C are joined as the label, and the amount is read from
  // column N (14).
  for (int row = 8; row <= sheet.LastRow(); ++row) {
    const QString label = QString::fromStdString(sheet.Text(row, 2) + sheet.Text(row, 3));
    if (label.contains(QStringLiteral("ИТОГО"), Qt::CaseInsensitive))
      totals << label + QLatin1Char('=') + QString::fromStdString(sheet.Text(row, 14));
  }
  // One total row for the case (ИТОГО in B, the patient in C) and the register's own total (Итого:
  // in C), both 0.3.
  EXPECT_EQ(totals,
            (QStringList{QStringLiteral("ИТОГОАНДРЕЕВ И.И.=0.3"), QStringLiteral("Итого:=0.3")}));
  auto profiles =
      workbook::Workbook::Open(archive.filePath(QStringLiteral("Profils1.xlsx")).toStdString());
  // Profile sheet, row 7, column D: the same sum with two decimals.
  EXPECT_EQ(profiles->ActiveSheet().Text(7, 4), "0.30");
}

// A patient of two sheets after a patient whose sheet fills every cell of
// its block: each block of the treated-patient register holds its own
// patient's values alone, the register has one sheet line a sheet, and its
// columns add up to the costs.
TEST(BudgetRun, PatientRegisterBlocksHoldTheirOwnPatient) {
  // АНДРЕЕВ on standard 3010201 for 1 to 20 March, which in the first test gave days beyond the
  // standard, then БОРИСОВ split on 5 March into two sheets.
  BudgetFixture f;
  f.in.Receiving = false;
  BudgetStay first = Stay(1, QStringLiteral("АНДРЕЕВ"), M(1), M(20), QStringLiteral("3010201"));
  first.Sheets[0].Diag = QStringLiteral("J18.9");
  BudgetStay second = Stay(2, QStringLiteral("БОРИСОВ"), M(2), M(12));
  SplitLastSheet(second, M(5));
  WriteBudgetRegistry(f.registry, {first, second});
  const BudgetOutcome out = f.Run();
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  // Columns after NOMIB: KD, OCNCOST, OCNCOSTPOMES and OCNCOSTSVMES, ordered as the register lists
  // the sheets.
  const QStringList costs = f.Rows(
      QStringLiteral("select s.NOMIB, m.KD, m.OCNCOST, m.OCNCOSTPOMES, m.OCNCOSTSVMES from MTL m "
                     "join STACION s on s.ID_ILL=m.ID_ILL where m.REPN=%1 "
                     "order by s.FAMILY, m.NOM_MTL")
          .arg(out.ReportNumber));
  // One MTL row for АНДРЕЕВ and two for БОРИСОВ.
  ASSERT_EQ(costs.size(), 3);
  // A non-zero cost beyond the standard means АНДРЕЕВ's block fills both columns O and P, so
  // values leaking into БОРИСОВ's block would show up.
  ASSERT_NE(costs[0].section(QLatin1Char('|'), 4), QStringLiteral("0"))
      << costs.join(QLatin1Char(' ')).toStdString();

  auto book = workbook::Workbook::Open(
      QDir(f.registry).filePath(QStringLiteral("Бюджет/Sreestr1.xlsx")).toStdString());
  const workbook::Worksheet& sheet = book->ActiveSheet();
  // Empty or unreadable cells count as zero money in the column sums.
  auto text = [&](int row, int col) { return QString::fromStdString(sheet.Text(row, col)); };
  auto amount = [&](int row, int col) {
    return Money::FromString(text(row, col)).value_or(Money());
  };
  // The rows naming a patient (a sheet's first row; the case's total row
  // names him under "ИТОГО"), the sheet lines (a diagnosis and bed days),
  // and the columns O and P over the sheet lines.
  QStringList named, lines;
  Money poMes, svMes;
  int totalRow = 0;
  // The scan stops after the row holding "Итого:" in column C.
  for (int row = 8; row <= sheet.LastRow() && totalRow == 0; ++row) {
    // A row names a patient when column C is filled and is not a "в т.ч." breakdown row.
    if (text(row, 3) == QStringLiteral("Итого:"))
      totalRow = row;
    else if (!text(row, 3).isEmpty() && !text(row, 3).startsWith(QStringLiteral("в т.ч.")))
      named << text(row, 2) + QLatin1Char('|') + text(row, 3) + QLatin1Char('|') + text(row, 4);
    // A sheet line has both a diagnosis (column E) and bed days (column G).
    if (!text(row, 5).isEmpty() && !text(row, 7).isEmpty()) {
      lines << text(row, 5) + QLatin1Char('|') + text(row, 7);
      poMes += amount(row, 15);
      svMes += amount(row, 16);
    }
  }
  ASSERT_GT(totalRow, 0);
  // АНДРЕЕВ once, for his single sheet with no case total; БОРИСОВ once for each sheet, then his
  // case total row.
  EXPECT_EQ(named, (QStringList{QStringLiteral("101|АНДРЕЕВ И.И.|20.05.1960"),
                                QStringLiteral("102|БОРИСОВ И.И.|20.05.1960"),
                                QStringLiteral("102|БОРИСОВ И.И.|20.05.1960"),
                                QStringLiteral("ИТОГО|БОРИСОВ И.И.|")}));
  // Expected lines pair each sheet's diagnosis with its KD, and the expected column sums add
  // OCNCOSTPOMES and OCNCOSTSVMES from the database.
  QStringList expectedLines;
  Money dbPoMes, dbSvMes;
  const QStringList diagnoses{QStringLiteral("J18.9"), QStringLiteral("I10"),
                              QStringLiteral("I10")};
  for (qsizetype i = 0; i < costs.size(); ++i) {
    expectedLines << diagnoses[i] + QLatin1Char('|') + costs[i].section(QLatin1Char('|'), 1, 1);
    dbPoMes += *Money::FromString(costs[i].section(QLatin1Char('|'), 3, 3));
    dbSvMes += *Money::FromString(costs[i].section(QLatin1Char('|'), 4, 4));
  }
  EXPECT_EQ(lines, expectedLines);
  EXPECT_EQ(poMes, dbPoMes);
  EXPECT_EQ(svMes, dbSvMes);
  // The row after "Итого:" holds the column totals of O and P.
  EXPECT_EQ(amount(totalRow + 1, 15), dbPoMes);
  EXPECT_EQ(amount(totalRow + 1, 16), dbSvMes);
}

}  // namespace
}  // namespace kelmo::test
