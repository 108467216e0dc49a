// The registry database layer against real embedded Firebird databases made
// in a temporary folder: creation from scripts, WIN1251 text, parameters,
// transactions and the messages of the failures.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <thread>

#include "firebird/database_error.h"
#include "firebird/database_name.h"
#include "firebird/fb_database.h"
#include "firebird/fb_decimal.h"
#include "firebird/fb_query.h"
#include "firebird/fb_statement.h"

using namespace kelmo;

namespace {

QCoreApplication& App() {
  // QtSql's connection list must outlive the application object, whose
  // destruction at exit still reaches it: make it first.
  static const QStringList connections = QSqlDatabase::connectionNames();
  static int argc = 1;
  static char name[] = "test_fb_database";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

class FbDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir.isValid());
    scripts = dir.filePath("scripts");
    QDir().mkpath(scripts);
    WriteFile(scripts + "/020_data.sql",
              "INSERT INTO T (ID, NAME) VALUES (1, 'Больница');\n"
              "INSERT INTO T (ID, NAME) VALUES (2, 'it''s; fine');\n"
              "EXECUTE PROCEDURE P_ADD(3, 'третья');\n");
    WriteFile(scripts + "/010_schema.sql",
              "-- a table; and a procedure\n"
              "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), "
              "SUM_SF NUMERIC(18,4), D TIMESTAMP);\n"
              "SET TERM ^ ;\n"
              "CREATE PROCEDURE P_ADD (AID INTEGER, ANAME VARCHAR(40)) AS\n"
              "BEGIN\n  INSERT INTO T (ID, NAME) VALUES (:AID, :ANAME);\nEND^\n"
              "CREATE PROCEDURE P_NEXT (AID INTEGER) RETURNS (NEXT_ID INTEGER) AS\n"
              "BEGIN\n  NEXT_ID = AID + 1;\nEND^\n"
              "SET TERM ; ^\n");
  }

  QTemporaryDir dir;
  QString scripts;
};

TEST_F(FbDatabaseTest, CreatesMissingDatabaseFromScriptsInNameOrder) {
  const QString path = dir.filePath("reg.fdb");
  FbDatabase db("test_create");
  db.setDatabaseName(path);
  db.setScriptFolder(scripts);
  db.Open();
  EXPECT_TRUE(QFile::exists(path));
  FbQuery q(db);
  q.setSql(QStringList{"select ID, NAME from T", "order by ID"});
  q.Open();
  ASSERT_EQ(q.RecordCount(), 3);
  EXPECT_EQ(q.FieldByName("name").toString(), QString("Больница"));
  q.Next();
  EXPECT_EQ(q.FieldByName("NAME").toString(), QString("it's; fine"));
  q.Next();
  EXPECT_EQ(q.FieldByName("NAME").toString(), QString("третья"));
  q.Next();
  EXPECT_TRUE(q.Eof());
  EXPECT_THROW(q.FieldByName("NOPE"), DatabaseError);
}

// An executed procedure answers one row: reading it as a result set must
// stop there rather than fetch the same row for ever.
TEST_F(FbDatabaseTest, AnEmbeddedDatabaseGetsTheProgramsPageCache) {
  FbDatabase db("test_page_cache");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(scripts);
  db.Open();
  FbQuery q(db);
  q.setSql("select mon$page_buffers from mon$database");
  q.Open();
  EXPECT_EQ(q.FieldByName("mon$page_buffers").toInt(), FbDatabase::kEmbeddedPageBuffers);
}

TEST_F(FbDatabaseTest, ExecutedProcedureOpensAsOneRow) {
  FbDatabase db("test_exec_proc");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(scripts);
  FbQuery q(db);
  q.setSql("  EXECUTE PROCEDURE P_NEXT(:id)");
  q.setParam("id", 41);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("NEXT_ID").toInt(), 42);
}

