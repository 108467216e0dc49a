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
#include "domain/report_parameters.h"
#include "domain/run_user.h"
#include "excel_range.h"
#include "firebird/fb_statement.h"
#include "register_rows.h"

namespace kelmo {

namespace {

// The sums of the pass's treatment sheets by bed profile, DOPFOND and social
// status (and by policy code for an insurer's register), read once for both
// registers of a set (DOPFOND 0 and 1): a few hundred rows however many
// sheets the registry holds, each named from the profiles' table. The
// register lists the profiles in order of their code; a sheet without a bed
// profile is summed under a row of its own (no name, first) rather than left
// out of the register's total. An insurer's register lists the profiles of
// every insurer's sheets and sums its own only.
const QString kProfileSums = QStringLiteral(
    "select g.profil_bed, p.name, g.kd, g.kdoms, g.ocncost, g.dopcost, g.sheets, g.socium, "
    "g.polis, g.dopfond from (select m.profil_bed, coalesce(s.dopfond,0) dopfond, s.socium, "
    "%2 polis, sum(m.kd) kd, sum(m.kdoms) kdoms, sum(m.ocncost) ocncost, "
    "sum(m.dopcost) dopcost, count(*) sheets from MTL m "
    "join stacion s on s.id_ill=m.id_ill where m.repn in %1 and (m.oplat=:oplat) "
    "group by 1, 2, 3%3) g left join profil p on p.tip_prof=g.profil_bed");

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
  in.User.BeginPhase(caption, 0);
  QStringList saved;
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
  if (templ.isEmpty() || (outOfRegion && in.Reports.isEmpty())) return saved;

  QList<int> reports;
  for (const int number : RegisterReportNumbers(in.Reports))
    if (!reports.contains(number)) reports << number;
  const int passes = variant == RegisterVariant::Closing ? 1 : 2;
  struct Profile {
    QString Name;
    ProfileSums Sums;
  };
  // By DOPFOND, then by profile code, no code first.
  std::array<std::map<std::optional<qint64>, Profile>, 2> byPass;
  {
    const QString& ownCode = in.Insurer.Code;
    const bool byInsurer = insurer && !ownCode.isEmpty();
    FbStatement sums(in.Db, &in.Tr);
    sums.Prepare(kProfileSums.arg(ReportParameterList(reports),
                                  byInsurer ? QStringLiteral("s.polis") : QStringLiteral("null"),
                                  byInsurer ? QStringLiteral(", 4") : QString()));
    for (qsizetype k = 0; k < reports.size(); ++k)
      sums.Set(QStringLiteral("repn%1").arg(k + 1), reports[k]);
    sums.Set(QStringLiteral("oplat"), Code(in.PayKind));
    sums.ExecRows([&](const FbRow& q) {
      const int dopfond = q.Value(9).toInt();
      if (dopfond < 0 || dopfond >= passes) return;
      auto& profiles = byPass[static_cast<size_t>(dopfond)];
      const QVariant code = q.Value(0);
      const std::optional<qint64> key =
          code.isNull() ? std::nullopt : std::optional<qint64>(code.toLongLong());
      auto found = profiles.find(key);
      if (found == profiles.end())
        found = profiles.emplace(key, Profile{TrimText(q.Value(1).toString()), {}}).first;
      if (byInsurer && TrimText(q.Value(8).toString()) != ownCode) return;
      ProfileSums group;
      group.Kd = q.Value(2).toLongLong();
      group.KdOms = q.Value(3).toLongLong();
      group.OcnCost = Money::OfField(q.Value(4));
      group.DopCost = Money::OfField(q.Value(5));
      group.CaseCount = q.Value(6).toLongLong();
      if (CountedSocium(q.Value(7).toString())) group.SociumCount = group.CaseCount;
      found->second.Sums.Add(group);
    });
  }
  for (int dopfond = 0; dopfond < passes; ++dopfond) {
    workbook::ExcelApplication& excel = in.Excel;
    const auto book = OpenRegisterTemplate(excel, templ, 7, 8, QStringLiteral("таблицы A7:H7"));
    if (outOfRegion || insurer) excel.SetVisible(false);
    workbook::Worksheet& sheet = book->Sheet();
    sheet.SetText(1, 1,
                  RegisterPeriodTitle(QStringLiteral("Реестр коек по профилю"), in).toStdString());
    sheet.SetText(3, 1, RegisterHeading(in, careKind, variant).toStdString());
    const auto& profiles = byPass[static_cast<size_t>(dopfond)];
    in.User.BeginPhase(caption, static_cast<int>(profiles.size()));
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
    const Money cost = variant == RegisterVariant::Local || insurer ? total.Total().RoundToKopecks()
                                                                    : total.Total();
    if (cost > Money()) {
      const QString name = RegisterFileName(in, variant, stem, suffix,
                                            registryStem + suffix + QStringLiteral(".xlsx"));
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
