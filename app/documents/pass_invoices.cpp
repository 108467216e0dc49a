// The local invoice (one line of totals over the local reports) and the
// out-of-region invoice (one line per insurer of one report), each for the
// cases of one DOPFOND value.
#include <QDir>
#include <QStringList>
#include <array>

#include "document_workbook.h"
#include "domain/report_parameters.h"
#include "excel_range.h"
#include "firebird/fb_query.h"
#include "invoice_documents.h"
#include "pass_profile_sums.h"

namespace kelmo {

namespace {

// The local invoices' sums for an institution with attached population:
// payment kind 1 and every case whose MCOD is set, the base-tariff part
// (COST_TRP) for the sum without the one-channel part; those of the cases of
// DOPFOND 0 and of DOPFOND 1 from one walk of the sheets, each column
// "<name>_<DOPFOND>" summing its expression over the cases of that value.
constexpr std::pair<const char*, const char*> kAttachedLocalColumns[] = {
    {"kdoms", "m.kdoms"},
    {"kd_onco", "iif(m.mtl_onco_status = 1, m.kdoms, 0)"},
    {"ocncost", "m.ocncost - m.mod_ffoms_cost - m.mod_tfoms_cost - m.mod_train_cost"},
    {"dopcost", "m.dopcost"},
    {"withoutonech", "m.cost_trp"},
    {"cost_onco", "iif(m.mtl_onco_status = 1, m.ocncost, 0)"},
};

QString AttachedLocalSumsStatement(const QList<int>& reports) {
  QStringList columns;
  for (const int dopfond : {0, 1})
    for (const auto& [name, expression] : kAttachedLocalColumns)
      columns << QStringLiteral("sum(case when coalesce(s.dopfond,0)=%1 then %2 end) %3_%1")
                     .arg(QString::number(dopfond), QString::fromLatin1(expression),
                          QString::fromLatin1(name));
  return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
         QStringLiteral(" from mtl m join stacion s on s.id_ill=m.id_ill where m.repn in ") +
         ReportParameterList(reports) +
         QStringLiteral(" and (m.oplat = 1) and ((s.mcod = :mcod) or (s.mcod <> :mcod))");
}

// The figures of one local invoice.
struct LocalSums {
  qint64 BedDays = 0;
  qint64 OncoBedDays = 0;
  Money OncoCost;
  Money Total;
};

// The same sums (see AttachedLocalSumsStatement) for the cases of one
// DOPFOND value, of one insurer when asked.
const QString kAttachedSums = QStringLiteral(
    "select sum(m.kdoms) kdoms, sum(iif(m.mtl_onco_status = 1, m.kdoms, 0)) kd_onco, "
    "sum(m.ocncost - m.mod_ffoms_cost - m.mod_tfoms_cost - m.mod_train_cost) ocncost, "
    "sum(m.dopcost) dopcost, sum(m.cost_trp) as withoutonech, "
    "sum(iif(m.mtl_onco_status = 1, m.ocncost, 0)) cost_onco "
    "from mtl m join stacion s on s.id_ill = m.id_ill "
    "where m.repn in %1 and (m.oplat = 1) and "
    "((s.mcod = :mcod) or (s.mcod <> :mcod)) and coalesce(s.dopfond,0)=:dopfond%2");

// The sums of one insurer's cases of the reports (its policy code a
// parameter), for the insurer's invoices. A sheet is found by its case alone:
// with the report's index on both sides the engine would read every sheet of
// the report for each case.
const QString kInsurerSumsColumns = QStringLiteral(
    "sum(m.kdoms) kdoms, sum(iif(m.mtl_onco_status = 1, m.kdoms, 0)) kd_onco, "
    "sum((m.ocncost-coalesce(m.mod_tfoms_cost,0)-coalesce(m.mod_ffoms_cost,0))) ocncost, "
    "sum(m.dopcost) dopcost, "
    "sum((m.ocncost-coalesce(m.onech_cost,0)-coalesce(m.mod_ffoms_cost,0)-"
    "coalesce(m.mod_tfoms_cost,0)-coalesce(m.mod_train_cost,0))) withoutonech, "
    "sum(m.onech_cost) onech_cost, sum(iif(m.mtl_onco_status = 1, m.ocncost, 0)) cost_onco ");
const QString kInsurerSumsCases = QStringLiteral(
    "from stacion s left join mtl m on ((m.repn+0=s.repn) and (s.id_ill=m.id_ill)) "
    "where s.repn in %1 and (m.oplat=:oplat) and coalesce(s.dopfond,0)=:dopfond");

}  // namespace

QString InsurerSumsStatement(const QList<int>& reports) {
  return QStringLiteral("select ") + kInsurerSumsColumns +
         kInsurerSumsCases.arg(ReportParameterList(reports)) +
         QStringLiteral(" and (s.polis is not distinct from :polis)");
}

QString AttachedSumsStatement(const QList<int>& reports, bool byInsurer) {
  return kAttachedSums.arg(
      ReportParameterList(reports),
      byInsurer ? QStringLiteral(" and (s.polis is not distinct from :polis)") : QString());
}

void OpenPassSums(FbQuery& q, const QString& sql, const QList<int>& reports,
                  const PassSumsParameters& p, const QVariant* polis) {
  q.setSql(sql);
  SetReportParameters(q, reports);
  if (polis) q.setParam(QStringLiteral("polis"), *polis);
  if (p.Attached)
    q.setParam(QStringLiteral("mcod"), TrimText(p.Mcod));
  else
    q.setParam(QStringLiteral("oplat"), Code(p.PayKind));
  q.setParam(QStringLiteral("dopfond"), p.Dopfond);
  q.Open();
}

namespace {

void WriteLocalInvoice(DocumentRun& run, DocumentSet set, int dopfond, const LocalSums& sums) {
  const bool closing = set == DocumentSet::Closing;
  DocumentWorkbook doc(run.Application(), run.Template(QStringLiteral("sfakt.xlsx")),
                       kInvoiceLayout);
  workbook::Worksheet& sheet = doc.Sheet();
  WriteInvoiceHead(run, sheet, CareKindCaption(run, run.StacType, closing), false, true);
  doc.Text(16, 2, run.DayUnitText);
  doc.Text(16, 3, QString::number(sums.BedDays));
  doc.Text(17, 1, QStringLiteral("Всего"));
  doc.Text(18, 1, QStringLiteral("в том числе онкология:"));
  doc.Text(18, 3, QString::number(sums.OncoBedDays));
  doc.Text(18, 8, MoneyStr(sums.OncoCost));
  doc.Text(17, 3, QString::number(sums.BedDays));
  doc.Text(16, 5, MoneyStr(sums.Total));
  doc.Text(16, 8, MoneyStr(sums.Total));
  doc.Text(17, 8, MoneyStr(sums.Total));
  GridRange(doc.App(), QStringLiteral("A16"), QStringLiteral("H17"));
  WriteSignatureBlock(sheet, {{19, 1}, {19, 2}, {19, 5}, {19, 6}, {21, 1}}, run.Lpu);
  if (RoundToKopecks(sums.Total) > Money())
    SaveDocument(run, doc, LocalInvoiceName(run, dopfond), false);
}

}  // namespace

void WriteLocalInvoices(DocumentRun& run, DocumentSet set) {
  const QList<int> reports = run.ReportNumbers(Population::Local);
  const bool attached = run.StacType != 1 && run.Lpu.Attach != 0;
  std::array<LocalSums, 2> sums;
  if (!attached) {
    // The sums by bed profile, which the set's bed-profile register lists,
    // add up to the invoices' figures.
    std::optional<PassProfileSums>& local = run.ProfileSums[Population::Local];
    if (!local || !SumsHold(*local, reports, {}))
      local = ReadPassProfileSums(run.Db, run.Tr, DistinctReports(reports), {});
    for (const int dopfond : {0, 1}) {
      const SheetSums of = SumOf(*local, reports, [&run, dopfond](const ProfileGroup& g) {
        return CountsForPayKind(g, run.PayKind) && g.Dopfond == dopfond;
      });
      sums[static_cast<size_t>(dopfond)] = {of.Profile.KdOms, of.OncoBedDays, of.OncoCost,
                                            of.WithoutOneChannel + of.Profile.DopCost};
    }
  } else {
    FbQuery q(run.Db, &run.Tr);
    q.setSql(AttachedLocalSumsStatement(reports));
    SetReportParameters(q, reports);
    q.setParam(QStringLiteral("mcod"), TrimText(run.Lpu.Mcod));
    q.Open();
    for (const int dopfond : {0, 1}) {
      auto field = [&q, dopfond](const char* name) {
        return q.FieldByName(QString::fromLatin1(name) + QLatin1Char('_') +
                             QString::number(dopfond));
      };
      LocalSums& s = sums[static_cast<size_t>(dopfond)];
      s.BedDays = field("KDOMS").toLongLong();
      s.OncoBedDays = field("KD_ONCO").toLongLong();
      s.OncoCost = Money::OfField(field("COST_ONCO"));
      s.Total = Money::OfField(field(set == DocumentSet::Closing ? "OCNCOST" : "WITHOUTONECH")) +
                Money::OfField(field("DOPCOST"));
    }
  }
  for (const int dopfond : {0, 1})
    WriteLocalInvoice(run, set, dopfond, sums[static_cast<size_t>(dopfond)]);
}

void WriteOutOfRegionInvoice(DocumentRun& run, const rRepn& report, int dopfond) {
  workbook::ExcelApplication& app = run.Application();
  app.SetVisible(false);
  DocumentWorkbook doc(app, run.Template(QStringLiteral("sfakt.xlsx")), kInvoiceLayout);
  workbook::Worksheet& sheet = doc.Sheet();
  WriteInvoiceHead(run, sheet, CareKindOfStacType(report.TipStac), true, true);

  const QList<int> reports{report.Repn};
  FbQuery insurers(run.Db, &run.Tr);
  insurers.setSql(InsurerListStatement(reports));
  SetReportParameters(insurers, reports);
  insurers.setParam(QStringLiteral("oplat"), Code(run.PayKind));
  insurers.setParam(QStringLiteral("dopfond"), dopfond);
  insurers.Open();
  run.User.BeginPhase(QStringLiteral("Формирование счет-фактуры..."), insurers.RecordCount());

  // Every insurer's sums from the set's walk of its reports' sheets: those of
  // the report's cases of the DOPFOND value and the payment kind; an insurer
  // without such sheets has none and its line shows zeros.
  std::optional<PassProfileSums> own;
  const PassProfileSums& read = SumsFor(run.Db, run.Tr, run.ProfileSums[Population::OutOfRegion],
                                        reports, {false, true, false}, own);
  const SumsByInsurer lines(read, reports, [&run, dopfond](const ProfileGroup& g) {
    return g.CaseOfReport && CountsForPayKind(g, run.PayKind) && g.Dopfond == dopfond;
  });
  int row = 16;
  qint64 bedDays = 0;
  qint64 oncoBedDays = 0;
  Money oncoCost;
  Money saveTotal;
  for (insurers.First(); !insurers.Eof(); insurers.Next(), ++row) {
    const SheetSums line = lines.Of(insurers.FieldByName(QStringLiteral("POLIS")));
    oncoBedDays += line.OncoBedDays;
    oncoCost += line.OncoCost;
    const qint64 rowBedDays = line.Profile.KdOms;
    const Money rowSum = line.WithoutOneChannelKeepingTraining + line.Profile.DopCost;
    saveTotal = RoundToKopecks(saveTotal + rowSum);
    doc.Text(row, 1, InsurerLineText(run, insurers));
    doc.Text(row, 2, DayUnitOf(report.TipStac));
    doc.Text(row, 3, QString::number(rowBedDays));
    doc.Text(row, 5, MoneyStr(rowSum));
    doc.Text(row, 8, MoneyStr(rowSum));
    bedDays += rowBedDays;
    run.User.StepRecord();
  }
  const int r = row;
  doc.Text(r, 1, QStringLiteral("Всего"));
  doc.Text(r + 1, 1, QStringLiteral("в том числе онкология:"));
  doc.Text(r + 1, 3, QString::number(oncoBedDays));
  doc.Text(r + 1, 8, MoneyStr(oncoCost));
  doc.Text(r, 3, QString::number(bedDays));
  doc.Text(r, 8, MoneyStr(saveTotal));
  GridRange(app, QStringLiteral("A16"), QStringLiteral("H%1").arg(r));
  WriteSignatureBlock(sheet, {{r + 3, 1}, {r + 3, 2}, {r + 3, 6}, {r + 3, 8}, {r + 5, 1}}, run.Lpu);
  // A failed save leaves the run going without this invoice.
  if (RoundToKopecks(saveTotal) > Money())
    SaveDocument(run, doc, OutOfRegionInvoiceName(run, report, dopfond), true);
}

}  // namespace kelmo
