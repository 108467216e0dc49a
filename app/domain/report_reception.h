// Whether a report row counts as received, and what broken runs left.
//
// A run (a reception, a budget intake, the reception of a combined report)
// writes its report rows with REPORTS.RECEPTION_RUN set to its connection to
// the registry database (kReceivingByThisRun in the insert) and empties the
// column of every report of its connection when it has ended
// (MarkReportsReceived). A report row that still names a connection when that
// connection is gone (the process was killed, the server went away) or that
// names this connection outside a run (the run broke on an error) is what a
// broken run left; so are cases whose report number has no report row at all
// (what runs of earlier versions left). The next run finds them
// (FindBrokenRunLeftovers) and removes them with everything loaded for them
// (RemoveBrokenRunLeftovers). A row without a value in the column counts as
// received, whoever wrote it and whenever.
//
// Another workstation's run in progress is never touched: its connection is
// alive (the database's monitoring tables show it to a user of the same
// name, as the program's workstations share one).
//
// Errors: DatabaseError from the statements. Nothing here commits.
#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace kelmo {

class FbDatabase;
class FbTransaction;

// The value of RECEPTION_RUN in a report row's insert, as SQL.
inline constexpr const char kReceivingByThisRun[] = "current_connection";

// The same value for an insert that takes its values as parameters.
qint64 ThisConnection(FbDatabase& db, FbTransaction& tr);

// Marks every report this connection's run wrote as received.
void MarkReportsReceived(FbDatabase& db, FbTransaction& tr);

// Names `act` as the act of every report this connection's run wrote
// (REPORTS.FILE_OSH): where the act went when it took its name, or moved.
void NameRunActInReports(FbDatabase& db, FbTransaction& tr, const QString& act);

// One report row a broken run left.
struct LeftoverReport {
  int Repn = 0;
  int Lpu = 0;
  int Mcod = 0;
  QDate DateBeg;
  QDate DateEnd;
  int TipStac = 0;
  bool OutOfRegion = false;
  int Cases = 0;
  // The run's act as the row names it (REPORTS.FILE_OSH), trimmed.
  QString Act;
  // Where its formation moved its packages, when it got that far
  // (REPORTS.PACKAGE_FOLDER).
  QString PackageFolder;
};

struct BrokenRunLeftovers {
  QList<LeftoverReport> Reports;
  // Report numbers that cases carry without a report row, and their cases.
  QList<int> OrphanNumbers;
  int OrphanCases = 0;

  bool IsEmpty() const { return Reports.isEmpty() && OrphanNumbers.isEmpty(); }
  // Every report number to remove.
  QList<int> Numbers() const;
};

BrokenRunLeftovers FindBrokenRunLeftovers(FbDatabase& db, FbTransaction& tr);

// Removes the reports' cases with everything loaded for them, then their
// package rows (XML_FILES) and report rows.
void RemoveReports(FbDatabase& db, FbTransaction& tr, const QList<int>& reports);

// The same for what broken runs left.
void RemoveBrokenRunLeftovers(FbDatabase& db, FbTransaction& tr,
                              const BrokenRunLeftovers& leftovers);

// What the user is told, one line per report: "Удалены данные прерванного
// приёма: отчёт <repn> (ЛПУ <mcod>, <dd.MM.yyyy>-<dd.MM.yyyy>, тип стационара
// <t>, местные|иногородние), случаев: <n>", and for cases without a report
// row "Удалены случаи без отчёта (номера отчётов <list>): <n>".
QStringList DescribeBrokenRunLeftovers(const BrokenRunLeftovers& leftovers);

// The acts the reports name, each with its reports, in the reports' order.
QList<QPair<QString, QList<int>>> ActsOfLeftoverReports(const QList<LeftoverReport>& reports);

// The last line of the act of a broken run whose data the clean-up removed:
// "Работа прервана: приём не закончен, его данные удалены при следующем
// приёме (отчёт <n>[, <n>...])".
QString BrokenActLine(const QList<int>& reports);

}  // namespace kelmo
