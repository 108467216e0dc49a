// The round trip of the exchange: the demonstration DBF registry formed by
// the program is split by insurer into zip packages, and each package,
// received again by the program as its insurer and as the fund (the
// out-of-region package by the fund), is identified, unpacked and loaded
// with the same cases, sheets and sums.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "dbf/table_handler.h"
#include "firebird/fb_query.h"
#include "reception_harness.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The rows a statement with the parameter repn answers, each as its values
// joined by "|".
QStringList Rows(ReceptionHarness& h, const QString& sql, int repn) {
  FbQuery q(h.W().ibdb);
  q.setSql(sql);
  q.setParam("repn", repn);
  q.Open();
  QStringList rows;
  for (int row = 0; row < q.RecordCount(); ++row) {
    QStringList values;
    for (int column = 0; column < q.FieldNames().size(); ++column)
      values << q.Value(row, column).toString();
    rows << values.join('|');
  }
  return rows;
}

// Per insurer: its cases, then every sheet with the values the export
// carries for it and the sum it is paid by. The formation's sum is its
// computed cost, which the export writes as SUM_M; a receiver stores SUM_M
// as the sheet's claimed cost, and its own calculation as the computed one.
QString CaseRows(const char* sum) {
  return QStringLiteral(
             "select s.polis, s.idcase, s.nomib, s.family, s.in_stac, s.out_stac, s.stac_diags, "
             "s.rslt, s.ishod, s.podr, m.nom_mtl, m.stac_diag, m.kod_mes, m.startd, m.finish, "
             "m.rslt, m.ishod, m.podr, m.profil_bed, cast(cast(coalesce(%1, 0) as numeric(18,2)) "
             "as varchar(24)) "
             "from stacion s join mtl m on m.id_ill=s.id_ill where s.repn=:repn "
             "order by s.polis, s.idcase, m.nom_mtl")
      .arg(QLatin1String(sum));
}

QString Totals(const char* sum) {
  return QStringLiteral(
             "select s.polis, count(distinct s.id_ill), "
             "cast(cast(sum(coalesce(%1, 0)) as numeric(18,2)) as varchar(24)) from stacion s join "
             "mtl m on "
             "m.id_ill=s.id_ill where s.repn=:repn group by s.polis order by s.polis")
      .arg(QLatin1String(sum));
}

QStringList OfInsurer(const QStringList& rows, const QString& polis) {
  return rows.filter(QRegularExpression("^" + polis + "\\|"));
}

// Receives the package `zip` in the harness's registry folder: 1 when the
// run went through, 0 when it stopped.
int Receive(ReceptionHarness& h, const QString& zip) {
  EXPECT_TRUE(QFile::copy(zip, QDir(h.registry).filePath(QFileInfo(zip).fileName())));
  h.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data-file choice
  h.Choose();
  h.Press();
  // The run went through and wrote its act in this registry folder (the
  // reception state is the process's own: an earlier run's stop must not
  // be taken for this one's).
  const QString act = TheRunState().ProtocolPath;
  EXPECT_TRUE(act.startsWith(h.registry)) << act.toStdString();
  const ReceptionState& state = TheReceptionState();
  EXPECT_EQ(state.LastStop, ReceptionStop::None) << h.Act().join('\n').toStdString();
  EXPECT_TRUE(state.XmlPackageMode);
  return state.LastStop == ReceptionStop::None && act.startsWith(h.registry) ? 1 : 0;
}

// Makes the demonstration registry's case `record` (from 1) insured in
// another territory; POL_OBL is not part of the record's checksum.
void MoveOutOfRegion(const QString& registry, int record) {
  dbf::DFO_dBHandler t(QDir(registry).filePath("stacion.dbf").toStdString(), false, true, "");
  t.GoTo(record);
  t.PutFieldTextByName("POL_OBL", "4500");
  t.WriteRecord(record);
}

}  // namespace

TEST(PackageRoundTrip, FormedPackagesLoadBackWithTheSameCasesAndSums) {
  QTemporaryDir packages;
  QMap<Population, QStringList> formedRows;
  QMap<Population, QStringList> formedTotals;
  QMap<QString, QString> packageOf;  // the package's folder (insurer label) -> the package
  {
    ReceptionHarness h;
    ASSERT_NO_FATAL_FAILURE(h.CopyDemonstrationRegistry());
    MoveOutOfRegion(h.registry, 4);
    h.Choose(3, 2024, 1);
    h.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
    for (const Population p : {Population::Local, Population::OutOfRegion}) {
      const int repn = TheReceptionState().ReportNumber[p];
      formedRows[p] = Rows(h, CaseRows("m.ocncost"), repn);
      formedTotals[p] = Rows(h, Totals("m.ocncost"), repn);
    }
    QDirIterator it(h.registry, {"*.zip"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo zip(it.next());
      const QString copy = packages.filePath(zip.fileName());
      ASSERT_TRUE(QFile::copy(zip.filePath(), copy));
      packageOf[zip.dir().dirName()] = copy;
    }
  }
  // The registry now has local cases of both regional insurers and one
  // out-of-region case, and claims a sum for each.
  ASSERT_EQ(packageOf.keys(), (QStringList{"2778", "2779", "Иногородние"}));
  ASSERT_EQ(formedTotals[Population::Local].size(), 2);
  ASSERT_EQ(formedRows[Population::OutOfRegion].size(), 1);
  for (const QStringList& totals : formedTotals) {
    for (const QString& total : totals)
      EXPECT_FALSE(total.endsWith("|0.00")) << total.toStdString();
  }

  const struct {
    const char* party;  // kelmo.ini's Who_Detail
    const char* package;
    Population population;
    const char* insurer;  // the formed rows it carries; empty: all of the population
  } rows[] = {{"2778", "2778", Population::Local, "2778"},
              {"2", "2778", Population::Local, "2778"},
              {"2", "2779", Population::Local, "2779"},
              {"2", "Иногородние", Population::OutOfRegion, ""}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("party ") + row.party + ", package " + row.package);
    ReceptionHarness h(RegistryDatabaseFile::Path(), QString(),
                       QStringLiteral("Who_Detail=") + row.party);
    ASSERT_EQ(Receive(h, packageOf[QString::fromUtf8(row.package)]), 1);
    EXPECT_FALSE(QFileInfo::exists(QDir(h.registry).filePath("temp")));
    const int repn = TheReceptionState().ReportNumber[row.population];
    const QString insurer = QString::fromUtf8(row.insurer);
    auto expected = [&](const QStringList& formed) {
      return insurer.isEmpty() ? formed : OfInsurer(formed, insurer);
    };
    ASSERT_FALSE(expected(formedRows[row.population]).isEmpty());
    EXPECT_EQ(Rows(h, CaseRows("m.cost_sf"), repn), expected(formedRows[row.population]));
    EXPECT_EQ(Rows(h, Totals("m.cost_sf"), repn), expected(formedTotals[row.population]));
    // The receiver costs every sheet again on its own reference data: to the
    // kopeck what the formation stored.
    EXPECT_EQ(Rows(h, CaseRows("m.ocncost"), repn), expected(formedRows[row.population]));
  }
}
