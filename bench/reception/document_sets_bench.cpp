// The three document sets of a formation (invoices and registers) over a
// generated registry (2,000 cases by default; the aim is measured at 100,000:
// "document_sets_bench 100000"): the registry is loaded into an embedded
// registry database and costed as the cost benchmark does it (the cost
// phase's time is the yardstick, timed `runs` times on copies of the loaded
// database, cost_phase.h), then every sheet is given a cost, a
// one-channel part and the three additional tariffs, a tenth of the cases
// (local and out-of-region alike) are of DOPFOND 1, a tenth of the cases are
// made out-of-region cases of three insurers in a report of their own, and
// the three document sets write their documents from the templates. Prints
// the local set's time and that of the out-of-region and the closing set,
// which a formation writes one after the other, the closing set's
// treated-patient register made beside the out-of-region set (minimum and
// median of `runs`), the peak memory of the
// process while they run (beside what it held before them), and the whole
// set's time against the cost phase's (minimum to minimum, median to median). Aim: the whole set in
// under a third of the cost phase.
//
// Usage: document_sets_bench [cases (2000)] [runs (3)] [folder] [earlier (0)]
// With a folder ("-" for none), the workbooks of the last run are copied into
// it as the local set and then the other two left them,
// "<n>-<sets>/<path in the registry folder>", to
// compare the documents of two versions. `earlier` months of the same
// registry are loaded and costed first, so that the sets run on a database
// that holds other reports' sheets as well.
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cost_phase.h"
#include "domain/package_lists.h"
#include "firebird/fb_query.h"
#include "generated_registry.h"
#include "reception/formation/document_sets.h"
#include "recording_run_user.h"

using namespace kelmo;
using bench::Clock;
using bench::Median;
using bench::PeakSinceResetMb;
using bench::ResetPeak;
using bench::Seconds;

