// The loading of XML packages into a registry database of the test's own:
// packages built by code are loaded, and the rows are compared with the
// elements they came from.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "../reception/registry_fixture.h"
#include "recording_run_user.h"
#include "xml_package_builder.h"
#include "xmlload/xml_package_loader.h"
#include "xmlload/xml_tags.h"

namespace kelmo {
namespace {

using test::XCase;
using test::XPerson;
using test::XSheet;

using RecordingUser = test::RecordingRunUser;

const QString kPackage = QStringLiteral("HS45001M450001_2403001");

class Loading : public ::testing::Test {
 protected:
  Loading() : tr(reg.Db()) {
    in.RegistryFolder = dir.path();
    in.WhoDetail = WhoDetail(1);
    in.PayKindName = QStringLiteral("ОМС");
    in.YearText = QStringLiteral("2024");
    in.MonthIndex = 2;
    in.PeriodStart = QDate(2024, 3, 1);
    in.PeriodEnd = QDate(2024, 3, 31);
    in.ComputerName = QStringLiteral("ws-test");
    rSender sender;
    sender.Code = QStringLiteral("M450001");
    sender.Kind = PartyKind::Institution;
    sender.Number = 450001;
    sender.LpuId = 1;
    rAdresat a;
    a.Code = QStringLiteral("S45001");
    a.Kind = PartyKind::Insurer;
    a.Number = 1;
    rFile f;
    f.SourceName = kPackage + QStringLiteral(".zip");
    f.NSchet = QStringLiteral("11");
    f.Code = 7;
    f.DSchet = QDate(2024, 4, 2);
    f.LName = "L" + kPackage.mid(1);
    f.HName = kPackage;
    a.Files << f;
    sender.Adresats << a;
    lists.SenderList << sender;
    rRepn report;
    report.TipStac = 1;
    lists.ReportLists[Population::Local] << report;
    folder = dir.filePath("temp/" + f.SourceName);
    QDir().mkpath(folder);
    // Codes of the test's own, in place of the demonstration ones.
    reg.Exec("delete from ishod_fed");
    reg.Exec("delete from result_fed");
    reg.Exec("insert into ishod_fed (idiz, old_id, datebeg) values (101, 7, '01.01.2020')");
    reg.Exec("insert into result_fed (idrmp, old_result, datebeg) values (101, 3, '01.01.2020')");
    reg.Exec(
        "insert into spr_ksg_group (id, ksg_id, dop_mkb, ts, dbeg) values (9001, '55', 'E11', 1, "
        "'01.01.2020')");
  }

  // The ordinary pair of the package: persons and cases.
  void Write(const std::vector<XPerson>& persons, const std::vector<XCase>& cases,
             const QString& dataFormat = {}) {
    test::WriteBytes(folder + "/L" + kPackage.mid(1) + ".xml",
                     test::PersonFileBytes(kPackage, persons, dataFormat));
    test::WriteBytes(folder + "/" + kPackage + ".XML", test::MainFileBytes(cases));
  }

  int Load(int repn = -1) {
    XmlLoadServices sv{reg.Db(), tr,    user,
                       lists,    state, run,
                       acts,     entry, [this](const QString& line) { notes << line; }};
    return LoadXmlPackage(in, sv, repn);
  }

  QVariant Value(const QString& sql) {
    FbQuery q(reg.Db());
    q.setSql(sql);
    q.Open();
    return q.Eof() ? QVariant() : q.Value(0, 0);
  }
  int Count(const QString& sql) { return Value("select count(*) from " + sql).toInt(); }

