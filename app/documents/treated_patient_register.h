// The register of treated patients that every document set of a formation
// ends with (template "sreestr.xlsx"): for every treatment sheet of the
// run's payment kind a copy of the template's six-row block (rows 8 to 13)
// with the patient's identity, the diagnoses, the bed days and the costs;
// three total rows under a case of several sheets; the register's totals
// with the line for children. The local and closing registers list all
// cases of the local reports in name order; the out-of-region register
// writes one workbook per out-of-region report, its cases grouped by insurer
// (the template's rows 5 to 13 copied for every further insurer) with a
// total per insurer.
//
// Written: "Sreestr<N>.xlsx" in the registry folder, or in a package run
// "temp/Sreestr(<word>).xlsx"; the out-of-region workbooks
// "temp/Иногородние/Sreestri<T>(<word>).xlsx" by the report's in-patient
// type T (a second report of the same type adds "_<report number>"), their
// names put into the package files. A register whose full cost is not above
// zero is not saved. An empty template folder writes nothing; a missing
// template stops a local or closing set (RegisterTemplateMissing) and skips
// the out-of-region register, as does an empty out-of-region report list.
//
// An insurer's register (RegisterVariant::Insurer) writes one workbook per
// report of the list, headed by the report's in-patient type: the insurer's
// name in A4 (bold), its cases with MCOD in name order, the three total
// rows (no line for children) and the footer. Saved into the document folder
// as "Sreestr<T>(<word>)_<short name>.xlsx" in a package run, otherwise
// "Sreestr<N>.xlsx" (a second report of a type adds "_<report number>"),
// when its main cost is above zero; an earlier file of the names goes first.
// Its missing template skips it without a message.
//
// Amounts are exact (Money) from the database to the cell, shown in their
// shortest text (1200.75, 0.1, 60).
//
// Cost: one statement for the cases, which walks the index of names rather
// than sorting (an out-of-region or insurer's register, for each insurer,
// the index of reports, policy codes and names over that insurer's cases
// alone), read a few hundred rows ahead of the cells on two threads of its
// own, one fetching, the other making every text and figure of the blocks
// (treated_patient_blocks.h); the count of cases for the progress; the line
// for children summed in the walk when a count of the sheets it adds up
// shows that the walk met them all, else read by a statement of its own.
// The workbook keeps in memory only the rows still being written, the
// finished ones go to a temporary file. Each out-of-region report is
// written in a spreadsheet session of its own.
#pragma once

#include <QStringList>
#include <memory>

#include "register_common.h"

namespace kelmo {

// Returns the files saved, in the order written.
QStringList WriteTreatedPatientRegister(const RegisterInputs& in, RegisterVariant variant);
// The register of a document set of the run.
QStringList WriteTreatedPatientRegister(DocumentRun& run, DocumentSet set);

// A local or closing register made ahead of its turn: its statements and
// cells on a thread of its own, over a connection of its own to the run's
// database and in a spreadsheet session of its own, while the set writes the
// documents before it, which need the engine as much as the register does.
// At its turn, Finish shows what WriteTreatedPatientRegister shows, in the
// same order (the phase, the earlier file removed, the phase with its count
// of cases, a step a case), saves the same file and raises the same errors.
// Destroyed before its turn (the set stopped), it stops the thread and
// leaves no file.
//
// The connection of its own sees what is committed when it starts: the
// caller commits the run's transaction before (the set itself writes nothing
// into the database). Finish runs once, on the caller's thread.
class TreatedPatientRegisterAhead {
 public:
  TreatedPatientRegisterAhead(DocumentRun& run, DocumentSet set);
  TreatedPatientRegisterAhead(const RegisterInputs& in, RegisterVariant variant);
  ~TreatedPatientRegisterAhead();
  TreatedPatientRegisterAhead(const TreatedPatientRegisterAhead&) = delete;
  TreatedPatientRegisterAhead& operator=(const TreatedPatientRegisterAhead&) = delete;

  // Returns the files saved.
  QStringList Finish();

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

}  // namespace kelmo
