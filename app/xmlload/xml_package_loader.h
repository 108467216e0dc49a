// The loading of the unpacked XML packages of one population (the home
// region's patients, or the out-of-region patients the fund pays for) into
// the registry database: for each addressee of the sender the person file
// and the main file of the ordinary pair and of the oncology pair, case by
// case, then one xml_files row per insurer entry and one REPORTS row per
// report of the pass.
//
// The packages of the pass are loaded whole or not at all. Every file of
// them (person files, main files, reference files) is read whole and
// checked before the first case is written: well-formed, within the
// bounds of xml_tree.h, with its head. A failure after that takes back
// everything the load wrote for the pass's reports (domain/case_removal.h),
// and the sanctions go to the acts database (in one of its transactions)
// and to the case-entry program only once every case is loaded.
//
// Within the pass a case is loaded whole or not at all: its rows are
// written under a savepoint that is undone when one of them fails. A case
// whose rows the database refuses, whose sheet ids are not distinct numbers,
// whose insurer is unknown or whose patient the person file lacks is left
// out and named in State.XmlLoadErrors (the act's blocking-errors section
// lists them); the load goes on with the next case. A value the load cannot
// keep (a sum that is no amount, a birth date of 1900 or earlier, a person
// key the person file gives twice, an IDCASE an earlier case of the package
// carries) is said through the services' Note.
//
// Every load that ends early raises XmlPackageRefused, after taking back
// what it wrote; its Cause says what ended it:
// - FileRefused: a file that cannot be read or parsed (XmlFileRefused);
// - Stopped: a refusal that makes further reception impossible (an oncology
//   element in a file that is not an oncology file), or a failure while a
//   case's sanctions are gathered or sent; the message is the act's line;
// - Failed: an element that is missing or is not the number or date it must
//   be, a statement outside a case's rows;
// - DatabaseFailed: a database failed under the load, not a patient's data:
//   the registry database's connection was lost, a case's rows could not be
//   taken back after its error (a full disk: the first error is the
//   reason, not the failed rollback's), a commit failed, or the acts
//   database refused the pass's sanctions; the reason is the database's own
//   message, which names it.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

#include "case_rules.h"
#include "domain/domain_codes.h"
#include "domain/money.h"
#include "domain/package_lists.h"
#include "domain/reception_state.h"
#include "domain/run_state.h"
#include "domain/run_user.h"
#include "domain/sank_call.h"
#include "xml_tree.h"

namespace kelmo {

class FbDatabase;
class FbTransaction;

class XmlLoadStopped : public std::runtime_error {
 public:
  explicit XmlLoadStopped(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A pass whose packages were refused and taken back: what ended the load,
// the package (its name) and the file being read, the reason (the message
// of the failure) and the patient being read.
class XmlPackageRefused : public std::runtime_error {
 public:
  enum class Cause { FileRefused, Stopped, Failed, DatabaseFailed };
  XmlPackageRefused(Cause cause, const QString& package, const QString& file, const QString& reason,
                    const QString& patient)
      : std::runtime_error(reason.toStdString()),
        cause(cause),
        Package(package),
        File(file),
        Reason(reason),
        Patient(patient) {}

  // The act's line naming the package and the file, and what it cost.
  QString ActLine() const;
  // The message box's text: the patient the load stopped at (when one), the
  // reason and the act's line.
  QString Message() const;

  Cause cause;
  QString Package;
  QString File;
  QString Reason;
  QString Patient;
};

// What the load is given by the run.
struct XmlLoadInputs {
  // The registry folder, without a trailing separator; the packages are
  // unpacked into its "temp" folder.
  QString RegistryFolder;
  Population Pass = Population::Local;
  // Mode "Принять" (false: "Сформировать").
  bool Receiving = true;
  kelmo::WhoDetail WhoDetail;
  kelmo::PayKind PayKind = PayKind::Oms;
  QString PayKindName;
  // The report month: the year text and the month index (0..11).
  QString YearText;
  int MonthIndex = 0;
  QDate PeriodStart;
  QDate PeriodEnd;
  // The acts database is in use (sanctions are stored there).
  bool ActsEnabled = false;
  // The folder of the institutions' case-entry program; empty when none.
  QString KvillonPath;
  // The receiving computer's name (REPORTS.WHO_PRIN).
  QString ComputerName;
  // How long loaded cases wait to be committed together: a commit ends the
  // transaction the prepared statements live in, so committing after every
  // case would prepare them all again for every case.
  int CommitEveryMs = 1000;
};

// The sanctions of one case for the case-entry program's tables: its IDCASE,
// the first day of the report month and every SANK of the case.
struct CaseEntrySanctions {
  int CaseNumber = 0;
  QDate ReportDate;
  QList<SankCall> Sanctions;
};

struct XmlLoadServices {
  FbDatabase& Db;
  FbTransaction& Tr;
  RunUser& User;
  PackageLists& Lists;
  ReceptionState& State;
  RunState& Run;
  // The sp_set_sank calls of every sanction of the pass, in one transaction
  // of the acts database: all of them or none (set when it is in use).
  std::function<void(const QList<SankCall>&)> ActsSanctions;
  // The case-entry program's tables: REPEAT_UPL cleared for the case and its
  // sanctions of the report month replaced (set when KvillonPath is).
  std::function<void(const CaseEntrySanctions&)> CaseEntry;
  // A line of the act about a value the load could not keep.
  std::function<void(const QString&)> Note;
};

// Loads the pass; returns the report number drawn last (`repn` unchanged
// when the pass has no report). Raises XmlPackageRefused.
int LoadXmlPackage(const XmlLoadInputs& in, const XmlLoadServices& services, int repn);

}  // namespace kelmo
