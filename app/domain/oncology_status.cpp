// The oncology status of a report's treatment sheets.
#include "oncology_status.h"

#include "firebird/fb_statement.h"

namespace kelmo {

void SetOncologyStatus(FbDatabase& db, FbTransaction& tr, int repn) {
  FbStatement status(db, &tr);
  status.Prepare(QStringLiteral("execute procedure SP_MTL_ONCO_STATUS(:repn)"));
  status.Set(QStringLiteral("repn"), repn);
  status.Exec();
}

}  // namespace kelmo
