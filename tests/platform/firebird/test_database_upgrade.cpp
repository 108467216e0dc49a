// A database made by earlier scripts brought up to date with later ones when
// the program opens it: what the later scripts add or change reaches it,
// its data stays, the demonstration data does not come back, and a database
// up to date (a new one included) gets nothing run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "firebird/database_upgrade.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"

using namespace kelmo;

namespace {

void App() {
  static int argc = 1;
  static char name[] = "test_database_upgrade";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
}

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QVariant Scalar(FbDatabase& db, const QString& sql) {
  FbQuery q(db);
  q.setSql(sql);
  q.Open();
  return q.Eof() ? QVariant() : q.Value(0, 0);
}

int Count(FbDatabase& db, const QString& catalogue, const QString& where) {
  return Scalar(db, QStringLiteral("select count(*) from ") + catalogue +
                        QStringLiteral(" where ") + where)
      .toInt();
}

const QByteArray kEarlierSchema =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P_NEXT (AID INTEGER) RETURNS (NEXT_ID INTEGER) AS\n"
    "BEGIN\n  NEXT_ID = AID + 1;\n  SUSPEND;\nEND^\n"
    "SET TERM ; ^\n";

// The same script as a later version has it: a column more in the table, a
// procedure changed, a trigger and an index added.
const QByteArray kLaterSchema =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20),\n"
    "  FLAG SMALLINT DEFAULT 0, CONSTRAINT T_NAME_SET CHECK (NAME IS NOT NULL));\n"
    "CREATE DESCENDING INDEX IX_T_NAME ON T (NAME);\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P_NEXT (AID INTEGER) RETURNS (NEXT_ID INTEGER) AS\n"
    "  DECLARE VARIABLE STEP INTEGER = 2; -- 'двойной шаг'\n"
    "BEGIN\n  NEXT_ID = AID + STEP;\n  SUSPEND;\nEND^\n"
    "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS\n"
    "BEGIN\n  IF (NEW.FLAG IS NULL) THEN NEW.FLAG = 7;\nEND^\n"
    "SET TERM ; ^\n";

// A later script of its own, defining some things again.
const QByteArray kLaterScript =
    "ALTER TABLE T ADD EXTRA NUMERIC(18,4), ADD NOTE VARCHAR(30) DEFAULT 'нет';\n"
    "ALTER TABLE T ALTER NAME TYPE VARCHAR(60);\n"
    "CREATE TABLE U (ID INTEGER NOT NULL, T_ID INTEGER);\n"
    "CREATE INDEX IX_U_T ON U (T_ID);\n"
    "CREATE GLOBAL TEMPORARY TABLE PICKED (ID INTEGER NOT NULL PRIMARY KEY)\n"
    "  ON COMMIT DELETE ROWS;\n"
    "CREATE SEQUENCE GEN_U;\n"
    "CREATE VIEW TU (ID, NAME) AS SELECT T.ID, T.NAME FROM T;\n"
    "INSERT INTO T (ID, NAME) VALUES (50, 'data of a new database only');\n"
    // Defined again by a later statement: the last definition holds.
    "ALTER TABLE T ALTER NAME TYPE VARCHAR(80);\n"
    "SET TERM ^ ;\n"
    "CREATE OR ALTER PROCEDURE P_NEXT (AID INTEGER) RETURNS (NEXT_ID INTEGER) AS\n"
    "BEGIN\n  NEXT_ID = AID + 3;\n  SUSPEND;\nEND^\n"
    "SET TERM ; ^\n";

class DatabaseUpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir.isValid());
    scripts = dir.filePath("scripts");
    QDir().mkpath(scripts);
    WriteFile(scripts + "/010_schema.sql", kEarlierSchema);
    WriteFile(scripts + "/900_seed_demo.sql", "INSERT INTO T (ID, NAME) VALUES (1, 'демо');\n");
  }

  std::unique_ptr<FbDatabase> Open(const QString& file, const QString& connection) {
    auto db = std::make_unique<FbDatabase>(connection);
    db->setDatabaseName(dir.filePath(file));
    db->setScriptFolder(scripts);
    db->Open();
    return db;
  }

  QTemporaryDir dir;
  QString scripts;
};

}  // namespace

