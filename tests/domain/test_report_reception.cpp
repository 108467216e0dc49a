// Which report rows count as received, and what broken runs left: a report
// still marked by a connection that is gone, or by this connection outside a
// run, and cases whose report row is missing; never a report another live
// connection is receiving, nor a row without the mark, whoever wrote it.
#include <gtest/gtest.h>

#include "../reception/registry_fixture.h"
#include "domain/report_reception.h"

namespace kelmo {
namespace {

class ReportReception : public ::testing::Test {
 protected:
  ReportReception() : tr(reg.Db()), other(QStringLiteral("report_reception_other")) {
    other.setParams(FbDatabase::DefaultParams());
    other.setDatabaseName(reg.Db().databaseName());
  }
  ~ReportReception() override { other.Close(); }

  // A report with `cases` cases (each with one sheet) and its package row,
  // marked by `mark` (SQL: null, a number, current_connection).
  void Report(FbDatabase& db, int repn, const QString& mark, int cases) {
    auto exec = [&db](const QString& sql) {
      FbQuery q(db);
      q.setSql(sql);
      q.ExecSQL();
    };
    exec(QStringLiteral("insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, "
                        "date_end, reception_run) values (%1, 1, 1, 1, '0', '2024-03-01', "
                        "'2024-03-31', %2)")
             .arg(repn)
             .arg(mark));
    exec(QStringLiteral("insert into xml_files (repn, smo_mcod, num) values (%1, 45001, 1)")
             .arg(repn));
    Cases(db, repn, cases);
  }
  void Cases(FbDatabase& db, int repn, int cases) {
    for (int i = 0; i < cases; ++i) {
      const int id = repn * 100 + i;
      FbQuery q(db);
      q.setSql(
          QStringLiteral("insert into stacion (id_ill, repn) values (%1, %2)").arg(id).arg(repn));
      q.ExecSQL();
      q.setSql(QStringLiteral("insert into mtl (id, id_ill, repn, nom_mtl) values (%1, %2, %3, 1)")
                   .arg(id * 10)
                   .arg(id)
                   .arg(repn));
      q.ExecSQL();
    }
  }
  int Count(const QString& sql) {
    FbQuery q(reg.Db(), &tr);
    q.setSql(QStringLiteral("select count(*) from ") + sql);
    q.Open();
    return q.Value(0, 0).toInt();
  }

