// The registry database's procedures that the reception calls, run on a
// database made from db/registry.
#include <gtest/gtest.h>

#include <string>

#include <functional>
#include <vector>

#include "firebird/database_error.h"
#include "firebird/database_upgrade.h"
#include "firebird/fb_statement.h"
#include "firebird/sql_script.h"
#include "registry_fixture.h"

using namespace kelmo;
using kelmo::test::Day;

namespace {

// The check procedure's columns, in the order the rule checks read them.
const char* const kSpProverkiColumns[] = {"FAMILY",
                                          "ID_ILL",
                                          "OSH1",
                                          "OSH2",
                                          "OSH3",
                                          "OSH4",
                                          "OSH5",
                                          "OSH6",
                                          "OSH7",
                                          "OSH8",
                                          "OSH9",
                                          "OSH10",
                                          "OSH11",
                                          "OSH12",
                                          "OSH13",
                                          "OSH14",
                                          "OSH15",
                                          "OSH16",
                                          "OSH17",
                                          "OSH18",
                                          "OSH19",
                                          "OSH20",
                                          "OSH21_1",
                                          "OSH21_2",
                                          "OSH21_3",
                                          "OSH21_4",
                                          "OSH22_1",
                                          "OSH22_2",
                                          "OSH22_3",
                                          "OSH22_4",
                                          "OSH23_1",
                                          "OSH23_2",
                                          "OSH23_3",
                                          "OSH23_4",
                                          "OSH24_1",
                                          "OSH24_2",
                                          "OSH24_3",
                                          "OSH24_4",
                                          "OSH25",
                                          "OSH26",
                                          "OSH27",
                                          "OSH32",
                                          "OSH33",
                                          "OSH34",
                                          "OSH35",
                                          "OSH40",
                                          "OSH39",
                                          "OSH36",
                                          "KOL",
                                          "OSH37",
                                          "OSH38",
                                          "RAION",
                                          "NOZOLOG",
                                          "VOZ",
                                          "UR_G",
                                          "UR_R",
                                          "UR_K",
                                          "STAC_DIAG",
                                          "ACC_NOZ",
                                          "ACC_VOZ",
                                          "ACC_URG",
                                          "ACC_URR",
                                          "ACC_URK",
                                          "ACCOMP",
                                          "DIN_STAC",
                                          "DOUT_STAC",
                                          "DR",
                                          "COMP_NAME",
                                          "SERIA",
                                          "NUMBER",
                                          "NAME",
                                          "FATHER",
                                          "STARTD",
                                          "SROK",
                                          "OPLAT",
                                          "FINISH",
                                          "OSH41",
                                          "OSH42",
                                          "OSH_PAR0",
                                          "OSH_PAR1",
                                          "OSH_PAR2",
                                          "OSH_PAR3",
                                          "OSH_PAR4",
                                          "OSH_PAR5",
                                          "P_VOZRASTM",
                                          "MTRERR1",
                                          "MTRERR2",
                                          "MTRERR3",
                                          "MTRERR4",
                                          "MTRERR5",
                                          "MTRERR6",
                                          "NOMMTL",
                                          "OSH43",
                                          "MTRERR7",
                                          "OSH_PAR6",
                                          "OSH_PAR7",
                                          "OSH_VOV",
                                          "MTRERR8",
                                          "MTRERR9",
                                          "MTRERR10",
                                          "MTRERR11",
                                          "OSH44",
                                          "OSH45",
                                          "NOMIB",
                                          "PRVS",
                                          "PR_FED",
                                          "POL",
                                          "OSH47",
                                          "OSH48",
                                          "PRVS_ERR",
                                          "H_VPOLIS",
                                          "H_FDOCS",
                                          "H_DOCSER",
                                          "H_DOCNUM",
                                          "H_SNILS",
                                          "H_SMOOGRN",
                                          "PROF_ERR",
                                          "P_BED",
                                          "H_SMOOK",
                                          "H_SMOCOD",
                                          "DIAGGRP_ERR",
                                          "NOVOR",
                                          "PR_FAM",
                                          "PR_IM",
                                          "PR_OT",
                                          "PR_SERIA",
                                          "PR_NUMBER",
                                          "PR_DSERIA",
                                          "PR_DNUMBER",
                                          "PR_DR",
                                          "IDCASE",
                                          "LPU_MCOD",
                                          "COST_SF",
                                          "DATE_REP",
                                          "OSH_POVTOR",
                                          "MCOD",
                                          "SUM_MEK",
                                          "OSH49",
                                          "KOD_MES",
                                          "MES_ACC",
                                          "REPN",
                                          "P_TS",
                                          "LEKAR_ERR",
                                          "PLAN_ERR",
                                          "PLAN_ERR2",
                                          "ECO_ERR",
                                          "MES_ERR",
                                          "TALON_ERR",
                                          "RANKIN_ERR",
                                          "CNT_USL_ERR",
                                          "CONVOY_AGE_ERR",
                                          "P_VOZRAST",
                                          "MTLCNT",
                                          "BED_SPEC_ERR",
                                          "VERSION_IN",
                                          "VERSION_OUT",
                                          "VERSION_BASE",
                                          "ACC1",
                                          "ACC2",
                                          "ACC3",
                                          "MTL_ONCO_STATUS",
                                          "ERR_NAPRAVLEN",
                                          "ERR_NAPR_DATE"};

// Opens SP_PROVERKI for up to four report numbers and returns the opened query, so callers read
// its rows with Value or At. A call with one report, as Proverki(f, 1), passes 1, 0, 0, 0. The
// test of the columns shows that a report number with no report behind it adds no rows.
FbQuery Proverki(test::RegistryFixture& f, int r1, int r2 = 0, int r3 = 0, int r4 = 0) {
  FbQuery q(f.Db());
  // The four named parameters are bound below by the same names. The select takes every output
  // column, so the test of the columns can compare the whole list against kSpProverkiColumns.
  q.setSql(QStringLiteral("select * from SP_PROVERKI (:repn1 , :repn2, :repn3, :repn4)"));
  q.setParam(QStringLiteral("repn1"), r1);
  q.setParam(QStringLiteral("repn2"), r2);
  q.setParam(QStringLiteral("repn3"), r3);
  q.setParam(QStringLiteral("repn4"), r4);
  // The query is opened here, so each call runs the procedure afresh. Rows loaded or changed since
  // an earlier call are seen only by a new call.
  q.Open();
  return q;
}

// Reads one column of one row by name and gives it as text. The cases then compare numbers, flags
// and codes alike against string literals. A column holding NULL reads as an empty QString, which
// equals an expected "".
QString At(const FbQuery& q, int row, const char* column) {
  return q.Value(row, QString::fromLatin1(column)).toString();
}

}  // namespace

// Each numbering procedure must hand out a new, larger number on every run. The check is only
// "greater", so gaps between the two numbers still pass.
TEST(ReceptionProcedures, NumbersAreNewOnEveryCall) {
  test::RegistryFixture f;
  for (const char* proc : {"GETREPN", "GETID_ILL", "GETMTL_ID"}) {
    FbQuery q(f.Db());
    // The procedure's name is put into the select by %1, so one loop covers all three. Its result
    // is read from the first row and column.
    q.setSql(QStringLiteral("select * from %1").arg(QString::fromLatin1(proc)));
    q.Open();
    const int first = q.Value(0, 0).toInt();
    // Closing and opening again runs the same select a second time on the same query object. The
    // second value then comes from a new call of the procedure, not from the rows already loaded.
    q.Close();
    q.Open();
    // The streamed name tells which of the three procedures failed.
    EXPECT_GT(q.Value(0, 0).toInt(), first) << proc;
  }
}

// Builds report 1 with two cases and checks the procedure's column list and its row order. Case 10
// is created first and gets a second sheet. Case 5 is created after it. The expected rows (5, then
// 10 sheet 1, then 10 sheet 2) show the rows come ordered by ID_ILL and then by sheet, not in
// loading order.
TEST(ReceptionProcedures, SpProverkiGivesItsColumnsInOrderOneRowPerSheet) {
  test::RegistryFixture f;
  // Report 1, dated 1 March 2026. The first argument is the report number that Proverki is later
  // asked for.
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  // Fields not set keep the fixture's defaults. Going by the expectations below, these give a stay
  // from 1 to 10 March and an age of 65.
  test::RegistryFixture::Stay a;
  a.idIll = 10;
  a.repn = 1;
  // Case creates the case with its first sheet. That is why NOMMTL is 1 on the first row of case
  // 10.
  f.Case(a);
  // Adds sheet number 2 of case 10 in report 1, dated 10 March with diagnosis I10. MTLCNT then
  // counts 2 sheets for that case.
  f.Sheet(10, 1, 2, Day(2026, 3, 10), Day(2026, 3, 10), QStringLiteral("I10"));
  test::RegistryFixture::Stay b;
  b.idIll = 5;
  b.repn = 1;
  // A surname different from the default one, so the two cases are two distinct patients.
  b.family = QStringLiteral("ПЕТРОВА");
  b.nomib = QStringLiteral("7");
  f.Case(b);
  // Only report 1 is asked for. The other three report slots are 0.
  FbQuery q = Proverki(f, 1);
  const QStringList names = q.FieldNames();
  // ASSERT stops the test here if the count differs, so the loop below never indexes past the end
  // of names or of the 163-entry table.
  ASSERT_EQ(names.size(), 163);
  for (int i = 0; i < 163; ++i) EXPECT_EQ(names[i], QString::fromLatin1(kSpProverkiColumns[i]));
  // One row for case 5 and one per sheet of case 10.
  ASSERT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.Value(0, QStringLiteral("ID_ILL")).toInt(), 5);
  EXPECT_EQ(q.Value(1, QStringLiteral("ID_ILL")).toInt(), 10);
  EXPECT_EQ(q.Value(1, QStringLiteral("NOMMTL")).toInt(), 1);
  EXPECT_EQ(q.Value(2, QStringLiteral("NOMMTL")).toInt(), 2);
  // MTLCNT is the number of sheets of the row's case, 2 here. NOMMTL is the sheet's own number.
  EXPECT_EQ(q.Value(2, QStringLiteral("MTLCNT")).toInt(), 2);
  // The version text the rule checks print from its 8th character on.
  EXPECT_EQ(At(q, 0, "VERSION_BASE").mid(7), QStringLiteral("2026.12"));
  // The insurer's name, code and institution code come from the reference rows behind the default
  // policy, which is 2778 as the other tests set it.
  EXPECT_EQ(At(q, 1, "COMP_NAME"), QStringLiteral("Страховая компания «Бервинта»"));
  EXPECT_EQ(At(q, 1, "H_SMOCOD"), QStringLiteral("45001"));
  EXPECT_EQ(q.Value(1, QStringLiteral("LPU_MCOD")).toInt(), 450001);
  // 65 is the age the default birthday gives.
  EXPECT_EQ(q.Value(1, QStringLiteral("P_VOZRAST")).toInt(), 65);
  // SROK is 9: discharge on 10 March minus admission on 1 March. The bed-day count in the test of
  // up_reports agrees with it.
  EXPECT_EQ(q.Value(1, QStringLiteral("SROK")).toInt(), 9);
  EXPECT_EQ(At(q, 1, "NOVOR"), QStringLiteral("0"));
  // A clean sheet: none of the flags is set.
  for (const char* flag : {"OSH11", "OSH12", "OSH15", "OSH16", "OSH18", "OSH19", "OSH21_1", "OSH36",
                           "OSH38", "OSH41", "OSH42", "OSH49", "OSH27"})
    EXPECT_EQ(At(q, 1, flag), QStringLiteral("0")) << flag;
  // These two are compared as numbers, not as text.
  EXPECT_EQ(q.Value(1, QStringLiteral("PRVS_ERR")).toInt(), 0);
  EXPECT_EQ(q.Value(1, QStringLiteral("PROF_ERR")).toInt(), 0);
  // An unused report number of the four selects nothing.
  EXPECT_EQ(Proverki(f, 0, 0, 0, 0).RecordCount(), 0);
}

