// Report-number parameters of the cost and sum statements.
#include "report_parameters.h"

#include <QStringList>

#include "firebird/fb_query.h"
#include "firebird/fb_statement.h"

namespace kelmo {

// Reports {7, 9} with prefix "repn" give "(:repn1,:repn2)". An empty list still counts one name,
// "(:repn1)", so the parenthesised list is never empty.
QString ReportParameterList(const QList<int>& reports, const QString& prefix) {
  QStringList names;
  const qsizetype count = reports.isEmpty() ? 1 : reports.size();
  for (qsizetype i = 0; i < count; ++i) names << QStringLiteral(":%1%2").arg(prefix).arg(i + 1);
  return QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')');
}

namespace {

// Gives each parameter that ReportParameterList named its report through `set`.
template <typename SetParameter>
void SetEach(const QList<int>& reports, const QString& prefix, SetParameter set) {
  // The empty case binds the one name that ReportParameterList wrote to 0, and the loop then runs
  // zero times. Both calls need the same list and prefix, or the names will not match.
  if (reports.isEmpty()) set(prefix + QLatin1Char('1'), 0);
  for (qsizetype i = 0; i < reports.size(); ++i)
    set(QStringLiteral("%1%2").arg(prefix).arg(i + 1), reports[i]);
}

}  // namespace

// Same naming as the statement overload below, passed through the query's setParam.
void SetReportParameters(FbQuery& query, const QList<int>& reports, const QString& prefix) {
  SetEach(reports, prefix,
          [&query](const QString& name, int report) { query.setParam(name, report); });
}

void SetReportParameters(FbStatement& statement, const QList<int>& reports, const QString& prefix) {
  SetEach(reports, prefix,
          [&statement](const QString& name, int report) { statement.Set(name, report); });
}

}  // namespace kelmo
