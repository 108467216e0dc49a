// The clean-up of broken runs on the files they left: the package folder a
// removed report's formation moved its packages into goes, and nothing else
// of that name (a folder made by another run, one without the run's note, a
// link, the folder of a report received whole); a package run's act, which
// lies in "temp" or moved with it into the package folder, is ended and kept
// beside the package, where the next press does not empty it. The record
// the formation makes before its move names only its own reports.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "domain/act_file.h"
#include "domain/run_state.h"
#include "firebird/fb_query.h"
#include "insurer_split_fixture.h"
#include "reception/formation/package_folder_record.h"
#include "reception/frame/broken_run_cleanup.h"
#include "reception_fixture.h"
#include "recording_run_user.h"
#include "registry_fixture.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

const QString kNote = QString::fromLatin1(kPackageFolderNote);

// A report row as a run writes it: `mark` is its RECEPTION_RUN as SQL.
void Report(FbDatabase& db, int repn, const QString& mark, const QString& act = {},
            bool fromPackage = false, const QString& packageFolder = {}) {
  FbQuery q(db);
  q.setSql(QStringLiteral(
               "insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, date_end, "
               "file_osh, xmlrep, package_folder, reception_run) values (:repn, 1, 1, 1, '0', "
               "'2024-03-01', '2024-03-31', :act, :xmlrep, :folder, %1)")
               .arg(mark));
  q.setParam(QStringLiteral("repn"), repn);
  const QVariant none;
  q.setParam(QStringLiteral("act"), act.isEmpty() ? none : act);
  q.setParam(QStringLiteral("xmlrep"), fromPackage ? 1 : 0);
  q.setParam(QStringLiteral("folder"), packageFolder.isEmpty() ? none : packageFolder);
  q.ExecSQL();
}

// What a run killed while it wrote its act `act` left: the act's one line
// ("Акт") under the temporary name.
void Killed(const QString& act) {
  Touch(ActTempName(act), "\xC0\xEA\xF2\r\n");
}

}  // namespace

// The folder a removed report's row records goes, whole, only while the
// note in it names a report the clean-up removes.
TEST(BrokenRunCleanup, TakesAwayOnlyThePackagesOfTheReportsItRemoves) {
  const struct {
    const char* what;
    const char* mark;  // the report's RECEPTION_RUN: a connection gone, or none
    const char* note;  // the note in the folder; null: none
    bool link;         // the recorded name is a link to the folder
    bool removed;
  } rows[] = {
      {"moved there by the broken run", "2000000000", "%1\n", false, true},
      {"its note names the report among others", "2000000000", "7\n%1\n", false, true},
      {"made under the name by another run", "2000000000", "7\n", false, false},
      {"without a note", "2000000000", nullptr, false, false},
      {"a link to a folder the run moved", "2000000000", "%1\n", true, false},
      {"of a report received whole", "null", "%1\n", false, false},
  };
  RegistryFixture reg;
  FbTransaction tr(reg.Db());
  QTemporaryDir dir;
  int repn = 9100;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ++repn;
    const QDir registry(dir.filePath(QStringLiteral("registry%1").arg(repn)));
    const QString folder = registry.filePath("ОМС_март2024");
    const QString real = row.link ? dir.filePath(QStringLiteral("outside%1").arg(repn)) : folder;
    const QString package = QDir(real).filePath("2778/HM450001S45001_1.zip");
    Touch(package);
    if (row.note != nullptr) {
      QString note = QString::fromLatin1(row.note);
      if (note.contains(QLatin1String("%1"))) note = note.arg(repn);
      Touch(QDir(real).filePath(kNote), note.toLatin1());
    }
    if (row.link) ASSERT_TRUE(registry.mkpath(".") && QFile::link(real, folder));
    Report(reg.Db(), repn, QString::fromLatin1(row.mark), {}, false, folder);

    RecordingRunUser user;
    const QStringList told = CleanUpBrokenRuns(reg.Db(), tr, nullptr, user);
    EXPECT_EQ(QFileInfo::exists(package), !row.removed);
    EXPECT_EQ(QFileInfo::exists(real), !row.removed);
    EXPECT_EQ(told.contains(QStringLiteral("Удалена папка пакетов прерванного приёма: ") + folder),
              row.removed)
        << told.join('\n').toStdString();
    if (row.link) EXPECT_TRUE(QFileInfo(folder).isSymLink());
  }
}

