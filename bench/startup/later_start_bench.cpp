// A later start of the program on its registry database: the database made
// from db/registry once, then every start a process of its own, as the
// program is, timing the opening of the database as the main window opens
// it (the attachment with the script folder set, so with the check of the
// schema) beside a bare attachment of the same database (no script folder),
// and beside the check each start made before the database kept its
// scripts' fingerprint (every script compared with the catalogue and its
// blocks run again, UpgradeDatabase). The three take turns at going first;
// the engine's own loading at the process's first attachment, the same for
// all three, is left out of the times.
// Prints the minimum and median of the runs, the ratios to the bare
// attachment, the processor time of the start (the process's, the embedded
// engine's threads included: less moved by a busy machine than the time on
// the clock), and the pages each start wrote (the engine's count for the
// attachment).
// Usage: later_start_bench [runs (9)]
// Aim: a later start under 0.1 s.
#include <QCoreApplication>
#include <QDir>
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

using namespace kelmo;

namespace {

const QString kScripts = QStringLiteral(KELMO_SOURCE_DIR "/db/registry");

const char* const kModes[] = {"start", "bare", "every script"};

double ProcessorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One start in this process: prints its seconds on the clock and of the
// processor, and the pages it wrote.
int OneStart(const QString& mode, const QString& path) {
  {
    // The embedded engine loads itself (and its collations) at the first
    // attachment of a process, the same for every kind of start: not timed.
    FbDatabase engine(QStringLiteral("engine"));
    engine.setParams(FbDatabase::DefaultParams());
    engine.setDatabaseName(path);
    engine.Open();
    engine.Close();
  }
  const double cpu0 = ProcessorSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  FbDatabase db(QStringLiteral("start"));
  db.setParams(FbDatabase::DefaultParams());
  if (mode == QLatin1String("start")) db.setScriptFolder(kScripts);
  db.setDatabaseName(path);
  db.Open();
  if (mode == QLatin1String("every script")) UpgradeDatabase(db, kScripts);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = ProcessorSeconds() - cpu0;
  FbStatement writes(db);
  writes.Prepare(QStringLiteral(
      "select io.mon$page_writes from mon$attachments a join mon$io_stats io on "
      "io.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = current_connection"));
  writes.Exec();
  std::printf("%.6f %.6f %lld\n", seconds, cpu,
              writes.Value(QStringLiteral("MON$PAGE_WRITES")).toLongLong());
  db.Close();
  return 0;
}

struct Runs {
  std::vector<double> Seconds;
  std::vector<double> Cpu;
  std::vector<long long> Writes;
};

double Min(std::vector<double> v) {
  return *std::min_element(v.begin(), v.end());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "one")
    return OneStart(QString::fromUtf8(argv[2]), QString::fromLocal8Bit(argv[3]));
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("registry.fdb"));
  {
    // The first start makes the database.
    FbDatabase db(QStringLiteral("first"));
    db.setParams(FbDatabase::DefaultParams());
    db.setScriptFolder(kScripts);
    db.setDatabaseName(path);
    db.Open();
    db.Close();
  }
  std::map<std::string, Runs> all;
  for (int run = 0; run < runs; ++run) {
    for (int i = 0; i < 3; ++i) {
      const char* mode = kModes[(run + i) % 3];
      QProcess child;
      child.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("one"), QString::fromUtf8(mode), path});
      if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "a start failed: %s\n", child.readAllStandardError().constData());
        return 1;
      }
      const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
      all[mode].Seconds.push_back(figures.value(0).toDouble());
      all[mode].Cpu.push_back(figures.value(1).toDouble());
      all[mode].Writes.push_back(figures.value(2).toLongLong());
    }
  }
  const Runs& bare = all["bare"];
  std::printf("later start on the registry database, %d runs each (each a process of its own)\n",
              runs);
  for (const char* mode : kModes) {
    const Runs& r = all[mode];
    std::vector<double> writes(r.Writes.begin(), r.Writes.end());
    std::printf(
        "  %-13s min %.3f s median %.3f s, / bare attachment min %.2f median %.2f; "
        "processor min %.3f s median %.3f s, / bare min %.2f median %.2f; "
        "pages written median %.0f\n",
        mode, Min(r.Seconds), Median(r.Seconds), Min(r.Seconds) / Min(bare.Seconds),
        Median(r.Seconds) / Median(bare.Seconds), Min(r.Cpu), Median(r.Cpu),
        Min(r.Cpu) / Min(bare.Cpu), Median(r.Cpu) / Median(bare.Cpu), Median(writes));
  }
  return 0;
}