TEST_F(FbDatabaseTest, ParametersByNameAndTransactionCommit) {
  const QString path = dir.filePath("reg.fdb");
  {
    FbDatabase db("test_params");
    db.setDatabaseName(path);
    db.setScriptFolder(scripts);
    FbTransaction tr(db);
    FbQuery ins(db, &tr);
    ins.setSql("insert into T (ID, NAME, SUM_SF, D) values (:id, :name, :sum, :d)");
    ins.setParam("id", 10);
    ins.setParam("name", QString("Ёлка"));
    ins.setParam("sum", QString("1234.5678"));
    ins.setParam("d", QDateTime(QDate(2013, 3, 1), QTime(0, 0)));
    ins.ExecSQL();
    EXPECT_TRUE(tr.InTransaction());
    tr.Commit();
    FbQuery sel(db);
    sel.setSql("select NAME, SUM_SF, D from T where ID = :id and D >= :d");
    sel.setParam("id", 10);
    sel.setParam("d", QDateTime(QDate(2013, 3, 1), QTime(0, 0)));
    sel.Open();
    ASSERT_EQ(sel.RecordCount(), 1);
    EXPECT_EQ(sel.FieldByName("NAME").toString(), QString("Ёлка"));
    EXPECT_EQ(sel.FieldByName("SUM_SF").toString(), QString("1234.5678"));
    EXPECT_EQ(sel.FieldByName("D").toDateTime().date(), QDate(2013, 3, 1));
  }
  // A second connection later sees the committed row.
  FbDatabase again("test_params2");
  again.setDatabaseName(path);
  FbQuery sel(again);
  sel.setSql("select count(*) from T");
  sel.Open();
  EXPECT_EQ(sel.Value(0, 0).toInt(), 4);
}

TEST_F(FbDatabaseTest, FailuresNameThePathOrCarryTheDriverMessage) {
  struct Case {
    QString name;
    QString path;
    QString expected;
  };
  const QString missingFolder = dir.filePath("no/such/folder/reg.fdb");
  const QString readOnly = dir.filePath("ro");
  QDir().mkpath(readOnly);
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
  const bool root = QFileInfo(readOnly).isWritable();  // root writes anywhere
  std::vector<Case> cases = {
      {"missing folder", missingFolder, "Папка базы данных не существует"},
      {"empty name", "", "Не задано имя базы данных"},
  };
  if (!root) cases.push_back({"read-only folder", readOnly + "/reg.fdb", "Нет права записи"});
  for (const Case& c : cases) {
    FbDatabase db("test_fail");
    db.setDatabaseName(c.path);
    db.setScriptFolder(scripts);
    try {
      db.Open();
      ADD_FAILURE() << c.name.toStdString();
    } catch (const DatabaseError& e) {
      EXPECT_TRUE(e.message().contains(c.expected)) << e.message().toStdString();
      if (!c.path.isEmpty()) EXPECT_TRUE(e.message().contains(c.path)) << c.name.toStdString();
    }
    EXPECT_FALSE(db.Connected());
  }
  // Without a script folder a missing file is not created: the driver's
  // message reaches the caller.
  FbDatabase db("test_nocreate");
  db.setDatabaseName(dir.filePath("absent.fdb"));
  EXPECT_THROW(db.Open(), DatabaseError);
  EXPECT_FALSE(QFile::exists(dir.filePath("absent.fdb")));
}

TEST_F(FbDatabaseTest, BrokenScriptLeavesNoHalfMadeDatabase) {
  WriteFile(scripts + "/030_bad.sql", "CREATE TABLE BROKEN (;\n");
  const QString path = dir.filePath("bad.fdb");
  FbDatabase db("test_bad");
  db.setDatabaseName(path);
  db.setScriptFolder(scripts);
  try {
    db.Open();
    ADD_FAILURE();
  } catch (const DatabaseError& e) {
    EXPECT_TRUE(e.message().startsWith("030_bad.sql")) << e.message().toStdString();
  }
  EXPECT_FALSE(QFile::exists(path));
}

// The attachments of users (not the engine's own) to the database `db` is
// connected to.
int UserAttachments(FbDatabase& db) {
  FbQuery q(db);
  q.setSql("select count(*) as N from mon$attachments where mon$system_flag = 0");
  q.Open();
  return q.FieldByName("N").toInt();
}