// A package run writes its act in "temp", which the next press empties: the
// clean-up ends it and keeps it beside the package under a free name, also
// when it moved with "temp" into the package folder the clean-up takes away,
// and whatever registry the package was formed from. The act of a DBF run
// or of the budget intake stays in its registry folder, also one named
// "temp", whatever its in-patient type's prefix.
TEST(BrokenRunCleanup, APackageRunsActIsEndedBesideThePackage) {
  RegistryFixture reg;
  FbTransaction tr(reg.Db());
  QTemporaryDir dir;
  const QDir registry(dir.filePath("registry"));

  // A reception killed while its package loaded; another act of the same
  // minute stands beside the package already.
  const QString received = registry.filePath("temp/ОМС_0504_0942.txt");
  Killed(received);
  Touch(registry.filePath("ОМС_0504_0942.txt"), "other");
  Report(reg.Db(), 9201, "2000000000", received, true);
  // A formation of a package killed after its packages moved: its act went
  // with "temp" into the package folder.
  const QString formed = registry.filePath("temp/ОМС_0504_0950.txt");
  const QString folder = registry.filePath("ОМС_март2024");
  Killed(QDir(folder).filePath("ОМС_0504_0950.txt"));
  Touch(QDir(folder).filePath("2778/HM450001S45001_1.zip"));
  Touch(QDir(folder).filePath(kNote), "9202\n");
  Report(reg.Db(), 9202, "2000000000", formed, true, folder);
  // A reception of a package an institution formed from DBF tables: its
  // report says so (XMLREP 0), and its act lies in "temp" all the same.
  const QString fromDbf = registry.filePath("temp/ОМС_0504_1148.txt");
  Killed(fromDbf);
  Report(reg.Db(), 9204, "2000000000", fromDbf, false);
  // Registries in folders of their own named "temp": a DBF registry's and
  // a budget registry's, each act named by its run.
  const QString dbf = dir.filePath("temp/Кр0504_0955.txt");
  Killed(dbf);
  Report(reg.Db(), 9203, "2000000000", dbf);
  const QString budget = dir.filePath("budget/temp/КрБ0504_1005.txt");
  Killed(budget);
  Report(reg.Db(), 9206, "2000000000", budget);

  RecordingRunUser user;
  const QStringList told = CleanUpBrokenRuns(reg.Db(), tr, nullptr, user);
  const QString end = QStringLiteral(
      "Работа прервана: приём не закончен, его данные удалены при следующем приёме (отчёт %1)");
  const struct {
    QString kept;
    int repn;
  } acts[] = {{registry.filePath("ОМС_0504_0942_1.txt"), 9201},
              {registry.filePath("ОМС_0504_0950.txt"), 9202},
              {registry.filePath("ОМС_0504_1148.txt"), 9204},
              {dbf, 9203},
              {budget, 9206}};
  for (const auto& act : acts) {
    SCOPED_TRACE(act.kept.toStdString());
    EXPECT_TRUE(told.contains(QStringLiteral("Акт прерванного приёма: ") + act.kept))
        << told.join('\n').toStdString();
    EXPECT_EQ(ReadActLines(act.kept), (QStringList{"Акт", "", end.arg(act.repn)}));
  }
  EXPECT_FALSE(QFileInfo::exists(ActTempName(received)));
  EXPECT_FALSE(QFileInfo::exists(ActTempName(fromDbf)));
  EXPECT_FALSE(QFileInfo::exists(folder));
  QFile other(registry.filePath("ОМС_0504_0942.txt"));
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), "other");
}

