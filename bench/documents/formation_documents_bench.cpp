// The documents of a formation over the registry of the loading benchmark
// (2,000 cases by default for a quick run; the aim is measured at 100,000:
// "formation_documents_bench 100000"): the registry is generated, loaded and
// costed as the cost benchmark does it (the cost phase timed `runs` times on
// copies of the loaded database, cost_phase.h), then the registers of the
// local and the closing document set are written from the program's
// templates, each `runs` times, as a set writes them (the treated-patient
// register made beside the bed-profile register, and finished after it). It
// prints each document's time (minimum and median; the treated-patient
// register's, what is left of it after the bed-profile register), the time
// it spent saving its workbook, the peak resident memory while it ran
// and the size of the written file, and the ratio of the whole set's time to
// the cost phase's time of the same registry (minimum to minimum, median to
// median). Aim: the whole set takes under a third of the cost phase.
//
// Usage: formation_documents_bench [cases (2000)] [runs (3)] [folder]
// With a folder, the files of the last run are copied into it (each under
// its document's number and its own name), to compare the documents of two
// versions.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "cost_phase.h"
#include "documents/bed_profile_register.h"
#include "documents/treated_patient_register.h"
#include "domain/package_lists.h"
#include "recording_run_user.h"
#include "workbook/workbook.h"

using namespace kelmo;
using bench::Clock;
using bench::Median;
using bench::Seconds;

namespace {

struct Document {
  const char* name;
  std::function<QStringList()> write;
};

struct Figures {
  std::vector<double> seconds;
  std::vector<double> saving;  // of those, in the workbook's save
  long peakMb = 0;
  qint64 bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int cases = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
  QTemporaryDir dir;
  const QString registry = bench::GeneratedRegistryIn(dir, cases);

  QTemporaryDir dbDir(dir.filePath(QStringLiteral("db-XXXXXX")));
  auto db = bench::CreateDatabase(dbDir.path(), QStringLiteral("documents"));
  const bench::LoadTimes loaded =
      bench::LoadOnce(registry, *db, dbDir.filePath(QStringLiteral("act.txt")));
  bench::AddReferenceTables(*db);
  const bench::CostPhaseTimes costing = bench::CostPhase(*db, runs);
  const double costMin = *std::min_element(costing.Seconds.begin(), costing.Seconds.end());
  const double costMedian = Median(costing.Seconds);
  std::printf("loading %.2f s, cost phase min %.2f s, median %.2f s (total %s)\n", loaded.loading,
              costMin, costMedian, qPrintable(costing.Total.ToString()));

  FbTransaction tr(*db);
  // Bed profiles as the loading takes them from the licences: 25 of them.
  FbExecute(*db, &tr, QStringLiteral("update mtl set profil_bed = mod(id, 25) + 1"));
  tr.Commit();
  test::RecordingRunUser user;
  workbook::ExcelApplication excel;
  RegisterInputs in{*db, tr, user, excel};
  in.TemplateFolder = QStringLiteral(KELMO_SOURCE_DIR "/templates");
  in.RegistryFolder = registry;
  in.PeriodStart = QDate(2024, 3, 1);
  in.PeriodEnd = QDate(2024, 3, 31);
  in.LpuName = QStringLiteral("Областная больница");
  in.LpuMcod = QStringLiteral("450001");
  in.ReportFooter = QStringLiteral("kelmo");
  in.PayFolderWord = QStringLiteral("ОМС");
  in.Reports = ThePackageLists().ReportLists[Population::Local];
  RegisterInputs closing = in;
  closing.XmlPackageMode = true;
  closing.HasRoundTheClock = true;
  // As a document set writes them: the treated-patient register is started
  // ahead (a thread and a connection of its own) before the bed-profile
  // register, and finished at its turn; its line is what is left of it then.
  std::optional<TreatedPatientRegisterAhead> ahead;
  const auto startThenWrite = [&](const RegisterInputs& inputs, RegisterVariant variant) {
    tr.Commit();
    ahead.emplace(inputs, variant);
    return WriteBedProfileRegister(inputs, variant);
  };
  const auto finish = [&] {
    const QStringList saved = ahead->Finish();
    ahead.reset();
    return saved;
  };
  const std::vector<Document> documents = {
      {"local bed-profile register", [&] { return startThenWrite(in, RegisterVariant::Local); }},
      {"local treated-patient register", finish},
      {"closing bed-profile register",
       [&] { return startThenWrite(closing, RegisterVariant::Closing); }},
      {"closing treated-patient register", finish},
  };
  std::vector<Figures> figures(documents.size());
  std::vector<double> setSeconds;
  for (int run = 0; run < runs; ++run) {
    double set = 0;
    for (size_t d = 0; d < documents.size(); ++d) {
      bench::ResetPeak();
      const double savingBefore = workbook::Workbook::SecondsSaving();
      const auto start = Clock::now();
      const QStringList saved = documents[d].write();
      const double seconds = Seconds(start);
      set += seconds;
      figures[d].seconds.push_back(seconds);
      figures[d].saving.push_back(workbook::Workbook::SecondsSaving() - savingBefore);
      figures[d].peakMb = std::max(figures[d].peakMb, bench::PeakSinceResetMb());
      figures[d].bytes = 0;
      for (const QString& file : saved) figures[d].bytes += QFileInfo(file).size();
      if (!keep.isEmpty() && run == runs - 1)
        for (const QString& file : saved) {
          const QString copy = QDir(keep).filePath(QString::number(d + 1) + QLatin1Char('-') +
                                                   QFileInfo(file).fileName());
          QDir().mkpath(keep);
          QFile::remove(copy);
          QFile::copy(file, copy);
        }
    }
    setSeconds.push_back(set);
  }
  std::printf("\n%d cases, %d runs\n", cases, runs);
  for (size_t d = 0; d < documents.size(); ++d) {
    const Figures& f = figures[d];
    std::printf(
        "%-34s min %6.2f s, median %6.2f s (save min %.3f s, median %.3f s), peak %5ld MB, "
        "file %.1f MB\n",
        documents[d].name, *std::min_element(f.seconds.begin(), f.seconds.end()), Median(f.seconds),
        *std::min_element(f.saving.begin(), f.saving.end()), Median(f.saving), f.peakMb,
        f.bytes / 1048576.0);
  }
  const double best = *std::min_element(setSeconds.begin(), setSeconds.end());
  std::printf("whole set: min %.2f s, median %.2f s; cost phase min %.2f s, median %.2f s\n", best,
              Median(setSeconds), costMin, costMedian);
  std::printf("ratio set / cost phase: min %.2f, median %.2f (aim: under 0.33)\n", best / costMin,
              Median(setSeconds) / costMedian);
  db->Close();
  return 0;
}
