// The whole reception: the reception button pressed (without a screen) on a
// generated registry of the regional hospital, a folder of DBF tables or a
// zip package, receiving ("Принять") or forming ("Сформировать"), on an
// empty registry database made from db/ and on one that already holds three
// earlier months of the hospital (received and accepted). Prints for every
// press each phase's time (minimum and median of `runs` presses), its ratio
// to the loading of the same press, and the peak memory of the process
// during it (a package is received only: an institution forms from its DBF
// tables, the fund and the insurers form from the reports they accepted); then, by size, the time
// per case and the peak, so that the growth with the registry's size shows, and the second pass
// beside the first.
//
// The DBF registry's cases are accepted by the checks; the packages are as
// rich as a real month's (receivable_registry.h: three packages, one of them
// the out-of-region patients' for the fund, several sheets a case of five
// kinds of care with their services, oncology pairs), and every case of
// either is costed by the database's tariffs. With "refused=3" every third case is refused by
// the rule checks as well, and the run removes it. Beside each phase's time
// the table gives the processor time the process spent in it (its threads
// and the embedded engine's included) and its ratio to the loading's: on a
// busy machine with a slow disk the clock mostly measures the waits (the
// loading commits case by case), the processor time what the phase itself
// costs. Phases follow the
// progress window's texts: "identification" is everything before the
// first of them (the package identification and unpacking, the
// preliminary checks of a DBF registry, the selection of the cases).
//
// Usage: reception_bench [sizes (2000), separated by commas] [runs (1)]
//        [sources=dbf,package] [modes=receive,form] [refused=0,3]
//        [earlier=0,3] [timeline=1] [act=<file the last act is copied to>]
//        [keep=<file the last press's database is copied to>]
//        [registry=<folder the last press's registry folder is copied to: the
//        tables, documents and exports it wrote, to compare two versions>]
//        [cache=<folder the registries and databases are kept in and taken
//        from by later runs; empty it when db/ or the registry's shape changes>]
//        [register=<persons in the central segment's register (300000); 0:
//        the demonstration segment, which identifies no out-of-region
//        patient: their cases are sanctioned and not costed>]
// The central segment holds the register of the region's insured persons
// (300,000 by default, none of them a patient of the registry), which the
// checks of the out-of-region cases ask for each case, and a package's
// out-of-region patients as the fund identified them.
// The registries and the databases the presses start from are made first, in
// a child process of the same program ("prepare=<folder>"), so that what the
// generator and the database creation leave in the allocator and the embedded
// engine does not count in the press: the press process holds only the
// program's windows when the button is pressed, as at a user's workstation.
// Each press prints the resident size at its start beside its peak;
// "timeline=1" prints every phase as it ends: its peak, the resident size,
// the allocator's bytes in use and the part of mapped files and shared
// memory (the libraries, the embedded engine's lock table), and what it
// wrote. Each phase's writes are printed with the figures as well: the bytes
// the process passed to write calls, the calls, and the page cache they
// dirtied (program_press.h says why that one is far above the disk's share).
// A press that does not run through (the run stopped, or ended before its
// loading), or whose costs came to nothing in a pass (no sum or no bed days
// by calculation), prints why, its messages and no figures, and the
// benchmark ends with status 1; SIGTERM and SIGINT end it with status 2.
// Aim: 100,000 cases formed end to end in under 10 minutes on a 4-core
// workstation, no phase above 1.5 times the loading, the time per case
// flat from 10,000 to 100,000 cases (within 25%), the second pass within
// 20% of the first, the peak memory under 300 MB, and a package's whole
// reception within 3 times its loading.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "domain/folder_archive.h"
#include "firebird/fb_statement.h"
#include "generated_registry.h"
#include "program_press.h"
#include "receivable_registry.h"
#include "system/local_time_zone.h"
#include "system/termination_signals.h"

using namespace kelmo;
using namespace kelmo::bench;

