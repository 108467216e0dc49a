// The sum search and the zero-cost list of a pass.
#include "reception/sums/sum_differences.h"

#include <QHash>

#include "domain/act_file.h"
#include "domain/common.h"
#include "domain/report_parameters.h"
#include "firebird/fb_query.h"
#include "reception/checks/blocking_errors_section.h"
#include "reception/preliminary/doubles_overlaps.h"

namespace kelmo {
namespace {

// Gives the adjective for the pass, "местному" or "иногороднему", which both act headings put
// before "населению".
QString PopulationWord(Population pass) {
  return pass == Population::Local ? QStringLiteral("местному") : QStringLiteral("иногороднему");
}

// A name with its initials: "ИВАНОВ И.И" + `last`.
QString ShortName(const QString& family, const QString& name, const QString& father,
                  const QString& last) {
  // Each part is trimmed first, and only the first letters of the name and patronymic are kept.
  // With `last` "." the result ends in two initials, each followed by a dot; with " " it ends in
  // the second initial and a space. An empty name still leaves its dot.
  return TrimText(family) + QLatin1Char(' ') + TrimText(name).left(1) + QLatin1Char('.') +
         TrimText(father).left(1) + last;
}

}  // namespace

// Lists a case only when it is both among the package cases and differs from its claim at kopeck
// precision. Given no package cases, the result is just the heading, the rule lines and a zero
// ИТОГО.
QStringList DifferenceTable(Population pass, Money difference, const QList<ComparedCase>& cases,
                            const QList<oPacient>& packageCases) {
  const QString rule = RuleLine(QLatin1Char('-'), 92);
  QStringList lines{
      QStringLiteral("Обнаружена разница в сумме по ошибкам и в расчитанной сумме по ") +
          PopulationWord(pass) + QStringLiteral(" населению: ") + MoneyText(difference),
      QStringLiteral("В связи с этим проведено сравнение реестров пролеченных больных по ") +
          PopulationWord(pass) + QStringLiteral(" населению, предоставленного ЛПУ и"),
      QStringLiteral("сформированного в ТФ ОМС."),
      QStringLiteral("Получены следующие результаты:"),
      rule,
      TableRow({{QStringLiteral("Ист.бол."), 10},
                {QStringLiteral("Фамилия И.О."), 30},
                {QStringLiteral("Сумма в ЛПУ"), 15},
                {QStringLiteral("Сумма в ОМС"), 15},
                {QStringLiteral("Разница в суммах"), 16}}),
      rule};
  // What each package case claims, by its case id (the first case of an id
  // counts), found once: a month's package compares a hundred thousand
  // cases.
  QHash<int, Money> claims;
  claims.reserve(packageCases.size());
  for (const oPacient& p : packageCases) {
    if (claims.contains(p.RidIll)) continue;
    Money lpu;
    // A package case without stages claims zero.
    for (const oStage& stage : p.Stages) lpu += stage.SumM;
    claims.insert(p.RidIll, lpu);
  }
  Money total;
  for (const ComparedCase& c : cases) {
    const auto claim = claims.constFind(c.IdIll);
    // Compared cases with no claim in the package are left out of the rows and out of the total.
    if (claim == claims.cend()) continue;
    const Money lpu = *claim;
    // Both sides are compared at kopecks, so a sub-kopeck remainder of the calculation adds no
    // row. For example, a claim of 1500.00 against a calculated 1450.00 gives a row with a
    // difference of 50.00.
    if (c.Calculated.RoundToKopecks() == lpu.RoundToKopecks()) continue;
    lines << TableRow({{c.Nomib, 10},
                       {ShortName(c.Family, c.Name, c.Father, QStringLiteral(".")), 30},
                       {MoneyText(lpu), 15},
                       {MoneyText(c.Calculated.RoundToKopecks()), 15},
                       {MoneyText(RoundedHalfUp(lpu - c.Calculated)), 16}});
    // The total adds the unrounded differences and is rounded once at the end. Its ИТОГО can
    // therefore differ by a kopeck from the sum of the rounded row differences.
    total += lpu - c.Calculated;
  }
  lines << rule << TableRow({{QStringLiteral("ИТОГО"), 73}, {MoneyText(RoundedHalfUp(total)), 16}})
        << rule;
  return lines;
}

// SumDifference is always stored, whatever the mode; the table is written only while receiving.
// For example, an invoice of 1000.00, a calculated 900.00 and blocking errors of 100.00 give 0 and
// no table. Blocking errors of 60.00 give 40.00 and a table.
void SearchSumDifferences(const ReceptionContext& ctx, Population pass) {
  PassTotals& totals = ctx.State.Pass[pass];
  totals.SumDifference = totals.InvoiceTotal - totals.CalcTotal - totals.BlockingErrorsSum;
  if (!ctx.Receiving) return;
  const Money difference = RoundedHalfUp(totals.SumDifference);
  // A difference that rounds to zero needs no table, nor does a pass whose invoice total is zero
  // or negative.
  if (difference == Money() || totals.InvoiceTotal <= Money()) return;
  const QList<int> reports = PassReports(ThePackageLists(), pass);
  FbQuery analysis(ctx.Db, &ctx.Tr);
  // The pass's cases are read a row at a time: a month's hundred thousand
  // rows are not held twice, as the query's and as the compared cases.
  analysis.SetUniDirectional(true);
  // Rows come in name order, then case id, which is the order of the table. A case with no
  // calculated cost is read as zero through the coalesce.
  analysis.setSql(
      QStringList{QStringLiteral("select s.id_ill, s.nomib, s.family, s.name, s.father, "
                                 "coalesce(s.mtlcostmtl, 0) mtlcostmtl from stacion s"),
                  QStringLiteral("where s.repn in ") + ReportParameterList(reports),
                  QStringLiteral("order by s.family, s.name, s.father, s.id_ill")});
  // Uses the same filter as the main statement, so the phase's progress count matches the rows
  // read.
  analysis.setCountSql(QStringLiteral("select count(*) from stacion s where s.repn in ") +
                       ReportParameterList(reports));
  SetReportParameters(analysis, reports);
  analysis.Open();
  ctx.BeginPhase(pass == Population::Local ? QStringLiteral("Поиск разницы в суммах... ")
                                           : QStringLiteral("Поиск разницы в суммах..."),
                 analysis.RecordCount());
  QList<ComparedCase> cases;
  // StepRecord sits in the loop's increment, so the progress advances once per row read.
  for (analysis.First(); !analysis.Eof(); analysis.Next(), ctx.StepRecord()) {
    auto text = [&analysis](const char* name) {
      return analysis.FieldByName(QString::fromLatin1(name)).toString();
    };
    cases.append({analysis.FieldByName(QStringLiteral("ID_ILL")).toInt(), text("NOMIB"),
                  text("FAMILY"), text("NAME"), text("FATHER"),
                  Money::OfField(analysis.FieldByName(QStringLiteral("MTLCOSTMTL")))});
  }
  // A registry of DBF tables has no per-case sums of the institution.
  const bool byCase = pass == Population::OutOfRegion || ctx.State.XmlPackageMode;
  ctx.Act().WriteLines(DifferenceTable(pass, difference, cases,
                                       byCase ? ThePackageLists().XmlPatients : QList<oPacient>()));
}

// Writes nothing at all when there are no sheets, not even the heading.
QStringList ZeroCostList(Population pass, const QList<ZeroCostSheet>& sheets,
                         const QList<rNull>& reasons) {
  if (sheets.isEmpty()) return {};
  const QString rule = RuleLine(QLatin1Char('-'), 86);
  QStringList lines{QString(),
                    QStringLiteral("Внимание: некоторые записи по ") + PopulationWord(pass) +
                        QStringLiteral(" населению"),
                    QStringLiteral("          были рассчитаны с нулевой стоимостью"),
                    rule,
                    TableRow({{QStringLiteral("Ист.бол."), 10},
                              {QStringLiteral("Фамилия И.О."), 22},
                              {QStringLiteral("Возможная ошибка"), 50}}),
                    rule};
  for (const ZeroCostSheet& sheet : sheets) {
    // Searches the reasons linearly for each sheet, and the first reason with the sheet's MtlId
    // wins. A sheet with no reason gets an empty cell.
    const auto reason = std::find_if(reasons.begin(), reasons.end(),
                                     [&sheet](const rNull& r) { return r.MtlId == sheet.MtlId; });
    lines << TableRow({{TrimText(sheet.Nomib) + QLatin1Char(' '), 10},
                       {ShortName(sheet.Family, sheet.Name, sheet.Father, QStringLiteral(" ")), 22},
                       {reason == reasons.end() ? QString() : reason->Reason, 50}});
  }
  lines << rule;
  return lines;
}

// Selects sheets of the pass's reports and payment kind whose case has no МЭК sum and whose KSG is
// '0' or null. Each sheet is grouped with the summed cost of its operations, which is 0 when it
// has none. A sheet is listed when its ocncost is zero or null, or equals app_cost, or equals that
// operation sum. For example, an ocncost of 500 with operations totalling 500 is listed.
void ListZeroCostSheets(const ReceptionContext& ctx, Population pass) {
  const QList<int> reports = PassReports(ThePackageLists(), pass);
  FbQuery q(ctx.Db, &ctx.Tr);
  q.setSql(QStringList{
      QStringLiteral("select t.nomib, t.family, t.name, t.father, t.id, t.ksg_id, t.ocncost, "
                     "t.app_cost, t.cost from"),
      QStringLiteral("  (select s.nomib, s.family, s.name, s.father, m.id, m.ksg_id, m.ocncost, "
                     "m.app_cost, sum(coalesce(o.cost, 0)) cost from mtl m"),
      QStringLiteral("   join stacion s on m.id_ill=s.id_ill"),
      QStringLiteral("   left join operat o on o.id_ill=m.id_ill and o.nom_mtl=m.nom_mtl"),
      QStringLiteral("   where m.repn in ") + ReportParameterList(reports) +
          QStringLiteral(" and m.oplat=:oplat and s.sum_mek is null"),
      QStringLiteral("   group by s.nomib, s.family, s.name, s.father, m.id, m.ksg_id, m.ocncost, "
                     "m.app_cost) t"),
      QStringLiteral("where ((t.ocncost=0 or (t.ocncost is null)) or (t.ocncost=t.app_cost) or "
                     "(t.ocncost=t.cost)) and"),
      QStringLiteral("      (t.ksg_id='0' or t.ksg_id is null)"),
      QStringLiteral("order by t.family, t.name, t.father")});
  SetReportParameters(q, reports);
  // Binds the code of the run's payment kind to `:oplat`.
  q.setParam(QStringLiteral("oplat"), Code(ctx.PayKind));
  q.Open();
  QList<ZeroCostSheet> sheets;
  for (q.First(); !q.Eof(); q.Next()) {
    auto text = [&q](const char* name) {
      return q.FieldByName(QString::fromLatin1(name)).toString();
    };
    sheets.append({q.FieldByName(QStringLiteral("ID")).toInt(), text("NOMIB"), text("FAMILY"),
                   text("NAME"), text("FATHER")});
  }
  q.Close();
  // Takes the reasons from the run's ZeroCostCases.
  ctx.Act().WriteLines(ZeroCostList(pass, sheets, ctx.State.ZeroCostCases));
}

}  // namespace kelmo