// Each row of cases loads one stay that breaks a single rule and checks the one column flagging
// it. The stay's rows are deleted afterwards, so the next case runs on a report holding only its
// own stay. Report 2 serves the cases whose expectation depends on that report, the day hospital
// and the standard of another type.
TEST(ReceptionProcedures, SpProverkiFlagsWhatTheDataBreaks) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  f.Report(2, 25, 2, 1, Day(2026, 3, 1));
  // A case: a label for failures, the patient's sex, diagnosis, standard code, policy and
  // birthday, the report the stay belongs to, and the column expected to hold expected. An empty
  // QString or {} leaves that value empty on the stay.
  struct Case {
    const char* what;
    int pol;
    QString diag;
    QString kodMes;
    QString polis;
    QDateTime dr;
    int repn;
    const char* column;
    QString expected;
  } cases[] = {
      {"unknown code",
       1,
       QStringLiteral("X99.9"),
       {},
       QStringLiteral("2778"),
       Day(1960, 1, 1),
       1,
       "OSH21_1",
       QStringLiteral("1")},
      {"code not paid",
       1,
       QStringLiteral("Z00.0"),
       {},
       QStringLiteral("2778"),
       Day(1960, 1, 1),
       1,
       "OSH21_2",
       QStringLiteral("1")},
      {"code of the other sex",
       2,
       QStringLiteral("N40"),
       {},
       QStringLiteral("2778"),
       Day(1960, 1, 1),
       1,
       "OSH21_3",
       QStringLiteral("1")},
      {"code of another age",
       1,
       QStringLiteral("N40"),
       {},
       QStringLiteral("2778"),
       Day(2020, 1, 1),
       1,
       "OSH21_4",
       QStringLiteral("1")},
      {"heading with subheadings",
       1,
       QStringLiteral("I11"),
       {},
       QStringLiteral("2778"),
       Day(1960, 1, 1),
       1,
       "DIAGGRP_ERR",
       QStringLiteral("1")},
      {"no diagnosis",
       1,
       QString(),
       {},
       QStringLiteral("2778"),
       Day(1960, 1, 1),
       1,
       "OSH12",
       QStringLiteral("1")},
      {"no such sex",
       3,
       QStringLiteral("I10"),
       {},
       QStringLiteral("2778"),
       Day(1960, 1, 1),
       1,
       "OSH18",
       QStringLiteral("1")},
      {"no insurer",
       1,
       QStringLiteral("I10"),
       {},
       QString(),
       Day(1960, 1, 1),
       1,
       "OSH41",
       QStringLiteral("1")},
      {"standard of another type", 1, QStringLiteral("I10"), QStringLiteral("10101"),
       QStringLiteral("2778"), Day(1960, 1, 1), 2, "MES_ERR", QStringLiteral("2_10101")},
      {"unknown standard", 1, QStringLiteral("I10"), QStringLiteral("99999"),
       QStringLiteral("2778"), Day(1960, 1, 1), 1, "OSH47", QStringLiteral("1")},
      {"day hospital discharging on a holiday",
       1,
       QStringLiteral("I10"),
       {},
       QStringLiteral("2778"),
       Day(1960, 1, 1),
       2,
       "OSH49",
       QStringLiteral("1")},
      {"baby without a parent",
       1,
       QStringLiteral("J18.9"),
       {},
       QStringLiteral("2778"),
       Day(2026, 2, 1),
       1,
       "OSH_PAR0",
       QStringLiteral("1")},
  };
  // The first case gets id 101, because the loop increments before use.
  int id = 100;
  for (const Case& c : cases) {
    test::RegistryFixture::Stay s;
    // Each case gets a new ID_ILL. The same number goes into the surname below, so no two cases
    // share a patient's name.
    s.idIll = ++id;
    // The stay goes into the report its case names, and Proverki below asks for that report only.
    s.repn = c.repn;
    s.pol = c.pol;
    s.diag = c.diag;
    s.kodMes = c.kodMes;
    s.polis = c.polis;
    // The birthday drives the age cases. 2020 gives a child for the N40 case, and 1 February 2026
    // gives a baby a month old for the case about the parent.
    s.dr = c.dr;
    s.family = QStringLiteral("ПАЦИЕНТ%1").arg(id);
    // 08.03.2026 is a Sunday.
    s.out = Day(2026, 3, 8);
    // Every stay is discharged on that Sunday. Only the day-hospital case, in report 2, checks
    // OSH49, so the other cases pass whatever their report does with the date.
    f.Case(s);
    // Run for the case's own report, so report 2 cases are checked in report 2's rows.
    FbQuery q = Proverki(f, c.repn);
    bool seen = false;
    // The rows are searched by ID_ILL rather than read at row 0. Every row of the case must then
    // hold the expected value.
    for (int row = 0; row < q.RecordCount(); ++row) {
      if (q.Value(row, QStringLiteral("ID_ILL")).toInt() != id) continue;
      seen = true;
      EXPECT_EQ(At(q, row, c.column), c.expected) << c.what;
    }
    // Without this check, a stay the procedure gave no row for would pass silently, since the loop
    // above would compare nothing.
    EXPECT_TRUE(seen) << c.what;
    // The sheets and then the case are removed, so no later case sees this stay or has it counted
    // against its own.
    f.Exec(QStringLiteral("delete from MTL where ID_ILL = :id"), {{QStringLiteral("id"), id}});
    f.Exec(QStringLiteral("delete from STACION where ID_ILL = :id"), {{QStringLiteral("id"), id}});
  }
}

// SUM_MEK stays NULL for a stay alone. It becomes -1 only when the same person has a stay in an
// accepted report of the same month that meets it.
TEST(ReceptionProcedures, SpProverkiMarksTheSamePersonsMeetingStays) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  // The existing comments name the roles of the last argument and of the second: accepted, and
  // another institution.
  f.Report(2, 25, 1, 1, Day(2026, 3, 1), 1);  // accepted, another institution
  f.Report(3, 30, 1, 1, Day(2026, 2, 1), 1);  // accepted, another month
  test::RegistryFixture::Stay s;
  s.idIll = 1;
  s.repn = 1;
  f.Case(s);
  // Only case 1 exists at this point, so nothing can mark it.
  FbQuery alone = Proverki(f, 1);
  EXPECT_TRUE(alone.Value(0, QStringLiteral("SUM_MEK")).isNull());
  // The same person in another month's report does not count...
  test::RegistryFixture::Stay other = s;
  other.idIll = 2;
  // Report 3 is dated February. The copied stay still runs 1 to 10 March, the same days as case 1,
  // yet it does not count. The report's month, not the stay's dates, rules it out.
  other.repn = 3;
  f.Case(other);
  EXPECT_TRUE(Proverki(f, 1).Value(0, QStringLiteral("SUM_MEK")).isNull());
  // ...in an accepted report of the month it does.
  other.idIll = 3;
  other.repn = 2;
  other.in = Day(2026, 3, 5);
  other.out = Day(2026, 3, 15);
  f.Case(other);
  EXPECT_EQ(Proverki(f, 1).Value(0, QStringLiteral("SUM_MEK")).toInt(), -1);
}

// The procedure looks up what belongs to a case or its report once, at the
// case's first sheet: every sheet of a case carries its own case's values,
// never those of the case walked before it, whichever way the values change
// from one case to the next.
TEST(ReceptionProcedures, SpProverkiGivesEverySheetItsOwnCasesValues) {
  // Report 3 is the accepted report of the same month in which the cases that meet get a second
  // stay.
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  f.Report(3, 25, 1, 1, Day(2026, 3, 1), 1);  // accepted, another institution
  // Gives institution 1 the code 450001, expected as LPU_MCOD on every row. It is also a code that
  // names an institution, so case 2's attachment raises no OSH45.
  f.Exec(QStringLiteral(
      "update or insert into LPU_MCOD (LPU_ID, MCOD) values (1, '450001') matching (LPU_ID)"));
  struct Case {
    int idIll;
    int sheets;
    bool parent;       // a representative beside the patient
    const char* mcod;  // the attachment code ("999999" names no institution)
    const char* polis;
    bool presentedAgain;  // PR_NOV 1 with no stay the month before
    bool meets;           // the person's stay in the accepted report meets this one
  } const cases[] = {
      {1, 2, true, "999999", "2779", true, true},
      {2, 3, false, "450001", "2778", false, false},
      {4, 2, true, "999999", "2779", false, false},
  };
  for (const Case& c : cases) {
    test::RegistryFixture::Stay s;
    s.idIll = c.idIll;
    s.repn = 1;
    s.family = QStringLiteral("ПАЦИЕНТ%1").arg(c.idIll);
    s.polis = QString::fromLatin1(c.polis);
    // The discharge falls on day 3 × sheets: 6 March for two sheets, 9 March for three. The added
    // sheet n runs from day 3(n−1) to day 3n, so the last sheet ends on the discharge day.
    s.out = Day(2026, 3, 3 * c.sheets);
    f.Case(s);
    // Sheets 2 and up are added. Case creates sheet 1.
    for (int n = 2; n <= c.sheets; ++n)
      f.Sheet(c.idIll, 1, n, Day(2026, 3, 3 * (n - 1)), Day(2026, 3, 3 * n), s.diag);
    // The attachment code and PR_NOV are written onto the case after it exists, since Stay does
    // not set them here.
    f.Exec(QStringLiteral("update STACION set MCOD = :mcod, PR_NOV = :nov where ID_ILL = :id"),
           {{QStringLiteral("mcod"), QString::fromLatin1(c.mcod)},
            {QStringLiteral("nov"), c.presentedAgain ? 1 : 0},
            {QStringLiteral("id"), c.idIll}});
    // The representative's surname is read back as PR_FAM on every sheet of the case, and as empty
    // for the case without one.
    if (c.parent)
      f.Insert(QStringLiteral("PARENTS"), {{QStringLiteral("ID"), c.idIll},
                                           {QStringLiteral("ID_ILL"), c.idIll},
                                           {QStringLiteral("REPN"), 1},
                                           {QStringLiteral("FAMILY"), QStringLiteral("МАТЬ")}});
    // The copy keeps the surname, policy and dates of s, so the same person has a stay of the same
    // days in the accepted report 3. That gives SUM_MEK -1 on every sheet of this case.
    if (c.meets) {
      test::RegistryFixture::Stay other = s;
      // 100 + idIll keeps these ids apart from the cases' own 1, 2 and 4.
      other.idIll = 100 + c.idIll;
      other.repn = 3;
      f.Case(other);
    }
  }
  // Only report 1 is asked for, so the stays in report 3 add no rows.
  FbQuery q = Proverki(f, 1);
  // One counter runs over all the rows. It relies on the rows coming by ID_ILL (1, 2, 4) and then
  // by sheet number, the same order as cases.
  int row = 0;
  for (const Case& c : cases)
    for (int n = 1; n <= c.sheets; ++n, ++row) {
      SCOPED_TRACE(::testing::Message() << "case " << c.idIll << ", sheet " << n);
      // Stops before reading past the last row if the procedure gave fewer rows than the cases
      // have sheets.
      ASSERT_LT(row, q.RecordCount());
      EXPECT_EQ(q.Value(row, QStringLiteral("ID_ILL")).toInt(), c.idIll);
      EXPECT_EQ(q.Value(row, QStringLiteral("MTLCNT")).toInt(), c.sheets);
      EXPECT_EQ(At(q, row, "PR_FAM"), c.parent ? QStringLiteral("МАТЬ") : QString());
      // "999999" names no institution, so only cases 1 and 4 expect the flag.
      EXPECT_EQ(At(q, row, "OSH45"), c.mcod == std::string("999999") ? "1" : "0");
      // Trimmed before comparing, so blanks padding the code do not matter. Policy 2779 belongs to
      // insurer 45002, and 2778 to 45001.
      EXPECT_EQ(At(q, row, "H_SMOCOD").trimmed(),
                c.polis == std::string("2779") ? "45002" : "45001");
      EXPECT_EQ(q.Value(row, QStringLiteral("OSH_POVTOR")).toInt(), c.presentedAgain ? 1 : 0);
      // Both the value and its nullness are checked. A sheet that does not meet must be NULL, not
      // a stored 0, and one that meets must be -1.
      EXPECT_EQ(q.Value(row, QStringLiteral("SUM_MEK")).toInt(), c.meets ? -1 : 0);
      EXPECT_EQ(q.Value(row, QStringLiteral("SUM_MEK")).isNull(), !c.meets);
      EXPECT_EQ(q.Value(row, QStringLiteral("LPU_MCOD")).toInt(), 450001);
    }
  // No rows beyond the sheets of the three cases.
  EXPECT_EQ(q.RecordCount(), row);
}

