// The statement forms the reception run and the budget intake send to the
// desktop engine, run on a small registry folder: joins, GROUP BY ... HAVING,
// IN subqueries, CAST(COUNT(*) AS INTEGER), named and positional parameters,
// macro queries, updates, inserts and deletes written back to the DBF files,
// and a write that a full disk refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDate>
#include <QFileInfo>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "dbfsql/xt_query.h"
#include "dbfsql_fixture.h"
#include "small_file_system.h"

using namespace kelmo::dbfsql;
using kelmo::dbf::DFO_dBHandler;

namespace {

// Each case must meet this fragment: its :tip_stac is the first parameter in order of appearance,
// and it ends in "and", so another fragment must follow it.
const QString kFilled =
    "(s.tip_stac=:tip_stac) and (s.family is not null) and (s.name is not null) and "
    "(s.pol is not null) and (s.obl is not null) and (s.nomib is not null) and "
    "(s.socium is not null) and (s.in_stac is not null) and (s.out_stac is not null) and "
    "(s.dz is not null) and (s.pol_obl is not null) and";
// Opens two parentheses and ends in "or", so kPeriod2 or a fragment like it must close the group:
// rows with res_lecen other than 6 are dated by out_stac, rows with res_lecen 6 by dz.
const QString kPeriod1 = "(((s.out_stac>=:ps) and (s.out_stac<=:pp) and (s.res_lecen<>6)) or";
const QString kPeriod2 = "((s.dz>=:ps) and (s.dz<=:pp) and (s.res_lecen=6)))";
// The period is January 2012 with both ends included, since the fragments compare with >= and <=.
const QDate kPs(2012, 1, 1);
const QDate kPp(2012, 1, 31);

// Each test gets a fresh temporary folder filled by BuildRegistryFolder, so the writes one test
// makes never reach another.
class DbfSqlStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    kelmo::dbfsql::testing::BuildRegistryFolder(dir_.path());
  }
  // Absolute file path as a std::string, for opening a table directly through DFO_dBHandler.
  std::string Path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }
  // Rewinds with First and collects the field row by row until Eof, in result order; the cursor is
  // left at Eof afterwards.
  std::vector<QVariant> Column(TQuery& q, const QString& field) {
    std::vector<QVariant> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName(field));
    return out;
  }
  QTemporaryDir dir_;
};

}  // namespace

// Shows the QVariant type each DBF column comes back as: text, an ISO date string, a double for
// decimals, and a qlonglong for integers.
TEST_F(DbfSqlStatements, ValuesAsSqlSeesThem) {
  TQuery q;
  q.SetDatabaseName(dir_.path());
  q.SetStatement({"select * from stacion.dbf where id=:id"});
  q.SetParam("id", 1);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("family"), QVariant(QString("Иванов")));  // code page 866
  EXPECT_EQ(q.FieldByName("IN_STAC"), QVariant(QString("2012-01-05")));
  // FieldByName gives the date as a string, and FieldAsDate gives it as a QDate.
  EXPECT_EQ(q.FieldAsDate("dr"), QDate(1980, 1, 1));
  EXPECT_EQ(q.FieldByName("SUMV"), QVariant(100.25));
  EXPECT_EQ(q.FieldByName("OK"), QVariant(qlonglong(1)));
  EXPECT_FALSE(q.FieldByName("MCOD").isValid());  // blank reads as NULL
  EXPECT_EQ(q.FieldByName("ID").typeId(), QMetaType::LongLong);
  // After Close, binding a new value and reopening runs the same statement again.
  q.Close();
  q.SetParam("id", 7);
  q.Open();
  EXPECT_FALSE(q.FieldByName("NAME").isValid());
}