namespace {

// The phases the figures are grouped in, in the order of a run.
const char* const kPhases[] = {"identification", "loading",       "rule checks", "tolerated errors",
                               "costs",          "document sets", "act summary", "split, export"};
constexpr int kPhaseCount = 8;

int PhaseOf(const QString& text) {
  if (text.isEmpty()) return 0;
  if (text.startsWith(QStringLiteral("Загрузка"))) return 1;
  if (text.startsWith(QStringLiteral("Проверка допустимых"))) return 3;
  if (text.startsWith(QStringLiteral("Проверка ошибок"))) return 2;
  if (text.startsWith(QStringLiteral("Расчет стоимости")) ||
      text.startsWith(QStringLiteral("Поиск разницы")))
    return 4;
  if (text.startsWith(QStringLiteral("Формирование")) && !text.contains(QStringLiteral("пакета")))
    return 5;
  if (text.startsWith(QStringLiteral("Подведение итогов"))) return 6;
  return 7;
}

// Why a press gives no figures: it did not run through (a refused registry,
// an error, a database the engine shut down: a stop, or an end before its
// loading), or its costs came to nothing in a pass that has cases (the
// act's "Сумма по расчетам: 0.00 р." or no bed days), which times a
// reception that prices nothing. `outOfRegion`: the press's registry has
// out-of-region patients whom the central segment identifies (a DBF
// registry's cases are all of the home region; the demonstration segment
// identifies none of a package's, whose pass is then sanctioned and not
// costed). Empty when the press counts.
QString Failure(const PressFigures& f, bool outOfRegion) {
  if (f.Stop != ReceptionStop::None)
    return QStringLiteral("the run stopped (stop %1)").arg(static_cast<int>(f.Stop));
  if (std::none_of(f.Phases.begin(), f.Phases.end(),
                   [](const PhaseTime& p) { return PhaseOf(p.Text) == 1; }))
    return QStringLiteral("the run ended before its loading");
  for (const Population pass : kPopulations) {
    if (pass == Population::OutOfRegion && !outOfRegion) continue;
    if (f.Calculated[pass] <= Money() || f.CalculatedBedDays[pass] <= 0)
      return QStringLiteral("the costs of the %1 pass came to %2 р. and %3 bed days")
          .arg(
              pass == Population::Local ? QStringLiteral("local") : QStringLiteral("out-of-region"),
              f.Calculated[pass].ToString())
          .arg(f.CalculatedBedDays[pass]);
  }
  return {};
}

struct Options {
  std::vector<int> sizes{2000};
  int runs = 1;
  QStringList sources{QStringLiteral("dbf"), QStringLiteral("package")};
  QStringList modes{QStringLiteral("receive"), QStringLiteral("form")};
  std::vector<int> refused{0};
  std::vector<int> earlier{0, 3};
  bool timeline = false;
  QString act;                   // where the last press's act is copied
  QString keep;                  // where the last press's database is copied
  QString registry;              // where the last press's registry folder is copied
  QString cache;                 // where registries and databases outlive the run
  QString prepare;               // the folder a child process makes the registries in
  int registerPersons = 300000;  // the central segment's register
};

std::vector<int> Numbers(const QString& text) {
  std::vector<int> numbers;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
    numbers.push_back(part.toInt());
  return numbers;
}

Options ReadOptions(int argc, char** argv) {
  Options o;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    if (eq < 0) {
      if (positional++ == 0)
        o.sizes = Numbers(arg);
      else
        o.runs = std::max(1, arg.toInt());
      continue;
    }
    const QString key = arg.left(eq), value = arg.mid(eq + 1);
    if (key == QLatin1String("sources")) o.sources = value.split(QLatin1Char(','));
    if (key == QLatin1String("modes")) o.modes = value.split(QLatin1Char(','));
    if (key == QLatin1String("refused")) o.refused = Numbers(value);
    if (key == QLatin1String("earlier")) o.earlier = Numbers(value);
    if (key == QLatin1String("timeline")) o.timeline = value == QLatin1String("1");
    if (key == QLatin1String("act")) o.act = value;
    if (key == QLatin1String("keep")) o.keep = value;
    if (key == QLatin1String("registry")) o.registry = value;
    if (key == QLatin1String("prepare")) o.prepare = value;
    if (key == QLatin1String("cache")) o.cache = value;
    if (key == QLatin1String("register")) o.registerPersons = value.toInt();
  }
  std::sort(o.sizes.begin(), o.sizes.end());
  return o;
}

void CopyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files))
    if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
      throw std::runtime_error("cannot copy " + name.toStdString());
}

// A registry of the shape in `folder` (made once per shape and copied for
// each press, since a run writes into its registry folder).
QString MasterRegistry(const QString& root, const QString& source, const RegistryShape& shape) {
  const QString folder =
      QDir(root).filePath(QStringLiteral("master-%1-%2-%3-%4")
                              .arg(source)
                              .arg(shape.Cases)
                              .arg(shape.RefusedEvery)
                              .arg(shape.Month.toString(QStringLiteral("yyMM"))));
  if (QDir(folder).exists()) return folder;
  const auto t0 = Clock::now();
  // Written aside and renamed, so that a cache never holds half a registry.
  const QString part = folder + QStringLiteral(".part");
  QDir(part).removeRecursively();
  if (source == QLatin1String("dbf"))
    WriteDbfRegistry(part, shape);
  else
    WritePackage(part, folder + QStringLiteral("-work"), shape);
  if (!QDir().rename(part, folder)) throw std::runtime_error("cannot name the registry folder");
  std::printf("  (%s registry of %d cases for %s written in %.1f s)\n", qPrintable(source),
              shape.Cases, qPrintable(shape.Month.toString(QStringLiteral("MM.yyyy"))),
              Seconds(t0));
  return folder;
}

struct PressSetup {
  QString Source;  // "dbf" or "package"
  bool Forming = false;
  RegistryShape Shape;
  QString Database;  // the database file the press works on (a copy)
  QString Central;   // the central segment it copies (none: the demonstration one)
};

// The press costs out-of-region patients: a package's, identified by the
// central segment's register.
bool CostsOutOfRegion(const PressSetup& setup) {
  return setup.Source == QLatin1String("package") && !setup.Central.isEmpty();
}

QString CopyOf(const QString& database, const QString& to) {
  QFile::remove(to);
  if (!QFile::copy(database, to)) throw std::runtime_error("cannot copy the database");
  return to;
}

// A database made once from the scripts of `scripts` (a folder of db/), with
// `fill` run on it when given, under a temporary name until it is whole.
QString DatabaseMadeOnce(const QString& path, const char* scripts, const QString& fill,
                         const char* what) {
  if (QFile::exists(path)) return path;
  const auto t0 = Clock::now();
  const QString part = path + QStringLiteral(".part");
  QFile::remove(part);
  {
    FbDatabase db(QStringLiteral("bench_create"));
    db.setDatabaseName(part);
    db.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/") + QString::fromLatin1(scripts));
    db.Open();
    if (!fill.isEmpty()) FbExecute(db, nullptr, fill);
    db.Close();
  }
  if (!QFile::rename(part, path)) throw std::runtime_error("cannot name the database");
  std::printf("  (%s made in %.1f s)\n", what, Seconds(t0));
  return path;
}

