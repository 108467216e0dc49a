// The oncology status of the treatment sheets of a report
// (MTL.MTL_ONCO_STATUS): 1 established, 2 suspected, 0 none, by the
// procedure SP_MTL_ONCO_STATUS (db/registry/760_oncology_status.sql). Every
// road that loads a report's sheets sets it once the sheets and their
// oncology records are in, before the checks, the costs and the package's
// oncology flag read it.
//
// Errors: DatabaseError from the statement. Nothing here commits.
#pragma once

namespace kelmo {

class FbDatabase;
class FbTransaction;

void SetOncologyStatus(FbDatabase& db, FbTransaction& tr, int repn);

}  // namespace kelmo
