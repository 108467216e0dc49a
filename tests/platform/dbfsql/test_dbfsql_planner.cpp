// The "dbf" module's plans (look-ups by the most selective equality, tests of
// the other values and of ranges on each record) give the rows SQLite gives:
// each statement of a table of joins, correlated and plain subqueries,
// correlated updates and deletes runs on DBF tables with the planner, on the
// same tables with every plan a scan, and on plain SQLite tables holding the
// same rows with indexes; all three must agree. The conditions are written in
// several orders, and the plan must not depend on the order.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bytes/code_pages.h"
#include "dbf/table_builder.h"
#include "dbf/table_handler.h"
#include "dbfsql/dbf_vtab.h"

using kelmo::bytes::CodePage;

namespace {

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

// Values of a character field that SQLite compares as text or as numbers
// depending on the other side.
const char* const kCodes[] = {"12", "+12", "12.0", " 7", "", "abc", "7", "1e1", "10"};
const char* const kDiags[] = {"I10", "N18.5", "J45", "", "Ж10"};

// A cases table "st" and a sheets table "mt" (one to four sheets a case, some
// without a case), made by a fixed sequence of numbers.
void BuildTables(const std::string& dir) {
  uint32_t seed = 12345;
  auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  {
    kelmo::dbf::DFO_DBFBuild b(dir + "/st.dbf");
    b.SetLanguageByte(0xC9);
    b.AddField("ID", 'N', 10, 0);
    b.AddField("FAMILY", 'C', 20, 0);
    b.AddField("TIP_STAC", 'N', 1, 0);
    b.AddField("IN_STAC", 'D', 8, 0);
    b.AddField("OPLAT", 'N', 2, 0);
    b.AddField("SUMV", 'N', 12, 2);
    b.AddField("CODE", 'C', 5, 0);
    b.WriteFiles();
    kelmo::dbf::DFO_dBHandler t(dir + "/st.dbf", false, true, "");
    for (int id = 1; id <= 400; ++id) {
      t.BlankRecord();
      // A few doubled and missing ids.
      t.PutNumericByName("ID", id % 97 == 0 ? id - 1 : id);
      t.PutFieldTextByName("FAMILY", kelmo::bytes::EncodeFromUtf8(
                                         next(5) == 0 ? "Иванов" : "F" + std::to_string(next(50)),
                                         CodePage::Cp1251));
      t.PutNumericByName("TIP_STAC", 1 + next(3) / 2);
      char date[9];
      std::snprintf(date, sizeof date, "2012%02u%02u", 1 + next(3), 1 + next(28));
      if (next(20) != 0) t.PutFieldTextByName("IN_STAC", date);
      if (next(10) != 0) t.PutNumericByName("OPLAT", next(3) == 0 ? 6 : 1);
      t.PutNumericByName("SUMV", next(100000) / 100.0);
      t.PutFieldRawByName("CODE", kCodes[next(std::size(kCodes))]);
      t.Append();
    }
  }
  {
    kelmo::dbf::DFO_DBFBuild b(dir + "/mt.dbf");
    b.SetLanguageByte(0xC9);
    b.AddField("ID", 'N', 10, 0);
    b.AddField("NOM_MTL", 'N', 2, 0);
    b.AddField("OPLAT", 'N', 2, 0);
    b.AddField("VID_POM", 'N', 2, 0);
    b.AddField("DIAG", 'C', 7, 0);
    b.AddField("CODE", 'C', 5, 0);
    b.WriteFiles();
    kelmo::dbf::DFO_dBHandler t(dir + "/mt.dbf", false, true, "");
    for (int id = 1; id <= 420; ++id) {
      const uint32_t sheets = next(7) == 0 ? 0 : 1 + next(4);
      for (uint32_t n = 1; n <= sheets; ++n) {
        t.BlankRecord();
        t.PutNumericByName("ID", id);
        t.PutNumericByName("NOM_MTL", static_cast<double>(n));
        if (next(12) != 0) t.PutNumericByName("OPLAT", next(4) == 0 ? 7 : 1);
        t.PutNumericByName("VID_POM", next(3) == 0 ? 5 : 1);
        t.PutFieldTextByName("DIAG", kelmo::bytes::EncodeFromUtf8(kDiags[next(std::size(kDiags))],
                                                                  CodePage::Cp1251));
        t.PutFieldRawByName("CODE", kCodes[next(std::size(kCodes))]);
        t.Append();
      }
    }
  }
}

class DbfSqlPlanner : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(planned_.isValid() && scanned_.isValid());
    BuildTables(planned_.path().toStdString());
    BuildTables(scanned_.path().toStdString());
    ASSERT_NO_FATAL_FAILURE(Grow(planned_.path().toStdString()));
    dbPlanned_ = Open(planned_.path().toStdString(), true);
    dbScanned_ = Open(scanned_.path().toStdString(), false);
    // Plain SQLite tables of the same rows, indexed on the joined columns.
    dbPlain_ = Open(scanned_.path().toStdString(), false, "src_");
    for (const char* table : {"st", "mt"}) {
      Exec(dbPlain_.get(), std::string("CREATE TABLE ") + table + " AS SELECT * FROM src_" + table);
      Exec(dbPlain_.get(), std::string("DROP TABLE src_") + table);
    }
    Exec(dbPlain_.get(), "CREATE INDEX st_id ON st(id)");
    Exec(dbPlain_.get(), "CREATE INDEX mt_id ON mt(id)");
  }

  static void Exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (err ? err : "");
    sqlite3_free(err);
  }

  static Db Open(const std::string& dir, bool planLookups, const std::string& prefix = {}) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    Db db(raw);
    EXPECT_EQ(kelmo::dbfsql::RegisterDbfModule(raw, planLookups), SQLITE_OK);
    for (const char* table : {"st", "mt"}) {
      Exec(raw, "CREATE VIRTUAL TABLE " + prefix + table + " USING dbf('" + dir + "/" + table +
                    ".dbf')");
    }
    return db;
  }

  // Every row of sql as text, in the order given.
  static std::vector<std::string> Rows(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::vector<std::string> out;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> owned(s, sqlite3_finalize);
    if (!s) return out;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) {
        const unsigned char* v = sqlite3_column_text(s, i);
        row += (i ? "|" : "") + std::string(v ? reinterpret_cast<const char*>(v) : "<null>");
      }
      out.push_back(row);
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
    return out;
  }

  static std::string Plan(sqlite3* db, const std::string& sql) {
    std::string all;
    for (const auto& row : Rows(db, "EXPLAIN QUERY PLAN " + sql)) all += row + "\n";
    return all;
  }

  // The rows of a query (ordered by the statement) on the three databases.
  void ExpectSameRows(const std::string& sql) {
    const auto plain = Rows(dbPlain_.get(), sql);
    EXPECT_EQ(Rows(dbPlanned_.get(), sql), plain) << sql << "\n" << Plan(dbPlanned_.get(), sql);
    EXPECT_EQ(Rows(dbScanned_.get(), sql), plain) << sql;
  }

  // What a fixture does to the files of the planned tables before they are
  // opened.
  virtual void Grow(const std::string& /*dir*/) {}

  void ExpectQueriesAgree();
  void ExpectChangesAgree();

  QTemporaryDir planned_;
  QTemporaryDir scanned_;
  Db dbPlanned_;
  Db dbScanned_;
  Db dbPlain_;
};

