// The bed-profile register of a document set (see bed_profile_register.h).
#include "bed_profile_register.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <map>
#include <optional>

#include "document_header.h"
#include "domain/common.h"
#include "domain/money.h"
#include "domain/run_user.h"
#include "excel_range.h"
#include "register_rows.h"

namespace kelmo {

namespace {

// Fills columns A to H of one row: the title, Kd, KdOms, total cost, OcnCost, DopCost, the case
// count and the socium count. The amounts go through MoneyStr.
void WriteRow(workbook::Worksheet& sheet, int row, const QString& title, const ProfileSums& s) {
  auto text = [&](int column, const QString& value) {
    sheet.SetText(row, column, value.toStdString());
  };
  text(1, title);
  text(2, QString::number(s.Kd));
  text(3, QString::number(s.KdOms));
  text(4, MoneyStr(s.Total()));
  text(5, MoneyStr(s.OcnCost));
  text(6, MoneyStr(s.DopCost));
  text(7, QString::number(s.CaseCount));
  text(8, QString::number(s.SociumCount));
}

}  // namespace

QStringList WriteBedProfileRegister(const RegisterInputs& in, RegisterVariant variant) {
  const QString caption = QStringLiteral("Формирование реестра профилей коек...");
  // The phase starts with zero steps before any early return. It is restarted per pass once the
  // row count is known.
  in.User.BeginPhase(caption, 0);
  QStringList saved;
  // With an empty template folder nothing is removed or written, and the list comes back empty.
  if (in.TemplateFolder.isEmpty()) return saved;
  const QString careKind = RegisterCareKind(in);
  const bool outOfRegion = variant == RegisterVariant::OutOfRegion;
  const bool insurer = variant == RegisterVariant::Insurer;
  const QString n = QString::number(Number(in.Stac));
  const QString stem = outOfRegion ? QStringLiteral("Profilsi") : QStringLiteral("Profils");
  const QString registryStem = stem + n;
  // A DOPFOND 1 register outside a package gets a name of its own, so that
  // it never takes the place of the DOPFOND 0 register.
  for (const QString& suffix : {QString(), QStringLiteral("_NCZ")}) {
    const QString registryName = registryStem + suffix + QStringLiteral(".xlsx");
    RemoveOldOutput(insurer ? RegisterFileName(in, variant, stem, suffix, registryName)
                            : RegistryFolderFile(in, registryName));
  }
  const QString templ = RegisterTemplate(in, variant, QStringLiteral("profils.xlsx"));
  // The removal above runs before this check. So a missing template or an empty out-of-region
  // report list still clears old files.
  if (templ.isEmpty() || (outOfRegion && in.Reports.isEmpty())) return saved;

  // The closing set writes only the DOPFOND 0 register.
  const int passes = variant == RegisterVariant::Closing ? 1 : 2;
  struct Profile {
    QString Name;
    ProfileSums Sums;
  };
  // By DOPFOND, then by profile code, no code first.
  std::array<std::map<std::optional<qint64>, Profile>, 2> byPass;
  {
    const QString& ownCode = in.Insurer.Code;
    // With an empty insurer code, the insurer's register sums every insurer's cases.
    const bool byInsurer = insurer && !ownCode.isEmpty();
    const auto numbers = RegisterReportNumbers(in.Reports);
    const QList<int> reports = DistinctReports(QList<int>(numbers.begin(), numbers.end()));
    // The set's local invoices may have read the same sums. The profiles go
    // in order of their code, a sheet without a bed profile under a row of
    // its own (no name, first) rather than left out of the total; an
    // insurer's register lists every insurer's profiles and sums its own.
    const SheetGrouping asked{true, byInsurer, false};
    const PassProfileSums* sums = in.PassSums;
    std::optional<PassProfileSums> read;
    // The set's sums are reused only when they hold these reports with this grouping. Otherwise
    // they are read once here, and `read` lives to the end of the block that uses `sums`.
    if (!sums || !SumsHold(*sums, reports, asked)) {
      read = ReadPassProfileSums(in.Db, in.Tr, reports, asked);
      sums = &*read;
    }
    for (const ProfileGroup& group : sums->Groups) {
      if (!reports.contains(group.Repn) || !CountsForPayKind(group, in.PayKind)) continue;
      // A DOPFOND outside 0 to passes-1 is skipped, for example DOPFOND 1 in the closing set.
      if (group.Dopfond < 0 || group.Dopfond >= passes) continue;
      auto& profiles = byPass[static_cast<size_t>(group.Dopfond)];
      auto found = profiles.find(group.Profile);
      // The profile's row is made before the insurer filter. A profile with only other insurers'
      // cases therefore still gets a row of zeros.
      if (found == profiles.end())
        found = profiles.emplace(group.Profile, Profile{group.ProfileName, {}}).first;
      if (byInsurer && TrimText(group.Polis.toString()) != ownCode) continue;
      found->second.Sums.Add(group.Sums.Profile);
    }
  }
  for (int dopfond = 0; dopfond < passes; ++dopfond) {
    workbook::ExcelApplication& excel = in.Excel;
    // Each pass opens a fresh workbook from the template.
    const auto book = OpenRegisterTemplate(excel, templ, 7, 8, QStringLiteral("таблицы A7:H7"));
    if (outOfRegion || insurer) excel.SetVisible(false);
    workbook::Worksheet& sheet = book->Sheet();
    sheet.SetText(1, 1,
                  RegisterPeriodTitle(QStringLiteral("Реестр коек по профилю"), in).toStdString());
    sheet.SetText(3, 1, RegisterHeading(in, careKind, variant).toStdString());
    const auto& profiles = byPass[static_cast<size_t>(dopfond)];
    in.User.BeginPhase(caption, static_cast<int>(profiles.size()));
    // The body starts at row 7. For example, with 3 profiles they fill rows 7 to 9, "Итого:" goes
    // to row 10 and the grid covers A7:H10.
    int sheetRow = 7;
    ProfileSums total;
    for (const auto& [code, profile] : profiles) {
      WriteRow(sheet, sheetRow++, profile.Name, profile.Sums);
      total.Add(profile.Sums);
      in.User.StepRecord();
    }
    WriteRow(sheet, sheetRow, QStringLiteral("Итого:"), total);
    GridRange(excel, QStringLiteral("A7"), QStringLiteral("H%1").arg(sheetRow));

    const QString suffix = dopfond == 1 ? QStringLiteral("_NCZ") : QString();
    // The local and insurer registers test the total rounded to kopecks; the others test the raw
    // total. So 0.004 is not saved in the local set but is saved in the closing set.
    const Money cost = variant == RegisterVariant::Local || insurer ? total.Total().RoundToKopecks()
                                                                    : total.Total();
    if (cost > Money()) {
      const QString name = RegisterFileName(in, variant, stem, suffix,
                                            registryStem + suffix + QStringLiteral(".xlsx"));
      // Creates the target folder, such as the package's "Иногородние" subfolder, when it does not
      // exist yet.
      QDir().mkpath(QFileInfo(name).path());
      book->Save(name);
      saved << name;
    }
  }
  return saved;
}

QStringList WriteBedProfileRegister(DocumentRun& run, DocumentSet set) {
  return WriteBedProfileRegister(RegisterInputsOf(run, set), RegisterVariantOf(set));
}

}  // namespace kelmo