TEST_F(DatabaseUpgradeTest, AnEarlierDatabaseGetsWhatTheLaterScriptsAddAndKeepsItsData) {
  {
    const std::unique_ptr<FbDatabase> made = Open("reg.fdb", "upgrade_made");
    FbQuery q(*made);
    q.setSql("insert into T (ID, NAME) values (2, 'пациент')");
    q.ExecSQL();
  }
  WriteFile(scripts + "/010_schema.sql", kLaterSchema);
  WriteFile(scripts + "/030_later.sql", kLaterScript);

  // Opening brings it up to date.
  const std::unique_ptr<FbDatabase> opened = Open("reg.fdb", "upgrade_later");
  FbDatabase& db = *opened;
  EXPECT_EQ(Scalar(db, "select NEXT_ID from P_NEXT(1)").toInt(), 4);
  EXPECT_EQ(Count(db, "rdb$relation_fields",
                  "rdb$relation_name = 'T' and rdb$field_name in ('FLAG', 'EXTRA', 'NOTE')"),
            3);
  EXPECT_EQ(Scalar(db,
                   "select f.rdb$character_length from rdb$relation_fields rf join "
                   "rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                   "rf.rdb$relation_name = 'T' and rf.rdb$field_name = 'NAME'")
                .toInt(),
            80);
  EXPECT_EQ(Count(db, "rdb$indices", "rdb$index_name in ('IX_T_NAME', 'IX_U_T')"), 2);
  EXPECT_EQ(Count(db, "rdb$relations", "rdb$relation_name in ('U', 'PICKED', 'TU')"), 3);
  EXPECT_EQ(Count(db, "rdb$generators", "rdb$generator_name = 'GEN_U'"), 1);
  EXPECT_EQ(Count(db, "rdb$triggers", "rdb$trigger_name = 'T_BI'"), 1);
  // The data stays (the demonstration row the new database got, the row
  // written since); a later script's data does not come.
  EXPECT_EQ(Scalar(db, "select count(*) from T").toInt(), 2);
  EXPECT_EQ(Scalar(db, "select count(*) from T where ID = 50").toInt(), 0);
  EXPECT_EQ(Scalar(db, "select NAME from T where ID = 2").toString(), QStringLiteral("пациент"));

  // Once up to date, nothing runs again.
  const DatabaseUpgrade again = UpgradeDatabase(db, scripts);
  EXPECT_TRUE(again.Run.isEmpty()) << again.Run.join('\n').toStdString();
  EXPECT_TRUE(again.Failures.isEmpty()) << again.Failures.join('\n').toStdString();

  // A new database made by the same scripts is up to date as it is made.
  const std::unique_ptr<FbDatabase> fresh = Open("fresh.fdb", "upgrade_fresh");
  const DatabaseUpgrade none = UpgradeDatabase(*fresh, scripts);
  EXPECT_TRUE(none.Run.isEmpty()) << none.Run.join('\n').toStdString();
  EXPECT_TRUE(none.Failures.isEmpty()) << none.Failures.join('\n').toStdString();
}

// What cannot be made is said and tried again at the next opening; the rest
// is made.
TEST_F(DatabaseUpgradeTest, AFailureIsReportedAndTheRestIsMade) {
  { Open("reg.fdb", "upgrade_failing_made"); }
  WriteFile(scripts + "/030_later.sql",
            "CREATE INDEX IX_T_MISSING ON T (NO_SUCH_COLUMN);\n"
            "ALTER TABLE T ADD EXTRA INTEGER;\n");
  const std::unique_ptr<FbDatabase> db = Open("reg.fdb", "upgrade_failing");
  EXPECT_EQ(
      Count(*db, "rdb$relation_fields", "rdb$relation_name = 'T' and rdb$field_name = 'EXTRA'"), 1);
  for (int start = 0; start < 2; ++start) {
    const DatabaseUpgrade upgrade = UpgradeDatabase(*db, scripts);
    ASSERT_EQ(upgrade.Failures.size(), 1);
    EXPECT_TRUE(upgrade.Failures[0].startsWith("030_later.sql: "))
        << upgrade.Failures[0].toStdString();
  }
}

// The program's own registry scripts: a database they make needs nothing.
TEST_F(DatabaseUpgradeTest, TheRegistryScriptsMakeADatabaseUpToDate) {
  FbDatabase db("upgrade_registry");
  db.setDatabaseName(dir.filePath("registry.fdb"));
  db.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/registry"));
  db.Open();
  const DatabaseUpgrade upgrade =
      UpgradeDatabase(db, QStringLiteral(KELMO_SOURCE_DIR "/db/registry"));
  EXPECT_TRUE(upgrade.Run.isEmpty()) << upgrade.Run.join('\n').toStdString();
  EXPECT_TRUE(upgrade.Failures.isEmpty()) << upgrade.Failures.join('\n').toStdString();
}

// A database up to date with the scripts is left as it is at every later
// opening; a new, a changed or a removed script (a data fill for older
// databases among them) brings it up to date once, and a script that fails
// is tried again at every opening until it goes through. The probe: a block
// that notes each time the scripts' blocks run.
TEST_F(DatabaseUpgradeTest, OnlyChangedScriptsBringADatabaseUpToDate) {
  const QByteArray probe =
      "CREATE TABLE UPGRADES (N INTEGER);\n"
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS BEGIN INSERT INTO UPGRADES (N) VALUES (1); END^\n"
      "SET TERM ; ^\n";
  WriteFile(scripts + "/020_probe.sql", probe);
  int opening = 0;
  const auto reopen = [&] { return Open("reg.fdb", QStringLiteral("probe%1").arg(++opening)); };
  {
    const std::unique_ptr<FbDatabase> made = reopen();
    FbQuery q(*made);
    q.setSql("insert into T (ID, NAME) values (2, null)");
    q.ExecSQL();
  }
  const QByteArray fill =
      "SET TERM ^ ;\n"
      "EXECUTE BLOCK AS BEGIN UPDATE T SET NAME = 'заполнено' WHERE NAME IS NULL; END^\n"
      "SET TERM ; ^\n";
  struct Step {
    const char* what;
    std::function<void()> change;
    int runs;  // the blocks' runs since the database was made, after the opening
  };
  const Step steps[] = {
      {"the same scripts", [] {}, 1},
      {"the same scripts again", [] {}, 1},
      {"a new script", [&] { WriteFile(scripts + "/040_fill.sql", fill); }, 2},
      {"the same scripts after it", [] {}, 2},
      {"a script whose text changed",
       [&] { WriteFile(scripts + "/020_probe.sql", probe + "-- a comment\n"); }, 3},
      {"a script removed", [&] { QFile::remove(scripts + "/040_fill.sql"); }, 4},
      {"a script that fails",
       [&] { WriteFile(scripts + "/050_failing.sql", "CREATE INDEX IX_BAD ON T (NO_SUCH);\n"); },
       5},
      {"the failing script again", [] {}, 6},
      {"the failing script mended",
       [&] { WriteFile(scripts + "/050_failing.sql", "CREATE INDEX IX_GOOD ON T (ID);\n"); }, 7},
      {"the same scripts at last", [] {}, 7},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const std::unique_ptr<FbDatabase> db = reopen();
    EXPECT_EQ(Scalar(*db, "select count(*) from UPGRADES").toInt(), step.runs);
  }
  // The new script's fill reached the database made before it.
  const std::unique_ptr<FbDatabase> db = reopen();
  EXPECT_EQ(Scalar(*db, "select NAME from T where ID = 2").toString(), QStringLiteral("заполнено"));
  EXPECT_EQ(Count(*db, "rdb$indices", "rdb$index_name = 'IX_GOOD'"), 1);
}
