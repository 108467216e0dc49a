// The reception run's frame: the start, the act, the order of the phases,
// the two passes, the stops and the end of the run.
#include "reception/frame/reception_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "documents/document_workbook.h"
#include "domain/act_file.h"
#include "domain/common.h"
#include "domain/folder_archive.h"
#include "domain/package_files.h"
#include "domain/package_lists.h"
#include "domain/report_reception.h"
#include "domain/run_state.h"
#include "domain/run_versions.h"
#include "firebird/fb_query.h"
#include "firebird/index_statistics.h"
#include "reception/checks/rule_checks.h"
#include "reception/checks/tolerated_errors.h"
#include "reception/formation/document_sets.h"
#include "reception/formation/empty_result_codes.h"
#include "reception/formation/insurer_split.h"
#include "reception/formation/package_folder_record.h"
#include "reception/frame/broken_run_cleanup.h"
#include "reception/frame/reception_context.h"
#include "reception/loading/dbf_loading.h"
#include "reception/loading/xml_pass_loading.h"
#include "reception/preliminary/preliminary_checks.h"
#include "reception/preliminary/reception_checks.h"
#include "reception/preliminary/registry_inputs.h"
#include "reception/sums/act_summary.h"
#include "reception/sums/pass_costs.h"
#include "reception/sums/sum_differences.h"
#include "shell/error_box.h"
#include "xmlload/xml_package_loader.h"

namespace kelmo {

QString LongTimeText(const QTime& time) {
  return time.toString(QStringLiteral("H:mm:ss"));
}

QString ReceptionTimeTextOf(const QString& longTime) {
  if (longTime.size() == 8) return longTime.mid(0, 2) + longTime.mid(3, 2);
  return QStringLiteral("0") + longTime.mid(0, 1) + longTime.mid(2, 2);
}

QStringList StopBlock(const QStringList& reasons) {
  return QStringList{QString()} + reasons +
         QStringList{QString(), StopSeparator(), QString(), QStringLiteral("Подпись экономиста:")};
}

QString CopyActOutOfTemp(const QString& tempAct, const QString& folder, const QString& shortName) {
  try {
    return MoveActToFreeName(tempAct, QDir(folder).filePath(shortName));
  } catch (const ActFileError&) {
    return QString();
  }
}

namespace {

const QString kFilesMissingOfRegistry = QStringLiteral(
    "Дальнейший формирование/прием отчета не возможен, в связи с тем, что не найдены все "
    "необходимые файлы.");
const QString kFilesMissingOfReception = QStringLiteral(
    "Дальнейший прием отчета не возможен, в связи с тем, что не найдены все необходимые файлы.");
const QString kStructureReason =
    QStringLiteral("Формирование и прием отчета не возможен, в связи с тем, что не верная");

// A stop of the run, with what its closing does.
struct Stopped {
  ReceptionStop stop;
  QStringList lines;  // written by the frame before the act is closed
  bool banner = true;
  bool viewer = true;
  bool restore = true;
};

ReceptionStop DocumentStopOf(DocumentStopKind kind) {
  switch (kind) {
    case DocumentStopKind::ExcelUnavailable:
      return ReceptionStop::ExcelUnavailable;
    case DocumentStopKind::TemplateMissing:
      return ReceptionStop::TemplateMissing;
    case DocumentStopKind::TemplateFolderMissing:
      return ReceptionStop::TemplateFolderMissing;
  }
  return ReceptionStop::Error;
}

class ReceptionRun {
 public:
  ReceptionRun(const ReceptionInputs& inputs, const ReceptionServices& services)
      : services_(services),
        user_(services.User),
        state_(TheReceptionState()),
        ctx_(state_, services.Db, services.Tr, inputs, &services.User) {
    ctx_.Acts = services.Acts;
    ctx_.Central = services.Central;
  }

  void Execute();

