// An insurer's copy of a DBF registry pruned to its own cases: every table's
// records of other insurers' cases and of cases without a policy code are
// gone for good (packed), the insurer's stay, with or without the optional
// tables; the progress window counts six steps. A copy that cannot be
// pruned names its folder, a link that leads nowhere under a table's name
// names the file, and a full disk is told in the program's words.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "dbf/dbf_dataset.h"
#include "dbf/table_builder.h"
#include "dbfsql/dbf_query.h"
#include "documents/insurer_dbf_copy.h"
#include "recording_run_user.h"
#include "small_file_system.h"

using namespace kelmo;

namespace {

void Table(const QString& folder, const char* name, bool withPolis) {
  dbf::DFO_DBFBuild build(QDir(folder).filePath(QString::fromLatin1(name)).toStdString());
  build.AddField("ID", 'N', 10, 0);
  if (withPolis) build.AddField("POLIS", 'C', 5, 0);
  build.WriteFiles();
}

// Cases 1 and 3 of insurer 2778, 2 of 2779, 4 without a policy code; every
// case has a row in each detail table (case 1 two).
void Registry(const QString& folder, bool optional) {
  Table(folder, "stacion.dbf", true);
  QStringList details = {"mtl.dbf", "operat.dbf"};
  if (optional)
    details << "parents.dbf"
            << "mtlusl.dbf";
  for (const QString& t : details) Table(folder, t.toLatin1().constData(), false);
  dbfsql::TQuery q;
  q.SetDatabaseName(folder);
  const std::pair<int, const char*> cases[] = {{1, "2778"}, {2, "2779"}, {3, "2778"}, {4, nullptr}};
  for (const auto& [id, polis] : cases) {
    q.SetStatement({"insert into stacion.dbf (id, polis) values (:id, :polis)"});
    q.SetParam("id", id);
    q.SetParam("polis", polis ? QVariant(QString::fromLatin1(polis)) : QVariant());
    q.ExecSQL();
    for (const QString& t : details) {
      q.SetStatement({"insert into " + t + " (id) values (:id)"});
      q.SetParam("id", id);
      q.ExecSQL();
      if (id == 1) q.ExecSQL();
    }
  }
}

// The ids of a table's records, deleted ones included (a pack removes those).
QList<int> PhysicalIds(const QString& folder, const char* table) {
  dbf::TDbfDataSet ds;
  ds.SetDatabaseName(folder.toStdString());
  ds.SetTableName(table);
  ds.SetUseDeleted(true);
  ds.Open();
  QList<int> ids;
  for (ds.First(); !ds.Eof(); ds.Next()) ids << static_cast<int>(ds.GetFieldData("ID").integer);
  ds.Close();
  return ids;
}

}  // namespace

TEST(InsurerDbfCopy, KeepsTheInsurersCasesInEveryTable) {
  for (const bool optional : {true, false}) {
    SCOPED_TRACE(optional ? "with parents and services" : "without them");
    QTemporaryDir dir;
    Registry(dir.path(), optional);
    test::RecordingRunUser user;
    PruneInsurerDbfCopy(dir.path(), QStringLiteral("2778"), user,
                        QStringLiteral("Выборка для Бервинта Кредо..."));
    EXPECT_EQ(PhysicalIds(dir.path(), "stacion.dbf"), QList<int>({1, 3}));
    QStringList details = {"mtl.dbf", "operat.dbf"};
    if (optional)
      details << "parents.dbf"
              << "mtlusl.dbf";
    for (const QString& t : details)
      EXPECT_EQ(PhysicalIds(dir.path(), t.toLatin1().constData()), QList<int>({1, 1, 3}))
          << t.toStdString();
    EXPECT_EQ(user.phases, QStringList({"Выборка для Бервинта Кредо..."}));
    EXPECT_EQ(user.steps, 6);
  }
}

TEST(InsurerDbfCopy, AMissingCaseTableEndsThePruning) {
  QTemporaryDir dir;
  Registry(dir.path(), false);
  QFile::remove(QDir(dir.path()).filePath("operat.dbf"));
  test::RecordingRunUser user;
  try {
    PruneInsurerDbfCopy(dir.path(), QStringLiteral("2779"), user, QString());
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    // The error names the copy's folder.
    EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(dir.path() + ": ")) << error.what();
  }
}

// A link that leads nowhere under a table's name of the copy ends the
// pruning naming the copy's folder and the file.
TEST(InsurerDbfCopy, ALinkThatLeadsNowhereIsToldByTheFile) {
  struct Row {
    const char* what;
    const char* table;
    const char* target;  // a name of the copy's folder
  };
  const Row rows[] = {{"a link to a file that is not there", "mtl.dbf", "gone.dbf"},
                      {"a link to itself", "stacion.dbf", "stacion.dbf"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QTemporaryDir dir;
    Registry(dir.path(), false);
    const QString table = QDir(dir.path()).filePath(QString::fromLatin1(row.table));
    QFile::remove(table);
    ASSERT_TRUE(QFile::link(QDir(dir.path()).filePath(QString::fromLatin1(row.target)), table));
    test::RecordingRunUser user;
    try {
      PruneInsurerDbfCopy(dir.path(), QStringLiteral("2778"), user, QString());
      ADD_FAILURE() << "pruned";
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), (dir.path() + QStringLiteral(": ") + table +
                                            QStringLiteral(": это не обычный файл"))
                                               .toStdString());
    }
  }
}

namespace {

// Fills the file system of the folder to its last byte.
void FillDisk(const QString& folder) {
  QFile ballast(QDir(folder).filePath(QStringLiteral("ballast")));
  ASSERT_TRUE(ballast.open(QIODevice::WriteOnly));
  for (const qsizetype size : {64 * 1024, 4096, 512, 1}) {
    const QByteArray block(size, 'b');
    while (ballast.write(block) == size && ballast.flush()) {
    }
  }
}

}  // namespace

// On a disk that is full when the tables are packed: the error names the
// copy's folder and, in the program's words, the file it could not write
// and why.
TEST(InsurerDbfCopy, DISABLED_ChildOnAFullDisk) {
  const QString disk = qEnvironmentVariable(test::kSmallFileSystemFolder);
  if (disk.isEmpty()) GTEST_SKIP() << "run by AFullDiskIsToldWithTheFileAndItsCause";
  const QString copy = QDir(disk).filePath(QStringLiteral("copy"));
  ASSERT_TRUE(QDir().mkpath(copy));
  Registry(copy, false);
  FillDisk(disk);
  test::RecordingRunUser user;
  try {
    PruneInsurerDbfCopy(copy, QStringLiteral("2778"), user, QString());
    ADD_FAILURE() << "pruned on a full disk";
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    EXPECT_TRUE(text.startsWith(copy + QStringLiteral(": Не удалось записать в файл ") + copy +
                                QLatin1Char('/')))
        << error.what();
    EXPECT_TRUE(text.endsWith(QStringLiteral(".dbf: No space left on device"))) << error.what();
  }
}

TEST(InsurerDbfCopy, AFullDiskIsToldWithTheFileAndItsCause) {
  KELMO_SMALL_FILE_SYSTEM_OR_SKIP();
  test::ExpectPassesOnSmallFileSystem(1024,
                                      QStringLiteral("InsurerDbfCopy.DISABLED_ChildOnAFullDisk"));
}