// A connection opened on another thread (as the start opens the registry
// database ahead of the main window) is taken over only by a connection to
// the same database with the same parameters and scripts, and only while no
// transaction runs in it; the taker then works on it, and no second
// attachment is made.
TEST_F(FbDatabaseTest, AConnectionIsTakenOverOnlyForTheSameDatabase) {
  const QString path = dir.filePath("reg.fdb");
  FbDatabase ahead("test_ahead");
  ahead.setDatabaseName(path);
  ahead.setScriptFolder(scripts);
  std::thread([&ahead] { ahead.Open(); }).join();
  ASSERT_TRUE(ahead.Connected());

  struct Refusal {
    const char* what;
    QString name;
    QStringList params;
    QString scripts;
  };
  const QStringList params = FbDatabase::DefaultParams();
  const Refusal refusals[] = {
      {"another database", dir.filePath("other.fdb"), params, scripts},
      {"other parameters",
       path,
       {"user_name=SYSDBA", "password=other", "lc_ctype=WIN1251"},
       scripts},
      {"no scripts", path, params, QString()},
  };
  for (const Refusal& r : refusals) {
    FbDatabase db("test_refusing");
    db.setDatabaseName(r.name);
    db.setParams(r.params);
    db.setScriptFolder(r.scripts);
    EXPECT_FALSE(db.TakeConnection(ahead)) << r.what;
    EXPECT_FALSE(db.Connected()) << r.what;
    EXPECT_TRUE(ahead.Connected()) << r.what;
  }
  FbDatabase taker("test_taker");
  taker.setDatabaseName(path);
  taker.setScriptFolder(scripts);
  {
    FbTransaction running(ahead);
    running.StartTransaction();
    EXPECT_FALSE(taker.TakeConnection(ahead)) << "a transaction running";
    running.Rollback();
  }

  ASSERT_TRUE(taker.TakeConnection(ahead));
  EXPECT_FALSE(ahead.Connected());
  EXPECT_TRUE(taker.Connected());
  FbQuery q(taker);
  q.setSql("select count(*) as N from T");
  q.Open();
  EXPECT_EQ(q.FieldByName("N").toInt(), 3);
  EXPECT_EQ(UserAttachments(taker), 1);
  // Taken once: the connection is not given twice.
  FbDatabase late("test_late");
  late.setDatabaseName(path);
  late.setScriptFolder(scripts);
  EXPECT_FALSE(late.TakeConnection(ahead));
}

TEST(DatabaseName, PlainPathsAndServerNames) {
  struct Case {
    const char* name;
    bool server;
  } cases[] = {
      {"/data/kelmo.fdb", false}, {"kelmo.fdb", false},       {"./a:b.fdb", false},
      {"srv:/data/k.fdb", true},  {"srv/3050:/data/k", true}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsServerDatabaseName(c.name), c.server) << c.name;
}

}  // namespace

// A prepared statement runs again after its transaction was committed, a
// name written twice is bound in both places, an empty text stays a text,
// and an executed procedure's outputs are read.
TEST_F(FbDatabaseTest, PreparedStatementOutlivesCommits) {
  FbDatabase db("test_statement");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(scripts);
  FbTransaction tr(db);
  FbStatement insert(db, &tr);
  insert.Prepare("insert into T (ID, NAME, SUM_SF) values (:id, :name, :id)");
  for (int id = 10; id < 14; ++id) {
    insert.Set("id", id);
    insert.Set("name", id == 11 ? QVariant(QString()) : QVariant(QString("n%1").arg(id)));
    insert.Set("unknown", 1);  // ignored
    insert.Exec();
    tr.Commit();
  }
  FbStatement next(db, &tr);
  next.Prepare("execute procedure P_NEXT(:id)");
  next.Set("id", 41);
  next.Exec();
  EXPECT_EQ(next.Value("NEXT_ID").toInt(), 42);
  tr.Commit();
  FbQuery q(db);
  q.setSql("select count(*) c, sum(SUM_SF) s from T where ID >= 10 and NAME is not null");
  q.Open();
  EXPECT_EQ(q.FieldByName("C").toInt(), 4);
  EXPECT_EQ(q.FieldByName("S").toDouble(), 46.0);
}

// A unidirectional query holds one row at a time: the same rows as a
// bidirectional one, counted on demand, run again by First, and the rows
// behind it out of reach.
TEST_F(FbDatabaseTest, UnidirectionalQueryStreamsItsRows) {
  FbDatabase db("test_unidirectional");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(scripts);
  FbTransaction tr(db);
  FbQuery q(db, &tr);
  q.SetUniDirectional(true);
  q.setSql("select ID, NAME from T where ID >= :low order by ID");
  q.setParam("low", 2);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 2);
  QStringList names;
  for (q.First(); !q.Eof(); q.Next()) names << q.FieldByName("NAME").toString();
  EXPECT_EQ(names, QStringList({"it's; fine", "третья"}));
  EXPECT_TRUE(q.FieldByName("NAME").isNull());
  q.First();
  EXPECT_EQ(q.Value(0, "ID").toInt(), 2);
  q.Next();
  EXPECT_THROW(q.Value(0, "ID"), DatabaseError);
  EXPECT_THROW(q.Last(), DatabaseError);
  // Other statements run in the transaction while the walk goes on.
  FbQuery other(db, &tr);
  other.setSql("update T set NAME = 'x' where ID = 1");
  other.ExecSQL();
  EXPECT_EQ(q.FieldByName("ID").toInt(), 3);
  q.Next();
  EXPECT_TRUE(q.Eof());
  tr.Commit();
}

