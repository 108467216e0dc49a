// The check procedure's rows kept in a temporary file: each value comes back
// with its type and its nullness, the rows in their order, and every walk
// reads them from the first.
#include <gtest/gtest.h>

#include "firebird/fb_query.h"
#include "reception/checks/check_row_spool.h"
#include "registry_fixture.h"

using namespace kelmo;

namespace {

// Keeps the rows of `sql` and walks them twice: each walk gives every row
// in its order, each value with its type, its nullness and its value as the
// query gave them.
void ExpectRowsComeBackAsRead(const QString& sql) {
  test::RegistryFixture f;
  FbTransaction tr(f.Db());
  FbQuery q(f.Db(), &tr);
  q.SetUniDirectional(true);
  q.setSql(sql);
  q.Open();
  CheckRowSpool spool(q);
  std::vector<QVariantHash> read;
  for (; !q.Eof(); q.Next()) {
    spool.Append(q);
    QVariantHash row;
    const QStringList names = q.FieldNames();
    for (int i = 0; i < names.size(); ++i) row.insert(names[i].toUpper(), q.Value(q.RecNo(), i));
    read.push_back(row);
  }
  ASSERT_EQ(spool.Count(), 3);
  for (int pass = 0; pass < 2; ++pass) {
    size_t n = 0;
    for (CheckRowSpool::Walk walk(spool); !walk.Eof(); walk.Next(), ++n) {
      ASSERT_LT(n, read.size());
      const QVariantHash& kept = walk.Row().Proc;
      ASSERT_EQ(kept.size(), read[n].size());
      for (auto it = read[n].cbegin(); it != read[n].cend(); ++it) {
        const QVariant& back = kept.value(it.key());
        EXPECT_EQ(back.typeId(), it.value().typeId()) << it.key().toStdString();
        EXPECT_EQ(back.isNull(), it.value().isNull()) << it.key().toStdString();
        EXPECT_EQ(back, it.value()) << it.key().toStdString();
      }
    }
    EXPECT_EQ(n, 3u);
  }
}

}  // namespace

TEST(CheckRowSpool, ValuesComeBackWithTheirTypesInTheirOrder) {
  ExpectRowsComeBackAsRead(QStringLiteral(
      "select n, 'x' || n text_value, cast(null as varchar(5)) null_text, "
      "cast(null as date) null_date, dateadd(n day to date '2024-03-01') day_value, "
      "cast(2.5 * n as double precision) real_value, cast(null as integer) null_number, "
      "dateadd(n minute to timestamp '2024-03-01 10:20:30') moment, "
      "cast(12.3456 * n as numeric(18,4)) amount, cast(null as numeric(18,2)) null_amount, "
      "cast(n as bigint) big, cast('' as varchar(5)) empty_text, "
      "cast('кириллица ' || n as varchar(20)) cyrillic "
      "from (select 1 n from rdb$database union all select 2 from rdb$database union all "
      "select 3 from rdb$database)"));
}

// Bytes, blobs and values of the database's other types (a boolean) are
// kept through the stream itself, between values read straight.
TEST(CheckRowSpool, BytesAndOtherTypesComeBackAmongTheValues) {
  ExpectRowsComeBackAsRead(QStringLiteral(
      "select n, cast('ab' || n as varchar(3) character set octets) octets, "
      "cast('blob ' || n as blob sub_type 0) bytes_blob, cast(null as blob sub_type 0) null_blob, "
      "n > 1 flag, cast(null as boolean) null_flag, 'after ' || n text_after "
      "from (select 1 n from rdb$database union all select 2 from rdb$database union all "
      "select 3 from rdb$database)"));
}
