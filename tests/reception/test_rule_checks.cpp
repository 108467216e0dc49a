// The rule checks of a pass on a registry database of its own: the act's
// section, the sanctions stored when the fund receives, the removal of a
// refused case with everything loaded for it, and the limits of the pass.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "acts_server.h"
#include "domain/application_state.h"
#include "domain/package_lists.h"
#include "firebird/fb_query.h"
#include "reception/checks/rule_checks.h"
#include "registry_fixture.h"
#include "shell/acts_connection.h"

using namespace kelmo;
using test::Day;

namespace {

// Test fixture for the rule checks: a registry database holding report 3 with cases 7, 8 and 9, a
// transaction on it, a temporary folder for the act, and the reception state that the checks read
// and write. Members are built in declaration order, and each one may use the members above it.
struct ChecksRun {
  test::RegistryFixture f;
  // Built from f.Db(), so it relies on f being declared above it. Count reads through this same
  // transaction, so it sees the deletes and inserts the checks made without a commit.
  FbTransaction tr{f.Db()};
  QTemporaryDir dir;
  // A reference to the process-wide reception state, not a copy. Each test sees what earlier tests
  // left in it, so the constructor resets the fields the checks read.
  ReceptionState& state = TheReceptionState();

  // Report 3 is the one later put into the local pass list. Every case below uses repn 3, unless
  // it is changed afterwards.
  ChecksRun() {
    f.Report(3, 1, 1, 1, Day(2026, 3, 1));
    // Case 7: one sheet, no attachment code: a sanction.
    test::RegistryFixture::Stay s;
    // Case 7 keeps the fixture's other defaults, and its family is later expected as ИВАНОВ. MCOD
    // is emptied after Case has inserted the row, so that the attachment-code rule fires.
    s.idIll = 7;
    s.repn = 3;
    s.nomib = QStringLiteral("701");
    f.Case(s);
    // Runs after Case, because Case writes the STACION row this update empties.
    f.Exec(QStringLiteral("update stacion set mcod = '' where id_ill = 7"));
    // Case 8: two sheets, the first ending before it starts: refused, and
    // gone before its second sheet's row comes.
    s.idIll = 8;
    // The Stay value is reused: the fields set here overwrite case 7's, and repn 3 carries over.
    s.nomib = QStringLiteral("801");
    s.family = QStringLiteral("ПЕТРОВ");
    s.out = Day(2026, 3, 20);
    f.Case(s);
    // Adds case 8's second sheet, from 10 to 20 March.
    f.Sheet(8, 3, 2, Day(2026, 3, 10), Day(2026, 3, 20), QStringLiteral("I10"));
    // Moves the first sheet's finish to 28 February, before its start. That sheet refuses case 8
    // before the second sheet is reached.
    f.Exec(QStringLiteral("update mtl set finish = '2026-02-28' where id_ill = 8 and nom_mtl = 1"));
    // A representative, a service row and a sanction row for case 8. The first test uses them to
    // show that removing the case clears PARENTS and MTLUSL but keeps MEK_CASES.
    f.Insert(QStringLiteral("PARENTS"), {{QStringLiteral("ID"), 1},
                                         {QStringLiteral("ID_ILL"), 8},
                                         {QStringLiteral("REPN"), 3},
                                         {QStringLiteral("FAMILY"), QStringLiteral("ПЕТРОВА")},
                                         {QStringLiteral("NAME"), QStringLiteral("АННА")},
                                         {QStringLiteral("FATHER"), QStringLiteral("ИВАНОВНА")},
                                         {QStringLiteral("DR"), Day(1990, 1, 1)},
                                         {QStringLiteral("NUMBER"), QStringLiteral("123")},
                                         {QStringLiteral("OBL"), QStringLiteral("1137")}});
    f.Insert(QStringLiteral("MTLUSL"), {{QStringLiteral("ID"), 1},
                                        {QStringLiteral("ID_ILL"), 8},
                                        {QStringLiteral("REPN"), 3},
                                        {QStringLiteral("NOM_MTL"), 1}});
    // A sanction row put in beforehand. After the fund's run, the first test expects exactly one
    // MEK_CASES row for case 8.
    f.Insert(QStringLiteral("MEK_CASES"),
             {{QStringLiteral("ID_ILL"), 8}, {QStringLiteral("ERROR_TEXT"), QStringLiteral("x")}});
    // Case 9: only a sheet of another payment kind: not this run's.
    s.idIll = 9;
    // s still carries ПЕТРОВ's values, so family, oplat and out are set again. oplat 4 puts the
    // case's only sheet in another payment kind than the run's OMS.
    s.nomib = QStringLiteral("901");
    s.family = QStringLiteral("СИДОРОВ");
    s.oplat = 4;
    s.out = Day(2026, 3, 10);
    f.Case(s);
    // Case 9 also lacks the attachment code. Any sanction for it would therefore show that the
    // pay-kind filter failed.
    f.Exec(QStringLiteral("update stacion set mcod = '' where id_ill = 9"));

    // The pass walks only the reports in this global list, so case 9's report 3 is in it while its
    // pay kind keeps it out.
    ThePackageLists().ReportLists[Population::Local] = {rRepn{3, 1, {}, {}, {}}};
    // Clears what earlier tests may have left in the shared state.
    state.BadDocumentCases.clear();
    state.XmlLoadErrors.clear();
    // Reset because the out-of-region tests set it to true.
    state.XmlPackageMode = false;
    // The checks write their section into state.Act. Act() below closes and reads that file.
    state.Act.Create(dir.filePath(QStringLiteral("act.txt")));
  }

