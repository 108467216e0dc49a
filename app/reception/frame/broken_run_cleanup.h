// The start of every run that receives reports (the reception, the budget
// intake, the reception of a combined report): what earlier runs left when
// they broke (a kill, an error, a server gone away) is removed before anything
// new is loaded, and the user is told (see domain/report_reception.h for what
// counts as left over). A press of the reception button makes it first of
// all, before its registry folder's "temp" is emptied (CleanUpAheadOfRun).
//
// On a workstation that keeps an acts database (`acts` given), the sanctions
// stored there for a leftover report go first (its procedure sp_del_sank); a
// report whose sanctions cannot be removed there (the database unreachable)
// stays for a later run, so that the two databases never disagree about it. (Cases without a report
// row come from runs of earlier versions; the acts database is not asked about them.) Everything
// removed is committed.
//
// The packages a removed report's formation had moved into its package
// folder before it broke go before the report does
// (formation/package_folder_record.h): the folder, when its note names the
// report, is removed whole, a link in it as a link, and the user is told
// ("Удалена папка пакетов прерванного приёма: <path>"). A folder that
// anything else made under the name is never touched.
//
// The act a removed report names (its run's, REPORTS.FILE_OSH) is ended
// with the line that the run broke and its data were removed
// (EndActOfBrokenRun): an act a killed run left under its temporary name
// then stands under its own; a package run's act, which lies in "temp" (or
// in the package folder that took "temp"), goes beside the package into the
// registry folder under a free name. The user is told where it is ("Акт
// прерванного приёма: <path>"), or why it could not be ended.
//
// Errors: DatabaseError of the registry database. The acts database's
// failure is told, not raised.
#pragma once

#include <QString>
#include <QStringList>

namespace kelmo {

class ActsConnection;
class FbDatabase;
class FbTransaction;
class RunUser;

// Returns the lines the user was told (empty when nothing was left over);
// the run writes them into its act as well.
QStringList CleanUpBrokenRuns(FbDatabase& db, FbTransaction& tr, ActsConnection* acts,
                              RunUser& user);

// The clean-up at a run's start: what the press's clean-up told ahead of the
// run (RunState::BrokenRunsCleanedUp, taken), or CleanUpBrokenRuns now when
// none was made.
QStringList CleanUpBrokenRunsAtStart(FbDatabase& db, FbTransaction& tr, ActsConnection* acts,
                                     RunUser& user);

// The clean-up of a press of the reception button, made before the
// identification empties the registry folder's "temp", where a killed
// package run's act lies; the acts database is connected by then. What it
// told waits in the run state for the act of the run the press starts, and
// is dropped with this object whether a run started or not. A failure is
// left to the run: its own clean-up meets it again and its act says why.
//
// It also ends the acts that runs killed before writing their report rows
// left under their temporary names in the press's registry folder and its
// "temp" (no row names them for CleanUpBrokenRuns; an act that a running
// run writes is left alone), with the line that the run broke before its
// report was written, keeping one from "temp" beside the others, and tells
// where each now is ("Акт прерванного приёма: <path>").
class CleanUpAheadOfRun {
 public:
  CleanUpAheadOfRun(FbDatabase& db, FbTransaction& tr, ActsConnection* acts, RunUser& user,
                    const QString& registryFolder = QString());
  ~CleanUpAheadOfRun();
  CleanUpAheadOfRun(const CleanUpAheadOfRun&) = delete;
  CleanUpAheadOfRun& operator=(const CleanUpAheadOfRun&) = delete;
};

// Removes the sanctions the acts database holds for a report (`mcod` 0: of
// any institution). Raises DatabaseError.
void DeleteReportSanctions(ActsConnection& acts, int repn, int mcod);

}  // namespace kelmo