TEST_F(DbfSqlStatements, PreliminaryCheckForms) {
  TXtQuery qOplNull;
  qOplNull.SetDatabaseName(dir_.path());
  // %uslovie is a macro: its value is put into the text before the statement is parsed.
  qOplNull.SetSQL({"Select s.* from stacion.dbf s", "where", kFilled, kPeriod1, kPeriod2 + " and",
                   "(s.pol_obl %uslovie '1137') and", "id in", "(select id", "from mtl.dbf",
                   "where oplat is null or oplat<1)"});
  qOplNull.MacroParam("uslovie").value = "=";
  // Repeated names count once for each place they appear: :tip_stac, :ps, :pp, :ps, :pp make 5.
  ASSERT_EQ(qOplNull.ParamCount(), 5);
  // Values follow the order in which the placeholders appear, so kPs and kPp are each given twice.
  const QVariant positional[] = {1, kPs, kPp, kPs, kPp};
  for (int i = 0; i < 5; ++i) qOplNull.SetParamAt(i, positional[i]);
  qOplNull.Open();
  EXPECT_EQ(Column(qOplNull, "nomib"), (std::vector<QVariant>{QString("102")}));

  TQuery qID1, qID2;
  for (TQuery* q : {&qID1, &qID2}) q->SetDatabaseName(dir_.path());
  qID1.SetStatement({"Select id", "from stacion.dbf", "order by id"});
  qID2.SetStatement({"Select distinct id", "from stacion.dbf"});
  qID1.Open();
  qID2.Open();
  EXPECT_EQ(qID1.RecordCount(), 7);
  // Both queries count 7 rows, so no id is repeated in stacion.
  EXPECT_EQ(qID2.RecordCount(), 7);

  // The selection has no select list; each query below puts its own in front of it.
  const QStringList mtlSelection = {"from stacion.dbf s",
                                    "where",
                                    kFilled,
                                    "(s.father is not null) and (s.dr is not null) and "
                                    "(s.num_karta is not null) and",
                                    kPeriod1,
                                    kPeriod2};
  TQuery qMTL1, qMTL2, qMTL3;
  qMTL1.SetStatement(QStringList{"Select s.nomib"} + mtlSelection);
  qMTL2.SetStatement(QStringList{"Select distinct s.nomib"} + mtlSelection);
  qMTL3.SetStatement(QStringList{"Select s.nomib, CAST(count(*) AS INTEGER) cnt"} + mtlSelection +
                     QStringList{"group by s.nomib", "having CAST(count(*) AS INTEGER) > 1"});
  // The select lists add no placeholders, so the same five positional values fit all three
  // queries.
  for (TQuery* q : {&qMTL1, &qMTL2, &qMTL3}) {
    q->SetDatabaseName(dir_.path());
    for (int i = 0; i < 5; ++i) q->SetParamAt(i, positional[i]);
    q->Open();
  }
  // 5 rows but only 4 distinct nomib values means one nomib appears twice; qMTL3's HAVING keeps
  // that one group, 101 with count 2.
  EXPECT_EQ(qMTL1.RecordCount(), 5);
  EXPECT_EQ(qMTL2.RecordCount(), 4);
  ASSERT_EQ(qMTL3.RecordCount(), 1);
  EXPECT_EQ(qMTL3.FieldByName("nomib"), QVariant(QString("101")));
  EXPECT_EQ(qMTL3.FieldByName("cnt"), QVariant(qlonglong(2)));

  TQuery chekIdent;
  chekIdent.SetDatabaseName(dir_.path());
  // A named parameter is bound once, however many times it appears; :ps and :pp each appear twice
  // here.
  chekIdent.SetStatement(
      {"Select distinct s.id,s.polis,s.mcod,s.hash,family,name,father,nomib,seria,number, "
       "s.pol_obl, s.in_stac from stacion.dbf s",
       "join mtl.dbf m on m.id=s.id", "where",
       "(s.tip_stac=:tip_stac) and (s.family is not null) and (s.name is not null) and "
       "(s.nomib is not null) and (s.in_stac is not null) and (s.out_stac is not null) and",
       "( ((s.pol_obl is not null) and (s.obl is not null)) or (s.pol_obl<>'1137') ) and", kPeriod1,
       kPeriod2 + " and", "(m.oplat=:oplat and m.oplat in (1,6,7))"});
  chekIdent.SetParam("tip_stac", 1);
  chekIdent.SetParam("ps", kPs);
  chekIdent.SetParam("pp", kPp);
  chekIdent.SetParam("oplat", 1);
  chekIdent.Open();
  // The join gives one row per matching mtl row, and distinct folds them back to one row per case.
  EXPECT_EQ(Column(chekIdent, "id"),
            (std::vector<QVariant>{qlonglong(1), qlonglong(2), qlonglong(5), qlonglong(6)}));
}

