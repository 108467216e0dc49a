// The additional-tariff invoices of one report: FF (the federal fund's part),
// TF (the territorial fund's part) and, in the local set, TR (the further
// training of doctors), each from "sfaktM.xlsx" when its sum is above 0,
// always saved in the registry folder.
#include "document_workbook.h"
#include "excel_range.h"
#include "firebird/fb_query.h"
#include "invoice_documents.h"

namespace kelmo {

namespace {

// Every figure of a report's additional-tariff invoices in one walk of its
// sheets: the FF and TF parts of the sheets that carry either, those of the
// children among them (a patient's sheet is looked up for those sheets
// only), and the training part with the bed days of every sheet.
const QString kTariffSums =
    QStringLiteral(
        "select coalesce(sum(case when %1 then m.mod_ffoms_cost end),0) ffoms, "
        "coalesce(sum(case when %1 then m.mod_tfoms_cost end),0) tfoms, "
        "coalesce(sum(case when %1 then m.mod_kd end),0) kdoms, "
        "coalesce(sum(case when %1 and s.vozrast<18 then m.mod_ffoms_cost end),0) child_ffoms, "
        "coalesce(sum(case when %1 and s.vozrast<18 then m.mod_tfoms_cost end),0) child_tfoms, "
        "coalesce(sum(case when %1 and s.vozrast<18 then m.mod_kd end),0) child_kdoms, "
        "coalesce(sum(m.mod_train_cost),0) train, coalesce(sum(m.kdoms),0) train_kdoms "
        "from mtl m left join stacion s on s.id_ill=m.id_ill and %1 "
        "where m.repn=:repn")
        .arg(QStringLiteral("(m.mod_ffoms_cost>0 or m.mod_tfoms_cost>0)"));

struct Sums {
  int BedDays = 0;
  Money Ff, Tf, Train;
};

struct ReportSums {
  Sums All, Children, Training;
};

ReportSums SumsOf(DocumentRun& run, int repn) {
  FbQuery q(run.Db, &run.Tr);
  q.setSql(kTariffSums);
  q.setParam(QStringLiteral("repn"), repn);
  q.Open();
  auto money = [&q](const char* name) {
    return Money::OfField(q.FieldByName(QString::fromLatin1(name)));
  };
  auto count = [&q](const char* name) { return q.FieldByName(QString::fromLatin1(name)).toInt(); };
  ReportSums s;
  s.All = {count("KDOMS"), money("FFOMS"), money("TFOMS"), {}};
  s.Children = {count("CHILD_KDOMS"), money("CHILD_FFOMS"), money("CHILD_TFOMS"), {}};
  s.Training = {count("TRAIN_KDOMS"), {}, {}, money("TRAIN")};
  return s;
}

}  // namespace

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

void WriteAdditionalTariffAccount(DocumentWorkbook& doc, const InstitutionRequisites& lpu) {
  doc.Text(5, 2,
           TrimText(lpu.ModPc) + QLatin1Char(' ') + TrimText(lpu.ModRecPay) + QLatin1Char(' ') +
               TrimText(lpu.ModBank));
  doc.Text(7, 2, TrimText(lpu.ModBikBank));
  doc.Text(8, 1, QStringLiteral("КБК"));
  doc.Text(8, 2, TrimText(lpu.ModKbk));
}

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
  auto line = [ff](const Sums& s) {
    return AdditionalTariffLine{QString::number(s.BedDays), MoneyText(ff ? s.Ff : s.Tf)};
  };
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
  run.CurrentReportNumber = repn;
  const ReportSums sums = SumsOf(run, repn);
  if (sums.All.Ff > Money())
    WriteFundInvoice(run, set, QStringLiteral("FF"), repn, stacType, sums, index, count);
  if (sums.All.Tf > Money())
    WriteFundInvoice(run, set, QStringLiteral("TF"), repn, stacType, sums, index, count);
  if (set != DocumentSet::Local) return;
  const Sums& training = sums.Training;
  if (training.Train <= Money()) return;
  const QString templ = run.Template(QStringLiteral("sfaktM.xlsx"));
  RequireTemplate(templ);
  DocumentWorkbook doc(run.Application(), templ, kInvoiceLayout);
  WriteInvoiceHead(run, doc.Sheet(), CareKindOfStacType(stacType), false, false);
  doc.Text(16, 1,
           PeriodText(AdditionalTariffDescription(QStringLiteral("TR"), stacType), run.PeriodStart,
                      run.PeriodEnd));
  doc.Text(16, 2, run.DayUnitText);
  doc.Text(16, 3, QString::number(training.BedDays));
  doc.Integer(16, 5, KindNumber(QStringLiteral("TR"), false));
  doc.Text(16, 9, MoneyText(training.Train));
  doc.Text(17, 1, QStringLiteral("Всего"));
  doc.Text(17, 3, QString::number(training.BedDays));
  doc.Text(17, 9, MoneyText(training.Train));
  GridRange(doc.App(), QStringLiteral("A16"), QStringLiteral("I17"));
  WriteSignatureBlock(doc.Sheet(), {{19, 1}, {19, 2}, {19, 5}, {19, 7}, {21, 1}}, run.Lpu);
  SaveDocument(run, doc, AdditionalTariffName(run, set, QStringLiteral("TR"), repn, 0, 1), false);
}

}  // namespace kelmo
