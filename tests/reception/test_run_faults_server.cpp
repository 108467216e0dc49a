// Runs stopped by force, each a row of a table: the run (a reception of a DBF
// registry or of a package, a formation, a budget intake) goes on in a child
// process of this program against the private test server, and at a chosen
// place the child is killed, its disk fills up (a small file system of its
// own, under the registry folder or under the registry database), the
// registry server or the acts database stops, or a case holds a date that
// is no date. Whatever happened, the next run's removal of what
// broken runs left must bring the registry database back to reports received
// whole: no case without a received report, no further report counted, the
// acts database's sanctions those of received reports; no file under a final
// name may be a part of one, and the act, when there is one, must end saying
// how the run ended; an act the broken run left is ended by the clean-up
// with the line that its run broke. A message of a failure names what failed
// (the file, the database) and why, never a patient for a database's fault.
// Where the next run is a press of the reception button in the same folder,
// it also shows what the press does before the folder's "temp" is emptied:
// a killed package run's act kept beside the package, a killed formation's
// moved packages taken away. Other rows put something under the program's
// own names in the registry folder (a second run of the minute's act, a
// link, a second name of a file elsewhere, a FIFO): no act is replaced, and
// every report row names its run's act. A FIFO in place of what a run reads
// (a table, an institution's workbook) ends the press in bounded time, naming
// it, before anything is loaded; one put under an insurer's copied table
// between the DBF layer's look at the copy and its open ends the split so.
// Whatever the row, no file outside the registry folder changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <thread>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "acts_server.h"
#include "budget/budget_button.h"
#include "dbfsql/table_file_look.h"
#include "domain/act_file.h"
#include "domain/own_file.h"
#include "domain/run_state.h"
#include "firebird/fb_query.h"
#include "firebird_test_server.h"
#include "reception/formation/package_folder_record.h"
#include "reception/frame/broken_run_cleanup.h"
#include "reception_harness.h"
#include "recording_run_user.h"
#include "shell/acts_connection.h"
#include "small_file_system.h"
#include "xml_package_builder.h"
#include "zip/zip_reader.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// FundPackage: the fund receives a package without sanctions, whose cases
// its checks sanction.
enum class Road { DbfReceive, DbfForm, Package, FundPackage, Budget };
// RegistryDiskFull: the run's registry database is an embedded one on the
// small file system, which fills up.
// Plant: something put under one of the program's names (the row's Plant).
enum class Fault { Kill, FullDisk, RegistryDiskFull, RegistryStops, ActsStop, BadDate, Plant };
// What a Plant row puts there: a second press in the minute of the first
// (another act of its name), a link to a folder outside at the archive
// folder "ОМС", a link or a second name of a file outside put under the
// formation's held act ("<act>.part") while the split runs, a FIFO under the
// act's name before the press, a FIFO under an export document's temporary
// name as the export makes it, a FIFO in place of an institution's workbook
// or of a table before the press, a FIFO under an insurer's copied table
// after the DBF layer looked at it and before it opens it.
enum class Plant {
  None,
  SecondPressInTheMinute,
  LinkAtTheArchive,
  LinkUnderTheHeldAct,
  SecondNameUnderTheHeldAct,
  FifoUnderTheAct,
  FifoUnderTheExport,
  FifoUnderAWorkbook,
  FifoUnderATable,
  FifoUnderAnInsurersCopy
};
// The next run: the clean-up alone, as a run's start makes it, or a press of
// the reception button in the folder, set as for the broken run.
enum class Next { CleanUp, Press };

struct FaultRow {
  const char* name;
  Road road;
  Fault fault;
  // Where: the progress phase whose caption starts so and the records done
  // in it (an empty phase: before the button is pressed); "file:<end>":
  // when a file whose name ends so is made below the registry folder's
  // "temp" (a step no phase marks); "moved:<name>": when the progress window
  // closes once a folder of the name stands in the registry folder (the
  // split's packages moved out of "temp").
  const char* phase;
  int records;
  // How the act ends (the start of its last line; empty: however it ends);
  // null: no act at all.
  const char* actEnd;
  // The next run finds a broken run's report to remove.
  bool leftover;
  // How the act ends once the next run's clean-up has been (the start of its
  // last line); null: as before it. Where the act stood under its temporary
  // name, the clean-up puts it under its own.
  const char* actEndAfterCleanUp = nullptr;
  // A text the messages must hold (the cause of the failure; "${folder}"
  // stands for the registry folder); null: none.
  const char* messageCause = nullptr;
  Plant plant = Plant::None;
  // The run ends as runs do: its reports are received, each naming the act
  // the run wrote.
  bool received = false;
  // What the next run is.
  Next next = Next::CleanUp;
};

constexpr char kBrokenActEnd[] =
    "Работа прервана: приём не закончен, его данные удалены при следующем приёме (отчёт ";