TEST_F(DbfSqlStatements, CaseSelectionWithMacrosAndFixUps) {
  TXtQuery qStacion;
  qStacion.SetDatabaseName(dir_.path());
  // %bm sits inside the period group before its closing parenthesis, so a non-empty value can add
  // an alternative to the dates, and an empty one leaves the group as it is.
  const QStringList pattern = {"Select s.* from stacion.dbf s",
                               "where",
                               kFilled,
                               kPeriod1,
                               "((s.dz>=:ps) and (s.dz<=:pp) and (s.res_lecen=6)) %bm ) and",
                               "(s.pol_obl %uslovie '1137') and (s.id in (select m.id from mtl.dbf "
                               "m where m.oplat=:oplat group by m.id) )"};
  qStacion.SetSQL(pattern);
  // The fix-up through the same query, its macros expanded.
  qStacion.SetSQL(
      {"update stacion.dbf s set s.oplat=7 where (select m.vid_pom from mtl.dbf m "
       "where m.nom_mtl=1 and m.id=s.id)=5"});
  // The update's correlated subquery picks each case's mtl row with nom_mtl=1; only one case has
  // vid_pom 5 there.
  qStacion.ExecSQLWithMacros();
  EXPECT_EQ(qStacion.RowsAffected(), 1);
  {
    // Reads the DBF directly, without the SQL layer, to show that the update reached the file
    // itself.
    DFO_dBHandler t(Path("stacion.dbf"), true, false, "");
    t.GoTo(2);
    EXPECT_EQ(t.GetNumericByName("OPLAT"), 7);
    t.GoTo(1);
    EXPECT_EQ(t.GetNumericByName("OPLAT"), 0);
  }
  qStacion.SetSQL({"select * from stacion.dbf"});
  qStacion.Open();
  // Asking for an absent column gives false; it does not throw.
  EXPECT_FALSE(qStacion.HasField("REPEAT_UPL"));
  qStacion.Close();
  qStacion.SetSQL(pattern);
  qStacion.SetParam("tip_stac", 1);
  qStacion.SetParam("ps", kPs);
  qStacion.SetParam("pp", kPp);
  qStacion.SetParam("oplat", 1);
  // Every macro in the pattern gets a value; bm is empty, so the period group stays as kPeriod2
  // has it.
  qStacion.MacroParam("bm").value = "";
  qStacion.MacroParam("uslovie").value = "=";
  qStacion.Open();
  EXPECT_EQ(Column(qStacion, "id"),
            (std::vector<QVariant>{qlonglong(1), qlonglong(2), qlonglong(6)}));
  qStacion.Close();
  // The macro is changed between Close and Open, and it is expanded again when the query opens.
  qStacion.MacroParam("uslovie").value = "<>";
  qStacion.Open();
  EXPECT_EQ(Column(qStacion, "id"), (std::vector<QVariant>{qlonglong(5)}));

  TXtQuery qMtlOpl;
  qMtlOpl.SetDatabaseName(dir_.path());
  qMtlOpl.SetSQL({"select *", "from mtl.dbf", "where id in",
                  "(select s.id from stacion.dbf s where", kFilled, kPeriod1,
                  "((s.dz>=:ps) and (s.dz<=:pp) and (s.res_lecen=6)) %m_bm) and",
                  "(s.pol_obl %uslovie '1137')", ")  and (oplat=:oplat)"});
  // The added "or" lets case 3 in whatever its dates are; the other conditions still apply. Case 1
  // appears twice because it has two mtl rows and there is no distinct.
  qMtlOpl.MacroParam("m_bm").value = "or (s.id=3)";
  qMtlOpl.MacroParam("uslovie").value = "=";
  qMtlOpl.SetParam("tip_stac", 1);
  qMtlOpl.SetParam("ps", kPs);
  qMtlOpl.SetParam("pp", kPp);
  qMtlOpl.SetParam("oplat", 1);
  qMtlOpl.Open();
  EXPECT_EQ(Column(qMtlOpl, "id"), (std::vector<QVariant>{qlonglong(1), qlonglong(1), qlonglong(2),
                                                          qlonglong(3), qlonglong(6)}));

  TQuery tMTL;
  tMTL.SetDatabaseName(dir_.path());
  tMTL.SetStatement({"update mtl.dbf m set m.oplat=7, m.vid_pom=5"});
  // With no where clause every mtl row is updated; ExecSQL returns the count, 9.
  EXPECT_EQ(tMTL.ExecSQL(), 9);
  tMTL.SetStatement({"select count(*) c from mtl.dbf where oplat=7 and vid_pom=5"});
  tMTL.Open();
  EXPECT_EQ(tMTL.FieldByName("c"), QVariant(qlonglong(9)));
}

