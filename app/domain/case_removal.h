// The removal of a set of cases with everything loaded for them: the case
// rows, their treatment sheets with diagnoses and medicines, operations and
// sheet services, representatives, consultations, referrals, oncology rows,
// leaves and the sanction rows of the reception. One call removes the whole
// set with a few statements, whatever its size: a package refused after
// some of its cases were committed, the cases the checks refuse, and what a
// broken run left behind all go through here.
//
// The set is every case of the given reports (a case is found through any
// row carrying the report's number, so a case whose case row was never
// written goes too, and a case the checks refused through its sanction
// rows) together with the given cases. The report rows themselves
// (REPORTS, XML_FILES) are not touched. Nothing is committed.
//
// Errors: DatabaseError from the statements; what was removed before the
// failure stays removed in the caller's transaction.
#pragma once

#include <QList>

namespace kelmo {

class FbDatabase;
class FbTransaction;

struct CaseSet {
  // Every case of these reports.
  QList<int> Reports;
  // These cases (ID_ILL).
  QList<int> Cases;
  // The reception's sanction rows of the cases (MEK_CASES) stay: a case the
  // checks refuse keeps them, as its sanctions stay in the acts database.
  bool KeepSanctionRows = false;

  bool IsEmpty() const { return Reports.isEmpty() && Cases.isEmpty(); }
};

void RemoveCases(FbDatabase& db, FbTransaction& tr, const CaseSet& set);

}  // namespace kelmo
