// The clean-up of broken runs on the acts they left: a package run's act,
// which lies in "temp", is ended and kept beside the package, where the
// next press does not empty it; any other act is ended where it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "domain/act_file.h"
#include "firebird/fb_query.h"
#include "insurer_split_fixture.h"
#include "reception/frame/broken_run_cleanup.h"
#include "reception_fixture.h"
#include "recording_run_user.h"
#include "registry_fixture.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// A report row as a run writes it: `mark` is its RECEPTION_RUN as SQL.
void Report(FbDatabase& db, int repn, const QString& mark, const QString& act,
            bool fromPackage = false) {
  FbQuery q(db);
  q.setSql(
      QStringLiteral("insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, date_end, "
                     "file_osh, xmlrep, reception_run) values (:repn, 1, 1, 1, '0', '2024-03-01', "
                     "'2024-03-31', :act, :xmlrep, %1)")
          .arg(mark));
  q.setParam(QStringLiteral("repn"), repn);
  q.setParam(QStringLiteral("act"), act);
  q.setParam(QStringLiteral("xmlrep"), fromPackage ? 1 : 0);
  q.ExecSQL();
}

}  // namespace

// A package run writes its act in "temp", which the next press empties: the
// clean-up ends it and keeps it beside the package under a free name. An act
// of a DBF registry whose own folder is named "temp" stays in it.
TEST(BrokenRunCleanup, APackageRunsActIsEndedBesideThePackage) {
  RegistryFixture reg;
  FbTransaction tr(reg.Db());
  QTemporaryDir dir;
  const QDir registry(dir.filePath("registry"));
  const auto killed = [](const QString& act) { Touch(ActTempName(act), "\xC0\xEA\xF2\r\n"); };

  // A reception killed while its package loaded; another act of the same
  // minute stands beside the package already.
  const QString received = registry.filePath("temp/ОМС_0504_0942.txt");
  killed(received);
  Touch(registry.filePath("ОМС_0504_0942.txt"), "other");
  Report(reg.Db(), 9201, "2000000000", received, true);
  // A DBF registry in a folder of its own named "temp".
  const QString dbf = dir.filePath("temp/Кр0504_0955.txt");
  killed(dbf);
  Report(reg.Db(), 9203, "2000000000", dbf);

  RecordingRunUser user;
  const QStringList told = CleanUpBrokenRuns(reg.Db(), tr, nullptr, user);
  const QString end = QStringLiteral(
      "Работа прервана: приём не закончен, его данные удалены при следующем приёме (отчёт %1)");
  const struct {
    QString kept;
    int repn;
  } acts[] = {{registry.filePath("ОМС_0504_0942_1.txt"), 9201}, {dbf, 9203}};
  for (const auto& act : acts) {
    SCOPED_TRACE(act.kept.toStdString());
    EXPECT_TRUE(told.contains(QStringLiteral("Акт прерванного приёма: ") + act.kept))
        << told.join('\n').toStdString();
    EXPECT_EQ(ReadActLines(act.kept), (QStringList{"Акт", "", end.arg(act.repn)}));
  }
  EXPECT_FALSE(QFileInfo::exists(ActTempName(received)));
  QFile other(registry.filePath("ОМС_0504_0942.txt"));
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), "other");
}