  test::RegistryFixture reg;
  FbTransaction tr;
  QTemporaryDir dir;
  QString folder;
  XmlLoadInputs in;
  PackageLists lists;
  ReceptionState state;
  RunState run;
  RecordingUser user;
  std::function<void(const QList<SankCall>&)> acts;
  std::function<void(const CaseEntrySanctions&)> entry;
  QStringList notes;
};

// One case with everything an institution's package carries; every column
// checked against the element it comes from.
TEST_F(Loading, InstitutionPackageRowsMatchTheElements) {
  XPerson p;
  p.extra =
      "<SNILS>123-456-789 01</SNILS><KLADRG>45000001000</KLADRG><OKATOG>37401</OKATOG>"
      "<MR>г. Курган</MR><DOST>1</DOST><DOST>3</DOST><FAM_P>Петрова</FAM_P><IM_P>Анна</IM_P>"
      "<OT_P>Ивановна</OT_P><W_P>2</W_P><DR_P>1962-01-02</DR_P><DOST_P>2</DOST_P>";
  XCase c;
  c.pacientExtra = "<SPOLIS>AB</SPOLIS><MCOD>450001</MCOD>";
  c.zslExtra =
      "<DS0>j18.</DS0><NPR_MO>450002</NPR_MO><NPR_DATE>2024-02-28</NPR_DATE>"
      "<SANK_IT>100.50</SANK_IT><SANK><S_CODE>a1</S_CODE><S_SUM>60.50</S_SUM><S_TIP>1</S_TIP>"
      "<S_OSN>51</S_OSN><S_COM>нет 'полиса'</S_COM><S_IST>1</S_IST></SANK>"
      "<SANK><S_CODE>a2</S_CODE><S_SUM>40</S_SUM><S_TIP>1</S_TIP><S_OSN>52</S_OSN>"
      "<S_IST>1</S_IST></SANK><P_PER>1</P_PER>";
  XSheet s;
  s.ds1 = "a01.";
  s.extra =
      "<RSLT>101</RSLT><ISHOD>101</ISHOD><EXTR>2</EXTR><PRVS>76</PRVS><SUMV_ONE>10,25</SUMV_ONE>"
      "<KSG_KPG><DKK1>sh01</DKK1><CRIT>it1</CRIT><CRIT>it2</CRIT></KSG_KPG>"
      "<DS2><CODE_DS>I11</CODE_DS><CODE_MES>m1</CODE_MES></DS2>"
      "<DS2><CODE_DS>E11</CODE_DS><CODE_MES>m2</CODE_MES></DS2><DS3>K20</DS3>"
      "<MES_IT>5</MES_IT><DS_IT>I21</DS_IT>"
      "<LEKAR><MNN>10</MNN><DOZ><ED>3</ED><VALUE>2,5</VALUE></DOZ><KOL><ED>1</ED>"
      "<VALUE>4</VALUE></KOL><DATE_1>2024-03-02</DATE_1><DATE_2>2024-03-05</DATE_2></LEKAR>"
      "<USL><CODE_USL>A16.01</CODE_USL><DS>I10</DS><KOL_USL>1,5</KOL_USL>"
      "<DATE_IN>2024-03-04</DATE_IN><CODE_MD>77</CODE_MD><NPL>2</NPL></USL>"
      "<USL><CODE_USL> </CODE_USL></USL>";
  c.sheets = {s};
  Write({p}, {c});
  in.KvillonPath = "/kvillon/";
  QList<CaseEntrySanctions> entries;
  entry = [&entries](const CaseEntrySanctions& e) { entries << e; };

  const int repn = Load();
  EXPECT_GT(repn, 0);
  EXPECT_TRUE(state.PassHasData);
  for (const XmlLoadError& e : state.XmlLoadErrors) ADD_FAILURE() << e.Text.toStdString();
  EXPECT_EQ(run.PackageExprVer, "3.1/7");
  // Every value read is in the log, each after its element's name.
  const QStringList log = run.Log.Lines();
  const qsizetype idcase = log.indexOf("Чтение тэга: IDCASE");
  ASSERT_GE(idcase, 0);
  EXPECT_EQ(log.value(idcase + 1), "  Значение: 1");
  EXPECT_TRUE(log.contains("Чтение данных случая из файла L."));
  EXPECT_TRUE(log.contains("  Значение: нет 'полиса'"));
  ASSERT_EQ(Count(QStringLiteral("stacion where repn=%1").arg(repn)), 1);
  const QString stacion = QStringLiteral(" from stacion where repn=%1").arg(repn);
  const struct {
    const char* column;
    QVariant expected;
  } stacionCases[] = {
      {"family", "ПЕТРОВ"},
      {"name", "ПЁТР"},
      {"pol", 1},
      {"dr", QDateTime(QDate(1960, 5, 20), QTime(0, 0))},
      {"d_seria", "45 10"},
      {"d_nomber", "123456"},
      {"nomib", "101"},
      {"polis", "2778"},
      {"pol_obl", "1137"},
      {"in_stac", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
      {"out_stac", QDateTime(QDate(2024, 3, 10), QTime(0, 0))},
      {"napr_diag", "J18"},
      {"napravlen", 450002},
      {"napr_date", QDateTime(QDate(2024, 2, 28), QTime(0, 0))},
      {"vozrast", 63},
      {"vozrastm", 765},
      {"sres_lechen", 7},
      {"sishod_lece", 3},
      {"stac_diags", "I10"},
      {"vpolis", 3},
      {"seria", "AB"},
      {"number", "4550000000000001"},
      {"mcod", "450001"},
      {"snils", "123-456-789 01"},
      {"okatog", "37401"},
      {"okatop", QVariant()},
      {"mr", "г. Курган"},
      {"dost", "13"},
      {"kl_reg", "45"},
      {"kl_ray", "000"},
      {"kl_g", "001"},
      {"kl_punkt", "000"},
      {"kl_street", QVariant()},
      {"idcase", 1},
      {"rslt", 101},
      {"ishod", 101},
      {"f_docs", "14"},
      {"p_per", "1"},
      {"sum_mek", 100.5},
      {"expert", 4},
      {"mtlcostmtl", 100.5},
      {"mtlcnt", 1},
      {"onco_sluch", QVariant()},
      {"sootvtstv", 1},
  };
  for (const auto& c : stacionCases) {
    const QVariant v = Value(QStringLiteral("select ") + c.column + stacion);
    if (c.expected.isNull())
      EXPECT_TRUE(v.isNull()) << c.column << " = " << v.toString().toStdString();
    else
      EXPECT_EQ(v.toString().toStdString(), c.expected.toString().toStdString()) << c.column;
  }
  const QString mtl = QStringLiteral(" from mtl where repn=%1").arg(repn);
  const struct {
    const char* column;
    QVariant expected;
  } mtlCases[] = {
      {"nom_mtl", 1},
      {"oplat", 1},
      {"stac_diag", "A01"},
      {"kod_mes", "1001001"},
      {"urmes", 1},
      {"vid_pom", 31},
      {"rslt", 101},
      {"ishod", 101},
      {"res_lechen", 7},
      {"ishod_lece", 3},
      {"extren", 1},
      {"prvs", 76},
      {"iddokt", "1234"},
      {"kash_mes", 1},
      {"stan_obsl", 1},
      {"criteries", "it1;it2"},
      {"accomp1", "I11"},
      {"mes_acc2", "m2"},
      {"accomp3", QVariant()},
      {"comp1", "K20"},
      {"kod_mes_it", "5"},
      {"reanim", 5},
      {"dreanim", "I21"},
      {"intensiv", QVariant()},
      {"cost_sf", 15000.5},
      {"ocncost", 15000.5},
      {"profil_bed", 12},
      {"pr_fed", 29},
      {"profile", 0},
      {"kdguzo", 9},
      {"interrupt", 1},
      {"vmp_met", QVariant()},
      {"startd", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
  };
  for (const auto& c : mtlCases) {
    const QVariant v = Value(QStringLiteral("select ") + c.column + mtl);
    if (c.expected.isNull())
      EXPECT_TRUE(v.isNull()) << c.column << " = " << v.toString().toStdString();
    else
      EXPECT_EQ(v.toString().toStdString(), c.expected.toString().toStdString()) << c.column;
  }
  EXPECT_EQ(Count("diags where status=23"), 2);
  EXPECT_EQ(Count("diags where status=22 and diag='K20' and mes is null"), 1);
  EXPECT_EQ(Count("lekar where mnn=10 and doz_val=2.5 and kol_val=4 and dend='05.03.2024'"), 1);
  EXPECT_EQ(Count(QStringLiteral("operat where repn=%1").arg(repn)), 1);
  EXPECT_EQ(
      Value("select vid_vme || '/' || diag_usl || '/' || multi || '/' || iddokt || '/' || npl "
            "from operat"),
      "A16.01/I10/1.50/77/2");
  EXPECT_EQ(Value("select date_oper from operat").toDateTime().date(), QDate(2024, 3, 4));
  EXPECT_EQ(Value("select family || ' ' || name || ' ' || pol || ' ' || obl || ' ' || dost || ' ' "
                  "|| seria from parents"),
            "ПЕТРОВА АННА 2 1137 2 AB");
  // The bookkeeping of the pass.
  EXPECT_EQ(Value(QStringLiteral("select smo_mcod || '/' || num || '/' || code || '/' || nschet || "
                                 "'/' || lpu_mcod from xml_files where repn=%1")
                      .arg(repn)),
            "45001/1/7/11/450001");
  EXPECT_EQ(Value(QStringLiteral("select sum_sf || '/' || xmlrep || '/' || tip_stac || '/' || "
                                 "inogor || '/' || who_prin from reports where repn=%1")
                      .arg(repn)),
            "15000.5000/1/1/0/WS-TEST");
  // The case's stages and the report's sums.
  ASSERT_EQ(lists.XmlPatients.size(), 1);
  EXPECT_EQ(lists.XmlPatients[0].Key, "P1");
  ASSERT_EQ(lists.XmlPatients[0].Stages.size(), 1);
  EXPECT_EQ(lists.XmlPatients[0].Stages[0].SumvOne, Money::FromUnits(102500));
  // The case-entry program gets both sanctions of the case at once.
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].CaseNumber, 1);
  EXPECT_EQ(entries[0].ReportDate, QDate(2024, 3, 1));
  ASSERT_EQ(entries[0].Sanctions.size(), 2);
  EXPECT_EQ(entries[0].Sanctions[0].SCom, "нет 'полиса'");
  EXPECT_EQ(entries[0].Sanctions[1].SSum, Money::FromRoubles(40));
}

TEST_F(Loading, FundReceivingCallsTheActsDatabaseOncePerSanction) {
  XCase c;
  c.zslExtra =
      "<SANK_IT>10</SANK_IT><SANK><S_SUM>4</S_SUM><S_OSN>5</S_OSN></SANK>"
      "<SANK><S_SUM>6</S_SUM><S_OSN>6</S_OSN></SANK>";
  Write({XPerson{}}, {c});
  in.WhoDetail = WhoDetail(2);
  in.ActsEnabled = true;
  QList<SankCall> calls;
  acts = [&calls](const QList<SankCall>& s) { calls << s; };
  Load();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_EQ(calls[0].Smo, 45001);
  EXPECT_EQ(calls[1].Sumv, Money::FromRoubles(10));
  EXPECT_EQ(calls[0].IdCase, Value("select id_ill from stacion").toInt());
  EXPECT_EQ(Value("select sum_mek || '/' || expert from stacion"), "10.0000/4");

  // The acts database refusing them takes the package back: its cases go,
  // and the load is refused as one whose sanctions failed.
  reg.Exec("delete from stacion");
  QDir().mkpath(folder);
  Write({XPerson{}}, {c});
  in.CommitEveryMs = 0;
  acts = [](const QList<SankCall>&) { throw std::runtime_error("sp_set_sank: нет связи"); };
  try {
    Load();
    FAIL() << "loaded";
  } catch (const XmlPackageRefused& e) {
    // The acts database's failure, not a patient's.
    EXPECT_EQ(e.cause, XmlPackageRefused::Cause::DatabaseFailed);
    EXPECT_TRUE(e.Reason.contains("sp_set_sank: нет связи")) << e.what();
  }
  tr.Rollback();
  EXPECT_EQ(Count("stacion"), 0);
  EXPECT_EQ(Count("reports"), 1);  // the first load's
}

TEST_F(Loading, InsurerOrFormingStoresNoSanctionSums) {
  XCase c;
  c.zslExtra = "<SANK_IT>10</SANK_IT>";
  Write({XPerson{}}, {c});
  in.WhoDetail = WhoDetail(2778);
  Load();
  EXPECT_TRUE(Value("select sum_mek from stacion").isNull());
  EXPECT_TRUE(Value("select expert from stacion").isNull());
}

// Cases that cannot be loaded are left out whole and named; the others load.
TEST_F(Loading, RefusedCasesAreLeftOutWholeAndNamed) {
  XPerson blank;
  blank.idPac = "P2";
  blank.fam = "Безымянный";
  blank.dr = " ";
  std::vector<XCase> cases(6);
  cases[0].smo = "99999";  // unknown insurer
  cases[0].nhistory = "h-unknown";
  cases[1].idPac = "NOBODY";  // no such person: only this case is skipped
  cases[2].nhistory = "h-dup";
  cases[2].sheets = {XSheet{}, XSheet{}};  // SL_ID 1 twice
  cases[3].nhistory = "h-long";
  XSheet longDiag;
  longDiag.ds1 = "A01.234567";  // longer than the column: the sheet fails, so does the case
  cases[3].sheets = {XSheet{}, longDiag};
  cases[3].sheets[1].slId = "2";
  cases[4].idPac = "P2";  // blank birth date
  cases[4].nhistory = "h-blank";
  cases[5].nhistory = "h-ok";
  cases[5].vidpom = 99;  // a form the table does not hold is no payment kind
  Write({XPerson{}, blank}, cases);
  Load();
  const XmlLoadErrorList& problems = state.XmlLoadErrors;
  ASSERT_EQ(problems.size(), 4);
  EXPECT_EQ(problems[0].Text, "Неизвестная СМО;");
  EXPECT_EQ(problems[0].Nomib, "h-unknown");
  EXPECT_EQ(problems[0].Family, "ПЕТРОВ");
  EXPECT_EQ(problems[1].Text, "Случай не загружен: пациента ID_PAC \"NOBODY\" нет в файле L" +
                                  kPackage.mid(1) + ".xml");
  EXPECT_EQ(problems[1].Nomib, "101");
  EXPECT_EQ(problems[2].Nomib, "h-dup");
  EXPECT_TRUE(problems[2].Text.contains("SL_ID")) << problems[2].Text.toStdString();
  EXPECT_EQ(problems[3].Nomib, "h-long");
  EXPECT_TRUE(problems[3].Text.startsWith("Случай не загружен")) << problems[3].Text.toStdString();
  // Only the case with the blank birth date is in the database, with null ages.
  EXPECT_EQ(Count("stacion"), 1);
  EXPECT_EQ(Count("mtl"), 1);
  EXPECT_EQ(Value("select nomib from stacion"), "h-blank");
  EXPECT_TRUE(Value("select dr from stacion").isNull());
  EXPECT_TRUE(Value("select vozrast from stacion").isNull());
  EXPECT_TRUE(Value("select vozrastm from stacion").isNull());
  EXPECT_EQ(lists.XmlPatients.size(), 1);
  EXPECT_EQ(user.steps, 6);
}

TEST_F(Loading, OncologyPairWritesItsRows) {
  Write({XPerson{}}, {XCase{}});
  lists.SenderList[0].Adresats[0].Files[0].LcName = "LC" + kPackage.mid(1);
  const QString cName = "C" + kPackage.mid(1);
  test::WriteBytes(folder + "/LC" + kPackage.mid(1) + ".xml",
                   test::PersonFileBytes(cName, {XPerson{}}));
  XCase c;
  c.nhistory = "onco";
  XSheet s;
  s.extra =
      "<CONS><PR_CONS>1</PR_CONS><DT_CONS>2024-03-02</DT_CONS></CONS><CONS><PR_CONS>2</PR_CONS></"
      "CONS>"
      "<NAPR><NAPR_DATE>2024-03-03</NAPR_DATE><NAPR_MO>450003</NAPR_MO><NAPR_V>3</NAPR_V>"
      "<NAPR_USL>A06</NAPR_USL></NAPR>"
      "<ONK_SL><DS1_T>1</DS1_T><STAD>5</STAD><SOD>2,5</SOD>"
      "<B_DIAG><DIAG_DATE>2024-03-01</DIAG_DATE><DIAG_TIP>1</DIAG_TIP><DIAG_CODE>4</DIAG_CODE></"
      "B_DIAG>"
      "<B_DIAG><DIAG_TIP>2</DIAG_TIP><DIAG_CODE>7</DIAG_CODE><DIAG_RSLT>8</DIAG_RSLT></B_DIAG>"
      "<B_PROT><PROT>1</PROT><D_PROT>2024-03-02</D_PROT></B_PROT>"
      "<ONK_USL><USL_TIP>2</USL_TIP><LEK_PR><REGNUM>R1</REGNUM><CODE_SH>S1</CODE_SH>"
      "<DATE_INJ>2024-03-02</DATE_INJ><DATE_INJ>2024-03-03</DATE_INJ><DATE_INJ>2024-03-04</"
      "DATE_INJ>"
      "</LEK_PR><LEK_PR><REGNUM>R2</REGNUM></LEK_PR></ONK_USL></ONK_SL><ONK_SL><STAD>9</STAD></"
      "ONK_SL>"
      "<DS_ONK>1</DS_ONK>";
  c.sheets = {s};
  test::WriteBytes(folder + "/" + cName + ".xml", test::MainFileBytes({c}));
  Load();
  EXPECT_TRUE(state.XmlLoadErrors.isEmpty());
  EXPECT_EQ(Count("stacion where onco_sluch=1 and nomib='onco'"), 1);
  EXPECT_EQ(Count("stacion where onco_sluch is null"), 1);
  EXPECT_EQ(Count("consilium where nom_mtl=1"), 2);
  EXPECT_EQ(Count("consilium where dt_cons is null and pr_cons=2"), 1);
  EXPECT_EQ(Count("onco_direct where dir_type=3 and uslug_to='A06' and date_dir='03.03.2024' and "
                  "napr_mo=450003"),
            1);
  EXPECT_EQ(Count("oncology where id_stage=5 and dose=2.5 and weight is null"), 1);
  EXPECT_EQ(Count("onco_diagnostic where diag_type=1 and id_g_s=4 and id_g_t is null"), 1);
  EXPECT_EQ(Count("onco_diagnostic where diag_type=2 and id_mark=7 and id_m_r=8"), 1);
  EXPECT_EQ(Count("onco_decline where id_dec=1"), 1);
  EXPECT_EQ(Count("onco_uslug where id_u_type=2"), 1);
  EXPECT_EQ(Count("onco_medicals where code_drug='R1' and code_schem='S1'"), 3);
  EXPECT_EQ(Count("mtl where ds_onk=1"), 1);
}

TEST_F(Loading, OncologyElementOutsideAnOncologyFileStopsTheReception) {
  XCase first;
  first.nhistory = "first";
  XCase napr;
  napr.idcase = 2;
  napr.sheets[0].extra = "<NAPR><NAPR_V>1</NAPR_V></NAPR><ONK_SL><STAD>1</STAD></ONK_SL>";
  Write({XPerson{}}, {first, napr});
  in.CommitEveryMs = 0;  // the first case is committed before the second is read
  try {
    Load();
    FAIL() << "loaded";
  } catch (const XmlPackageRefused& stop) {
    EXPECT_EQ(stop.cause, XmlPackageRefused::Cause::Stopped);
    EXPECT_EQ(stop.Reason, "Недопустимый тэг \"NAPR\" для файла " + kPackage +
                               ". Дальнейший приём/формирование отчёта невозможен.");
  }
  // The package is taken back whole: the committed case goes too.
  tr.Rollback();
  EXPECT_EQ(Count("stacion"), 0);
  EXPECT_EQ(Count("mtl"), 0);
  EXPECT_EQ(Count("onco_direct"), 0);
  EXPECT_EQ(Count("reports"), 0);
  EXPECT_TRUE(lists.XmlPatients.isEmpty());
}

// A sanction sum that is no amount, or one out of an amount's range, stops
// the load; the box says why, naming the patient, the package and the file
// as the act does.
TEST_F(Loading, SanctionThatIsNoMoneyStopsTheReception) {
  for (const char* sum : {"десять", "1e999", "99999999999999999999"}) {
    SCOPED_TRACE(sum);
    XCase c;
    c.zslExtra = QStringLiteral("<SANK_IT>%1</SANK_IT>").arg(QString::fromUtf8(sum));
    Write({XPerson{}}, {c});
    user.messages.clear();
    try {
      Load();
      FAIL() << "loaded";
    } catch (const XmlPackageRefused& stop) {
      EXPECT_EQ(stop.cause, XmlPackageRefused::Cause::Stopped);
      EXPECT_EQ(stop.Reason, QStringLiteral("Ошибка при загрузке XML на пациенте ПЕТРОВ: '") +
                                 QString::fromUtf8(sum) +
                                 QStringLiteral("' не является денежной суммой"));
    }
    ASSERT_EQ(user.messages.size(), 1);
    EXPECT_EQ(user.messages[0],
              QStringLiteral("Ошибка при загрузке XML на пациенте ПЕТРОВ\r'") +
                  QString::fromUtf8(sum) + QStringLiteral("' не является денежной суммой\rПакет ") +
                  kPackage + QStringLiteral(".zip не принят (файл ") + kPackage +
                  QStringLiteral(".XML): ни один случай пакета не загружен, загруженные до "
                                 "ошибки удалены."));
    tr.Rollback();
    EXPECT_EQ(Count("stacion"), 0);
    // The values read of the failing case are in the run's log.
    const QStringList log = run.Log.Lines();
    EXPECT_TRUE(log.contains("Чтение данных случая из файла H."));
    EXPECT_TRUE(log.contains("Чтение тэга: IDCASE"));
  }
}

// A package refused at a later file, or at its last case, takes back what
// it wrote: no case, no sheet, no report row, no sanction sent. The fund
// receives it with the acts database, and every case carries a sanction.
TEST_F(Loading, PackageRefusedLateLeavesNothingBehind) {
  const QString onco = "C" + kPackage.mid(1);
  const QString oncoPersons = "LC" + kPackage.mid(1);
  std::vector<XCase> cases(3);
  for (int i = 0; i < 3; ++i) {
    cases[i].idcase = i + 1;
    cases[i].nhistory = QString::number(100 + i);
    cases[i].zslExtra = "<SANK_IT>10</SANK_IT><SANK><S_SUM>10</S_SUM><S_OSN>5</S_OSN></SANK>";
  }
  const QByteArray goodMain = test::MainFileBytes(cases);
  const QByteArray goodPersons = test::PersonFileBytes(onco, {XPerson{}});
  XCase oncoCase = cases[0];
  oncoCase.idcase = 9;
  const QByteArray goodOnco = test::MainFileBytes({oncoCase});
  const struct {
    const char* name;
    QString damagedFile;  // the file written damaged
    QByteArray bytes;
    XmlPackageRefused::Cause cause;
  } rows[] = {
      {"oncology main file cut short", onco + ".xml", goodOnco.left(goodOnco.size() - 40),
       XmlPackageRefused::Cause::FileRefused},
      {"oncology person file cut short", oncoPersons + ".xml",
       goodPersons.left(goodPersons.size() - 30), XmlPackageRefused::Cause::FileRefused},
      {"a text over the bound in the last case", kPackage + ".XML",
       goodMain.left(goodMain.lastIndexOf("</ZAP>")) + "<NOTE>" + QByteArray(70000, 'x') +
           "</NOTE></ZAP></ZL_LIST>",
       XmlPackageRefused::Cause::FileRefused},
      {"a date that is none in the last case", kPackage + ".XML",
       QByteArray(goodMain).replace(goodMain.lastIndexOf("2024-03-10"), 10, "2024-13-45"),
       XmlPackageRefused::Cause::Failed},
  };
  in.WhoDetail = WhoDetail(2);
  in.ActsEnabled = true;
  in.CommitEveryMs = 0;
  QList<SankCall> sent;
  acts = [&sent](const QList<SankCall>& calls) { sent << calls; };
  lists.SenderList[0].Adresats[0].Files[0].LcName = oncoPersons;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QDir().mkpath(folder);
    Write({XPerson{}}, cases);
    test::WriteBytes(folder + "/" + oncoPersons + ".xml", goodPersons);
    test::WriteBytes(folder + "/" + onco + ".xml", goodOnco);
    test::WriteBytes(folder + "/" + row.damagedFile, row.bytes);
    lists.ReportLists[Population::Local][0].Smos.clear();
    try {
      Load();
      ADD_FAILURE() << "loaded";
    } catch (const XmlPackageRefused& e) {
      EXPECT_EQ(e.cause, row.cause) << e.what();
      EXPECT_EQ(e.Package, kPackage + ".zip");
      EXPECT_EQ(QFileInfo(e.File).fileName(), row.damagedFile);
      EXPECT_TRUE(e.ActLine().contains(kPackage + ".zip")) << e.ActLine().toStdString();
    }
    tr.Rollback();
    for (const char* table : {"stacion", "mtl", "parents", "operat", "reports", "xml_files"})
      EXPECT_EQ(Count(table), 0) << table;
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_TRUE(lists.XmlPatients.isEmpty());
    EXPECT_FALSE(state.PassHasData);
  }
  // The same package undamaged loads whole and sends every sanction once.
  Write({XPerson{}}, cases);
  test::WriteBytes(folder + "/" + oncoPersons + ".xml", goodPersons);
  test::WriteBytes(folder + "/" + onco + ".xml", goodOnco);
  Load();
  EXPECT_EQ(Count("stacion"), 4);
  EXPECT_EQ(sent.size(), 4);
}

// Values the load cannot keep: each said in the act, naming the case and
// the value, or the case left out and named.
TEST_F(Loading, ValuesThatCannotBeKeptAreSaid) {
  XPerson old;
  old.idPac = "P2";
  old.fam = "Старый";
  old.dr = "1900-01-01";
  XPerson twin = old;  // a second person under the same key
  twin.fam = "Двойник";
  std::vector<XCase> cases(4);
  cases[0].nhistory = "h-sum";
  cases[0].sheets[0].sumM = "1e999";
  cases[0].sheets[0].extra = "<SUMV_ONE>nan</SUMV_ONE>";
  cases[1].idcase = 1;  // the first case's IDCASE again: loaded, and said
  cases[1].nhistory = "h-again";
  cases[2].idcase = 3;
  cases[2].idPac = "P2";
  cases[2].nhistory = "h-old";
  cases[3].idcase = 4;
  cases[3].nhistory = "h-nan";
  cases[3].sheets[0].sumM = "NaN";
  Write({XPerson{}, old, twin}, cases);
  const int repn = Load();
  for (const XmlLoadError& e : state.XmlLoadErrors) ADD_FAILURE() << e.Text.toStdString();
  EXPECT_EQ(Count(QStringLiteral("stacion where repn=%1").arg(repn)), 4);
  EXPECT_EQ(Value("select m.cost_sf from mtl m join stacion s on s.id_ill=m.id_ill where "
                  "s.nomib='h-sum'")
                .toDouble(),
            0.0);
  EXPECT_EQ(Count("stacion where nomib='h-old' and dr is null and vozrast is null and vozrastm is "
                  "null"),
            1);
  EXPECT_EQ(notes,
            (QStringList{
                "Файл L" + kPackage.mid(1) +
                    ".xml: ID_PAC \"P2\" указан у нескольких пациентов; случаи с ним загружены "
                    "с данными первого из них.",
                "h-sum ПЕТРОВ: SUM_M (SL_ID 1) \"1e999\" не является суммой, принят 0.",
                "h-sum ПЕТРОВ: SUMV_ONE (SL_ID 1) \"nan\" не является суммой, принят 0.",
                "h-again ПЕТРОВ: IDCASE 1 уже был в пакете " + kPackage +
                    ".zip, случай загружен ещё раз.",
                "h-old СТАРЫЙ: дата рождения 01.01.1900 не принята, в базу записана пустая дата "
                "(возраст не определён).",
                "h-nan ПЕТРОВ: SUM_M (SL_ID 1) \"NaN\" не является суммой, принят 0.",
            }));
}

// A value that cannot be read stops the load: a date that is no date, and a
// sheet's result of treatment (RSLT) without its outcome (ISHOD), which a
// package must carry together. The message names the case, so the act's
// line says which one.
TEST_F(Loading, AValueThatCannotBeReadNamesItsCase) {
  const struct {
    const char* what;
    const char* dateZ2;
    const char* sheetExtra;
    const char* told;  // what the reason says beside the case; "|" separates alternatives
  } rows[] = {
      {"a date that is no date", "2024-02-31", "", "2024-02-31|31.02.2024"},
      {"a result without its outcome", "2024-03-10", "<RSLT>101</RSLT><ISHOD/>",
       "'' is not a valid integer value"},
      {"a result with its outcome missing", "2024-03-10", "<RSLT>101</RSLT>", "ISHOD"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    XCase good;
    XCase bad;
    bad.idcase = 2;
    bad.nhistory = "H-77";
    bad.dateZ2 = QString::fromUtf8(row.dateZ2);
    bad.sheets[0].extra = QString::fromUtf8(row.sheetExtra);
    Write({XPerson{}}, {good, bad});
    try {
      Load();
      ADD_FAILURE() << "loaded";
    } catch (const XmlPackageRefused& e) {
      EXPECT_EQ(e.cause, XmlPackageRefused::Cause::Failed);
      const QString text = e.Reason;
      EXPECT_TRUE(
          text.startsWith("случай (файл " + kPackage + ", N_ZAP 2, IDCASE 2, NHISTORY H-77): "))
          << e.what();
      const QStringList told = QString::fromUtf8(row.told).split('|');
      EXPECT_TRUE(std::any_of(told.begin(), told.end(), [&text](const QString& t) {
        return text.contains(t);
      })) << e.what();
    }
    if (tr.InTransaction()) tr.Rollback();
  }
}

TEST_F(Loading, PersonThatCannotBeReadIsLoggedUnderItsHead) {
  XPerson p;
  p.dr = "двадцатое мая";
  Write({p}, {XCase{}});
  EXPECT_ANY_THROW(Load());
  tr.Rollback();
  EXPECT_EQ(Count("stacion"), 0);
  // The person's values follow the head of the person file, between its rules.
  const QStringList log = run.Log.Lines();
  const qsizetype head = log.indexOf("Чтение данных случая из файла L.");
  ASSERT_GE(head, 1) << log.join('\n').toStdString();
  EXPECT_EQ(log.value(head - 1), "============================");
  EXPECT_EQ(log.value(head + 1), "============================");
  EXPECT_TRUE(log.contains("Чтение тэга: FAM")) << log.join('\n').toStdString();
}

TEST_F(Loading, UnreadableMainFileLoadsNothing) {
  // The first cases are fine; the file breaks after them.
  QByteArray main = test::MainFileBytes({XCase{}, XCase{}});
  main.chop(12);
  Write({XPerson{}}, {});
  test::WriteBytes(folder + "/" + kPackage + ".XML", main);
  try {
    Load();
    FAIL() << "loaded";
  } catch (const XmlPackageRefused& e) {
    EXPECT_EQ(e.cause, XmlPackageRefused::Cause::FileRefused);
    EXPECT_TRUE(e.Reason.contains(kPackage)) << e.what();
    EXPECT_EQ(QFileInfo(e.File).fileName(), kPackage + ".XML");
  }
  tr.Rollback();
  EXPECT_EQ(Count("stacion"), 0);
}

TEST_F(Loading, PassWithoutReportsLoadsNothing) {
  Write({XPerson{}}, {XCase{}});
  lists.ReportLists[Population::Local].clear();
  EXPECT_EQ(Load(77), 77);
  EXPECT_FALSE(state.PassHasData);
  EXPECT_EQ(Count("stacion"), 0);
}

TEST_F(Loading, AdmissionWindowAndPayKind) {
  std::vector<XCase> cases(5);
  cases[0].dateZ2 = "2024-02-20";  // the month before, with result 105: taken
  cases[0].rslt = 105;
  cases[0].nhistory = "prev-105";
  cases[1].dateZ2 = "2024-02-20";  // the month before, result 101: not taken
  cases[1].nhistory = "prev-101";
  cases[2].dateZ2 = "2023-12-10";  // PR_NOV 1 before the period: taken
  cases[2].nhistory = "nov";
  cases[3].dateZ2 = "2024-04-02";  // after the period: not taken
  cases[3].nhistory = "after";
  cases[4].vidpom = 32;  // high-tech care in an OMS reception: not taken, and said
  cases[4].nhistory = "vmp";
  Write({XPerson{}}, cases);
  // PR_NOV of the third case.
  QFile main(folder + "/" + kPackage + ".XML");
  main.open(QIODevice::ReadOnly);
  QByteArray bytes = main.readAll();
  main.close();
  const int third = bytes.indexOf("<N_ZAP>1</N_ZAP><PR_NOV>0</PR_NOV>",
                                  bytes.indexOf("<NHISTORY>prev-101</NHISTORY>"));
  bytes.replace(third, 34, "<N_ZAP>1</N_ZAP><PR_NOV>1</PR_NOV>");
  test::WriteBytes(folder + "/" + kPackage + ".XML", bytes);
  in.MonthIndex = 6;  // the payment-kind message is shown from July 2018 on
  Load();
  QStringList taken;
  FbQuery q(reg.Db());
  q.setSql("select nomib from stacion order by nomib");
  q.Open();
  for (int i = 0; i < q.RecordCount(); ++i) taken << q.Value(i, 0).toString();
  for (const XmlLoadError& e : state.XmlLoadErrors) ADD_FAILURE() << e.Text.toStdString();
  EXPECT_EQ(taken, (QStringList{"nov", "prev-105"}));
  ASSERT_EQ(user.messages.size(), 1);
  EXPECT_TRUE(user.messages[0].startsWith("Форма оказания МП \"Высокотехнологичная"))
      << user.messages[0].toStdString();
  EXPECT_TRUE(user.messages[0].endsWith(". Случай будет пропущен."));
}

// The reference files of an institution's package: every element lands in
// its column, new rows are inserted, changed ones updated, and the files
// move into "temp" while the package's folder goes.
TEST_F(Loading, ReferenceFilesLoadTheirRows) {
  Write({XPerson{}}, {XCase{}});
  reg.Exec(
      "insert into vrachi (emp_id, spec_code, md_code, surname, name, patr_name, birth_dt, "
      "start_date, mcod, category_code) values (20, 5, 2, 'Сидоров', 'Олег', 'Олегович', "
      "'01.02.1970', '01.01.2010', 450001, 1)");
  reg.Exec(
      "insert into departament (dep_code, name, from_dt, mcod, type, address) values (7, "
      "'Хирургия', '01.01.2015', 450001, 1, 'ул. Ленина, 1')");
  reg.Exec(
      "insert into departament (dep_code, name, from_dt, mcod, type) values (8, 'Старое', "
      "'01.01.2015', 450001, 1)");
  for (const int profile : {1, 2, 3})
    reg.Exec(
        QStringLiteral("insert into profile_list (profile, dep_code) values (%1, 7)").arg(profile));
  reg.Exec("insert into spr_lekar_trn (id, name_rus, name_latin) values (2, 'Старое', 'Vetus')");
  test::WriteBytes(
      folder + "/EMP_LIST_450001.XML",
      test::Cp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><EMP_LIST>"
                   "<EMPLOYEE><EMP_ID> 10 </EMP_ID><SPEC_CODE>76</SPEC_CODE><MD_CODE>3</MD_CODE>"
                   "<SURNAME>О'Брайен</SURNAME><NAME>Анна</NAME><PATR_NAME>Ивановна</PATR_NAME>"
                   "<BIRTH_DT>1980-04-05</BIRTH_DT><START_DATE>2020-01-09</START_DATE>"
                   "<MCOD>450001</MCOD><CATEGORY_CODE>2</CATEGORY_CODE></EMPLOYEE>"
                   "<EMPLOYEE><EMP_ID>11</EMP_ID><SURNAME>Без специальности</SURNAME></EMPLOYEE>"
                   "<EMPLOYEE><EMP_ID>20</EMP_ID><MD_CODE>2</MD_CODE><SURNAME>Сидоров</SURNAME>"
                   "<NAME>Олег</NAME><PATR_NAME>Олегович</PATR_NAME><BIRTH_DT>1970-02-01</BIRTH_DT>"
                   "<START_DATE>2010-01-01</START_DATE><END_DATE>2024-03-15</END_DATE>"
                   "<MCOD>450001</MCOD><CATEGORY_CODE>1</CATEGORY_CODE></EMPLOYEE></EMP_LIST>"));
  test::WriteBytes(
      folder + "/DEP_LIST_450001.XML",
      test::Cp1251(
          "<?xml version=\"1.0\" encoding=\"windows-1251\"?><DEP_LIST>"
          "<DEPARTMENT><DEP_CODE>7</DEP_CODE><NAME>Хирургия</NAME><FROM_DT>2015-02-01</FROM_DT>"
          "<MCOD>450001</MCOD><TYPE>1</TYPE><ADDRESS>ул. Ленина, 1</ADDRESS>"
          "<PROFILE_LIST><PROFILE>3</PROFILE><PROFILE>4</PROFILE></PROFILE_LIST></DEPARTMENT>"
          "<DEPARTMENT><DEP_CODE>8</DEP_CODE><NAME>Новое 'имя'</NAME><FROM_DT>2015-01-01</FROM_DT>"
          "<MCOD>450001</MCOD><TYPE>1</TYPE><PROFILE_LIST/></DEPARTMENT>"
          "<DEPARTMENT><DEP_CODE>9</DEP_CODE><NAME>Терапия</NAME><FROM_DT>2016-03-04</FROM_DT>"
          "<TO_DT>2030-12-31</TO_DT><MCOD>450001</MCOD><TYPE>2</TYPE>"
          "<PROFILE_LIST><PROFILE>29</PROFILE></PROFILE_LIST></DEPARTMENT></DEP_LIST>"));
  test::WriteBytes(
      folder + "/HOLDING.XML",
      test::Cp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><HOLDINGS>"
                   "<HOLDING><ID>1</ID><NAME> Аспирин </NAME><LATIN_NAME>Aspirinum</LATIN_NAME>"
                   "<INN_ID>101</INN_ID></HOLDING>"
                   "<HOLDING><ID>2</ID><NAME>Новое</NAME><LATIN_NAME/><INN_ID></INN_ID></HOLDING>"
                   "</HOLDINGS>"));
  // A copy of the employees already in "temp" (an earlier package's) stays.
  test::WriteBytes(dir.filePath("temp/EMP_LIST_450001.XML"), "earlier");

