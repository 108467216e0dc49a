// The act's lines on results and outcomes a package carries empty (see
// empty_result_codes.h).
#include "reception/formation/empty_result_codes.h"

#include "documents/xml_export.h"
#include "documents/xml_export_cases.h"
#include "domain/package_lists.h"
#include "firebird/fb_query.h"
#include "reception/loading/dbf_loading.h"

namespace kelmo {

namespace {

// The cases (NOM_MTL 0) and sheets of a report, of the population of one
// export (CasePopulation), whose result or outcome has no federal code
// while the registry gave a code of either: the hospital's codes, each with
// the name of the registry's field it came in (stacion.dbf's ISHOD_LECE and
// RES_LECEN, mtl.dbf's ISHOD_LECE and RES_LECHEN), the federal codes the
// database holds, and the federal codes the reference tables give for the
// hospital's on the discharge day (as the conversion of a DBF registry
// chooses them, by the report's conditions of care). A case without sheets
// has a placeholder sheet of 0s, which gives no code.
QString EmptyPairsSql() {
  return QStringLiteral(
             "select c.*, federal_result(c.result_code, c.out_stac, r.conditions) "
             "result_counterpart, federal_outcome(c.outcome_code, c.out_stac, r.conditions) "
             "outcome_counterpart from (\r"
             "select s.idcase id, s.family, s.name, s.father, s.nomib, s.out_stac, 0 nom_mtl, "
             "s.sishod_lece result_code, s.rslt rslt, s.sres_lechen outcome_code, s.ishod ishod, "
             "'ISHOD_LECE' result_field, 'RES_LECEN' outcome_field from stacion s "
             "where s.repn=:repn") +
         CasePopulation() +
         QStringLiteral(
             "\runion all\r"
             "select s.idcase, s.family, s.name, s.father, s.nomib, s.out_stac, m.nom_mtl, "
             "m.ishod_lece, m.rslt, m.res_lechen, m.ishod, 'ISHOD_LECE', 'RES_LECHEN' from mtl m "
             "join stacion s on s.id_ill=m.id_ill where m.repn=:repn") +
         CasePopulation() +
         QStringLiteral(
             ") c\r"
             "cross join (select iif(coalesce(tip_stac, 1) in (2, 3, 4), 2, 1) conditions "
             "from reports where repn=:repn) r\r"
             "where (c.rslt is null or c.ishod is null) and "
             "(coalesce(c.result_code, 0)<>0 or coalesce(c.outcome_code, 0)<>0)\r"
             "order by c.id, c.nom_mtl");
}

// The act's lines on the cases of one export whose RSLT it carries empty.
QStringList EmptyPairLines(const ReceptionContext& ctx, int repn, int insurerCode,
                           bool outOfRegion) {
  FbQuery q(ctx.Db, &ctx.Tr);
  q.setSql(EmptyPairsSql());
  q.setParam(QStringLiteral("repn"), repn);
  q.setParam(QStringLiteral("smo"), QString::number(outOfRegion ? 0 : insurerCode));
  q.setParam(QStringLiteral("inogor"), outOfRegion ? 1 : 0);
  q.Open();
  QStringList lines;
  for (q.First(); !q.Eof(); q.Next()) {
    const auto value = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)); };
    const auto text = [&value](const char* f) { return value(f).toString().trimmed(); };
    QString where = CaseIdentifiers(text);
    if (const int sheet = value("nom_mtl").toInt(); sheet != 0)
      where += QStringLiteral(", лист ") + QString::number(sheet);
    const QString day = value("out_stac").toDate().toString(QStringLiteral("dd.MM.yyyy"));
    // Why an element of the pair has no federal code: the registry left the
    // hospital's code empty, the reference tables give none for it on the
    // discharge day, or the database holds none although they give one (a
    // sheet received in a package without its RSLT keeps the hospital's
    // outcome but no federal codes).
    QStringList why;
    const auto reason = [&](const char* codeColumn, const char* fieldColumn,
                            const char* federalColumn, const char* counterpartColumn,
                            const char* element) {
      if (!value(federalColumn).isNull()) return;
      const QString field = text(fieldColumn);
      const int code = value(codeColumn).toInt();
      if (code == 0)
        why << field + QStringLiteral(" не заполнен");
      else if (value(counterpartColumn).isNull())
        why << field + QLatin1Char(' ') + QString::number(code) +
                   QStringLiteral(" не имеет федерального кода ") + QLatin1String(element) +
                   QStringLiteral(" на ") + day;
      else
        why << field + QLatin1Char(' ') + QString::number(code) +
                   QStringLiteral(": федеральный код ") + QLatin1String(element) +
                   QStringLiteral(" не записан при загрузке");
    };
    reason("result_code", "result_field", "rslt", "result_counterpart", "RSLT");
    reason("outcome_code", "outcome_field", "ishod", "outcome_counterpart", "ISHOD");
    // What the package carries (AppendResultAndOutcome): the outcome
    // whenever it has a code, the result only beside it.
    const bool outcomeTravels = !value("ishod").isNull();
    lines << where + QStringLiteral(": ") + why.join(QStringLiteral(", ")) +
                 (outcomeTravels ? QStringLiteral(", в пакете RSLT не заполнен.")
                                 : QStringLiteral(", в пакете RSLT и ISHOD не заполнены."));
  }
  return lines;
}

}  // namespace

void NoteResultCodesLeftEmpty(const ReceptionContext& ctx, Population population) {
  const PackageLists& lists = ThePackageLists();
  const bool outOfRegion = population == Population::OutOfRegion;
  // The exports the split will write of the pass's reports: each insurer's
  // of the local cases, the fund's of the out-of-region ones; none for a
  // party the run has no addressee for.
  QList<int> exports;
  if (outOfRegion) {
    if (ExportFileOf(lists, 0, true)) exports << 0;
  } else {
    for (const Insurer& insurer : Insurers())
      if (ExportFileOf(lists, insurer.WhoDetailCode, false)) exports << insurer.WhoDetailCode;
  }
  QStringList lines;
  for (const int insurerCode : exports)
    for (const rRepn& report : lists.ReportLists[population])
      lines += EmptyPairLines(ctx, report.Repn, insurerCode, outOfRegion);
  if (!lines.isEmpty()) ctx.Act().WriteLines(lines + QStringList{QString()});
}

}  // namespace kelmo