 private:
  QDateTime Now() const { return services_.Now ? services_.Now() : QDateTime::currentDateTime(); }
  // The run's body; returns the stop it ended at, nothing when it ran
  // through.
  std::optional<Stopped> Body();
  void CreateAct();
  std::optional<Stopped> Preliminary();
  std::optional<Stopped> OpenPass(Population population);
  std::optional<Stopped> WorkbookStop(const WorkbookCheckResult& result, Population population);
  void ClosePass(Population population);
  void Minimise();
  void RestoreWindow();
  void ShowViewer();
  void WriteBanner();
  void Finish(const Stopped& stopped);
  void EndOfRun();
  void CopyPackageAct();
  // The act took its name (or moved): the viewer and the run's report rows
  // name it where it is; the rows are told even when the viewer had it
  // already with `always` (a folder that moved with the act). Quiet when
  // the database fails with `quietly`.
  void FollowAct(const QString& path, bool quietly = false, bool always = false);
  // A reception leaves nothing of the packages in "temp", however it ends.
  void ClearTemp();
  // A formation from DBF tables puts the registry's tables, the documents,
  // the act and the split-report folder away in the payment kind's folder
  // (after the split, whose insurer copies it takes).
  void ArchiveReceivedFiles();
  // Commits what the run wrote; after an error the commit is attempted and
  // its own failure does not hide the error.
  void CommitRun(bool quietly);
  // The act of a run an error ended says so: its last lines give the reason,
  // also when the act was already closed with its summary. Quiet: the error
  // that ended the run is what the caller reports.
  void EndBrokenAct(const std::exception& error);

