// Rows of a registry table read by their key: a numeric key column and a
// text one whose keys are written in several ways, rows kept in the table's
// order, keys without rows.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "reception/loading/keyed_dbf_table.h"
#include "reception_fixture.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Gives each row's NAME in the order RowsOf returns them, so one comparison checks both membership
// and order.
QStringList Names(const std::vector<DbfRow>& rows) {
  QStringList names;
  for (const DbfRow& row : rows) names << ReadText(row, "NAME");
  return names;
}

}  // namespace

TEST(KeyedDbfTable, RowsOfAKeyInTheTablesOrder) {
  QTemporaryDir dir;
  // Key 2 occurs three times among other rows; the row without an ID must not be filed under 0.
  BuildTable(dir.path(), "num.dbf", {{"ID", 'N', 10, 0}, {"NAME", 'C', 10, 0}},
             {{{"ID", 2}, {"NAME", "b1"}},
              {{"ID", 1}, {"NAME", "a1"}},
              {{"ID", 2}, {"NAME", "b2"}},
              {{"NAME", "blank"}},
              {{"ID", 2}, {"NAME", "b3"}}});
  // The text keys "7", "007" and "  7" are expected under key 7, while "x7" falls under no number.
  BuildTable(dir.path(), "text.dbf", {{"ID", 'C', 5, 0}, {"NAME", 'C', 10, 0}},
             {{{"ID", "7"}, {"NAME", "plain"}},
              {{"ID", "007"}, {"NAME", "zeros"}},
              {{"ID", "  7"}, {"NAME", "spaces"}},
              {{"ID", "x7"}, {"NAME", "text"}},
              {{"ID", "8"}, {"NAME", "other"}}});
  // The table and column are named in another case than they were built with, and are still
  // expected to be found.
  KeyedDbfTable numeric(dir.path(), "NUM.DBF", "id");
  ASSERT_TRUE(numeric.Present());
  EXPECT_EQ(Names(numeric.RowsOf(2)), QStringList({"b1", "b2", "b3"}));
  EXPECT_EQ(Names(numeric.RowsOf(1)), QStringList({"a1"}));
  EXPECT_TRUE(numeric.RowsOf(3).empty());
  // A blank key yields no rows, although one row has an empty ID.
  EXPECT_TRUE(numeric.RowsOf(KeyOf(QVariant())).empty());
  EXPECT_TRUE(numeric.Has(1));
  EXPECT_FALSE(numeric.Has(0));

  KeyedDbfTable text(dir.path(), "text.dbf", "id");
  EXPECT_EQ(Names(text.RowsOf(7)), QStringList({"plain", "zeros", "spaces"}));
  EXPECT_EQ(Names(text.RowsOf(8)), QStringList({"other"}));

  // A missing table reports itself absent and answers any key with no rows.
  KeyedDbfTable missing(dir.path(), "none.dbf", "id");
  EXPECT_FALSE(missing.Present());
  EXPECT_TRUE(missing.RowsOf(1).empty());
}