const char* const kQueries[] = {
    // Joins, the equality constraints in every order.
    "SELECT s.rowid, m.rowid FROM st s JOIN mt m ON m.id=s.id WHERE m.oplat=1 ORDER BY 1, 2",
    "SELECT s.rowid, m.rowid FROM st s JOIN mt m ON s.id=m.id WHERE 1=m.oplat ORDER BY 1, 2",
    "SELECT s.rowid, m.rowid FROM mt m, st s WHERE m.oplat=1 AND m.id=s.id ORDER BY 1, 2",
    "SELECT DISTINCT s.id, s.family FROM st s JOIN mt m ON m.id=s.id WHERE s.tip_stac=1 AND "
    "(m.oplat=:o AND m.oplat IN (1,6,7)) ORDER BY 1, 2",
    "SELECT s.rowid, m.rowid FROM st s JOIN mt m ON m.id=s.id AND m.nom_mtl=1 AND m.oplat=s.oplat "
    "ORDER BY 1, 2",
    "SELECT s.rowid, m.rowid FROM st s JOIN mt m ON m.oplat=s.oplat AND m.nom_mtl=1 AND m.id=s.id "
    "ORDER BY 1, 2",
    "SELECT s.rowid, count(m.rowid) FROM st s LEFT JOIN mt m ON m.id=s.id AND m.vid_pom=5 "
    "GROUP BY s.rowid ORDER BY 1",
    // Text and numbers meeting in the look-up keys.
    "SELECT s.rowid, m.rowid FROM st s JOIN mt m ON m.code=s.code AND m.id=s.id ORDER BY 1, 2",
    "SELECT s.rowid, m.rowid FROM st s JOIN mt m ON m.code=s.oplat WHERE m.nom_mtl=2 "
    "ORDER BY 1, 2",
    "SELECT rowid FROM st WHERE code=12 ORDER BY 1",
    "SELECT rowid FROM st WHERE oplat='+1' OR oplat=' 6' ORDER BY 1",
    "SELECT rowid FROM mt WHERE id='+17' AND nom_mtl='1' ORDER BY 1",
    "SELECT rowid FROM mt WHERE diag='Ж10' AND nom_mtl=1 AND id>200 ORDER BY 1",
    // Correlated subqueries, conditions in both orders.
    "SELECT rowid FROM st s WHERE (SELECT m.vid_pom FROM mt m WHERE m.nom_mtl=1 AND m.id=s.id)=5 "
    "ORDER BY 1",
    "SELECT rowid FROM st s WHERE (SELECT m.vid_pom FROM mt m WHERE m.id=s.id AND m.nom_mtl=1)=5 "
    "ORDER BY 1",
    "SELECT rowid FROM st s WHERE EXISTS (SELECT 1 FROM mt m WHERE m.oplat IS NULL AND "
    "m.id=s.id) ORDER BY 1",
    "SELECT rowid FROM st s WHERE NOT EXISTS (SELECT 1 FROM mt m WHERE m.id=s.id) ORDER BY 1",
    "SELECT s.rowid, (SELECT count(*) FROM mt m WHERE m.id=s.id AND m.diag=s.code) FROM st s "
    "ORDER BY 1",
    "SELECT rowid FROM st s WHERE s.sumv > (SELECT sum(m.nom_mtl) * 100 FROM mt m WHERE "
    "m.id=s.id AND m.nom_mtl>=2) ORDER BY 1",
    // Plain subqueries and IN lists.
    "SELECT rowid FROM st WHERE id IN (SELECT id FROM mt WHERE oplat IS NULL OR oplat<1) "
    "ORDER BY 1",
    "SELECT rowid FROM mt WHERE oplat=1 AND id IN (SELECT s.id FROM st s WHERE s.tip_stac=2) "
    "ORDER BY 1",
    "SELECT rowid FROM mt WHERE id IN (3, 5, 8, 13) AND nom_mtl IN (1, 2) ORDER BY 1",
    // Ranges on numbers and dates, with values of other types.
    "SELECT rowid FROM st WHERE in_stac >= '2012-02-10' AND in_stac < '2012-03' ORDER BY 1",
    "SELECT rowid FROM st WHERE in_stac > 20120210 ORDER BY 1",
    "SELECT rowid FROM st WHERE sumv BETWEEN 100 AND 300.5 ORDER BY 1",
    "SELECT rowid FROM st WHERE sumv > '500' AND oplat <= 1.5 ORDER BY 1",
    "SELECT rowid FROM mt WHERE nom_mtl > 2 AND nom_mtl < 4 AND diag >= 'J' ORDER BY 1",
    "SELECT rowid FROM st WHERE in_stac < NULL OR id = NULL ORDER BY 1",
    "SELECT s.rowid, m.rowid FROM st s JOIN mt m ON m.id=s.id AND m.nom_mtl > s.tip_stac "
    "ORDER BY 1, 2",
    // IS NOT NULL decided by the module: blank text, blank numbers and dates,
    // text that reads as a number, beside look-ups and ranges.
    "SELECT rowid FROM st WHERE family IS NOT NULL AND in_stac IS NOT NULL AND oplat IS NOT NULL "
    "AND code IS NOT NULL ORDER BY 1",
    "SELECT s.rowid, s.code FROM st s WHERE s.tip_stac=1 AND (s.in_stac IS NOT NULL) AND "
    "(s.code IS NOT NULL) AND s.sumv > 100 ORDER BY 1",
    "SELECT rowid FROM mt WHERE oplat IS NOT NULL AND diag IS NOT NULL AND id IN (SELECT id FROM "
    "st WHERE code IS NOT NULL AND oplat IS NULL) ORDER BY 1",
    "SELECT s.rowid, m.rowid FROM st s LEFT JOIN mt m ON m.id=s.id AND m.oplat IS NOT NULL "
    "ORDER BY 1, 2",
    "SELECT s.rowid, m.rowid FROM st s LEFT JOIN mt m ON m.id=s.id WHERE m.diag IS NOT NULL OR "
    "s.code IS NOT NULL ORDER BY 1, 2",
    // IS NOT NULL beside an order the module gives, and a period's condition
    // as the reception writes it (an OR of ranges on two columns).
    "SELECT rowid, id FROM st WHERE family IS NOT NULL AND in_stac IS NOT NULL ORDER BY id, rowid",
    "SELECT s.rowid, s.code FROM st s WHERE s.tip_stac=1 AND (s.family IS NOT NULL) AND "
    "(s.in_stac IS NOT NULL) AND (((s.in_stac>='2012-01-10') AND (s.in_stac<='2012-02-20') AND "
    "(s.oplat<>6)) OR ((s.in_stac>='2012-02-01') AND (s.in_stac<='2012-03-31') AND (s.oplat=6))) "
    "ORDER BY 1",
    // Rows in a column's order given by the module: doubled values, NULLs
    // first, numbers before text, text by bytes (codes that read as numbers,
    // a leading blank, Cyrillic), reals and dates, both directions, the rowid
    // breaking ties; DISTINCT and GROUP BY on the column; other columns read
    // from the records; orders the module must leave to SQLite.
    "SELECT id FROM st ORDER BY id",
    "SELECT rowid, id FROM st ORDER BY id DESC, rowid",
    "SELECT rowid, oplat FROM st ORDER BY oplat, rowid DESC",
    "SELECT rowid, oplat FROM st ORDER BY oplat DESC, rowid DESC",
    "SELECT rowid, code FROM st ORDER BY code, rowid",
    "SELECT rowid, code FROM mt ORDER BY code DESC, rowid",
    "SELECT rowid, family FROM st ORDER BY family, rowid",
    "SELECT rowid, sumv, in_stac FROM st ORDER BY sumv DESC",
    "SELECT rowid, in_stac FROM st ORDER BY in_stac DESC, rowid",
    "SELECT DISTINCT id FROM st ORDER BY id DESC",
    "SELECT DISTINCT code FROM mt ORDER BY code",
    "SELECT count(*), sum(length(x)), total(x) FROM (SELECT DISTINCT code AS x FROM st)",
    "SELECT count(*), total(x) FROM (SELECT DISTINCT oplat AS x FROM mt)",
    "SELECT code, count(*), sum(id) FROM st GROUP BY code ORDER BY 1",
    "SELECT total(n) FROM (SELECT oplat, count(*) * oplat AS n FROM mt GROUP BY oplat)",
    "SELECT rowid, id, family, sumv FROM st WHERE length(family) > 2 ORDER BY id DESC, rowid",
    "SELECT rowid, family FROM st ORDER BY family COLLATE NOCASE, rowid",
    "SELECT rowid, oplat FROM st ORDER BY oplat NULLS LAST, rowid",
    "SELECT rowid, id FROM st ORDER BY id, code, rowid",
    "SELECT rowid, id FROM st WHERE sumv > 500 ORDER BY id, rowid",
    "SELECT s.id, m.rowid FROM st s JOIN mt m ON m.id=s.id ORDER BY s.id, m.rowid",
};

