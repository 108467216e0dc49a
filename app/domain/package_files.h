// The extracted XML files of a package in its folder under "temp": removed
// once the package is loaded, or when the data-file choice drops it. The
// reference files (EMP_LIST_, DEP_LIST_, HOLDING.XML) are not touched here.
#pragma once

#include <QString>

#include "package_lists.h"

namespace kelmo {

// Deletes from the folder the person and main files (when the main file is
// named) and the oncology pair (when its main file is named) of the
// package-th package of the adresat-th addressee of the first sender. Names
// are matched without regard to case; failures are ignored.
void DeletePackageXml(const PackageLists& lists, const QString& folder, int adresat, int package);
void DeleteFirstPackageXml(const PackageLists& lists, const QString& folder, int adresat);
// The same for one package's file entry.
void DeletePackageXml(const rFile& file, const QString& folder);

// The end of a reception in the registry folder's "temp": every received
// package's folder goes with what is left in it, then the reference files
// the packages brought (EMP_LIST_<n>.XML, DEP_LIST_<n>.XML with n the first
// sender's number, HOLDING.XML) and the empty folders; "temp" itself goes
// when nothing else is left in it (an act that could not be copied out
// stays). Links are removed, never followed. Failures are ignored.
void ClearReceptionTemp(const PackageLists& lists, const QString& registryFolder);

}  // namespace kelmo
