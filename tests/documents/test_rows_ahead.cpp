// A select walked a few batches ahead of its reader: every row in order
// across the batches, each value as the statement itself gives it (also
// for a statement with a blob column), and a failure on either side (the
// reader's own, the engine's midway) stops the walk, reaches the caller and
// leaves the statement ready to run again.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QDir>
#include <QTemporaryDir>

#include "documents/rows_ahead.h"
#include "firebird/database_error.h"
#include "firebird/fb_database.h"
#include "firebird/fb_decimal.h"
#include "firebird/fb_statement.h"

using namespace kelmo;

namespace {

// 1000 rows: their number and a text; the divisor makes row `zero` fail.
const QString kRows = QStringLiteral(
    "with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n where i < "
    "1000) select i, 'row ' || i, 1000 / (i - cast(:zero as integer)) from n");

std::vector<int> Walk(FbStatement& statement) {
  std::vector<int> numbers;
  ForEachRowAhead(statement, [&](const RowValues& row) {
    EXPECT_EQ(row.size(), 3u);
    EXPECT_EQ(row[1].toString(), QStringLiteral("row %1").arg(row[0].toInt()));
    numbers.push_back(row[0].toInt());
  });
  return numbers;
}

// A value as text with its type, so that two values compare whatever they
// hold (an exact decimal has no text of QVariant's own).
QString Shown(const QVariant& v) {
  QString text = v.canConvert<FbDecimal>() && v.typeId() == qMetaTypeId<FbDecimal>()
                     ? v.value<FbDecimal>().ToString()
                     : v.toString();
  return QString::fromLatin1(v.typeName() ? v.typeName() : "-") + (v.isNull() ? "/null:" : ":") +
         text;
}

// A database of no tables of its own: the rows come from the engine.
class RowsAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir(dir_.path()).mkdir(QStringLiteral("scripts"));
    db_.setDatabaseName(dir_.filePath(QStringLiteral("rows.fdb")));
    db_.setScriptFolder(dir_.filePath(QStringLiteral("scripts")));
    db_.Open();
  }
  QTemporaryDir dir_;
  FbDatabase db_{QStringLiteral("rows_ahead")};
};

TEST_F(RowsAheadTest, EachValueAsTheStatementGivesIt) {
  const QString columns = QStringLiteral(
      "select i, cast(i as smallint), cast(i * 100000 as bigint), cast(i / 8.00 as numeric(15,2)), "
      "cast(i * 1.0001 as numeric(18,4)), cast(i / 3.0 as double precision), "
      "iif(mod(i, 3) = 0, null, 'имя ' || i), cast('ab' as char(5)), "
      "dateadd(i day to date '2024-02-27'), dateadd(i second to timestamp '2024-03-01 10:00:00'), "
      "cast('12:30:15' as time), mod(i, 2) = 0, cast(null as numeric(15,2))%1 "
      "from (with recursive n(i) as (select 1 from rdb$database union all select i + 1 from n "
      "where i < 600) select i from n)");
  for (const QString& blob :
       {QString(), QStringLiteral(", cast('текст ' || i as blob sub_type text)")}) {
    FbTransaction tr(db_);
    FbStatement statement(db_, &tr);
    statement.Prepare(columns.arg(blob));
    std::vector<QStringList> direct, ahead;
    statement.ExecRows([&](const FbRow& row) {
      QStringList shown;
      for (int i = 0; i < row.Count(); ++i) shown << Shown(row.Value(i));
      direct.push_back(shown);
    });
    ForEachRowAhead(statement, [&](const RowValues& row) {
      QStringList shown;
      for (const QVariant& v : row) shown << Shown(v);
      ahead.push_back(shown);
    });
    ASSERT_EQ(direct.size(), 600u) << blob.toStdString();
    EXPECT_EQ(ahead, direct) << blob.toStdString();
    EXPECT_EQ(direct[5][3], QStringLiteral("kelmo::FbDecimal:0.75"));
    EXPECT_TRUE(direct[2][6].contains(QStringLiteral("/null")));
  }
}

TEST_F(RowsAheadTest, EveryRowInOrderAndFailuresReachTheCaller) {
  FbDatabase& db = db_;
  FbTransaction tr(db);
  FbStatement statement(db, &tr);
  statement.Prepare(kRows);
  statement.Set(QStringLiteral("zero"), 5000);
  std::vector<int> all(1000);
  for (int i = 0; i < 1000; ++i) all[static_cast<size_t>(i)] = i + 1;
  EXPECT_EQ(Walk(statement), all);

  int seen = 0;
  EXPECT_THROW(ForEachRowAhead(statement,
                               [&](const RowValues&) {
                                 if (++seen == 300) throw std::runtime_error("stop");
                               }),
               std::runtime_error);
  EXPECT_EQ(seen, 300);
  EXPECT_FALSE(statement.CursorOpen());
  EXPECT_EQ(Walk(statement), all);

  statement.Set(QStringLiteral("zero"), 700);
  EXPECT_THROW(Walk(statement), DatabaseError);
  EXPECT_FALSE(statement.CursorOpen());
  statement.Set(QStringLiteral("zero"), 5000);
  EXPECT_EQ(Walk(statement), all);
}

}  // namespace
