// The removal of cases with everything loaded for them, against a registry
// database made from db/registry: every row that belongs to a removed case
// goes but its sanction rows, the rows of the other cases stay.
#include <gtest/gtest.h>

#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "reception/case_removal.h"
#include "registry_fixture.h"

using namespace kelmo;

namespace {

// One case with a row in every table that holds what is loaded for a case,
// each child row pointing at its owner (whatever id a trigger gave it).
void AddCase(FbDatabase& db, FbTransaction& tr, int id) {
  const int row = id * 10;
  const QStringList statements = {
      QStringLiteral("insert into stacion (id_ill, repn, family, nomib) values (%1, 1, 'X', '%2')"),
      QStringLiteral("insert into mtl (id, id_ill, repn, nom_mtl) values (%2, %1, 1, 1)"),
      QStringLiteral("insert into diags (id, mtl_id) select %2, id from mtl where id_ill = %1"),
      QStringLiteral("insert into lekar (id, mtl_id) select %2, id from mtl where id_ill = %1"),
      QStringLiteral("insert into operat (id, id_ill, repn) values (%2, %1, 1)"),
      QStringLiteral("insert into mtlusl (id, id_ill, repn) values (%2, %1, 1)"),
      QStringLiteral("insert into parents (id, id_ill, repn) values (%2, %1, 1)"),
      QStringLiteral("insert into mek_cases (id, id_ill) values (%2, %1)"),
      QStringLiteral("insert into consilium (id, id_ill) values (%2, %1)"),
      QStringLiteral("insert into onco_direct (id, id_ill) values (%2, %1)"),
      QStringLiteral("insert into oncology (id_onco, id_ill) values (%2, %1)"),
      QStringLiteral("insert into onco_uslug (id_onc_usl, id_onco) select %2, id_onco from "
                     "oncology where id_ill = %1"),
      QStringLiteral("insert into onco_medicals (id, id_onc_usl) select %2, u.id_onc_usl from "
                     "onco_uslug u join oncology o on o.id_onco = u.id_onco where o.id_ill = %1"),
      QStringLiteral("insert into onco_diagnostic (id, id_onco) select %2, id_onco from oncology "
                     "where id_ill = %1"),
      QStringLiteral("insert into onco_decline (id, id_onco) select %2, id_onco from oncology "
                     "where id_ill = %1"),
  };
  FbQuery q(db, &tr);
  for (const QString& sql : statements) {
    q.setSql(sql.arg(QString::number(id), QString::number(row)));
    q.ExecSQL();
  }
}

// The rows that belong to the case, in all its tables.
int RowsOf(FbDatabase& db, FbTransaction& tr, int id) {
  FbQuery q(db, &tr);
  q.setSql(QStringLiteral(
               "select (select count(*) from stacion where id_ill = %1) + (select count(*) from "
               "mtl where id_ill = %1) + (select count(*) from diags d join mtl m on m.id = "
               "d.mtl_id where m.id_ill = %1) + (select count(*) from lekar l join mtl m on m.id "
               "= l.mtl_id where m.id_ill = %1) + (select count(*) from operat where id_ill = %1) "
               "+ (select count(*) from mtlusl where id_ill = %1) + (select count(*) from "
               "parents where id_ill = %1) + (select count(*) from consilium where id_ill = %1) + (select count(*) from "
               "onco_direct where id_ill = %1) + (select count(*) from oncology where id_ill = "
               "%1) + (select count(*) from onco_uslug u join oncology o on o.id_onco = "
               "u.id_onco where o.id_ill = %1) + (select count(*) from onco_medicals x join "
               "onco_uslug u on u.id_onc_usl = x.id_onc_usl join oncology o on o.id_onco = "
               "u.id_onco where o.id_ill = %1) + (select count(*) from onco_diagnostic x join "
               "oncology o on o.id_onco = x.id_onco where o.id_ill = %1) + (select count(*) from "
               "onco_decline x join oncology o on o.id_onco = x.id_onco where o.id_ill = %1) "
               "from rdb$database")
               .arg(id));
  q.Open();
  return q.Value(0, 0).toInt();
}

// Orphans: rows whose owner is gone.
int Orphans(FbDatabase& db, FbTransaction& tr) {
  FbQuery q(db, &tr);
  q.setSql(QStringLiteral(
      "select (select count(*) from diags d where not exists (select 1 from mtl m where m.id = "
      "d.mtl_id)) + (select count(*) from lekar l where not exists (select 1 from mtl m where "
      "m.id = l.mtl_id)) + (select count(*) from onco_medicals x where not exists (select 1 "
      "from onco_uslug u where u.id_onc_usl = x.id_onc_usl)) + (select count(*) from onco_uslug "
      "x where not exists (select 1 from oncology o where o.id_onco = x.id_onco)) + (select "
      "count(*) from onco_diagnostic x where not exists (select 1 from oncology o where "
      "o.id_onco = x.id_onco)) + (select count(*) from onco_decline x where not exists (select "
      "1 from oncology o where o.id_onco = x.id_onco)) from rdb$database"));
  q.Open();
  return q.Value(0, 0).toInt();
}

}  // namespace

TEST(CaseRemoval, RemovesEveryRowOfTheCasesAndNothingElse) {
  test::RegistryFixture f;
  FbDatabase& db = f.Db();
  FbTransaction tr(db);
  for (int id : {101, 102, 103}) AddCase(db, tr, id);
  for (int id : {101, 102, 103}) ASSERT_EQ(RowsOf(db, tr, id), 14) << id;

  CaseRemoval removal(db, tr);
  removal.Remove({101});
  // The same statement again, and across a commit (it is prepared anew).
  tr.Commit();
  removal.Remove({103, 101, 999});
  tr.Commit();
  EXPECT_EQ(RowsOf(db, tr, 101), 0);
  EXPECT_EQ(RowsOf(db, tr, 102), 14);
  EXPECT_EQ(RowsOf(db, tr, 103), 0);
  EXPECT_EQ(Orphans(db, tr), 0);
  // The sanction rows of every case stay.
  FbQuery sanctions(db, &tr);
  sanctions.setSql(QStringLiteral("select count(*) from mek_cases where id_ill in (101, 102, 103)"));
  sanctions.Open();
  EXPECT_EQ(sanctions.Value(0, 0).toInt(), 3);
}