TEST_F(DbfSqlStatements, DoublesOverlapsAndPerCaseLookups) {
  TQuery getDoubles;
  getDoubles.SetDatabaseName(dir_.path());
  // Grouping by name, birth date and stay dates with HAVING >1 finds repeated stays; :dPS and :dPP
  // each appear twice but are bound once.
  getDoubles.SetStatement(
      {"Select FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC, CAST(count(*) AS INTEGER) cnt",
       "from Stacion.dbf", "where (((out_stac>=:dPS) and (out_stac<=:dPP) and (res_lecen<>6)) or",
       "((dz>=:dPS) and (dz<=:dPP) and (res_lecen=6)))",
       "group by FAMILY,NAME,FATHER,DR,IN_STAC,OUT_STAC", "having CAST(count(*) AS INTEGER)>1"});
  getDoubles.SetParam("dPS", kPs);
  getDoubles.SetParam("dPP", kPp);
  getDoubles.Open();
  ASSERT_EQ(getDoubles.RecordCount(), 1);
  EXPECT_EQ(getDoubles.FieldByName("FAMILY"), QVariant(QString("Иванов")));

  TQuery qDat;
  qDat.SetDatabaseName(dir_.path());
  qDat.SetStatement({"Select NOMIB, FAMILY, NAME, FATHER, DR, TIP_STAC, IN_STAC, OUT_STAC",
                     "from Stacion.dbf",
                     "where (((out_stac>:ps) and (out_stac<:pp) and (res_lecen<>6)) or",
                     "((dz>:ps) and (dz<:pp) and (res_lecen=6)))",
                     "order by family, name, father, dr, in_stac, out_stac"});
  // Positions 0 to 3 follow the order in which :ps, :pp, :ps, :pp appear in the text.
  qDat.SetParamAt(0, QDate(2012, 1, 9));
  qDat.SetParamAt(1, QDate(2012, 1, 30));
  qDat.SetParamAt(2, QDate(2012, 1, 9));
  qDat.SetParamAt(3, QDate(2012, 1, 30));
  qDat.Open();
  // Strict bounds: the stay discharged on the 9th and the death on the 30th are out.
  EXPECT_EQ(Column(qDat, "NOMIB"), (std::vector<QVariant>{QString("101"), QString("101"),
                                                          QString("102"), QString("107")}));

  TQuery budget;
  budget.SetDatabaseName(dir_.path());
  // HAVING uses a plain count(*) while the select list casts it; both forms are accepted.
  budget.SetStatement({"Select s.nomib,s.num_karta, s.in_stac, CAST(count(*) AS INTEGER) cnt",
                       "  from stacion.dbf s", "group by s.nomib,s.num_karta, s.in_stac",
                       "having count(*) > 1"});
  budget.Open();
  EXPECT_EQ(budget.RecordCount(), 0);  // the doubled case has its own card number

  // Per-case look-ups, as the loading runs them for every case.
  TQuery qOp;
  qOp.SetDatabaseName(dir_.path());
  qOp.SetStatement({"select * from Operat.dbf", "where id=:id"});
  std::vector<int> counts;
  // Close comes before each rebinding. Per id the counts are 3, 0, 0, 1, 1, 1, 0, which makes 6
  // operat records in all.
  for (int id = 1; id <= 7; ++id) {
    qOp.Close();
    qOp.SetParam("id", id);
    qOp.Open();
    counts.push_back(qOp.RecordCount());
  }
  EXPECT_EQ(counts, (std::vector<int>{3, 0, 0, 1, 1, 1, 0}));
  qOp.Close();
  qOp.SetParam("id", 1);
  qOp.Open();
  // NOTE is a memo field; its text comes from the Operat.FPT file.
  EXPECT_EQ(qOp.FieldByName("NOTE"), QVariant(QString("заметка 1")));
  EXPECT_EQ(qOp.FieldByName("FIO"), QVariant(QString("Хирург 1")));

  TQuery qMTLUSL;
  qMTLUSL.SetDatabaseName(dir_.path());
  qMTLUSL.SetStatement({"SELECT * FROM mtl.dbf", "WHERE id=:p_id"});
  // A double 1.0 matches the numeric id just as an integer would.
  qMTLUSL.SetParam("p_id", 1.0);
  qMTLUSL.Open();
  EXPECT_EQ(qMTLUSL.RecordCount(), 2);

  TQuery joined;
  joined.SetDatabaseName(dir_.path());
  // A comma join with its condition in WHERE; trim removes the padding of the character field
  // before the comparison. Case 1's 3 operations plus case 6's 1 give 4.
  joined.SetStatement({"select s.nomib, o.operation from stacion.dbf s, operat.dbf o",
                       "where o.id=s.id and trim(s.nomib)='101' order by o.operation"});
  joined.Open();
  EXPECT_EQ(joined.RecordCount(), 4);  // cases 1 and 6 share the history number
}