// The formation records its move only for reports of its own, and the note
// is written whole under its name, replacing a link lying there.
TEST(BrokenRunCleanup, TheRecordOfAMoveNamesTheRunsOwnReports) {
  RegistryFixture reg;
  FbTransaction tr(reg.Db());
  QTemporaryDir dir, outside;
  const QString temp = dir.filePath("temp");
  const QString folder = dir.filePath("ОМС_март2024");
  QDir().mkpath(temp);
  Report(reg.Db(), 9301, "null");
  // Only reports received whole, none of this run's: nothing recorded.
  EXPECT_FALSE(RecordPackageFolder(reg.Db(), tr, temp, folder));
  EXPECT_FALSE(QFileInfo::exists(QDir(temp).filePath(kNote)));

  FbQuery own(reg.Db(), &tr);
  own.setSql(
      QStringLiteral("insert into reports (repn, lpu, reception_run) values (9302, 1, "
                     "current_connection)"));
  own.ExecSQL();
  const QString elsewhere = QDir(outside.path()).filePath("note");
  Touch(elsewhere, "kept");
  ASSERT_TRUE(QFile::link(elsewhere, QDir(temp).filePath(kNote)));
  EXPECT_TRUE(RecordPackageFolder(reg.Db(), tr, temp, folder));
  EXPECT_FALSE(QFileInfo(QDir(temp).filePath(kNote)).isSymLink());
  QFile kept(elsewhere);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "kept");
  // Committed: another connection sees the folder in the run's row only.
  FbDatabase other(QStringLiteral("record_other"));
  other.setParams(FbDatabase::DefaultParams());
  other.setDatabaseName(reg.Db().databaseName());
  FbQuery rows(other);
  rows.setSql(
      QStringLiteral("select repn, package_folder from reports where package_folder is "
                     "not null order by repn"));
  rows.Open();
  ASSERT_EQ(rows.RecordCount(), 1);
  EXPECT_EQ(rows.Value(0, 0).toInt(), 9302);
  EXPECT_EQ(rows.Value(0, 1).toString(), folder);
  other.Close();

  ASSERT_TRUE(QDir().rename(temp, folder));
  EXPECT_TRUE(IsPackageFolderOf(folder, {9302}));
  EXPECT_FALSE(IsPackageFolderOf(folder, {9301}));
  ForgetPackageFolder(folder);
  EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(kNote)));
  EXPECT_FALSE(IsPackageFolderOf(folder, {9302}));
}

// A run killed before its report row was written leaves its act under the
// temporary name, and no row names it: the next press ends it where it lies,
// or beside the others when it lies in the "temp" the press empties, and
// tells where it is. An act a running run writes, an act a report row names
// a document's temporary file and a link are left alone.
TEST(BrokenRunCleanup, APressEndsTheActsOfRunsKilledBeforeTheirReports) {
  RegistryFixture reg;
  FbTransaction tr(reg.Db());
  QTemporaryDir dir;
  const QDir registry(dir.filePath("registry"));
  const QString dbf = registry.filePath("Кр0504_0955.txt");
  Killed(dbf);
  // A package run's act in "temp"; another act of the minute stands in the
  // registry folder already.
  const QString package = registry.filePath("temp/ОМС_0504_0942.txt");
  Killed(package);
  Touch(registry.filePath("ОМС_0504_0942.txt"), "other");
  const QString ofReport = registry.filePath("Кр0504_0957.txt");
  Killed(ofReport);
  Report(reg.Db(), 9301, "null", ofReport);
  const QString document = registry.filePath("temp/2778/HM450001S45001_1.xml");
  Touch(ActTempName(document));
  // A link under an act's temporary name is no act, and is not followed.
  const QString outside = dir.filePath("outside.txt");
  Touch(outside, "outside");
  const QString link = ActTempName(registry.filePath("Кр0504_1100.txt"));
  ASSERT_TRUE(QFile::link(outside, link));
  ActFile running;
  running.Create(registry.filePath("Кр0504_1000.txt"));
  running.WriteLine(QStringLiteral("Акт"));

  RecordingRunUser user;
  {
    const CleanUpAheadOfRun cleanedUp(reg.Db(), tr, nullptr, user, registry.path());
    const QStringList told = {
        QStringLiteral("Акт прерванного приёма: ") + dbf,
        QStringLiteral("Акт прерванного приёма: ") + registry.filePath("ОМС_0504_0942_1.txt")};
    EXPECT_EQ(user.messages, QStringList{told.join('\n')});
    ASSERT_TRUE(TheRunState().BrokenRunsCleanedUp.has_value());
    EXPECT_EQ(*TheRunState().BrokenRunsCleanedUp, told);
  }
  const QStringList ended = {"Акт", "",
                             "Работа прервана: приём не закончен, отчёт в базу не записан"};
  EXPECT_EQ(ReadActLines(dbf), ended);
  EXPECT_EQ(ReadActLines(registry.filePath("ОМС_0504_0942_1.txt")), ended);
  for (const QString& gone : {ActTempName(dbf), ActTempName(package)})
    EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
  for (const QString& left :
       {ActTempName(ofReport), ActTempName(document), ActTempName(running.FileName())})
    EXPECT_TRUE(QFileInfo::exists(left)) << left.toStdString();
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  QFile untouched(outside);
  ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
  EXPECT_EQ(untouched.readAll(), "outside");
  // The running act goes on and takes its name whole.
  running.WriteLine(QStringLiteral("Подпись экономиста:"));
  running.Close();
  EXPECT_EQ(ReadActLines(registry.filePath("Кр0504_1000.txt")),
            (QStringList{"Акт", "Подпись экономиста:"}));
}
