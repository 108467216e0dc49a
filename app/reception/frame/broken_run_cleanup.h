// The start of every run that receives reports (the reception, the budget
// intake, the reception of a combined report): what earlier runs left when
// they broke (a kill, an error, a server gone away) is removed before anything
// new is loaded, and the user is told (see domain/report_reception.h for what
// counts as left over).
//
// On a workstation that keeps an acts database (`acts` given), the sanctions
// stored there for a leftover report go first (its procedure sp_del_sank); a
// report whose sanctions cannot be removed there (the database unreachable)
// stays for a later run, so that the two databases never disagree about it. (Cases without a report
// row come from runs of earlier versions; the acts database is not asked about them.) Everything
// removed is committed.
//
// The act a removed report names (its run's, REPORTS.FILE_OSH) is ended
// with the line that the run broke and its data were removed
// (EndActOfBrokenRun): an act a killed run left under its temporary name
// then stands under its own; the user is told where it is ("Акт прерванного
// приёма: <path>"), or why it could not be ended.
//
// Errors: DatabaseError of the registry database. The acts database's
// failure is told, not raised.
#pragma once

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

// Removes the sanctions the acts database holds for a report (`mcod` 0: of
// any institution). Raises DatabaseError.
void DeleteReportSanctions(ActsConnection& acts, int repn, int mcod);

}  // namespace kelmo
