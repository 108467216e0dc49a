// The last phase of a formation ("Сформировать"), after the act summary and
// the end of the run: the split by insurer. Each of the region's insurers
// gets the documents and the export of its local cases, the fund those of
// the out-of-region cases when the run had out-of-region reports; then the
// run's working folder "temp" becomes the formation's dated package folder
// "<payment word>_<month><year>" (with "_1", "_2" ... when the name is
// taken; the state's FormedPackageFolder names it; the move is recorded
// first, package_folder_record.h), and what the run leaves behind goes: the
// received package's reference files in "temp", the split-report folder
// "Отчет по стационару" and the registry folder's "onechcost.dat". A
// registry that came as DBF tables keeps its split-report folder, where
// each insurer's copy of the tables has been pruned to its cases
// (documents/insurer_report.h): the run's archive takes it in and removes
// it afterwards.
//
// The main window is minimised and restored (when the run was asked to) and
// the progress window driven through the run's user only.
//
// Errors: the insurer documents' (DocumentStop, DocumentSaveError, the
// export's and the zip library's) end the run, and so does the registry
// database's (DatabaseError) in the record of the move, before "temp"
// moves; the progress window and the minimised main window then stay as
// they are. Failures of the file system in the folders' steps are ignored
// without a message.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "reception/frame/reception_context.h"

namespace kelmo {

void SplitByInsurer(const ReceptionContext& ctx);

// The formation's package folder in the registry folder:
// "<word>_<month><year>" when no file or folder of that name exists, else
// the first free name with "_1", "_2" ... appended. Cost: one look-up a name.
QString FreePackageFolder(const QString& registryFolder, const QString& payWord,
                          const QString& month, const QString& year);

// The folders' steps after the documents: the reference files of the
// sender numbered `senderNumber` (when the run had a sender) removed from
// "temp", and "temp" moved to its package folder; `beforeMove`, when given,
// is told "temp" and the package folder chosen just before the move (the
// run records it: package_folder_record.h). Returns the package folder, or
// an empty text when "temp" could not be moved.
QString MoveTempToPackageFolder(
    const QString& registryFolder, const QString& payWord, const QString& month,
    const QString& year, std::optional<int> senderNumber,
    const std::function<void(const QString& temp, const QString& packageFolder)>& beforeMove = {});

// The split-report folder removed with everything below it; a link in its
// place is removed as a link. Failures are ignored.
void RemoveSplitReportFolder(const QString& registryFolder);

}  // namespace kelmo
