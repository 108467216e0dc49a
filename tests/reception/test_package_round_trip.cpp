// The round trip of the exchange: the demonstration DBF registry (both
// passes; IVF cases with the stages of their services and oncology cases,
// established and suspected) formed by the program is split by insurer into
// zip packages, and each package, received again by the program as its
// insurer and as the fund (the out-of-region package by the fund), is
// identified, unpacked and loaded with the same cases, sheets, diagnoses,
// services, IVF stages, oncology data and statuses and sums, and costed
// again to the same kopeck. The parties that form from accepted reports
// form again: each insurer the package it received, which the fund then
// receives, and the fund its out-of-region report, which the institution
// then receives.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>

#include "dbf/table_handler.h"
#include "dbf_table_fixture.h"
#include "domain/record_hash.h"
#include "firebird/fb_query.h"
#include "fund_forming_fixture.h"
#include "reception/loading/registry_dbf_set.h"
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
// carries for it (the oncology pair a case goes in, the sheet's oncology
// status) and the sum it is paid by. The formation's sum is its computed
// cost, which the export writes as SUM_M; a receiver stores SUM_M as the
// sheet's claimed cost, and its own calculation as the computed one.
QString CaseRows(const char* sum) {
  return QStringLiteral(
             "select s.polis, s.idcase, s.nomib, s.family, s.in_stac, s.out_stac, s.stac_diags, "
             "s.rslt, s.ishod, s.podr, coalesce(s.onco_sluch, 0), m.nom_mtl, m.stac_diag, "
             "m.kod_mes, m.startd, m.finish, m.rslt, m.ishod, m.podr, m.profil_bed, "
             "m.mtl_onco_status, cast(cast(coalesce(%1, 0) as numeric(18,2)) as varchar(24)) "
             "from stacion s join mtl m on m.id_ill=s.id_ill where s.repn=:repn "
             "order by s.polis, s.idcase, m.nom_mtl")
      .arg(QLatin1String(sum));
}

// What else the export carries of a case, element by element: the
// diagnoses of every sheet (DS2, DS3), its services (USL, from the
// registry's operations and the sheets' services, which a receiver keeps
// as operations), the IVF stages they make, its referrals (NAPR) and its
// oncology data (ONK_SL with its B_DIAG).
const char* const kCaseElements[] = {
    "select s.polis, s.idcase, m.nom_mtl, d.status, d.diag from diags d join mtl m on "
    "m.id=d.mtl_id join stacion s on s.id_ill=m.id_ill where s.repn=:repn "
    "order by s.polis, s.idcase, m.nom_mtl, d.status, d.diag",
    "select s.polis, s.idcase, o.nom_mtl, o.uslug, o.anaesthes, o.date_oper from operat o "
    "join stacion s on s.id_ill=o.id_ill where s.repn=:repn "
    "union all select s.polis, s.idcase, u.nom_mtl, u.uslug, 0, u.dokaz from mtlusl u "
    "join stacion s on s.id_ill=u.id_ill where s.repn=:repn order by 1, 2, 3, 4",
    "select s.polis, s.idcase, (select e.eco_stages_out from get_eco_info(s.id_ill) e) "
    "from stacion s where s.repn=:repn order by s.polis, s.idcase",
    "select s.polis, s.idcase, d.nom_mtl, d.dir_type, d.date_dir from onco_direct d "
    "join stacion s on s.id_ill=d.id_ill where s.repn=:repn order by s.polis, s.idcase",
    "select s.polis, s.idcase, s.onco_sluch, onc.nom_mtl, onc.id_cause, onc.id_stage, "
    "onc.id_tumor, onc.id_nodus, onc.id_metas, onc.dist_metas, g.diag_type, g.id_g_s, "
    "g.id_g_t, g.rec_rslt, g.diag_date from oncology onc join stacion s on s.id_ill=onc.id_ill "
    "left join onco_diagnostic g on g.id_onco=onc.id_onco where s.repn=:repn "
    "order by s.polis, s.idcase, onc.nom_mtl, g.diag_type"};

// Every sheet of the report with what its oncology status is made of: the
// insurer, the case, the sheet, its main diagnosis, DS_ONK, whether an oncology record
// names it, and the status.
QStringList OncologyStatuses(ReceptionHarness& h, int repn) {
  return Rows(h,
              "select s.polis, s.idcase, m.nom_mtl, m.stac_diag, coalesce(m.ds_onk, 0), "
              "iif(exists(select 1 from oncology o where o.id_ill=m.id_ill and "
              "o.nom_mtl=m.nom_mtl), 1, 0), m.mtl_onco_status from stacion s "
              "join mtl m on m.id_ill=s.id_ill where s.repn=:repn order by s.idcase, m.nom_mtl",
              repn);
}

// The act of the last run names no oncology case as a case of another kind.
void ExpectNoOncologyFileSanction(ReceptionHarness& h) {
  for (const QString& line : h.Act())
    EXPECT_FALSE(line.contains("не относящийся к онкологии") ||
                 line.contains("Случай с данными по онкологии указан в файле с HM"))
        << line.toStdString();
}

QString Totals(const char* sum) {
  return QStringLiteral(
             "select s.polis, count(distinct s.id_ill), "
             "cast(cast(sum(coalesce(%1, 0)) as numeric(18,2)) as varchar(24)) from stacion s join "
             "mtl m on "
             "m.id_ill=s.id_ill where s.repn=:repn group by s.polis order by s.polis")
      .arg(QLatin1String(sum));
}

// A list of rows as text, one row a line, so that a difference reads.
std::string Text(const QStringList& rows) {
  return rows.join('\n').toStdString();
}

QStringList OfInsurer(const QStringList& rows, const QString& polis) {
  return rows.filter(QRegularExpression("^" + polis + "\\|"));
}

