// The upload button's click (see upload_all_button.h).
#include "reception/fund/upload_all_button.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include "domain/report_period.h"
#include "domain/run_state.h"
#include "shell/data_file_dialog.h"
#include "shell/data_module.h"
#include "shell/error_box.h"
#include "shell/main_window.h"
#include "shell/package_identification.h"
#include "shell/registry_package_database.h"
#include "shell/window_run_user.h"

namespace kelmo {

// The institution's LPU row with its mcod; the left join keeps the row when lpu_mcod has no line
// for it, and :id takes the formation's institution.
const QStringList kUploadLpuSql = {
    QStringLiteral("select lpu.*, lm.mcod from LPU"),
    QStringLiteral("left join lpu_mcod lm on lm.lpu_id=lpu.id"),
    QStringLiteral("where lpu.id=:id"),
};

namespace {

// The payment list shows the kind without running its change handler.
void ShowPayKind(TfmKelmo& w, PayKind kind) {
  // The blocker holds back cbVidOp's signals until it leaves scope, so setting the index does not
  // run the list's change handler.
  const QSignalBlocker blocker(w.cbVidOp);
  w.cbVidOp->setCurrentIndex(ListIndexOf(kind));
}

}  // namespace

UploadAllInputs ReadUploadAllInputs(TfmKelmo& w) {
  UploadAllInputs in;
  in.MarkedLpus = w.MarkedLpus.Items();
  in.MonthIndex = w.cbMonth->currentIndex();
  in.Year = w.seYear->ValueAsInteger();
  // A window without SettingsIni reads kelmo.ini of the current directory; fallback lives through
  // the whole call, so the reference ini stays valid.
  const IniFile fallback(QDir::current().filePath(QStringLiteral("kelmo.ini")));
  const IniFile& ini = w.SettingsIni ? *w.SettingsIni : fallback;
  const UploadFolders folders = ReadUploadFolders(ini);
  in.WorkFolder = folders.WorkFolder;
  in.UploadRoot = folders.UploadRoot;
  // CheckWorkFolder refuses a work folder that is, or holds, the ini file's folder or the
  // ReadRepPath folder.
  in.KeptFolders = {QFileInfo(ini.path()).absolutePath(), ReadRepPath(ini, w.BuiltInRepPath())};
  return in;
}

bool FormThroughWindow(const ReceptionButton& button, RunUser& user, const UploadFormation& f) {
  TfmKelmo& w = button.Forms.fmKelmo;
  TDM& dm = button.DM;
  ReceptionState& state = TheReceptionState();
  ShowPayKind(w, f.Kind);
  // Item 1 is selected and rgpsClick is called by hand, since the window must be in form mode
  // before the identification runs.
  w.rgps->setItemIndex(1);
  rgpsClick(w);
  w.dlb->setDirectory(f.WorkFolder);

  IdentificationInput input;
  input.Folder = f.WorkFolder;
  input.WhoDetail = w.WhoDetail;
  input.Mode = RegistryMode::Form;
  input.Year = f.Year;
  input.Month = f.MonthIndex + 1;
  input.CurrentLpu = f.LpuId;
  input.PayListKind = f.Kind;
  RegistryPackageDatabase database(w.ibdb, &w.ibtr);
  TF_XML_load dialog(&w);
  PackageIdentification identification(database, dialog, &w);
  // A true result from IdentifyPackages stops the formation: nothing is formed, and the outcome
  // stays NotFormed.
  if (identification.IdentifyPackages(input, 1, state.XmlPackageMode, state.PackageConfirmed))
    return false;
  state.RegistrySource =
      state.XmlPackageMode ? RegistrySourceKind::XmlPackage : RegistrySourceKind::DbfFolder;
  // The central segment is connected only for a package run, when it has a database name and is
  // not yet connected.
  if (state.XmlPackageMode && !dm.CS_base.databaseName().isEmpty() && !dm.CS_base.Connected())
    dm.ConnectCS();

  // The run is the marked institution's, whichever row the grid shows.
  const ReportPeriod period =
      ComputeReportPeriod(f.MonthIndex + 1, QString::number(f.Year), f.Kind, f.LpuId);
  // The period is written into the window before ReadReceptionInputs reads it.
  w.PeriodStart = period.start;
  w.PeriodEnd = period.end;
  ReceptionInputs inputs = ReadReceptionInputs(w, f.WorkFolder);
  inputs.MonthIndex = f.MonthIndex;
  inputs.YearText = QString::number(f.Year);
  FbQuery lpu(w.ibdb, &w.ibtr);
  lpu.setSql(kUploadLpuSql);
  lpu.setParam(QStringLiteral("id"), f.LpuId);
  lpu.Open();
  // With no row for the id, the institution fields keep what ReadReceptionInputs read from the
  // window; LpuId is set either way.
  if (lpu.RecordCount() > 0) ReadInstitution(inputs, lpu);
  inputs.LpuId = f.LpuId;
  inputs.InOmsDomain = dm.InOmsDomain();
  inputs.KvillonPath = dm.KvillonPath;
  // The acts connection con1 is passed only when AktEnabled; otherwise the run gets null.
  ReceiveRegistry(inputs, ReceptionServices{w.ibdb, w.ibtr, user, button.Forms.Now,
                                            dm.AktEnabled ? &dm.con1 : nullptr, &dm.CS_base});
  return true;
}

UploadAllServices WindowUploadServices(const ReceptionButton& button, RunUser& user) {
  TfmKelmo& w = button.Forms.fmKelmo;
  TDM& dm = button.DM;
  // The lambdas below capture dm, button and user by reference, so they must outlive sv; in
  // btnUPLClick they do, since UploadAll returns inside RunGuarded.
  UploadAllServices sv{w.ibdb, w.ibtr, user};
  sv.ConnectActs = [&dm] { return ConnectActsDatabase(dm); };
  sv.DisconnectActs = [&dm] {
    if (dm.con1.Connected()) dm.con1.Close();
  };
  sv.Form = [&button, &user](const UploadFormation& f) {
    return FormThroughWindow(button, user, f);
  };
  return sv;
}

void btnUPLClick(const ReceptionButton& button) {
  TfmKelmo& w = button.Forms.fmKelmo;
  RunControlsDisabled disabled(w);
  WindowRunUser user(&w, button.Forms.fmPrgs, button.Forms.fmUnCorr,
                     [&w] { return w.obKelmo->isVisible(); });
  // The outcomes are dropped here; the upload itself tells the user of every package not copied.
  RunGuarded([&] { UploadAll(ReadUploadAllInputs(w), WindowUploadServices(button, user)); });
  // The payment list stays on the last kind tried.
  ShowPayKind(w, TheRunState().PayKind);
}

}  // namespace kelmo
