// The cost calculation over small reference tables held in memory: each road
// of the KSG calculation (from 2019 and before), the high-tech cost, the care
// levels, the coefficients and the zero-cost reasons, to the kopeck, with the
// comment and the coefficient list stored.
#include <gtest/gtest.h>

#include <QMap>
#include <functional>

#include "tariff/case_cost.h"
#include "tariff/case_cost_io.h"
#include "tariff/cost_rules.h"
#include "tariff/tariff_tables.h"

namespace kelmo::tariff {
namespace {

// Rows of the tables start at one of these two dates. The before-2019 cases set their sheets in
// 2018 and the others in 2019, so each group of cases reaches only the rows valid on its dates.
const QDate kFrom2018(2018, 1, 1);
const QDate kFrom2019(2019, 1, 1);

// An open-ended period with no end date, so the row stays valid for every later date.
ValidPeriod Open(const QDate& from) {
  return {from, std::nullopt};
}
// Dereferences the parse result without a check, so only well-formed amount literals may be passed
// here.
Money Rub(const char* text) {
  return *Money::FromString(QString::fromLatin1(text));
}

// Builds a fresh set of reference tables for each call. A run that edits its tables therefore does
// not affect another run.
std::shared_ptr<TariffTables> Tables() {
  auto t = std::make_shared<TariffTables>();
  // Adds a KSG row and its tariff row together. The four level columns are derived from rUr: for
  // "20000", RUr=20000, GUr=25000, KUr=30000 and FUr=40000. The federal-level case expects the FUr
  // figure of 40000.
  auto ksg = [&](const char* id, int ts, const char* rUr, int ovShort, int ovLong,
                 const char* rec = "", const QDate& from = kFrom2019, int hir = 0) {
    KsgRow k;
    k.KsgId = QString::fromLatin1(id);
    k.Ts = ts;
    k.Oplat = 1;
    k.OvShort = ovShort;
    k.OvLong = ovLong;
    k.RecKsg = QString::fromLatin1(rec);
    k.IsHirKsg = hir;
    // Both rows share `from` and have no end. Callers that need an end date set it afterwards
    // through back().
    k.Valid = Open(from);
    t->Ksgs.push_back(k);
    KsgCostRow c;
    c.Ksg = k.KsgId;
    c.Ts = ts;
    c.RUr = Rub(rUr);
    c.GUr = Rub(rUr) + Rub("5000");
    c.KUr = Rub(rUr) + Rub("10000");
    c.FUr = Rub(rUr) + Rub("20000");
    c.Valid = Open(from);
    t->KsgCosts.push_back(c);
  };
  // Group row ids count up from 1, in the order of the group() calls.
  int gid = 0;
  // Adds one KSG group row that links a diagnosis, and optionally a length of stay, a criterion
  // code and a service, to a KSG for a stay type. A null criteria or uslug leaves that field
  // unset.
  auto group = [&](const char* ksgId, int ts, const char* mkb, std::optional<int> los = {},
                   const char* criteria = nullptr, const char* uslug = nullptr,
                   const QDate& from = kFrom2019) {
    KsgGroupRow g;
    g.Id = ++gid;
    g.KsgId = QString::fromLatin1(ksgId);
    g.Ts = ts;
    g.Mkb = QString::fromLatin1(mkb);
    g.Los = los;
    if (criteria) g.CriteriaCode = QString::fromLatin1(criteria);
    if (uslug) g.Uslug = QString::fromLatin1(uslug);
    g.Valid = Open(from);
    t->KsgGroups.push_back(g);
  };
  // st01 is the only KSG given OvLong 1, and it is the KSG the long-stay cases expect.
  ksg("st01", 1, "20000", 0, 1);
  group("st01", 1, "I20.0");
  ksg("st02", 1, "30000", 0, 0);
  group("st02", 1, "I21.0");
  ksg("st29.005", 1, "30000", 0, 0);
  group("st29.005", 1, "S06.1");
  // st29.007 has no group row of its own. The cases reach it only through the polytrauma table
  // below.
  ksg("st29.007", 1, "150000", 0, 0);
  ksg("ds02", 5, "15000", 0, 0);
  group("ds02", 5, "I20.0");
  ksg("ds18.001", 5, "100000", 0, 0);
  group("ds18.001", 5, "N18.5");
  // The exclusion: st10 excludes st11 ("R"); st11 is dearer.
  ksg("st10", 1, "20000", 0, 0, ",st11,");
  group("st10", 1, "K80.0", 0);
  ksg("st11", 1, "50000", 0, 0, "R");
  group("st11", 1, "K80.0");
  // A chemotherapy scheme.
  ksg("st19.027", 1, "20000", 0, 0);
  group("st19.027", 1, "C50.1", {}, "sh0001");
  // Before 2019: numeric KSG ids.
  ksg("12", 1, "20000", 0, 0, "", kFrom2018);
  // back() is the row that ksg() has just pushed. These lines close KSG "12" and its tariff at the
  // end of 2018. The transfer case expects "12" only when the sheet is dated in 2018.
  t->Ksgs.back().Valid.End = QDate(2018, 12, 31);
  t->KsgCosts.back().Valid.End = QDate(2018, 12, 31);
  group("12", 1, "I20.0", {}, nullptr, nullptr, kFrom2018);
  t->KsgGroups.back().Valid.End = QDate(2018, 12, 31);

  // A pair of KSG groups: group 3 with two sub-groups, coefficient 1.2.
  ksg("st40", 1, "20000", 0, 0);
  // st40 and st41 share Gr 3, with sub-groups 1 and 2. The GroupKfs row for group 3 gives both of
  // them the 1.2 coefficient when they meet in one case.
  t->Ksgs.back().Gr = 3;
  t->Ksgs.back().Sgr = 1;
  group("st40", 1, "M17.0");
  ksg("st41", 1, "30000", 0, 0);
  t->Ksgs.back().Gr = 3;
  t->Ksgs.back().Sgr = 2;
  group("st41", 1, "M16.0");
  t->GroupKfs.push_back({3, 1.2_kf, Open(kFrom2019)});
  // Service prices at stay type 1, used by the paired-group case: 100 for A01 and 200 for A02.
  t->UslCosts.push_back({QStringLiteral("A01"), 1, Rub("100"), Open(kFrom2018)});
  t->UslCosts.push_back({QStringLiteral("A02"), 1, Rub("200"), Open(kFrom2018)});
  // A KSG group without a coefficient row.
  ksg("st43", 1, "20000", 0, 0);
  // Group 9, with Sgr -1, has no GroupKfs row. The bad-input case expects no coefficient for it,
  // stored as k=1.
  t->Ksgs.back().Gr = 9;
  t->Ksgs.back().Sgr = -1;
  // The diagnosis here is the range text "N20-N23". The bad-input case puts both N20.0 and N21.0
  // in this group.
  group("st43", 1, "N20-N23");
  // Two KSGs of equal tariff for one diagnosis; a KSG without a tariff row.
  ksg("st60", 1, "25000", 0, 0);
  group("st60", 1, "J45.0");
  ksg("st61", 1, "25000", 0, 0);
  group("st61", 1, "J45.0");
  ksg("st70", 1, "25000", 0, 0);
  // pop_back removes the tariff row that ksg() has just added for st70. This leaves a KSG whose
  // diagnosis L40.0 still groups but which has no price.
  t->KsgCosts.pop_back();
  group("st70", 1, "L40.0");
  // Before 2019: the Barthel-scale KSG.
  ksg("339", 1, "20000", 0, 0, "", kFrom2018);
  group("339", 1, "I63.0", {}, nullptr, nullptr, kFrom2018);
  // Day-hospital services counted by working days.
  t->Services.push_back(
      {QStringLiteral("B01.047.009"), QStringLiteral("Осмотр"), 2, 1, Open(kFrom2018)});
  // Price per service at stay type 5. Two services on the same day give 15000 + 2 × 10 = 15020 in
  // the day-hospital case.
  t->UslCosts.push_back({QStringLiteral("B01.047.009"), 5, Rub("10"), Open(kFrom2018)});
  // Each entry's comma-bracketed list of diagnoses carries a number. The cases expect three listed
  // diagnoses (S06.1, S22.4, S32.0) to move the sheet to st29.007, while two keep it on st29.005.
  t->Politravm = {{QStringLiteral(",S06.1,S06.2,"), 8},
                  {QStringLiteral(",S22.4,"), 3},
                  {QStringLiteral(",S32.0,"), 5}};
  // A 1.3 coefficient for E11.9 exactly. In the everyCoefficient setup it shows as 0.3(cop), and
  // KOEFF row 103 holds the same value.
  t->CopKfs.push_back({QStringLiteral("E11.9"), 0, 1.3_kf, Open(kFrom2018)});
  // Coefficients of a three-character heading: one ended with 2018.
  t->CopKfs.push_back({QStringLiteral("E10"), 1, 1.5_kf, {kFrom2018, QDate(2018, 12, 31)}});
  t->CopKfs.push_back({QStringLiteral("E14"), 1, 1.2_kf, Open(kFrom2018)});
  // Price of the dialysis-case service at stay type 5. Once ds18.001 is ignored, this 1500.5 is
  // the whole cost of the sheet.
  t->UslCosts.push_back({QStringLiteral("A18.05.002"), 5, Rub("1500.5"), Open(kFrom2018)});
  // Adds a KOEFF row. `id` is the number written after "t=" in the stored coefficient lists,
  // `code` is the kind looked up and `value` is the coefficient. Every row is valid from 2018 with
  // no end.
  auto koeff = [&](int id, int code, Coefficient value) {
    t->Koeffs.push_back({id, value, code, std::nullopt, kFrom2018, std::nullopt});
  };
  koeff(101, 103, 0.5_kf);
  koeff(102, 123, 0.8_kf);
  koeff(103, 6, 1.3_kf);
  koeff(104, 3, 1.05_kf);
  koeff(105, 8, 1.5_kf);
  koeff(106, 124, 1.1_kf);
  koeff(107, 14, 0.19_kf);
  koeff(108, 125, 0.5_kf);
  koeff(109, 101, 0.5_kf);
  koeff(110, 11, 1.2_kf);
  koeff(111, 113, 0.9_kf);
  // Code 123 appears twice: 0.8 as id 102 and 0.5 as id 112. The expected lists give 102 for a 0.8
  // reduction and 112 for a 0.5 one, so rows of one code are told apart by their value.
  koeff(112, 123, 0.5_kf);
  koeff(113, 5, 1.1_kf);
  // Day-hospital plans: institution 5 has a town-level plan for March.
  t->Plan.push_back({5, 1, 2, 7, 3, 3});
  t->Plan.push_back({5, 6, 1, 7, 3, 1});
  // Institution 9 is listed here. The cases expect its "5000001" sheets at level 5 instead of 4.
  t->FedLpu.insert(9, 1);
  // High-tech method 5 (row id 77) has the diagnosis list "C50;" and the service list
  // ",A16.20.032,", and is paid 180000. On success the stored KSG id is this row id.
  VmpRow v;
  v.Id = 77;
  v.VmpMes = QStringLiteral("1200001");
  v.MetKod = 5;
  v.Diags = QStringLiteral("C50;");
  v.Uslug = QStringLiteral(",A16.20.032,");
  v.Cost = Rub("180000");
  v.Grp = 1;
  v.DateFrom = kFrom2018;
  t->Vmp.push_back(v);
  // A stent method: three stents at least.
  v.Id = 78;
  v.VmpMes = QStringLiteral("1200002");
  v.MetKod = 7;
  v.Diags.clear();
  v.Uslug.clear();
  v.Cost = Rub("200000");
  v.Grp = 33;
  t->Vmp.push_back(v);
  // Index runs once, after every row has been pushed.
  t->Index();
  return t;
}

// Case data held in memory.
class MemoryData : public CaseDataSource {
 public:
  // services and eco are keyed by case (IdIll) and diags by sheet. A missing key yields an empty
  // list or an empty string through value().
  QMap<int, QList<CaseService>> services;
  QMap<int, QList<SheetDiagnosis>> diags;
  QMap<int, QString> eco;
  // One plan is returned for every sheet and scheme, and both arguments are ignored. It stays
  // nullopt unless a case sets it.
  std::optional<InjectionPlan> injections;
  QList<CaseService> Services(int idIll) override { return services.value(idIll); }
  QList<SheetDiagnosis> Diagnoses(int mtlId) override { return diags.value(mtlId); }
  QString EcoStages(int idIll) override { return eco.value(idIll); }
  std::optional<InjectionPlan> Injections(int, const QString&) override { return injections; }
};

// One store of a treatment sheet's cost, as written to MTL.
struct StoredCaseCost {
  int MtlId = 0;
  Money Cost;         // OCNCOST, rounded to kopecks
  QString KsgId;      // KSG_ID ("0": none; a high-tech row: the SPR_VMP id)
  QString Comment;    // CALC_COMMENT
  QString CoefList;   // CALC_KF: "t=<KOEFF id>,k=<value>;" ...
  int BedDays = 0;    // KD
  int KdOms = 0;      // KDOMS
  int CareLevel = 0;  // UR_COST
  Money BaseCost;     // KSG_BASE_COST
};

// Records what the calculator writes. StoreCaseSums is discarded, so only per-sheet values and
// service costs are checked.
class MemorySink : public CaseCostSink {
 public:
  // Every store, in order (a sheet may be stored more than once; the last
  // store is the one in MTL).
  QList<StoredCaseCost> stores;
  // Service costs keyed by service id. A nullopt cost is kept as a zero Money.
  QMap<int, Money> serviceCosts;
  // Days of MEK-rejected sheets: per sheet in mekDays, and the case total per IdIll in
  // mekCaseDays. A later call for the same key overwrites the earlier value.
  QMap<int, int> mekDays;
  QMap<int, int> mekCaseDays;
  void StoreMtl(const MtlCostValues& v) override {
    // A nullopt base cost becomes a zero Money, so "no base" and "zero base" cannot be told apart
    // here.
    stores.append({v.MtlId, v.OcnCost, v.KsgId, v.Comment, v.CoefList, v.Kd, v.KdOms, v.CareLevel,
                   v.BaseCost.value_or(Money())});
  }
  void StoreCaseSums(int, int, Money, int) override {}
  void StoreServiceCost(int id, std::optional<Money> cost) override {
    serviceCosts[id] = cost.value_or(Money());
  }
  void StoreMekBedDays(int mtlId, int kd, int idIll, int kdMtl) override {
    mekDays[mtlId] = kd;
    mekCaseDays[idIll] = kdMtl;
  }
};

// A round-the-clock sheet of the first level discharged on 15.03.2019.
CaseCostRow Sheet(int id, const char* diag, int days) {
  // Id and IdIll are equal, so each sheet forms its own case unless a case sets IdIll and NomMtl.
  // KodMes "3000001" is level 1 in the care-level case, so RUr is paid.
  CaseCostRow r;
  r.Id = id;
  r.IdIll = id;
  r.NomMtl = 1;
  r.Lpu = 1;
  r.TipStac = 1;
  r.KodMes = QStringLiteral("3000001");
  r.Profile = 1;
  r.ProfilBed = 1;
  r.Family = QStringLiteral("Иванов");
  r.OutStac = QDate(2019, 3, 15);
  r.Dr = QDate(1950, 1, 1);
  // Age 69 matches a 1950 birth and a 2019 discharge. The Barthel cases set Vozrast directly.
  r.Vozrast = 69;
  r.Pol = 1;
  r.StacDiag = QString::fromLatin1(diag);
  // StartD lies `days` before discharge, and BedDays is set to the same number. Cases that change
  // only BedDays leave the dates as they were.
  r.StartD = r.OutStac.addDays(-days);
  r.Finish = r.OutStac;
  r.RsltMtl = 101;
  r.BedDays = days;
  return r;
}

struct Expected {
  Money Cost;
  QString KsgId;
  QString Comment;
  QString CoefList;
};

// Each instance builds its own tables, data and sink, so the table-driven cases share no state.
struct CostRun {
  std::shared_ptr<TariffTables> tables = Tables();
  MemoryData data;
  MemorySink sink;
  CaseCostSettings settings;
  CostRun() {
    // Year 2019 with month index 2. The before-2019 runs overwrite only the year.
    settings.YearText = QStringLiteral("2019");
    settings.MonthIndex = 2;
  }
  // Costs the rows, finishes, returns the calculator's results.
  std::unique_ptr<CaseCostCalculator> Cost(const QList<CaseCostRow>& rows) {
    auto calc = std::make_unique<CaseCostCalculator>(tables, data, sink, settings);
    // FinishCases is needed because a case is stored only when a sheet of the next case arrives or
    // when finishing, as CaseIsStoredWhenTheNextBegins shows.
    for (const CaseCostRow& r : rows) calc->CalculateCaseCost(r);
    calc->FinishCases();
    return calc;
  }
};

// The last store of a sheet.
StoredCaseCost LastStore(const MemorySink& sink, int mtlId) {
  // When no store exists for mtlId, a default record with MtlId 0 comes back, so ExpectStore's
  // first check fails instead of matching zero values.
  StoredCaseCost last;
  for (const StoredCaseCost& s : sink.stores)
    if (s.MtlId == mtlId) last = s;
  return last;
}

void ExpectStore(const MemorySink& sink, int mtlId, const Expected& e) {
  const StoredCaseCost s = LastStore(sink, mtlId);
  EXPECT_EQ(s.MtlId, mtlId);
  // On failure, the actual cost is printed as text.
  EXPECT_EQ(s.Cost, e.Cost) << s.Cost.ToString().toStdString();
  EXPECT_EQ(s.KsgId, e.KsgId);
  EXPECT_EQ(s.Comment, e.Comment);
  EXPECT_EQ(s.CoefList, e.CoefList);
}

struct SheetCase {
  const char* name;
  // Edits the default sheet and the run before costing.
  std::function<void(CaseCostRow&, CostRun&)> setup;
  Expected expected;
};

TEST(CaseCost, OneSheetRoads2019) {
  // The reduction text appended for a short stay. Its "*0.5" is the coefficient of KOEFF row 101.
  const QString shortText = QStringLiteral("*0.5 <= (interrupted, KD <= 3, no_operation) ");
  // Every patient coefficient at once: their sum passes the cap of 1.8.
  const auto everyCoefficient = [](CaseCostRow& r, CostRun& run) {
    // These coefficients add up to 0.3+0.05+0.5+0.1 = 0.95, so 1 + 0.95 = 1.95 passes the cap and
    // 20000 × 1.8 = 36000 is expected.
    r.IsKslpAst = true;
    r.ProfilBed = 16;
    r.AppKd = 3;
    r.MtlOncoStatus = 1;
    r.SchemeCntCase = 2;
    run.data.diags[r.Id] = {{QStringLiteral("E11.9"), 23}};
  };
  // Worked figures: a short stay gives 20000 × 0.5 = 10000. A 46-day stay gives 20000 × 1.0055556
  // = 20111.112, stored as 20111.11. IVF stage 6 gives 125876.54 × 0.19 = 23916.5426, stored as
  // 23916.54.
  const std::vector<SheetCase> cases = {
      {"plain KSG", [](CaseCostRow&, CostRun&) {}, {Rub("20000"), "st01", "MKBG_0||20000", ""}},
      {"short stay without operation",
       [](CaseCostRow& r, CostRun&) { r.BedDays = 3; },
       {Rub("10000"), "st01", "MKBG_0||20000" + shortText, "t=101,k=0.5;"}},
      {"long stay over 45 days",
       [](CaseCostRow& r, CostRun&) { r.BedDays = 46; },
       {Rub("20111.11"), "st01", "MKBG_0||20000*(1+0.0055556(time))", "t=,k=1.0055556;"}},
      {"complexity capped at 1.8",
       everyCoefficient,
       {Rub("36000"), "st01",
        "MKBG_0||20000*(1+0.3(cop)+0.05(app)+0.5(onko)+0.1(astenia)) -> 20000 * 1.8(MAX)",
        "t=103,k=1.3;t=104,k=1.05;t=105,k=1.5;t=106,k=1.1;"}},
      {"complexity capped at 1.8 with a long stay",
       [&](CaseCostRow& r, CostRun& run) {
         // With 46 days the time part is added above the cap: 20000 × (1.8 + 0.0055556) =
         // 36111.112, stored as 36111.11.
         everyCoefficient(r, run);
         r.BedDays = 46;
       },
       {Rub("36111.11"), "st01",
        "MKBG_0||20000*(1+0.0055556(time)+0.3(cop)+0.05(app)+0.5(onko)+0.1(astenia)) -> 20000 * "
        "(1.8(MAX)+0.0055556(time))",
        "t=,k=1.0055556;t=103,k=1.3;t=104,k=1.05;t=105,k=1.5;t=106,k=1.1;"}},
      {"concomitant disease by its heading",
       [](CaseCostRow& r, CostRun& run) {
         // E14.2 has no coefficient row of its own. The E14 heading's 1.2 applies, giving 20000 ×
         // 1.2 = 24000.
         run.data.diags[r.Id] = {{QStringLiteral("E14.2"), 22}};
       },
       {Rub("24000"), "st01", "MKBG_0||20000*(1+0.2(cop))", "t=,k=1.2;"}},
      {"a heading's coefficient that ended is not applied",
       [](CaseCostRow& r, CostRun& run) {
         run.data.diags[r.Id] = {{QStringLiteral("E10.1"), 23}};
       },
       {Rub("20000"), "st01", "MKBG_0||20000", ""}},
      {"IVF stage 6 at the first level",
       [](CaseCostRow& r, CostRun& run) {
         r.BedDays = 2;
         run.data.eco[r.IdIll] = QStringLiteral("6");
       },
       {Rub("23916.54"), "st01", "MKBG_0||125876.54*(1+(-0.81 ЭКО (6)))", "t=107,k=0.19;"}},
      // 125876.54 * 1.0677778 = 134408.174952812 is first an amount of four
      // decimals, 134408.1750, whose half goes to the even kopeck.
      {"IVF stage 6 with a long stay",
       [](CaseCostRow& r, CostRun& run) {
         // 203 days give 1 + 0.8777778 − 0.81 = 1.0677778 as the factor on 125876.54.
         r.BedDays = 203;
         run.data.eco[r.IdIll] = QStringLiteral("6");
       },
       {Rub("134408.18"), "st01", "MKBG_0||125876.54*(1+0.8777778(time)+(-0.81 ЭКО (6)))",
        "t=,k=1.8777778;t=107,k=0.19;"}},
      {"polytrauma of three regions",
       [](CaseCostRow& r, CostRun& run) {
         // S06.1 as the main diagnosis, with S22.4 and S32.0 as concomitant ones, are three
         // polytrauma entries. st29.007 at 150000 therefore replaces st29.005.
         r.StacDiag = QStringLiteral("S06.1");
         run.data.diags[r.Id] = {{QStringLiteral("S22.4"), 23}, {QStringLiteral("S32.0"), 23}};
       },
       {Rub("150000"), "st29.007", "MKBG_0||150000", ""}},
      {"two regions are no polytrauma",
       [](CaseCostRow& r, CostRun& run) {
         r.StacDiag = QStringLiteral("S06.1");
         run.data.diags[r.Id] = {{QStringLiteral("S22.4"), 23}};
       },
       {Rub("30000"), "st29.005", "MKBG_0||30000", ""}},
      {"interrupted day hospital",
       [](CaseCostRow& r, CostRun&) {
         // Stay type 2 at institution 5 with ProfilBed 7 has a March plan, so the sheet is costed
         // as ds02. Result 102 then gives 15000 × 0.8 = 12000.
         r.TipStac = 2;
         r.Lpu = 5;
         r.ProfilBed = 7;
         r.RsltMtl = 102;
       },
       {Rub("12000"), "ds02", "MKBG_0||15000*0.8 <= (interrupted, rslt=102, no_operation) ",
        "t=102,k=0.8;"}},
      {"federal institution's fourth level is the fifth",
       [](CaseCostRow& r, CostRun&) {
         // "5000001" is level 4, and institution 9 lifts it to 5, paying FUr: 20000 + 20000 =
         // 40000.
         r.KodMes = QStringLiteral("5000001");
         r.Lpu = 9;
       },
       {Rub("40000"), "st01", "MKBG_0||40000", ""}},
      {"a dearer KSG excluded by the one met first",
       [](CaseCostRow& r, CostRun&) {
         // K80.0 groups to both st10 and st11. st10's RecKsg ",st11," names st11, and st10 is kept
         // at 20000 although st11 costs 50000.
         r.StacDiag = QStringLiteral("K80.0");
         r.BedDays = 5;
       },
       {Rub("20000"), "st10", "MKBG_0||20000", ""}},
      {"short stay with a finished scheme",
       [](CaseCostRow& r, CostRun& run) {
         r.StacDiag = QStringLiteral("C50.1");
         r.Criteries = QStringLiteral("sh0001");
         r.BedDays = 2;
         // Parts "4" meet the plan "4", so the cost stays at 20000, yet KOEFF 101 is still listed.
         run.data.injections = InjectionPlan{QStringLiteral("4"), false, QStringLiteral("4"), 4};
       },
       {Rub("20000"), "st19.027", "MKBG_0||20000", "t=101,k=0.5;"}},
      {"short stay with an unfinished scheme",
       [](CaseCostRow& r, CostRun& run) {
         r.StacDiag = QStringLiteral("C50.1");
         r.Criteries = QStringLiteral("sh0001");
         r.BedDays = 2;
         // Parts "3" fall short of the plan "4". Both 0.5 rows are listed, but the cost is halved
         // once: 20000 × 0.5 = 10000.
         run.data.injections = InjectionPlan{QStringLiteral("4"), false, QStringLiteral("3"), 3};
       },
       {Rub("10000"), "st19.027",
        "MKBG_0||20000*0.5 <= (interrupted, KD <= 3, not_finished_scheme) ",
        "t=101,k=0.5;t=108,k=0.5;"}},
      {"no KSG for the diagnosis",
       [](CaseCostRow& r, CostRun&) { r.StacDiag = QStringLiteral("Z99.9"); },
       {Money(), "0", "NULL_COST", ""}},
      {"dialysis KSG ignored when services are paid",
       [](CaseCostRow& r, CostRun& run) {
         // A day-hospital sheet that groups to ds18.001 (100000) and has a paid A18.05.002
         // service. The expected store has KSG id "0" and only the service price of 1500.5.
         r.TipStac = 2;
         r.Lpu = 5;
         r.ProfilBed = 7;
         r.StacDiag = QStringLiteral("N18.5");
         run.data.services[r.IdIll] = {
             {900, r.Id, 1, QStringLiteral("A18.05.002"), QDate(2019, 3, 10), 0, 0, 1}};
       },
       {Rub("1500.5"), "0",
        "КСГ ds18.001 игнорируется, диализ (без услуг A25.28.001.00X), стоимость только по "
        "услугам, пункт. Инструкции 4.4 (для 10%)",
        ""}},
  };
  // Each case gets a fresh run and the default 10-day I20.0 sheet. CasePending being false
  // afterwards shows that FinishCases left nothing open.
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    CostRun run;
    CaseCostRow row = Sheet(1, "I20.0", 10);
    c.setup(row, run);
    auto calc = run.Cost({row});
    ExpectStore(run.sink, 1, c.expected);
    EXPECT_FALSE(calc->CasePending());
  }
}

TEST(CaseCost, KsgGroupsPairTwoSheets) {
  CostRun run;
  CaseCostRow a = Sheet(1, "M17.0", 10);
  CaseCostRow b = Sheet(2, "M16.0", 10);
  // b joins a's case (IdIll 1) as its second sheet.
  b.IdIll = 1;
  b.NomMtl = 2;
  // Two services of the case: A01 at 100 and A02 at 200. Each service's own price is stored under
  // its id.
  run.data.services[1] = {{501, 1, 1, QStringLiteral("A01"), QDate(2019, 3, 6), 0, 0, 1},
                          {502, 2, 2, QStringLiteral("A02"), QDate(2019, 3, 8), 0, 0, 1}};
  auto calc = run.Cost({a, b});
  // Both sheets are paid with the group coefficient, plus the larger
  // service sum the walk carried.
  ExpectStore(run.sink, 1, {Rub("24100"), "st40", "MKBG_0||20000*(1+0.2(G3.1))", "t=110,k=1.2;"});
  // 20000 × 1.2 = 24000 and 30000 × 1.2 = 36000, each stored 100 higher. The case sum is 24100 +
  // 36100 = 60200.
  ExpectStore(run.sink, 2, {Rub("36100"), "st41", "MKBG_0||30000*(1+0.2(G3.2))", "t=110,k=1.2;"});
  EXPECT_EQ(calc->CalcSum(), Rub("60200"));
  EXPECT_EQ(run.sink.serviceCosts.value(501), Rub("100"));
  EXPECT_EQ(run.sink.serviceCosts.value(502), Rub("200"));
}

TEST(CaseCost, Before2019Roads) {
  const std::vector<SheetCase> cases = {
      {"IVF at the third level is KSG 5",
       [](CaseCostRow& r, CostRun& run) {
         r.KodMes = QStringLiteral("4000001");
         run.data.eco[r.IdIll] = QStringLiteral("6");
       },
       {Rub("23068.8"), "5", "MKBG_0||121414.74*(1+(-0.81 ЭКО (6)))", "t=107,k=0.19;"}},
      {"Barthel scale over 60",
       [](CaseCostRow& r, CostRun&) {
         r.StacDiag = QStringLiteral("I63.0");
         r.Criteries = QStringLiteral("bartel");
         // Age 61 gives 20000 × 1.1 = 22000 with KOEFF 113. At age 60, in the next case, no
         // coefficient applies.
         r.Vozrast = 61;
       },
       {Rub("22000"), "339", "MKBG_0||20000*(1+0.1(bartel))", "t=113,k=1.1;"}},
      {"no Barthel coefficient at 60",
       [](CaseCostRow& r, CostRun&) {
         r.StacDiag = QStringLiteral("I63.0");
         r.Criteries = QStringLiteral("bartel");
         r.Vozrast = 60;
       },
       {Rub("20000"), "339", "MKBG_0||20000", ""}},
      {"interrupted from March 2018",
       [](CaseCostRow& r, CostRun&) { r.RsltMtl = 102; },
       {Rub("18000"), "12", "MKBG_0||20000*0.9 <= (interrupted, rslt=102, no_operation) ",
        "t=111,k=0.9;"}},
      {"interrupted before March 2018",
       [](CaseCostRow& r, CostRun&) {
         r.RsltMtl = 102;
         // A February 2018 discharge with result 102 uses 0.5 (id 112). A March discharge uses 0.9
         // (id 111).
         r.OutStac = QDate(2018, 2, 15);
       },
       {Rub("10000"), "12", "MKBG_0||20000*0.5 <= (interrupted, rslt=102, no_operation) ",
        "t=112,k=0.5;"}},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    CostRun run;
    // Year 2018 and a discharge on 15.03.2018, so the numeric KSGs valid in 2018 are chosen.
    run.settings.YearText = QStringLiteral("2018");
    CaseCostRow row = Sheet(1, "I20.0", 10);
    row.OutStac = QDate(2018, 3, 15);
    c.setup(row, run);
    run.Cost({row});
    ExpectStore(run.sink, 1, c.expected);
  }
}

TEST(CaseCost, BadInput) {
  // Equal candidates: the one met first walking back (the later row) stays.
  {
    CostRun run;
    // st60 and st61 both group J45.0 at 25000. st61, pushed later, is the one kept.
    run.Cost({Sheet(1, "J45.0", 10)});
    ExpectStore(run.sink, 1, {Rub("25000"), "st61", "MKBG_0||25000", ""});
  }
  // A KSG without a tariff row for the date costs nothing.
  {
    CostRun run;
    // L40.0 groups to st70, whose tariff row was removed. The result is the NULL_COST store with
    // KSG "0".
    run.Cost({Sheet(1, "L40.0", 10)});
    ExpectStore(run.sink, 1, {Money(), "0", "NULL_COST", ""});
  }
  // A KSG group the coefficient table does not know applies no coefficient:
  // the second sheet keeps its price (and loses to the first, equal one).
  {
    CostRun run;
    // N21.0 falls in st43's range text, like N20.0. Both sheets get st43 at 20000, and the second,
    // not dearer, is zeroed.
    CaseCostRow b = Sheet(2, "N21.0", 10);
    b.IdIll = 1;
    b.NomMtl = 2;
    run.Cost({Sheet(1, "N20.0", 10), b});
    ExpectStore(run.sink, 1, {Rub("20000"), "st43", "MKBG_0||20000", ""});
    ExpectStore(run.sink, 2, {Money(), "st43", "MKBG_0||20000; ZERO(20000<20000)", "t=,k=1;"});
  }
  // A standard code of a level the tariff has no column for: no cost, no store.
  {
    CostRun run;
    CaseCostRow r = Sheet(1, "I20.0", 10);
    // "1000001" gives a level with no tariff column. Nothing is stored and no case is left
    // pending.
    r.KodMes = QStringLiteral("1000001");
    auto calc = run.Cost({r});
    EXPECT_TRUE(run.sink.stores.isEmpty());
    EXPECT_FALSE(calc->CasePending());
  }
  // A malformed standard code: the message, and nothing costed.
  {
    CostRun run;
    CaseCostRow r = Sheet(1, "I20.0", 10);
    // A non-digit first character. Nothing is stored.
    r.KodMes = QStringLiteral("X000001");
    run.Cost({r});
    EXPECT_TRUE(run.sink.stores.isEmpty());
  }
  // A second sheet of a case with no level does not store the previous case
  // again.
  {
    CostRun run;
    CaseCostRow b1 = Sheet(2, "I20.0", 10);
    b1.KodMes = QStringLiteral("1000001");
    CaseCostRow b2 = b1;
    b2.Id = 3;
    b2.NomMtl = 2;
    // b1 and b2 form case 2 with the level-less code. Only sheet 1 of case 1 is stored, once, and
    // only its 20000 counts in the sum.
    b1.IdIll = b2.IdIll = 2;
    auto calc = run.Cost({Sheet(1, "I20.0", 10), b1, b2});
    EXPECT_EQ(run.sink.stores.size(), 1);
    EXPECT_EQ(calc->CalcSum(), Rub("20000"));
  }
}

TEST(CaseCost, MekRejectedSheetsGetOnlyTheirBedDays) {
  CostRun run;
  CaseCostRow a = Sheet(1, "I20.0", 4);
  CaseCostRow b = Sheet(2, "I20.0", 6);
  // Both MEK sheets get no MTL store. They keep their own days, 4 and 6, with 10 for the case, and
  // no money.
  a.IsMek = b.IsMek = true;
  b.IdIll = 1;
  b.NomMtl = 2;
  auto calc = run.Cost({a, b});
  EXPECT_TRUE(run.sink.stores.isEmpty());
  EXPECT_EQ(run.sink.mekDays.value(1), 4);
  EXPECT_EQ(run.sink.mekDays.value(2), 6);
  EXPECT_EQ(run.sink.mekCaseDays.value(1), 10);
  EXPECT_EQ(calc->CalcSum(), Money());
}

TEST(CaseCost, DayHospitalCountsItsServiceDays) {
  CostRun run;
  CaseCostRow r = Sheet(1, "I20.0", 10);
  r.TipStac = 2;
  r.Lpu = 5;
  r.ProfilBed = 7;
  // Two services of the same working day.
  run.data.services[1] = {{601, 1, 1, QStringLiteral("B01.047.009"), QDate(2019, 3, 12), 0, 0, 1},
                          {602, 1, 1, QStringLiteral("B01.047.009"), QDate(2019, 3, 12), 0, 0, 1}};
  run.Cost({r});
  const StoredCaseCost s = LastStore(run.sink, 1);
  // Bed days count distinct service days: the two services on 12.03 make one day.
  EXPECT_EQ(s.BedDays, 1);
  // 15000 + 2 × 10 = 15020. Both services are priced although they share a day.
  EXPECT_EQ(s.Cost, Rub("15020"));
  EXPECT_EQ(s.KsgId, QStringLiteral("ds02"));
}

TEST(CaseCost, SameLetterPaysOnlyTheDearestSheet) {
  CostRun run;
  CaseCostRow a = Sheet(1, "I20.0", 10);
  // I20.0 gives st01 (20000) and I21.0 gives st02 (30000), and both start with I. Only the dearer
  // st02 is paid, and sheet 1 stores zero with the ZERO(20000<30000) note.
  CaseCostRow b = Sheet(2, "I21.0", 10);
  b.IdIll = 1;
  b.NomMtl = 2;
  auto calc = run.Cost({a, b});
  ExpectStore(run.sink, 1, {Money(), "st01", "MKBG_0||20000; ZERO(20000<30000)", ""});
  ExpectStore(run.sink, 2, {Rub("30000"), "st02", "MKBG_0||30000", ""});
  EXPECT_EQ(calc->CalcSum(), Rub("30000"));
}

TEST(CaseCost, DifferentLettersAreCostedApart) {
  CostRun run;
  CaseCostRow a = Sheet(1, "I20.0", 10);
  // K80.0 starts a second group, MKBG_1, so both sheets are paid: 20000 + 20000.
  CaseCostRow b = Sheet(2, "K80.0", 10);
  b.IdIll = 1;
  b.NomMtl = 2;
  auto calc = run.Cost({a, b});
  ExpectStore(run.sink, 1, {Rub("20000"), "st01", "MKBG_0||20000", ""});
  ExpectStore(run.sink, 2, {Rub("20000"), "st10", "MKBG_1||20000", ""});
  EXPECT_EQ(calc->CalcSum(), Rub("40000"));
}

TEST(CaseCost, CaseIsStoredWhenTheNextBegins) {
  CostRun run;
  CaseCostCalculator calc(run.tables, run.data, run.sink, run.settings);
  calc.CalculateCaseCost(Sheet(1, "I20.0", 10));
  EXPECT_TRUE(calc.CasePending());
  EXPECT_TRUE(run.sink.stores.isEmpty());
  // Sheet 2 has its own IdIll, so costing it first stores the pending case 1.
  calc.CalculateCaseCost(Sheet(2, "I20.0", 10));
  ASSERT_EQ(run.sink.stores.size(), 1);
  EXPECT_EQ(run.sink.stores[0].MtlId, 1);
  calc.FinishCases();
  EXPECT_EQ(run.sink.stores.size(), 2);
  // A second finish stores nothing more.
  calc.FinishCases();
  EXPECT_EQ(run.sink.stores.size(), 2);
  EXPECT_EQ(calc.CalcSum(), Rub("40000"));
}

TEST(CaseCost, DayHospitalWithoutPlanIsZeroCostWithReason) {
  CostRun run;
  CaseCostRow r = Sheet(1, "I20.0", 10);
  r.TipStac = 2;
  // Stay type 2 at institution 6 with ProfilBed 1 has no matching plan. The result is a zero-cost
  // reason and no MTL store.
  r.Lpu = 6;
  auto calc = run.Cost({r});
  ASSERT_EQ(calc->ZeroCostCases().size(), 1);
  EXPECT_EQ(calc->ZeroCostCases()[0].MtlId, 1);
  EXPECT_EQ(calc->ZeroCostCases()[0].Reason, QStringLiteral("Не найдена лицензия"));
  EXPECT_TRUE(run.sink.stores.isEmpty());
  EXPECT_EQ(calc->CalcSum(), Money());
}

TEST(CaseCost, Before2019ShortStayAndNumericKsg) {
  CostRun run;
  run.settings.YearText = QStringLiteral("2018");
  CaseCostRow r = Sheet(1, "I20.0", 2);
  r.OutStac = QDate(2018, 3, 15);
  run.Cost({r});
  ExpectStore(run.sink, 1,
              {Rub("10000"), "12", "MKBG_0||20000*0.5 <= (interrupted, KD <= 3, no_operation) ",
               "t=109,k=0.5;"});
}

TEST(CaseCost, DbfCaseEndedByTransferIsDatedByItsDiagnosisDate) {
  CostRun run;
  CaseCostRow r = Sheet(1, "I20.0", 10);
  r.OutStac = QDate(2019, 1, 2);
  // With the default DBF source, Dz 28.12.2018 with SresLechen 6 dates the case in 2018 and picks
  // KSG "12". The XML package source keeps the 2019 discharge and st01.
  r.Dz = QDate(2018, 12, 28);
  r.SresLechen = 6;
  run.Cost({r});
  EXPECT_EQ(LastStore(run.sink, 1).KsgId, QStringLiteral("12"));
  CostRun xml;
  xml.settings.Source = RegistrySourceKind::XmlPackage;
  xml.Cost({r});
  EXPECT_EQ(LastStore(xml.sink, 1).KsgId, QStringLiteral("st01"));
}

TEST(CaseCost, HighTechCareAndItsRefusals) {
  struct V {
    const char* name;
    const char* diag;
    QList<const char*> services;
    Money cost;
    QString reason;
  };
  const std::vector<V> cases = {
      {"method fits", "C50.1", {"A16.20.032"}, Rub("180000"), ""},
      // The sheet's last service is the one the method is checked against.
      {"the last service fits", "C50.1", {"B01.001.001", "A16.20.032"}, Rub("180000"), ""},
      {"an earlier service fits, the last does not",
       "C50.1",
       {"A16.20.032", "B01.001.001"},
       Money(),
       "Услуга не подходит для данного вида ВМП"},
      {"no service where the method names one",
       "C50.1",
       {},
       Money(),
       "Услуга не подходит для данного вида ВМП"},
      {"diagnosis outside the method",
       "C51.0",
       {"A16.20.032"},
       Money(),
       "МКБ по осн.заболеванию не подходит для данного вида ВМП"},
      {"service outside the method",
       "C50.1",
       {"B01.001.001"},
       Money(),
       "Услуга не подходит для данного вида ВМП"},
  };
  for (const V& c : cases) {
    SCOPED_TRACE(c.name);
    CostRun run;
    // Pay Vmp selects the high-tech cost. Method 5 matches row 77.
    run.settings.Pay = PayKind::Vmp;
    CaseCostRow r = Sheet(1, c.diag, 10);
    r.Lpu = 5;
    r.ProfilBed = 7;
    r.KodMes = QStringLiteral("12.00.001");
    r.VmpMet = 5;
    int id = 500;
    // Service ids start at 501 in listed order, so the last one listed is the sheet's last
    // service.
    for (const char* s : c.services)
      run.data.services[1].append(
          {++id, 1, 1, QString::fromLatin1(s), QDate(2019, 3, 10), 0, 0, 1});
    auto calc = run.Cost({r});
    const StoredCaseCost s = LastStore(run.sink, 1);
    EXPECT_EQ(s.Cost, c.cost);
    // Success stores row id 77 and 10 bed days. A refusal stores KSG "0", 0 days and exactly one
    // zero-cost reason.
    EXPECT_EQ(s.KsgId, c.reason.isEmpty() ? QStringLiteral("77") : QStringLiteral("0"));
    EXPECT_EQ(s.BedDays, c.reason.isEmpty() ? 10 : 0);
    EXPECT_EQ(calc->CalcSum(), c.cost);
    if (c.reason.isEmpty()) {
      EXPECT_TRUE(calc->ZeroCostCases().isEmpty());
    } else {
      ASSERT_EQ(calc->ZeroCostCases().size(), 1);
      EXPECT_EQ(calc->ZeroCostCases()[0].Reason, c.reason);
    }
  }
}

TEST(CaseCost, HighTechStentsAndUnknownMethods) {
  auto row = [] {
    CaseCostRow r = Sheet(1, "I21.0", 5);
    r.Lpu = 5;
    r.ProfilBed = 7;
    r.KodMes = QStringLiteral("12.00.002");
    r.VmpMet = 7;
    return r;
  };
  // The stent service's last field is 3. A package row counts that multiplicity, while each DBF
  // row counts as one stent, so two DBF rows are too few for method 7.
  const CaseService stent{701, 1, 1, QStringLiteral("A16.12.004.009"), QDate(2019, 3, 12), 1, 0, 3};
  struct V {
    const char* name;
    RegistrySourceKind source;
    QList<CaseService> services;
    int met;
    Money cost;
    QString reason;
  };
  const std::vector<V> cases = {
      {"two stent rows of a DBF registry are two stents",
       RegistrySourceKind::DbfFolder,
       {stent, {702, 1, 1, stent.Uslug, stent.DateOper, 1, 0, 3}},
       7,
       Money(),
       QStringLiteral("Несовпадение метода ВМП с кол-вом стентов")},
      {"a package's stent row counts its multiplicity",
       RegistrySourceKind::XmlPackage,
       {stent},
       7,
       Rub("200000"),
       QString()},
      {"an unknown method",
       RegistrySourceKind::DbfFolder,
       {stent},
       8,
       Money(),
       QStringLiteral("Код ВМП, либо метод ВМП не найден в справочнике")},
  };
  for (const V& c : cases) {
    SCOPED_TRACE(c.name);
    CostRun run;
    run.settings.Pay = PayKind::Vmp;
    run.settings.Source = c.source;
    run.data.services[1] = c.services;
    CaseCostRow r = row();
    r.VmpMet = c.met;
    auto calc = run.Cost({r});
    EXPECT_EQ(LastStore(run.sink, 1).Cost, c.cost);
    if (c.reason.isEmpty()) {
      EXPECT_TRUE(calc->ZeroCostCases().isEmpty());
    } else {
      ASSERT_EQ(calc->ZeroCostCases().size(), 1);
      EXPECT_EQ(calc->ZeroCostCases()[0].Reason, c.reason);
    }
  }
}

TEST(CostRules, CalendarDayCountIgnoresLeapDays) {
  // 31 + 28 = 59 days from 1 January to 1 March 2019. In 2020, 28 February to 1 March is still 1,
  // with the leap day skipped. Reversed order gives a negative count.
  EXPECT_EQ(CalendarDayCount(QDate(2019, 3, 1), QDate(2019, 1, 1)), 59);
  EXPECT_EQ(CalendarDayCount(QDate(2020, 3, 1), QDate(2020, 2, 28)), 1);
  EXPECT_EQ(CalendarDayCount(QDate(2020, 2, 28), QDate(2020, 3, 1)), -1);
  EXPECT_EQ(CalendarDayCount(QDate(2019, 5, 20), QDate(2019, 5, 3)), 17);
  // Month 13 has length 0.
  EXPECT_EQ(FixedMonthLength(13), 0);
}

TEST(CostRules, MkbConversion) {
  TariffTables t;
  t.MkbOldToNew.insert(QStringLiteral("K35.0"), QStringLiteral("K35.2"));
  // The old-to-new map applies for 2015 with month index 2 but not 3. One trailing '+' or '*' is
  // dropped, and blank text comes back unchanged.
  EXPECT_EQ(ConvertMkbCode(QStringLiteral("K35.0"), 2015, 2, t), QStringLiteral("K35.2"));
  EXPECT_EQ(ConvertMkbCode(QStringLiteral("K35.0"), 2015, 3, t), QStringLiteral("K35.0"));
  EXPECT_EQ(ConvertMkbCode(QStringLiteral("K35.8+"), 2019, 0, t), QStringLiteral("K35.8"));
  EXPECT_EQ(ConvertMkbCode(QStringLiteral("K35.+*"), 2019, 0, t), QStringLiteral("K35.+"));
  EXPECT_EQ(ConvertMkbCode(QStringLiteral("  "), 2019, 0, t), QStringLiteral("  "));
}

TEST(CostRules, CoefficientRowAgreesToSevenDecimals) {
  TariffTables t;
  t.Koeffs = {{1, 1.1_kf, 9, std::nullopt, kFrom2018, std::nullopt},
              {2, 1.1_kf, 9, std::nullopt, kFrom2018, std::nullopt},
              {3, 1.10000004_kf, 9, std::nullopt, kFrom2018, std::nullopt}};
  // Values are compared to seven decimals. 1.0999999, one unit off, still finds row 1, while
  // 1.0999997 finds none. A 2017 date precedes every row.
  EXPECT_EQ(FindCoefficientRow(t, 9, QDate(2019, 3, 1), 1.1_kf), QStringLiteral("1"));
  EXPECT_EQ(FindCoefficientRow(t, 9, QDate(2019, 3, 1), 1.0999999_kf), QStringLiteral("1"));
  EXPECT_EQ(FindCoefficientRow(t, 9, QDate(2019, 3, 1), 1.0999997_kf), QString());
  EXPECT_EQ(FindCoefficientRow(t, 9, QDate(2017, 3, 1), 1.1_kf), QString());
  // The nearer row wins over the first: 1.10000006 rounds to 1.1000001, one
  // unit from the first two rows and none from the third (1.1000000 too).
  EXPECT_EQ(FindCoefficientRow(t, 9, QDate(2019, 3, 1), 1.10000006_kf), QStringLiteral("1"));
}

TEST(CostRules, CareLevels) {
  TariffTables t;
  t.FedLpu.insert(9, 1);
  t.Plan = {{5, 1, 2, 7, 3, 3}};
  CareLevelInput in;
  in.KodMes = QStringLiteral("3000001");
  // "3000001" gives level 1 and "5000001" gives 4, or 5 at institution 9. "00000000000200" gives
  // 3, and "X" gives 0 with a message.
  EXPECT_EQ(FindCareLevel(t, in).Level, 1);
  in.KodMes = QStringLiteral("5000001");
  EXPECT_EQ(FindCareLevel(t, in).Level, 4);
  in.Lpu = 9;
  EXPECT_EQ(FindCareLevel(t, in).Level, 5);
  in.KodMes = QStringLiteral("00000000000200");
  EXPECT_EQ(FindCareLevel(t, in).Level, 3);
  in.KodMes = QStringLiteral("X");
  EXPECT_EQ(FindCareLevel(t, in).Level, 0);
  EXPECT_TRUE(FindCareLevel(t, in).Message.startsWith(QStringLiteral("Не указан код МЭС ")));
  CareLevelInput day;
  day.TipStac = 2;
  day.Lpu = 5;
  day.ProfilBed = 7;
  day.OutStac = QDate(2019, 3, 15);
  // The same day-hospital input gives level 3 for March and a zero-cost reason for April.
  EXPECT_EQ(FindCareLevel(t, day).Level, 3);
  day.OutStac = QDate(2019, 4, 15);
  EXPECT_EQ(FindCareLevel(t, day).ZeroCostReason, QStringLiteral("Не найдена лицензия"));
}

TEST(CostRules, InjectionPlan) {
  auto plan = [](const char* p, bool complic, const char* parts, long long total) {
    return std::optional<InjectionPlan>(
        InjectionPlan{QString::fromLatin1(p), complic, QString::fromLatin1(parts), total});
  };
  const QString sh = QStringLiteral("sh0001");
  // An empty scheme code passes and a missing plan passes. Otherwise the parts must reach the
  // plan: "4" of "5" fails, while "6" and "300" of "260" pass.
  EXPECT_TRUE(CheckInjectionPlan(plan("5", false, "5", 5), QString()));
  EXPECT_TRUE(CheckInjectionPlan(std::nullopt, sh));
  EXPECT_FALSE(CheckInjectionPlan(plan("5", false, "4", 4), sh));
  EXPECT_TRUE(CheckInjectionPlan(plan("5", false, "6", 6), sh));
  // The total is a full integer: 300 injections are not 44.
  EXPECT_TRUE(CheckInjectionPlan(plan("260", false, "300", 300), sh));
  // "3/3**" plans are compared part by part. "3/3", "3/3/1" and "10/9" against "9/9**" pass, while
  // "3/2" fails, and so does an unsplit "6" although its total matches.
  EXPECT_TRUE(CheckInjectionPlan(plan("3/3**", true, "3/3", 6), sh));
  EXPECT_FALSE(CheckInjectionPlan(plan("3/3**", true, "3/2", 5), sh));
  EXPECT_FALSE(CheckInjectionPlan(plan("3/3**", true, "6", 6), sh));
  EXPECT_TRUE(CheckInjectionPlan(plan("3/3**", true, "3/3/1", 7), sh));
  EXPECT_TRUE(CheckInjectionPlan(plan("9/9**", true, "10/9", 19), sh));
  EXPECT_TRUE(CheckInjectionPlan(plan("0", false, "1", 1), sh));
}

}  // namespace
}  // namespace kelmo::tariff