TEST_F(DbfSqlStatements, InsertAndDeleteWriteBack) {
  TQuery q;
  q.SetDatabaseName(dir_.path());
  q.SetStatement({"insert into mtl.dbf (id, nom_mtl, oplat, stac_diag) values (:id, :n, :o, :d)"});
  q.SetParam("id", 42);
  q.SetParam("n", 1);
  q.SetParam("o", 7);
  // Non-ASCII text is stored in the file in Cp1251, as the check of the raw bytes below shows.
  q.SetParam("d", QString("Ж10"));
  EXPECT_EQ(q.ExecSQL(), 1);
  // One case has an mtl row with vid_pom 5, so one stacion record is deleted and 7 becomes 6.
  q.SetStatement({"delete from stacion.dbf where id in (select id from mtl.dbf where vid_pom=5)"});
  EXPECT_EQ(q.ExecSQL(), 1);
  q.SetStatement({"select count(*) n from stacion.dbf"});
  q.Open();
  EXPECT_EQ(q.FieldByName("n"), QVariant(qlonglong(6)));
  {
    DFO_dBHandler mtl(Path("mtl.dbf"), true, false, "");
    // An insert appends, so the new row is the last record.
    mtl.GoTo(kelmo::dbf::kMoveLast);
    EXPECT_EQ(mtl.GetNumericByName("ID"), 42);
    // The raw field is the encoded text padded with spaces and cut to 7 bytes.
    EXPECT_EQ(
        mtl.GetFieldRawByName("STAC_DIAG"),
        kelmo::bytes::EncodeFromUtf8("Ж10     ", kelmo::bytes::CodePage::Cp1251).substr(0, 7));
    DFO_dBHandler st(Path("stacion.dbf"), false, true, "");
    st.GoTo(2);
    // A deletion through SQL only marks the record; it stays in the file until Pack.
    EXPECT_TRUE(st.CurrentRecordDeleted());
    st.Pack();  // the query holds no table open between statements
    EXPECT_EQ(st.RecordCount(), 6);
  }
  q.Close();
  // Reopening after Pack counts the packed file and still gives 6.
  q.Open();
  EXPECT_EQ(q.FieldByName("n"), QVariant(qlonglong(6)));
}

