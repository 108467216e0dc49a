// The version texts of a run (see run_versions.h).
#include "run_versions.h"

#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "run_state.h"

namespace kelmo {

QString DatabaseVersionOf(const QString& versionBase) {
  return versionBase.mid(7);
}

QString ExprVersionText(const QString& programVersion, const QString& databaseVersion) {
  return programVersion + QLatin1Char('/') + databaseVersion;
}

void StartRunVersions(RunState& run, FbDatabase& db, FbTransaction& tr) {
  run.PackageExprVer.clear();
  // A database that does not answer leaves its part empty.
  run.CurrentExprVer = ExprVersionText(run.ProgramVersion, QString());
  FbQuery q(db, &tr);
  q.setSql(QStringLiteral("select database_version() from rdb$database"));
  q.Open();
  run.CurrentExprVer =
      ExprVersionText(run.ProgramVersion, DatabaseVersionOf(q.Value(0, 0).toString()));
}

}  // namespace kelmo