void DbfSqlPlanner::ExpectQueriesAgree() {
  for (const char* sql : kQueries) {
    std::string text = sql;
    // :o is bound to 1 through the text: every database sees the same value.
    const auto p = text.find(":o");
    if (p != std::string::npos) text.replace(p, 2, "1");
    ExpectSameRows(text);
  }
}

struct Change {
  const char* statement;
  const char* table;
};

const Change kChanges[] = {
    {"UPDATE st AS s SET oplat=7 WHERE (SELECT m.vid_pom FROM mt m WHERE m.nom_mtl=1 AND "
     "m.id=s.id)=5",
     "st"},
    {"UPDATE st AS s SET oplat=7 WHERE (SELECT m.vid_pom FROM mt m WHERE m.id=s.id AND "
     "m.nom_mtl=1)=5",
     "st"},
    {"UPDATE mt SET vid_pom=(SELECT s.tip_stac FROM st s WHERE s.id=mt.id AND s.oplat=mt.oplat) "
     "WHERE nom_mtl=2",
     "mt"},
    {"DELETE FROM mt WHERE EXISTS (SELECT 1 FROM st s WHERE s.tip_stac=2 AND s.id=mt.id)", "mt"},
    {"DELETE FROM mt WHERE nom_mtl > (SELECT min(m2.nom_mtl) FROM mt m2 WHERE m2.id=mt.id AND "
     "m2.oplat=mt.oplat)",
     "mt"},
    {"UPDATE mt SET oplat=7, vid_pom=5", "mt"},
};

