// The program's windows started on a data folder without a screen, and a
// press of the reception button with a clock on the run's phases: each phase
// text the progress window is given starts a phase; the time before the
// first one is the identification, the unpacking and the preliminary checks.
// Memory: the peak resident size of the process during each phase (VmHWM,
// reset at every phase), from the resident size at the press: before it the
// allocator gives back what it keeps free, so that memory an earlier press
// or the set-up freed does not count. Writes: what the process wrote during
// each phase (through its write calls and to the disk).
#pragma once

#include <malloc.h>

#include <QDir>
#include <QEvent>
#include <ctime>
#include <memory>
#include <vector>

#include "documents/un_corr.h"
#include "domain/reception_state.h"
#include "domain/run_state.h"
#include "firebird/fb_query.h"
#include "generated_registry.h"
#include "headless_reception.h"
#include "interact/scripted_interaction.h"
#include "reception/frame/reception_button.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/progress_window.h"
#include "shell/startup.h"

namespace kelmo::bench {

// What the process wrote (/proc/self/io), threads and the embedded engine
// included: the bytes passed to write calls and the number of those calls
// (what the program asks of the system), and the bytes of the page cache the
// writes dirtied, of which some were dropped again when a file was deleted
// or cut before they went out (temporary files). The kernel counts a
// dirtied page-cache folio whole, each time a write dirties it again after
// it went out: with large folios (ext4 on Linux 6.x) one 8 KB page of the
// database written with forced writes counts up to 2 MB, so that figure is
// what the writes touched, far above what the disk is sent.
struct WrittenBytes {
  long long Passed = 0;
  long long Calls = 0;
  long long Dirtied = 0;
  long long Cancelled = 0;
};

inline WrittenBytes ProcessWrites() {
  WrittenBytes w;
  if (FILE* f = std::fopen("/proc/self/io", "r")) {
    char line[128];
    long long v = 0;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "wchar: %lld", &v) == 1) w.Passed = v;
      if (std::sscanf(line, "syscw: %lld", &v) == 1) w.Calls = v;
      if (std::sscanf(line, "write_bytes: %lld", &v) == 1) w.Dirtied = v;
      if (std::sscanf(line, "cancelled_write_bytes: %lld", &v) == 1) w.Cancelled = v;
    }
    std::fclose(f);
  }
  return w;
}

inline WrittenBytes operator-(const WrittenBytes& a, const WrittenBytes& b) {
  return {a.Passed - b.Passed, a.Calls - b.Calls, a.Dirtied - b.Dirtied, a.Cancelled - b.Cancelled};
}

inline WrittenBytes& operator+=(WrittenBytes& a, const WrittenBytes& b) {
  a.Passed += b.Passed;
  a.Calls += b.Calls;
  a.Dirtied += b.Dirtied;
  a.Cancelled += b.Cancelled;
  return a;
}

// The processor time of the process so far.
inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

inline double Mb(long long bytes) {
  return static_cast<double>(bytes) / (1024 * 1024);
}

// One phase of a press: the progress text it began with (empty for the
// start), its start and length in seconds and its peak memory.
struct PhaseTime {
  QString Text;
  double Start = 0;
  double Seconds = 0;
  long PeakMb = 0;
  // The processor time the process spent in the phase, its threads and the
  // embedded engine's included: less moved than the clock by other work on
  // a shared machine.
  double CpuSeconds = 0;
  long HeapMb = 0;       // the allocator's bytes in use at the phase's end
  long ResidentMb = 0;   // the resident size at the phase's end
  long FileMb = 0;       // of it, mapped files and shared memory
  WrittenBytes Written;  // what the process wrote during the phase
};

struct PressFigures {
  std::vector<PhaseTime> Phases;
  double Seconds = 0;
  long PeakMb = 0;
  long StartMb = 0;  // the resident size when the button was pressed
  WrittenBytes Written;
  ReceptionStop Stop = ReceptionStop::None;
  // What the run's costs came to in each pass: the act's "Сумма по
  // расчетам" and "Койко-дней по расчетам".
  PerPopulation<Money> Calculated;
  PerPopulation<int> CalculatedBedDays;
};

