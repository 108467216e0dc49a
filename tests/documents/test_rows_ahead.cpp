// A select walked a few batches ahead of its reader: every row in order
// across the batches, each value as the statement itself gives it (also
// for a statement with a blob column), and a failure on either side (the
// reader's own, the engine's midway) stops the walk, reaches the caller and
// leaves the statement ready to run again. Made on the walk's second thread
// by the caller's code, the rows reach the reader as made, in order, each
// column read from its copy as the statement's value gives it; a failure of
// the making, of the reader or of the engine ends the walk the same way.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

// A column of a copied row as its value reads: "t:" and a text, "n:" and a
// number, "d:" and a day; "-" for a null or a column none of them reads.
QString FromCopy(const FbStatement& statement, int column, const char* row) {
  if (const auto text = statement.CopiedText(column, row))
    return QStringLiteral("t:") + QString::fromUtf8(text->data(), text->size());
  if (const auto number = statement.CopiedNumber(column, row))
    return QStringLiteral("n:") + number->ToString();
  if (const auto day = statement.CopiedDate(column, row))
    return QStringLiteral("d:") + day->toString(Qt::ISODate);
  return QStringLiteral("-");
}

// The same of a column's value.
QString FromValue(const QVariant& v) {
  if (v.isNull()) return QStringLiteral("-");
  switch (v.typeId()) {
    case QMetaType::QString:
      return QStringLiteral("t:") + v.toString();
    case QMetaType::Int:
    case QMetaType::LongLong:
      return QStringLiteral("n:") + v.toString();
    case QMetaType::QDate:
      return QStringLiteral("d:") + v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
      return QStringLiteral("d:") + v.toDateTime().date().toString(Qt::ISODate);
    default:
      if (v.typeId() == qMetaTypeId<FbDecimal>())
        return QStringLiteral("n:") + v.value<FbDecimal>().ToString();
      return QStringLiteral("-");
  }
}

// The rows made on the second thread: each row's columns read from its
// copy, and the rows seen, which the making carries to its end.
struct MadeRows {
  std::vector<QStringList> Rows;
  int SeenAtEnd = -1;
};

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

TEST_F(RowsAheadTest, MadeOnTheSecondThreadFromTheCopiesInOrder) {
  const QString columns = QStringLiteral(
      "select i, cast(i as smallint), cast(i * 100000 as bigint), cast(i / 8.00 as numeric(15,2)), "
      "cast(-i * 1.0001 as numeric(18,4)), cast(i / 3.0 as double precision), "
      "iif(mod(i, 3) = 0, null, ' имя ' || i), cast('ab' as char(5)), "
      "dateadd(i day to date '2024-02-27'), dateadd(i second to timestamp '2024-03-01 10:00:00'), "
      "cast('12:30:15' as time), mod(i, 2) = 0, cast(null as numeric(15,2)), cast('' as "
      "varchar(3)) from (with recursive n(i) as (select 1 from rdb$database union all select i + 1 "
      "from n where i < 1000) select i from n)");
  FbTransaction tr(db_);
  FbStatement statement(db_, &tr);
  statement.Prepare(columns);
  std::vector<QStringList> direct;
  statement.ExecRows([&](const FbRow& row) {
    QStringList shown;
    for (int i = 0; i < row.Count(); ++i) shown << FromValue(row.Value(i));
    direct.push_back(shown);
  });
  ASSERT_EQ(direct.size(), 1000u);
  EXPECT_EQ(direct[5][3], QStringLiteral("n:0.75"));
  EXPECT_EQ(direct[0][6], QStringLiteral("t: имя 1"));

  // Handed on every third batch and at the end, so that a made batch holds
  // rows of several fetched ones.
  int seen = 0, batches = 0;
  MadeRows pending;
  std::vector<QStringList> made;
  int seenAtEnd = -1;
  ForEachMadeAhead<MadeRows>(
      statement,
      [&](const CopiedRows* rows, const std::function<bool(MadeRows &&)>& hand) {
        if (!rows) {
          pending.SeenAtEnd = seen;
          hand(std::move(pending));
          return;
        }
        for (size_t r = 0; r < rows->size(); ++r, ++seen) {
          QStringList shown;
          for (int i = 0; i < static_cast<int>(direct[0].size()); ++i)
            shown << FromCopy(statement, i, (*rows)[r]);
          pending.Rows.push_back(shown);
        }
        if (++batches % 3 == 0) {
          if (!hand(std::move(pending))) return;
          pending = MadeRows();
        }
      },
      [&](MadeRows& rows) {
        made.insert(made.end(), rows.Rows.begin(), rows.Rows.end());
        seenAtEnd = rows.SeenAtEnd;
      });
  EXPECT_EQ(made, direct);
  EXPECT_EQ(seenAtEnd, 1000);
  EXPECT_GT(batches, 3);
  EXPECT_FALSE(statement.CursorOpen());

  // A statement with a blob column has no copies to make rows of.
  FbStatement blob(db_, &tr);
  blob.Prepare(QStringLiteral("select cast('текст' as blob sub_type text) from rdb$database"));
  EXPECT_THROW(ForEachMadeAhead<MadeRows>(
                   blob, [](const CopiedRows*, const std::function<bool(MadeRows &&)>&) {},
                   [](MadeRows&) {}),
               std::invalid_argument);
}

TEST_F(RowsAheadTest, MadeRowsStopAtAFailureOfEitherSide) {
  FbTransaction tr(db_);
  FbStatement statement(db_, &tr);
  statement.Prepare(kRows);
  // Hands each row's number as it is made; fails at `makeFails`, the reader
  // at `useFails`.
  const auto walk = [&](int zero, int makeFails, int useFails) {
    statement.Set(QStringLiteral("zero"), zero);
    std::vector<int> numbers;
    ForEachMadeAhead<std::vector<int>>(
        statement,
        [&](const CopiedRows* rows, const std::function<bool(std::vector<int> &&)>& hand) {
          if (!rows) return;
          std::vector<int> made;
          for (size_t r = 0; r < rows->size(); ++r) {
            const auto i = static_cast<int>(statement.CopiedNumber(0, (*rows)[r])->Value);
            if (i == makeFails) throw std::runtime_error("make");
            made.push_back(i);
          }
          hand(std::move(made));
        },
        [&](std::vector<int>& made) {
          for (const int i : made) {
            if (i == useFails) throw std::logic_error("use");
            numbers.push_back(i);
          }
        });
    return numbers;
  };
  std::vector<int> all(1000);
  for (int i = 0; i < 1000; ++i) all[static_cast<size_t>(i)] = i + 1;
  struct Case {
    const char* what;
    int zero, makeFails, useFails;
  } failures[] = {
      {"the making", 5000, 600, 0}, {"the reader", 5000, 0, 300}, {"the engine", 700, 0, 0}};
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    EXPECT_ANY_THROW(walk(c.zero, c.makeFails, c.useFails));
    EXPECT_FALSE(statement.CursorOpen());
    EXPECT_EQ(walk(5000, 0, 0), all);
  }
  EXPECT_THROW(walk(5000, 600, 0), std::runtime_error);
  EXPECT_THROW(walk(5000, 0, 300), std::logic_error);
  EXPECT_THROW(walk(700, 0, 0), DatabaseError);
}

}  // namespace
