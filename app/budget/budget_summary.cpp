// The comparison of the institution's sums and bed days with the computed
// ones, the summary of the act and its plan-fulfilment tables.

#include "budget_context.h"
#include "domain/common.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "plan_fulfilment.h"
#include "workbook/excel_application.h"
#include "workbook/workbook.h"
#include "workbook/worksheet.h"

namespace kelmo {

namespace {

// The computed cost stored for the report (SUM_DBF), in 1/10 000 rouble.
std::int64_t CalcUnits(BudgetContext& c) {
  // With no report row yet there is nothing stored, and the result is 0; a missing REPORTS row
  // also gives 0.
  if (c.St.ReportNumber == 0) return 0;
  FbQuery q(c.Svc.Db, &c.Svc.Tr);
  q.setSql(QStringLiteral("select SUM_DBF from REPORTS where REPN=:repn"));
  q.setParam(QStringLiteral("repn"), c.St.ReportNumber);
  q.Open();
  return q.Eof() ? 0 : Money::OfField(q.Value(0, 0)).units();
}

// The bed days of the report, summed from KDOMS over its MTL rows; 0 before a report row exists.
int CalcBedDays(BudgetContext& c) {
  if (c.St.ReportNumber == 0) return 0;
  FbQuery q(c.Svc.Db, &c.Svc.Tr);
  q.setSql(
      QStringLiteral("select sum(KDOMS) from MTL where (repn=:p_repn1) or (repn=:p_repn2) or "
                     "(repn=:p_repn3) or (repn=:p_repn4)"));
  q.setParam(QStringLiteral("p_repn1"), c.St.ReportNumber);
  // Only the first of the four report slots carries this report; the other three are bound to 0.
  for (const char* p : {"p_repn2", "p_repn3", "p_repn4"}) q.setParam(QString::fromLatin1(p), 0);
  q.Open();
  return q.Eof() ? 0 : q.Value(0, 0).toInt();
}

}  // namespace

// The difference is the invoice minus the computed cost minus the sum of the blocking errors, all
// in 1/10 000 rouble. Example: an invoice of 1 000 000, a computed 900 000 and errors of 50 000
// leave 50 000, i.e. 5 roubles, so the per-patient table is written.
void SearchSumDifferences(BudgetContext& c) {
  const std::int64_t invoice = c.St.LpuInvoiceUnits;
  const std::int64_t calc = CalcUnits(c);
  const std::int64_t difference = invoice - calc - c.St.BlockingErrorsSum.units();
  // Nothing is compared or written when forming, or when the register's version line differs from
  // the program's footer.
  if (!c.In.Receiving || TrimText(c.St.RegisterVersion) != c.In.ReportFooter) return;
  const Money d = RoundedHalfUp(Money::FromUnits(difference));
  // A difference that rounds to zero, or an invoice of zero or less, ends the search with the
  // intake still accepted.
  if (d == Money() || invoice <= 0) return;
  c.St.IntakeAccepted = false;
  const QString rule = RuleLine(QLatin1Char('-'), 92);
  c.Act().WriteLines(
      {QStringLiteral("Обнаружена разница в сумме по ошибкам и в расчитанной сумме: ") +
           MoneyText(d),
       QStringLiteral("В связи с этим проведено сравнение реестров пролеченных больных, "
                      "предоставленного ЛПУ и"),
       QStringLiteral("сформированного в ZEVU."), QStringLiteral("Получены следующие результаты:"),
       rule,
       TableRow({{QStringLiteral("Ист.бол."), 10},
                 {QStringLiteral("Фамилия И.О."), 30},
                 {QStringLiteral("Сумма в ЛПУ"), 15},
                 {QStringLiteral("Сумма в ZEVU"), 15},
                 {QStringLiteral("Разница в суммах"), 16}}),
       rule});
  FbQuery q(c.Svc.Db, &c.Svc.Tr);
  // The analysis procedure takes the same four report slots, with only the first carrying this
  // report.
  q.setSql(QStringLiteral("select * from sp_analiz (:repn1, :repn2, :repn3, :repn4)"));
  q.setParam(QStringLiteral("repn1"), c.St.ReportNumber);
  for (const char* p : {"repn2", "repn3", "repn4"}) q.setParam(QString::fromLatin1(p), 0);
  q.Open();
  // The progress phase runs over the procedure's records; c.Step below advances it once per
  // record, matched or not.
  c.BeginPhase(QStringLiteral("Поиск разницы в суммах... "), q.RecordCount());
  const QString registerPath = c.FindWorkbook(QStringLiteral("sreestr%1.xls").arg(c.In.StacType));
  workbook::Worksheet& sheet = c.Excel->Open(registerPath.toStdString()).ActiveSheet();
  auto cell = [&](int row, int col) { return QString::fromStdString(sheet.Text(row, col)); };
  Money total;
  for (q.First(); !q.Eof(); q.Next()) {
    const QString nomib = TrimText(q.FieldByName(QStringLiteral("NOMIB")).toString());
    const QString family = TrimText(q.FieldByName(QStringLiteral("FAMILY")).toString());
    const QString dr = ShortDateText(q.FieldByName(QStringLiteral("DR")).toDate());
    const int kol = q.FieldByName(QStringLiteral("KOL")).toInt();
    const Money computed = Money::OfField(q.FieldByName(QStringLiteral("MTLCOSTMTL")));
    for (int row = 7; row <= sheet.LastRow(); ++row) {
      const QString c2 = TrimText(cell(row, 2));
      // The register's total row ends the scan; it is tested before the empty-number check, so a
      // total row with an empty column 2 still stops the scan.
      if (TrimText(cell(row, 3)).toUpper().contains(QStringLiteral("ИТОГО"))) break;
      if (c2.isEmpty()) continue;
      const bool total2 = c2.toUpper().contains(QStringLiteral("ИТОГО"));
      // A patient counted once (KOL 1) is matched by the case-history number in column 2 on a row
      // that is not a total. Any other count is matched on a row whose column 2 holds ИТОГО. Both
      // cases also need the surname in column 3 and the birth date in column 4.
      const bool match = (kol == 1 ? !total2 && c2 == nomib : total2) &&
                         cell(row, 3).contains(family) && cell(row, 4).contains(dr);
      if (!match) continue;
      const QString lpuText = TrimText(cell(row, 14));
      // An empty amount is no amount; one that is not a number ends the run.
      const Money lpu = RegisterAmount(lpuText, registerPath, nomib).value_or(Money());
      // Both amounts are brought to kopecks by halving-to-even division by 100. Example: computed
      // 12 345 678 units gives 123 457 and an institution's 12 345 600 gives 123 456, so the row
      // is listed.
      if (DivideRoundHalfEven(computed.units(), 100) != DivideRoundHalfEven(lpu.units(), 100)) {
        const QString name = TrimText(q.FieldByName(QStringLiteral("NAME")).toString());
        const QString father = TrimText(q.FieldByName(QStringLiteral("FATHER")).toString());
        c.Act().WriteLine(TableRow({{nomib, 10},
                                    {family + QLatin1Char(' ') + name.left(1) + QLatin1Char('.') +
                                         father.left(1) + QLatin1Char('.'),
                                     30},
                                    {lpuText, 15},
                                    {MoneyText(RoundToKopecks(computed)), 15},
                                    {MoneyText(RoundedHalfUp(lpu - computed)), 16}}));
        // The total adds the exact differences and is rounded only when printed.
        total += lpu - computed;
      }
      // Only the first matching row counts for a patient; a patient with no matching row writes
      // nothing.
      break;
    }
    c.Step();
  }
  c.Excel->CloseAll();
  c.Act().WriteLines(
      {rule, TableRow({{QStringLiteral("ИТОГО"), 73}, {MoneyText(RoundedHalfUp(total)), 16}}),
       rule});
}

// When forming, the invoice sum and bed days are taken as 0 and only the computed figures are
// written; a computed cost of 0 marks the intake not accepted in either mode.
void WriteSummary(BudgetContext& c) {
  const std::int64_t invoice = c.In.Receiving ? c.St.LpuInvoiceUnits : 0;
  const std::int64_t calc = CalcUnits(c);
  const int invoiceDays = c.In.Receiving ? c.St.LpuInvoiceBedDays : 0;
  const int calcDays = CalcBedDays(c);
  const Money intensiveCost = RoundedHalfUp(c.St.IntensiveCostTotal);
  if (calc == 0) c.St.IntakeAccepted = false;
  QStringList lines{QString()};
  if (c.In.Receiving)
    lines << QStringLiteral("         Сумма по счету: ") + CurrencyText(Money::FromUnits(invoice));
  lines << QStringLiteral("      Сумма по расчетам: ") + CurrencyText(Money::FromUnits(calc))
        << QStringLiteral("  В т.ч. по инт.терапии: ") + CurrencyText(intensiveCost);
  if (c.In.Receiving)
    lines << QStringLiteral("       Разница в суммах: ") +
                 CurrencyText(RoundedHalfUp(Money::FromUnits(invoice - calc)))
          << QStringLiteral("    Койко-дней по счету: ") + QString::number(invoiceDays);
  lines << QStringLiteral(" Койко-дней по расчетам: ") + QString::number(calcDays)
        << QStringLiteral("  В т.ч. по инт.терапии: ") + QString::number(c.St.IntensiveDaysTotal);
  if (c.In.Receiving)
    lines << QStringLiteral("   Разница в койко-днях: ") + QString::number(invoiceDays - calcDays);
  lines << QString();
  c.Act().WriteLines(lines);
  if (!c.In.Receiving) return;
  // Both sums are cut down to kopecks by integer division, without rounding. Example: 1 234 567
  // and 1 234 599 units both give 12 345 and are taken as equal.
  if (invoice * 100 / 10000 == calc * 100 / 10000) {
    c.Act().WriteLine(QStringLiteral("Суммы предоставленные ЛПУ и посчитанные ZEVU сошлись."));
  } else {
    c.St.IntakeAccepted = false;
    c.Act().WriteLine(QStringLiteral("Суммы предоставленные ЛПУ и посчитанные ZEVU не сошлись."));
  }
  // Bed days must match exactly; any difference marks the intake not accepted.
  if (invoiceDays == calcDays) {
    c.Act().WriteLine(
        QStringLiteral("Количество койко-дней предоставленное ЛПУ и посчитанное ZEVU сошлось."));
  } else {
    c.St.IntakeAccepted = false;
    c.Act().WriteLine(
        QStringLiteral("Количество койко-дней предоставленное ЛПУ и посчитанное ZEVU не сошлось."));
  }
  c.Act().WriteLine();
  // The plan tables are written only for an intake still accepted after every comparison, and only
  // when the folder button is enabled.
  if (c.St.IntakeAccepted && c.In.FolderButtonEnabled) {
    PlanFigures p;
    p.PeriodStart = c.In.PeriodStart;
    p.PeriodEnd = c.In.PeriodEnd;
    FbQuery kd(c.Svc.Db, &c.Svc.Tr);
    // The assignment's bed days of the whole year, which the tables divide
    // by twelve.
    kd.setSql(QStringLiteral(
        "select sum(p2.ky_m) KY,sum(p2.gy_m) GY, sum(p2.ry_m) RY from PLANINDEX p join plan2month "
        "p2 on p.id=p2.plan_idx where (p.lpu=:p_lpu) and (p.ts=:p_ts) and (p.oplat=1) and "
        "(p2.n_month between :m1 and :m2)"));
    kd.setParam(QStringLiteral("p_lpu"), c.In.Lpu.Id);
    kd.setParam(QStringLiteral("p_ts"), c.In.StacType);
    // Months 1 to 12 take the whole year's assignment.
    kd.setParam(QStringLiteral("m1"), 1);
    kd.setParam(QStringLiteral("m2"), 12);
    kd.Open();
    // Every row adds its three bed-day sums into MZkd.
    for (kd.First(); !kd.Eof(); kd.Next())
      p.MZkd += kd.FieldByName(QStringLiteral("KY")).toDouble() +
                kd.FieldByName(QStringLiteral("GY")).toDouble() +
                kd.FieldByName(QStringLiteral("RY")).toDouble();
    FbQuery sm(c.Svc.Db, &c.Svc.Tr);
    // Only the first PISTAC row is read; without one the financing figures keep PlanFigures' own
    // values.
    sm.setSql(
        QStringLiteral("select STFIN5, STFIN4, STFIN3, STFIN2, STFIN1, PIMEDHELP, PIMONEYOUT "
                       "from PISTAC where (LPU=:p_lpu) and (TS=:p_ts)"));
    sm.setParam(QStringLiteral("p_lpu"), c.In.Lpu.Id);
    sm.setParam(QStringLiteral("p_ts"), c.In.StacType);
    sm.Open();
    if (!sm.Eof()) {
      for (const char* f : {"STFIN1", "STFIN2", "STFIN3", "STFIN4", "STFIN5"})
        p.StFinSum += Money::OfField(sm.FieldByName(QString::fromLatin1(f)));
      p.SmKd = sm.FieldByName(QStringLiteral("PIMEDHELP")).toDouble();
      p.PiMoneyOut = Money::OfField(sm.FieldByName(QStringLiteral("PIMONEYOUT")));
    }
    // The tables use the computed bed days but the institution's invoice sum.
    p.PrKd = calcDays;
    p.InvoiceUnits = invoice;
    FbQuery smo(c.Svc.Db, &c.Svc.Tr);
    // The insurer with the lowest SMOCOD gives the heading.
    smo.setSql(QStringLiteral("select first 1 NAME from SMO order by SMOCOD"));
    smo.Open();
    if (!smo.Eof()) {
      QString name = TrimText(smo.Value(0, 0).toString());
      // The text after an opening « is kept with every » removed, then cut to 8 characters.
      // Example: X «ABCDEFGHIJ» gives ABCDEFGH.
      const int quote = name.indexOf(QChar(0x00AB));
      if (quote >= 0) name = name.mid(quote + 1).remove(QChar(0x00BB));
      p.InsurerHead = name.left(8);
    }
    c.Act().WriteLines(PlanFulfilmentLines(p));
  }
  // The signature line closes a received summary only, since forming returned above.
  c.Act().WriteLine(QStringLiteral("Подпись экономиста:"));
}

}  // namespace kelmo