// The main standard 10102 with diagnosis I20.0, a first accompanying diagnosis I10 with standard
// 10101, and a second one E11.9 without a standard. The list columns hold one "_N=value;" entry
// per slot, and an empty slot still gets its entry. So the second slot reads "_2=;" in MES_ACC and
// ACC_NOZ.
TEST(ReceptionProcedures, SpProverkiListsTheAccompanyingStandards) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  test::RegistryFixture::Stay s;
  s.idIll = 1;
  s.repn = 1;
  s.kodMes = QStringLiteral("10102");
  s.diag = QStringLiteral("I20.0");
  f.Case(s);
  // The accompanying diagnoses are set on the sheet after Case has created it.
  f.Exec(
      QStringLiteral("update MTL set ACCOMP1='I10', MES_ACC1='10101', ACCOMP2='E11.9' "
                     "where ID_ILL=1"));
  FbQuery q = Proverki(f, 1);
  // The group of the main diagnosis: I20.0 falls within I20-I25.
  EXPECT_EQ(At(q, 0, "NOZOLOG"), QStringLiteral("I20-I25"));
  EXPECT_EQ(At(q, 0, "MES_ACC"), QStringLiteral("_1=10101;_2=;"));
  EXPECT_EQ(At(q, 0, "ACC_NOZ"), QStringLiteral("_1=I10-I15;_2=;"));
  EXPECT_EQ(At(q, 0, "ACCOMP"), QStringLiteral("_1=I10;_2=E11.9;"));
  // ACC1 holds the first accompanying diagnosis alone, without the list markup.
  EXPECT_EQ(At(q, 0, "ACC1"), QStringLiteral("I10"));
  // No accompanying diagnosis or standard here raises these two flags.
  EXPECT_EQ(At(q, 0, "OSH22_1"), QStringLiteral("0"));
  EXPECT_EQ(At(q, 0, "OSH24_1"), QStringLiteral("0"));
}

// check_mtlusl gives one row per service of the sheet, with the worst finding first. One counted
// service gives ERR 0. A service with no count gives ERR 2. An unknown code gives ERR 1. The same
// query is opened again after each insert, so every Open sees the services added so far.
TEST(ReceptionProcedures, CheckMtlUslGivesAFindingFirst) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  // Adds a service to sheet 1 of case 1 in report 1. A null QVariant leaves KOLVO NULL. No Case is
  // created, so the procedure reads these MTLUSL rows on their own.
  auto service = [&](const QString& uslug, const QVariant& kolvo) {
    f.Insert(QStringLiteral("MTLUSL"), {{QStringLiteral("ID_ILL"), 1},
                                        {QStringLiteral("REPN"), 1},
                                        {QStringLiteral("NOM_MTL"), 1},
                                        {QStringLiteral("USLUG"), uslug},
                                        {QStringLiteral("KOLVO"), kolvo}});
  };
  FbQuery q(f.Db());
  q.setSql(QStringLiteral("select * from check_mtlusl(:p_id_ill,:p_nom_mtl)"));
  q.setParam(QStringLiteral("p_id_ill"), 1);
  q.setParam(QStringLiteral("p_nom_mtl"), 1);
  // The parameters are bound before the first service exists. Each Open below reruns with the same
  // case and sheet.
  service(QStringLiteral("A18.05.002"), 2);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  // FieldByName reads the first row, which is where the worst finding is expected.
  EXPECT_EQ(q.FieldByName(QStringLiteral("ERR")).toInt(), 0);
  service(QStringLiteral("A16.18.009"), QVariant());
  q.Open();
  // The service without a count now comes first, ahead of the counted one, whatever order they
  // were inserted in.
  EXPECT_EQ(q.FieldByName(QStringLiteral("ERR")).toInt(), 2);
  EXPECT_EQ(q.FieldByName(QStringLiteral("USLUG")).toString(), QStringLiteral("A16.18.009"));
  service(QStringLiteral("B99.99"), 1);
  q.Open();
  EXPECT_EQ(q.FieldByName(QStringLiteral("ERR")).toInt(), 2);
  // Three services give three rows. The unknown code's ERR 1 sorts between the 2 and the 0.
  EXPECT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.Value(1, QStringLiteral("ERR")).toInt(), 1);
  EXPECT_EQ(q.Value(1, QStringLiteral("USLUG")).toString(), QStringLiteral("B99.99"));
}

// up_reports fills report 1's totals from its sheets. print_summary then adds up two sets of four
// reports each: report 1 in the first set and report 2 in the second. Each report holds one 9-day
// stay, so the bed days are 9 and 9, and 18 together.
TEST(ReceptionProcedures, UpReportsAndPrintSummaryCountTheLoadedSheets) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  f.Report(2, 1, 1, 1, Day(2026, 3, 1));
  test::RegistryFixture::Stay s;
  s.idIll = 1;
  s.repn = 1;
  // The second case reuses s with a new id, report and surname, so it is a different person with
  // the same 9-day stay.
  f.Case(s);  // 9 bed days
  s.idIll = 2;
  s.repn = 2;
  s.family = QStringLiteral("СИДОРОВ");
  f.Case(s);
  // Report 1's sheet costs 1000.5 plus an extra 100. Report 2's sheet costs 2000.
  f.Exec(QStringLiteral("update MTL set OCNCOST = 1000.5, DOPCOST = 100 where REPN = 1"));
  f.Exec(QStringLiteral("update MTL set OCNCOST = 2000 where REPN = 2"));
  // The one-channel and modernisation parts are not the base tariff.
  f.Exec(QStringLiteral("update MTL set ONECH_COST = 500, MOD_FFOMS_COST = 0.5 where REPN = 1"));
  // Only report 1 is summed, so the REPORTS row read below is report 1's.
  f.Exec(QStringLiteral("execute procedure up_reports(:repn)"), {{QStringLiteral("repn"), 1}});
  FbQuery r(f.Db());
  r.setSql(QStringLiteral("select KOL_ILL, KOL_MTL, KD_CALC, SUM_CALC from REPORTS where REPN=1"));
  r.Open();
  EXPECT_EQ(r.FieldByName(QStringLiteral("KOL_ILL")).toInt(), 1);
  EXPECT_EQ(r.FieldByName(QStringLiteral("KD_CALC")).toInt(), 9);
  // 1000.5 + 100 = 1100.5. The 500 and 0.5 written above are not added.
  EXPECT_DOUBLE_EQ(r.FieldByName(QStringLiteral("SUM_CALC")).toDouble(), 1100.5);

  FbQuery p(f.Db());
  p.setSql(QStringLiteral("select * from print_summary(:m1, :m2, :m3, :m4, :i1, :i2, :i3, :i4)"));
  // Unused report slots of both sets are 0.
  for (const char* name : {"m2", "m3", "m4", "i2", "i3", "i4"})
    p.setParam(QString::fromLatin1(name), 0);
  // m1 carries the first set's report and i1 the second set's.
  p.setParam(QStringLiteral("m1"), 1);
  p.setParam(QStringLiteral("i1"), 2);
  p.Open();
  ASSERT_EQ(p.RecordCount(), 1);
  // The demonstration plan of institution 1: 36000 bed days a year.
  EXPECT_EQ(p.FieldByName(QStringLiteral("KD_MZ")).toInt(), 3000);
  EXPECT_EQ(p.FieldByName(QStringLiteral("KD_PR_M")).toInt(), 9);
  EXPECT_EQ(p.FieldByName(QStringLiteral("KD_PR_I")).toInt(), 9);
  EXPECT_EQ(p.FieldByName(QStringLiteral("KD_PR")).toInt(), 18);
  // The first set's cost is 500, the amount written on report 1 as ONECH_COST.
  EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("COST_PR_M")).toDouble(), 500);
  // 500 from the first set and 2000 from report 2 give 2500.
  EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("COST_PR")).toDouble(), 2500);
  // 2000 over report 2's 9 bed days is 222.222…, compared at two decimals as 222.22.
  EXPECT_DOUBLE_EQ(p.FieldByName(QStringLiteral("COST_KD_PR_I")).toDouble(), 222.22);
  // These columns are only required to exist. FieldIndex gives a negative index for a name the
  // result lacks.
  for (const char* column : {"KD_PRC", "COST_MZ", "COST_PR_M", "COST_PR_I", "COST_PR_PRC",
                             "COST_KD_MZ", "COST_KD_PR", "COST_KD_PR_M", "COST_KD_PRC"})
    EXPECT_TRUE(p.FieldIndex(QString::fromLatin1(column)) >= 0) << column;
}

// SP_PROVERKI_ONCO for breast cancer C50.9 on sheet 1 of case 7. It runs first with no oncology
// rows, then with rows written by the loading procedures with gaps left on purpose, then for a
// child and for a sheet outside oncology. Each expectation follows from a NULL or value passed to
// the procedures below.
TEST(ReceptionProcedures, OncologyRowsAndTheirChecks) {
  test::RegistryFixture f;
  // Runs the check with a chosen oncology status and age. Everything else is fixed: discharge on
  // 10 March, no accompanying diagnoses, OPLAT 1. A new query is opened on each call, so it sees
  // the rows written since.
  auto onco = [&](int status, int age) {
    FbQuery q(f.Db());
    q.setSql(QStringLiteral(
        "select * from SP_PROVERKI_ONCO(:ID_ILL, :NOM_MTL, :OUT_STAC, :STAC_DIAG, :ACC1, "
        ":ACC2, :ACC3, :MTL_ONCO_STATUS, :VOZRAST, :OPLAT)"));
    q.setParam(QStringLiteral("ID_ILL"), 7);
    q.setParam(QStringLiteral("NOM_MTL"), 1);
    q.setParam(QStringLiteral("OUT_STAC"), Day(2026, 3, 10));
    q.setParam(QStringLiteral("STAC_DIAG"), QStringLiteral("C50.9"));
    for (const char* acc : {"ACC1", "ACC2", "ACC3"})
      q.setParam(QString::fromLatin1(acc), QString());
    q.setParam(QStringLiteral("MTL_ONCO_STATUS"), status);
    q.setParam(QStringLiteral("VOZRAST"), age);
    q.setParam(QStringLiteral("OPLAT"), 1);
    q.Open();
    return q;
  };
  // An established case without its oncology row.
  FbQuery q = onco(1, 50);
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("OUT_ERR_ID_ONCO")).toInt(), 1);
  EXPECT_EQ(q.FieldByName(QStringLiteral("OUT_ERR_CONSILIUM")).toInt(), 1);

  // Its rows as the loading stores them.
  FbQuery n(f.Db());
  n.setSql(QStringLiteral(
      "select * from NEW_ONCOLOGY(7, 1, 1, 0, 5, NULL, 2, 0, NULL, NULL, NULL, 70, 170, "
      "1.8)"));
  n.Open();
  // NEW_ONCOLOGY returns the new row's id in its first column. The diagnostic and service rows
  // below are attached to it.
  const int idOnco = n.Value(0, 0).toInt();
  EXPECT_GT(idOnco, 0);
  // A consilium for case 7, sheet 1. Its last argument is NULL, and OUT_ERR_DT_CONS comes out as
  // 1.
  f.Exec(QStringLiteral("execute procedure NEW_CONSILIUM(7, 1, 1, NULL)"));
  // In WriteOnco's order: no date, type 1, and no sign, result, marker or marker result. The
  // missing date and sign give OUT_ERR_DIAG_DATE 1 and OUT_ERR_G_SIGN 1.
  f.Exec(QStringLiteral("execute procedure NEW_ONCO_DIAGNOSTIC(:o, NULL, 1, 0, NULL, NULL, "
                        "NULL, NULL)"),
         {{QStringLiteral("o"), idOnco}});
  FbQuery u(f.Db());
  // A service of type 2 with line NULL and cycle 1, so OUT_ERR_ID_T_LINE is 1 and
  // OUT_ERR_ID_T_CYCLE is 0.
  u.setSql(QStringLiteral("select * from NEW_ONCO_USLUG(:o, 2, NULL, NULL, 1, NULL, NULL)"));
  u.setParam(QStringLiteral("o"), idOnco);
  u.Open();
  // The new service's id. The drug row below hangs on it.
  const int idUsl = u.Value(0, 0).toInt();
  // Drug D01 with the scheme "нет" and no date. This gives OUT_ERR_DATE_INJ 1, and
  // OUT_ERR_CODE_SCHEM 3 for an adult.
  f.Exec(QStringLiteral("execute procedure NEW_ONCO_MEDICALS(:u, 'D01', 'нет', NULL)"),
         {{QStringLiteral("u"), idUsl}});
  FbQuery full = onco(1, 50);
  struct Expect {
    const char* output;
    int value;
  } expected[] = {
      {"OUT_ERR_ID_ONCO", 0},    {"OUT_ERR_ID_CAUSE", 0},   {"OUT_ERR_STAGE", 0},
      {"OUT_ERR_TUMOR", 1},      {"OUT_ERR_NODUS", 0},      {"OUT_ERR_CONSILIUM", 0},
      {"OUT_ERR_DT_CONS", 1},    {"OUT_ERR_DIAG_DATE", 1},  {"OUT_ERR_G_SIGN", 1},
      {"OUT_ERR_ID_T_LINE", 1},  {"OUT_ERR_ID_T_CYCLE", 0}, {"OUT_ERR_ONCO_MEDICALS", 0},
      {"OUT_ERR_CODE_SCHEM", 3}, {"OUT_ERR_DATE_INJ", 1},   {"OUT_ERR_ONCO_USLUG", 0},
  };
  // Outputs not listed are not checked here. The test of each output covers them one at a time.
  for (const Expect& e : expected)
    EXPECT_EQ(full.FieldByName(QString::fromLatin1(e.output)).toInt(), e.value) << e.output;
  // A child: no TNM signs are due and the scheme "нет" is the right one.
  FbQuery child = onco(1, 10);
  EXPECT_EQ(child.FieldByName(QStringLiteral("OUT_ERR_TUMOR")).toInt(), 0);
  EXPECT_EQ(child.FieldByName(QStringLiteral("OUT_ERR_CODE_SCHEM")).toInt(), 0);
  // A sheet outside oncology has no finding.
  FbQuery outside = onco(0, 50);
  EXPECT_EQ(outside.FieldByName(QStringLiteral("OUT_ERR_CONSILIUM")).toInt(), 0);
}

