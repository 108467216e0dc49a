// The additional-tariff invoices of one report: FF (the federal fund's part),
// TF (the territorial fund's part) and, in the local set, TR (the further
// training of doctors), each from "sfaktM.xlsx" when its sum is above 0,
// always saved in the registry folder.
#include "document_workbook.h"
#include "excel_range.h"
#include "invoice_documents.h"
#include "pass_profile_sums.h"

namespace kelmo {

namespace {

// One row of an invoice's figures: bed days and the FF, TF and training amounts. Each use fills
// only the money it needs, and the rest stays at zero.
struct Sums {
  int BedDays = 0;
  Money Ff, Tf, Train;
};

// All and Children feed the two rows of the FF or TF table, and Training feeds the TR invoice.
struct ReportSums {
  Sums All, Children, Training;
};

// Every figure of a report's additional-tariff invoices, from the set's walk
// of its pass's sheets (every sheet of the report, with its case or not).
ReportSums SumsOf(DocumentRun& run, DocumentSet set, int repn) {
  // The single report number limits both the read and the summing below to this report.
  const QList<int> reports{repn};
  std::optional<PassProfileSums> own;
  // `own` is declared before the returned reference and in the same scope. So whatever the
  // reference points to stays alive for the rest of the function.
  const PassProfileSums& read =
      SumsFor(run.Db, run.Tr, run.ProfileSums[PassOf(set)], reports, {false, false, true}, own);
  // The predicate accepts every group, so every sheet of the report counts, whether it has a case
  // or not.
  const SheetSums of = SumOf(read, reports, [](const ProfileGroup&) { return true; });
  const AdditionalTariffSums& t = of.Tariffs;
  ReportSums s;
  s.All = {static_cast<int>(t.BedDays), t.Ff, t.Tf, {}};
  s.Children = {static_cast<int>(t.ChildBedDays), t.ChildFf, t.ChildTf, {}};
  // The training row's bed days come from the profile's KdOms, not from the tariff's BedDays. The
  // fund amounts stay zero there.
  s.Training = {static_cast<int>(of.Profile.KdOms), {}, {}, t.Training};
  return s;
}

}  // namespace

// FF with in-patient type 1 and TF share the standards-transition text, differing only in the
// fund's name. Any other FF gets the accessibility text, and any other kind falls through to the
// training text. Each text ends in "За период с " so that PeriodText can append the dates.
QString AdditionalTariffDescription(const QString& kind, int stacType) {
  if (kind == QLatin1String("FF") && stacType == 1)
    return QStringLiteral(
        "Оплата медицинской помощи по дополнительному тарифу на поэтапный переход к оказанию "
        "медицинской помощи в соответствии со стандартами медицинской помощи, "
        "устанавливаемыми Минздравсоцразвития ( бюджет ФФ ОМС). За период с ");
  if (kind == QLatin1String("FF"))
    return QStringLiteral(
        "Оплата медицинской помощи по дополнительному тарифу на повышение доступности и "
        "качества медицинской помощи, в том числе предоставляемой врачами-специалистами  За "
        "период с ");
  if (kind == QLatin1String("TF"))
    return QStringLiteral(
        "Оплата медицинской помощи по дополнительному тарифу на поэтапный переход к оказанию "
        "медицинской помощи в соответствии со стандартами медицинской помощи, "
        "устанавливаемыми Минздравсоцразвития ( бюджет ТФ ОМС). За период с ");
  return QStringLiteral(
      "Оплата медицинской помощи по дополнительному тарифу на повышение квалификации "
      "врачебных кадров За период с ");
}

// Writes the MOD_* additional-tariff account into B5, B7 and row 8. It is called only for the FF
// invoice of the out-of-region set.
void WriteAdditionalTariffAccount(DocumentWorkbook& doc, const InstitutionRequisites& lpu) {
  doc.Text(5, 2,
           TrimText(lpu.ModPc) + QLatin1Char(' ') + TrimText(lpu.ModRecPay) + QLatin1Char(' ') +
               TrimText(lpu.ModBank));
  doc.Text(7, 2, TrimText(lpu.ModBikBank));
  doc.Text(8, 1, QStringLiteral("КБК"));
  doc.Text(8, 2, TrimText(lpu.ModKbk));
}

// Row 16 holds the totals, row 17 the children and row 18 "Всего" with the totals again. The grid
// covers A16:I18, and the signatures go to row 20 with the accountant's column taken from the
// table.
void WriteAdditionalTariffTable(DocumentWorkbook& doc, const AdditionalTariffTable& table,
                                const InstitutionRequisites& lpu) {
  doc.Text(16, 1, table.Description);
  doc.Text(16, 2, table.DayUnit);
  doc.Text(16, 3, table.All.BedDays);
  doc.Integer(16, 5, table.KindNumber);
  doc.Text(16, 9, table.All.Amount);
  doc.Text(17, 1, QStringLiteral("в том числе дети:"));
  doc.Text(17, 2, table.DayUnit);
  doc.Text(17, 3, table.Children.BedDays);
  doc.Text(17, 5, table.Children.Amount);
  doc.Text(17, 9, table.Children.Amount);
  doc.Text(18, 1, QStringLiteral("Всего"));
  doc.Text(18, 3, table.All.BedDays);
  doc.Text(18, 9, table.All.Amount);
  GridRange(doc.App(), QStringLiteral("A16"), QStringLiteral("I18"));
  WriteSignatureBlock(doc.Sheet(),
                      {{20, 1}, {20, 2}, {20, 5}, {20, table.AccountantColumn}, {22, 1}}, lpu);
}

namespace {

// TR is always 12, whatever the set. FF gives 10 and any other kind gives 11; out of region adds
// 3, so FF gives 13 and TF gives 14.
int KindNumber(const QString& kind, bool outOfRegion) {
  if (kind == QLatin1String("TR")) return 12;
  return (kind == QLatin1String("FF") ? 10 : 11) + (outOfRegion ? 3 : 0);
}

// FF or TF of the report.
void WriteFundInvoice(DocumentRun& run, DocumentSet set, const QString& kind, int repn,
                      int stacType, const ReportSums& sums, int index, int count) {
  const bool outOfRegion = set == DocumentSet::OutOfRegion;
  const bool ff = kind == QLatin1String("FF");
  const QString templ = run.Template(QStringLiteral("sfaktM.xlsx"));
  // Each kind tests its template: a missing one stops the run with the
  // template's message, never with an error of the workbook layer.
  RequireTemplate(templ);
  DocumentWorkbook doc(run.Application(), templ, kInvoiceLayout);
  workbook::Worksheet& sheet = doc.Sheet();
  WriteInvoiceHead(run, sheet, CareKindOfStacType(stacType), outOfRegion, false);
  if (outOfRegion && ff) WriteAdditionalTariffAccount(doc, run.Lpu);
  // The lambda picks the FF or TF amount by the invoice's kind, so one table layout serves both
  // funds.
  auto line = [ff](const Sums& s) {
    return AdditionalTariffLine{QString::number(s.BedDays), MoneyText(ff ? s.Ff : s.Tf)};
  };
  // The accountant's name goes to column 9 out of region and to column 7 otherwise.
  WriteAdditionalTariffTable(
      doc,
      {PeriodText(AdditionalTariffDescription(kind, stacType), run.PeriodStart, run.PeriodEnd),
       run.DayUnitText, KindNumber(kind, outOfRegion), line(sums.All), line(sums.Children),
       outOfRegion ? 9 : 7},
      run.Lpu);
  SaveDocument(run, doc, AdditionalTariffName(run, set, kind, repn, index, count), false);
}

}  // namespace

void WriteAdditionalTariffInvoices(DocumentRun& run, DocumentSet set, int repn, int stacType,
                                   int index, int count) {
  // Set before the sums are read and the invoices written.
  run.CurrentReportNumber = repn;
  const ReportSums sums = SumsOf(run, set, repn);
  // Each fund invoice is written only when its own sum is above zero. A report therefore yields
  // zero, one or two fund invoices.
  if (sums.All.Ff > Money())
    WriteFundInvoice(run, set, QStringLiteral("FF"), repn, stacType, sums, index, count);
  if (sums.All.Tf > Money())
    WriteFundInvoice(run, set, QStringLiteral("TF"), repn, stacType, sums, index, count);
  // Only the local set writes the training invoice.
  if (set != DocumentSet::Local) return;
  const Sums& training = sums.Training;
  if (training.Train <= Money()) return;
  const QString templ = run.Template(QStringLiteral("sfaktM.xlsx"));
  RequireTemplate(templ);
  DocumentWorkbook doc(run.Application(), templ, kInvoiceLayout);
  // The training invoice is always written as a local one, without the out-of-region head.
  WriteInvoiceHead(run, doc.Sheet(), CareKindOfStacType(stacType), false, false);
  doc.Text(16, 1,
           PeriodText(AdditionalTariffDescription(QStringLiteral("TR"), stacType), run.PeriodStart,
                      run.PeriodEnd));
  doc.Text(16, 2, run.DayUnitText);
  doc.Text(16, 3, QString::number(training.BedDays));
  doc.Integer(16, 5, KindNumber(QStringLiteral("TR"), false));
  doc.Text(16, 9, MoneyText(training.Train));
  // The TR table has no children row. So "Всего" moves up to row 17, the grid ends at I17, and the
  // signature block sits at row 19 with the accountant in column 7.
  doc.Text(17, 1, QStringLiteral("Всего"));
  doc.Text(17, 3, QString::number(training.BedDays));
  doc.Text(17, 9, MoneyText(training.Train));
  GridRange(doc.App(), QStringLiteral("A16"), QStringLiteral("I17"));
  WriteSignatureBlock(doc.Sheet(), {{19, 1}, {19, 2}, {19, 5}, {19, 7}, {21, 1}}, run.Lpu);
  // A single training invoice per report, named with index 0 of 1.
  SaveDocument(run, doc, AdditionalTariffName(run, set, QStringLiteral("TR"), repn, 0, 1), false);
}

}  // namespace kelmo