const FaultRow kRows[] = {
    {"KilledWhileLoading", Road::DbfReceive, Fault::Kill, "Загрузка данных (мест.)", 1, nullptr,
     true, kBrokenActEnd},
    {"KilledInTheRuleChecks", Road::DbfReceive, Fault::Kill, "Проверка ошибок (мест.)", 1, nullptr,
     true, kBrokenActEnd},
    {"KilledInTheToleratedErrors", Road::DbfReceive, Fault::Kill, "Проверка допустимых ошибок", 1,
     nullptr, true, kBrokenActEnd},
    {"KilledInTheCosts", Road::DbfReceive, Fault::Kill, "Расчет стоимости лечения (мест.)", 1,
     nullptr, true, kBrokenActEnd},
    {"KilledWhileAPackageLoads", Road::Package, Fault::Kill, "Загрузка данных (Бервинта)", 1,
     nullptr, true, kBrokenActEnd},
    // The act of a package run lies in "temp", which a press empties: the
    // press ends it first and keeps it beside the package, and says where.
    {"KilledWhileAPackageLoadsThenPressedAgain", Road::Package, Fault::Kill,
     "Загрузка данных (Бервинта)", 1, nullptr, true, kBrokenActEnd, nullptr, Plant::None, false,
     Next::Press},
    // The act of a formation takes its name only once the split by insurer
    // has ended: killed in the split or in an insurer's export, it must not
    // read as a finished formation.
    {"KilledInTheSplitByInsurer", Road::DbfForm, Fault::Kill, "Выборка для Бервинта", 0, nullptr,
     true, kBrokenActEnd},
    {"KilledInTheExport", Road::DbfForm, Fault::Kill, "file:.xml.part", 0, nullptr, true,
     kBrokenActEnd},
    // Killed once the packages stand in their folder, before the run ended:
    // the next formation takes away the packages of the report it removes
    // and writes its own into the usual folder, not "_1".
    {"KilledAfterThePackagesMoved", Road::DbfForm, Fault::Kill, "moved:ОМС_март2024", 0, nullptr,
     true, kBrokenActEnd, nullptr, Plant::None, false, Next::Press},
    // The budget's stays are committed with their report once all are loaded.
    {"KilledWhileTheBudgetLoads", Road::Budget, Fault::Kill, "Загрузка данных", 1, nullptr, false},
    {"KilledInTheBudgetChecks", Road::Budget, Fault::Kill, "Проверка ошибок", 1, nullptr, true,
     kBrokenActEnd},
    {"FullDiskAtTheAct", Road::DbfReceive, Fault::FullDisk, "", 0, nullptr, false},
    // The workbook is named once, by its own name, with the system's cause.
    {"FullDiskAtTheDocuments", Road::DbfForm, Fault::FullDisk, "Формирование счет-фактуры", 0,
     "Работа прервана из-за ошибки: ", true, nullptr,
     "Не удалось сохранить книгу ${folder}/Sfakt1.xlsx: No space left on device"},
    // The split by insurer comes after the act summary: when its documents
    // or its export fail on a full disk, the act takes its name with the
    // reason after the summary. The insurer's DBF copy is the first to fail:
    // its folder, then the file and the cause in the program's words.
    {"FullDiskInTheSplitByInsurer", Road::DbfForm, Fault::FullDisk, "Выборка для Бервинта", 0,
     "Работа прервана из-за ошибки: ", true, nullptr, "Бервинта: Не удалось записать в файл "},
    // The database's own error, not the rollback's that fails after it.
    {"RegistryDiskFullWhileAPackageLoads", Road::Package, Fault::RegistryDiskFull,
     "Загрузка данных (Бервинта)", 1, "Загрузка XML прервана ошибкой базы данных: ", false, nullptr,
     "No space left on device"},
    {"RegistryServerStops", Road::DbfReceive, Fault::RegistryStops, "Проверка ошибок (мест.)", 1,
     "Работа прервана из-за ошибки: Связь с сервером ", true, kBrokenActEnd},
    // The lost server is named with its database, not as a patient's error;
    // the package cannot be taken back then, and the next run removes it.
    {"RegistryServerStopsWhileAPackageLoads", Road::Package, Fault::RegistryStops,
     "Загрузка данных (Бервинта)", 1,
     "Загрузка XML прервана ошибкой базы данных: Связь с сервером ", true, nullptr,
     "прервана: база данных "},
    // The package is taken back within the run: nothing is left over. The
    // lost acts database is named, as a lost registry server is.
    {"ActsDatabaseStopsAtASecondSanction", Road::Package, Fault::ActsStop, "", 0,
     "Загрузка XML прервана ошибкой базы данных: Связь с сервером ", false, nullptr,
     " прервана: база актов acts"},
    // The acts database lost while the checks store a case's sanctions, a
    // refused case's before: told as a lost registry server is, and the
    // next run leaves neither sanctions nor error rows of the report.
    {"ActsDatabaseStopsInTheChecks", Road::FundPackage, Fault::ActsStop, "", 0,
     "Работа прервана из-за ошибки: Связь с сервером ", true, nullptr,
     " прервана: база актов acts"},
    // The acts database lost after the checks, at the fund's cross-check:
    // the checks' sanctions and error rows are in, a refused case's too.
    {"ActsDatabaseLostAfterTheChecks", Road::FundPackage, Fault::ActsStop,
     "Расчет стоимости лечения (мест.)", 0, "Работа прервана из-за ошибки: Связь с сервером ", true,
     nullptr, " прервана: база актов acts"},
    // A case's date that is no date refuses its package; the act names the
    // case.
    {"BadDateInACase", Road::Package, Fault::BadDate, "", 0, "Ошибка при загрузке XML на пациенте ",
     false},
    // The README's walk within one minute: a reception, then a formation.
    // The reception's act and its verdict stay beside the formation's.
    {"ReceptionAndFormationInOneMinute", Road::DbfReceive, Fault::Plant, "", 0, "", false, nullptr,
     nullptr, Plant::SecondPressInTheMinute, true},
    // Nothing is copied through the link, nothing deleted that was not
    // archived; the box says why.
    {"LinkAtTheArchiveFolder", Road::DbfForm, Fault::Plant, "", 0, "", false, nullptr,
     "папка архива не создана", Plant::LinkAtTheArchive, true},
    // The act's later lines and its banner go nowhere but into the act.
    {"LinkUnderTheHeldActWhileTheSplitRuns", Road::DbfForm, Fault::Plant, "Выборка для Бервинта", 0,
     "", false, nullptr, nullptr, Plant::LinkUnderTheHeldAct, true},
    {"SecondNameUnderTheHeldActWhileTheSplitRuns", Road::DbfForm, Fault::Plant,
     "Выборка для Бервинта", 0, "", false, nullptr, nullptr, Plant::SecondNameUnderTheHeldAct,
     true},
    // The act passes the FIFO over and the run ends.
    {"FifoUnderTheActsName", Road::DbfReceive, Fault::Plant, "", 0, "", false, nullptr, nullptr,
     Plant::FifoUnderTheAct, true},
    // The export refuses it naming it, and the run ends broken.
    {"FifoUnderAnExportsName", Road::DbfForm, Fault::Plant, "", 0, "Работа прервана из-за ошибки: ",
     true, kBrokenActEnd, ".xml.part: это не обычный файл", Plant::FifoUnderTheExport},
    // What the run reads is refused when it is no regular file, before
    // anything is loaded: the press ends naming the file, and no report
    // comes of it.
    {"FifoUnderAnInstitutionsWorkbook", Road::DbfReceive, Fault::Plant, "", 0,
     "Работа прервана из-за ошибки: ", false, nullptr, "/sfakt1.xlsx: это не обычный файл",
     Plant::FifoUnderAWorkbook},
    {"FifoUnderATablesName", Road::DbfReceive, Fault::Plant, "", 0,
     "Работа прервана из-за ошибки: ", false, nullptr, "/mtl.dbf: это не обычный файл",
     Plant::FifoUnderATable},
    // The budget intake reads its tables where they lie.
    {"FifoUnderABudgetTablesName", Road::Budget, Fault::Plant, "", 0,
     "Работа прервана из-за ошибки: ", false, nullptr, "/mtl.dbf: это не обычный файл",
     Plant::FifoUnderATable},
    // The split's pruning of the copy ends naming the copy's folder and the
    // file, and the run ends broken.
    {"FifoUnderAnInsurersCopiedTableAfterTheLook", Road::DbfForm, Fault::Plant, "", 0,
     "Работа прервана из-за ошибки: ", true, kBrokenActEnd,
     "/Бервинта/mtl.dbf: это не обычный файл", Plant::FifoUnderAnInsurersCopy},
};