TEST_F(DbfSqlStatements, UpdatesTouchOnlyTheColumnsTheySet) {
  // Reads the memo file's size each time it is called, to see whether a statement wrote to it.
  const auto memoSize = [&] { return QFileInfo(dir_.path() + "/Operat.FPT").size(); };
  const qint64 before = memoSize();
  TQuery q;
  q.SetDatabaseName(dir_.path());
  q.SetStatement({"update operat.dbf o set o.fio=:fio, o.data_oper=:d where o.id=:id"});
  q.SetParam("fio", QString("Врач"));
  q.SetParam("d", QDate(2012, 2, 29));
  q.SetParam("id", 4);
  EXPECT_EQ(q.ExecSQL(), 1);
  EXPECT_EQ(memoSize(), before);  // the memo was not written again
  // Writes a memo, which id 4's earlier update did not touch.
  q.SetStatement({"update operat.dbf set note=:n where id=5"});
  q.SetParam("n", QString("новая заметка"));
  q.ExecSQL();
  // Ordered by id, so the first row is 4 and Next moves to 5.
  q.SetStatement({"select fio, data_oper, note from operat.dbf where id in (4, 5) order by id"});
  q.Open();
  EXPECT_EQ(q.FieldByName("fio"), QVariant(QString("Врач")));
  EXPECT_EQ(q.FieldAsDate("data_oper"), QDate(2012, 2, 29));
  EXPECT_EQ(q.FieldByName("note"), QVariant(QString("заметка 4")));
  q.Next();
  EXPECT_EQ(q.FieldByName("note"), QVariant(QString("новая заметка")));
  q.Close();
  q.SetStatement({"update operat.dbf set operation=:v where id=6"});
  // The value is too wide for the OPERATION field. ExecSQL must throw EDbfSqlError naming the
  // field, and FAIL catches the case where it does not.
  q.SetParam("v", 12345678);
  try {
    q.ExecSQL();
    FAIL();
  } catch (const EDbfSqlError& e) {
    EXPECT_NE(std::string(e.what()).find("numeric value too big in field OPERATION"),
              std::string::npos)
        << e.what();
  }
}

TEST_F(DbfSqlStatements, ATableRemadeBetweenRunsIsSeenAsItIsNow) {
  TQuery q;
  q.SetDatabaseName(dir_.path());
  q.SetStatement({"select * from mtl.dbf where id=:id"});
  q.SetParam("id", 1);
  q.Open();
  EXPECT_EQ(q.FieldCount(), 8);
  EXPECT_EQ(q.RecordCount(), 2);
  // Closed before the file is replaced. The new file is named MTL.DBF while the statement still
  // says mtl.dbf, so the layer has to match the file name regardless of case.
  q.Close();
  std::filesystem::remove(Path("mtl.dbf"));
  {
    kelmo::dbf::DFO_DBFBuild b(Path("MTL.DBF"));
    b.AddField("ID", 'N', 4, 0);
    b.AddField("EXTRA", 'C', 3, 0);
    b.WriteFiles();
    DFO_dBHandler t(Path("MTL.DBF"), false, true, "");
    t.BlankRecord();
    // Field numbers start at 1; field 1 is ID, the first field added.
    t.PutNumeric(1, 1);
    t.Append();
  }
  // The schema and rows come from the file as it is now: 2 fields and 1 record, not the 8 and 2
  // read before.
  q.Open();
  EXPECT_EQ(q.FieldCount(), 2);
  EXPECT_EQ(q.RecordCount(), 1);
  // The lower-case name matches the field EXTRA.
  EXPECT_TRUE(q.HasField("extra"));
}