void DbfSqlPlanner::ExpectChangesAgree() {
  for (const Change& change : kChanges) {
    SCOPED_TRACE(change.statement);
    Exec(dbPlain_.get(), change.statement);
    Exec(dbPlanned_.get(), change.statement);
    Exec(dbScanned_.get(), change.statement);
    const int changed = sqlite3_changes(dbPlain_.get());
    EXPECT_EQ(sqlite3_changes(dbPlanned_.get()), changed);
    EXPECT_EQ(sqlite3_changes(dbScanned_.get()), changed);
    ExpectSameRows(std::string("SELECT rowid, * FROM ") + change.table + " ORDER BY rowid");
    // The next statement sees this one's changes, here and in the files.
    ExpectSameRows(
        "SELECT s.rowid, m.rowid, m.vid_pom FROM st s JOIN mt m ON m.id=s.id "
        "WHERE m.oplat=7 ORDER BY 1, 2");
  }
}

TEST_F(DbfSqlPlanner, QueriesGiveTheRowsOfPlainSqlite) {
  ExpectQueriesAgree();
}

TEST_F(DbfSqlPlanner, CorrelatedChangesGiveTheRowsOfPlainSqlite) {
  ExpectChangesAgree();
}

TEST_F(DbfSqlPlanner, ChangesAreSeenByTheNextStatementOfTheTransaction) {
  // The sorted values of a column kept from before the changes are not used.
  const char* const ordered = "SELECT rowid, oplat FROM mt ORDER BY oplat, rowid";
  ExpectSameRows(ordered);
  for (sqlite3* db : {dbPlain_.get(), dbPlanned_.get(), dbScanned_.get()}) {
    Exec(db, "BEGIN");
    Exec(db, "UPDATE mt SET oplat=6 WHERE nom_mtl=1");
    Exec(db, "UPDATE mt SET vid_pom=oplat+1 WHERE id > 100");
    Exec(db, "DELETE FROM mt WHERE id=50");
  }
  ExpectSameRows("SELECT rowid, * FROM mt ORDER BY rowid");
  ExpectSameRows(ordered);
  for (sqlite3* db : {dbPlain_.get(), dbPlanned_.get(), dbScanned_.get()}) Exec(db, "COMMIT");
  ExpectSameRows("SELECT rowid, * FROM mt ORDER BY rowid");
  ExpectSameRows(ordered);
}

