// The removal of cases from the registry database with everything loaded for
// them: the case, its sheets and their diagnoses and medicines, operations,
// services, parents, consilia, referrals and oncology rows (with their
// diagnostics, refusals, services and medicines). Its sanction rows
// (MEK_CASES) stay, as its sanctions stay in the acts database. The rule
// checks remove the cases they refuse; a loading that takes back what it
// committed removes its cases the same way.
//
// One statement, prepared once, removes a case by walking its rows through
// their indexes, so that a removal costs the same whatever the database
// holds of other months.
#pragma once

#include <QList>
#include <memory>

namespace kelmo {

class FbDatabase;
class FbTransaction;
class FbStatement;

class CaseRemoval {
 public:
  CaseRemoval(FbDatabase& db, FbTransaction& tr);
  ~CaseRemoval();
  CaseRemoval(const CaseRemoval&) = delete;
  CaseRemoval& operator=(const CaseRemoval&) = delete;

  // Removes the cases (unknown ones are passed over). Raises DatabaseError.
  void Remove(const QList<int>& idIlls);

 private:
  std::unique_ptr<FbStatement> statement_;
};

// One removal of a set of cases.
void RemoveCases(FbDatabase& db, FbTransaction& tr, const QList<int>& idIlls);

}  // namespace kelmo
