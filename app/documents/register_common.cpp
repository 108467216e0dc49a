// What the registers of a formation share (see register_common.h).
#include "register_common.h"

#include <QDir>

#include "document_header.h"
#include "domain/common.h"
#include "domain/run_state.h"

namespace kelmo {

// Index k is clamped to the last report, so reports numbered 7 and 9 give {7, 9, 9, 9}. An empty
// list breaks out before any assignment and leaves all four numbers at 0.
std::array<int, 4> RegisterReportNumbers(const QList<rRepn>& reports) {
  std::array<int, 4> numbers{};
  for (size_t k = 0; k < numbers.size(); ++k) {
    if (reports.isEmpty()) break;
    const qsizetype index = std::min<qsizetype>(static_cast<qsizetype>(k), reports.size() - 1);
    numbers[k] = reports[index].Repn;
  }
  return numbers;
}

// The package flags decide only in package mode. When neither flag is set, or outside package
// mode, the caption falls back to the in-patient type's.
QString RegisterCareKind(const RegisterInputs& in) {
  if (in.XmlPackageMode) {
    if (in.HasRoundTheClock && in.HasDayHospital)
      return QStringLiteral("Круглосуточный и дневные стационары");
    if (in.HasRoundTheClock) return QStringLiteral("Круглосуточный стационар");
    if (in.HasDayHospital) return QStringLiteral("Дневные стационары");
  }
  return RegisterCareKindOf(in.Stac);
}

QString RegisterCareKindOf(StacType type) {
  switch (type) {
    // Round-the-clock breaks out to the shared return at the end, which also catches any value the
    // switch does not name.
    case StacType::RoundTheClock:
      break;
    case StacType::DayAtPolyclinic:
      return QStringLiteral("дневной стационар при поликлинике");
    case StacType::AtHome:
      return QStringLiteral("дневной стационар на дому");
    case StacType::DayAtHospital:
      return QStringLiteral("дневной стационар при стационаре");
  }
  return QStringLiteral("круглосуточный стационар");
}

QString RegisterPeriodTitle(const QString& title, const RegisterInputs& in) {
  // Only "<title> с " is built here; the dates of the period are left to PeriodText.
  return PeriodText(title + QStringLiteral(" с "), in.PeriodStart, in.PeriodEnd);
}

QString RegisterHeading(const RegisterInputs& in, const QString& careKind,
                        RegisterVariant variant) {
  // Only the out-of-region variant is headed as out-of-region population. The local, closing and
  // insurer variants all read ", местное население)".
  return TrimText(in.LpuName) + QStringLiteral(" (") + careKind +
         (variant == RegisterVariant::OutOfRegion ? QStringLiteral(", иногороднее население)")
                                                  : QStringLiteral(", местное население)"));
}

QString RegisterFileName(const RegisterInputs& in, RegisterVariant variant, const QString& stem,
                         const QString& suffix, const QString& registryName) {
  // The insurer variant always saves into the insurer's document folder. Outside package mode it
  // keeps `registryName` unchanged. In a package run, stem "Реестр", suffix "_1" and word "ОМС"
  // give "Реестр_1(ОМС)_<short name>.xlsx".
  if (variant == RegisterVariant::Insurer) {
    const QDir folder(in.Insurer.DocumentFolder);
    if (!in.XmlPackageMode) return folder.filePath(registryName);
    return folder.filePath(stem + suffix + QLatin1Char('(') + in.PayFolderWord +
                           QStringLiteral(")_") + in.Insurer.ShortName + QStringLiteral(".xlsx"));
  }
  const QDir registry(in.RegistryFolder);
  if (!in.XmlPackageMode) return registry.filePath(registryName);
  // The local and closing variants share "temp"; only out-of-region files go to
  // "temp/Иногородние". QDir::filePath joins that relative path under the registry folder.
  const QString folder = variant == RegisterVariant::OutOfRegion
                             ? QStringLiteral("temp/Иногородние")
                             : QStringLiteral("temp");
  return registry.filePath(folder + QLatin1Char('/') + stem + suffix + QLatin1Char('(') +
                           in.PayFolderWord + QStringLiteral(").xlsx"));
}

QString RegisterTemplate(const RegisterInputs& in, RegisterVariant variant,
                         const QString& templateName) {
  const QString path = TemplatePath(in.TemplateFolder, templateName);
  // For these two variants a missing template only yields an empty path, which the caller takes as
  // a skip. The local and closing registers go to RequireTemplate instead and stop the run.
  if (variant == RegisterVariant::OutOfRegion || variant == RegisterVariant::Insurer)
    return TemplatePresent(path) ? path : QString();
  RequireTemplate(path);
  return path;
}

std::unique_ptr<DocumentWorkbook> OpenRegisterTemplate(workbook::ExcelApplication& excel,
                                                       const QString& templ, int lastRow,
                                                       int lastColumn, const QString& what) {
  auto book = std::make_unique<DocumentWorkbook>(excel, templ);
  const workbook::Worksheet& sheet = book->Sheet();
  // This checks that the template's sheet reaches the rows and columns the register fills. If the
  // check throws, `book` is destroyed while unwinding, so the opened workbook is not handed back.
  if (sheet.LastRow() < lastRow || sheet.LastColumn() < lastColumn)
    throw DocumentStop(
        DocumentStopKind::ExcelUnavailable, QStringLiteral("Ошибка!"),
        ExcelUnavailableText(templ + QStringLiteral(": в шаблоне нет строк ") + what));
  return book;
}

RegisterVariant RegisterVariantOf(DocumentSet set) {
  // No document set maps to the insurer variant; local and any unnamed set give Local.
  switch (set) {
    case DocumentSet::Local:
      break;
    case DocumentSet::OutOfRegion:
      return RegisterVariant::OutOfRegion;
    case DocumentSet::Closing:
      return RegisterVariant::Closing;
  }
  return RegisterVariant::Local;
}

RegisterInputs RegisterInputsOf(DocumentRun& run, DocumentSet set) {
  // Uses the run's own connection, transaction, user and spreadsheet application.
  return RegisterInputsOf(run, set, run.Db, run.Tr, run.User, run.Application());
}

RegisterInputs RegisterInputsIn(const RegisterInputs& in, FbDatabase& db, FbTransaction& tr,
                                RunUser& user, workbook::ExcelApplication& excel) {
  // References cannot be reseated, so a whole new struct is built around the new session. Every
  // value field must be listed here, or the copy silently takes that field's default.
  return {.Db = db,
          .Tr = tr,
          .User = user,
          .Excel = excel,
          .TemplateFolder = in.TemplateFolder,
          .RegistryFolder = in.RegistryFolder,
          .Stac = in.Stac,
          .PayKind = in.PayKind,
          .PeriodStart = in.PeriodStart,
          .PeriodEnd = in.PeriodEnd,
          .LpuName = in.LpuName,
          .LpuMcod = in.LpuMcod,
          .ReportFooter = in.ReportFooter,
          .XmlPackageMode = in.XmlPackageMode,
          .PayFolderWord = in.PayFolderWord,
          .HasRoundTheClock = in.HasRoundTheClock,
          .HasDayHospital = in.HasDayHospital,
          .Reports = in.Reports,
          .PackageFiles = in.PackageFiles,
          .Insurer = in.Insurer,
          .PassSums = in.PassSums};
}

RegisterInputs RegisterInputsOf(DocumentRun& run, DocumentSet set, FbDatabase& db,
                                FbTransaction& tr, RunUser& user,
                                workbook::ExcelApplication& excel) {
  // The four reference members have to be bound at construction; CopyRunValues then fills the
  // values shared with insurer inputs.
  RegisterInputs in{db, tr, user, excel};
  CopyRunValues(in, run);
  in.ReportFooter = TheRunState().ReportFooter;
  in.Reports = run.Reports[PassOf(set)];
  in.PackageFiles = &ThePackageLists().PackageFiles;
  // PassSums is set only when the pass has sums; otherwise it stays null. It points into `run`, so
  // it is valid only while that run lives.
  if (const auto& sums = run.ProfileSums[PassOf(set)]) in.PassSums = &*sums;
  return in;
}

QString RegistryFolderFile(const RegisterInputs& in, const QString& name) {
  return QDir(in.RegistryFolder).filePath(name);
}

}  // namespace kelmo