// A statement asked again and again in one transaction is prepared once;
// after a commit it is prepared in the new transaction and sees its data.
TEST_F(FbDatabaseTest, RepeatedQueryFollowsTheTransaction) {
  FbDatabase db("test_repeated");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(scripts);
  FbTransaction tr(db);
  FbQuery count(db, &tr);
  count.setSql("select count(*) from T where ID >= :low");
  FbQuery insert(db, &tr);
  insert.setSql("insert into T (ID, NAME) values (:id, 'n')");
  for (int id = 10; id < 13; ++id) {
    insert.setParam("id", id);
    insert.ExecSQL();
    count.setParam("low", 10);
    count.Open();
    EXPECT_EQ(count.Value(0, 0).toInt(), id - 9);
    if (id == 11) tr.Commit();
  }
  tr.Rollback();
  count.Open();
  EXPECT_EQ(count.Value(0, 0).toInt(), 2);
}

// Amounts of every NUMERIC kind come back as the exact decimal stored,
// whether they went in as text or as an exact decimal: a round 100000 is
// not "1e+05", and the largest NUMERIC(15,2) keeps its last kopeck.
TEST_F(FbDatabaseTest, AmountsReadBackExactly) {
  FbDatabase db("test_amounts");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(scripts);
  FbExecute(db, nullptr,
            "create table AMOUNTS (N integer, A NUMERIC(18,2), B NUMERIC(15,2), C NUMERIC(18,4), "
            "D NUMERIC(9,2))");
  const char* amounts[] = {"0",       "0.01",        "99.99",           "100000",
                           "1000000", "12000000.50", "9999999999999.99"};
  FbTransaction tr(db);
  FbStatement insert(db, &tr);
  insert.Prepare("insert into AMOUNTS (N, A, B, C, D) values (:n, :a, :a, :exact, :small)");
  int n = 0;
  for (const char* text : amounts) {
    insert.Set("n", ++n);
    insert.Set("a", QString(text));
    insert.Set("exact", QVariant::fromValue(*FbDecimal::Parse(text)));
    insert.Set("small", n <= 5 ? QVariant(QString(text)) : QVariant());
    insert.Exec();
  }
  tr.Commit();
  FbQuery q(db);
  q.setSql("select A, B, C, D, A + C S from AMOUNTS order by N");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 7);
  for (int row = 0; row < q.RecordCount(); ++row) {
    const FbDecimal expected = *FbDecimal::Parse(amounts[row]);
    SCOPED_TRACE(amounts[row]);
    for (const char* column : {"A", "B", "C", "S"}) {
      const QVariant v = q.Value(row, column);
      ASSERT_EQ(v.metaType(), QMetaType::fromType<FbDecimal>()) << column;
      const FbDecimal d = v.value<FbDecimal>();
      EXPECT_EQ(d.Rescaled(4), expected.Rescaled(4).value() * (QString(column) == "S" ? 2 : 1))
          << column;
    }
    EXPECT_EQ(q.Value(row, "B").toString(), FbDecimal::Parse(amounts[row])->ToString());
    if (row < 5)
      EXPECT_EQ(q.Value(row, "D").value<FbDecimal>().Rescaled(2), expected.Rescaled(2));
    else
      EXPECT_TRUE(q.Value(row, "D").isNull());
  }
  EXPECT_EQ(q.Value(3, "A").toString(), QString("100000"));
  EXPECT_EQ(q.Value(6, "B").toString(), QString("9999999999999.99"));
  EXPECT_EQ(q.Value(5, "C").toDouble(), 12000000.5);
  EXPECT_EQ(q.Value(2, "A").toInt(), 100);
  // The sum of a column is exact too.
  q.setSql("select sum(B) from AMOUNTS");
  q.Open();
  EXPECT_EQ(q.Value(0, 0).toString(), QString("10000013100100.49"));
}