TEST_F(DbfSqlPlanner, OrderAndDistinctOnOneColumnAreGivenByTheModule) {
  // SQLite does not sort (for a DISTINCT this SQLite still keeps its own
  // structure of the values seen, but reads them in order from memory).
  for (const char* sql : {"SELECT id FROM st ORDER BY id", "SELECT DISTINCT id FROM st",
                          "SELECT rowid FROM st ORDER BY code DESC, rowid",
                          "SELECT oplat, count(*) FROM mt GROUP BY oplat",
                          "SELECT id FROM st WHERE family IS NOT NULL ORDER BY id"}) {
    const std::string plan = Plan(dbPlanned_.get(), sql);
    EXPECT_NE(plan.find("INDEX 2:o:"), std::string::npos) << sql << "\n" << plan;
    EXPECT_EQ(plan.find("B-TREE FOR ORDER BY"), std::string::npos) << sql << "\n" << plan;
    EXPECT_EQ(plan.find("B-TREE FOR GROUP BY"), std::string::npos) << sql << "\n" << plan;
  }
  // A collation other than the column's, or an order beyond one column and
  // the rowid, stays with SQLite.
  for (const char* sql : {"SELECT family FROM st ORDER BY family COLLATE NOCASE",
                          "SELECT id FROM st ORDER BY id, code"}) {
    const std::string plan = Plan(dbPlanned_.get(), sql);
    EXPECT_EQ(plan.find(":o:"), std::string::npos) << sql << "\n" << plan;
  }
}

