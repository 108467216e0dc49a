// The reception button's budget branch.
#include "budget_button.h"

#include "domain/holiday_calendar.h"
#include "domain/run_state.h"
#include "reception/frame/reception_button.h"
#include "shell/main_window.h"
#include "shell/window_run_user.h"

namespace kelmo {

// Reads the main window's current choices once, so the run works from this snapshot even if the
// window changes later. Receiving is true only when the first item of rgps is chosen, and StacType
// is the 1-based position in rgStac (index 0 gives type 1).
BudgetInputs ReadBudgetInputs(TfmKelmo& w, const QString& registryFolder) {
  const RunState& run = TheRunState();
  BudgetInputs in;
  in.RegistryFolder = registryFolder;
  in.Receiving = w.rgps->itemIndex() == 0;
  in.StacType = w.rgStac->itemIndex() + 1;
  in.PeriodStart = w.PeriodStart;
  in.PeriodEnd = w.PeriodEnd;
  in.ReceptionDate = w.deDKelmo->DateValue();
  auto field = [&](const char* name) {
    return w.ibqLPU.FieldByName(QString::fromLatin1(name)).toString();
  };
  in.Lpu.Id = w.ibqLPU.FieldByName(QStringLiteral("ID")).toInt();
  // Only the InstitutionRequisites base part of Lpu is assigned here; Name, Urov and Gs are filled
  // from the same query afterwards.
  static_cast<InstitutionRequisites&>(in.Lpu) = ReadInstitutionRequisites(w.ibqLPU);
  in.Lpu.Name = field("NAME");
  in.Lpu.Urov = field("UROV");
  in.Lpu.Gs = field("GS");
  in.DatabaseName = w.ibdb.databaseName();
  in.FolderButtonEnabled = w.bbGoDir->isEnabled();
  in.TemplateFolder = run.ExcelPath;
  in.ReportFooter = run.ReportFooter;
  in.MinimiseDuringRun = w.cbWind->isChecked();
  return in;
}

void RunBudgetIntake(const ReceptionForms& forms, const QString& registryFolder,
                     ActsConnection* acts) {
  TfmKelmo& w = forms.fmKelmo;
  // The holiday calendar reads through the window's own database and transaction, the same ones
  // the services use.
  RegistryHolidayCalendar calendar(w.ibdb, &w.ibtr);
  // The viewer of the budget intake never offers the combined act.
  WindowRunUser user(&w, forms.fmPrgs, forms.fmUnCorr, {});
  // The services hold references to the locals above, which stay alive because IntakeBudgetReport
  // runs to completion inside this call.
  BudgetServices svc{w.ibdb, w.ibtr, calendar, user, forms.Now, acts};
  const BudgetOutcome out = IntakeBudgetReport(ReadBudgetInputs(w, registryFolder), svc);
  // Reached only when the intake returns normally; an exception leaves the run state's
  // ProtocolPath as it was.
  TheRunState().ProtocolPath = out.ProtocolPath;
}

}  // namespace kelmo