TEST_F(DbfSqlStatements, EngineErrorsReachTheCaller) {
  // Leaves an OPLAT value in mtl that sum() cannot read as a number.
  kelmo::dbfsql::testing::SpoilThirdSheetPayKind(dir_.path());
  TQuery q;
  q.SetDatabaseName(dir_.path());
  q.SetStatement({"select sum(oplat) from mtl.dbf"});
  try {
    q.Open();
    FAIL();
  } catch (const EDbfSqlError& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid numeric value in field mtl->OPLAT (x*)"),
              std::string::npos)
        << e.what();
  }
  // A failed Open leaves the query inactive.
  EXPECT_FALSE(q.Active());
  q.SetStatement({"select * from nosuch.dbf"});
  EXPECT_THROW(q.Open(), EDbfSqlError);
  // A file that is no table: the engine's reason reaches the caller.
  {
    // The stream closes at the end of the scope, before the query reads the file.
    std::ofstream bad(Path("broken.dbf"), std::ios::binary);
    bad << "not a table at all, but long enough to hold a header";
  }
  q.SetStatement({"select * from broken.dbf"});
  try {
    q.Open();
    FAIL();
  } catch (const EDbfSqlError& e) {
    EXPECT_NE(std::string(e.what()).find("Table Header for"), std::string::npos) << e.what();
  }
  // A FIFO under a table's name is told as no regular file, without waiting.
  ASSERT_EQ(::mkfifo(Path("fifo.dbf").c_str(), 0600), 0);
  q.SetStatement({"select * from fifo.dbf"});
  try {
    q.Open();
    FAIL();
  } catch (const EDbfSqlError& e) {
    EXPECT_EQ(std::string(e.what()), Path("fifo.dbf") + ": это не обычный файл");
  }
  // An equality under another collation is not taken for an exact look-up.
  q.SetStatement({"select count(*) from stacion.dbf where polis = 'p1' collate nocase"});
  q.Open();
  EXPECT_EQ(q.Field(0), QVariant(qlonglong(1)));
  q.SetStatement({"select * from stacion.dbf where id=:id"});
  // A name that does not appear in the statement throws; it is not ignored.
  EXPECT_THROW(q.SetParam("other", 1), EDbfSqlError);
}

// An empty or NULL memo written through SQL leaves the pointer blank, as the
// format's other writers store it, on updates and on inserts alike.
TEST_F(DbfSqlStatements, EmptyMemosAreStoredAsBlankPointers) {
  TQuery q;
  q.SetDatabaseName(dir_.path());
  q.SetStatement({"update operat.dbf set note=:n where id=4"});
  // An invalid QVariant binds SQL NULL.
  q.SetParam("n", QVariant());
  EXPECT_EQ(q.ExecSQL(), 1);
  q.SetStatement({"update operat.dbf set note='' where id=5"});
  EXPECT_EQ(q.ExecSQL(), 1);
  // Operat has 6 records, so the two inserts become records 7 and 8.
  q.SetStatement({"insert into operat.dbf (id, note) values (7, NULL)"});
  q.ExecSQL();
  q.SetStatement({"insert into operat.dbf (id, note) values (8, '')"});
  q.ExecSQL();
  DFO_dBHandler t(Path("Operat.DBF"), false, false, "");
  const int note = t.FieldNumber("NOTE");
  for (int record : {4, 5, 7, 8}) {
    t.GoTo(record);
    // A blank memo pointer is ten spaces, whether it came from NULL, from '' or from an insert.
    EXPECT_EQ(t.GetFieldRaw(note), std::string(10, ' ')) << "record " << record;
  }
  t.GoTo(6);
  // Record 6 keeps its memo, so only the records the statements named were blanked.
  EXPECT_NE(t.GetFieldRaw(note), std::string(10, ' '));
}

namespace {

// The write calls the process made so far.
long WriteCalls() {
  // Linux only: the file has "name: value" pairs, and syscw counts write system calls. The
  // function returns -1 when the entry is missing.
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "syscw:") return value;
  }
  return -1;
}

// A table's bytes without the date and the change stamp of its header.
std::vector<char> WithoutStamps(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (size_t i : {1, 2, 3, 16, 17, 18, 19})
    if (i < bytes.size()) bytes[i] = 0;
  return bytes;
}

}  // namespace

