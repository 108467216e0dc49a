// The removal of a set of cases: the set is gathered in the database's
// temporary table, then one procedure removes it.
#include "case_removal.h"

#include <QString>
#include <QStringList>
#include <algorithm>

#include "firebird/fb_statement.h"

namespace kelmo {
namespace {

// Case ids per call that adds them to the set: their decimal texts joined by
// commas stay within the procedure's text parameter.
constexpr qsizetype kIdsPerCall = 600;

}  // namespace

void RemoveCases(FbDatabase& db, FbTransaction& tr, const CaseSet& set) {
  if (set.IsEmpty()) return;
  // What an earlier failed call left in the set is not this call's.
  FbExecute(db, &tr, QStringLiteral("delete from cases_to_remove"));
  if (!set.Reports.isEmpty()) {
    FbStatement mark(db, &tr);
    mark.Prepare(QStringLiteral("execute procedure mark_report_cases(:repn)"));
    for (const int repn : set.Reports) {
      mark.Set(QStringLiteral("repn"), repn);
      mark.Exec();
    }
  }
  if (!set.Cases.isEmpty()) {
    FbStatement mark(db, &tr);
    mark.Prepare(QStringLiteral("execute procedure mark_case_list(:ids)"));
    for (qsizetype from = 0; from < set.Cases.size(); from += kIdsPerCall) {
      QStringList ids;
      const qsizetype to = std::min(set.Cases.size(), from + kIdsPerCall);
      for (qsizetype i = from; i < to; ++i) ids << QString::number(set.Cases[i]);
      mark.Set(QStringLiteral("ids"), ids.join(QLatin1Char(',')));
      mark.Exec();
    }
  }
  FbExecute(db, &tr,
            QStringLiteral("execute procedure remove_case_set(%1)").arg(set.KeepSanctionRows));
}

}  // namespace kelmo
