// The removal of a set of cases: every row loaded for a case of the set
// goes, in every table that holds one, and nothing of the other cases.
#include <gtest/gtest.h>

#include "../reception/registry_fixture.h"
#include "domain/case_removal.h"
#include "firebird/fb_statement.h"

namespace kelmo {
namespace {

// The tables that hold a case's rows, each with the statement that counts
// the rows of case :id.
const struct {
  const char* table;
  const char* count;
} kCaseRows[] = {
    {"stacion", "select count(*) from stacion where id_ill = %1"},
    {"mtl", "select count(*) from mtl where id_ill = %1"},
    {"diags", "select count(*) from diags where mtl_id = %1 * 10"},
    {"lekar", "select count(*) from lekar l where l.mtl_id = %1 * 10"},
    {"operat", "select count(*) from operat where id_ill = %1"},
    {"mtlusl", "select count(*) from mtlusl where id_ill = %1"},
    {"parents", "select count(*) from parents where id_ill = %1"},
    {"otpusk", "select count(*) from otpusk where id_ill = %1"},
    {"mek_cases", "select count(*) from mek_cases where id_ill = %1"},
    {"consilium", "select count(*) from consilium where id_ill = %1"},
    {"onco_direct", "select count(*) from onco_direct where id_ill = %1"},
    {"oncology", "select count(*) from oncology where id_ill = %1"},
    {"onco_diagnostic", "select count(*) from onco_diagnostic where id_onco = %1 * 10"},
    {"onco_decline", "select count(*) from onco_decline where id_onco = %1 * 10"},
    {"onco_uslug", "select count(*) from onco_uslug where id_onco = %1 * 10"},
    {"onco_medicals", "select count(*) from onco_medicals where id_onc_usl = %1 * 10"},
};

class CaseRemoval : public ::testing::Test {
 protected:
  CaseRemoval() : tr(reg.Db()) {}

  // A case with a row in every table; `withCase` false leaves out its case
  // row (what a broken load may leave).
  void Case(int id, int repn, bool withCase = true) {
    const QString sheet = QString::number(id * 10);
    auto exec = [this, id, repn](const QString& sql) {
      reg.Exec(
          QString(sql).replace("$id", QString::number(id)).replace("$r", QString::number(repn)));
    };
    if (withCase) exec("insert into stacion (id_ill, repn) values ($id, $r)");
    exec("insert into mtl (id, id_ill, repn, nom_mtl) values ($id * 10, $id, $r, 1)");
    exec("insert into diags (mtl_id, status, diag) values ($id * 10, 23, 'I10')");
    exec("insert into lekar (mtl_id, mnn) values ($id * 10, 1)");
    exec("insert into operat (id_ill, repn, nom_mtl, uslug) values ($id, $r, 1, 'A16')");
    exec("insert into mtlusl (id_ill, repn, nom_mtl, uslug) values ($id, $r, 1, 'B01')");
    exec("insert into parents (id_ill, repn, family) values ($id, $r, 'ПЕТРОВА')");
    exec("insert into otpusk (id_ill, repn, nom_mtl) values ($id, $r, 1)");
    exec("insert into mek_cases (id_ill, error_type, repn) values ($id, 1, $r)");
    exec("insert into consilium (id_ill, nom_mtl, pr_cons) values ($id, 1, 1)");
    exec("insert into onco_direct (id_ill, nom_mtl, dir_type) values ($id, 1, 1)");
    exec("insert into oncology (id_onco, id_ill, nom_mtl) values ($id * 10, $id, 1)");
    exec("insert into onco_diagnostic (id_onco, diag_type) values ($id * 10, 1)");
    exec("insert into onco_decline (id_onco, id_dec) values ($id * 10, 1)");
    exec("insert into onco_uslug (id_onc_usl, id_onco) values ($id * 10, $id * 10)");
    exec("insert into onco_medicals (id_onc_usl, code_drug) values ($id * 10, 'R1')");
  }

  // The tables in which the case has rows.
  QStringList TablesOf(int id) {
    QStringList tables;
    for (const auto& t : kCaseRows) {
      FbQuery q(reg.Db(), &tr);
      q.setSql(QString::fromLatin1(t.count).arg(id));
      q.Open();
      if (q.Value(0, 0).toInt() > 0) tables << t.table;
    }
    return tables;
  }

  test::RegistryFixture reg;
  FbTransaction tr;
};

TEST_F(CaseRemoval, ReportsAndCasesGoWithEverythingLoadedForThem) {
  QStringList all;
  for (const auto& t : kCaseRows) all << t.table;
  Case(1, 100);         // a case of the removed report
  Case(2, 100, false);  // the same report's rows without a case row
  Case(3, 200);         // kept
  Case(4, 200);         // removed by its id
  Case(5, 300);         // kept
  ASSERT_EQ(TablesOf(1), all);
  ASSERT_EQ(TablesOf(2), all.mid(1));

  RemoveCases(reg.Db(), tr, CaseSet{{100}, {4, 4}});
  for (const int removed : {1, 2, 4}) EXPECT_EQ(TablesOf(removed), QStringList()) << removed;
  for (const int kept : {3, 5}) EXPECT_EQ(TablesOf(kept), all) << kept;
  // A case the checks refuse keeps its sanction rows.
  RemoveCases(reg.Db(), tr, CaseSet{{}, {5}, true});
  EXPECT_EQ(TablesOf(5), QStringList{"mek_cases"});
  // They go with its report, which finds the case by them.
  RemoveCases(reg.Db(), tr, CaseSet{{300}});
  EXPECT_EQ(TablesOf(5), QStringList());
  // The set is empty again: a second call with nothing removes nothing.
  RemoveCases(reg.Db(), tr, CaseSet{});
  RemoveCases(reg.Db(), tr, CaseSet{{}, {99}});
  EXPECT_EQ(TablesOf(3), all);
}

TEST_F(CaseRemoval, ManyCasesByIdInOneCall) {
  // More ids than one call of the list procedure takes.
  reg.Exec(
      "execute block as declare i integer = 1; begin while (i <= 3000) do begin "
      "insert into stacion (id_ill, repn) values (:i, 7); "
      "insert into mtl (id, id_ill, repn, nom_mtl) values (:i, :i, 7, 1); i = i + 1; end end");
  QList<int> ids;
  for (int i = 1; i <= 2999; ++i) ids << i;
  RemoveCases(reg.Db(), tr, CaseSet{{}, ids});
  FbQuery q(reg.Db(), &tr);
  q.setSql("select list(id_ill) from stacion");
  q.Open();
  EXPECT_EQ(q.Value(0, 0).toString(), "3000");
  q.setSql("select count(*) from mtl");
  q.Open();
  EXPECT_EQ(q.Value(0, 0).toInt(), 1);
}

}  // namespace
}  // namespace kelmo