// A statement's deletions are written a run of records at a time, as its
// updates are: the file is the one the records deleted one by one give.
TEST(DbfSqlDeletes, AreWrittenARunOfRecordsAtATime) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/t.dbf";
  const std::string expected = dir.path().toStdString() + "/e.dbf";
  {
    kelmo::dbf::DFO_DBFBuild b(path);
    // With the deletion flag, a record is 1 + 6 + 94 = 101 bytes.
    b.AddField("ID", 'N', 6, 0);
    b.AddField("NAME", 'C', 94, 0);
    b.WriteFiles();
    DFO_dBHandler t(path, false, true, "");
    for (int i = 1; i <= 4000; ++i) {
      t.BlankRecord();
      t.PutNumeric(1, i);
      t.PutFieldText(2, "N" + std::to_string(i));
      t.Append();
    }
    // One deleted already.
    t.GoTo(9);
    t.DeleteRecord();
  }
  // The copy is taken after record 9 was deleted, so both files start the same.
  std::filesystem::copy_file(path, expected);
  const auto gone = [](int id) { return id % 3 == 0 || (id >= 500 && id <= 700); };
  {
    DFO_dBHandler e(expected, false, true, "");
    // Record r holds id r, so the expected file is made by deleting the same records one by one
    // through the handler.
    for (int r = 1; r <= 4000; ++r) {
      e.GoTo(r);
      if (gone(r)) e.DeleteRecord();
    }
  }
  TQuery q;
  q.SetDatabaseName(dir.path());
  q.SetStatement({"delete from t where id % 3 = 0 or id between 500 and 700"});
  const long before = WriteCalls();
  ASSERT_GE(before, 0) << "no write count in /proc/self/io";
  // Multiples of 3 up to 4000 give 1333 and ids 500 to 700 give 201; 67 are in both, and id 9 was
  // deleted already, so 1466 are affected.
  EXPECT_EQ(q.ExecSQL(), 1333 + 201 - 67 - 1);
  // 1,466 records of 101 bytes, 256 KB a write.
  EXPECT_LT(WriteCalls() - before, 20);
  q.Close();
  // Apart from the header stamps the file matches the one made by deleting record by record.
  EXPECT_EQ(WithoutStamps(path), WithoutStamps(expected));
}

// A table that cannot grow on a full disk: the statement's error names the
// file and the cause in the program's words, not the engine's English.
TEST(DbfSqlFullDisk, DISABLED_ChildOnAFullDisk) {
  // The folder comes from the environment; when it is not set the test skips. DISABLED_ keeps
  // gtest from running it unless it is asked for by name.
  const QString disk = qEnvironmentVariable(kelmo::test::kSmallFileSystemFolder);
  if (disk.isEmpty()) GTEST_SKIP() << "run by AWriteIsToldWithTheFileAndItsCause";
  kelmo::dbfsql::testing::BuildRegistryFolder(disk);
  {
    // Writes 4096-byte blocks until a write or a flush fails, so the disk is full.
    std::ofstream ballast((disk + "/ballast").toStdString(), std::ios::binary);
    const std::string block(4096, 'b');
    while (ballast.write(block.data(), block.size()) && ballast.flush()) {
    }
  }
  TQuery q;
  q.SetDatabaseName(disk);
  q.SetStatement({"insert into mtl.dbf (id, nom_mtl) values (:id, 1)"});
  try {
    // Inserts until one is refused. If all 9900 go through, the test fails.
    for (int id = 100; id < 10000; ++id) {
      q.SetParam("id", id);
      q.ExecSQL();
    }
    FAIL() << "a full disk took every record";
  } catch (const EDbfSqlError& e) {
    EXPECT_NE(
        std::string(e.what()).find("Не удалось записать в файл " +
                                   (disk + "/mtl.dbf").toStdString() + ": No space left on device"),
        std::string::npos)
        << e.what();
  }
}

TEST(DbfSqlFullDisk, AWriteIsToldWithTheFileAndItsCause) {
  KELMO_SMALL_FILE_SYSTEM_OR_SKIP();
  // Runs the disabled child test by name on a small file system, so the full-disk case runs there
  // and nowhere else.
  kelmo::test::ExpectPassesOnSmallFileSystem(
      512, QStringLiteral("DbfSqlFullDisk.DISABLED_ChildOnAFullDisk"));
}