// The Plant rows press at this time: the act's name is known beforehand.
const QDateTime kPlantTime(QDate(2024, 4, 5), QTime(9, 42, 10));
constexpr char kPlantActName[] = "Кр0504_0942.txt";

constexpr char kRowVariable[] = "KELMO_FAULT_ROW";
constexpr char kFolderVariable[] = "KELMO_FAULT_FOLDER";
constexpr char kActsVariable[] = "KELMO_FAULT_ACTS";
// A folder beside the registry folder that the planted links point into.
constexpr char kOutsideVariable[] = "KELMO_FAULT_OUTSIDE";
constexpr char kBallast[] = ".ballast";

int IndexOf(const FaultRow& row) {
  for (int i = 0; i < static_cast<int>(std::size(kRows)); ++i)
    if (QLatin1String(kRows[i].name) == QLatin1String(row.name)) return i;
  return -1;
}

// Fills the file system of the folder to its last byte.
void FillDisk(const QString& folder) {
  QFile ballast(QDir(folder).filePath(QString::fromLatin1(kBallast)));
  if (!ballast.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  const QByteArray block(64 * 1024, 'b');
  while (ballast.write(block) == block.size() && ballast.flush()) {
  }
  for (int size : {4096, 512, 1})
    while (ballast.write(block.left(size)) == size && ballast.flush()) {
    }
}

// What became of a file the run left: an act's last line, whether a
// workbook or a package opens whole, or only that it is there.
QString StateOf(const QString& path) {
  if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
    const QStringList lines = ReadActLines(path);
    return QStringLiteral("act:") + lines.value(lines.size() - 1);
  }
  if (path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ||
      path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) {
    try {
      zip::TQorUnZip unzip;
      unzip.SetZipName(path.toStdString());
      unzip.ReadDirectory();
      for (int i = 0; i < unzip.EntryCount(); ++i) unzip.ExtractToMemory(i);
      return QStringLiteral("whole");
    } catch (const std::exception& e) {
      return QStringLiteral("partial: ") + QString::fromUtf8(e.what());
    }
  }
  return QStringLiteral("file");
}

// Every file below the folder but the ballast, "relative path|state".
QStringList FilesLeft(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (it.fileName() == QLatin1String(kBallast)) continue;
    files << QDir(folder).relativeFilePath(path) + QLatin1Char('|') + StateOf(path);
  }
  files.sort();
  return files;
}

// The child's end: its lines on the standard output, "fault.<key>=<value>".
void Say(const char* key, const QString& value) {
  printf("fault.%s=%s\n", key, value.toUtf8().constData());
  fflush(stdout);
}

// What a folder holds, "relative path|size|md5" of each entry (a link as
// its target's text, not followed), sorted.
QStringList Snapshot(const QString& folder) {
  QStringList entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info = it.fileInfo();
    QString entry = QDir(folder).relativeFilePath(path) + QLatin1Char('|');
    if (info.isSymLink()) {
      entry += QStringLiteral("link:") + info.symLinkTarget();
    } else if (info.isFile()) {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      entry += QString::number(info.size()) + QLatin1Char('|') +
               QString::fromLatin1(
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
    } else {
      entry += QStringLiteral("folder");
    }
    entries << entry;
  }
  entries.sort();
  return entries;
}

// The outside folder's files: one the links point to, and a folder.
void MakeOutside(const QString& outside) {
  QDir().mkpath(QDir(outside).filePath(QStringLiteral("archive")));
  for (const char* name : {"a.txt", "archive/b.txt"}) {
    QFile f(QDir(outside).filePath(QString::fromLatin1(name)));
    f.open(QIODevice::WriteOnly);
    f.write("outside ");
    f.write(name);
  }
}

QByteArray Encoded(const QString& path) {
  return QFile::encodeName(path);
}

// Puts `made(name + ".new")` under `name`, replacing what lies there, as
// `ln -sf` and `ln -f` do.
bool PutOver(const QString& name, const std::function<bool(const QString&)>& made) {
  const QString fresh = name + QStringLiteral(".new");
  return made(fresh) && ::rename(Encoded(fresh).constData(), Encoded(name).constData()) == 0;
}

