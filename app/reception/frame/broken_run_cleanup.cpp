// Removing what broken runs left (see broken_run_cleanup.h).
#include "reception/frame/broken_run_cleanup.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

#include "domain/act_file.h"
#include "domain/domain_codes.h"
#include "domain/folder_archive.h"
#include "domain/report_reception.h"
#include "domain/run_state.h"
#include "domain/run_user.h"
#include "firebird/database_error.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "reception/formation/package_folder_record.h"
#include "shell/acts_connection.h"

namespace kelmo {

namespace {

// The registry folder's working folder, where a package run writes its act.
const QString kTemp = QStringLiteral("temp");

// Whether `fileName` is named as a package run names its act in the
// registry folder's "temp": the payment kind's folder word, then the day
// ("ОМС_0504_0942.txt"). A DBF run names its act by the in-patient type
// ("Кр0504_0955.txt"), the budget intake by its own ("КрБ0504_1005.txt").
bool IsPackageRunActName(const QString& fileName) {
  for (const QString& word : PayFolderWords()) {
    const QString prefix = word + QLatin1Char('_');
    if (fileName.startsWith(prefix) && fileName.size() > prefix.size() &&
        fileName.at(prefix.size()).isDigit())
      return true;
  }
  return false;
}

// Where an act that must not stay in its folder is kept: a package run's
// act lies in the registry folder's "temp", which the press empties, and
// goes beside the package into the registry folder, whatever the report
// says of where the package came from (a package formed from DBF tables
// loads as a DBF registry's report). Every other act (a DBF run's, the
// budget intake's) was written in its registry folder itself and stays
// there, whatever that folder is called. Empty: the act stays where it is.
QString KeptActName(const QString& act) {
  const QFileInfo info(act);
  if (info.dir().dirName() != kTemp || !IsPackageRunActName(info.fileName())) return QString();
  return QDir(QFileInfo(info.path()).path()).filePath(info.fileName());
}

// Ends a removed report's act and tells where it is, or why it could not be
// ended.
void EndAct(const QString& act, const QList<int>& reports, const QString& keptAs,
            QStringList& lines) {
  try {
    const QString ended = EndActOfBrokenRun(act, {QString(), BrokenActLine(reports)}, keptAs);
    if (!ended.isEmpty()) lines << QStringLiteral("Акт прерванного приёма: ") + ended;
  } catch (const ActFileError& error) {
    lines << QString::fromUtf8(error.what());
  }
}

// The package folders the reports' formations moved their packages into,
// each removed whole; a package run's act, which moved with "temp", is
// ended and kept beside the folder first.
QStringList RemoveMovedPackages(const QList<LeftoverReport>& reports) {
  QList<int> numbers;
  for (const LeftoverReport& r : reports) numbers << r.Repn;
  QStringList lines;
  QStringList seen;
  for (const LeftoverReport& r : reports) {
    const QString folder = r.PackageFolder;
    if (folder.isEmpty() || seen.contains(folder)) continue;
    seen << folder;
    if (!IsPackageFolderOf(folder, numbers)) continue;
    const QDir registry(QFileInfo(folder).path());
    for (const auto& [act, actReports] : ActsOfLeftoverReports(reports)) {
      const QFileInfo info(act);
      if (info.path() == registry.filePath(kTemp))
        EndAct(QDir(folder).filePath(info.fileName()), actReports,
               registry.filePath(info.fileName()), lines);
    }
    QStringList undeleted;
    DeleteFolderTree(folder, undeleted);
    if (QFileInfo::exists(folder))
      lines << QStringLiteral("Не удалось удалить папку пакетов прерванного приёма %1: %2")
                   .arg(folder, undeleted.join(QStringLiteral(", ")));
    else
      lines << QStringLiteral("Удалена папка пакетов прерванного приёма: ") + folder;
  }
  return lines;
}

// The acts of runs killed before their report rows were written: no row
// names them, and the press that finds one in its registry folder, or in
// the "temp" it is about to empty, ends it and keeps it beside the others.
// An act a report row names is ended through its report.
QStringList EndActsOfRunsKilledEarly(FbDatabase& db, FbTransaction& tr, const QString& registry) {
  if (registry.isEmpty()) return {};
  FbQuery named(db, &tr);
  // A path longer than the column is named by no row, and must not fail.
  named.setSql(
      QStringLiteral("select count(*) from reports where file_osh = cast(:act as varchar(4000))"));
  const QDir folder(registry);
  const QStringList ending = {
      QString(), QStringLiteral("Работа прервана: приём не закончен, отчёт в базу не записан")};
  QStringList lines;
  for (const bool temp : {false, true}) {
    for (const QString& act : UnendedActsIn(temp ? folder.filePath(kTemp) : registry)) {
      named.setParam(QStringLiteral("act"), act);
      named.Open();
      const bool ofReport = named.Value(0, 0).toInt() > 0;
      named.Close();
      if (ofReport) continue;
      try {
        const QString ended = EndActOfBrokenRun(
            act, ending, temp ? folder.filePath(QFileInfo(act).fileName()) : QString());
        if (!ended.isEmpty()) lines << QStringLiteral("Акт прерванного приёма: ") + ended;
      } catch (const ActFileError& error) {
        lines << QString::fromUtf8(error.what());
      }
    }
  }
  tr.Commit();
  return lines;
}

}  // namespace

void DeleteReportSanctions(ActsConnection& acts, int repn, int mcod) {
  QSqlQuery q(acts.Database());
  if (!q.prepare(QStringLiteral("{call sp_del_sank(?, ?)}")))
    throw acts.Failure(QStringLiteral("sp_del_sank"), q.lastError());
  q.addBindValue(repn);
  q.addBindValue(mcod);
  if (!q.exec()) throw acts.Failure(QStringLiteral("sp_del_sank"), q.lastError());
}

QStringList CleanUpBrokenRuns(FbDatabase& db, FbTransaction& tr, ActsConnection* acts,
                              RunUser& user) {
  // What this connection wrote before is settled first; the search then
  // sees every other connection's committed rows.
  tr.Commit();
  BrokenRunLeftovers leftovers = FindBrokenRunLeftovers(db, tr);
  if (leftovers.IsEmpty()) {
    tr.Commit();
    return {};
  }
  QStringList kept;
  if (acts != nullptr) {
    QList<LeftoverReport> removable;
    for (const LeftoverReport& r : leftovers.Reports) {
      try {
        DeleteReportSanctions(*acts, r.Repn, r.Mcod);
        removable << r;
      } catch (const DatabaseError& error) {
        kept << QStringLiteral(
                    "Отчёт %1 прерванного приёма не удалён: его санкции не удалось "
                    "удалить из базы актов (%2); он будет удалён при следующем приёме")
                    .arg(r.Repn)
                    .arg(QString::fromUtf8(error.what()));
      }
    }
    leftovers.Reports = removable;
  }
  // The packages go before their reports: a run broken in between leaves the
  // reports to the next clean-up, never packages of a report that is gone.
  const QStringList packages = RemoveMovedPackages(leftovers.Reports);
  RemoveBrokenRunLeftovers(db, tr, leftovers);
  tr.Commit();
  QStringList lines = DescribeBrokenRunLeftovers(leftovers);
  // The act each removed report names ends saying so: whether its run was
  // killed with the act under its temporary name or broke after closing it,
  // it must not read as a finished run's.
  for (const auto& [act, reports] : ActsOfLeftoverReports(leftovers.Reports))
    EndAct(act, reports, KeptActName(act), lines);
  lines += packages;
  lines += kept;
  if (!lines.isEmpty())
    user.Message(QString(), lines.join(QLatin1Char('\n')), RunMessageIcon::Information);
  return lines;
}

QStringList CleanUpBrokenRunsAtStart(FbDatabase& db, FbTransaction& tr, ActsConnection* acts,
                                     RunUser& user) {
  if (std::optional<QStringList> ahead = std::exchange(TheRunState().BrokenRunsCleanedUp, {}))
    return *ahead;
  return CleanUpBrokenRuns(db, tr, acts, user);
}

CleanUpAheadOfRun::CleanUpAheadOfRun(FbDatabase& db, FbTransaction& tr, ActsConnection* acts,
                                     RunUser& user, const QString& registryFolder) {
  try {
    TheRunState().BrokenRunsCleanedUp = CleanUpBrokenRuns(db, tr, acts, user);
  } catch (const std::exception&) {
    TheRunState().BrokenRunsCleanedUp.reset();
  }
  try {
    const QStringList ended = EndActsOfRunsKilledEarly(db, tr, registryFolder);
    if (ended.isEmpty()) return;
    user.Message(QString(), ended.join(QLatin1Char('\n')), RunMessageIcon::Information);
    if (TheRunState().BrokenRunsCleanedUp) *TheRunState().BrokenRunsCleanedUp += ended;
  } catch (const std::exception&) {
    // Left for the next press; the run goes on.
  }
}

CleanUpAheadOfRun::~CleanUpAheadOfRun() {
  TheRunState().BrokenRunsCleanedUp.reset();
}

}  // namespace kelmo