// Values are converted to the parameter's type as the program relies on:
// a blank text is 0 for a number and NULL for a date, a decimal text is
// exact, an invalid date is NULL; a text longer than its column, a number
// too large for its column, a text that is no number for a numeric
// parameter (floating ones included: "NaN" and "inf" are no numbers) and a
// text that is no date for a date parameter are refused,
// naming the parameter and the value, rather than stored cut, wrapped, as 0
// or as NULL.
TEST_F(FbDatabaseTest, ParametersConvertToTheColumnsTypes) {
  FbDatabase db("test_conversions");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(scripts);
  FbExecute(db, nullptr,
            "create table V (N integer, S smallint, M NUMERIC(18,2), D date, V varchar(5), "
            "T blob sub_type text, F double precision)");
  struct Case {
    const char* column;
    QVariant value;
    const char* stored;  // as cast to text by the engine; nullptr: NULL
  } cases[] = {
      {"S", QString(""), "0"},
      {"S", QString(" 12 "), "12"},
      {"S", true, "1"},
      {"M", QString("12.345"), "12.35"},
      {"M", QString("-12.345"), "-12.35"},
      {"M", QString("1e5"), "100000.00"},
      {"M", 0.125, "0.13"},
      {"M", QVariant::fromValue(FbDecimal{123455, 4}), "12.35"},
      {"F", QString(" 2.5 "), "2.500000000000000"},
      {"F", QString("-1e3"), "-1000.000000000000"},
      {"F", QString(""), "0.000000000000000"},
      {"D", QDate(2019, 3, 1), "2019-03-01"},
      {"D", QDate(), nullptr},
      {"D", QString(""), nullptr},
      {"V", QString("Ёлка"), "Ёлка"},
      {"V", 12, "12"},
      {"T", QString("текст блоба"), "текст блоба"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString());
    FbQuery ins(db);
    ins.setSql(QString("insert into V (N, %1) values (:n, :v)").arg(c.column));
    ins.setParam("n", ++n);
    ins.setParam("v", c.value);
    ins.ExecSQL();
    FbQuery sel(db);
    sel.setSql(QString("select cast(%1 as varchar(40)) from V where N = :n").arg(c.column));
    sel.setParam("n", n);
    sel.Open();
    if (c.stored == nullptr)
      EXPECT_TRUE(sel.Value(0, 0).isNull());
    else
      EXPECT_EQ(sel.Value(0, 0).toString(), QString(c.stored));
  }
  struct Refused {
    const char* column;
    QVariant value;
    const char* message;  // a part of the error's text; nullptr: the engine's own
  } refused[] = {
      {"S", 70000, nullptr},
      {"V", QString("шестьбукв"), nullptr},
      {"M", QString("abc"), "Параметр :v: значение 'abc' не является числом"},
      {"S", QString("12 штук"), "Параметр :v: значение '12 штук' не является числом"},
      // What the text conversion reads as no number or as infinity.
      {"F", QString("abc"), "Параметр :v: значение 'abc' не является числом"},
      {"F", QString("NaN"), "Параметр :v: значение 'NaN' не является числом"},
      {"F", QString("nan"), "Параметр :v: значение 'nan' не является числом"},
      {"F", QString("inf"), "Параметр :v: значение 'inf' не является числом"},
      {"F", QString("-inf"), "Параметр :v: значение '-inf' не является числом"},
      {"F", QString("Infinity"), "Параметр :v: значение 'Infinity' не является числом"},
      {"F", QString("1e999"), "Параметр :v: значение '1e999' не является числом"},
      {"M", QString("-Infinity"), "Параметр :v: значение '-Infinity' не является числом"},
      {"S", QString("inf"), "Параметр :v: значение 'inf' не является числом"},
      {"D", QString("2024-02-31"), "Параметр :v: значение '2024-02-31' не является датой"},
      {"D", QString("вчера"), "Параметр :v: значение 'вчера' не является датой"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(std::string(r.column) + " " + r.value.toString().toStdString());
    FbQuery ins(db);
    ins.setSql(QString("insert into V (N, %1) values (0, :v)").arg(r.column));
    ins.setParam("v", r.value);
    try {
      ins.ExecSQL();
      ADD_FAILURE() << "taken";
    } catch (const DatabaseError& error) {
      if (r.message != nullptr)
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(r.message)))
            << error.message().toStdString();
    }
  }
  FbQuery none(db);
  none.setSql("select count(*) from V where N = 0");
  none.Open();
  EXPECT_EQ(none.Value(0, 0).toInt(), 0);
  // A blob reads as its bytes; a name inside a literal is no parameter.
  FbQuery q(db);
  q.setSql("select T, ':n' || N from V where N = :n");
  q.setParam("n", n);
  q.Open();
  EXPECT_EQ(QString::fromUtf8(q.Value(0, 0).toByteArray()), QString("текст блоба"));
  EXPECT_EQ(q.Value(0, 1).toString(), QString(":n%1").arg(n));
}