bool IsFifo(const QString& path) {
  struct stat st {};
  return ::lstat(Encoded(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The demonstration registry's file a row puts a FIFO in place of.
QString FifoPlantedFor(Plant plant) {
  return plant == Plant::FifoUnderAWorkbook ? QStringLiteral("sfakt1.xlsx")
                                            : QStringLiteral("mtl.dbf");
}

// Puts the row's thing under the program's name (or arranges that it is put
// there when the export makes its file).
void PlantFor(const FaultRow& row, const QString& registry, const QString& outside) {
  const QString file = QDir(outside).filePath(QStringLiteral("a.txt"));
  const QString heldAct = ActTempName(TheRunState().ProtocolPath);
  switch (row.plant) {
    case Plant::None:
    case Plant::SecondPressInTheMinute:
      break;
    case Plant::LinkAtTheArchive:
      QFile::link(QDir(outside).filePath(QStringLiteral("archive")),
                  QDir(registry).filePath(QStringLiteral("ОМС")));
      break;
    case Plant::LinkUnderTheHeldAct:
      Say("planted", QString::number(PutOver(
                         heldAct, [&](const QString& name) { return QFile::link(file, name); })));
      break;
    case Plant::SecondNameUnderTheHeldAct:
      Say("planted", QString::number(PutOver(heldAct, [&](const QString& name) {
            return ::link(Encoded(file).constData(), Encoded(name).constData()) == 0;
          })));
      break;
    case Plant::FifoUnderTheAct:
      ::mkfifo(Encoded(QDir(registry).filePath(QString::fromUtf8(kPlantActName))).constData(),
               0600);
      break;
    case Plant::FifoUnderTheExport:
      SetOwnFileHook([](const QString& path) {
        static bool planted = false;
        if (planted || !path.endsWith(QStringLiteral(".xml.part"))) return;
        planted = true;
        Say("planted", QString::number(::mkfifo(Encoded(path).constData(), 0600) == 0));
      });
      break;
    case Plant::FifoUnderAWorkbook:
    case Plant::FifoUnderATable: {
      const QString path = QDir(registry).filePath(FifoPlantedFor(row.plant));
      Say("planted",
          QString::number(QFile::remove(path) && ::mkfifo(Encoded(path).constData(), 0600) == 0));
      break;
    }
    case Plant::FifoUnderAnInsurersCopy:
      dbfsql::SetTableOpenHook([](const std::string& table) {
        static bool planted = false;
        const QString path = QString::fromStdString(table);
        if (planted || !path.contains(QStringLiteral("/Отчет по стационару/")) ||
            !path.endsWith(QStringLiteral("/mtl.dbf")))
          return;
        planted = true;
        Say("planted",
            QString::number(QFile::remove(path) && ::mkfifo(Encoded(path).constData(), 0600) == 0));
        Say("fifo", path);
      });
      break;
  }
}

// The registry of the row's road in the folder, and the window set for it;
// `again`: the DBF tables are there already, as the broken run left them (a
// package is written again as it was).
void Prepare(ReceptionHarness& h, const FaultRow& row, const QString& acts, bool again = false) {
  if (row.road == Road::Budget) {
    const QDir demo(QStringLiteral(KELMO_SOURCE_DIR "/examples/budget-registry"));
    for (const QString& f : demo.entryList(QDir::Files))
      QFile::copy(demo.filePath(f), QDir(h.registry).filePath(f));
    h.Choose(3, 2026, 0, 1, 0);
    h.W().deDKelmo->SetDateValue(QDate(2026, 4, 5));
    return;
  }
  if (row.road == Road::Package || row.road == Road::FundPackage) {
    FbQuery q(h.W().ibdb, &h.W().ibtr);
    q.setSql(
        "update or insert into lpu_mcod (lpu_id, mcod) values (1, '450001') matching (lpu_id)");
    q.ExecSQL();
    h.W().ibtr.Commit();
    const QString name = "HS45001M450001_2403001";
    // Three cases of two sanctions each; for a full database disk, enough
    // cases that the database must grow while they load.
    std::vector<XCase> cases;
    std::vector<XPerson> persons;
    const int count = row.fault == Fault::RegistryDiskFull ? 1000 : 3;
    for (int i = 1; i <= count; ++i) {
      XCase c;
      c.idPac = QStringLiteral("P%1").arg(i);
      c.idcase = i;
      c.nhistory = QString::number(100 + i);
      if (row.road == Road::Package) {
        c.zslExtra =
            "<SANK_IT>10</SANK_IT><SANK><S_SUM>4</S_SUM><S_OSN>5</S_OSN></SANK>"
            "<SANK><S_SUM>6</S_SUM><S_OSN>6</S_OSN></SANK>";
      } else if (i == 1) {
        // Refused (its sheet ends before it starts), its one sanction (no
        // attachment code) stored.
        c.sheets[0].date1 = QStringLiteral("2024-03-05");
        c.sheets[0].date2 = QStringLiteral("2024-03-03");
      } else {
        // Two sheets, each with a sanction: the second stops the acts
        // database.
        c.sheets[0].date2 = QStringLiteral("2024-03-05");
        XSheet second;
        second.slId = QStringLiteral("2");
        second.date1 = QStringLiteral("2024-03-05");
        c.sheets.push_back(second);
      }
      if (row.fault == Fault::BadDate && i == 2) c.dateZ2 = QStringLiteral("2024-02-31");
      cases.push_back(c);
      XPerson p;
      p.idPac = c.idPac;
      persons.push_back(p);
    }
    WriteZipPackage(QDir(h.registry).filePath(name + ".zip"),
                    {{name + ".XML", MainFileBytes(cases)},
                     {"L" + name.mid(1) + ".XML", PersonFileBytes(name, persons)}});
    h.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data-file choice
    if (!acts.isEmpty()) {
      h.forms.DM->AktEnabled = true;
      h.forms.DM->con1.setConnectionString(acts);
    }
    h.Choose();
    return;
  }
  if (!again) {
    h.CopyDemonstrationRegistry();
    // The registry's own folder for the run's work is there before the disk
    // fills: the run clears it, which needs no room.
    QDir(h.registry).mkpath(QStringLiteral("temp"));
  }
  h.Choose(3, 2024, row.road == Road::DbfForm ? 1 : 0);
}

QMultiMap<QString, QString> Said(const QString& output) {
  QMultiMap<QString, QString> said;
  for (const QString& line : output.split(QLatin1Char('\n'))) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (line.startsWith(QLatin1String("fault.")) && eq > 0)
      said.insert(line.mid(6, eq - 6), line.mid(eq + 1));
  }
  return said;
}

QVariant One(FbDatabase& db, const QString& sql) {
  FbQuery q(db);
  q.setSql(sql);
  q.Open();
  return q.Value(0, 0);
}

// Kills this process, saying so first, as soon as a file whose name ends
// with `end` is made below `folder` (or in a folder made below it later):
// inotify sees the file made, however short its life.
void KillWhenMade(const QString& folder, const QString& end) {
  const int fd = ::inotify_init1(0);
  ASSERT_GE(fd, 0);
  std::thread([fd, folder, end] {
    std::map<int, QString> watched;
    const auto matches = [&end](const QString& name) {
      return name.endsWith(end, Qt::CaseInsensitive);
    };
    const auto kill = [] {
      Say("done", "1");
      ::raise(SIGKILL);
    };
    const auto watch = [&](const QString& dir) {
      const int wd = ::inotify_add_watch(fd, QFile::encodeName(dir).constData(),
                                         IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
      if (wd >= 0) watched[wd] = dir;
      // What was made before the watch began.
      QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext())
        if (matches(it.next())) kill();
    };
    watch(folder);
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got <= 0) return;
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        if (e->len == 0 || !watched.contains(e->wd)) continue;
        const QString path = QDir(watched[e->wd]).filePath(QFile::decodeName(e->name));
        if ((e->mask & IN_ISDIR) != 0)
          watch(path);
        else if (matches(path))
          kill();
      }
    }
  }).detach();
}

