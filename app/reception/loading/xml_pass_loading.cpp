// The XML road of the reception run.
#include "reception/loading/xml_pass_loading.h"

#include "domain/package_lists.h"
#include "domain/run_state.h"
#include "reception/checks/case_sanctions.h"
#include "reception/loading/case_entry_tables.h"
#include "system/workstation.h"
#include "xmlload/xml_package_loader.h"

namespace kelmo {

// The prefix argument is unnamed and unused. Every input is copied from the run context, except
// the computer name, which is read here.
void LoadXmlPackage(const ReceptionContext& ctx, const QString&, Population population, int& repn) {
  XmlLoadInputs in;
  in.RegistryFolder = ctx.RegistryFolder;
  in.Pass = population;
  in.Receiving = ctx.Receiving;
  in.WhoDetail = ctx.WhoDetail;
  in.PayKind = ctx.PayKind;
  in.PayKindName = ctx.PayKindName;
  in.YearText = ctx.YearText;
  in.MonthIndex = ctx.MonthIndex;
  in.PeriodStart = ctx.PeriodStart;
  in.PeriodEnd = ctx.PeriodEnd;
  in.ActsEnabled = ctx.Acts != nullptr;
  in.ComputerName = ComputerName();
  // The last three service members start empty. Each is set below only when its resource exists:
  // acts sanctions when an acts connection is open, case-entry output when a case-entry path is
  // set.
  XmlLoadServices services{ctx.Db, ctx.Tr, ctx.User(), ThePackageLists(), ctx.State, TheRunState(),
                           {},     {},     {}};
  in.KvillonPath = ctx.KvillonPath;
  if (ctx.Acts != nullptr) {
    ActsConnection& acts = *ctx.Acts;
    // The lambda captures the acts connection by reference, so it depends on ctx.Acts staying
    // alive while the loading runs.
    services.ActsSanctions = [&acts](const QList<SankCall>& calls) { CallSetSankAll(acts, calls); };
  }
  services.Note = [&ctx](const QString& line) { ctx.Act().WriteLine(line); };
  if (!ctx.KvillonPath.isEmpty()) {
    const QString folder = ctx.KvillonPath;
    // The folder is captured by value, so the callback does not depend on ctx.
    services.CaseEntry = [folder](const CaseEntrySanctions& entry) {
      WriteCaseEntrySanctions(folder, entry);
    };
  }
  // The incoming repn is passed in as the starting report number and replaced by the number the
  // loading returns.
  repn = kelmo::LoadXmlPackage(in, services, repn);
}

}  // namespace kelmo
