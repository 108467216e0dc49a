// What a reception reads from the registry folder: the DBF tables with their
// memo and index files, and the institution's workbooks (sfakt, sreestr,
// profils, of every pass and kind, .xls or .xlsx). The folder is copied from
// an institution's medium and may hold anything under those names; a FIFO
// or a device there would keep a blocking open waiting for a peer that never
// comes. Whatever lies under a name the run reads is looked at before the run
// changes anything, and only a regular file (or a link to one) is used; the
// tables are copied into the run's working copy through a descriptor opened
// without waiting.
//
// Errors: std::runtime_error "<path>: это не обычный файл" for anything else
// under such a name, "Не удалось скопировать файл <path> в <copy>: <cause>"
// when a copy fails. Cost: a stat of each entry of the folder; the copy
// reads each table once.
#pragma once

#include <QString>

namespace kelmo {

// Whether the run reads a file of this name from the registry folder.
bool IsRegistryInputName(const QString& fileName);

// Refuses the first entry of the folder under such a name that is not a
// regular file (a link is followed; one to nothing counts as missing).
void RefuseSpecialRegistryInputs(const QString& registryFolder);

// The folder's file of the name, whatever its letter case; empty when
// there is none or when the name is a link that leads nowhere (or into a
// loop), which counts as missing too. Cost: one listing of the folder.
QString FindRegistryInput(const QString& registryFolder, const QString& name);

// The working copy: the DBF tables of `registryFolder` with their memo and
// index files, copied into `workFolder` (created when missing).
void CopyDbfTables(const QString& registryFolder, const QString& workFolder);

}  // namespace kelmo