TEST_F(DbfSqlPlanner, LookUpGoesByTheMostSelectiveColumnWhateverTheOrder) {
  const std::string forward =
      Plan(dbPlanned_.get(),
           "SELECT count(*) FROM st s WHERE (SELECT m.vid_pom FROM mt m WHERE m.nom_mtl=1 AND "
           "m.id=s.id)=5");
  const std::string backward =
      Plan(dbPlanned_.get(),
           "SELECT count(*) FROM st s WHERE (SELECT m.vid_pom FROM mt m WHERE m.id=s.id AND "
           "m.nom_mtl=1)=5");
  EXPECT_EQ(forward, backward);
  // mt's look-up is by ID (column 0), then NOM_MTL (column 1) is tested.
  EXPECT_NE(forward.find("k:=0,=1"), std::string::npos) << forward;
  // A join: whichever side is outer, the inner one looks up its id (ID is
  // column 0 of both tables); the outer one is scanned once.
  for (const char* sql :
       {"SELECT count(*) FROM st s JOIN mt m ON m.oplat=1 AND m.nom_mtl=1 AND m.id=s.id",
        "SELECT count(*) FROM st s JOIN mt m ON s.id=m.id AND m.nom_mtl=1 AND m.oplat=1",
        "SELECT count(*) FROM mt m JOIN st s ON m.id=s.id WHERE s.tip_stac=1"}) {
    const std::string join = Plan(dbPlanned_.get(), sql);
    const size_t inner = join.rfind("SCAN ");
    ASSERT_NE(inner, std::string::npos) << join;
    EXPECT_NE(join.find("INDEX 1:k:=0", inner), std::string::npos) << join;
  }
  // Without the planner every table is scanned.
  EXPECT_EQ(Plan(dbScanned_.get(), "SELECT count(*) FROM mt m WHERE m.id=5").find("k:"),
            std::string::npos);
}

}  // namespace