// Receives the package `zip` in the harness's registry folder: 1 when the
// run went through, 0 when it stopped.
int Receive(ReceptionHarness& h, const QString& zip, int payIndex = 0) {
  EXPECT_TRUE(QFile::copy(zip, QDir(h.registry).filePath(QFileInfo(zip).fileName())));
  h.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data-file choice
  h.Choose(3, 2024, 0, payIndex);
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

// Sets text fields of the record `record` (from 1) of a table of the
// registry folder.
void SetFields(ReceptionHarness& h, const char* table, int record,
               std::initializer_list<std::pair<const char*, const char*>> fields) {
  dbf::DFO_dBHandler t(QDir(h.registry).filePath(table).toStdString(), false, true, "");
  t.GoTo(record);
  for (const auto& [name, text] : fields) t.PutFieldTextByName(name, text);
  t.WriteRecord(record);
}

// Makes the demonstration registry's case `id` (its record in stacion.dbf)
// insured in another territory, by an insurer of that territory the
// registry database knows, with the record's checksum made again from the
// case's policy number and admission day.
void MoveCaseOutOfRegion(ReceptionHarness& h, int id, const char* number, const QDate& in) {
  QStringEncoder encode("windows-1251");
  const QString hash =
      Md5Hex(encode(HashFieldText(qlonglong(id)) + "450001" + "4501" + number + HashFieldText(in)));
  SetFields(h, "stacion.dbf", id,
            {{"POL_OBL", "4500"}, {"POLIS", "4501"}, {"HASH", hash.toLatin1().constData()}});
}

void AddInsurerOfAnotherTerritory(ReceptionHarness& h) {
  FbQuery q(h.W().ibdb);
  q.setSql(
      "update or insert into SMO (O_COD, O_TERR, SMOCOD, TERR_OKATO, NAME) values (4501, '4500', "
      "'50001', '50000', 'Страховая компания другой области') matching (O_COD)");
  q.ExecSQL();
}

// A table of the registry's DBF set, with all its fields.
void WriteRegistryTable(const QString& folder, const char* file,
                        const std::vector<QVariantMap>& rows) {
  std::vector<FieldSpec> fields;
  for (const DbfFieldSpec& f : RegistryTableFields(QString::fromLatin1(file)))
    fields.push_back({f.Name, f.Type, f.Width, f.Decimals});
  BuildTable(folder, QString::fromLatin1(file), fields, rows);
}

// The registry's cases made into what the exchange must carry (the records
// of mtl.dbf: 1 case 1, 2 case 2, 3 and 4 the two sheets of case 3, 5 case
// 4; cases 3 and 4 are out-of-region ones):
// - case 1 (insurer 2778) and case 4 (out of region): IVF cases, the stages
//   recorded on their sheets' services (1 and 2; 6), whose codes name those
//   stages in the registry database;
// - case 2 (insurer 2779): an established cancer, C50.1 with its oncology
//   record, priced by a group of its own;
// - case 3 (out of region): its first sheet has an oncology record without
//   a malignant diagnosis, its second a suspicion (DS_ONK 1, with a
//   referral) of a non-cancer diagnosis.
// The sheets of an established case give the character of the disease and
// their oncology records the consilium.
void MakeIvfAndOncologyCases(ReceptionHarness& h) {
  AddInsurerOfAnotherTerritory(h);
  MoveCaseOutOfRegion(h, 3, "4597000000000033", QDate(2024, 3, 12));
  MoveCaseOutOfRegion(h, 4, "4597000000000044", QDate(2024, 3, 20));
  WriteRegistryTable(h.registry, "mtlusl.dbf",
                     {{{"ID", 1},
                       {"NOM_MTL", 1},
                       {"DOKAZ", QDate(2024, 3, 2)},
                       {"USLUG", "ECO01"},
                       {"KOLVO", 1},
                       {"STAGE", 1}},
                      {{"ID", 1},
                       {"NOM_MTL", 1},
                       {"DOKAZ", QDate(2024, 3, 6)},
                       {"USLUG", "ECO02"},
                       {"KOLVO", 1},
                       {"STAGE", 2}},
                      {{"ID", 4},
                       {"NOM_MTL", 1},
                       {"DOKAZ", QDate(2024, 3, 21)},
                       {"USLUG", "ECO06"},
                       {"KOLVO", 1},
                       {"STAGE", 6}}});

  SetFields(h, "stacion.dbf", 2, {{"STAC_DIAG", "C50.1"}, {"KOD_MES", "3190101"}});
  SetFields(h, "mtl.dbf", 2, {{"STAC_DIAG", "C50.1"}, {"KOD_MES", "3190101"}, {"CHARACTER", "1"}});
  SetFields(h, "mtl.dbf", 3, {{"CHARACTER", "1"}});
  SetFields(h, "mtl.dbf", 4, {{"DS_ONK", "1"}});
  QVariantMap record{{"NOM_MTL", 1},  {"ID_CAUSE", 1}, {"ID_STAGE", 5},  {"ID_TUMOR", 10},
                     {"ID_NODUS", 1}, {"ID_METAS", 1}, {"DIST_METAS", 0}};
  QVariantMap ofCase2 = record, ofCase3 = record;
  ofCase2.insert({{"ID", 2}, {"ID_ONCO", 1}});
  ofCase3.insert({{"ID", 3}, {"ID_ONCO", 2}});
  WriteRegistryTable(h.registry, "oncology.dbf", {ofCase2, ofCase3});
  std::vector<QVariantMap> diagnostics, consilia;
  for (const int onco : {1, 2}) {
    diagnostics.push_back({{"ID_ONCO", onco},
                           {"DIAG_DATE", QDate(2024, 3, 5)},
                           {"DIAG_TYPE", 1},
                           {"REC_RSLT", 1},
                           {"ID_G_S", 1},
                           {"ID_G_T", 1}});
    consilia.push_back({{"ID_ONCO", onco}, {"PR_CONS", 1}, {"DT_CONS", QDate(2024, 3, 6)}});
  }
  WriteRegistryTable(h.registry, "onco_diagnostic.dbf", diagnostics);
  WriteRegistryTable(h.registry, "consilium.dbf", consilia);
  WriteRegistryTable(
      h.registry, "onco_direction.dbf",
      {{{"ID", 3}, {"NOM_MTL", 2}, {"DIR_TYPE", 1}, {"DATE_DIR", QDate(2024, 3, 18)}}});

  for (const char* sql :
       {"update or insert into MKB (CODE, NAME, OMS) values ('C50.1', 'ЗНО молочной железы', 1) "
        "matching (CODE)",
        "insert into MES (KOD, NAME, TIP_STAC, NOZOLOG, KD, DATEFROM, SROK, VOZ, UR_G, UR_R, "
        "UR_K) values ('3190101', 'ЗНО молочной железы', 1, 'C50-C50', 10, '2020-01-01', 10, "
        "'0', '+', '+', '+')",
        "insert into SPR_KSG (ID, KSG_ID, NAME, TS, OPLAT, OVSHORT, OVLONG, IS_HIR_KSG, DBEG) "
        "values (90, 'st19.034', 'ЗНО молочной железы', 1, 1, 0, 0, 0, '2019-01-01')",
        "insert into SPR_KSG_GROUP (ID, KSG_ID, TS, MKB, DBEG) "
        "values (90, 'st19.034', 1, 'C50-C50', '2019-01-01')",
        "insert into SPR_KSG_COST (ID, KSG, TS, R_UR, G_UR, K_UR, N_UR, F_UR, DBEG) "
        "values (90, 'st19.034', 1, 31017.25, 34118.98, 37220.70, 37220.70, 40322.43, "
        "'2019-01-01')",
        "insert into SPR_ECO_STAGE (USLUG, STAGE, DATEBEG) values ('ECO01', 1, '2019-01-01')",
        "insert into SPR_ECO_STAGE (USLUG, STAGE, DATEBEG) values ('ECO02', 2, '2019-01-01')",
        "insert into SPR_ECO_STAGE (USLUG, STAGE, DATEBEG) values ('ECO06', 6, '2019-01-01')"}) {
    FbQuery q(h.W().ibdb);
    q.setSql(QString::fromUtf8(sql));
    q.ExecSQL();
  }
}

// The packages a formation wrote below the harness's registry folder,
// copied into `packages` (a package of a name copied before into a folder
// of its own): the package's folder (the insurer's label) -> the copy.
QMap<QString, QString> CopyPackages(const ReceptionHarness& h, const QTemporaryDir& packages) {
  QMap<QString, QString> packageOf;
  QDirIterator it(h.registry, {"*.zip"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo zip(it.next());
    QString copy = packages.filePath(zip.fileName());
    for (int n = 1; QFileInfo::exists(copy); ++n)
      copy = packages.filePath(QString::number(n) + "/" + zip.fileName());
    EXPECT_TRUE(QDir().mkpath(QFileInfo(copy).path()));
    EXPECT_TRUE(QFile::copy(zip.filePath(), copy));
    packageOf[zip.dir().dirName()] = copy;
  }
  return packageOf;
}

// The party `party` (kelmo.ini's Who_Detail) forms the report `repn` its
// marks accept (March 2024, institution 1), and `check` looks at its act;
// its one package is copied into `packages` and its path returned (empty
// when there is none).
QString FormAs(const QString& party, int repn, const QTemporaryDir& packages,
               const std::function<void(ReceptionHarness&)>& check) {
  ReceptionHarness former(RegistryDatabaseFile::Path(), QString(),
                          QStringLiteral("Who_Detail=") + party);
  FundAcceptsOnly(former, {repn});
  former.Choose(3, 2024, 1);
  former.SelectLpu(1);
  former.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data-file choice
  former.Press();
  EXPECT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << Text(former.Act());
  check(former);
  const QMap<QString, QString> formed = CopyPackages(former, packages);
  EXPECT_EQ(formed.size(), 1) << Text(former.Act());
  // The parties share this test's database: the marks that accepted the
  // report for its formation go, or later receptions would take its cases
  // for cases paid already.
  FundAcceptsOnly(former, {});
  return formed.size() == 1 ? formed.first() : QString();
}

}  // namespace

TEST(PackageRoundTrip, FormedPackagesLoadBackWithTheSameCasesAndSums) {
  QTemporaryDir packages;
  QMap<Population, QStringList> formedRows;
  QMap<Population, QStringList> formedTotals;
  QMap<Population, QStringList> formedElements;
  QMap<Population, QStringList> formedStatuses;
  QMap<QString, QString> packageOf;  // the package's folder (insurer label) -> the package
  {
    ReceptionHarness h;
    ASSERT_NO_FATAL_FAILURE(h.CopyDemonstrationRegistry());
    MakeIvfAndOncologyCases(h);
    h.Choose(3, 2024, 1);
    h.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << Text(h.Act());
    ExpectNoOncologyFileSanction(h);
    for (const Population p : {Population::Local, Population::OutOfRegion}) {
      const int repn = TheReceptionState().ReportNumber[p];
      formedRows[p] = Rows(h, CaseRows("m.ocncost"), repn);
      formedTotals[p] = Rows(h, Totals("m.ocncost"), repn);
      for (const char* sql : kCaseElements) formedElements[p] += Rows(h, sql, repn);
      formedStatuses[p] = OncologyStatuses(h, repn);
    }
    packageOf = CopyPackages(h, packages);
  }
  // The registry now has local cases of both regional insurers and two
  // out-of-region cases, and claims a sum for each.
  ASSERT_EQ(packageOf.keys(), (QStringList{"2778", "2779", "Иногородние"}));
  ASSERT_EQ(formedTotals[Population::Local].size(), 2);
  ASSERT_EQ(formedRows[Population::OutOfRegion].size(), 3);
  for (const QStringList& totals : formedTotals) {
    for (const QString& total : totals)
      EXPECT_FALSE(total.endsWith("|0.00")) << total.toStdString();
  }
  // The IVF stages the formation priced, from its sheets' services.
  EXPECT_TRUE(formedElements[Population::Local].contains("2778|1|12"));
  EXPECT_TRUE(formedElements[Population::OutOfRegion].contains("4501|4|6"));
  // The oncology status of each sheet on the DBF road (insurer, case,
  // sheet, main diagnosis, DS_ONK, an oncology record, the status): an
  // ordinary case, C50.1, an oncology record without a malignant diagnosis,
  // DS_ONK 1 with a non-cancer diagnosis, an ordinary case. Every package
  // that carries them gives its receiver the same.
  EXPECT_EQ(Text(formedStatuses[Population::Local]),
            Text({"2778|1|1|I10|0|0|0", "2779|2|1|C50.1|0|1|1"}));
  EXPECT_EQ(Text(formedStatuses[Population::OutOfRegion]),
            Text({"4501|3|1|K80.1|0|1|1", "4501|3|2|K80.1|1|0|2", "4501|4|1|I10|0|0|0"}));

  // Each row receives a package as its party; a row that forms then forms,
  // as the same party, the report it received (the fund and the insurers
  // form from the reports their marks accept), and a later row receives
  // that package. Each formation carries an IVF case or an oncology case:
  // 2778 the IVF case 1, 2779 the cancer case 2, the fund the oncology
  // case 3 and the IVF case 4.
  const struct {
    const char* party;  // kelmo.ini's Who_Detail
    const char* package;
    Population population;
    const char* insurer;  // the formed rows it carries; empty: all of the population
    const char* forms;    // the name of the package it forms then, or null
  } rows[] = {{"2778", "2778", Population::Local, "2778", "formed by 2778"},
              {"2", "2778", Population::Local, "2778", nullptr},
              {"2779", "2779", Population::Local, "2779", "formed by 2779"},
              {"2", "2779", Population::Local, "2779", nullptr},
              {"2", "Иногородние", Population::OutOfRegion, "", "formed by the fund"},
              {"2", "formed by 2778", Population::Local, "2778", nullptr},
              {"2", "formed by 2779", Population::Local, "2779", nullptr},
              {"1", "formed by the fund", Population::OutOfRegion, "", nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("party ") + row.party + ", package " + row.package);
    const QString party = QStringLiteral("Who_Detail=") + row.party;
    int repn = 0;
    {
      ReceptionHarness h(RegistryDatabaseFile::Path(), QString(), party);
      ASSERT_TRUE(packageOf.contains(QString::fromUtf8(row.package)));
      ASSERT_EQ(Receive(h, packageOf[QString::fromUtf8(row.package)]), 1);
      EXPECT_FALSE(QFileInfo::exists(QDir(h.registry).filePath("temp")));
      ExpectNoOncologyFileSanction(h);
      repn = TheReceptionState().ReportNumber[row.population];
      const QString insurer = QString::fromUtf8(row.insurer);
      auto expected = [&](const QStringList& formed) {
        return insurer.isEmpty() ? formed : OfInsurer(formed, insurer);
      };
      ASSERT_FALSE(expected(formedRows[row.population]).isEmpty());
      EXPECT_EQ(Text(Rows(h, CaseRows("m.cost_sf"), repn)),
                Text(expected(formedRows[row.population])));
      EXPECT_EQ(Text(Rows(h, Totals("m.cost_sf"), repn)),
                Text(expected(formedTotals[row.population])));
      // The receiver costs every sheet again on its own reference data: to
      // the kopeck what the formation stored, the IVF cases too.
      EXPECT_EQ(Text(Rows(h, CaseRows("m.ocncost"), repn)),
                Text(expected(formedRows[row.population])));
      QStringList elements;
      for (const char* sql : kCaseElements) elements += Rows(h, sql, repn);
      EXPECT_EQ(Text(elements), Text(expected(formedElements[row.population])));
      EXPECT_EQ(Text(OncologyStatuses(h, repn)), Text(expected(formedStatuses[row.population])));
    }
    if (!row.forms) continue;
    const QString formed =
        FormAs(QString::fromUtf8(row.party), repn, packages, ExpectNoOncologyFileSanction);
    ASSERT_FALSE(formed.isEmpty());
    packageOf[QString::fromUtf8(row.forms)] = formed;
  }
}

// A high-tech case of a DBF registry, formed in the payment kind "ВМП",
// comes back from its T package to the insurer and to the fund.
TEST(PackageRoundTrip, HighTechCaseLoadsBackFromItsPackage) {
  constexpr int kVmp = 5;  // the payment list's "ВМП"
  QTemporaryDir packages;
  QStringList formedRows, formedElements;
  QString package;
  {
    ReceptionHarness h;
    ASSERT_NO_FATAL_FAILURE(h.CopyDemonstrationRegistry());
    for (const char* table : {"stacion.dbf", "mtl.dbf"}) {
      dbf::DFO_dBHandler t(QDir(h.registry).filePath(table).toStdString(), false, true, "");
      t.GoTo(1);
      t.PutFieldTextByName("STAC_DIAG", "C50.1");
      t.PutFieldTextByName("KOD_MES", "1200001");
      if (QLatin1String(table) == QLatin1String("stacion.dbf")) {
        // The coupon of high-tech care.
        t.PutFieldTextByName("TAL_NUM", "45.0001.00001.001");
        t.PutFieldTextByName("TAL_D", "20.02.2024");
        t.PutFieldTextByName("TAL_P", "01.03.2024");
      } else {
        t.PutFieldTextByName("OPLAT", "6");
        t.PutFieldTextByName("VMP_MET", "5");
        t.PutFieldTextByName("ACCOMP1", "");
        // An established cancer gives the character of the disease.
        t.PutFieldTextByName("CHARACTER", "1");
      }
      t.WriteRecord(1);
    }
    dbfsql::InsertRows(h.registry, "operat.dbf",
                       {{{"ID", 1},
                         {"OPERATION", 2},
                         {"ANAESTHES", 1},
                         {"DATA_OPER", QDate(2024, 3, 4)},
                         {"TIME_OPER", "09:30"},
                         {"FIO", "ХИРУРГОВ Х.Х."},
                         {"USLUG", "A16.20.032"}}});
    FbQuery mkb(h.W().ibdb);
    mkb.setSql(
        "update or insert into MKB (CODE, NAME, OMS) values ('C50.1', "
        "'ЗНО молочной железы', 1) matching (CODE)");
    mkb.ExecSQL();
    h.Choose(3, 2024, 1, kVmp);
    h.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << Text(h.Act());
    const int repn = TheReceptionState().ReportNumber[Population::Local];
    formedRows = Rows(h, CaseRows("m.ocncost"), repn);
    for (const char* sql : kCaseElements) formedElements += Rows(h, sql, repn);
    QDirIterator it(h.registry, {"*.zip"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    const QFileInfo zip(it.next());
    EXPECT_FALSE(it.hasNext());
    package = packages.filePath(zip.fileName());
    ASSERT_TRUE(QFile::copy(zip.filePath(), package));
  }
  for (const char* party : {"2778", "2"}) {
    SCOPED_TRACE(std::string("party ") + party);
    ReceptionHarness h(RegistryDatabaseFile::Path(), QString(),
                       QStringLiteral("Who_Detail=") + party);
    ASSERT_EQ(Receive(h, package, kVmp), 1);
    const int repn = TheReceptionState().ReportNumber[Population::Local];
    EXPECT_EQ(Text(Rows(h, CaseRows("m.cost_sf"), repn)), Text(formedRows));
    EXPECT_EQ(Text(Rows(h, CaseRows("m.ocncost"), repn)), Text(formedRows));
    QStringList elements;
    for (const char* sql : kCaseElements) elements += Rows(h, sql, repn);
    EXPECT_EQ(Text(elements), Text(formedElements));
  }
}

// The first reception as a newcomer walks it: the regional hospital's
// demonstration registry received, then formed, and insurer 2778 receiving
// its package in the same database finds its sums equal to its calculation.
TEST(PackageRoundTrip, DemonstrationInsurerFindsItsPackagesSumsEqual) {
  QTemporaryDir packages;
  QString package2778;
  {
    ReceptionHarness h;
    ASSERT_NO_FATAL_FAILURE(h.CopyDemonstrationRegistry());
    h.Choose(3, 2024, 0);
    h.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << Text(h.Act());
    h.Choose(3, 2024, 1);
    h.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << Text(h.Act());
    QDirIterator it(h.registry + "/ОМС_март2024/2778", {"*.zip"}, QDir::Files);
    ASSERT_TRUE(it.hasNext());
    const QFileInfo zip(it.next());
    package2778 = packages.filePath(zip.fileName());
    ASSERT_TRUE(QFile::copy(zip.filePath(), package2778));
  }
  ReceptionHarness insurer(RegistryDatabaseFile::Path(), QString(), "Who_Detail=2778");
  ASSERT_EQ(Receive(insurer, package2778), 1);
  const QStringList act = insurer.Act();
  EXPECT_TRUE(act.contains("      Сумма по расчетам: 71476.56 р.")) << Text(act);
  EXPECT_TRUE(act.contains("Суммы предоставленные ЛПУ и посчитанные ТФ ОМС сошлись.")) << Text(act);
}

namespace {

// The demonstration registry with the hospital's own codes of the result of
// the stay (ISHOD_LECE: 1 discharged, 2 transferred, 5 died) and of the
// outcome of treatment (RES_LECEN and RES_LECHEN: 1 recovery, 2
// improvement, 3 without change, 4 worsening), in the federal lists of the
// reference tables RESULT_FED and ISHOD_FED as 1xx for round-the-clock care:
// - case 1 (insurer 2778): a recovery, as the demonstration registry has it;
// - case 2 (insurer 2779): transferred to another hospital after two days;
// - case 3 (out of region): without change in therapy, then dies after its
//   operation in surgery;
// - case 4 (insurer 2779): a recovery.
// The reference tables also hold a day hospital's codes (2xx) for the same
// hospital codes, which a round-the-clock registry does not take; every
// group of costs takes a short stay as interrupted only by its result
// (OVSHORT 1), so that a transfer after two days is costed as interrupted
// only when the costs read its federal result.
void GiveHospitalCodes(ReceptionHarness& h) {
  AddInsurerOfAnotherTerritory(h);
  MoveCaseOutOfRegion(h, 3, "4597000000000033", QDate(2024, 3, 12));
  SetFields(
      h, "stacion.dbf", 2,
      {{"OUT_STAC", "20240306"}, {"DZ", "20240306"}, {"RES_LECEN", "2"}, {"ISHOD_LECE", "2"}});
  SetFields(h, "mtl.dbf", 2, {{"END", "20240306"}, {"RES_LECHEN", "2"}, {"ISHOD_LECE", "2"}});
  SetFields(h, "stacion.dbf", 3, {{"RES_LECEN", "4"}, {"ISHOD_LECE", "5"}});
  SetFields(h, "mtl.dbf", 3, {{"RES_LECHEN", "3"}, {"ISHOD_LECE", "1"}});
  SetFields(h, "mtl.dbf", 4, {{"RES_LECHEN", "4"}, {"ISHOD_LECE", "5"}});
  for (const char* sql :
       {"insert into RESULT_FED (IDRMP, OLD_RESULT, NAME, DATEBEG) values (201, 1, 'Выписан', "
        "'2011-01-01')",
        "insert into RESULT_FED (IDRMP, OLD_RESULT, NAME, DATEBEG) values (202, 2, 'Переведён в "
        "другую МО', '2011-01-01')",
        "insert into ISHOD_FED (IDIZ, OLD_ID, NAME, DATEBEG) values (201, 1, 'Выздоровление', "
        "'2011-01-01')",
        "update SPR_KSG set OVSHORT = 1"}) {
    FbQuery q(h.W().ibdb);
    q.setSql(QString::fromUtf8(sql));
    q.ExecSQL();
  }
}

// Every sheet of a report: the case's hospital codes of the outcome and the
// result and their federal codes, the sheet's the same way, its cost and
// whether the costs took it as an interrupted stay.
const char* const kCodeRows =
    "select s.polis, s.idcase, m.nom_mtl, s.sres_lechen, s.sishod_lece, s.ishod, s.rslt, "
    "m.res_lechen, m.ishod_lece, m.ishod, m.rslt, "
    "cast(cast(coalesce(m.ocncost, 0) as numeric(18,2)) as varchar(24)), "
    "trim(iif(m.calc_comment containing 'interrupted', 'interrupted', '')) "
    "from stacion s join mtl m on m.id_ill=s.id_ill where s.repn=:repn "
    "order by s.polis, s.idcase, m.nom_mtl";

// The rows without their cost (column 11), which the costs give.
QStringList WithoutCost(const QStringList& rows) {
  QStringList out;
  for (const QString& row : rows) {
    QStringList values = row.split('|');
    values.removeAt(11);
    out << values.join('|');
  }
  return out;
}

// The act of the last run finds no result or outcome missing.
void ExpectNoMissingResultOrOutcome(ReceptionHarness& h) {
  for (const QString& line : h.Act())
    EXPECT_FALSE(line.contains("Отс.рез.леч.в МТЛ.") || line.contains("Отс.исх.леч.в МТЛ.") ||
                 line.contains("не имеет федерального кода"))
        << line.toStdString();
}

// The hospital forms the demonstration registry as `give` makes it, and
// `check` looks at the formation; its report numbers are returned, its
// packages copied into `packages` (the package's folder -> the copy).
PerPopulation<int> HospitalForms(const std::function<void(ReceptionHarness&)>& give,
                                 const QTemporaryDir& packages, QMap<QString, QString>& packageOf,
                                 const std::function<void(ReceptionHarness&)>& check) {
  ReceptionHarness h;
  EXPECT_NO_FATAL_FAILURE(h.CopyDemonstrationRegistry());
  give(h);
  h.Choose(3, 2024, 1);
  h.Press();
  EXPECT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << Text(h.Act());
  const PerPopulation<int> repn = TheReceptionState().ReportNumber;
  check(h);
  packageOf = CopyPackages(h, packages);
  return repn;
}

// The party `party` (kelmo.ini's Who_Detail) receives the package `zip`,
// and `check` looks at the reception: it went through.
void ReceiveAs(const char* party, const QString& zip,
               const std::function<void(ReceptionHarness&)>& check) {
  ASSERT_FALSE(zip.isEmpty());
  ReceptionHarness h(RegistryDatabaseFile::Path(), QString(),
                     QStringLiteral("Who_Detail=") + party);
  ASSERT_EQ(Receive(h, zip), 1);
  check(h);
}

}  // namespace

// A DBF registry carries the hospital's own codes of the result and the
// outcome of treatment; its packages carry the federal codes of them, which
// every receiver reads back into the hospital's. The registry is formed by
// the hospital, and its reports again by the fund (the out-of-region case)
// and by insurer 2779; the hospital receives both of theirs, and insurer
// 2779 the hospital's package. Each receiver gets every case's and sheet's
// codes as the registry gave them, finds none missing, and costs each sheet
// as the DBF road did, the transfer after two days as an interrupted stay.
TEST(PackageRoundTrip, HospitalCodesOfResultAndOutcomeComeBackFromEveryPackage) {
  QTemporaryDir packages;
  QMap<Population, QStringList> formed;
  QMap<QString, QString> packageOf;
  const PerPopulation<int> repn =
      HospitalForms(GiveHospitalCodes, packages, packageOf, [&](ReceptionHarness& h) {
        ExpectNoMissingResultOrOutcome(h);
        for (const Population p : {Population::Local, Population::OutOfRegion})
          formed[p] = Rows(h, kCodeRows, TheReceptionState().ReportNumber[p]);
      });
  ASSERT_EQ(packageOf.keys(), (QStringList{"2778", "2779", "Иногородние"}));
  // The DBF road: the hospital's codes as the registry gave them, their
  // federal codes of round-the-clock care, and the transfer interrupted.
  EXPECT_EQ(
      Text(WithoutCost(formed[Population::Local])),
      Text({"2778|1|1|1|1|101|101|1|1|101|101|", "2779|2|1|2|2|102|102|2|2|102|102|interrupted",
            "2779|4|1|1|1|101|101|1|1|101|101|"}));
  EXPECT_EQ(Text(WithoutCost(formed[Population::OutOfRegion])),
            Text({"4501|3|1|4|5|104|105|3|1|103|101|", "4501|3|2|4|5|104|105|4|5|104|105|"}));

  packageOf["by the fund"] =
      FormAs("2", repn[Population::OutOfRegion], packages, ExpectNoMissingResultOrOutcome);
  packageOf["by 2779"] =
      FormAs("2779", repn[Population::Local], packages, ExpectNoMissingResultOrOutcome);
  const struct {
    const char* party;  // kelmo.ini's Who_Detail
    const char* package;
    Population population;
    const char* insurer;  // the formed rows it carries; empty: all of the population
  } rows[] = {{"2779", "2779", Population::Local, "2779"},
              {"1", "by the fund", Population::OutOfRegion, ""},
              {"1", "by 2779", Population::Local, "2779"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("party ") + row.party + ", package " + row.package);
    ReceiveAs(row.party, packageOf.value(QString::fromUtf8(row.package)), [&](ReceptionHarness& h) {
      ExpectNoMissingResultOrOutcome(h);
      const QString insurer = QString::fromUtf8(row.insurer);
      const QStringList expected =
          insurer.isEmpty() ? formed[row.population] : OfInsurer(formed[row.population], insurer);
      ASSERT_FALSE(expected.isEmpty());
      EXPECT_EQ(Text(Rows(h, kCodeRows, TheReceptionState().ReportNumber[row.population])),
                Text(expected));
    });
  }
}

namespace {

// The demonstration registry with hospital codes some of which have no
// federal counterpart, and a case the checks refuse:
// - case 1 (insurer 2778): a result (ISHOD_LECE 7) without a federal code,
//   which the checks sanction;
// - case 2 (insurer 2779): dies (ISHOD_LECE 5, federal 105), an outcome
//   (RES_LECEN and RES_LECHEN 6) without a federal code;
// - case 3 (out of region): a result without a federal code on the case and
//   its first sheet, not on its last: the checks refuse the case;
// - case 4 (out of region): dies as case 2 does.
void GiveCodesWithoutCounterpart(ReceptionHarness& h) {
  AddInsurerOfAnotherTerritory(h);
  MoveCaseOutOfRegion(h, 3, "4597000000000033", QDate(2024, 3, 12));
  MoveCaseOutOfRegion(h, 4, "4597000000000044", QDate(2024, 3, 20));
  SetFields(h, "stacion.dbf", 1, {{"ISHOD_LECE", "7"}});
  SetFields(h, "mtl.dbf", 1, {{"ISHOD_LECE", "7"}});
  for (const int id : {2, 4}) {
    SetFields(h, "stacion.dbf", id, {{"RES_LECEN", "6"}, {"ISHOD_LECE", "5"}});
    SetFields(h, "mtl.dbf", id == 2 ? 2 : 5, {{"RES_LECHEN", "6"}, {"ISHOD_LECE", "5"}});
  }
  SetFields(h, "stacion.dbf", 3, {{"ISHOD_LECE", "7"}});
  SetFields(h, "mtl.dbf", 3, {{"ISHOD_LECE", "7"}});
}

// The act's lines on cases whose result (RSLT) a package carries empty,
// each as "<case id>/<sheet or 0>: <why>; <what the package leaves
// empty>", the days left out.
QStringList CarriedEmpty(const QStringList& act) {
  static const QRegularExpression line(
      "^Случай ID=(\\d+) \\([^)]*\\)(?:, лист (\\d+))?: (.+), в пакете (RSLT не заполнен|RSLT "
      "и ISHOD не заполнены)\\.$");
  static const QRegularExpression day(" на \\d\\d\\.\\d\\d\\.\\d{4}");
  QStringList found;
  for (const QString& text : act.filter(", в пакете RSLT")) {
    const QRegularExpressionMatch m = line.match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    found << m.captured(1) + "/" + (m.captured(2).isEmpty() ? "0" : m.captured(2)) + ": " +
                 m.captured(3).remove(day) + "; " +
                 (m.captured(4).contains("ISHOD") ? "RSLT ISHOD" : "RSLT");
  }
  return found;
}

// The result and the outcome of every case and sheet of a report: of the
// case its federal codes and the hospital's, then of the sheet; "-" for
// none.
const char* const kPairRows =
    "select s.idcase, m.nom_mtl, coalesce(s.rslt, '-'), coalesce(s.ishod, '-'), "
    "coalesce(s.sishod_lece, '-'), coalesce(s.sres_lechen, '-'), coalesce(m.rslt, '-'), "
    "coalesce(m.ishod, '-'), coalesce(m.ishod_lece, '-'), coalesce(m.res_lechen, '-') "
    "from stacion s join mtl m on m.id_ill=s.id_ill where s.repn=:repn "
    "order by s.idcase, m.nom_mtl";

}  // namespace

// A package carries a case's result of treatment (RSLT) only beside its
// outcome (ISHOD), and the outcome whenever it has a federal code: a
// hospital code of the result without a federal counterpart empties the
// RSLT alone, one of the outcome empties both, so that every receiver loads
// the whole package, keeps every outcome carried and finds the missing
// result and outcome on that case alone. The registry is formed by the
// hospital, and its reports again by the fund (the out-of-region case) and
// by each insurer; each package is received by its addressee, and insurer
// 2778 forms again the report it received, which the fund receives. Each
// formation's act names the cases and sheets its packages carry so, with
// no reason that is false of them, and not the case the checks refused,
// which no package carries.
TEST(PackageRoundTrip, ACodeWithoutFederalCounterpartEmptiesOnlyWhatItMust) {
  QTemporaryDir packages;
  QMap<QString, QString> packageOf;
  const QString noResult = QStringLiteral("ISHOD_LECE 7 не имеет федерального кода RSLT; RSLT");
  const PerPopulation<int> repn =
      HospitalForms(GiveCodesWithoutCounterpart, packages, packageOf, [&](ReceptionHarness& h) {
        EXPECT_EQ(Text(CarriedEmpty(h.Act())),
                  Text({"1/0: " + noResult, "1/1: " + noResult,
                        "2/0: RES_LECEN 6 не имеет федерального кода ISHOD; RSLT ISHOD",
                        "2/1: RES_LECHEN 6 не имеет федерального кода ISHOD; RSLT ISHOD",
                        "4/0: RES_LECEN 6 не имеет федерального кода ISHOD; RSLT ISHOD",
                        "4/1: RES_LECHEN 6 не имеет федерального кода ISHOD; RSLT ISHOD"}));
        // The refused case is gone; the costs read the federal result
        // found for a death.
        const PerPopulation<int>& formed = TheReceptionState().ReportNumber;
        EXPECT_EQ(Text(Rows(h, kPairRows, formed[Population::Local])),
                  Text({"1|1|-|101|7|1|-|101|7|1", "2|1|105|-|5|6|105|-|5|6"}));
        EXPECT_EQ(Text(Rows(h, kPairRows, formed[Population::OutOfRegion])),
                  Text({"4|1|105|-|5|6|105|-|5|6"}));
      });
  ASSERT_EQ(packageOf.keys(), (QStringList{"2778", "2779", "Иногородние"}));

  const auto names = [](const QStringList& expected) {
    return [expected](ReceptionHarness& former) {
      EXPECT_EQ(Text(CarriedEmpty(former.Act())), Text(expected));
    };
  };
  packageOf["by the fund"] =
      FormAs("2", repn[Population::OutOfRegion], packages,
             names({"4/0: RES_LECEN 6 не имеет федерального кода ISHOD; RSLT ISHOD",
                    "4/1: RES_LECHEN 6 не имеет федерального кода ISHOD; RSLT ISHOD"}));
  packageOf["by 2778"] = FormAs("2778", repn[Population::Local], packages,
                                names({"1/0: " + noResult, "1/1: " + noResult}));
  packageOf["by 2779"] =
      FormAs("2779", repn[Population::Local], packages,
             names({"2/0: RES_LECEN 6 не имеет федерального кода ISHOD; RSLT ISHOD",
                    "2/1: RES_LECHEN 6 не имеет федерального кода ISHOD; RSLT ISHOD"}));
  // A receiver stores a case's empty elements as 0 (the whole numbers of
  // Z_SL) and a sheet's as none. Case 1's outcome travels: the receiver
  // keeps it (federal 101 on the case, the hospital's 1 on both) and finds
  // only the result missing. Its sheet keeps no federal codes without its
  // RSLT, so a payer forming it again carries neither there, and says so
  // without claiming that outcome 1 has no federal counterpart.
  const QString outcomeKept = QStringLiteral("1|1|0|101|-|1|-|-|-|1");
  const QString none = QStringLiteral("|0|0|-|-|-|-|-|-");
  // What the receiver's checks find missing: the result alone (the outcome
  // carried) or both; the last row asks only what was loaded.
  enum class Finds { Result, Both, NotAsked };
  const struct {
    const char* party;  // kelmo.ini's Who_Detail
    const char* package;
    Population population;
    QString rows;  // kPairRows of the report received
    Finds finds;
    const char* forms;  // the name of the package it forms then, or null
    QStringList named;  // what that formation's act names
  } rows[] = {
      {"2778",
       "2778",
       Population::Local,
       outcomeKept,
       Finds::Result,
       "formed by 2778",
       {"1/1: ISHOD_LECE не заполнен, RES_LECHEN 1: федеральный код ISHOD не записан при "
        "загрузке; RSLT ISHOD"}},
      {"2779", "2779", Population::Local, "2|1" + none, Finds::Both, nullptr, {}},
      {"2", "Иногородние", Population::OutOfRegion, "4|1" + none, Finds::Both, nullptr, {}},
      {"1", "by the fund", Population::OutOfRegion, "4|1" + none, Finds::Both, nullptr, {}},
      {"1", "by 2778", Population::Local, outcomeKept, Finds::Result, nullptr, {}},
      {"1", "by 2779", Population::Local, "2|1" + none, Finds::Both, nullptr, {}},
      {"2",
       "formed by 2778",
       Population::Local,
       "1|1|0|101|-|1|-|-|-|-",
       Finds::NotAsked,
       nullptr,
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string("party ") + row.party + ", package " + row.package);
    int received = 0;
    ReceiveAs(row.party, packageOf.value(QString::fromUtf8(row.package)), [&](ReceptionHarness& h) {
      const QStringList act = h.Act();
      // The hospital's result (ISHOD_LECE, from RSLT) is missing wherever
      // the checks look; its outcome (RES_LECHEN, from ISHOD) only where
      // none was carried.
      if (row.finds != Finds::NotAsked) {
        EXPECT_FALSE(act.filter("Отс.исх.леч.в МТЛ.").isEmpty()) << Text(act);
        EXPECT_EQ(act.filter("Отс.рез.леч.в МТЛ.").isEmpty(), row.finds == Finds::Result)
            << Text(act);
      }
      received = TheReceptionState().ReportNumber[row.population];
      EXPECT_EQ(Text(Rows(h, kPairRows, received)), Text({row.rows}));
    });
    if (row.forms)
      packageOf[QString::fromUtf8(row.forms)] =
          FormAs(QString::fromUtf8(row.party), received, packages, names(row.named));
  }
}