class Program {
 public:
  // The program on the registry database `database` (made from db/registry
  // when missing) with its kelmo.ini and the template folder in `start`;
  // `central` names its central segment (none: the one made from db/central
  // in `start`).
  Program(const QString& start, const QString& database, const QString& central = QString()) {
    ResetRunState();
    static int instance = 0;
    forms_ = test::StartHeadlessReception(
        start, database,
        central.isEmpty() ? QString()
                          : QStringLiteral("CSbase=") + central + QStringLiteral("\r\n"),
        QStringLiteral("bench%1").arg(++instance), QStringLiteral("bench"));
    QObject::connect(forms_.fmPrgs.get(), &TfmPrgs::PhaseBegun,
                     [this](const QString& text, int) { Mark(text); });
    forms_.fmPrgs->installEventFilter(&summaryClock_);
  }
  ~Program() {
    forms_.fmPrgs->removeEventFilter(&summaryClock_);
    forms_.fmPrgs.reset();
    forms_.fmUnCorr.reset();
    forms_.fmKelmo.reset();
    forms_.DM.reset();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  TfmKelmo& W() { return *forms_.fmKelmo; }

  // Runs a statement on the program's registry database and commits.
  void Execute(const QString& sql) {
    FbQuery q(W().ibdb, &W().ibtr);
    q.setSql(sql);
    q.ExecSQL();
    W().ibtr.Commit();
  }

  // An OMS round-the-clock run of the month on `registry`, receiving or
  // forming, for the grid's current institution.
  void Choose(const QDate& month, bool forming, const QString& registry) {
    W().seYear->SetValue(month.year());
    W().cbMonth->setCurrentIndex(month.month() - 1);
    W().rgps->setItemIndex(forming ? 1 : 0);
    W().cbVidOp->setCurrentIndex(0);
    TheRunState().PayKind = PayKindOfListIndex(0);
    W().rgStac->setItemIndex(0);
    W().deDKelmo->SetDateValue(month.addMonths(1).addDays(4));
    W().cbWind->setChecked(false);
    W().dlb->setDirectory(registry);
  }

  // Prints each phase as it ends (the timeline of a long press, seen while
  // it runs).
  void PrintPhases(bool print) { printPhases_ = print; }

  PressFigures Press() {
    // The data-file choice of a package is confirmed.
    script_.modalHandlers.push_back([](QDialog&) { return true; });
    figures_ = {};
    summaryClock_.Seen = false;
    malloc_trim(0);
    figures_.StartMb = ResidentMb();
    ResetPeak();
    start_ = Clock::now();
    written_ = ProcessWrites();
    figures_.Phases.push_back({QString(), 0, 0, 0});
    // A click that ends before a run starts (at a message box, or with the
    // engine gone) leaves the stop of the press before it: it counts as
    // broken, so that such a press never passes for one that took no time.
    TheReceptionState().LastStop = ReceptionStop::Error;
    W().bbKelmo->click();
    Mark(QString());
    figures_.Phases.pop_back();
    figures_.Seconds = Seconds(start_);
    for (const PhaseTime& p : figures_.Phases) {
      figures_.PeakMb = std::max(figures_.PeakMb, p.PeakMb);
      figures_.Written += p.Written;
    }
    figures_.Stop = TheReceptionState().LastStop;
    for (const Population pass : kPopulations) {
      figures_.Calculated[pass] = TheReceptionState().Pass[pass].CalcTotal;
      figures_.CalculatedBedDays[pass] = TheReceptionState().Pass[pass].CalcBedDays;
    }
    script_.modalHandlers.clear();
    return figures_;
  }

  // The messages the press showed (a stop's reason).
  QStringList Messages() const {
    QStringList texts;
    for (const auto& call : script_.CallsOf(ScriptedInteraction::Kind::Message))
      texts << call.caption + QStringLiteral(": ") + call.text;
    return texts;
  }

 private:
  // Ends the phase running and starts the one of `text`.
  void Mark(const QString& text) {
    const double now = Seconds(start_);
    if (!figures_.Phases.empty()) {
      PhaseTime& last = figures_.Phases.back();
      last.Seconds = now - last.Start;
      last.CpuSeconds = ProcessCpuSeconds() - cpuStart_;
      last.PeakMb = PeakSinceResetMb();
      last.HeapMb = static_cast<long>(mallinfo2().uordblks / (1024 * 1024));
      last.ResidentMb = ResidentMb();
      last.FileMb = StatusMb("RssFile") + StatusMb("RssShmem");
      const WrittenBytes now = ProcessWrites();
      last.Written = now - written_;
      written_ = now;
      if (printPhases_) {
        std::printf(
            "    %8.2f s %8.2f s (%7.2f s processor) %5ld MB peak %5ld MB at the end (%5ld MB "
            "allocated, %4ld MB files "
            "and shared) written %8.1f MB in %8lld calls, %8.1f MB dirtied (%.1f MB dropped)  "
            "%s\n",
            last.Start, last.Seconds, last.CpuSeconds, last.PeakMb, last.ResidentMb, last.HeapMb,
            last.FileMb, Mb(last.Written.Passed), last.Written.Calls, Mb(last.Written.Dirtied),
            Mb(last.Written.Cancelled),
            qPrintable(last.Text.isEmpty() ? QStringLiteral("(start)") : last.Text));
        std::fflush(stdout);
      }
    }
    ResetPeak();
    cpuStart_ = ProcessCpuSeconds();
    figures_.Phases.push_back({text, now, 0, 0});
  }

  // The act summary shows no text of its own: it closes the progress window
  // once it has read the pass totals, and that first closing of a press
  // starts its phase (the totals count in the phase before).
  struct SummaryClock : QObject {
    explicit SummaryClock(Program& p) : Owner(p) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Hide && !Seen && Owner.figures_.Phases.size() > 1) {
        Seen = true;
        Owner.Mark(QStringLiteral("Подведение итогов"));
      }
      return false;
    }
    Program& Owner;
    bool Seen = false;
  };

  ScriptedInteraction script_;
  ScopedInteraction scope_{script_};
  KelmoForms forms_;
  PressFigures figures_;
  Clock::time_point start_;
  WrittenBytes written_;  // the process's writes when the phase running began
  double cpuStart_ = 0;   // the process's processor time when the phase running began
  SummaryClock summaryClock_{*this};
  bool printPhases_ = false;
};

}  // namespace kelmo::bench