namespace {

// Cuts a table's file after `records` whole records and half of the next.
void CutTable(const std::string& path, int records) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  unsigned char head[12] = {};
  ASSERT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
  std::fclose(f);
  const int headerLength = head[8] | (head[9] << 8);
  const int recordLength = head[10] | (head[11] << 8);
  std::filesystem::resize_file(path, headerLength + records * recordLength + recordLength / 2);
}

}  // namespace

TEST_F(DbfSqlPlanner, LookUpsDoNotOutliveAChangeOfTheFile) {
  // The first look-ups build the index and keep the table's records; once
  // the file is cut short they are not used: the statement reads the file
  // again and reports its damage.
  const std::string join =
      "SELECT s.rowid, m.rowid, m.nom_mtl FROM st s JOIN mt m ON m.id=s.id AND m.vid_pom=5 "
      "ORDER BY 1, 2";
  for (int run = 0; run < 2; ++run) ExpectSameRows(join);
  CutTable(planned_.path().toStdString() + "/mt.dbf", 300);
  sqlite3* db = dbPlanned_.get();
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v2(db, join.c_str(), -1, &s, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) rc = sqlite3_step(s);
  EXPECT_EQ(rc, SQLITE_ERROR);
  EXPECT_NE(std::string(sqlite3_errmsg(db)).find("mt.dbf"), std::string::npos)
      << sqlite3_errmsg(db);
  sqlite3_finalize(s);
}

namespace {

// Appends deleted records to a table until its file is over 17 MB: past the
// size the module keeps in memory, with the same live rows.
void GrowPastTheMemoryBound(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(f.is_open()) << path;
  unsigned char head[12] = {};
  f.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_TRUE(f.good());
  const uint32_t records = head[4] | (head[5] << 8) | (head[6] << 16) | (uint32_t{head[7]} << 24);
  const uint32_t headerLength = head[8] | (head[9] << 8);
  const uint32_t recordLength = head[10] | (head[11] << 8);
  const uint32_t added = (uint32_t{17} << 20) / recordLength;
  std::string deleted(static_cast<size_t>(added) * recordLength, ' ');
  for (size_t r = 0; r < added; ++r) deleted[r * recordLength] = '*';
  deleted += '\x1a';
  f.seekp(static_cast<std::streamoff>(headerLength) + std::streamoff{records} * recordLength);
  f.write(deleted.data(), static_cast<std::streamsize>(deleted.size()));
  const uint32_t total = records + added;
  const char count[4] = {static_cast<char>(total), static_cast<char>(total >> 8),
                         static_cast<char>(total >> 16), static_cast<char>(total >> 24)};
  f.seekp(4);
  f.write(count, sizeof count);
  ASSERT_TRUE(f.good());
}

// The read calls the process made so far.
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long value = 0;
  while (io >> name >> value) {
    if (name == "syscr:") return value;
  }
  return -1;
}

// The planned tables each grown past the size kept in memory: their
// look-ups and ordered scans read the file. (The scanned ones stay small: a
// correlated subquery scans its table once for each outer row.)
class DbfSqlPlannerPastTheMemoryBound : public DbfSqlPlanner {
 protected:
  void Grow(const std::string& dir) override {
    for (const char* table : {"/st.dbf", "/mt.dbf"}) GrowPastTheMemoryBound(dir + table);
  }
};

}  // namespace