namespace {

void Exec(FbDatabase& db, FbTransaction& tr, const QString& sql) {
  FbQuery q(db, &tr);
  q.setSql(sql);
  q.ExecSQL();
}

int Scalar(FbDatabase& db, FbTransaction& tr, const QString& sql) {
  FbQuery q(db, &tr);
  q.setSql(sql);
  q.Open();
  return q.Value(0, 0).toInt();
}

// Copies the workbooks of the registry folder (and its "temp") into `keep`.
void KeepWorkbooks(const QString& registry, const QString& keep) {
  QDirIterator it(registry, {QStringLiteral("*.xlsx")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString copy = QDir(keep).filePath(QDir(registry).relativeFilePath(file));
    QDir().mkpath(QFileInfo(copy).path());
    QFile::remove(copy);
    QFile::copy(file, copy);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int cases = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const QString keep =
      argc > 3 && std::string(argv[3]) != "-" ? QString::fromLocal8Bit(argv[3]) : QString();
  const int earlier = argc > 4 ? std::max(0, std::atoi(argv[4])) : 0;
  QTemporaryDir dir;
  const QString registry = QDir(dir.path()).filePath(QStringLiteral("registry"));
  QDir().mkpath(registry);
  bench::GenerateRegistry(registry, cases);
  auto db = bench::CreateDatabase(dir.path(), QStringLiteral("invoices"));
  // The earlier months are the same registry under report numbers of their
  // own; the last report loaded is the run's.
  for (int month = 0; month <= earlier; ++month)
    bench::LoadOnce(registry, *db, QDir(dir.path()).filePath(QStringLiteral("act.txt")));
  bench::AddReferenceTables(*db);
  const bench::CostPhaseTimes costing = bench::CostPhase(*db, runs);
  const double costMin = *std::min_element(costing.Seconds.begin(), costing.Seconds.end());
  const double costMedian = Median(costing.Seconds);

  FbTransaction tr(*db);
  const int local = Scalar(*db, tr, QStringLiteral("select max(repn) from stacion"));
  const int outOfRegion = local + 1;
  const int sheets = Scalar(*db, tr, QStringLiteral("select count(*) from mtl"));
  Exec(*db, tr,
       QStringLiteral("update mtl set oplat = 1, kdoms = 5 + mod(id, 9), ocncost = 10000.0050 + "
                      "mod(id, 97), dopcost = mod(id, 3) * 100, onech_cost = mod(id, 5) * 10, "
                      "mod_ffoms_cost = mod(id, 2) * 30, mod_tfoms_cost = mod(id, 3) * 20, "
                      "mod_train_cost = mod(id, 4) * 5, mod_kd = 2, mtl_onco_status = "
                      "iif(mod(id, 10) = 0, 1, 0)"));
  Exec(*db, tr,
       QStringLiteral("update stacion set dopfond = iif(mod(id_ill, 20) in (0, 7), 1, 0), polis = "
                      "iif(mod(id_ill, 3) = 0, '2778', iif(mod(id_ill, 3) = 1, '2779', 'X1'))"));
  Exec(*db, tr,
       QStringLiteral("update stacion set repn = %1 where repn = %2 and mod(id_ill, 10) = 0")
           .arg(outOfRegion)
           .arg(local));
  Exec(*db, tr,
       QStringLiteral("update mtl m set repn = %1 where exists (select 1 from stacion "
                      "s where s.id_ill = m.id_ill and s.repn = %1)")
           .arg(outOfRegion));
  tr.Commit();
  // The updates above leave an older version of every sheet and case. In a
  // formation the pass totals read the costed sheets of the pass's reports
  // with their cases right after the cost phase commits, which removes such
  // versions before the document sets run; read here the same way, they stay
  // out of the first set's time (the local set's first statements spent
  // 0.1-0.4 s removing them; a read of the whole tables was not enough, the
  // reports' index walks still paid for it).
  FbTransaction sweep(*db);
  Scalar(*db, sweep,
         QStringLiteral("select count(*) from mtl m join stacion s on s.id_ill = m.id_ill "
                        "where m.repn in (%1, %2)")
             .arg(local)
             .arg(outOfRegion));
  Scalar(*db, sweep,
         QStringLiteral("select count(*) from stacion s where s.repn in (%1, %2)")
             .arg(local)
             .arg(outOfRegion));
  sweep.Commit();

  PackageLists& lists = ThePackageLists();
  lists.ReportLists[Population::Local] = {rRepn{local, 1, {}, {}, {}}};
  lists.ReportLists[Population::OutOfRegion] = {rRepn{outOfRegion, 1, {}, {}, {}}};
  lists.PayFolderWord = QStringLiteral("ОМС");
  ReceptionState state;
  state.ReportNumberCopy[Population::Local] = local;
  state.ReportNumberCopy[Population::OutOfRegion] = outOfRegion;
  ReceptionInputs in;
  in.RegistryFolder = registry;
  in.Receiving = false;
  in.PeriodStart = QDate(2024, 3, 1);
  in.PeriodEnd = QDate(2024, 3, 31);
  in.TemplateFolder = QStringLiteral(KELMO_SOURCE_DIR "/templates");
  in.Lpu.FName = QStringLiteral("ГБУ «Больница»");
  in.Lpu.GlVr = QStringLiteral("Петров Пётр Петрович");
  test::RecordingRunUser user;

  // As a formation writes them: the local set after the local pass, the
  // out-of-region and the closing set together after the other (the closing
  // set's treated-patient register made beside the out-of-region set).
  const char* const names[] = {"local set", "out-of-region and closing sets"};
  constexpr int kSteps = 2;
  std::vector<double> times[kSteps];
  long peak = 0;
  // What the process held before the sets (the loading's and the cost
  // phase's), which the peak includes.
  const long before = bench::ResidentMb();
  for (int run = 0; run < runs; ++run) {
    for (int step = 0; step < kSteps; ++step) {
      state.XmlPackageMode = step > 0;
      FbTransaction setTr(*db);
      ReceptionContext ctx(state, *db, setTr, in, &user);
      ResetPeak();
      const auto t0 = Clock::now();
      if (step == 0)
        WriteDocumentSet(ctx, DocumentSet::Local);
      else
        WriteOutOfRegionAndClosingSets(ctx);
      times[step].push_back(Seconds(t0));
      peak = std::max(peak, PeakSinceResetMb());
      setTr.Commit();
      if (!keep.isEmpty() && run == runs - 1)
        KeepWorkbooks(registry, QDir(keep).filePath(QStringLiteral("%1-%2").arg(step + 1).arg(
                                    QString::fromLatin1(names[step]).replace(' ', '-'))));
    }
  }
  std::printf(
      "%d cases (%d out-of-region), %d earlier months (%d sheets in the database), %d runs\n",
      cases, cases / 10, earlier, sheets, runs);
  std::printf("document sets                    min s    median s\n");
  for (int step = 0; step < kSteps; ++step)
    std::printf("%-32s %-8.3f %.3f\n", names[step],
                *std::min_element(times[step].begin(), times[step].end()), Median(times[step]));
  std::printf("peak memory while the sets ran: %ld MB (resident before them: %ld MB)\n", peak,
              before);
  double wholeMin = 0, wholeMedian = 0;
  for (int step = 0; step < kSteps; ++step) {
    wholeMin += *std::min_element(times[step].begin(), times[step].end());
    wholeMedian += Median(times[step]);
  }
  std::printf(
      "cost phase min %.3f s, median %.3f s; whole set / cost phase: min %.2f, median %.2f (aim: "
      "under 0.33)\n",
      costMin, costMedian, wholeMin / costMin, wholeMedian / costMedian);
  return 0;
}