// Acts, at the progress window's closing, once a folder of the name stands
// in the registry folder: in the run's own thread, before its next step.
class WhenClosedWithFolder : public QObject {
 public:
  WhenClosedWithFolder(QString folder, std::function<void()> act)
      : folder_(std::move(folder)), act_(std::move(act)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide && QFileInfo(folder_).isDir()) act_();
    return false;
  }

 private:
  QString folder_;
  std::function<void()> act_;
};

// The next press of the reception button in the folder, the window set as
// for the broken run, an hour on (its act takes no name of the broken
// run's); what its clean-up told, as lines.
QStringList PressAgain(const FirebirdTestServer& server, const FaultRow& row, const QString& folder,
                       const QString& acts) {
  qputenv("KELMO_FB_PASSWORD", server.Password.toLocal8Bit());
  ReceptionHarness h(server.Registry, server.Central);
  h.registry = folder;
  h.SelectLpu(1);
  Prepare(h, row, acts, true);
  h.PressAt(QDateTime::currentDateTime().addSecs(3600));
  EXPECT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
  QStringList told;
  for (const auto& box : h.script.CallsOf(ScriptedInteraction::Kind::Message))
    if (box.text.startsWith(QStringLiteral("Удалены данные прерванного приёма")))
      told = box.text.split(QLatin1Char('\n'));
  // The clean-up's lines head the new run's act.
  if (!told.isEmpty())
    EXPECT_TRUE(h.Act().contains(told.first())) << h.Act().join('\n').toStdString();
  return told;
}

// What a Plant row's run left: every act it wrote is there, each named by
// the report rows of its run (acts of one minute both), and what was planted
// is as it was put.
void ExpectPlantedRowsActs(const FaultRow& row, const QString& folder, const QStringList& files,
                           const QMultiMap<QString, QString>& said) {
  EXPECT_NE(said.value("planted"), QStringLiteral("0")) << "nothing was planted";
  QStringList acts;
  for (const QString& file : files)
    if (file.contains(QStringLiteral("|act:"))) acts << file.section(QLatin1Char('|'), 0, 0);
  if (row.received) {
    QStringList named = said.values("report act");
    named.removeDuplicates();
    named.sort();
    acts.sort();
    EXPECT_EQ(named, acts) << files.join('\n').toStdString();
  }
  switch (row.plant) {
    case Plant::SecondPressInTheMinute: {
      ASSERT_EQ(acts.size(), 2) << files.join('\n').toStdString();
      // The reception's act, with its verdict, beside the formation's.
      EXPECT_TRUE(acts.contains(QString::fromUtf8(kPlantActName))) << acts.join(' ').toStdString();
      EXPECT_TRUE(ReadActLines(QDir(folder).filePath(QString::fromUtf8(kPlantActName)))
                      .contains(QStringLiteral(
                          "Суммы предоставленные ЛПУ и посчитанные ТФ ОМС не сошлись.")));
      break;
    }
    case Plant::LinkAtTheArchive:
      // The split report, not archived, is where it was.
      EXPECT_FALSE(
          files.filter(QRegularExpression(QStringLiteral("^Отчет по стационару/"))).isEmpty())
          << files.join('\n').toStdString();
      EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("ОМС"))).isSymLink());
      break;
    case Plant::LinkUnderTheHeldAct:
    case Plant::SecondNameUnderTheHeldAct:
      // The act went its way whole, banner and summary; what was put under
      // its temporary name stays there.
      ASSERT_EQ(acts.size(), 1) << files.join('\n').toStdString();
      for (const char* line :
           {"Текущие рассчёты осуществлялись на версиях: ", "В том числе по иногородним: "})
        EXPECT_TRUE(ReadActLines(QDir(folder).filePath(acts[0])).contains(QString::fromUtf8(line)))
            << line;
      EXPECT_EQ(files.filter(QStringLiteral(".txt.part|")).size(), 1)
          << files.join('\n').toStdString();
      break;
    case Plant::FifoUnderTheAct:
      EXPECT_TRUE(IsFifo(QDir(folder).filePath(QString::fromUtf8(kPlantActName))));
      EXPECT_EQ(acts, QStringList{QStringLiteral("Кр0504_0942_1.txt")});
      break;
    case Plant::FifoUnderAWorkbook:
    case Plant::FifoUnderATable: {
      // The FIFO stays, the act came, and every file of the registry is as
      // it was handed in.
      EXPECT_TRUE(IsFifo(QDir(folder).filePath(FifoPlantedFor(row.plant))));
      EXPECT_EQ(acts.size(), 1) << files.join('\n').toStdString();
      const QDir demo(row.road == Road::Budget
                          ? QStringLiteral(KELMO_SOURCE_DIR "/examples/budget-registry")
                          : QStringLiteral(KELMO_SOURCE_DIR "/examples/dbf-registry"));
      QStringList expected = demo.entryList(QDir::Files);
      expected.removeAll(FifoPlantedFor(row.plant));
      QStringList left;
      for (const QString& file : files)
        if (!file.contains(QStringLiteral("|act:"))) left << file.section(QLatin1Char('|'), 0, 0);
      left.sort();
      expected.sort();
      EXPECT_EQ(left, expected);
      for (const QString& name : expected) {
        QFile given(demo.filePath(name)), kept(QDir(folder).filePath(name));
        ASSERT_TRUE(given.open(QIODevice::ReadOnly) && kept.open(QIODevice::ReadOnly))
            << name.toStdString();
        EXPECT_EQ(kept.readAll(), given.readAll()) << name.toStdString();
      }
      break;
    }
    case Plant::FifoUnderAnInsurersCopy:
      // Put under the copy's table, which the split of the broken run left.
      EXPECT_TRUE(IsFifo(said.value("fifo"))) << said.value("fifo").toStdString();
      break;
    case Plant::FifoUnderTheExport:
    case Plant::None:
      break;
  }
}

}  // namespace