// The central segment with a register of `persons` insured persons of the
// region; for a package, with its out-of-region patients as well, each
// identified by the fund as insured in its own region (the territory of its
// cases' SMO_OK, its policy and document), as a month's are: their cases are
// costed and not sanctioned as unidentified.
QString CentralRegister(const QString& root, int persons, const QString& source,
                        const RegistryShape& shape) {
  if (persons <= 0) return {};
  const QString region = DatabaseMadeOnce(
      QDir(root).filePath(QStringLiteral("central-%1.fdb").arg(persons)), "central",
      QStringLiteral(
          "execute block as declare n integer = %1; declare i integer = 0; begin while (i < n) "
          "do begin insert into pacient (id, fam, im, ot, dr, terr_oms, spolis, npolis, date_1, "
          "answer, date_edit) values (:i + 1000, 'ЖИТЕЛЬ' || :i, 'ИВАН', 'ИВАНОВИЧ', "
          "dateadd(mod(:i, 25000) day to timestamp '1940-01-01'), '37000', '', "
          "4500000000000000 + :i, timestamp '2020-01-01', 1, timestamp '2023-01-01'); i = i + "
          "1; end end")
          .arg(persons),
      "central segment with its register");
  if (source != QLatin1String("package")) return region;
  const QString path = QDir(root).filePath(
      QStringLiteral("central-%1-package-%2.fdb").arg(persons).arg(shape.Cases));
  if (QFile::exists(path)) return path;
  const auto t0 = Clock::now();
  const QString part = CopyOf(region, path + QStringLiteral(".part"));
  {
    FbDatabase db(QStringLiteral("bench_identified"));
    db.setDatabaseName(part);
    db.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/central"));
    db.Open();
    FbTransaction tr(db);
    FbStatement insert(db, &tr);
    insert.Prepare(QStringLiteral(
        "insert into pacient (id, fam, im, ot, dr, terr_oms, spolis, npolis, docser, docnum, "
        "date_1, date_2, answer, date_edit) values (:id, :fam, :im, :ot, :dr, '50000', '', "
        ":npolis, '4501', :docnum, timestamp '2020-01-01', timestamp '2030-12-31', 1, "
        "timestamp '2024-01-15')"));
    int identified = 0;
    for (int i = 1; i <= shape.Cases; ++i) {
      if (package_shape::AddresseeOf(i) != package_shape::Addressee::Fund) continue;
      const GeneratedCase c = CaseOf(shape, i);
      insert.Set(QStringLiteral("id"), 10000000 + i);
      insert.Set(QStringLiteral("fam"), c.Family);
      insert.Set(QStringLiteral("im"), c.Name);
      insert.Set(QStringLiteral("ot"), c.Father);
      insert.Set(QStringLiteral("dr"), QDateTime(c.Dr, QTime(0, 0)));
      insert.Set(QStringLiteral("npolis"), c.Number);
      insert.Set(QStringLiteral("docnum"), QString::number(100000 + i % 900000));
      insert.Exec();
      ++identified;
    }
    tr.Commit();
    db.Close();
    std::printf("  (%d out-of-region patients identified in the central segment in %.1f s)\n",
                identified, Seconds(t0));
  }
  if (!QFile::rename(part, path)) throw std::runtime_error("cannot name the central segment");
  return path;
}

PressFigures PressOnce(const QString& root, const PressSetup& setup, bool timeline,
                       const QString& actCopy = QString(),
                       const QString& registryCopy = QString()) {
  QTemporaryDir run(QDir(root).filePath(QStringLiteral("run-XXXXXX")));
  const QString registry = run.filePath(QStringLiteral("registry"));
  CopyFolder(MasterRegistry(root, setup.Source, setup.Shape), registry);
  PressFigures f;
  {
    const QString central =
        setup.Central.isEmpty()
            ? QString()
            : CopyOf(setup.Central, run.filePath(QStringLiteral("central.fdb")));
    Program program(run.filePath(QStringLiteral("start")), setup.Database, central);
    if (setup.Source == QLatin1String("package"))
      for (const char* sql : PricedReferenceRows()) program.Execute(QString::fromUtf8(sql));
    program.Choose(setup.Shape.Month, setup.Forming, registry);
    program.PrintPhases(timeline);
    f = program.Press();
    const QString failure = Failure(f, CostsOutOfRegion(setup));
    if (!failure.isEmpty()) std::printf("    no figures: %s\n", qPrintable(failure));
    if (!failure.isEmpty() || timeline) {
      for (const QString& m : program.Messages()) std::printf("    message: %s\n", qPrintable(m));
      std::printf("    act: %s\n", qPrintable(TheRunState().ProtocolPath));
    }
    if (!actCopy.isEmpty()) {
      QFile::remove(actCopy);
      QFile::copy(TheRunState().ProtocolPath, actCopy);
    }
  }
  if (!registryCopy.isEmpty()) {
    QDir(registryCopy).removeRecursively();
    if (!CopyFolderTree(registry, registryCopy, true, true))
      throw std::runtime_error("cannot copy the registry folder");
  }
  return f;
}

// The empty registry database, made once from db/registry.
QString EmptyDatabase(const QString& root) {
  return DatabaseMadeOnce(QDir(root).filePath(QStringLiteral("empty.fdb")), "registry", QString(),
                          "empty registry database");
}

