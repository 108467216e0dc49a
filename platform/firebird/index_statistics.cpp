// Recounting the selectivity of the user tables' indexes.
#include "index_statistics.h"

#include <QStringList>

#include "database_error.h"
#include "fb_statement.h"

namespace kelmo {

int RecountIndexStatistics(FbDatabase& db) {
  // The names first: the recount changes the catalogue being read.
  QStringList names;
  {
    FbStatement indexes(db);
    indexes.Prepare(QStringLiteral(
        "select i.rdb$index_name from rdb$indices i "
        "join rdb$relations r on r.rdb$relation_name = i.rdb$relation_name "
        "where coalesce(r.rdb$system_flag, 0) = 0 and coalesce(r.rdb$relation_type, 0) = 0 "
        "and coalesce(i.rdb$index_inactive, 0) = 0 order by i.rdb$index_name"));
    indexes.ExecRows([&names](const FbRow& row) { names << row.Value(0).toString().trimmed(); });
  }
  int recounted = 0;
  for (const QString& name : names) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    try {
      FbExecute(db, nullptr, QStringLiteral("set statistics index \"%1\"").arg(quoted));
      ++recounted;
    } catch (const DatabaseError&) {
      // The old figure stays; a plan made with it is slower, not wrong.
    }
  }
  return recounted;
}

}  // namespace kelmo