  Load();
  for (const QString& m : user.messages) ADD_FAILURE() << m.toStdString();
  const struct {
    const char* sql;
    const char* expected;
  } rows[] = {
      {"select spec_code || '/' || md_code || '/' || surname || '/' || name || '/' || patr_name "
       "|| '/' || mcod || '/' || category_code from vrachi where emp_id=10",
       "76/3/О'Брайен/Анна/Ивановна/450001/2"},
      {"select birth_dt from vrachi where emp_id=10", "1980-04-05T00:00:00.000"},
      {"select start_date from vrachi where emp_id=10", "2020-01-09T00:00:00.000"},
      {"select coalesce(end_date, 'null') from vrachi where emp_id=10", "null"},
      // Without SPEC_CODE: 0 on insert, null on update.
      {"select spec_code from vrachi where emp_id=11", "0"},
      {"select coalesce(cast(spec_code as varchar(5)), 'null') || '/' || end_date from vrachi "
       "where emp_id=20",
       "null/2024-03-15 00:00:00.0000"},
      // A date given in both is not compared: department 7 keeps its own.
      {"select from_dt || '/' || name || '/' || address from departament where dep_code=7",
       "2015-01-01 00:00:00.0000/Хирургия/ул. Ленина, 1"},
      {"select list(profile, ',') from (select profile from profile_list where dep_code=7 order "
       "by profile)",
       "3,4"},
      // A changed name updates; the address absent is the empty text then.
      {"select name || '/' || address from departament where dep_code=8", "Новое 'имя'/"},
      {"select name || '/' || from_dt || '/' || to_dt || '/' || mcod || '/' || type || '/' || "
       "coalesce(address, 'null') from departament where dep_code=9",
       "Терапия/2016-03-04 00:00:00.0000/2030-12-31 00:00:00.0000/450001/2/null"},
      {"select list(profile) from profile_list where dep_code=9", "29"},
      {"select name_rus || '/' || name_latin || '/' || inn_id from spr_lekar_trn where id=1",
       " Аспирин /Aspirinum/101"},
      {"select name_rus || '/' || coalesce(name_latin, 'null') || '/' || coalesce(inn_id, "
       "'null') from spr_lekar_trn where id=2",
       "Новое/null/null"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(Value(QString::fromUtf8(r.sql)).toString().toStdString(), r.expected) << r.sql;
  EXPECT_EQ(Count("vrachi"), 3);
  // The files are in "temp" (the earlier copy kept), the package folder gone.
  QFile employees(dir.filePath("temp/EMP_LIST_450001.XML"));
  ASSERT_TRUE(employees.open(QIODevice::ReadOnly));
  EXPECT_EQ(employees.readAll(), "earlier");
  EXPECT_TRUE(QFile::exists(dir.filePath("temp/DEP_LIST_450001.XML")));
  EXPECT_TRUE(QFile::exists(dir.filePath("temp/HOLDING.XML")));
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// What a bad element costs: an employee whose key is no number ends the
// employees (their file stays); a refused insert is shown and skipped; a
// department without its profile list ends the departments (their file
// moves); a damaged file is refused before anything of it is written.
TEST_F(Loading, ReferenceFileFailuresEndTheirStep) {
  Write({XPerson{}}, {XCase{}});
  test::WriteBytes(
      folder + "/EMP_LIST_450001.XML",
      test::Cp1251("<?xml version=\"1.0\" encoding=\"windows-1251\"?><EMP_LIST><EMPLOYEE>"
                   "<EMP_ID>1</EMP_ID><SURNAME>" +
                   QString(100, u'Я') +
                   "</SURNAME></EMPLOYEE><EMPLOYEE><EMP_ID>2</EMP_ID></EMPLOYEE>"
                   "<EMPLOYEE><EMP_ID>x7</EMP_ID></EMPLOYEE><EMPLOYEE><EMP_ID>3</EMP_ID>"
                   "</EMPLOYEE></EMP_LIST>"));
  test::WriteBytes(folder + "/DEP_LIST_450001.XML",
                   "<DEP_LIST><DEPARTMENT><DEP_CODE>5</DEP_CODE><PROFILE_LIST/></DEPARTMENT>"
                   "<DEPARTMENT><DEP_CODE>6</DEP_CODE></DEPARTMENT>"
                   "<DEPARTMENT><DEP_CODE>7</DEP_CODE><PROFILE_LIST/></DEPARTMENT></DEP_LIST>");
  Load();
  ASSERT_EQ(user.messages.size(), 3);
  EXPECT_TRUE(user.messages[0].startsWith("insert into vrachi (emp_id"))
      << user.messages[0].toStdString();
  EXPECT_TRUE(user.messages[0].contains("values(1, 0, 0, 'ЯЯЯ")) << user.messages[0].toStdString();
  EXPECT_EQ(user.messages[1], "x7\r2");
  EXPECT_EQ(user.messages[2], "dep\r6\r1");
  EXPECT_EQ(Value("select cast(list(emp_id) as varchar(50)) from vrachi"), "2");
  EXPECT_EQ(Value("select cast(list(dep_code) as varchar(50)) from departament"), "5");
  EXPECT_TRUE(QFile::exists(folder + "/EMP_LIST_450001.XML"));
  EXPECT_FALSE(QFile::exists(dir.filePath("temp/EMP_LIST_450001.XML")));
  EXPECT_TRUE(QFile::exists(dir.filePath("temp/DEP_LIST_450001.XML")));
  EXPECT_FALSE(QFile::exists(folder + "/DEP_LIST_450001.XML"));

  // A holdings file with an entity: refused, named, nothing written.
  Write({XPerson{}}, {XCase{}});
  test::WriteBytes(folder + "/HOLDING.XML",
                   "<!DOCTYPE H [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><H><HOLDING><ID>1</ID>"
                   "<NAME>&e;</NAME><LATIN_NAME/><INN_ID/></HOLDING></H>");
  const int before = Count("stacion");
  try {
    Load();
    FAIL() << "loaded";
  } catch (const XmlPackageRefused& e) {
    EXPECT_EQ(e.cause, XmlPackageRefused::Cause::FileRefused);
    EXPECT_TRUE(e.Reason.contains("HOLDING.XML")) << e.what();
  }
  EXPECT_EQ(Count("spr_lekar_trn"), 0);
  // The file is checked before any case of the package is written.
  EXPECT_EQ(Count("stacion"), before);
}

// The check of the insurer against the policy's region: a case of a package
// takes the region its insurer's row gives, so a home insurer's case is not
// flagged; an insurer of the home exchange territory registered for another
// region still is.
TEST_F(Loading, InsurerRegionCheckFlagsOnlyAMismatch) {
  reg.Exec(
      "insert into smo (o_cod, o_terr, smocod, terr_okato, name) values (2790, '1138', '45009', "
      "'37000', 'Чужая')");
  XCase home;
  home.nhistory = "home";
  XCase other;
  other.idcase = 2;
  other.nhistory = "other";
  other.smo = "45009";
  Write({XPerson{}}, {home, other});
  const int repn = Load();
  const QString check =
      QStringLiteral("select p.osh20 from sp_proverki(%1, 0, 0, 0) p where p.nomib='%2'");
  EXPECT_EQ(Value(check.arg(repn).arg("home")), "0");
  EXPECT_EQ(Value(check.arg(repn).arg("other")), "1");
}

// The out-of-region patients' package of the fund, as an institution writes
// it and as the fund forms it from a DBF registry: the loading keeps DOKUMENT
// 0 and the person's DOCTYPE in F_DOCS, and the check procedure reads the
// type from there, so that only a person with a document and no type is told
// the type is missing (MTRERR5, and H_FDOCS for the package's own checks).
TEST_F(Loading, OutOfRegionPersonsDocumentTypeReachesTheChecks) {
  reg.Exec(
      "insert into smo (o_cod, o_terr, smocod, terr_okato, name) values (4501, '4500', '50001', "
      "'50000', 'Страховая компания другой области')");
  lists.SenderList[0].Adresats[0].Kind = PartyKind::Fund;
  in.Pass = Population::OutOfRegion;
  std::swap(lists.ReportLists[Population::OutOfRegion], lists.ReportLists[Population::Local]);
  const struct {
    const char* nhistory;
    const char* docType;
    const char* docNum;
    const char* mtrerr5;
    const char* fdocs;
  } rows[] = {
      {"passport", "14", "123456", "0", "14"},
      {"birth-certificate", "3", "654321", "0", "3"},
      {"no-type", "", "123456", "1", "0"},
      {"no-document", "", "", "0", "0"},
  };
  std::vector<XPerson> persons;
  std::vector<XCase> cases;
  for (const auto& r : rows) {
    XPerson p;
    p.idPac = QString::fromLatin1(r.nhistory);
    p.docType = QString::fromLatin1(r.docType);
    p.docNum = QString::fromLatin1(r.docNum);
    if (p.docNum.isEmpty()) p.docSer.clear();
    persons.push_back(p);
    XCase c;
    c.idPac = p.idPac;
    c.idcase = static_cast<int>(cases.size()) + 1;
    c.nhistory = p.idPac;
    c.smoOk = QStringLiteral("50000");
    c.smo.clear();
    cases.push_back(c);
  }
  for (const QString& format : {QString(), QStringLiteral("DBF")}) {
    SCOPED_TRACE(format.toStdString());
    QDir().mkpath(folder);  // a load takes the package's folder away
    Write(persons, cases, format);
    const int repn = Load();
    for (const XmlLoadError& e : state.XmlLoadErrors) ADD_FAILURE() << e.Text.toStdString();
    EXPECT_EQ(
        Count(QStringLiteral("stacion where repn=%1 and pol_obl='4500' and dokument=0").arg(repn)),
        static_cast<int>(std::size(rows)));
    const QString check =
        QStringLiteral("select p.%1 from sp_proverki(%2, 0, 0, 0) p where p.nomib='%3'");
    for (const auto& r : rows) {
      SCOPED_TRACE(r.nhistory);
      const auto column = [&](const char* name) {
        return Value(check.arg(name).arg(repn).arg(r.nhistory)).toString().toStdString();
      };
      EXPECT_EQ(column("mtrerr5"), r.mtrerr5);
      EXPECT_EQ(column("h_fdocs"), r.fdocs);
    }
  }
}

}  // namespace
}  // namespace kelmo