  test::RegistryFixture reg;
  FbTransaction tr;
  FbDatabase other;
};

TEST_F(ReportReception, BrokenRunsLeftoversAreFoundAndRemovedWhole) {
  Report(reg.Db(), 9001, QStringLiteral("null"), 2);                // received long ago
  Report(reg.Db(), 9002, QStringLiteral("2000000000"), 3);          // its connection is gone
  Report(reg.Db(), 9003, QStringLiteral("current_connection"), 1);  // this connection, broken
  Report(other, 9004, QStringLiteral("current_connection"), 2);     // another run, going on
  Cases(reg.Db(), 9005, 2);                                         // cases without a report

  const BrokenRunLeftovers found = FindBrokenRunLeftovers(reg.Db(), tr);
  ASSERT_EQ(found.Reports.size(), 2);
  EXPECT_EQ(found.Reports[0].Repn, 9002);
  EXPECT_EQ(found.Reports[0].Cases, 3);
  EXPECT_EQ(found.Reports[0].DateBeg, QDate(2024, 3, 1));
  EXPECT_EQ(found.Reports[1].Repn, 9003);
  EXPECT_EQ(found.OrphanNumbers, QList<int>{9005});
  EXPECT_EQ(found.OrphanCases, 2);
  EXPECT_EQ(DescribeBrokenRunLeftovers(found),
            (QStringList{"Удалены данные прерванного приёма: отчёт 9002 (ЛПУ 450001, "
                         "01.03.2024-31.03.2024, тип стационара 1, местные), случаев: 3",
                         "Удалены данные прерванного приёма: отчёт 9003 (ЛПУ 450001, "
                         "01.03.2024-31.03.2024, тип стационара 1, местные), случаев: 1",
                         "Удалены случаи без отчёта (номера отчётов 9005): 2"}));

  RemoveBrokenRunLeftovers(reg.Db(), tr, found);
  tr.Commit();
  for (int repn : {9002, 9003, 9005}) {
    EXPECT_EQ(Count(QStringLiteral("reports where repn = %1").arg(repn)), 0) << repn;
    EXPECT_EQ(Count(QStringLiteral("xml_files where repn = %1").arg(repn)), 0) << repn;
    EXPECT_EQ(Count(QStringLiteral("stacion where repn = %1").arg(repn)), 0) << repn;
    EXPECT_EQ(Count(QStringLiteral("mtl where repn = %1").arg(repn)), 0) << repn;
  }
  // The received report and the one being received elsewhere keep everything.
  EXPECT_EQ(Count(QStringLiteral("stacion where repn in (9001, 9004)")), 4);
  EXPECT_EQ(Count(QStringLiteral("xml_files where repn in (9001, 9004)")), 2);
  EXPECT_TRUE(FindBrokenRunLeftovers(reg.Db(), tr).IsEmpty());
  tr.Commit();
}

TEST_F(ReportReception, AnEndedRunMarksOnlyItsOwnReportsReceived) {
  Report(reg.Db(), 9011, QStringLiteral("current_connection"), 1);
  Report(other, 9012, QStringLiteral("current_connection"), 1);
  MarkReportsReceived(reg.Db(), tr);
  tr.Commit();
  EXPECT_EQ(Count(QStringLiteral("reports where repn = 9011 and reception_run is null")), 1);
  EXPECT_EQ(Count(QStringLiteral("reports where repn = 9012 and reception_run is not null")), 1);
  // Once the other run's connection is gone, its report is what it left.
  other.Close();
  const BrokenRunLeftovers found = FindBrokenRunLeftovers(reg.Db(), tr);
  tr.Commit();
  ASSERT_EQ(found.Reports.size(), 1);
  EXPECT_EQ(found.Reports[0].Repn, 9012);
}

// The search for cases without a report steps from one report number to the
// next through the index: it reads as much for reports of many cases as of
// few.
TEST_F(ReportReception, TheSearchForCasesWithoutAReportReadsByReportNotByCase) {
  auto readsOfTheSearch = [this](int cases) {
    test::RegistryFixture db;
    for (int repn : {9031, 9032, 9033}) Cases(db.Db(), repn, cases);
    // The case tables' reads: the catalogue's depend on what else the
    // connection did.
    const QStringList tables{QStringLiteral("STACION"), QStringLiteral("MTL"),
                             QStringLiteral("REPORTS")};
    const qint64 before = db.RecordReads(tables);
    FbQuery q(db.Db());
    q.setSql(QStringLiteral("select repn from orphan_report_numbers"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    return db.RecordReads(tables) - before;
  };
  EXPECT_EQ(readsOfTheSearch(30), readsOfTheSearch(2));
}

TEST_F(ReportReception, ADatabaseMadeBeforeTheMarkGetsItWhenOpened) {
  // A database of an earlier version: no mark, no search for cases without
  // a report row, no fingerprint of the scripts it was made with; its
  // reports count as received.
  for (const char* sql : {"drop procedure orphan_report_numbers",
                          "alter table reports drop reception_run", "drop table schema_scripts"}) {
    reg.Exec(QString::fromLatin1(sql));
    tr.Commit();
  }
  FbQuery old(reg.Db(), &tr);
  old.setSql(
      QStringLiteral("insert into reports (repn, lpu, oplat, tip_stac, inogor, date_beg, "
                     "date_end) values (9021, 1, 1, 1, '0', '2024-03-01', '2024-03-31')"));
  old.ExecSQL();
  tr.Commit();
  Cases(reg.Db(), 9022, 1);
  reg.Db().Close();

  FbDatabase opened(QStringLiteral("report_reception_opened"));
  opened.setParams(FbDatabase::DefaultParams());
  opened.setDatabaseName(reg.Db().databaseName());
  opened.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/registry"));
  opened.Open();
  FbTransaction openedTr(opened);
  const BrokenRunLeftovers found = FindBrokenRunLeftovers(opened, openedTr);
  EXPECT_TRUE(found.Reports.isEmpty());
  EXPECT_EQ(found.OrphanNumbers, QList<int>{9022});
  openedTr.Commit();
  opened.Close();
}

}  // namespace
}  // namespace kelmo
