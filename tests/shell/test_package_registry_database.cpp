// The identification's look-ups over an embedded registry database made from
// the schema scripts.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "shell/registry_package_database.h"
#include "shell_test_support.h"

namespace kelmo {
namespace {

// Each test gets a new temporary folder, so Open starts with no database file there, and the
// schema scripts build it. FindLpu(450001) finds an institution that this test never inserts.
class PackageRegistryDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::App();
    db.setDatabaseName(dir.filePath(QStringLiteral("registry.fdb")));
    db.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/registry"));
    db.Open();
  }

  // Runs each statement in tr, the transaction the lookups are also given. The lookups therefore
  // read these inserts with no commit in between.
  void Exec(const QString& sql) {
    FbQuery q(db, &tr);
    q.setSql(sql);
    q.ExecSQL();
  }

  // Members are built in declaration order and destroyed in reverse: dir comes before db, and tr
  // follows the db it takes. So tr is gone before db closes, and db is gone before the folder is
  // removed.
  QTemporaryDir dir;
  FbDatabase db{"package_lookups"};
  FbTransaction tr{db};
};

TEST_F(PackageRegistryDatabaseTest, InstitutionsAndFormingReports) {
  RegistryPackageDatabase lookups(db, &tr);
  const auto lpu = lookups.FindLpu(450001);
  ASSERT_TRUE(lpu.has_value());
  EXPECT_EQ(lpu->Mcod, 450001);
  EXPECT_EQ(lpu->Id, 1);
  EXPECT_EQ(lpu->Name, QString::fromUtf8("Областная больница"));
  EXPECT_FALSE(lookups.FindLpu(450099).has_value());

  // The forming query wants the oncology files for a report with a sheet of
  // an oncology status (5), and for one whose case came in the sender's
  // oncology pair without such a sheet (9), which the export writes into
  // that pair again.
  const char* reports[] = {
      "insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, see1, see2) "
      "values (7, 1, 1, 4, '1', '2024-01-01', 1, 1)",
      "insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, see1, see2) "
      "values (5, 1, 1, 1, '1', '2024-01-01', 1, 1)",
      "insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, see1, see2) "
      "values (6, 1, 1, 1, '1', '2024-01-01', 1, 0)",
      "insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, see1, see2) "
      "values (8, 1, 1, 1, '0', '2024-01-01', 1, 1)",
      "insert into xml_files (repn, smo_mcod, num, code, nschet, dschet) "
      "values (5, 45, 3, 12, ' 77 ', '2024-02-01')",
      "insert into xml_files (repn, smo_mcod, num, code, nschet) values (5, 45001, 9, 1, '1')",
      "insert into mtl (id, id_ill, repn, oplat, mtl_onco_status) values (1, 1, 5, 1, 1)",
      "insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, see1, see2) "
      "values (9, 1, 1, 4, '1', '2024-01-01', 1, 1)",
      "insert into stacion (id_ill, repn, onco_sluch) values (2, 9, 1)",
      "insert into mtl (id, id_ill, repn, oplat, mtl_onco_status) values (2, 2, 9, 1, 0)",
  };
  // Statements run in array order, so each row is inserted before anything that refers to its
  // repn.
  for (const char* sql : reports) Exec(QString::fromUtf8(sql));

  FormingReportQuery query;
  query.Lpu = 1;
  query.Oplat = 1;
  query.MonthStart = QDate(2024, 1, 1);
  query.SmoCode = 45;
  query.Inog = 1;
  const QList<FormingReportRow> rows = lookups.FormingReports(query);
  // Report 6 drops out because see2 is 0, and report 8 because inogor '0' does not match Inog 1.
  // That leaves reports 5, 7 and 9, which come back in repn order.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].Repn, 5);
  EXPECT_EQ(rows[0].Mcod, 450001);
  EXPECT_EQ(rows[0].TipStac, 1);
  // Num 3 comes from the xml_files row whose smo_mcod 45 equals SmoCode, not from the 45001 row
  // with num 9.
  EXPECT_EQ(rows[0].Num, 3);
  EXPECT_EQ(rows[0].Code, 12);
  // nschet is stored as ' 77 ', so the check trims it.
  EXPECT_EQ(rows[0].NSchet.trimmed(), QStringLiteral("77"));
  EXPECT_EQ(rows[0].DSchet, QDate(2024, 2, 1));
  EXPECT_TRUE(rows[0].NeedOncoFile);
  // Without an xml_files row: package 0, no invoice.
  EXPECT_EQ(rows[1].Repn, 7);
  EXPECT_EQ(rows[1].Num, 0);
  EXPECT_EQ(rows[1].Code, 0);
  EXPECT_EQ(rows[1].NSchet.trimmed(), QStringLiteral("0"));
  EXPECT_FALSE(rows[1].DSchet.isValid());
  EXPECT_FALSE(rows[1].NeedOncoFile);
  EXPECT_EQ(rows[2].Repn, 9);
  // Report 9's sheet has status 0, but its stacion row has onco_sluch 1, and that alone sets the
  // flag.
  EXPECT_TRUE(rows[2].NeedOncoFile);
}

}  // namespace
}  // namespace kelmo