// Each case starts from a fresh default stay in report 1 (ids 201 on), applies one setup, runs
// SP_PROVERKI on report 1 and checks only the columns it lists. The rows of the five case tables
// are deleted after each case. Rows written elsewhere (MES, ACC_MES_LIMIT, REPORTS) stay, so some
// later cases depend on earlier ones.
TEST(ReceptionProcedures, SpProverkiComputesTheCaseRules) {
  using Fixture = test::RegistryFixture;
  Fixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  // Report 2 is the month before. The cases about a stay presented again put the same person's
  // February stay there.
  f.Report(2, 1, 1, 1, Day(2026, 2, 1));  // the month before, same institution
  // Wraps one statement into a setup that binds :id to the case's ID_ILL.
  const auto sql = [](const char* statement) {
    return [statement](Fixture& fx, int id) {
      fx.Exec(QString::fromUtf8(statement), {{QStringLiteral("id"), id}});
    };
  };
  // The same stay presented in the month before, its sum of sanctions given.
  const auto lastMonth = [](QVariant sumMek) {
    // Marks the case as presented again (PR_NOV 1) and loads the same person's stay into
    // February's report 2. That stay carries the given sanction sum. The id + 1000 keeps it apart
    // and matches what the cleanup deletes. A null QVariant leaves the sum empty.
    return [sumMek](Fixture& fx, int id) {
      fx.Exec(QStringLiteral("update STACION set PR_NOV = 1 where ID_ILL = :id"),
              {{QStringLiteral("id"), id}});
      Fixture::Stay before;
      before.idIll = id + 1000;
      before.repn = 2;
      // The same surname as the case's own stay, so the two stays are one person.
      before.family = QStringLiteral("ПАЦИЕНТ%1").arg(id);
      before.sumMek = sumMek;
      fx.Case(before);
    };
  };
  const auto service = [](int kolvo) {
    return [kolvo](Fixture& fx, int id) {
      fx.Exec(QStringLiteral("update MTL set OPLAT = 6, VMP_MET = 401 where ID_ILL = :id"),
              {{QStringLiteral("id"), id}});
      fx.Insert(QStringLiteral("MTLUSL"),
                {{QStringLiteral("ID"), id},
                 {QStringLiteral("ID_ILL"), id},
                 {QStringLiteral("REPN"), 1},
                 {QStringLiteral("NOM_MTL"), 1},
                 {QStringLiteral("USLUG"), QStringLiteral("A16.12.004.009")},
                 {QStringLiteral("KOLVO"), kolvo}});
    };
  };
  // Services of the case recording these stages of an IVF cycle.
  const auto eco = [](std::vector<int> stages) {
    // Adds one A11.20.017 service per stage. KOLVO runs 1, 2, … so the rows differ. Stages {1, 3}
    // fall outside the schemes, {2, 1} form one, and {0, 0} name no stage.
    return [stages](Fixture& fx, int id) {
      int n = 0;
      for (int stage : stages)
        fx.Insert(QStringLiteral("MTLUSL"),
                  {{QStringLiteral("ID_ILL"), id},
                   {QStringLiteral("REPN"), 1},
                   {QStringLiteral("NOM_MTL"), 1},
                   {QStringLiteral("USLUG"), QStringLiteral("A11.20.017")},
                   {QStringLiteral("KOLVO"), ++n},
                   {QStringLiteral("STAGE"), stage}});
    };
  };
  // A parent beside the patient on round-the-clock beds: paid with a child
  // under four, expertise for an older child, a sanction beside an adult.
  const auto accompanied = [](const char* birth) {
    // Worked from the expectations: born 1 June 2022 the child is 3, which gives 0. Born 1 June
    // 2019 the child is 6, which gives 1 and P_VOZRAST 6. Born 2 March 2008 the patient is 17,
    // which gives 1. Born 20 May 1960 the patient is 65, which gives 2. APPEND and APP_KD add the
    // accompanying parent for 9 days.
    return [birth](Fixture& fx, int id) {
      fx.Exec(QStringLiteral("update STACION set DR = :dr where ID_ILL = :id"),
              {{QStringLiteral("dr"), QString::fromLatin1(birth)}, {QStringLiteral("id"), id}});
      fx.Exec(QStringLiteral("update MTL set APPEND = 1, APP_KD = 9 where ID_ILL = :id"),
              {{QStringLiteral("id"), id}});
    };
  };
  // A case: its label, the setup run after the default stay exists, and the pairs (column,
  // expected text) checked on the case's first row. "A clean sheet" comes first and expects empty
  // versions, before the case about versions writes them onto report 1.
  struct Case {
    const char* what;
    std::function<void(Fixture&, int)> setup;
    std::vector<std::pair<const char*, const char*>> expected;
  } cases[] = {
      {"a clean sheet",
       [](Fixture&, int) {},
       {{"VOZ", "0"},
        {"OSH1", "0"},
        {"OSH6", "0"},
        {"OSH37", "0"},
        {"OSH45", "0"},
        {"OSH_VOV", "0"},
        {"OSH_POVTOR", "0"},
        {"CNT_USL_ERR", "0"},
        {"BED_SPEC_ERR", ""},
        {"RANKIN_ERR", "0"},
        {"PLAN_ERR", "0"},
        {"PLAN_ERR2", "0"},
        {"OSH9", "0"},
        {"OSH13", "0"},
        {"OSH14", "0"},
        {"OSH20", "0"},
        {"OSH25", "0"},
        {"OSH26", "0"},
        {"OSH32", "0"},
        {"OSH33", "0"},
        {"OSH40", "0"},
        {"OSH44", "0"},
        {"MTRERR1", "0"},
        {"MTRERR2", "0"},
        {"MTRERR3", "0"},
        {"MTRERR4", "0"},
        {"MTRERR5", "0"},
        {"MTRERR6", "0"},
        {"MTRERR7", "0"},
        {"MTRERR8", "0"},
        {"MTRERR9", "0"},
        {"MTRERR10", "0"},
        {"MTRERR11", "0"},
        {"H_SNILS", ""},
        {"H_SMOOGRN", "1024500000001"},
        {"LEKAR_ERR", ""},
        {"ECO_ERR", "0"},
        {"ERR_NAPRAVLEN", "0"},
        {"ERR_NAPR_DATE", "0"},
        {"VERSION_IN", ""},
        {"VERSION_OUT", ""}}},
      {"an outcome the bed profile may not give",
       sql("update MTL set ISHOD_LECE = 7 where ID_ILL = :id"),
       {{"OSH6", "1"}}},
      {"an outcome of the bed profiles that give it",
       sql("update MTL set ISHOD_LECE = 7, PROFILE = 36 where ID_ILL = :id"),
       {{"OSH6", "0"}}},
      {"a bed profile the institution has no plan for",
       sql("update MTL set PROFILE = 4 where ID_ILL = :id"),
       {{"PLAN_ERR", "Неврологический"}}},
      {"a level of care without a plan",
       sql("update MTL set KOD_MES = '2000000' where ID_ILL = :id"),
       {{"PLAN_ERR2", "1"}}},
      {"a long code of a level without a plan",
       sql("update MTL set KOD_MES = '000000000002' where ID_ILL = :id"),
       {{"PLAN_ERR2", "1"}}},
      {"a long code of a level with a plan",
       sql("update MTL set KOD_MES = '000000000001' where ID_ILL = :id"),
       {{"PLAN_ERR2", "0"}}},
      {"a code that gives no level",
       sql("update MTL set KOD_MES = '10101' where ID_ILL = :id"),
       {{"PLAN_ERR2", "0"}}},
      {"a child of 17",
       sql("update STACION set DR = '2008-03-02' where ID_ILL = :id"),
       {{"VOZ", "1"}}},
      {"an adult of 18 that day",
       sql("update STACION set DR = '2008-03-01' where ID_ILL = :id"),
       {{"VOZ", "0"}}},
      {"a parent beside a child of three", accompanied("2022-06-01"), {{"CONVOY_AGE_ERR", "0"}}},
      {"a parent beside a child of six",
       accompanied("2019-06-01"),
       {{"CONVOY_AGE_ERR", "1"}, {"P_VOZRAST", "6"}}},
      {"a parent beside a patient of 17", accompanied("2008-03-02"), {{"CONVOY_AGE_ERR", "1"}}},
      {"a parent beside an adult",
       accompanied("1960-05-20"),
       {{"CONVOY_AGE_ERR", "2"}, {"P_VOZRAST", "65"}}},
      {"sheet number 0",
       sql("update MTL set NOM_MTL = 0 where ID_ILL = :id"),
       {{"OSH1", "1"}, {"OSH37", "0"}}},
      {"sheet number beyond the count",
       sql("update MTL set NOM_MTL = 2 where ID_ILL = :id"),
       {{"OSH1", "0"}, {"OSH37", "1"}}},
      {"two sheets numbered 1",
       [](Fixture& fx, int id) {
         // A second sheet with number 1 duplicates the sheet Case made, which is the duplicate
         // OSH37 flags.
         fx.Sheet(id, 1, 1, Day(2026, 3, 5), Day(2026, 3, 10), QStringLiteral("I10"));
       },
       {{"OSH37", "1"}}},
      {"attachment code of no institution",
       sql("update STACION set MCOD = '459999' where ID_ILL = :id"),
       {{"OSH45", "1"}}},
      {"no attachment code (a check of its own)",
       sql("update STACION set MCOD = '' where ID_ILL = :id"),
       {{"OSH45", "0"}}},
      {"a veteran missing from the register",
       sql("update STACION set VOV = 1 where ID_ILL = :id"),
       {{"OSH_VOV", "1"}}},
      {"a veteran of the register",
       sql("update STACION set VOV = 1, FAMILY = 'Ветров', NAME = 'ПАВЕЛ', FATHER = 'ИЛЬИЧ', "
           "DR = '1926-05-09' where ID_ILL = :id"),
       {{"OSH_VOV", "0"}}},
      {"presented again, not presented the month before",
       sql("update STACION set PR_NOV = 1 where ID_ILL = :id"),
       {{"OSH_POVTOR", "1"}}},
      {"presented again, not sanctioned the month before",
       lastMonth(QVariant()),
       {{"OSH_POVTOR", "2"}}},
      {"presented again, sanctioned the month before", lastMonth(0), {{"OSH_POVTOR", "0"}}},
      {"presented again, a sanction listed the month before",
       [lastMonth](Fixture& fx, int id) {
         // The February stay with no sanction sum. That alone gives OSH_POVTOR 2.
         lastMonth(QVariant())(fx, id);
         // A listed sanction against the February stay (ID_ILL id + 1000) brings OSH_POVTOR back
         // to 0, the same as a sanction sum would.
         fx.Insert(QStringLiteral("MEK_CASES"),
                   {{QStringLiteral("ID"), id},
                    {QStringLiteral("ID_ILL"), id + 1000},
                    {QStringLiteral("ERROR_TEXT"), QStringLiteral("x")}});
       },
       {{"OSH_POVTOR", "0"}}},
      {"high-tech care without the method's service",
       sql("update MTL set OPLAT = 6, VMP_MET = 401 where ID_ILL = :id"),
       {{"CNT_USL_ERR", "1"}}},
      {"high-tech care with the method's service", service(1), {{"CNT_USL_ERR", "0"}}},
      {"high-tech care with the service not counted", service(0), {{"CNT_USL_ERR", "1"}}},
      {"a method without required services",
       sql("update MTL set OPLAT = 6, VMP_MET = 402 where ID_ILL = :id"),
       {{"CNT_USL_ERR", "0"}}},
      {"a speciality that does not serve the bed profile",
       sql("update MTL set PRVS = 67 where ID_ILL = :id"),
       {{"BED_SPEC_ERR", "1"}}},
      {"a second speciality of the bed profile",
       sql("update MTL set PROFIL_BED = 3, PRVS = 76 where ID_ILL = :id"),
       {{"BED_SPEC_ERR", ""}}},
      {"a bed profile without listed specialities",
       sql("update MTL set PROFIL_BED = 99, PRVS = 67 where ID_ILL = :id"),
       {{"BED_SPEC_ERR", ""}}},
      {"a Rankin grade beyond 6",
       sql("update STACION set RANKIN = 7 where ID_ILL = :id"),
       {{"RANKIN_ERR", "1"}}},
      {"a stroke without a Rankin grade",
       sql("update MTL set STAC_DIAG = 'I63.5' where ID_ILL = :id"),
       {{"RANKIN_ERR", "1"}}},
      {"a stroke with a Rankin grade",
       [](Fixture& fx, int id) {
         // A stroke diagnosis together with a Rankin grade of 3. Either one alone sets RANKIN_ERR,
         // as the two cases before show.
         fx.Exec(QStringLiteral("update MTL set STAC_DIAG = 'I63.5' where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
         // The grade is on the case (STACION), while the diagnosis is on the sheet (MTL).
         fx.Exec(QStringLiteral("update STACION set RANKIN = 3 where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
       },
       {{"RANKIN_ERR", "0"}}},
      {"an impossible count of intensive therapy days",
       sql("update MTL set INTENSIV = -1 where ID_ILL = :id"),
       {{"OSH9", "1"}}},
      {"intensive therapy longer than its standard",
       sql("update MTL set KOD_MES_IT = '90001', INTENSIV = 2 where ID_ILL = :id"),
       {{"OSH40", "1"}}},
      {"intensive therapy within its standard",
       sql("update MTL set KOD_MES_IT = '90001', INTENSIV = 1 where ID_ILL = :id"),
       {{"OSH40", "0"}, {"OSH9", "0"}}},
      {"a sheet without its end",
       sql("update MTL set FINISH = NULL where ID_ILL = :id"),
       {{"OSH13", "1"}, {"OSH14", "1"}}},
      {"the last sheet ends before the discharge",
       sql("update MTL set FINISH = '2026-03-09' where ID_ILL = :id"),
       {{"OSH13", "0"}, {"OSH14", "1"}}},
      {"a first sheet need not close the stay",
       [](Fixture& fx, int id) {
         // The first sheet now ends on 5 March. A second sheet from 5 to 10 March then reaches the
         // discharge day.
         fx.Exec(QStringLiteral("update MTL set FINISH = '2026-03-05' where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
         // The loop checks the first row of the case, so NOMMTL 1 confirms that sheet 1, which
         // does not close the stay, raises neither OSH14 nor OSH38.
         fx.Sheet(id, 1, 2, Day(2026, 3, 5), Day(2026, 3, 10), QStringLiteral("I10"));
       },
       {{"NOMMTL", "1"}, {"OSH14", "0"}, {"OSH38", "0"}}},
      {"a stay that ends before it begins",
       sql("update STACION set OUT_STAC = '2026-02-27' where ID_ILL = :id"),
       {{"OSH44", "1"}}},
      {"a home-region insurer with a policy of another region",
       sql("update STACION set POL_OBL = '4500' where ID_ILL = :id"),
       {{"OSH20", "1"}, {"MTRERR2", "0"}}},
      {"no region of the policy",
       sql("update STACION set POL_OBL = '' where ID_ILL = :id"),
       {{"OSH20", "0"}, {"MTRERR2", "1"}}},
      {"a document series without its number",
       sql("update STACION set D_NOMBER = '' where ID_ILL = :id"),
       {{"OSH25", "1"}, {"MTRERR6", "1"}, {"MTRERR5", "0"}}},
      {"a document without its kind",
       sql("update STACION set DOKUMENT = 0 where ID_ILL = :id"),
       {{"MTRERR5", "1"}, {"OSH25", "0"}, {"H_FDOCS", "0"}}},
      {"a document without its kind or its type",
       sql("update STACION set DOKUMENT = 0, F_DOCS = '0' where ID_ILL = :id"),
       {{"MTRERR5", "1"}, {"H_FDOCS", "0"}}},
      // A package keeps DOKUMENT 0 and its person's DOCTYPE in F_DOCS.
      {"a document whose type a package gives",
       sql("update STACION set DOKUMENT = 0, F_DOCS = '14' where ID_ILL = :id"),
       {{"MTRERR5", "0"}, {"H_FDOCS", "14"}}},
      {"a document type that is no number",
       sql("update STACION set DOKUMENT = 0, F_DOCS = 'паспорт' where ID_ILL = :id"),
       {{"MTRERR5", "1"}, {"H_FDOCS", "0"}}},
      {"a registry's kind of document beside another type",
       sql("update STACION set DOKUMENT = 3, F_DOCS = '14' where ID_ILL = :id"),
       {{"MTRERR5", "0"}, {"H_FDOCS", "3"}}},
      {"an impossible policy kind",
       sql("update STACION set VPOLIS = 5 where ID_ILL = :id"),
       {{"OSH26", "1"}, {"MTRERR11", "0"}}},
      {"no policy number",
       sql("update STACION set NUMBER = '' where ID_ILL = :id"),
       {{"MTRERR1", "1"}, {"MTRERR11", "1"}}},
      {"a single-number policy of another length",
       sql("update STACION set NUMBER = '450000000000001' where ID_ILL = :id"),
       {{"MTRERR1", "0"}, {"MTRERR11", "1"}}},
      {"born after the admission",
       sql("update STACION set DR = '2026-03-05' where ID_ILL = :id"),
       {{"MTRERR3", "1"}}},
      {"a patient with a representative and no child status",
       [](Fixture& fx, int id) {
         // NOVOR is cleared, so nothing states the patient is a child. The representative added
         // below then gives MTRERR4 1, while NOVOR still reads "0".
         fx.Exec(QStringLiteral("update STACION set NOVOR = NULL where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
         // A representative row for the case, with ID equal to its ID_ILL.
         fx.Insert(QStringLiteral("PARENTS"),
                   {{QStringLiteral("ID"), id},
                    {QStringLiteral("ID_ILL"), id},
                    {QStringLiteral("REPN"), 1},
                    {QStringLiteral("FAMILY"), QStringLiteral("ПЕТРОВА")}});
       },
       {{"MTRERR4", "1"}, {"NOVOR", "0"}}},
      {"no child status without a representative",
       sql("update STACION set NOVOR = NULL where ID_ILL = :id"),
       {{"MTRERR4", "0"}, {"NOVOR", "0"}}},
      {"no speciality of the doctor",
       sql("update MTL set PRVS = NULL where ID_ILL = :id"),
       {{"MTRERR7", "1"}, {"BED_SPEC_ERR", ""}}},
      {"a policy that ended before the admission",
       sql("update STACION set DATE_N = '2025-01-01', DATE_E = '2026-02-28' where ID_ILL = :id"),
       {{"MTRERR8", "1"}, {"MTRERR9", "0"}, {"MTRERR10", "0"}}},
      {"a policy that began after the discharge",
       sql("update STACION set DATE_N = '2026-03-11' where ID_ILL = :id"),
       {{"MTRERR8", "0"}, {"MTRERR9", "1"}, {"MTRERR10", "0"}}},
      {"a policy that begins after it ends",
       sql("update STACION set DATE_N = '2026-03-05', DATE_E = '2026-03-04' where ID_ILL = :id"),
       {{"MTRERR10", "1"}}},
      {"a policy covering the stay",
       sql("update STACION set DATE_N = '2026-01-01', DATE_E = '2026-12-31' where ID_ILL = :id"),
       {{"MTRERR8", "0"}, {"MTRERR9", "0"}, {"MTRERR10", "0"}}},
      {"the patient's insurance number",
       sql("update STACION set PENSION = ' 123-456-789 01 ' where ID_ILL = :id"),
       {{"H_SNILS", "123-456-789 01"}}},
      {"the other insurer's registration number",
       sql("update STACION set POLIS = '2779' where ID_ILL = :id"),
       {{"H_SMOOGRN", "1024500000002"}, {"H_SMOCOD", "45002"}}},
      {"no doctor named",
       sql("update MTL set VR_FIO = ' ' where ID_ILL = :id"),
       {{"LEKAR_ERR", "Не указан лечащий врач в МТЛ №1."}}},
      {"a doctor named by code only, as a package names him",
       sql("update MTL set VR_FIO = null, IDDOKT = '12345678901' where ID_ILL = :id"),
       {{"LEKAR_ERR", ""}}},
      {"IVF stages outside the schemes", eco({1, 3}), {{"ECO_ERR", "1"}}},
      {"IVF stages of a scheme", eco({2, 1}), {{"ECO_ERR", "0"}}},
      {"services of no IVF stage", eco({0, 0}), {{"ECO_ERR", "0"}}},
      {"a referral from an institution of no register",
       sql("update STACION set NAPRAVLEN = 459999 where ID_ILL = :id"),
       {{"ERR_NAPRAVLEN", "1"}}},
      {"a referral from an institution of the register",
       sql("update STACION set NAPRAVLEN = 450025 where ID_ILL = :id"),
       {{"ERR_NAPRAVLEN", "0"}}},
      {"a referral dated after the admission",
       sql("update STACION set NAPR_DATE = '2026-03-02' where ID_ILL = :id"),
       {{"ERR_NAPR_DATE", "1"}}},
      {"a referral dated before the admission",
       sql("update STACION set NAPR_DATE = '2026-02-27' where ID_ILL = :id"),
       {{"ERR_NAPR_DATE", "0"}}},
      {"a standard the institution's level is not paid at",
       [](Fixture& fx, int id) {
         // Makes or replaces standard 3019999, paid at levels G and K but not R ('+', '-', '+').
         // The institution's level is R, so the sheet gets UR_R "-" and an OSH32 text naming the
         // standard and the level. The MES row outlives the cleanup.
         fx.Exec(QStringLiteral(
             "update or insert into MES (KOD, NAME, TIP_STAC, NOZOLOG, KD, DATEFROM, UR_G, UR_R, "
             "UR_K) values ('3019999', 'Без района', 1, 'I10-I15', 10, '2020-01-01', '+', '-', "
             "'+') matching (KOD)"));
         // The sheet is moved onto that standard after the MES row exists.
         fx.Exec(QStringLiteral("update MTL set KOD_MES = '3019999' where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
       },
       {{"UR_R", "-"}, {"OSH32", "МЭС 3019999 не оплачивается на уровне мед.организации (Р)"}}},
      {"a standard code of 16 characters",
       sql("update MTL set KOD_MES = '1234567890123456' where ID_ILL = :id"),
       {{"KOD_MES", "1234567890123456"}, {"OSH47", "1"}}},
      {"the report's versions",
       [](Fixture& fx, int) {
         // The versions are written onto report 1 and read back unchanged. REPORTS is not cleaned,
         // so every case after this one sees them too.
         fx.Exec(QStringLiteral(
             "update REPORTS set VERSION_IN = 'VERSION2026.11', VERSION_OUT = '1.0/2026.12' "
             "where REPN = 1"));
       },
       {{"VERSION_IN", "VERSION2026.11"}, {"VERSION_OUT", "1.0/2026.12"}}},
      {"one accompanying standard where the level allows one",
       [](Fixture& fx, int id) {
         // Allows level R one accompanying standard. The row stays after the cleanup, and the next
         // case (two standards where one is allowed) relies on it being there.
         fx.Exec(QStringLiteral(
             "update or insert into ACC_MES_LIMIT (UROV, MAX_ACC) values ('Р', 1) matching "
             "(UROV)"));
         // One accompanying diagnosis and standard, within the limit just set.
         fx.Exec(QStringLiteral("update MTL set ACCOMP1 = 'I11.9', MES_ACC1 = '10101' "
                                "where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
       },
       {{"OSH33", "0"}}},
      {"two accompanying standards where the level allows one",
       sql("update MTL set ACCOMP1 = 'I11.9', MES_ACC1 = '10101', ACCOMP2 = 'E11.9', "
           "MES_ACC2 = '20401' where ID_ILL = :id"),
       {{"OSH33", "1"}}},
      {"the levels of the main and an accompanying standard",
       sql("update MTL set KOD_MES = '3010101', ACCOMP1 = 'I11.9', MES_ACC1 = '3010201', "
           "ACCOMP2 = 'E11.9' where ID_ILL = :id"),
       {{"PLAN_ERR2", "0"},
        {"UR_G", "+"},
        {"UR_R", "+"},
        {"UR_K", "+"},
        {"ACC_VOZ", "_1=0;_2=;"},
        {"ACC_URG", "_1=+;_2=;"},
        {"ACC_URR", "_1=+;_2=;"},
        {"ACC_URK", "_1=+;_2=;"}}},
  };
  // Ids start at 201. The companion stays of lastMonth take id + 1000, from 1201 on.
  int id = 200;
  for (const Case& c : cases) {
    Fixture::Stay s;
    s.idIll = ++id;
    s.repn = 1;
    s.family = QStringLiteral("ПАЦИЕНТ%1").arg(id);
    // The case must exist before its setup, since most setups update its STACION or MTL rows.
    f.Case(s);
    c.setup(f, id);
    // Only report 1 is asked for, so lastMonth's February stay adds no row.
    FbQuery q = Proverki(f, 1);
    int row = 0;
    while (row < q.RecordCount() && q.Value(row, QStringLiteral("ID_ILL")).toInt() != id) ++row;
    // Stops the test if the case has no row at all.
    ASSERT_LT(row, q.RecordCount()) << c.what;
    // Only the listed columns are checked. The clean-sheet case lists the defaults that the other
    // cases are compared against.
    for (const auto& [column, value] : c.expected)
      EXPECT_EQ(At(q, row, column), QString::fromUtf8(value)) << c.what << ": " << column;
    // Removes the case's rows and those of its February companion from the five case tables. Rows
    // in the reference tables and in REPORTS are left.
    for (const char* table : {"MEK_CASES", "MTLUSL", "PARENTS", "MTL", "STACION"})
      f.Exec(QStringLiteral("delete from %1 where ID_ILL in (:id, :other)")
                 .arg(QString::fromLatin1(table)),
             {{QStringLiteral("id"), id}, {QStringLiteral("other"), id + 1000}});
  }
}

namespace {

// The oncology rows of a treatment sheet, complete unless a case changes
// them: an adult's breast cancer, first treated (cause 0) by surgery.
struct OncoSheet {
  // 1 marks an established cancer. The test with a suspicion uses 2.
  int status = 1;
  int age = 50;
  bool hasOnco = true;
  // These go into NEW_ONCOLOGY in this order, after the case and sheet. Dose and fractions start
  // unset, and only Radiotherapy fills them. An invalid QVariant is how every case marks a value
  // as missing.
  QVariant cause = 0, stage = 5, tumor = 10, nodus = 1, metas = 0, dist = 0, dose, fractions;
  bool hasConsilium = true;
  // A consilium whose purpose is 1, held on 2 March.
  QVariant prCons = 1, dtCons = Day(2026, 3, 2);
  struct Diagnostic {
    // Type 1 rows use gs and gt, and type 2 rows use mark and mr, as the cases about histology and
    // markers fill them.
    QVariant type, date, gs, gt, mark, mr;
  };
  // By default one histology and one marker row, both dated 2 March, each with its own pair of
  // values.
  std::vector<Diagnostic> diagnostics{{1, Day(2026, 3, 2), 1, 1, {}, {}},
                                      {2, Day(2026, 3, 2), {}, {}, 1, 1}};
  struct Medical {
    // One drug D01 on scheme sh001, given on 3 March.
    QVariant drug = QStringLiteral("D01"), schem = QStringLiteral("sh001"), date = Day(2026, 3, 3);
  };
  struct Service {
    // The default type 1 service needs no line, cycle or radiotherapy type.
    QVariant type = 1, line, cycle, rtype;
    std::vector<Medical> medicals;
  };
  // One default service, the surgery of a complete sheet.
  std::vector<Service> services{Service{}};
  struct Decline {
    QVariant id, date;
  };
  // No refusals and, below, no directions unless a case adds them.
  std::vector<Decline> declines;
  struct Direct {
    QVariant type, method, uslugTo, date;
  };
  std::vector<Direct> directs;
};

// Writes the oncology rows of sheet 1 of case id, going by o. The consilium and directions are
// keyed by case and sheet and are written even without an oncology row. Diagnostics, refusals,
// services and drugs hang on the id NEW_ONCOLOGY returns, so they are written only after it and
// only when hasOnco.
void WriteOnco(test::RegistryFixture& f, int id, const OncoSheet& o) {
  // Binds the values to :p1, :p2, … in the order given, runs the select, and returns the first
  // column of its first row. With no row it returns 0.
  auto exec = [&f](const char* sql, std::initializer_list<QVariant> values) {
    FbQuery q(f.Db());
    q.setSql(QString::fromLatin1(sql));
    int i = 0;
    // Pre-increment makes the first name p1, matching the statements' placeholders.
    for (const QVariant& v : values) q.setParam(QStringLiteral("p%1").arg(++i), v);
    q.Open();
    return q.Eof() ? 0 : q.Value(0, 0).toInt();
  };
  // Without this row, OUT_ERR_CONSILIUM is 1, even for a suspicion.
  if (o.hasConsilium)
    f.Insert(QStringLiteral("CONSILIUM"), {{QStringLiteral("ID_ILL"), id},
                                           {QStringLiteral("NOM_MTL"), 1},
                                           {QStringLiteral("PR_CONS"), o.prCons},
                                           {QStringLiteral("DT_CONS"), o.dtCons}});
  for (const OncoSheet::Direct& d : o.directs)
    f.Insert(QStringLiteral("ONCO_DIRECT"), {{QStringLiteral("ID_ILL"), id},
                                             {QStringLiteral("NOM_MTL"), 1},
                                             {QStringLiteral("DIR_TYPE"), d.type},
                                             {QStringLiteral("METHOD"), d.method},
                                             {QStringLiteral("USLUG_TO"), d.uslugTo},
                                             {QStringLiteral("DATE_DIR"), d.date}});
  // Stops before writing any row that needs the oncology row's id.
  if (!o.hasOnco) return;
  // Arguments after the case: sheet 1, 1, then cause, stage, tumour, nodes, metastases, distant
  // metastases, dose and fractions. The last three constants are the same for every case.
  const int onco = exec(
      "select * from NEW_ONCOLOGY(:p1, 1, 1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, 70, 170, "
      "1.8)",
      {id, o.cause, o.stage, o.tumor, o.nodus, o.metas, o.dist, o.dose, o.fractions});
  // Each diagnostic row is tied to the oncology row's id.
  for (const OncoSheet::Diagnostic& d : o.diagnostics)
    f.Exec(QStringLiteral("execute procedure NEW_ONCO_DIAGNOSTIC(:o, :d, :t, 0, :gs, :gt, :m, "
                          ":mr)"),
           {{QStringLiteral("o"), onco},
            {QStringLiteral("d"), d.date},
            {QStringLiteral("t"), d.type},
            {QStringLiteral("gs"), d.gs},
            {QStringLiteral("gt"), d.gt},
            {QStringLiteral("m"), d.mark},
            {QStringLiteral("mr"), d.mr}});
  for (const OncoSheet::Decline& d : o.declines)
    f.Exec(
        QStringLiteral("execute procedure NEW_ONCO_DECLINE(:o, :i, :d)"),
        {{QStringLiteral("o"), onco}, {QStringLiteral("i"), d.id}, {QStringLiteral("d"), d.date}});
  // Each service's new id comes back from NEW_ONCO_USLUG, and its drugs are tied to that id.
  for (const OncoSheet::Service& s : o.services) {
    const int usl = exec("select * from NEW_ONCO_USLUG(:p1, :p2, NULL, :p3, :p4, :p5, NULL)",
                         {onco, s.type, s.line, s.cycle, s.rtype});
    for (const OncoSheet::Medical& m : s.medicals)
      f.Exec(QStringLiteral("execute procedure NEW_ONCO_MEDICALS(:u, :d, :s, :i)"),
             {{QStringLiteral("u"), usl},
              {QStringLiteral("d"), m.drug},
              {QStringLiteral("s"), m.schem},
              {QStringLiteral("i"), m.date}});
  }
}

// A drug therapy service with its line, cycle and one drug.
OncoSheet::Service DrugTherapy() {
  OncoSheet::Service s;
  s.type = 2;
  s.line = 1;
  s.cycle = 1;
  s.medicals = {OncoSheet::Medical{}};
  return s;
}

// Radiotherapy with its type, the dose and fractions given.
void Radiotherapy(OncoSheet& o) {
  // Replaces every service with one type 3 service of type 1. The dose of 40 and the 5 fractions
  // go on the oncology row, not on the service.
  OncoSheet::Service s;
  s.type = 3;
  s.rtype = 1;
  o.services = {s};
  o.dose = 40;
  o.fractions = 5;
}

}  // namespace

// Each case changes one thing in a complete sheet and expects exactly one named output to hold
// value, with all the other outputs at 0. A case with no output expects all of them 0. Each case
// has its own ID_ILL (501 on) and nothing is deleted, so cases do not share rows.
TEST(ReceptionProcedures, SpProverkiOncoGivesEachOutput) {
  test::RegistryFixture f;
  using Change = std::function<void(OncoSheet&)>;
  // Replaces all diagnostics with one row dated 2 March. So a case about a marker has no histology
  // row, and the other way round.
  const auto diagnostic = [](QVariant type, QVariant gs, QVariant gt, QVariant mark, QVariant mr) {
    return [=](OncoSheet& o) { o.diagnostics = {{type, Day(2026, 3, 2), gs, gt, mark, mr}}; };
  };
  // Starts from a complete drug therapy, applies the change to it, and makes it the sheet's only
  // service.
  const auto drug = [](std::function<void(OncoSheet::Service&)> change) {
    return [=](OncoSheet& o) {
      OncoSheet::Service s = DrugTherapy();
      change(s);
      o.services = {s};
    };
  };
  // The expectations show which results fit which sign and marker: result 3 is wrong for sign 1
  // (G_TEST 2) but right for sign 2 (G_TEST 0).
  struct Case {
    const char* what;
    Change change;
    const char* output;  // without OUT_ERR_; null: every output 0
    int value;
  } cases[] = {
      {"complete", [](OncoSheet&) {}, nullptr, 0},
      {"complete drug therapy", [](OncoSheet& o) { o.services = {DrugTherapy()}; }, nullptr, 0},
      {"complete radiotherapy", Radiotherapy, nullptr, 0},
      {"stage missing", [](OncoSheet& o) { o.stage = QVariant(); }, "STAGE", 1},
      {"stage of another diagnosis", [](OncoSheet& o) { o.stage = 9; }, "STAGE", 2},
      {"tumour missing", [](OncoSheet& o) { o.tumor = QVariant(); }, "TUMOR", 1},
      {"tumour wrong", [](OncoSheet& o) { o.tumor = 99; }, "TUMOR", 2},
      {"a child gives no tumour",
       [](OncoSheet& o) {
         // A child of 10 with no tumour value gives TUMOR 0, where the adult gives 1.
         o.age = 10;
         o.tumor = QVariant();
       },
       "TUMOR", 0},
      {"nodes missing", [](OncoSheet& o) { o.nodus = QVariant(); }, "NODUS", 1},
      {"nodes wrong", [](OncoSheet& o) { o.nodus = 7; }, "NODUS", 2},
      {"metastases missing", [](OncoSheet& o) { o.metas = QVariant(); }, "METAS", 1},
      {"metastases wrong", [](OncoSheet& o) { o.metas = 5; }, "METAS", 2},
      {"distant metastases at a first treatment", [](OncoSheet& o) { o.dist = 1; }, "DIST_METAS",
       1},
      {"distant metastases at a relapse",
       [](OncoSheet& o) {
         // A distant metastasis is flagged at a first treatment (cause 0) but not at a relapse
         // (cause 1).
         o.dist = 1;
         o.cause = 1;
       },
       "DIST_METAS", 0},
      {"radiotherapy without its dose",
       [](OncoSheet& o) {
         // Radiotherapy first, then the dose is cleared, so only DOSE is reported.
         Radiotherapy(o);
         o.dose = QVariant();
       },
       "DOSE", 1},
      {"refusal without its code",
       [](OncoSheet& o) {
         // A refusal with only a date, 4 March.
         o.declines = {{QVariant(), Day(2026, 3, 4)}};
       },
       "DECLINE", 1},
      {"refusal without its date",
       [](OncoSheet& o) {
         o.declines = {{1, QVariant()}};
       },
       "DATE_DECLINE", 1},
      {"diagnostics without a type", diagnostic(QVariant(), {}, {}, {}, {}), "DIAGNOSTIC_TYPE", 1},
      {"histology without its sign", diagnostic(1, QVariant(), QVariant(), {}, {}), "G_SIGN", 1},
      {"histology of an unknown sign", diagnostic(1, 9, 1, {}, {}), "G_SIGN", 2},
      {"histology without its result", diagnostic(1, 1, QVariant(), {}, {}), "G_TEST", 1},
      {"histology with another sign's result", diagnostic(1, 1, 3, {}, {}), "G_TEST", 2},
      {"histology with its sign's result", diagnostic(1, 2, 3, {}, {}), "G_TEST", 0},
      {"marker missing", diagnostic(2, {}, {}, QVariant(), QVariant()), "MARKER", 1},
      {"marker unknown", diagnostic(2, {}, {}, 9, 1), "MARKER", 2},
      {"marker without its result", diagnostic(2, {}, {}, 1, QVariant()), "M_RES", 1},
      {"marker with another marker's result", diagnostic(2, {}, {}, 1, 3), "M_RES", 2},
      {"direction without its date",
       [](OncoSheet& o) {
         // A direction of type 1 with no date. Method and service are not needed for that type.
         o.directs = {{1, {}, {}, QVariant()}};
       },
       "DIRECT_DATE", 1},
      {"direction without its kind",
       [](OncoSheet& o) {
         o.directs = {{QVariant(), {}, {}, Day(2026, 3, 9)}};
       },
       "DIRECT_TYPE", 1},
      {"examination direction without its method",
       [](OncoSheet& o) {
         // Type 3 is the examination direction, the one whose method and service are checked.
         o.directs = {{3, QVariant(), QStringLiteral("A06.09.005"), Day(2026, 3, 9)}};
       },
       "METHOD", 1},
      {"examination direction without its service",
       [](OncoSheet& o) {
         // A blank service code counts as missing, so USLUG_TO is 1.
         o.directs = {{3, 1, QStringLiteral(" "), Day(2026, 3, 9)}};
       },
       "USLUG_TO", 1},
      {"radiotherapy without its fractions",
       [](OncoSheet& o) {
         Radiotherapy(o);
         o.fractions = QVariant();
       },
       "FRACTIONS", 1},
      {"a first treatment without services", [](OncoSheet& o) { o.services.clear(); }, "ONCO_USLUG",
       1},
      {"a relapse need not name services",
       [](OncoSheet& o) {
         // With cause 1 an empty service list is accepted. With cause 0 it gives ONCO_USLUG 1.
         o.services.clear();
         o.cause = 1;
       },
       "ONCO_USLUG", 0},
      {"no cause", [](OncoSheet& o) { o.cause = QVariant(); }, "ID_CAUSE", 1},
      {"no oncology row", [](OncoSheet& o) { o.hasOnco = false; }, "ID_ONCO", 1},
      {"a suspicion needs no oncology row",
       [](OncoSheet& o) {
         // A suspicion (status 2) needs no oncology row, though it still needs its consilium, as
         // the case after the next shows.
         o.hasOnco = false;
         o.status = 2;
       },
       "ID_ONCO", 0},
      {"a diagnostic without its date", [](OncoSheet& o) { o.diagnostics[0].date = QVariant(); },
       "DIAG_DATE", 1},
      {"no consilium", [](OncoSheet& o) { o.hasConsilium = false; }, "CONSILIUM", 1},
      {"a suspicion without a consilium",
       [](OncoSheet& o) {
         // The consilium is still required for a suspicion.
         o.hasConsilium = false;
         o.hasOnco = false;
         o.status = 2;
       },
       "CONSILIUM", 1},
      {"consilium without its purpose", [](OncoSheet& o) { o.prCons = QVariant(); }, "PR_CONS", 1},
      {"consilium held without its date", [](OncoSheet& o) { o.dtCons = QVariant(); }, "DT_CONS",
       1},
      {"consilium not held needs no date",
       [](OncoSheet& o) {
         // Purpose 0 means not held, and a consilium not held needs no date.
         o.prCons = 0;
         o.dtCons = QVariant();
       },
       "DT_CONS", 0},
      {"service without its type",
       [](OncoSheet& o) { o.services = {OncoSheet::Service{QVariant()}}; }, "U_TYPE", 1},
      {"drug therapy without its line", drug([](auto& s) { s.line = QVariant(); }), "ID_T_LINE", 1},
      {"drug therapy without its cycle", drug([](auto& s) { s.cycle = QVariant(); }), "ID_T_CYCLE",
       1},
      {"radiotherapy without its type",
       [](OncoSheet& o) {
         Radiotherapy(o);
         // Radiotherapy left exactly one service, so index 0 is the one it made.
         o.services[0].rtype = QVariant();
       },
       "R_TYPE", 1},
      {"drug therapy without drugs", drug([](auto& s) { s.medicals.clear(); }), "ONCO_MEDICALS", 1},
      {"a drug without its code", drug([](auto& s) { s.medicals[0].drug = QStringLiteral(""); }),
       "CODE_DRUG", 1},
      {"a drug without its scheme", drug([](auto& s) { s.medicals[0].schem = QStringLiteral(""); }),
       "CODE_SCHEM", 1},
      {"a scheme for a child",
       [drug](OncoSheet& o) {
         // The default drug therapy with scheme sh001, given to a child of 10, gives CODE_SCHEM 2.
         // The scheme "нет" is the one a child should get.
         drug([](auto&) {})(o);
         o.age = 10;
       },
       "CODE_SCHEM", 2},
      {"the scheme \"нет\" for an adult",
       drug([](auto& s) { s.medicals[0].schem = QStringLiteral("нет"); }), "CODE_SCHEM", 3},
      {"a drug without its dates", drug([](auto& s) { s.medicals[0].date = QVariant(); }),
       "DATE_INJ", 1},
  };
  // Ids run from 501. Rows of earlier cases stay, but the procedure is asked about one ID_ILL at a
  // time.
  int id = 500;
  for (const Case& c : cases) {
    OncoSheet o;
    // The change is applied to a fresh, complete sheet, so only it differs from the complete case.
    c.change(o);
    WriteOnco(f, ++id, o);
    FbQuery q(f.Db());
    // The fixed arguments: sheet 1, diagnosis C50.9, no accompanying diagnoses, OPLAT 1.
    q.setSql(QStringLiteral(
        "select * from SP_PROVERKI_ONCO(:ID_ILL, 1, :OUT_STAC, 'C50.9', '', '', '', :STATUS, "
        ":AGE, 1)"));
    q.setParam(QStringLiteral("ID_ILL"), id);
    q.setParam(QStringLiteral("OUT_STAC"), Day(2026, 3, 10));
    // Status and age come from the changed sheet, so the cases about children and suspicions reach
    // the procedure.
    q.setParam(QStringLiteral("STATUS"), o.status);
    q.setParam(QStringLiteral("AGE"), o.age);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1) << c.what;
    const QStringList names = q.FieldNames();
    // 33 outputs. Every one of them is checked below, not only the named one.
    ASSERT_EQ(names.size(), 33);
    for (const QString& name : names) {
      // The case's output is given without its OUT_ERR_ prefix, and the prefix is added here
      // before comparing names.
      const bool named = c.output && name == QStringLiteral("OUT_ERR_") + QLatin1String(c.output);
      EXPECT_EQ(q.FieldByName(name).toInt(), named ? c.value : 0)
          << c.what << ": " << name.toStdString();
    }
  }
}

// The oncology status of each sheet of a report: an established cancer by
// the main diagnosis or by an oncology record of the sheet (a record of
// another sheet does not count), a suspicion by DS_ONK, else none. A
// database of an earlier version, which has neither the procedure nor the
// record of the one-off change, gets the statuses of its sheets when it is
// brought up to date, and only once.
TEST(ReceptionProcedures, SheetsGetTheirOncologyStatusAlsoInAnEarlierDatabase) {
  // Six sheets, ids 100 to 105, each with one condition. The expected statuses are checked after
  // SP_MTL_ONCO_STATUS, and again after upgrading a database made to look like an earlier one.
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2024, 3, 1));
  struct Row {
    const char* diag;
    QVariant dsOnk;
    QVariant recordOfSheet;  // the NOM_MTL of the case's oncology record
    int status;
  };
  // Worked from the rows: C50.1 gives 1. K80.1 with a record of sheet 1 gives 1. K80.1 with DS_ONK
  // 1 gives 2. C16.0 with DS_ONK 1 gives 1, so the established cancer outranks the suspicion. I10
  // with a record of sheet 2 gives 0, because that record is not of sheet 1. I10 with nothing
  // gives 0.
  const Row rows[] = {{"C50.1", {}, {}, 1}, {"K80.1", {}, 1, 1}, {"K80.1", 1, {}, 2},
                      {"C16.0", 1, {}, 1},  {"I10", 0, 2, 0},    {"I10", {}, {}, 0}};
  for (int i = 0; i < int(std::size(rows)); ++i) {
    // Each id gets only sheet 1, with no Case, so the statuses are read from MTL alone.
    f.Sheet(100 + i, 1, 1, Day(2024, 3, 1), Day(2024, 3, 10), QString::fromLatin1(rows[i].diag));
    // An invalid dsOnk binds as no value, so DS_ONK stays empty for those rows.
    f.Exec(QStringLiteral("update mtl set ds_onk=:ds where id_ill=:id"),
           {{QStringLiteral("ds"), rows[i].dsOnk}, {QStringLiteral("id"), 100 + i}});
    // Only rows with a record number get one. The record's second argument is the sheet it belongs
    // to.
    if (rows[i].recordOfSheet.isValid())
      f.Exec(QStringLiteral("execute procedure NEW_ONCOLOGY(:id, :nom, 1, 1, null, null, null, "
                            "null, null, null, null, null, null, null)"),
             {{QStringLiteral("id"), 100 + i}, {QStringLiteral("nom"), rows[i].recordOfSheet}});
  }
  // The statuses in ID_ILL order, the same order as rows.
  auto statuses = [&f] {
    FbQuery q(f.Db());
    q.setSql(QStringLiteral("select mtl_onco_status from mtl order by id_ill"));
    q.Open();
    std::vector<int> got;
    for (int r = 0; r < q.RecordCount(); ++r) got.push_back(q.Value(r, 0).toInt());
    return got;
  };
  std::vector<int> want;
  for (const Row& r : rows) want.push_back(r.status);

  // Computes the statuses of report 1's sheets.
  f.Exec(QStringLiteral("execute procedure SP_MTL_ONCO_STATUS(1)"));
  EXPECT_EQ(statuses(), want);

  // The same sheets as an earlier version left them.
  f.Exec(QStringLiteral("update mtl set mtl_onco_status=0"));
  f.Exec(QStringLiteral("drop procedure SP_MTL_ONCO_STATUS"));
  f.Exec(QStringLiteral("drop table DATA_UPGRADES"));
  // The same directory of scripts the registry database is made from.
  const QString scripts = QStringLiteral(KELMO_SOURCE_DIR "/db/registry");
  DatabaseUpgrade upgrade = UpgradeDatabase(f.Db(), scripts);
  // An empty list means every script applied.
  EXPECT_EQ(upgrade.Failures, QStringList());
  EXPECT_EQ(statuses(), want);
  // Done once: a sheet changed since keeps what it holds.
  f.Exec(QStringLiteral("update mtl set mtl_onco_status=0 where id_ill=100"));
  upgrade = UpgradeDatabase(f.Db(), scripts);
  EXPECT_EQ(upgrade.Failures, QStringList());
  // Still 0, so the one-off change did not run again.
  EXPECT_EQ(statuses().front(), 0);
}

// A registry database of an earlier version, whose check procedure read the
// document's type from DOKUMENT alone (which a package always leaves 0),
// gets the procedure that reads a package's type when it is brought up to
// date.
TEST(ReceptionProcedures, AnEarlierDatabaseGetsTheCheckThatReadsAPackagesDocumentType) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2026, 3, 1));
  // Case 10 alone in report 1, so row 0 of the result is its sheet.
  f.Case({.idIll = 10, .repn = 1});
  // A package leaves DOKUMENT 0 and puts the type into F_DOCS. The procedure as scripted reads 14
  // from there and gives MTRERR5 0.
  f.Exec(QStringLiteral("update STACION set DOKUMENT = 0, F_DOCS = '14' where ID_ILL = 10"));
  // Runs the check afresh on each call, so it sees the procedure as it stands at that moment.
  const auto mtrerr5 = [&f] { return At(Proverki(f, 1), 0, "MTRERR5").toStdString(); };
  EXPECT_EQ(mtrerr5(), "0");

  const QString scripts = QStringLiteral(KELMO_SOURCE_DIR "/db/registry");
  QString procedure;
  // The last statement of the scripts that creates SP_PROVERKI wins. The trailing space keeps
  // SP_PROVERKI_ONCO from matching.
  for (const SqlScript& script : ReadSqlScripts(scripts))
    for (const QString& statement : script.Statements)
      if (statement.startsWith(QStringLiteral("CREATE PROCEDURE SP_PROVERKI ")))
        procedure = statement;
  // The condition of the current procedure that reads the document type.
  const QString later = QStringLiteral("COALESCE(v_doc_type, 0) = 0) THEN MTRERR5");
  // The test stops if the scripts no longer hold that text. Otherwise the replacement below would
  // do nothing and the test would check the current procedure twice.
  ASSERT_TRUE(procedure.contains(later));
  QString earlier = procedure;
  // The same procedure, but reading DOKUMENT, which holds 0 here, so MTRERR5 becomes 1.
  earlier.replace(later, QStringLiteral("COALESCE(v_dokument, 0) = 0) THEN MTRERR5"));
  // The first six characters are "CREATE". Turning them into "CREATE OR ALTER" replaces the
  // existing procedure in place.
  FbExecute(f.Db(), nullptr, earlier.replace(0, 6, QStringLiteral("CREATE OR ALTER")));
  EXPECT_EQ(mtrerr5(), "1");

  // The upgrade must bring back the procedure that reads F_DOCS.
  const DatabaseUpgrade upgrade = UpgradeDatabase(f.Db(), scripts);
  EXPECT_EQ(upgrade.Failures, QStringList());
  EXPECT_EQ(mtrerr5(), "0");
}

// The IVF stages of a case: a sheet's service gives the stage written for
// it, or, written without one, the stage its code names; an operation (the
// services of a received package) gives the stage its code names on the
// case's discharge day. A stage written on a service whose code names none
// is the institution's alone: a package does not carry it.
TEST(ReceptionProcedures, EcoStagesComeFromTheServicesAndTheirCodes) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2024, 3, 1));
  // Stages 1 and 2 by code, and stage 6 only until the end of 2023. The cases' stays end on 10
  // March 2024, so ECO06 is out of force by then.
  for (const char* sql :
       {"insert into SPR_ECO_STAGE (USLUG, STAGE, DATEBEG) values ('ECO01', 1, '2019-01-01')",
        "insert into SPR_ECO_STAGE (USLUG, STAGE, DATEBEG) values ('ECO02', 2, '2019-01-01')",
        "insert into SPR_ECO_STAGE (USLUG, STAGE, DATEBEG, DATEEND) values ('ECO06', 6, "
        "'2019-01-01', '2023-12-31')"})
    f.Exec(QString::fromLatin1(sql));
  struct Service {
    const char* table;
    const char* code;
    QVariant stage;
  };
  // Each case: a name, services given by table, code and written stage, and the stages expected as
  // one string of digits.
  const struct {
    const char* name;
    std::vector<Service> services;
    const char* stages;
  } cases[] = {
      {"stages written on the sheet's services",
       {{"MTLUSL", "B01", 1}, {"MTLUSL", "B02", 2}},
       "12"},
      {"a code without a written stage", {{"MTLUSL", "ECO02", {}}, {"MTLUSL", "B01", 1}}, "12"},
      {"operations by their codes", {{"OPERAT", "ECO01", {}}, {"OPERAT", "ECO02", {}}}, "12"},
      {"a code out of force on the discharge day", {{"OPERAT", "ECO06", {}}}, ""},
      {"services of no stage", {{"MTLUSL", "A16.01", {}}, {"OPERAT", "A16.02", {}}}, ""},
  };
  int id = 200;
  // Every case is a new stay of report 1, ids 201 on, and services of earlier cases stay on their
  // own ids.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++id;
    // Admission on 1 March and discharge on 10 March 2024. The discharge day decides which stage
    // codes are in force.
    f.Case({.idIll = id, .repn = 1, .in = Day(2024, 3, 1), .out = Day(2024, 3, 10)});
    for (const Service& s : c.services) {
      // Sheet services carry a written stage (NULL when the case gives none). OPERAT rows carry
      // only a code.
      if (QLatin1String(s.table) == QLatin1String("MTLUSL"))
        f.Insert(QStringLiteral("MTLUSL"), {{QStringLiteral("ID_ILL"), id},
                                            {QStringLiteral("REPN"), 1},
                                            {QStringLiteral("NOM_MTL"), 1},
                                            {QStringLiteral("USLUG"), QString::fromLatin1(s.code)},
                                            {QStringLiteral("KOLVO"), 1},
                                            {QStringLiteral("STAGE"), s.stage}});
      else
        f.Insert(QStringLiteral("OPERAT"),
                 {{QStringLiteral("ID_ILL"), id},
                  {QStringLiteral("REPN"), 1},
                  {QStringLiteral("NOM_MTL"), 1},
                  {QStringLiteral("USLUG"), QString::fromLatin1(s.code)}});
    }
    FbQuery q(f.Db());
    // Only the stages are read. The expected strings show them listed in ascending order: ECO02
    // listed before a written 1 still gives "12".
    q.setSql(QStringLiteral("select eco_stages_out from get_eco_info(:id)"));
    q.setParam(QStringLiteral("id"), id);
    q.Open();
    // An empty string is expected when no service gives a stage.
    EXPECT_EQ(q.Value(0, 0).toString(), QString::fromLatin1(c.stages));
  }
}

// The conversion of a DBF registry gives every case and sheet the federal
// codes that the package loading reads back into the hospital's own: RSLT
// is the federal result whose RESULT_FED.OLD_RESULT is ISHOD_LECE, ISHOD the
// federal outcome whose ISHOD_FED.OLD_ID is RES_LECHEN, valid on the
// discharge day; of several sharing one hospital code, the one of the
// report's conditions of care (1xx round-the-clock, 2xx a day hospital),
// else the one there is; none for a code without a counterpart. A second
// call changes nothing.
TEST(ReceptionProcedures, DbfConversionGivesTheFederalCodesOfTheHospitalsOwn) {
  test::RegistryFixture f;
  // Empties both code tables, so only the rows seeded below can be chosen.
  f.Exec(QStringLiteral("delete from RESULT_FED"));
  f.Exec(QStringLiteral("delete from ISHOD_FED"));
  // Worked: result 2 has 102 until 10 March 2024 and 104 from 11 March, both 1xx, and 202 for a
  // day hospital. Result 5 has only 105, with no dates, and outcome 4 has only 204, so they are
  // given under either conditions. Result 7 and outcome 6 have no row.
  for (const char* sql :
       {"insert into RESULT_FED (IDRMP, OLD_RESULT, DATEBEG) values (101, 1, '2011-01-01')",
        "insert into RESULT_FED (IDRMP, OLD_RESULT, DATEBEG) values (201, 1, '2011-01-01')",
        "insert into RESULT_FED (IDRMP, OLD_RESULT, DATEBEG, DATEEND) "
        "values (102, 2, '2011-01-01', '2024-03-10')",
        "insert into RESULT_FED (IDRMP, OLD_RESULT, DATEBEG) values (104, 2, '2024-03-11')",
        "insert into RESULT_FED (IDRMP, OLD_RESULT, DATEBEG) values (202, 2, '2011-01-01')",
        "insert into RESULT_FED (IDRMP, OLD_RESULT) values (105, 5)",
        "insert into ISHOD_FED (IDIZ, OLD_ID, DATEBEG) values (101, 1, '2011-01-01')",
        "insert into ISHOD_FED (IDIZ, OLD_ID, DATEBEG) values (201, 1, '2011-01-01')",
        "insert into ISHOD_FED (IDIZ, OLD_ID, DATEBEG) values (103, 3, '2011-01-01')",
        "insert into ISHOD_FED (IDIZ, OLD_ID, DATEBEG) values (204, 4, '2011-01-01')"})
    f.Exec(QString::fromUtf8(sql));
  f.Report(1, 1, 1, 1, Day(2024, 3, 1));  // round-the-clock
  f.Report(2, 1, 4, 1, Day(2024, 3, 1));  // a day hospital
  const struct {
    int repn;
    int outDay;           // of March 2024
    int result, outcome;  // ISHOD_LECE, RES_LECHEN
    const char* rslt;
    const char* ishod;
  } rows[] = {
      {1, 5, 1, 1, "101", "101"},   // a recovery, round-the-clock
      {2, 5, 1, 1, "201", "201"},   // the same in a day hospital
      {1, 5, 2, 3, "102", "103"},   // a transfer while 102 is in force
      {1, 20, 2, 3, "104", "103"},  // and after it
      {2, 5, 2, 4, "202", "204"},
      {1, 5, 5, 4, "105", "204"},  // a death: the lone codes, whatever their conditions
      {2, 5, 5, 4, "105", "204"},
      {1, 5, 7, 6, "", ""},  // codes without a counterpart
  };
  int id = 100;
  for (const auto& r : rows) {
    ++id;
    // Each row is its own case, discharged on the row's day of March 2024.
    f.Case({.idIll = id, .repn = r.repn, .in = Day(2024, 3, 1), .out = Day(2024, 3, r.outDay)});
    // The hospital's codes go on both the case and its sheet, and the conversion must give federal
    // codes on both.
    f.Exec(
        QStringLiteral("update STACION set SISHOD_LECE = :r, SRES_LECHEN = :o where ID_ILL = :id"),
        {{"r", r.result}, {"o", r.outcome}, {"id", id}});
    f.Exec(QStringLiteral("update MTL set ISHOD_LECE = :r, RES_LECHEN = :o where ID_ILL = :id"),
           {{"r", r.result}, {"o", r.outcome}, {"id", id}});
  }
  // Reads RSLT and ISHOD of every case and its sheet as one text, with NULL shown as empty. A
  // single comparison then shows every differing row at once.
  const auto codes = [&f] {
    FbQuery q(f.Db());
    q.setSql(
        QStringLiteral("select s.RSLT, s.ISHOD, m.RSLT, m.ISHOD from STACION s "
                       "join MTL m on m.ID_ILL = s.ID_ILL order by s.ID_ILL"));
    q.Open();
    QStringList rows;
    for (int row = 0; row < q.RecordCount(); ++row) {
      QStringList values;
      for (int column = 0; column < 4; ++column)
        values << (q.Value(row, column).isNull() ? QString() : q.Value(row, column).toString());
      rows << values.join('|');
    }
    return rows.join('\n').toStdString();
  };
  QStringList want;
  // Each row expects the same pair of codes on STACION and on MTL.
  for (const auto& r : rows) want << QStringList{r.rslt, r.ishod, r.rslt, r.ishod}.join('|');
  // The second pass must leave the codes as the first pass set them.
  for (int call = 0; call < 2; ++call) {
    // Each report is converted under its own conditions of care.
    f.Exec(QStringLiteral("execute procedure SP_CONV_DBFTOXML(1)"));
    f.Exec(QStringLiteral("execute procedure SP_CONV_DBFTOXML(2)"));
    EXPECT_EQ(codes(), want.join('\n').toStdString());
  }
}

// A registry database of an earlier version, whose conversion copied the
// hospital's codes into RSLT and ISHOD unconverted, gets the conversion to
// the federal codes when it is brought up to date.
TEST(ReceptionProcedures, AnEarlierDatabaseGetsTheConversionToFederalCodes) {
  test::RegistryFixture f;
  f.Report(1, 1, 1, 1, Day(2024, 3, 1));
  f.Case({.idIll = 10, .repn = 1, .in = Day(2024, 3, 1), .out = Day(2024, 3, 5)});
  // Hospital result 2 and outcome 3, discharged on 5 March 2024 under round-the-clock care.
  f.Exec(QStringLiteral("update MTL set ISHOD_LECE = 2, RES_LECHEN = 3 where ID_ILL = 10"));
  // The procedure and both functions are dropped first, so the plain CREATE below succeeds and the
  // upgrade has to create them again.
  f.Exec(QStringLiteral("drop procedure SP_CONV_DBFTOXML"));
  f.Exec(QStringLiteral("drop function FEDERAL_RESULT"));
  f.Exec(QStringLiteral("drop function FEDERAL_OUTCOME"));
  // The earlier conversion copies the hospital's codes into RSLT and ISHOD unchanged.
  FbExecute(f.Db(), nullptr,
            QStringLiteral("CREATE PROCEDURE SP_CONV_DBFTOXML (REPN INTEGER) AS BEGIN "
                           "UPDATE MTL m SET m.RSLT = COALESCE(m.RSLT, m.RES_LECHEN), "
                           "m.ISHOD = COALESCE(m.ISHOD, m.ISHOD_LECE) WHERE m.REPN = :REPN; END"));

  // The upgrade runs the registry scripts over the database made to look earlier.
  const DatabaseUpgrade upgrade =
      UpgradeDatabase(f.Db(), QStringLiteral(KELMO_SOURCE_DIR "/db/registry"));
  EXPECT_EQ(upgrade.Failures, QStringList());
  // The conversion is run again after the upgrade, now in its current form.
  f.Exec(QStringLiteral("execute procedure SP_CONV_DBFTOXML(1)"));
  // RESULT_FED and ISHOD_FED keep the fixture's seeds here, unlike the test before, so the codes
  // come from those rows.
  FbQuery q(f.Db());
  q.setSql(QStringLiteral("select m.RSLT, m.ISHOD from MTL m where m.ID_ILL = 10"));
  q.Open();
  EXPECT_EQ(q.Value(0, 0).toInt(), 102);  // the seeds' "Переведён в другую МО"
  EXPECT_EQ(q.Value(0, 1).toInt(), 103);  // "Без перемен"
}