// A database holding the three months before the shape's, received from the
// same source (with the central segment `central`) and accepted by the fund
// (both marks set).
QString EarlierMonthsDatabase(const QString& root, const QString& source,
                              const RegistryShape& shape, int months, const QString& central) {
  const QString path = QDir(root).filePath(
      QStringLiteral("earlier-%1-%2-%3.fdb").arg(source).arg(shape.Cases).arg(months));
  if (QFile::exists(path)) return path;
  const QString part = CopyOf(EmptyDatabase(root), path + QStringLiteral(".part"));
  const auto t0 = Clock::now();
  for (int m = months; m >= 1; --m) {
    PressSetup earlier{source, false, shape, part, central};
    earlier.Shape.Month = shape.Month.addMonths(-m);
    earlier.Shape.RefusedEvery = 0;
    if (!Failure(PressOnce(root, earlier, false), CostsOutOfRegion(earlier)).isEmpty())
      throw std::runtime_error("an earlier month did not go through");
  }
  {
    QTemporaryDir start(QDir(root).filePath(QStringLiteral("start-XXXXXX")));
    Program program(start.path(), part);
    program.Execute(QStringLiteral("update reports set see1 = 1, see2 = 1"));
  }
  if (!QFile::rename(part, path)) throw std::runtime_error("cannot name the earlier database");
  std::printf("  (%d earlier months of %d cases received in %.1f s)\n", months, shape.Cases,
              Seconds(t0));
  return path;
}

struct ConfigFigures {
  QString Name;
  int Cases = 0;
  int Earlier = 0;
  double Seconds = 0;  // the best press
  double LoadingSeconds = 0;
  double WorstRatio = 0;
  long PeakMb = 0;
  long StartMb = 0;     // the resident size when the button was pressed
  bool Failed = false;  // a press did not run through or priced nothing: no figures
};

RegistryShape ShapeOf(int cases, int refused) {
  RegistryShape shape;
  shape.Cases = cases;
  shape.RefusedEvery = refused;
  return shape;
}

// The database a configuration's presses start from.
QString BaseDatabase(const QString& root, const QString& source, const RegistryShape& shape,
                     int earlier, const QString& central) {
  return earlier ? EarlierMonthsDatabase(root, source, shape, earlier, central)
                 : EmptyDatabase(root);
}

