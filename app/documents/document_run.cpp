// The documents' run values and the invoices' common head (see document_run.h).
#include "document_run.h"

#include <QDir>
#include <QFileInfo>

#include "document_workbook.h"
#include "domain/common.h"
#include "domain/report_parameters.h"
#include "domain/report_period.h"
#include "firebird/fb_query.h"

namespace kelmo {

workbook::ExcelApplication& DocumentRun::NewApplication() {
  Excel.reset();
  Excel = NewDocumentApplication();
  return *Excel;
}

workbook::ExcelApplication& DocumentRun::Application() {
  if (!Excel || Excel->HasQuit()) return NewApplication();
  return *Excel;
}

void DocumentRun::QuitApplication() {
  if (Excel && !Excel->HasQuit()) Excel->Quit();
  Excel.reset();
}

QDate DocumentRun::PeriodMonthEnd() const {
  return PeriodMonthEndOf(PeriodEnd);
}

QString DocumentRun::RegistryFile(const QString& name) const {
  return QDir(RegistryFolder).filePath(name);
}

QString DocumentRun::TempFile(const QString& name) const {
  return QDir(QDir(RegistryFolder).filePath(QStringLiteral("temp"))).filePath(name);
}

QString DocumentRun::Template(const QString& name) const {
  return TemplatePath(TemplateFolder, name);
}

QList<int> DocumentRun::ReportNumbers(Population population) const {
  QList<int> numbers;
  for (const rRepn& report : Reports[population]) numbers << report.Repn;
  return numbers;
}

void DocumentRun::BeginInvoices(int count) const {
  User.BeginPhase(QStringLiteral("Формирование счет-фактуры..."), count);
}

QString CareKindCaption(const DocumentRun& run, int stacType, bool byPackage) {
  QString caption = CareKindOfStacType(stacType);
  if (byPackage && run.XmlPackageMode) {
    if (run.HasRoundTheClock && run.HasDayHospital)
      caption = QStringLiteral("Круглосуточный и дневные стационары");
    else if (run.HasRoundTheClock)
      caption = QStringLiteral("стационарная медицинская помощь");
    else if (run.HasDayHospital)
      caption = QStringLiteral("Дневные стационары");
  }
  return caption;
}

namespace {

// The policy codes of a derived table "p" (its column POLIS, and `%1` its
// other columns) with their names, in the order of the codes; `%3` a
// condition on "p". The codes are found first and named after: the names'
// tables are looked up once a code rather than once a case, and the sort
// that makes the list distinct sorts codes rather than codes with their
// names.
const QString kInsurerNames = QStringLiteral(
    "select distinct p.polis, coalesce(c.comp_name, smo.name) comp_name%1 from (%2) p "
    "left join company c on c.comp_code = trim(p.polis) "
    "left join smo on cast(smo.o_cod as varchar(20)) = trim(p.polis) %3"
    "order by p.polis");
// The codes of the reports' cases with a sheet of the payment kind.
const QString kInsurerCodes = QStringLiteral(
    "select distinct s.polis from stacion s "
    "left join mtl m on m.id_ill = s.id_ill "
    "where s.repn in %1 and (m.oplat = :oplat) "
    "and (cast(:dopfond as integer) < 0 or coalesce(s.dopfond, 0) = :dopfond)%2");
// The codes of the reports' cases, whether one has a sheet of the payment
// kind (LISTED), and the sums `%2` over their sheets.
const QString kInsurerCodesWithSums = QStringLiteral(
    "select s.polis, max(iif(m.oplat = :oplat, 1, 0)) listed, %2 from stacion s "
    "left join mtl m on m.id_ill = s.id_ill where s.repn in %1 group by s.polis");

}  // namespace

QString InsurerListStatement(const QList<int>& reports, const QString& caseFilter) {
  return kInsurerNames.arg(QString(), kInsurerCodes.arg(ReportParameterList(reports), caseFilter),
                           QString());
}

QString InsurerLinesStatement(const QList<int>& reports, const QList<LineSum>& lineSums) {
  QStringList outer, inner;
  for (const LineSum& sum : lineSums) {
    outer << QStringLiteral(", p.") + sum.Name;
    inner << sum.Expression + QLatin1Char(' ') + sum.Name;
  }
  return kInsurerNames.arg(
      outer.join(QString()),
      kInsurerCodesWithSums.arg(ReportParameterList(reports), inner.join(QStringLiteral(", "))),
      QStringLiteral("where p.listed = 1 "));
}

QString InsurerLineText(const DocumentRun& run, const FbQuery& insurer) {
  // A code that neither the company table nor the insurers' table names is
  // written as it is, never as an insurer it is not; the cases without a
  // code have the period alone.
  QString name = TrimText(insurer.FieldByName(QStringLiteral("COMP_NAME")).toString());
  if (name.isEmpty()) name = TrimText(insurer.FieldByName(QStringLiteral("POLIS")).toString());
  return PeriodText(name.isEmpty() ? QStringLiteral("с ") : name + QStringLiteral(" с "),
                    run.PeriodStart, run.PeriodEnd);
}

QString DayUnitOf(int stacType) {
  return DayUnitTextOf(StacTypeOfNumber(stacType));
}

QString FundTitle() {
  return QStringLiteral("ТФ ОМС Толвенской области");
}

QString OutOfRegionTitle(const DocumentRun& run) {
  return QStringLiteral("СЧЕТ № _____ от \"") + ShortDateText(run.PeriodMonthEnd()) +
         QStringLiteral(" \"");
}

void WriteInvoiceHead(const DocumentRun& run, workbook::Worksheet& sheet, const QString& careKind,
                      bool withTitle, bool withPeriodLine) {
  if (withTitle) sheet.SetText(1, 1, OutOfRegionTitle(run).toStdString());
  HeaderTexts texts;
  texts.CareKind = careKind;
  texts.FundTitle = FundTitle();
  WriteRequisitesHeader(sheet, run.Lpu, run.Fund, texts);
  if (withPeriodLine)
    sheet.SetText(16, 1,
                  PeriodText(QStringLiteral("Оказанная медицинская помощь с "), run.PeriodStart,
                             run.PeriodEnd)
                      .toStdString());
}

bool SaveDocument(const DocumentRun& run, DocumentWorkbook& document, const QString& path,
                  bool goOnWhenFailing) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  try {
    document.Save(path);
    return true;
  } catch (const DocumentSaveError& error) {
    if (!goOnWhenFailing) throw;
    run.User.Message(QStringLiteral("Ошибка"), QString::fromUtf8(error.what()),
                     RunMessageIcon::Error);
    return false;
  }
}

}  // namespace kelmo