  // Builds the run's inputs for OMS in 2026. who goes into WhoDetail: the tests pass 2 when the
  // fund receives and 1 when the institution receives.
  ReceptionInputs Inputs(int who, bool receiving) const {
    ReceptionInputs in;
    in.Receiving = receiving;
    in.PayKind = PayKind::Oms;
    in.YearText = QStringLiteral("2026");
    in.MonthIndex = 2;
    in.LpuId = 1;
    in.WhoDetail = WhoDetail(who);
    return in;
  }

  // Closes the act before reading it, so everything written is on disk. It then decodes the file
  // as windows-1251 and splits it on CRLF, dropping empty lines. It returns an empty list if the
  // file cannot be opened. It is called once per run, and tests that do not read the act call it
  // only to close it.
  QStringList Act() {
    state.Act.Close();
    QFile file(dir.filePath(QStringLiteral("act.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringDecoder decode("windows-1251");
    const QString text = decode(file.readAll());
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  }

  // Returns the first column of the first row as an int, so the sql must be a single-value query
  // such as count(*).
  int Count(const QString& sql) {
    FbQuery q(f.Db(), &tr);
    q.setSql(sql);
    q.Open();
    return q.Value(0, 0).toInt();
  }
};

}  // namespace

// The fund receives (who 2): rows are listed only for refused cases, sanctions are stored, and
// refused cases are removed.
TEST(RuleChecks, FundReceivingListsStoresAndRemoves) {
  ChecksRun run;
  ReceptionContext ctx(run.state, run.f.Db(), run.tr, run.Inputs(2, true));
  // Preset to 99 roubles, and expected at zero after the run. This shows that the checks reset the
  // pass's blocking sum rather than adding to it.
  run.state.Pass[Population::Local].BlockingErrorsSum = Money::FromRoubles(99);
  RunRuleChecks(ctx, Population::Local);
  const QStringList act = run.Act();
  SCOPED_TRACE(act.join("\n").toStdString());
  // The fund lists no row that does not meet another stay (case 7's), but
  // every case it refuses (case 8, which leaves the registry).
  ASSERT_FALSE(act.isEmpty());
  // The fund's header, as opposed to the institution's sanctions header in the next test.
  EXPECT_EQ(act[0],
            "Обнаружены ошибки, по которым прием реестра пролеченных больных по местному "
            "населению не возможен:");
  // A listed row carries the case's nomib right-justified to 15 and the family right-justified to
  // 20, between bars.
  EXPECT_TRUE(act.join("").contains("|" + QString("801").rightJustified(15) + "|" +
                                    QString("ПЕТРОВ").rightJustified(20) + "|"));
  EXPECT_EQ(act.filter("Дата окончания лечения по МТЛ меньше даты начала лечения.").size(), 1);
  // Case 7 has only a sanction, not a refusal, so nothing of it reaches the fund's act.
  EXPECT_FALSE(act.join("").contains("701"));
  EXPECT_EQ(run.state.Pass[Population::Local].BlockingErrorsSum, Money());
  // The sanction of case 7 is stored with the case's sums.
  EXPECT_EQ(run.Count("select count(*) from mek_cases where id_ill = 7 and error_text = "
                      "'Отсутствует код прикрепления'"),
            1);
  // Storing the sanction also marks case 7's STACION row with expert 4.
  EXPECT_EQ(run.Count("select count(*) from stacion where id_ill = 7 and expert = 4"), 1);
  // Case 8 is removed with everything loaded for it but its sanction rows.
  for (const char* table : {"stacion", "mtl", "parents", "mtlusl"})
    EXPECT_EQ(run.Count(QStringLiteral("select count(*) from %1 where id_ill = 8")
                            .arg(QString::fromLatin1(table))),
              0)
        << table;
  // Only the row inserted by the constructor remains. Removing the case leaves its sanction rows
  // in place.
  EXPECT_EQ(run.Count("select count(*) from mek_cases where id_ill = 8"), 1);
  // Case 9 is not this run's: nothing for it.
  EXPECT_EQ(run.Count("select count(*) from mek_cases where id_ill = 9"), 0);
  // Case 9's row stays, because the pass does not touch other payment kinds.
  EXPECT_EQ(run.Count("select count(*) from stacion where id_ill = 9"), 1);
}

TEST(RuleChecks, SanctionsOnTwoSheetsRefuseTheCaseAndAreStored) {
  // Case 7 gets a second sheet; both sheets lack the attachment code. The
  // fund receives: the second sheet refuses the case, which is removed, and
  // the sanctions of both sheets reach the acts database and the case's
  // sanction rows, the case's amount with the first only.
  ChecksRun run;
  // Gives case 7 a stay until 20 March and a case amount of 1234.56, which the sanction rows must
  // carry.
  run.f.Exec(
      QStringLiteral("update stacion set out_stac = '2026-03-20', cost_sf = 1234.56 "
                     "where id_ill = 7"));
  // The first sheet now ends on the day the second begins, so neither sheet ends before its start.
  // Only the missing code is found.
  run.f.Exec(QStringLiteral("update mtl set finish = '2026-03-10' where id_ill = 7"));
  run.f.Sheet(7, 3, 2, Day(2026, 3, 10), Day(2026, 3, 20), QStringLiteral("I10"));
  // A test acts server. Attaching its connection to ctx.Acts makes the checks write sanctions into
  // its sank table.
  test::ActsServer server;
  ActsConnection acts(QStringLiteral("rule_checks_two_sheets_acts"));
  acts.setConnectionString(server.ConnectionString());
  acts.Open();
  ReceptionContext ctx(run.state, run.f.Db(), run.tr, run.Inputs(2, true));
  ctx.Acts = &acts;
  RunRuleChecks(ctx, Population::Local);
  // Called only to close the act file.
  run.Act();
  // One sank row per sheet, both with basis 57. s_sum and sumv are 1234.56 on the first row and
  // 0.00 on the second.
  EXPECT_EQ(server.Rows("select idcase, s_osn, s_com, s_sum, sumv from sank order by id"),
            (QStringList{"7|57|Отсутствует код прикрепления|1234.56|1234.56",
                         "7|57|Отсутствует код прикрепления|0.00|0.00"}));
  // Both sheets' sanctions are kept in MEK_CASES even though the case itself is removed.
  EXPECT_EQ(run.Count("select count(*) from mek_cases where id_ill = 7"), 2);
  EXPECT_EQ(run.Count("select count(*) from stacion where id_ill = 7"), 0);
  EXPECT_EQ(run.Count("select count(*) from mtl where id_ill = 7"), 0);
  acts.Close();
}

// The institution receives (who 1): every finding is listed, nothing is stored, but refused cases
// are still removed.
TEST(RuleChecks, InstitutionReceivingListsEveryRow) {
  ChecksRun run;
  ReceptionContext ctx(run.state, run.f.Db(), run.tr, run.Inputs(1, true));
  RunRuleChecks(ctx, Population::Local);
  const QStringList act = run.Act();
  SCOPED_TRACE(act.join("\n").toStdString());
  ASSERT_GE(act.size(), 4);
  // The institution's header names sanctions, not errors that block reception.
  EXPECT_EQ(act[0],
            "Обнаружены ошибки по местному населению, на которые были наложены санкции МЭК:");
  // The full row layout: nomib right to 15, family right to 20, a blank column of 10, then the
  // text left-justified to 65, each followed by a bar.
  EXPECT_TRUE(act.contains("|" + QString("701").rightJustified(15) + "|" +
                           QString("ИВАНОВ").rightJustified(20) + "|" + QString(10, ' ') + "|" +
                           QString("Отсутствует код прикрепления").leftJustified(65) + "|"));
  EXPECT_TRUE(act.filter("Дата окончания лечения по МТЛ меньше даты начала лечения.").size() == 1);
  // Case 9's nomib is absent, so other payment kinds are not listed either.
  EXPECT_FALSE(act.join("").contains("901"));
  // An institution receiving stores nothing, but refused cases go.
  EXPECT_EQ(run.Count("select count(*) from mek_cases where id_ill = 7"), 0);
  // Case 8 is still removed, so removing refused cases does not depend on who receives.
  EXPECT_EQ(run.Count("select count(*) from stacion where id_ill = 8"), 0);
}

// Five reports in the local list, one more than the checks accept.
TEST(RuleChecks, MoreThanFourReportsAreRefusedUpFront) {
  ChecksRun run;
  // Only report 3 exists in the database. The error is raised from the list's length alone.
  ThePackageLists().ReportLists[Population::Local] = {
      rRepn{3, 1, {}, {}, {}}, rRepn{4, 1, {}, {}, {}}, rRepn{5, 1, {}, {}, {}},
      rRepn{6, 1, {}, {}, {}}, rRepn{7, 1, {}, {}, {}}};
  ReceptionContext ctx(run.state, run.f.Db(), run.tr, run.Inputs(1, true));
  try {
    RunRuleChecks(ctx, Population::Local);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // The message carries the actual count, 5 here.
    EXPECT_EQ(QString::fromStdString(e.what()),
              "Проверка ошибок принимает не более четырёх отчётов прохода, а их 5.");
  }
  // Case 8 is still present, so the error comes before any case is checked or removed.
  EXPECT_EQ(run.Count("select count(*) from stacion where id_ill = 8"), 1);
  // Closes the act the fixture opened.
  run.Act();
}

// Two cases of one person and one stay in the pass, the fund receiving: the
// first finds the second as a double on each sheet it checks, and the second
// finds the first unless the first was refused before it. A refused case's
// later sheets are not checked, and a case marked for removal is gone for
// the double check, though the removal itself waits for the walk's end.
TEST(RuleChecks, ARefusedCaseIsGoneForTheRestOfTheWalk) {
  // One row of the table: the sheet layout of the first case (20) and the expected double
  // sanctions and remaining rows.
  struct Row {
    const char* what;
    bool secondSheet;      // the first case has two sheets
    bool badFirstSheet;    // its first sheet ends before it starts
    int firstDoubles;      // the first case's double sanctions (one a checked sheet)
    int secondDoubles;     // the second case's
    int firstCaseRemains;  // the first case's rows left in STACION
  };
  // Row 1: the first sheet refuses case 20 after finding its double, so the second sheet is
  // skipped and case 21 finds no double. Row 2: a double on each of two sheets refuses case 20,
  // and case 21 again finds nothing. Row 3: one sheet each, so each case finds the other and both
  // stay.
  const Row rows[] = {
      {"refused by its first sheet", true, true, 1, 0, 0},
      {"refused by findings on two sheets", true, false, 2, 0, 0},
      {"one sheet with a sanction, kept", false, false, 1, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh fixture and database for every row. Cases 7, 8 and 9 are present each time as well.
    ChecksRun run;
    test::RegistryFixture::Stay s;
    s.repn = 3;
    // Cases 20 and 21 share family, out date and report, so each is the other's double. Only idIll
    // and nomib differ.
    s.family = QStringLiteral("КУЗНЕЦОВ");
    s.out = Day(2026, 3, 20);
    s.idIll = 20;
    s.nomib = QStringLiteral("2001");
    run.f.Case(s);
    if (r.secondSheet) {
      run.f.Sheet(20, 3, 2, Day(2026, 3, 10), Day(2026, 3, 20), QStringLiteral("I10"));
      // The first sheet's finish is either 28 February, before its start (row 1), or 10 March,
      // meeting the second sheet (row 2).
      run.f.Exec(
          QStringLiteral("update mtl set finish = '%1' where id_ill = 20 and nom_mtl = 1")
              .arg(r.badFirstSheet ? QStringLiteral("2026-02-28") : QStringLiteral("2026-03-10")));
    }
    // The same Stay value reused for the second case.
    s.idIll = 21;
    s.nomib = QStringLiteral("2101");
    run.f.Case(s);
    // The fund receives, so double sanctions are stored in MEK_CASES and counted there.
    ReceptionContext ctx(run.state, run.f.Db(), run.tr, run.Inputs(2, true));
    RunRuleChecks(ctx, Population::Local);
    const QStringList act = run.Act();
    SCOPED_TRACE(act.join("\n").toStdString());
    const QString doubles = QStringLiteral(
        "select count(*) from mek_cases where id_ill = %1 and error_text = 'Запись дублируется "
        "в ОМС (КС)'");
    // Counts only the double sanctions of each case, not other findings.
    EXPECT_EQ(run.Count(doubles.arg(20)), r.firstDoubles);
    EXPECT_EQ(run.Count(doubles.arg(21)), r.secondDoubles);
    EXPECT_EQ(run.Count("select count(*) from stacion where id_ill = 20"), r.firstCaseRemains);
    // The second case is never refused in any row.
    EXPECT_EQ(run.Count("select count(*) from stacion where id_ill = 21"), 1);
    // The removal's set is emptied once the walk has removed it.
    EXPECT_EQ(run.Count("select count(*) from cases_to_remove"), 0);
  }
}

// The out-of-region pass with a central segment database created empty from the scripts under
// db/central.
TEST(RuleChecks, OutOfRegionPassIdentifiesAgainstTheCentralSegment) {
  ChecksRun run;
  QTemporaryDir centralDir;
  FbDatabase central(QStringLiteral("rule_checks_central"));
  central.setParams(FbDatabase::DefaultParams());
  central.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/central"));
  central.setDatabaseName(centralDir.filePath(QStringLiteral("central.fdb")));
  // Creates the database file from the script folder if it does not exist, then opens it. The
  // register holds no person.
  central.EnsureExists();
  central.Open();
  // Case 7 moves to an out-of-region report; the register knows nobody.
  run.f.Report(4, 1, 1, 1, Day(2026, 3, 1));
  run.f.Exec(QStringLiteral("update stacion set repn = 4 where id_ill = 7"));
  run.f.Exec(QStringLiteral("update mtl set repn = 4 where id_ill = 7"));
  ThePackageLists().ReportLists[Population::OutOfRegion] = {rRepn{4, 1, {}, {}, {}}};
  // Set to true for this pass, the same as in the later identification test.
  run.state.XmlPackageMode = true;
  ReceptionContext ctx(run.state, run.f.Db(), run.tr, run.Inputs(1, true));
  // The central database the identification looks persons up in.
  ctx.Central = &central;
  RunRuleChecks(ctx, Population::OutOfRegion);
  const QStringList act = run.Act();
  SCOPED_TRACE(act.join("\n").toStdString());
  ASSERT_FALSE(act.isEmpty());
  EXPECT_EQ(act[0],
            "Обнаружены ошибки по иногороднему населению, на которые были наложены санкции МЭК:");
  // No attachment-code rule out of the region; the identification finds
  // nobody.
  EXPECT_FALSE(act.join("").contains("Отсутствует код прикрепления"));
  EXPECT_TRUE(act.join("").contains("Запись не проходила страховую идентификацию в ТФ ОМС"));
  // After the walk, the state still holds the name of case 7, the only patient checked.
  EXPECT_EQ(run.state.CurrentPatientName, "ИВАНОВ");
  central.Close();
}

// One fixture case per rule, loaded into a registry database, checked when
// the fund receives with the acts database enabled: each case gives exactly
// its sanctions in `sank` (basis, text, the case's amount on the first);
// a refused case is gone from the registry.
TEST(RuleChecks, EachRuleOfTheDatabaseGivesItsSanctionOrRefusal) {
  using Fixture = test::RegistryFixture;
  // A sanction as stored in sank: basis (s_osn) and text (s_com).
  struct Sanction {
    int basis;
    const char* text;
  };
  // One rule's case: setup changes the fixture's default case after it has been inserted. An empty
  // sanctions list means refused, unless the case is named in clean.
  struct Case {
    const char* what;
    std::function<void(Fixture&, int)> setup;
    std::vector<Sanction> sanctions;  // empty: refused
  };
  // Builds a setup that runs the statement with :id bound to the case's ID_ILL.
  const auto sql = [](const char* statement) {
    return [statement](Fixture& fx, int id) {
      fx.Exec(QString::fromUtf8(statement), {{QStringLiteral("id"), id}});
    };
  };
  // Builds a setup that adds one MTLUSL service row on sheet 1 for each stage given. {1, 3} breaks
  // the IVF stage schemes and {1, 2} keeps to one.
  const auto services = [](std::vector<int> stages) {
    return [stages](Fixture& fx, int id) {
      for (int stage : stages)
        fx.Insert(QStringLiteral("MTLUSL"),
                  {{QStringLiteral("ID_ILL"), id},
                   {QStringLiteral("REPN"), 3},
                   {QStringLiteral("NOM_MTL"), 1},
                   {QStringLiteral("USLUG"), QStringLiteral("A11.20.017")},
                   {QStringLiteral("KOLVO"), 1},
                   {QStringLiteral("STAGE"), stage}});
    };
  };
  // Every case starts from the same default stay. Each setup breaks exactly one rule, except the
  // last, which breaks two.
  const std::vector<Case> cases = {
      {"no attachment code",
       sql("update STACION set MCOD = '' where ID_ILL = :id"),
       {{57, "Отсутствует код прикрепления"}}},
      {"presented again, not presented the month before",
       sql("update STACION set PR_NOV = 1 where ID_ILL = :id"),
       {{55, "Повторно предъявленный случай не предъявлялся в прошлом месяце!"}}},
      {"a bed profile without a plan",
       sql("update MTL set PROFILE = 4 where ID_ILL = :id"),
       {{66, "На профиль \"Неврологический\" нет плана."}}},
      {"an unknown standard of a level without a plan",
       sql("update MTL set KOD_MES = '2000000' where ID_ILL = :id"),
       {{53, "Не указан МЭС по осн.заболеванию"}, {66, "На данный уровень (2) нет плана."}}},
      {"an unknown main diagnosis",
       sql("update MTL set STAC_DIAG = 'X99.9' where ID_ILL = :id"),
       {{53, "Несущ.шифр МКБ по осн.заб."}}},
      {"a main diagnosis the OMS does not pay",
       sql("update MTL set STAC_DIAG = 'Z00.0' where ID_ILL = :id"),
       {{61, "Не оплач.диаг.по ОМС по осн.заб."}}},
      {"an insurer of the home region with another region's policy",
       sql("update STACION set POL_OBL = '4500' where ID_ILL = :id"),
       {{53, "Несоот.стр.комп. и обл.стр.комп."}}},
      {"a standard the institution's level is not paid at",
       [](Fixture& fx, int id) {
         // Adds a standard whose UR_R column is '-', then points the sheet at it. The expected
         // text names level Р.
         fx.Exec(QStringLiteral(
             "insert into MES (KOD, NAME, TIP_STAC, NOZOLOG, KD, DATEFROM, UR_G, UR_R, UR_K) "
             "values ('3019999', 'Без района', 1, 'I10-I15', 10, '2020-01-01', '+', '-', '+')"));
         fx.Exec(QStringLiteral("update MTL set KOD_MES = '3019999' where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
       },
       {{66, "МЭС 3019999 не оплачивается на уровне мед.организации (Р)"}}},
      {"more accompanying standards than the level allows",
       [](Fixture& fx, int id) {
         // Caps accompanying standards at one for level Р. The sheet is then given two.
         fx.Exec(QStringLiteral("insert into ACC_MES_LIMIT (UROV, MAX_ACC) values ('Р', 1)"));
         fx.Exec(QStringLiteral("update MTL set ACCOMP1 = 'I11.9', MES_ACC1 = '10101', "
                                "ACCOMP2 = 'E11.9', MES_ACC2 = '20401' where ID_ILL = :id"),
                 {{QStringLiteral("id"), id}});
       },
       {{66, "Кол-во соп.заб.прев.допуст.кол-во для город.и район.уровней"}}},
      {"a newborn mark on an adult",
       sql("update STACION set NOVOR = '1' where ID_ILL = :id"),
       {{53, "У ребёнка старше двух месяцев не может стоять признак новорожденного."}}},
      {"an adult accompanied on round-the-clock beds",
       sql("update MTL set APPEND = 1, APP_KD = 3 where ID_ILL = :id"),
       {{53,
         "Совместное нахождение в круглосуточном стационаре возможно только с ребёнком до 4-х "
         "лет, при возрасте пациента 65."}}},
      {"IVF stages outside the schemes", services({1, 3}), {{65, "Неверная схема этапов ЭКО."}}},
      {"IVF stages of a scheme", services({1, 2}), {}},
      {"a sheet ending before it starts",
       sql("update MTL set FINISH = '2026-02-28' where ID_ILL = :id"),
       {}},
      {"the last sheet ends before the discharge",
       sql("update MTL set FINISH = '2026-03-09' where ID_ILL = :id"),
       {}},
      {"a veteran missing from the register",
       sql("update STACION set VOV = 1 where ID_ILL = :id"),
       {}},
      // A refused case is gone from the registry, but its sanctions are
      // stored.
      {"a sanction and a refusal",
       sql("update STACION set MCOD = '', VOV = 1 where ID_ILL = :id"),
       {{57, "Отсутствует код прикрепления"}}},
  };
  // Which cases are clean (no sanction, not refused) and which are refused
  // with sanctions.
  const std::set<std::string> clean{"IVF stages of a scheme"};
  // The only case that is refused yet still stores a sanction.
  const std::set<std::string> refusedWithSanctions{"a sanction and a refusal"};

  Fixture f;
  f.Report(3, 1, 1, 1, Day(2026, 3, 1));
  // Ids are pre-incremented, so the cases get 101, 102 and so on, in list order.
  int id = 100;
  for (const Case& c : cases) {
    Fixture::Stay s;
    s.idIll = ++id;
    s.repn = 3;
    s.nomib = QString::number(id);
    s.family = QStringLiteral("ПАЦИЕНТ%1").arg(id);
    f.Case(s);
    // Gives each case its own amount, 1000 + id. For example, case 104 costs 1104.
    f.Exec(QStringLiteral("update STACION set COST_SF = :cost where ID_ILL = :id"),
           {{QStringLiteral("cost"), 1000 + id}, {QStringLiteral("id"), id}});
    // Runs after Case, so the setup's updates find the rows.
    c.setup(f, id);
  }
  test::ActsServer server;
  ActsConnection acts(QStringLiteral("rule_checks_acts"));
  acts.setConnectionString(server.ConnectionString());
  acts.Open();
  // The same state reset as in ChecksRun, repeated here because this test builds its own fixture.
  ReceptionState& state = TheReceptionState();
  ThePackageLists().ReportLists[Population::Local] = {rRepn{3, 1, {}, {}, {}}};
  state.BadDocumentCases.clear();
  state.XmlLoadErrors.clear();
  state.XmlPackageMode = false;
  QTemporaryDir dir;
  state.Act.Create(dir.filePath(QStringLiteral("act.txt")));
  FbTransaction tr(f.Db());
  ReceptionInputs in;
  in.Receiving = true;
  in.PayKind = PayKind::Oms;
  in.YearText = QStringLiteral("2026");
  in.MonthIndex = 2;
  in.LpuId = 1;
  in.WhoDetail = WhoDetail(2);
  ReceptionContext ctx(state, f.Db(), tr, in);
  ctx.Acts = &acts;
  // All cases are in report 3, so one pass checks every rule.
  RunRuleChecks(ctx, Population::Local);
  // Closes the act. Its content is not read here.
  state.Act.Close();

  QStringList expected;
  // Walks the cases in the same order to get back each id.
  id = 100;
  for (const Case& c : cases) {
    ++id;
    FbQuery q(f.Db(), &tr);
    q.setSql(QStringLiteral("select count(*) from STACION where ID_ILL = :id"));
    q.setParam(QStringLiteral("id"), id);
    q.Open();
    // Examples: "IVF stages of a scheme" has no sanction but is in clean, so it must remain. "a
    // veteran missing from the register" has none and is not in clean, so it must be gone. "a
    // sanction and a refusal" is gone despite its sanction.
    const bool refused =
        (c.sanctions.empty() && !clean.count(c.what)) || refusedWithSanctions.count(c.what);
    EXPECT_EQ(q.Value(0, 0).toInt(), refused ? 0 : 1) << c.what;
    // The case's amount goes in s_sum on its first sanction only, while sumv always carries it.
    // For example, case 104 gives "104|53|…|1104.00|1104.00", then "104|66|…|0.00|1104.00".
    for (std::size_t i = 0; i < c.sanctions.size(); ++i)
      expected << QStringLiteral("%1|%2|%3|%4.00|%5.00")
                      .arg(id)
                      .arg(c.sanctions[i].basis)
                      .arg(QString::fromUtf8(c.sanctions[i].text))
                      .arg(i == 0 ? 1000 + id : 0)
                      .arg(1000 + id);
  }
  // sank is read in id order, and the expected list follows case order. So sanctions must be
  // stored in the order the cases and rules are walked.
  EXPECT_EQ(server.Rows("select idcase, s_osn, s_com, s_sum, sumv from sank order by id"),
            expected);
  acts.Close();
}

// The insurance identification of the out-of-region pass against the
// central segment's person register: an adult by its own names, a newborn
// by its representative's, and a person the register does not know.
TEST(RuleChecks, OutOfRegionIdentificationOfAdultsAndNewborns) {
  // A fixture of its own, holding only report 4 and three cases.
  test::RegistryFixture f;
  FbTransaction tr(f.Db());
  f.Report(4, 1, 1, 1, Day(2026, 3, 1));
  test::RegistryFixture::Stay s;
  s.repn = 4;
  // Case 21 keeps the fixture's default person. It is expected to match person 1001 below.
  s.idIll = 21;
  s.nomib = QStringLiteral("2101");
  f.Case(s);
  s.idIll = 22;
  s.nomib = QStringLiteral("2201");
  s.family = QStringLiteral("ПЕТРОВ");
  // Case 22 is born on 20 February 2026 and marked as a newborn on profile 2. Its representative
  // row below matches person 1002's parent fields.
  s.dr = Day(2026, 2, 20);
  f.Case(s);
  f.Exec(QStringLiteral("update STACION set NOVOR = '1' where ID_ILL = 22"));
  f.Exec(QStringLiteral("update MTL set PROFILE = 2 where ID_ILL = 22"));
  f.Insert(QStringLiteral("PARENTS"), {{QStringLiteral("ID"), 1},
                                       {QStringLiteral("ID_ILL"), 22},
                                       {QStringLiteral("REPN"), 4},
                                       {QStringLiteral("FAMILY"), QStringLiteral("ПЕТРОВА")},
                                       {QStringLiteral("NAME"), QStringLiteral("АННА")},
                                       {QStringLiteral("FATHER"), QStringLiteral("ИВАНОВНА")},
                                       {QStringLiteral("DR"), Day(1990, 1, 1)},
                                       {QStringLiteral("NUMBER"), QStringLiteral("123")},
                                       {QStringLiteral("OBL"), QStringLiteral("1137")}});
  // Case 23 shares case 21's birth date but has a family the register lacks. It is expected to be
  // the only one not identified.
  s.idIll = 23;
  s.nomib = QStringLiteral("2301");
  s.family = QStringLiteral("НЕЗНАКОМОВ");
  s.dr = Day(1960, 5, 20);
  f.Case(s);

  QTemporaryDir centralDir;
  FbDatabase central(QStringLiteral("rule_checks_identification"));
  central.setParams(FbDatabase::DefaultParams());
  central.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/central"));
  central.setDatabaseName(centralDir.filePath(QStringLiteral("central.fdb")));
  central.EnsureExists();
  central.Open();
  {
    // The insert fixes territory, policy, answer and validity dates. Only names and birth dates
    // vary between the persons.
    FbQuery q(central);
    q.setSql(QStringLiteral(
        "insert into PACIENT (ID, FAM, IM, OT, DR, FAM_P, IM_P, OT_P, DR_P, TERR_OMS, SPOLIS, "
        "NPOLIS, ANSWER, DATE_1, DATE_2, DATE_EDIT) values (:id, :fam, :im, :ot, :dr, :famp, "
        ":imp, :otp, :drp, '37000', '', '4500000000000001', 1, '2020-01-01', '2030-12-31', "
        "'2025-01-01')"));
    // The eight values follow the order of names below. Empty QVariants leave the parent fields
    // null for the adult.
    const std::pair<int, std::array<QVariant, 8>> persons[] = {
        {1001,
         {QStringLiteral("ИВАНОВ"),
          QStringLiteral("ИВАН"),
          QStringLiteral("ИВАНОВИЧ"),
          Day(1960, 5, 20),
          {},
          {},
          {},
          {}}},
        {1002,
         {QStringLiteral("ПЕТРОВ"),
          QStringLiteral("ИВАН"),
          {},
          Day(2026, 2, 20),
          QStringLiteral("ПЕТРОВА"),
          QStringLiteral("АННА"),
          QStringLiteral("ИВАНОВНА"),
          Day(1990, 1, 1)}},
    };
    const char* const names[] = {"fam", "im", "ot", "dr", "famp", "imp", "otp", "drp"};
    // The same prepared query is reused, with every parameter rebound before each insert.
    for (const auto& [id, values] : persons) {
      q.setParam(QStringLiteral("id"), id);
      for (std::size_t i = 0; i < values.size(); ++i)
        q.setParam(QString::fromLatin1(names[i]), values[i]);
      q.ExecSQL();
    }
  }

  ReceptionState& state = TheReceptionState();
  ThePackageLists().ReportLists[Population::OutOfRegion] = {rRepn{4, 1, {}, {}, {}}};
  state.BadDocumentCases.clear();
  state.XmlLoadErrors.clear();
  // Set to true for the pass and reset after it, so later tests in the process do not inherit it.
  state.XmlPackageMode = true;
  QTemporaryDir dir;
  state.Act.Create(dir.filePath(QStringLiteral("act.txt")));
  ReceptionInputs in;
  in.Receiving = true;
  in.PayKind = PayKind::Oms;
  in.YearText = QStringLiteral("2026");
  in.MonthIndex = 2;
  in.LpuId = 1;
  in.WhoDetail = WhoDetail(1);
  ReceptionContext ctx(state, f.Db(), tr, in);
  ctx.Central = &central;
  RunRuleChecks(ctx, Population::OutOfRegion);
  // Closed before reading, so the file holds all the checks wrote.
  state.Act.Close();
  state.XmlPackageMode = false;
  QFile file(dir.filePath(QStringLiteral("act.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringDecoder decode("windows-1251");
  const QString act = decode(file.readAll());
  SCOPED_TRACE(act.toStdString());
  // Only the person the register does not know has a finding.
  EXPECT_FALSE(act.contains(QStringLiteral("2101|")));
  EXPECT_FALSE(act.contains(QStringLiteral("2201|")));
  EXPECT_TRUE(act.contains(QStringLiteral("2301|")));
  // Exactly one identification finding, which is case 23's.
  EXPECT_EQ(act.count(QStringLiteral("Запись не проходила страховую идентификацию в ТФ ОМС")), 1);
  central.Close();
}
