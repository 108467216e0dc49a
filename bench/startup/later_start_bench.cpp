// A later start of the program: the databases made by a first start, then
// every start a process of its own, as a user starts the program.
//
// The whole start first: the program itself (bin/kelmo, on the offscreen
// platform, in a data folder whose kelmo.ini, registry database and central
// segment a first start made) from the moment the benchmark starts its
// process to its main window's first paint (the program prints that moment
// and ends, KELMO_EXIT_WHEN_SHOWN), beside a process that only shows an
// empty main window of the same size (the least a start of a Qt program
// with a window takes here). The two take turns at going first.
//
// Then the opening of the registry database as the main window opens it
// (the attachment with the script folder set, so with the check of the
// schema) beside a bare attachment of the same database (no script folder),
// and beside the check each start made before the database kept its
// scripts' fingerprint (every script compared with the catalogue and its
// blocks run again, UpgradeDatabase), each in a process of its own after
// the process's first attachment, which loads the embedded engine and is
// the same for all three: its time is printed on its own line.
//
// Prints the minimum and median of the runs, the ratios to the peer, the
// processor time (the process's, the embedded engine's threads included:
// less moved by a busy machine than the time on the clock), and the pages
// each opening wrote (the engine's count for the attachment).
// Usage: later_start_bench [runs (9)] [program=<path> (bin/kelmo beside the
// benchmark), to time another build of the program]
// Aim: a later start of the program under 0.15 s.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "firebird/database_upgrade.h"
#include "firebird/fb_database.h"
#include "firebird/fb_statement.h"
#include "system/start_timing.h"

using namespace kelmo;

namespace {

const QString kScripts = QStringLiteral(KELMO_SOURCE_DIR "/db/registry");

const char* const kProcessModes[] = {"program", "empty window"};
const char* const kModes[] = {"start", "bare", "every script"};

double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The peer of the program's start: a Qt process showing an empty main
// window of the program's main window's size, ended the same way.
int EmptyWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.resize(1000, 680);
  ExitAfterFirstPaintWhenAsked(window);
  window.show();
  return app.exec();
}

// One opening of the database in this process: prints its seconds on the
// clock and of the processor, the pages it wrote and the seconds of the
// process's first attachment before it.
int OneStart(const QString& mode, const QString& path) {
  const double first0 = Seconds(CLOCK_MONOTONIC);
  {
    // The embedded engine loads itself (and its collations) at the first
    // attachment of a process, the same for every kind of opening.
    FbDatabase engine(QStringLiteral("engine"));
    engine.setParams(FbDatabase::DefaultParams());
    engine.setDatabaseName(path);
    engine.Open();
    engine.Close();
  }
  const double first = Seconds(CLOCK_MONOTONIC) - first0;
  const double cpu0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
  const auto t0 = std::chrono::steady_clock::now();
  FbDatabase db(QStringLiteral("start"));
  db.setParams(FbDatabase::DefaultParams());
  if (mode == QLatin1String("start")) db.setScriptFolder(kScripts);
  db.setDatabaseName(path);
  db.Open();
  if (mode == QLatin1String("every script")) UpgradeDatabase(db, kScripts);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
  FbStatement writes(db);
  writes.Prepare(QStringLiteral(
      "select io.mon$page_writes from mon$attachments a join mon$io_stats io on "
      "io.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = current_connection"));
  writes.Exec();
  std::printf("%.6f %.6f %lld %.6f\n", seconds, cpu,
              writes.Value(QStringLiteral("MON$PAGE_WRITES")).toLongLong(), first);
  db.Close();
  return 0;
}

struct Runs {
  std::vector<double> Seconds;
  std::vector<double> Cpu;
  std::vector<double> Writes;
  std::vector<double> FirstAttachment;
};

double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs a child to its end; its standard output, or an empty array after
// printing why it failed.
QByteArray RunChild(QProcess& child, const char* what) {
  if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
      child.exitCode() != 0) {
    std::fprintf(stderr, "%s failed (status %d): %s%s\n", what, child.exitCode(),
                 child.readAllStandardOutput().constData(),
                 child.readAllStandardError().constData());
    return {};
  }
  return child.readAllStandardOutput();
}

