// Where a formation's packages went, recorded before they go there.
//
// The split by insurer (insurer_split.h) moves the run's "temp", with every
// insurer's package, into the dated package folder before the run has
// ended: a run killed or broken after the move would leave whole packages
// of reports that the next run removes, ready to be sent, and the next
// formation would write its own into "<folder>_1". So the run records the
// move before making it, in two places that outlive it: a note in "temp"
// naming the run's reports (kPackageFolderNote), which moves with the
// packages, and the folder in those reports' rows (REPORTS.PACKAGE_FOLDER,
// committed). The clean-up of broken runs (broken_run_cleanup.h) takes a
// recorded folder away only while its note names a report it removes: a
// folder of that name that anything else made (a later formation's, when
// the move never happened) is never touched. Once the run's reports count
// as received the note goes.
//
// A run without report rows of its own (the fund or an insurer forming from
// reports received whole) records nothing: its packages are those of
// reports that stay.
//
// Errors: DatabaseError from the statements. The note is written whole or
// not at all; without it nothing is recorded and the move goes on.
#pragma once

#include <QList>
#include <QString>

namespace kelmo {

class FbDatabase;
class FbTransaction;

// The note's name in "temp" and in the package folder: hidden, and no
// package's.
inline constexpr char kPackageFolderNote[] = ".kelmo-reports";

// Records that "temp" (`temp`) is about to become `packageFolder`, when this
// connection's run has reports of its own, and commits; true when recorded.
bool RecordPackageFolder(FbDatabase& db, FbTransaction& tr, const QString& temp,
                         const QString& packageFolder);

// The run's reports are received: the note of its package folder goes.
void ForgetPackageFolder(const QString& packageFolder);

// A folder (not a link) whose note names one of `reports`: what a run of
// those reports moved there. The note is read as untrusted: a plain file,
// its first few kilobytes.
bool IsPackageFolderOf(const QString& folder, const QList<int>& reports);

}  // namespace kelmo