ConfigFigures Measure(const QString& root, const Options& o, const QString& source, bool forming,
                      int cases, int refused, int earlier) {
  const RegistryShape shape = ShapeOf(cases, refused);
  const QString name = QStringLiteral("%1 %2%3").arg(
      source == QLatin1String("dbf") ? QStringLiteral("DBF registry") : QStringLiteral("package"),
      forming ? QStringLiteral("formed") : QStringLiteral("received"),
      refused ? QStringLiteral(", 1 in %1 refused").arg(refused) : QString());
  std::printf("\n%s, %d cases, %s\n", qPrintable(name), cases,
              earlier ? qPrintable(QStringLiteral("%1 earlier months in the database").arg(earlier))
                      : "empty database");
  const QString central = CentralRegister(root, o.registerPersons, source, shape);
  const QString base = BaseDatabase(root, source, shape, earlier, central);
  std::vector<std::array<double, kPhaseCount>> times;
  std::vector<std::array<double, kPhaseCount>> cpu;
  std::vector<double> cpuTotals;
  std::vector<std::array<WrittenBytes, kPhaseCount>> writes;
  std::vector<WrittenBytes> pressWrites;
  std::array<long, kPhaseCount> peaks{};
  std::vector<double> totals;
  long peak = 0, start = 0;
  for (int r = 0; r < o.runs; ++r) {
    PressSetup setup{source, forming, shape,
                     CopyOf(base, QDir(root).filePath(QStringLiteral("press.fdb"))), central};
    const PressFigures f = PressOnce(root, setup, o.timeline, o.act, o.registry);
    if (!Failure(f, CostsOutOfRegion(setup)).isEmpty()) {
      QFile::remove(setup.Database);
      std::printf("    press %d gives no figures\n", r + 1);
      ConfigFigures failed{name, cases, earlier};
      failed.Failed = true;
      return failed;
    }
    std::array<double, kPhaseCount> t{};
    std::array<double, kPhaseCount> c{};
    std::array<WrittenBytes, kPhaseCount> w{};
    // The split writes each insurer's documents under the document sets'
    // texts: once it began, everything after it is the split's.
    bool split = false;
    for (const PhaseTime& p : f.Phases) {
      split = split || PhaseOf(p.Text) == kPhaseCount - 1;
      const int phase = split ? kPhaseCount - 1 : PhaseOf(p.Text);
      t[phase] += p.Seconds;
      c[phase] += p.CpuSeconds;
      w[phase] += p.Written;
      peaks[phase] = std::max(peaks[phase], p.PeakMb);
    }
    times.push_back(t);
    cpu.push_back(c);
    cpuTotals.push_back(std::accumulate(c.begin(), c.end(), 0.0));
    writes.push_back(w);
    pressWrites.push_back(f.Written);
    totals.push_back(f.Seconds);
    peak = std::max(peak, f.PeakMb);
    start = std::max(start, f.StartMb);
    if (!o.keep.isEmpty()) {
      QFile::remove(o.keep);
      QFile::copy(setup.Database, o.keep);
    }
    QFile::remove(setup.Database);
  }
  auto minOf = [&](int phase, const std::vector<std::array<double, kPhaseCount>>& of) {
    double m = of[0][phase];
    for (const auto& t : of) m = std::min(m, t[phase]);
    return m;
  };
  auto medianOf = [&](int phase) {
    std::vector<double> v;
    for (const auto& t : times) v.push_back(t[phase]);
    return Median(v);
  };
  // The median of the presses' writes (in MB, or calls).
  const auto medianWrites = [](const auto& presses, auto figure) {
    std::vector<double> v;
    for (const auto& p : presses) v.push_back(figure(p));
    return Median(v);
  };
  ConfigFigures c{
      name, cases, earlier, *std::min_element(totals.begin(), totals.end()), minOf(1, times),
      0,    peak,  start};
  // Written: the median of the presses' bytes passed to write calls, the
  // calls, and the page cache they dirtied (what temporary files dropped
  // again not counted; see WrittenBytes).
  // Processor: the process's processor time in the phase (min of the
  // presses) and its ratio to the loading's.
  std::printf("  %-18s %9s %9s %9s %9s %9s %8s %11s %10s %11s\n", "phase", "min s", "median s",
              "/ loading", "cpu s", "/ loading", "peak MB", "written MB", "calls", "dirtied MB");
  const auto printWrites = [&medianWrites](const auto& presses, auto of) {
    std::printf(" %11.1f %10.0f %11.1f\n",
                medianWrites(presses, [&of](const auto& p) { return Mb(of(p).Passed); }),
                medianWrites(presses, [&of](const auto& p) { return double(of(p).Calls); }),
                medianWrites(presses,
                             [&of](const auto& p) { return Mb(of(p).Dirtied - of(p).Cancelled); }));
  };
  const double loadingCpu = minOf(1, cpu);
  for (int phase = 0; phase < kPhaseCount; ++phase) {
    const double ratio = c.LoadingSeconds > 0 ? minOf(phase, times) / c.LoadingSeconds : 0;
    if (phase != 1) c.WorstRatio = std::max(c.WorstRatio, ratio);
    std::printf("  %-18s %9.2f %9.2f %9.2f %9.2f %9.2f %8ld", kPhases[phase], minOf(phase, times),
                medianOf(phase), ratio, minOf(phase, cpu),
                loadingCpu > 0 ? minOf(phase, cpu) / loadingCpu : 0, peaks[phase]);
    printWrites(writes, [phase](const auto& w) { return w[phase]; });
  }
  const double pressCpu = *std::min_element(cpuTotals.begin(), cpuTotals.end());
  std::printf("  %-18s %9.2f %9.2f %9.2f %9.2f %9.2f %8ld", "whole press", c.Seconds,
              Median(totals), c.LoadingSeconds > 0 ? c.Seconds / c.LoadingSeconds : 0, pressCpu,
              loadingCpu > 0 ? pressCpu / loadingCpu : 0, peak);
  printWrites(pressWrites, [](const WrittenBytes& w) { return w; });
  std::printf("  %.2f ms a case, %ld MB resident at the press\n", 1000 * c.Seconds / cases, start);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program starts: the embedded engine would take SIGTERM and SIGINT
  // for itself and shut its databases down under a running press, which then
  // ends at once; here they end the benchmark instead.
  BlockTerminationSignals();
  PinLocalTimeZone();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const Options o = ReadOptions(argc, argv);
  TerminationSignals termination;
  QObject::connect(&termination, &TerminationSignals::received, [] {
    std::fprintf(stderr, "the benchmark was interrupted\n");
    std::_Exit(2);
  });
  const auto configurations = [&o](const auto& each) {
    for (int cases : o.sizes)
      for (const QString& source : o.sources)
        for (const QString& mode : o.modes)
          for (int refused : o.refused)
            for (int earlier : o.earlier) {
              // An institution forms from its DBF tables; a package is
              // received (the fund and the insurers form from the reports
              // received and accepted, which is the split alone).
              if (source == QLatin1String("package") && mode == QLatin1String("form")) continue;
              each(source, mode == QLatin1String("form"), cases, refused, earlier);
            }
  };
  if (!o.prepare.isEmpty()) {
    // The registries are made for the process that waits for them.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    configurations([&o](const QString& source, bool, int cases, int refused, int earlier) {
      const RegistryShape shape = ShapeOf(cases, refused);
      BaseDatabase(o.prepare, source, shape, earlier,
                   CentralRegister(o.prepare, o.registerPersons, source, shape));
      MasterRegistry(o.prepare, source, shape);
    });
    return 0;
  }
  QTemporaryDir temporary;
  const QString root = o.cache.isEmpty() ? temporary.path() : o.cache;
  QDir().mkpath(root);
  {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments = app.arguments().mid(1);
    arguments << QStringLiteral("prepare=") + root;
    child.start(app.applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
      std::fprintf(stderr, "the registries could not be prepared\n");
      return 1;
    }
  }
  std::printf("reception benchmark: %ld cores online, load average at the start: ",
              sysconf(_SC_NPROCESSORS_ONLN));
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    char line[128] = {};
    if (std::fgets(line, sizeof line, f)) std::printf("%s", line);
    std::fclose(f);
  }
  std::vector<ConfigFigures> all;
  configurations([&](const QString& source, bool forming, int cases, int refused, int earlier) {
    all.push_back(Measure(root, o, source, forming, cases, refused, earlier));
  });

  std::printf("\n%-48s %8s %7s %9s %9s %10s %8s %9s %9s\n", "registry", "cases", "earlier",
              "press s", "ms/case", "per case", "worst", "peak MB", "start MB");
  std::printf("%-48s %8s %7s %9s %9s %10s %8s %9s %9s\n", "", "", "months", "", "", "/ smallest",
              "/ loading", "", "");
  bool failed = false;
  for (const ConfigFigures& c : all) {
    if (c.Failed) {
      std::printf("%-48s %8d %7d   no figures: a press did not run through or priced nothing\n",
                  qPrintable(c.Name), c.Cases, c.Earlier);
      failed = true;
      continue;
    }
    const ConfigFigures* smallest = nullptr;
    for (const ConfigFigures& s : all)
      if (!s.Failed && s.Name == c.Name && s.Earlier == c.Earlier &&
          (!smallest || s.Cases < smallest->Cases))
        smallest = &s;
    const double perCase = c.Seconds / c.Cases;
    std::printf("%-48s %8d %7d %9.1f %9.2f %10.2f %8.2f %9ld %9ld\n", qPrintable(c.Name), c.Cases,
                c.Earlier, c.Seconds, 1000 * perCase,
                perCase / (smallest->Seconds / smallest->Cases), c.WorstRatio, c.PeakMb, c.StartMb);
  }
  std::printf("\nsecond pass (earlier months) / first pass (empty database):\n");
  for (const ConfigFigures& c : all) {
    if (c.Earlier == 0 || c.Failed) continue;
    for (const ConfigFigures& first : all)
      if (!first.Failed && first.Name == c.Name && first.Cases == c.Cases && first.Earlier == 0)
        std::printf("  %-48s %8d cases: %.2f\n", qPrintable(c.Name), c.Cases,
                    c.Seconds / first.Seconds);
  }
  return failed ? 1 : 0;
}
