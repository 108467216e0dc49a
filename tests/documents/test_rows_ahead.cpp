// A select walked a few batches ahead of its reader: every row in order
// across the batches, and a failure on either side (the reader's own, the
// engine's midway) stops the walk, reaches the caller and leaves the
// statement ready to run again.
#include <gtest/gtest.h>

#include <stdexcept>

#include <QDir>
#include <QTemporaryDir>

#include "documents/rows_ahead.h"
#include "firebird/database_error.h"
#include "firebird/fb_database.h"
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

TEST(RowsAhead, EveryRowInOrderAndFailuresReachTheCaller) {
  // A database of no tables of its own: the rows come from the engine.
  QTemporaryDir dir;
  QDir(dir.path()).mkdir(QStringLiteral("scripts"));
  FbDatabase db(QStringLiteral("rows_ahead"));
  db.setDatabaseName(dir.filePath(QStringLiteral("rows.fdb")));
  db.setScriptFolder(dir.filePath(QStringLiteral("scripts")));
  db.Open();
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