  const ReceptionServices& services_;
  RunUser& user_;
  ReceptionState& state_;
  ReceptionContext ctx_;
  std::unique_ptr<workbook::ExcelApplication> excel_;
  std::unique_ptr<QTemporaryDir> workCopy_;
  PassSelection selection_;
  bool bannerWritten_ = false;
  // This run made its act (the act's name may be an earlier run's until then).
  bool actCreated_ = false;
};

void ReceptionRun::Minimise() {
  if (ctx_.MinimiseDuringRun) user_.MinimiseWindow();
}

void ReceptionRun::RestoreWindow() {
  user_.RestoreWindow();
}

void ReceptionRun::ShowViewer() {
  user_.Beep();
  user_.ShowProtocol(false);
}

void ReceptionRun::WriteBanner() {
  const RunState& run = TheRunState();
  WriteVersionBanner(state_.Act.FileName(), 1, run.CurrentExprVer, run.PackageExprVer,
                     ctx_.Receiving);
}

void ReceptionRun::CreateAct() {
  const QDateTime now = Now();
  const QString longTime = LongTimeText(now.time());
  const QString dateText = ShortDateText(ctx_.ReceptionDate);
  state_.ReportNumber = {};
  state_.ReceptionTimeText = ReceptionTimeTextOf(longTime);
  const QString dayMonth = dateText.mid(0, 2) + dateText.mid(3, 2);
  state_.ActShortName = ThePackageLists().PayFolderWord + QLatin1Char('_') + dayMonth +
                        QLatin1Char('_') + state_.ReceptionTimeText + QStringLiteral(".txt");
  QString actName;
  if (state_.XmlPackageMode) {
    const QString temp = QDir(ctx_.RegistryFolder).filePath(QStringLiteral("temp"));
    QDir().mkpath(temp);
    actName = QDir(temp).filePath(state_.ActShortName);
  } else {
    actName = QDir(ctx_.RegistryFolder)
                  .filePath(ActPrefix(ctx_.StacType) + dayMonth + QLatin1Char('_') +
                            state_.ReceptionTimeText + QStringLiteral(".txt"));
  }
  TheRunState().ProtocolPath = actName;
  state_.DayUnitText = DayUnitTextOf(ctx_.StacType);
  ActFile& act = state_.Act;
  // Another act of the minute keeps its name: this one takes a free one,
  // which its report rows name.
  act.Create(actName);
  TheRunState().ProtocolPath = act.FileName();
  actCreated_ = true;
  act.WriteLines(
      {QStringLiteral("Акт первичного технологического контроля"), QString(),
       QStringLiteral("ЛПУ: ") + TrimText(ctx_.LpuFullName) + QLatin1Char('.'),
       QStringLiteral("Вид оплаты: ") + ctx_.PayKindName,
       QStringLiteral("Отчет за период с ") + ShortDateText(ctx_.PeriodStart) +
           QStringLiteral(" по ") + ShortDateText(ctx_.PeriodEnd) + QLatin1Char('.'),
       StacTypeLine(ctx_.StacType),
       QStringLiteral("Дата приема: ") + dateText + QStringLiteral(". Время приема: ") + longTime,
       QString(), QStringLiteral("База данных: ") + ctx_.DatabaseName, QString()});
}

std::optional<Stopped> ReceptionRun::Preliminary() {
  CheckLicensedProfiles(ctx_);
  if (state_.XmlPackageMode) return std::nullopt;
  // The checks and the fix-ups work on a copy: the institution's folder may
  // hold its only copy of the registry, and a stopped run must leave it as
  // it was handed in.
  workCopy_ =
      std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kelmo-dbf-XXXXXX")));
  if (!workCopy_->isValid())
    throw std::runtime_error("Не удалось создать рабочую папку для таблиц реестра");
  ctx_.WorkFolder = workCopy_->path();
  // Nothing that is no regular file under a name the run reads: such a name
  // would keep an open waiting, or read as a missing file, later in the run.
  RefuseSpecialRegistryInputs(ctx_.RegistryFolder);
  CopyDbfTables(ctx_.RegistryFolder, ctx_.WorkFolder);
  switch (const ReceptionStop stop = CheckDbfRegistry(ctx_)) {
    case ReceptionStop::None:
      return std::nullopt;
    case ReceptionStop::FilesMissing:
      return Stopped{stop, StopBlock({kFilesMissingOfRegistry})};
    case ReceptionStop::MtlStructure:
      return Stopped{stop,
                     StopBlock({kStructureReason, QStringLiteral("структура файла mtl.dbf")})};
    case ReceptionStop::StacionStructure:
      return Stopped{stop,
                     StopBlock({kStructureReason, QStringLiteral("структура файла stacion.dbf")})};
    case ReceptionStop::PaymentKindMissing:
      return Stopped{stop, {}};
    case ReceptionStop::RegisterMissing:
      return Stopped{stop, StopBlock({kFilesMissingOfReception})};
    case ReceptionStop::Identification:
      return Stopped{stop, {}, false, true, false};
    default:
      return Stopped{stop, {}};
  }
}

std::optional<Stopped> ReceptionRun::WorkbookStop(const WorkbookCheckResult& result,
                                                  Population population) {
  const bool local = population == Population::Local;
  switch (result.Outcome) {
    case WorkbookOutcome::Passed:
      return std::nullopt;
    case WorkbookOutcome::FilesMissing:
      return Stopped{
          local ? ReceptionStop::LocalWorkbookMissing : ReceptionStop::OutOfRegionWorkbookMissing,
          StopBlock({kFilesMissingOfReception})};
    case WorkbookOutcome::RegisterLayout:
      return Stopped{ReceptionStop::RegisterLayout,
                     {QStringLiteral("Неверный формат файла реестра sreestr%1.xls")
                          .arg(Number(ctx_.StacType)) +
                      QStringLiteral("! Дальнейший прием невозможен.")},
                     false};
    case WorkbookOutcome::InvoiceLayout:
      return Stopped{local ? ReceptionStop::InvoiceLayout : ReceptionStop::OutOfRegionInvoiceLayout,
                     {QStringLiteral("Неверный формат файла счет-фактуры ") + result.FailingName +
                      QStringLiteral("! Дальнейший прием невозможен.")},
                     false};
  }
  return std::nullopt;
}

// Opening a pass and its loading; the three roads.
std::optional<Stopped> ReceptionRun::OpenPass(Population population) {
  const bool local = population == Population::Local;
  if (state_.XmlPackageMode && !ctx_.Receiving && ctx_.WhoDetail.IsFundOrInsurer()) {
    // The fund and the insurers form from the reports already loaded.
    Minimise();
    user_.ShowProgress();
    return std::nullopt;
  }
  // A registry that came as DBF tables loads both passes from them, although
  // the run treats it as a package once its local pass is checked.
  if (state_.XmlPackageMode && !state_.DbfRegistry) {
    Minimise();
    state_.PassHasData = false;
    int repn = 0;
    try {
      LoadXmlPackage(ctx_, QStringLiteral("LM"), population, repn);
    } catch (const XmlPackageRefused& refused) {
      // Nothing of the pass's packages stays loaded; the act names the
      // package, the file and the reason.
      const ReceptionStop stop = local ? ReceptionStop::XmlLocal : ReceptionStop::XmlOutOfRegion;
      switch (refused.cause) {
        case XmlPackageRefused::Cause::Stopped:
          // A refusal that makes further reception impossible.
          return Stopped{stop, {QString(), refused.ActLine(), refused.Reason}};
        case XmlPackageRefused::Cause::FileRefused:
          user_.Message(QString(), refused.Reason, RunMessageIcon::Error);
          return Stopped{stop, {QString(), refused.ActLine(), refused.Reason}};
        case XmlPackageRefused::Cause::DatabaseFailed: {
          // No patient is at fault: the database's own message names it and
          // the cause.
          const QString text =
              QStringLiteral("Загрузка XML прервана ошибкой базы данных: ") + refused.Reason;
          user_.Message(QString(), text, RunMessageIcon::Error);
          return Stopped{stop, {QString(), refused.ActLine(), text}, false, false, false};
        }
        case XmlPackageRefused::Cause::Failed:
          // The box names the package and the file as the act does: a
          // package's head fails before any patient is read.
          user_.Message(QString(), refused.Message(), RunMessageIcon::None);
          // The act says where the load stopped as well: the message box
          // goes, the act stays.
          return Stopped{stop,
                         {QString(), refused.ActLine(),
                          QStringLiteral("Ошибка при загрузке XML на пациенте ") + refused.Patient +
                              QStringLiteral(": ") + refused.Reason},
                         false,
                         false,
                         false};
      }
    }
    state_.CurrentReportNumber = repn;
    state_.ReportNumber[population] = repn;
    return std::nullopt;
  }
  state_.PassHasData = false;
  selection_ = SelectPassCases(ctx_, population);
  if (!selection_.HasCases()) return std::nullopt;
  state_.PassHasData = true;
  if (ctx_.Receiving) {
    // The workbooks are read in the spreadsheet application of the run.
    ctx_.Excel = excel_.get();
    const WorkbookCheckResult result =
        local ? CheckLocalWorkbooks(ctx_) : CheckOutOfRegionWorkbooks(ctx_);
    if (auto stopped = WorkbookStop(result, population)) return stopped;
  }
  Minimise();
  ctx_.BeginPhase(local ? QStringLiteral("Загрузка данных (мест.)...")
                        : QStringLiteral("Загрузка данных (иног.)..."),
                  selection_.qStacion->RecordCount());
  LoadDbfPass(ctx_, population, selection_);
  return std::nullopt;
}

void ReceptionRun::ClosePass(Population population) {
  state_.Pass[population].CalcTotal = RoundedHalfUp(state_.CalcSum);
  FbQuery up_rep(ctx_.Db, &ctx_.Tr);
  up_rep.setSql(QStringLiteral("execute procedure up_reports(:repn)"));
  for (const rRepn& report : ThePackageLists().ReportLists[population]) {
    up_rep.setParam(QStringLiteral("repn"), report.Repn);
    up_rep.ExecSQL();
  }
  state_.ZeroPassTotals();
  // The pass's costs and report sums are kept whatever the rest of the run
  // does.
  ctx_.Tr.Commit();
}

std::optional<Stopped> ReceptionRun::Body() {
  // The start: the log, the cost statement and the sums.
  RunState& run = TheRunState();
  run.Log.AddLine(QStringLiteral("Запуск работы Kelmo_Ob"), true);
  state_.UpMtlStatement = CostUpdateStatement(ctx_.YearText);
  state_.ZeroRunTotals();
  // The report numbers that each pass's costs start with belong to this run:
  // the local documents never take a number an earlier run left.
  state_.ReportNumberCopy = {};
  state_.DbfRegistry = !state_.XmlPackageMode;
  // A reception reads the institution's workbooks in a spreadsheet application.
  if (ctx_.Receiving) {
    try {
      excel_ = std::make_unique<workbook::ExcelApplication>();
    } catch (const std::exception&) {
      throw std::runtime_error("Не найден Excel!");
    }
  }
  // What broken runs left goes before anything new is loaded, and before
  // this run's act is begun: a broken run's act of the same name is ended
  // first. The act keeps what the user was told (also when the reception
  // button cleaned up ahead of the run).
  QStringList removed;
  try {
    removed = CleanUpBrokenRunsAtStart(ctx_.Db, ctx_.Tr, ctx_.Acts, user_);
  } catch (const std::exception&) {
    // The act is begun all the same, to say why the run ended; the versions
    // its banner gives are what the database still answers, and the
    // clean-up's error is the one the run ends with.
    CreateAct();
    try {
      StartRunVersions(run, ctx_.Db, ctx_.Tr);
    } catch (const std::exception&) {
    }
    throw;
  }
  // The act and its head; then this run's versions, which its banner gives.
  CreateAct();
  StartRunVersions(run, ctx_.Db, ctx_.Tr);
  if (!removed.isEmpty()) state_.Act.WriteLines(removed + QStringList{QString()});
  // The packages the identification refused, and why: the act stands for
  // the message boxes, which go.
  if (const QStringList& refused = ThePackageLists().Refusals; !refused.isEmpty())
    state_.Act.WriteLines(refused + QStringList{QString()});
  // The run's statements are planned with what the database holds now, so
  // that the earlier months stay out of the joins over this run's reports.
  RecountIndexStatistics(ctx_.Db);
  // The checks before any pass.
  if (auto stopped = Preliminary()) return stopped;

  for (const Population population : kPopulations) {
    const bool local = population == Population::Local;
    // Opening the pass and its loading.
    state_.ZeroPassTotals();
    if (auto stopped = OpenPass(population)) return stopped;
    // After the loading.
    if (state_.XmlPackageMode && !ctx_.Receiving && ctx_.WhoDetail.IsFundOrInsurer())
      state_.PassHasData = ThePackageLists().ReportCount(population) > 0;
    if (state_.PassHasData) {
      ctx_.Tr.Commit();
      if (state_.DbfRegistry) FinishDbfPassLoading(ctx_, population);
      if (state_.RegistrySource != RegistrySourceKind::XmlPackage) state_.XmlPackageMode = false;
      // Checks, tolerated errors and costs.
      if (ctx_.WhoDetail.IsInstitution() || ctx_.Receiving) {
        const std::unique_ptr<CheckRowSpool> checkRows = RunRuleChecks(ctx_, population);
        RunToleratedErrors(ctx_, population, checkRows.get());
      }
      // What the packages will carry is known once the checks have removed
      // the cases they refuse.
      if (!ctx_.Receiving) NoteResultCodesLeftEmpty(ctx_, population);
      if (ctx_.Receiving && excel_) excel_->CloseAll();
      if (!local || (ctx_.Receiving && state_.RegistrySource == RegistrySourceKind::XmlFromDbf))
        state_.XmlPackageMode = true;
      ctx_.Tr.Commit();
      CalculatePassCosts(ctx_, population);
      // The local documents of a formation.
      if (local && !ctx_.Receiving) WriteDocumentSet(ctx_, DocumentSet::Local);
    } else if (!local) {
      state_.XmlPackageMode = true;
      CompareOutOfRegionSums(ctx_);
    }
    // A formation writes the out-of-region documents even without
    // out-of-region cases, then the closing set.
    if (!local && !ctx_.Receiving) {
      WriteOutOfRegionAndClosingSets(ctx_);
    }
    // Closing the pass.
    ClosePass(population);
  }
  // A formation's act counts as whole only once its split by insurer has
  // ended (EndOfRun): until then a kill or an error must not leave it
  // reading as a finished formation.
  if (!ctx_.Receiving) state_.Act.HoldName();
  WriteActSummary(ctx_);
  return std::nullopt;
}

void ReceptionRun::Finish(const Stopped& stopped) {
  state_.LastStop = stopped.stop;
  if (stopped.restore) RestoreWindow();
  if (state_.Act.IsOpen()) {
    state_.Act.WriteLines(stopped.lines);
    state_.Act.Close();
  } else {
    // Stopped in the split: the summary is followed by why.
    state_.Act.Publish(TheRunState().ProtocolPath, stopped.lines);
  }
  FollowAct(state_.Act.FileName());
  if (stopped.banner && !bannerWritten_) {
    bannerWritten_ = true;
    WriteBanner();
  }
  if (stopped.viewer) ShowViewer();
}

void ReceptionRun::CopyPackageAct() {
  // Only an act made in "temp" (a run that started on a package) moves.
  if (!ctx_.Receiving || !state_.XmlPackageMode || state_.DbfRegistry ||
      state_.Act.FileName().isEmpty())
    return;
  const QString copy =
      CopyActOutOfTemp(state_.Act.FileName(), ctx_.RegistryFolder, state_.ActShortName);
  if (!copy.isEmpty()) FollowAct(copy, true);
}

void ReceptionRun::FollowAct(const QString& path, bool quietly, bool always) {
  RunState& run = TheRunState();
  if (path.isEmpty() || (path == run.ProtocolPath && !always)) return;
  run.ProtocolPath = path;
  try {
    NameRunActInReports(ctx_.Db, ctx_.Tr, path);
  } catch (const std::exception&) {
    if (!quietly) throw;
  }
}

void ReceptionRun::ClearTemp() {
  if (ctx_.Receiving) ClearReceptionTemp(ThePackageLists(), ctx_.RegistryFolder);
}

void ReceptionRun::CommitRun(bool quietly) {
  try {
    ctx_.Tr.Commit();
  } catch (const std::exception&) {
    if (!quietly) throw;
  }
}

void ReceptionRun::Execute() {
  state_.LastStop = ReceptionStop::None;
  state_.FormedPackageFolder.clear();
  try {
    // A refused package ends the run with its pass taken back; the other
    // pass's reports are not received either, as the registry is to be
    // received again whole. Every other stop, and the run's end, leaves the
    // reports whole.
    bool received = true;
    try {
      if (auto stopped = Body()) {
        CommitRun(false);
        Finish(*stopped);
        CopyPackageAct();
        ClearTemp();
        received = stopped->stop != ReceptionStop::XmlLocal &&
                   stopped->stop != ReceptionStop::XmlOutOfRegion;
      } else {
        CommitRun(false);
        // The act summary closes the act; the end of the run follows.
        EndOfRun();
      }
    } catch (const DocumentStop& stop) {
      // A document phase that cannot go on: its message box, the progress
      // window closed and the main window restored; the act ends where it
      // was.
      CommitRun(true);
      user_.EndProgress();
      user_.Message(stop.Caption(), stop.Text(), RunMessageIcon::Error);
      // An act held through the split says why the formation stopped; one
      // still open ends where it was.
      const QStringList lines =
          state_.Act.Held()
              ? QStringList{QString(), QStringLiteral("Работа прервана: ") + stop.Text()}
              : QStringList{};
      Finish({DocumentStopOf(stop.Kind()), lines, false, false, true});
      CopyPackageAct();
      ClearTemp();
    }
    // Only a run that has ended makes its reports received: a kill, an error
    // or a lost server before this leaves them to the removal at the start
    // of the next run.
    if (received) {
      MarkReportsReceived(ctx_.Db, ctx_.Tr);
      ctx_.Tr.Commit();
      // The packages are of reports received whole now: nothing of the
      // record that kept them from being taken for a broken run's stays.
      ForgetPackageFolder(state_.FormedPackageFolder);
    }
  } catch (const std::exception& error) {
    state_.LastStop = ReceptionStop::Error;
    CommitRun(true);
    user_.EndProgress();
    RestoreWindow();
    EndBrokenAct(error);
    ClearTemp();
    throw;
  }
  if (actCreated_) ReleaseActRoom(TheRunState().ProtocolPath);
}

void ReceptionRun::EndBrokenAct(const std::exception& error) {
  if (!actCreated_) return;
  const QStringList lines{QString(),
                          QStringLiteral("Работа прервана из-за ошибки: ") + ErrorMessage(error)};
  if (state_.Act.IsOpen()) {
    // The act must say why it ends here; a failing write must not hide the
    // error that ended the run. An act that cannot be saved whole is not
    // left behind at all.
    if (!CloseBrokenAct(state_.Act, lines)) return;
    FollowAct(state_.Act.FileName(), true);
    try {
      if (!bannerWritten_) WriteBanner();
    } catch (const std::exception&) {
    }
    CopyPackageAct();
  } else if (state_.Act.Held()) {
    // Broken in the split: the act takes its name only with the reason at
    // its end.
    try {
      state_.Act.Publish(TheRunState().ProtocolPath, lines);
      FollowAct(state_.Act.FileName(), true);
      if (!bannerWritten_) WriteBanner();
    } catch (const std::exception&) {
    }
  } else if (QFileInfo(TheRunState().ProtocolPath).isFile()) {
    // Closed with its summary before the run broke (the split by insurer, the
    // end of the run): the summary must not read as the end of a finished run.
    try {
      AppendToClosedAct(TheRunState().ProtocolPath, lines);
    } catch (const std::exception&) {
    }
  }
  ReleaseActRoom(TheRunState().ProtocolPath);
  // The report rows name the act where it went, for the clean-up that ends it.
  CommitRun(true);
}

void ReceptionRun::EndOfRun() {
  if (!ctx_.Receiving) {
    // The split ends the formation; only then does its act take its name
    // (where "temp" took it), and the viewer shows it. The archive takes in
    // the split report with the insurers' pruned copies of a DBF registry,
    // so it follows the split. A split that did not end archives nothing:
    // half-pruned copies are no insurer's report, and the registry's files
    // stay where the next formation takes them.
    SplitByInsurer(ctx_);
    state_.Act.Publish(TheRunState().ProtocolPath);
  }
  // The act's name is the one it took on closing, which another act of the
  // minute may have made another than its report rows were written with; a
  // formation's act may have moved with "temp" into its package folder.
  FollowAct(state_.Act.FileName(), false, !ctx_.Receiving);
  bannerWritten_ = true;
  WriteBanner();
  if (ctx_.Receiving || ctx_.WhoDetail.IsInstitution()) {
    user_.Beep();
    user_.ShowProtocol(true);
    if (state_.OperAnalysisOpen) {
      state_.OperAnalysisFile->close();
      state_.OperAnalysisOpen = false;
      user_.Message(QString(),
                    QStringLiteral("Анализ расчёта операций сохранён в файле ") +
                        ctx_.RegistryFolder + QStringLiteral("/AnalizOperat.txt"),
                    RunMessageIcon::None);
    }
  }
  if (!ctx_.Receiving && state_.DbfRegistry) ArchiveReceivedFiles();
  CopyPackageAct();
  ClearTemp();
}

void ReceptionRun::ArchiveReceivedFiles() {
  RunState& run = TheRunState();
  const ArchiveResult r = ArchiveOmsFiles(ctx_.RegistryFolder, Number(ctx_.StacType),
                                          PayFolderWordOf(ctx_.PayKind), run.ProtocolPath);
  // The run's reports name their act where it now lies.
  if (r.ProtocolPath != run.ProtocolPath) {
    for (const Population pass : {Population::Local, Population::OutOfRegion})
      if (state_.ReportNumber[pass] != 0)
        StoreProtocolPath(ctx_.Db, ctx_.Tr, state_.ReportNumber[pass], r.ProtocolPath);
    ctx_.Tr.Commit();
    run.ProtocolPath = r.ProtocolPath;
  }
  // The act, closed by now, says what was not archived and why, as the box
  // does.
  if (const QStringList lines = ArchiveFailureLines(r); !lines.isEmpty()) {
    try {
      AppendToClosedAct(run.ProtocolPath, QStringList{QString()} + lines);
    } catch (const ActFileError&) {
    }
  }
  ReportArchiveFailures(r, user_);
}

}  // namespace

void ReceiveRegistry(const ReceptionInputs& inputs, const ReceptionServices& services) {
  ReceptionRun run(inputs, services);
  run.Execute();
}

}  // namespace kelmo