// One row's run in a child process started by the table below; not run on
// its own.
TEST(RunFaultsChild, DISABLED_Run) {
  const auto server = FirebirdTestServer::FromEnvironment();
  if (!server || qEnvironmentVariable(kFolderVariable).isEmpty())
    GTEST_SKIP() << "run by RunFaults";
  const FaultRow& row = kRows[qEnvironmentVariableIntValue(kRowVariable)];
  qputenv("KELMO_FB_PASSWORD", server->Password.toLocal8Bit());
  // The registry database of a full registry disk: a copy of one made from
  // the scripts, on the small file system beside the registry folder.
  QString registryDatabase = server->Registry;
  if (row.fault == Fault::RegistryDiskFull) {
    const QString disk = qEnvironmentVariable(kSmallFileSystemFolder);
    registryDatabase = QDir(disk).filePath(QStringLiteral("registry.fdb"));
    ASSERT_TRUE(QFile::copy(RegistryDatabaseFile::Path(), registryDatabase));
  }
  ReceptionHarness h(registryDatabase, server->Central,
                     row.road == Road::FundPackage ? QStringLiteral("Who_Detail=2") : QString());
  h.registry = qEnvironmentVariable(kFolderVariable);
  QDir().mkpath(h.registry);
  h.SelectLpu(1);
  Prepare(h, row, qEnvironmentVariable(kActsVariable));
  bool done = false;
  const auto act = [&] {
    done = true;
    Say("done", "1");
    switch (row.fault) {
      case Fault::Kill:
        ::raise(SIGKILL);
        break;
      case Fault::FullDisk:
        FillDisk(h.registry);
        break;
      case Fault::RegistryDiskFull:
        FillDisk(qEnvironmentVariable(kSmallFileSystemFolder));
        break;
      case Fault::RegistryStops:
        server->Stop();
        break;
      case Fault::ActsStop:
        // A row with a phase stops the acts database there; the others
        // stop it from within, at a case's second sanction.
        if (*row.phase != '\0') ActsServer::StopServerOf(qEnvironmentVariable(kActsVariable));
        break;
      case Fault::BadDate:
        break;
      case Fault::Plant:
        PlantFor(row, h.registry, qEnvironmentVariable(kOutsideVariable));
        break;
    }
  };
  const QString phase = QString::fromUtf8(row.phase);
  if (phase.isEmpty()) act();
  if (phase.startsWith(QLatin1String("file:"))) {
    done = true;
    KillWhenMade(QDir(h.registry).filePath(QStringLiteral("temp")), phase.mid(5));
  }
  std::unique_ptr<WhenClosedWithFolder> moved;
  if (phase.startsWith(QLatin1String("moved:"))) {
    done = true;
    moved = std::make_unique<WhenClosedWithFolder>(QDir(h.registry).filePath(phase.mid(6)), act);
    h.forms.fmPrgs->installEventFilter(moved.get());
  }
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!done && h.forms.fmPrgs->Label1->text().startsWith(phase) &&
        h.forms.fmPrgs->pb->Progress() >= row.records)
      act();
  });
  watch.start(0);
  if (row.road == Road::Budget) {
    ReceptionButton button{*h.forms.DM,
                           ReceptionForms{h.W(), h.forms.fmUnCorr.get(), h.forms.fmPrgs.get(), {}}};
    button.IntakeBudgetReport = [&button](const QString& registry) {
      RunBudgetIntake(button.Forms, registry);
    };
    bbKelmoClick(button);
  } else if (row.fault == Fault::Plant) {
    h.PressAt(kPlantTime);
    if (row.plant == Plant::SecondPressInTheMinute) {
      h.Choose(3, 2024, 1);
      h.PressAt(kPlantTime);
    }
  } else {
    h.Press();
  }
  watch.stop();
  SetOwnFileHook({});
  dbfsql::SetTableOpenHook({});
  // The acts the run's report rows name.
  if (row.fault == Fault::Plant) {
    FbQuery q(h.W().ibdb, &h.W().ibtr);
    q.setSql(QStringLiteral("select file_osh from reports where file_osh starting with :folder"));
    q.setParam(QStringLiteral("folder"), h.registry + QLatin1Char('/'));
    q.Open();
    for (int i = 0; i < q.RecordCount(); ++i)
      Say("report act", QDir(h.registry).relativeFilePath(q.Value(i, 0).toString().trimmed()));
  }
  for (const auto& box : h.script.CallsOf(ScriptedInteraction::Kind::Message))
    Say("message", QString(box.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
  for (const QString& file : FilesLeft(h.registry)) Say("file", file);
  if (row.fault == Fault::RegistryDiskFull) {
    // The next run on this database, once the disk has room again: what the
    // broken load left is removed, and no case is left of a report not
    // received.
    QFile::remove(
        QDir(qEnvironmentVariable(kSmallFileSystemFolder)).filePath(QString::fromLatin1(kBallast)));
    FbDatabase db(QStringLiteral("faults_child"));
    db.setParams(FbDatabase::DefaultParams());
    db.setDatabaseName(registryDatabase);
    FbTransaction tr(db);
    RecordingRunUser user;
    CleanUpBrokenRuns(db, tr, nullptr, user);
    Say("cases of no received report",
        One(db, QStringLiteral("select count(*) from stacion c where not exists (select 1 from "
                               "reports r where r.repn = c.repn and r.reception_run is null)"))
            .toString());
    db.Close();
  }
  Say("end", "1");
}

class RunFaults : public ::testing::TestWithParam<FaultRow> {};

TEST_P(RunFaults, LeaveNothingOfTheRunThatCounts) {
  const FaultRow& row = GetParam();
  KELMO_TEST_SERVER_OR_SKIP(server);
  const bool smallDisk = row.fault == Fault::FullDisk || row.fault == Fault::RegistryDiskFull;
  if (smallDisk) KELMO_SMALL_FILE_SYSTEM_OR_SKIP();
  std::unique_ptr<ActsServer> acts;
  if (row.fault == Fault::ActsStop) {
    acts = std::make_unique<ActsServer>();
    if (*row.phase == '\0') acts->StopAtASecondSanctionOfACase();
  }
  FbDatabase db(QStringLiteral("faults"));
  db.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + server.Password,
                QStringLiteral("lc_ctype=WIN1251")});
  db.setDatabaseName(server.Registry);
  const QString received =
      QStringLiteral("select count(*) from reports where reception_run is null");
  const int receivedBefore = One(db, received).toInt();
  db.Close();

  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("registry"));
  QDir().mkpath(folder);
  // Nothing outside the registry folder changes, whatever lies in it.
  const QString outside = dir.filePath(QStringLiteral("outside"));
  MakeOutside(outside);
  const QStringList outsideBefore = Snapshot(outside);
  QProcessEnvironment env;
  env.insert(QString::fromLatin1(kOutsideVariable), outside);
  env.insert(QString::fromLatin1(kRowVariable), QString::number(IndexOf(row)));
  env.insert(QString::fromLatin1(kFolderVariable), folder);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  if (acts) env.insert(QString::fromLatin1(kActsVariable), acts->ConnectionString());
  const QString filter = QStringLiteral("RunFaultsChild.DISABLED_Run");
  ChildRun child;
  if (row.fault == Fault::FullDisk) {
    child = RunOnSmallFileSystem(folder, 64 * 1024, filter, env);
  } else if (row.fault == Fault::RegistryDiskFull) {
    // The registry database and the registry folder on one small disk; the
    // embedded engine's lock files in a folder of the child's own (the
    // system's is not the child's in its namespace).
    QTemporaryDir locks;
    env.insert(QStringLiteral("FIREBIRD_LOCK"), locks.path());
    // The identification keeps a quarter of a gigabyte free beside a
    // package: the disk has that room until the fault.
    child = RunOnSmallFileSystem(dir.path(), 320 * 1024, filter, env);
  } else {
    QProcess p;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    p.setProcessEnvironment(all);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=") + filter});
    // The run ends in bounded time, whatever lies under its names.
    EXPECT_TRUE(p.waitForFinished(300000)) << "the run did not end";
    if (p.state() != QProcess::NotRunning) {
      p.kill();
      p.waitForFinished();
    }
    child.Output = QString::fromUtf8(p.readAll());
    child.ExitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  if (row.fault == Fault::RegistryStops) ASSERT_TRUE(server.Start());
  if (acts) acts->Start();
  const auto said = Said(child.Output);
  ASSERT_TRUE(said.contains("done")) << "the fault never came: " << child.Output.toStdString();
  if (row.fault == Fault::Kill)
    EXPECT_FALSE(said.contains("end")) << child.Output.toStdString();
  else
    ASSERT_TRUE(said.contains("end")) << child.Output.toStdString();

  // The files: the child lists them where only it sees them; the parent
  // looks itself otherwise.
  const QStringList files = smallDisk ? said.values("file") : FilesLeft(folder);
  QStringList actEnds;
  for (const QString& file : files) {
    EXPECT_FALSE(file.contains(QStringLiteral("|partial"))) << file.toStdString();
    if (file.contains(QStringLiteral("|act:"))) actEnds << file.section(QStringLiteral("|act:"), 1);
  }
  EXPECT_EQ(Snapshot(outside), outsideBefore);
  if (row.fault == Fault::Plant) ExpectPlantedRowsActs(row, folder, files, said);
  if (row.actEnd == nullptr) {
    EXPECT_TRUE(actEnds.isEmpty()) << files.join('\n').toStdString();
  } else if (row.plant != Plant::SecondPressInTheMinute) {
    ASSERT_EQ(actEnds.size(), 1) << files.join('\n').toStdString();
    if (*row.actEnd != '\0')
      EXPECT_TRUE(actEnds[0].startsWith(QString::fromUtf8(row.actEnd))) << actEnds[0].toStdString();
    if (row.fault == Fault::BadDate)
      EXPECT_TRUE(actEnds[0].contains(QStringLiteral("IDCASE 2, NHISTORY 102): ")) &&
                  actEnds[0].contains(QStringLiteral("2024-02-31")))
          << actEnds[0].toStdString();
  }
  // A run stopped by an error names what failed and why; a database's
  // failure is no patient's.
  const QString messages = said.values("message").join('\n');
  if (row.fault == Fault::FullDisk) {
    EXPECT_TRUE(messages.contains(QStringLiteral("No space left on device")))
        << messages.toStdString();
    EXPECT_TRUE(messages.contains(folder)) << messages.toStdString();
  }
  if (row.fault == Fault::RegistryDiskFull) {
    EXPECT_TRUE(messages.contains(QStringLiteral("registry.fdb"))) << messages.toStdString();
    EXPECT_FALSE(messages.contains(QStringLiteral("savepoint"))) << messages.toStdString();
    EXPECT_EQ(said.value("cases of no received report"), QStringLiteral("0"));
  }
  if (row.messageCause != nullptr)
    EXPECT_TRUE(messages.contains(
        QString::fromUtf8(row.messageCause).replace(QStringLiteral("${folder}"), folder)))
        << messages.toStdString();
  if (row.fault == Fault::RegistryStops || row.fault == Fault::ActsStop ||
      row.fault == Fault::RegistryDiskFull)
    EXPECT_FALSE(messages.contains(QStringLiteral("на пациенте"))) << messages.toStdString();

  // The next run's removal of what broken runs left, and the database then.
  ActsConnection actsDb(QStringLiteral("faults_acts"));
  if (acts) {
    actsDb.setConnectionString(acts->ConnectionString());
    actsDb.Open();
  }
  FbTransaction tr(db);
  RecordingRunUser user;
  // The folder the broken run moved its packages into, when it got so far:
  // recorded before the move.
  const QString moved = QString::fromUtf8(row.phase).startsWith(QLatin1String("moved:"))
                            ? QDir(folder).filePath(QString::fromUtf8(row.phase).mid(6))
                            : QString();
  if (!moved.isEmpty())
    EXPECT_TRUE(QFileInfo::exists(QDir(moved).filePath(QString::fromLatin1(kPackageFolderNote))));
  QStringList removed;
  if (row.next == Next::Press) {
    removed = PressAgain(server, row, folder, acts ? acts->ConnectionString() : QString());
  } else {
    removed = CleanUpBrokenRuns(db, tr, acts ? &actsDb : nullptr, user);
    EXPECT_EQ(user.messages, removed.isEmpty() ? QStringList{} : QStringList{removed.join('\n')});
  }
  EXPECT_EQ(!removed.isEmpty(), row.leftover) << removed.join('\n').toStdString();
  for (const char* table : {"stacion", "mtl"})
    EXPECT_EQ(One(db, QStringLiteral("select count(*) from %1 c where not exists (select 1 from "
                                     "reports r where r.repn = c.repn and r.reception_run is null)")
                          .arg(QLatin1String(table)))
                  .toInt(),
              0)
        << table;
  EXPECT_EQ(One(db, "select count(*) from reports where reception_run is not null").toInt(), 0);
  // No error row of a case the checks refused outlives its report either.
  EXPECT_EQ(One(db,
                "select count(*) from mek_cases k where k.repn is not null and not exists "
                "(select 1 from reports r where r.repn = k.repn and r.reception_run is null)")
                .toInt(),
            0);
  if (row.next == Next::Press)
    EXPECT_GT(One(db, received).toInt(), receivedBefore);
  else if (!row.received)
    EXPECT_EQ(One(db, received).toInt(), receivedBefore);
  // The act the broken run left now says that its run broke, under its own
  // name; none stays under a temporary one.
  if (row.actEndAfterCleanUp != nullptr && !smallDisk && row.next == Next::Press) {
    // The press's run wrote an act of its own: the one it was told of is
    // the broken run's, in the registry folder, where no press empties it.
    QString kept;
    for (const QString& line : removed)
      if (line.startsWith(QStringLiteral("Акт прерванного приёма: ")))
        kept = line.section(QStringLiteral(": "), 1);
    ASSERT_FALSE(kept.isEmpty()) << removed.join('\n').toStdString();
    EXPECT_EQ(QFileInfo(kept).path(), folder);
    const QStringList lines = ReadActLines(kept);
    EXPECT_TRUE(lines.value(lines.size() - 1).startsWith(QString::fromUtf8(row.actEndAfterCleanUp)))
        << lines.join('\n').toStdString();
    for (const QString& file : FilesLeft(folder))
      EXPECT_FALSE(file.contains(QStringLiteral(".txt.part|"))) << file.toStdString();
  } else if (row.actEndAfterCleanUp != nullptr && !smallDisk) {
    const QStringList after = FilesLeft(folder);
    QStringList ends;
    for (const QString& file : after) {
      EXPECT_FALSE(file.contains(QStringLiteral(".txt.part|"))) << file.toStdString();
      if (file.contains(QStringLiteral("|act:"))) ends << file.section(QStringLiteral("|act:"), 1);
    }
    ASSERT_EQ(ends.size(), 1) << after.join('\n').toStdString();
    EXPECT_TRUE(ends[0].startsWith(QString::fromUtf8(row.actEndAfterCleanUp)))
        << ends[0].toStdString();
    EXPECT_TRUE(removed.join('\n').contains(QStringLiteral("Акт прерванного приёма: ")))
        << removed.join('\n').toStdString();
  }
  if (!moved.isEmpty()) {
    // None of the broken run's packages is left to send: its folder went,
    // and the press's formation wrote its own into the usual one.
    EXPECT_TRUE(
        removed.contains(QStringLiteral("Удалена папка пакетов прерванного приёма: ") + moved))
        << removed.join('\n').toStdString();
    EXPECT_EQ(TheReceptionState().FormedPackageFolder, moved);
    EXPECT_FALSE(QFileInfo::exists(moved + QStringLiteral("_1")));
    const QStringList after = FilesLeft(folder);
    QStringList packages;
    for (const QString& file : after) {
      EXPECT_FALSE(file.contains(QString::fromLatin1(kPackageFolderNote))) << file.toStdString();
      if (file.contains(QStringLiteral(".zip|"))) packages << file;
    }
    EXPECT_FALSE(packages.isEmpty()) << after.join('\n').toStdString();
    for (const QString& package : packages)
      EXPECT_TRUE(package.startsWith(QDir(folder).relativeFilePath(moved) + QLatin1Char('/')) &&
                  package.endsWith(QStringLiteral("|whole")))
          << package.toStdString();
  }
  EXPECT_EQ(Snapshot(outside), outsideBefore);
  if (acts) {
    // The broken run's sanctions went with its report.
    EXPECT_EQ(acts->Rows("select count(*) from sank"), QStringList{"0"});
    actsDb.Close();
  }
  db.Close();
}

INSTANTIATE_TEST_SUITE_P(Table, RunFaults, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FaultRow>& info) {
                           return std::string(info.param.name);
                         });