// Starts `program` in `folder` and returns its start: the seconds from
// starting the process to the first paint of its main window, and the
// processor seconds it had used by then; nothing when it did not say.
bool TimedStart(const QString& program, const QStringList& arguments, const QString& folder,
                const QProcessEnvironment& environment, double& seconds, double& cpu) {
  QProcess child;
  child.setProcessEnvironment(environment);
  child.setWorkingDirectory(folder);
  const double started = Seconds(CLOCK_MONOTONIC);
  child.start(program, arguments);
  const QByteArray output = RunChild(child, qPrintable(program));
  const qsizetype at = output.lastIndexOf("shown ");
  if (at < 0) {
    if (!output.isEmpty())
      std::fprintf(stderr, "%s ended without its window: %s\n", qPrintable(program),
                   output.constData());
    return false;
  }
  const QList<QByteArray> figures = output.mid(at).trimmed().split(' ');
  seconds = figures.value(1).toDouble() / 1e9 - started;
  cpu = figures.value(2).toDouble() / 1e9;
  return true;
}

void PrintLine(const char* name, const Runs& r, const Runs& peer, const char* peerName) {
  std::printf(
      "  %-13s min %.3f s median %.3f s, / %s min %.2f median %.2f; "
      "processor min %.3f s median %.3f s, / %s min %.2f median %.2f",
      name, Min(r.Seconds), Median(r.Seconds), peerName, Min(r.Seconds) / Min(peer.Seconds),
      Median(r.Seconds) / Median(peer.Seconds), Min(r.Cpu), Median(r.Cpu), peerName,
      Min(r.Cpu) / Min(peer.Cpu), Median(r.Cpu) / Median(peer.Cpu));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "window") return EmptyWindow(argc, argv);
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "one")
    return OneStart(QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]));
  int runs = 9;
  const QString self = QCoreApplication::applicationFilePath();
  QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/kelmo");
  for (const QString& argument : QCoreApplication::arguments().mid(1)) {
    if (argument.startsWith(QLatin1String("program=")))
      program = argument.mid(8);
    else
      runs = std::max(1, argument.toInt());
  }
  if (!QFile::exists(program)) {
    std::fprintf(stderr, "no program %s: build the target kelmo\n", qPrintable(program));
    return 1;
  }
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("data"));
  QDir().mkpath(data);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("KELMO_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
  // The program's machine record goes to the benchmark's folder.
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));

  std::map<std::string, Runs> all;
  {
    // The first start writes kelmo.ini and makes the databases.
    double seconds = 0, cpu = 0;
    if (!TimedStart(program, {}, data, environment, seconds, cpu)) return 1;
    std::printf("first start of the program (makes its databases): %.3f s\n", seconds);
  }
  for (int run = 0; run < runs; ++run) {
    for (int i = 0; i < 2; ++i) {
      const char* mode = kProcessModes[(run + i) % 2];
      const bool own = mode == std::string("program");
      double seconds = 0, cpu = 0;
      if (!TimedStart(own ? program : self, own ? QStringList() : QStringList{"window"}, data,
                      environment, seconds, cpu))
        return 1;
      all[mode].Seconds.push_back(seconds);
      all[mode].Cpu.push_back(cpu);
    }
  }

  const QString path = QDir(data).filePath(QStringLiteral("kelmo.fdb"));
  for (int run = 0; run < runs; ++run) {
    for (int i = 0; i < 3; ++i) {
      const char* mode = kModes[(run + i) % 3];
      QProcess child;
      child.start(self, {QStringLiteral("one"), QString::fromUtf8(mode), path});
      const QList<QByteArray> figures = RunChild(child, "an opening").trimmed().split(' ');
      if (figures.size() != 4) return 1;
      all[mode].Seconds.push_back(figures.value(0).toDouble());
      all[mode].Cpu.push_back(figures.value(1).toDouble());
      all[mode].Writes.push_back(figures.value(2).toDouble());
      all[mode].FirstAttachment.push_back(figures.value(3).toDouble());
    }
  }

  std::printf("later start of the program, its process to its main window painted, %d runs\n",
              runs);
  for (const char* mode : kProcessModes) {
    PrintLine(mode, all[mode], all["empty window"], "empty window");
    std::printf("\n");
  }
  std::printf("opening of the registry database in a process of its own, %d runs each\n", runs);
  std::vector<double> first;
  for (const char* mode : kModes) {
    const Runs& r = all[mode];
    first.insert(first.end(), r.FirstAttachment.begin(), r.FirstAttachment.end());
    PrintLine(mode, r, all["bare"], "bare");
    std::printf("; pages written median %.0f\n", Median(r.Writes));
  }
  std::printf("  the process's first attachment (the engine's loading) min %.3f s median %.3f s\n",
              Min(first), Median(first));
  return 0;
}