TEST_F(DbfSqlPlannerPastTheMemoryBound, QueriesGiveTheRowsOfPlainSqlite) {
  ExpectQueriesAgree();
}

TEST_F(DbfSqlPlannerPastTheMemoryBound, CorrelatedChangesGiveTheRowsOfPlainSqlite) {
  ExpectChangesAgree();
}

TEST_F(DbfSqlPlannerPastTheMemoryBound, LookUpsReadTheFileInLargePieces) {
  // A correlated subquery looks up mt once for each of st's 400 rows; the
  // scans and the look-ups read the file a buffer at a time, far fewer
  // reads than look-ups.
  const std::string sql =
      "SELECT count(*) FROM st s WHERE (SELECT m.vid_pom FROM mt m WHERE m.nom_mtl=1 AND "
      "m.id=s.id)=5";
  ASSERT_EQ(Rows(dbPlanned_.get(), sql), Rows(dbPlain_.get(), sql));
  const long before = ReadCalls();
  ASSERT_GE(before, 0) << "no read count in /proc/self/io";
  Rows(dbPlanned_.get(), sql);
  EXPECT_LT(ReadCalls() - before, 200);
}

TEST(DbfSqlDates, StoredDatesReadAsTheEngineReadsThem) {
  // Leap days, days past a month's end, a thirteenth month, zeros and blanks:
  // a valid date reads as ISO text, any other as NULL, whether the rows come
  // in the file's order, in the column's order or through a range.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/d.dbf";
  const std::pair<const char*, const char*> kDates[] = {
      {"20120229", "2012-02-29"}, {"20000229", "2000-02-29"},
      {"20130229", nullptr},      {"19000229", nullptr},
      {"20121301", nullptr},      {"20120431", nullptr},
      {"20121231", "2012-12-31"}, {"00010101", "0001-01-01"},
      {"00000000", nullptr},      {"", nullptr},
      {"20120300", nullptr},      {"20120131", "2012-01-31"},
  };
  {
    kelmo::dbf::DFO_DBFBuild b(path);
    b.AddField("D", 'D', 8, 0);
    b.WriteFiles();
    kelmo::dbf::DFO_dBHandler t(path, false, true, "");
    for (const auto& [raw, iso] : kDates) {
      t.BlankRecord();
      t.PutFieldRawByName("D", raw);
      t.Append();
    }
  }
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  ASSERT_EQ(kelmo::dbfsql::RegisterDbfModule(raw), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(raw, ("CREATE VIRTUAL TABLE d USING dbf('" + path + "')").c_str(), nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  auto rows = [&](const char* sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &s, nullptr), SQLITE_OK) << sql;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* v = sqlite3_column_text(s, 1);
      out.push_back(std::to_string(sqlite3_column_int(s, 0)) + "|" +
                    (v ? reinterpret_cast<const char*>(v) : "<null>"));
    }
    EXPECT_EQ(sqlite3_finalize(s), SQLITE_OK) << sql;
    std::sort(out.begin(), out.end());
    return out;
  };
  std::vector<std::string> all, valid;
  for (size_t i = 0; i < std::size(kDates); ++i) {
    const char* iso = kDates[i].second;
    const std::string row = std::to_string(i + 1) + "|" + (iso ? iso : "<null>");
    all.push_back(row);
    if (iso && std::string(iso) >= "2012-01-31") valid.push_back(row);
  }
  std::sort(all.begin(), all.end());
  std::sort(valid.begin(), valid.end());
  EXPECT_EQ(rows("SELECT rowid, d FROM d"), all);
  EXPECT_EQ(rows("SELECT rowid, d FROM d ORDER BY d"), all);
  EXPECT_EQ(rows("SELECT rowid, d FROM d WHERE d >= '2012-01-31'"), valid);
}
