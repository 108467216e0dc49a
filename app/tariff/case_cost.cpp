// The cost walk's driver: the reference month of a case, the choice of the
// calculation, the driver's own stores (high-tech rows, months before 2016),
// the bed days of MEK-rejected sheets; and the store of one sheet.
#include "case_cost.h"

#include "case_cost_database.h"
#include "cost_engine.h"
#include "cost_rules.h"
#include "domain/common.h"
#include "domain/run_user.h"

namespace kelmo::tariff {

// Warnings go to the pass's RunUser when one is set. With a null User the text is dropped without
// any other trace.
void CaseCostCalculator::Impl::Message(const QString& text) {
  if (Settings.User) Settings.User->Message(QString(), text, RunMessageIcon::Warning);
}

// Caches the IVF stages of one case. The data source is asked only when the case id changes or
// nothing is cached yet, so three sheets of the same case cost one look-up.
QString CaseCostCalculator::Impl::EcoStagesOf(int idIll) {
  if (!CaseEcoStages || CaseEcoCaseId != idIll) {
    CaseEcoStages = Data->EcoStages(idIll);
    CaseEcoCaseId = idIll;
  }
  return *CaseEcoStages;
}

// Adds the fields every store shares on top of what the caller filled: bed days, estimated cost,
// KSG id, comment and the recalculation flag. After a long-statement or recalculation store the
// comment is cleared, so it is written with one sheet and not repeated on the next.
void CaseCostCalculator::Impl::WriteMtl(MtlCostValues v) {
  v.Kd = CaseBedDays;
  v.OcnCost = CaseOcnCost;
  v.KsgId = CaseKsgId;
  v.LongStatement = LongStatement();
  v.Comment = CaseCostComment;
  v.Recalc = Settings.RecalcMode;
  Sink->StoreMtl(v);
  if (v.LongStatement || v.Recalc) CaseCostComment.clear();
}

// Stores one sheet with its cost rounded to kopecks. All three bed-day columns get CaseKdOms and
// KF is marked null. Care level, coefficient list and base cost come from the caller.
void CaseCostCalculator::Impl::StoreCaseCost(int mtlId, int prOms, Money baseCost,
                                             const QString& coefList, int careLevel) {
  CaseOcnCost = CaseOcnCost.RoundToKopecks();
  MtlCostValues v;
  v.MtlId = mtlId;
  v.CostPoMes = CaseOcnCost;
  v.KdOms = v.KdMes = v.KdSvMes = CaseKdOms;
  v.PrOms = prOms;
  v.KfNull = true;
  v.CareLevel = careLevel;
  v.CoefList = coefList;
  v.BaseCost = baseCost;
  WriteMtl(v);
}

// A row is calculated unless it is MEK-rejected, or whenever a KSG case is still pending. A
// calculated row without a standard code, or with profile 0 outside XML package mode, is zeroed in
// days and cost.
void CaseCostCalculator::Impl::Calculate(const CaseCostRow& row) {
  const bool calculated = !row.IsMek || KsgCasePending;
  const QString kodMes = TrimText(row.KodMes);
  if (calculated) {
    if (!kodMes.isEmpty() && (row.Profile != 0 || Settings.XmlPackageMode)) {
      // Per-row state is reset first so nothing of the previous sheet leaks into this one: KSG id
      // "0", zero costs, care level 0, an empty comment and a coefficient of 1.
      CaseKsgId = QStringLiteral("0");
      VmpCost = CaseOcnCost = CaseCostPoMes = Money();
      CaseCareLevel = 0;
      CaseCostComment.clear();
      CaseKf = 1_kf;
      CaseBedDays = row.BedDays;
      // The month bounds are computed once per case, while the case differs from the last one the
      // KSG or VMP calculation saw. The case's later sheets keep the same reference month.
      if (row.IdIll != LastKsgCaseId || !CaseMonthEnd.isValid()) {
        // A DBF case that ended by transfer or death is dated by its
        // diagnosis date; every other case by its discharge.
        const bool byDz = Settings.Source != RegistrySourceKind::XmlPackage &&
                          (row.SresLechen == 6 || row.SishodLece == 9) && row.Dz.isValid();
        const QDate ref = byDz ? row.Dz : row.OutStac;
        CaseMonthStart = MonthStartOf(ref);
        CaseMonthEnd = EndOfMonth(ref);
      }
      switch (Settings.Pay) {
        case PayKind::Oms:
        case PayKind::Rehabilitation:
          // The KSG rules follow the reference month's end. A month ending before the start of
          // 2019 uses the 2018 rules; any later month uses the 2019 ones.
          CalculateKsg(row, CaseMonthEnd < QDate(2019, 1, 1) ? 2018 : 2019);
          break;
        case PayKind::Vmp:
          CalculateVmp(row);
          break;
        // Other payment kinds keep the zeros set above.
        default:
          break;
      }
    } else {
      CaseBedDays = CaseKdOms = CaseKdMes = CaseKdSvMes = CaseKdNot = 0;
      CaseOcnCost = Money();
    }
    // A calculated row left without cost and without a KSG also stores no bed days.
    if (CaseOcnCost == Money() && CaseKsgId == QLatin1String("0")) {
      CaseBedDays = CaseKdOms = CaseKdMes = CaseKdSvMes = CaseKdNot = 0;
    }
  }
  // The driver stores a row itself only in one case: it is not MEK-rejected, its month is before
  // 2016 or the payment is high-tech, and no KSG case is open.
  const bool ownStore = !row.IsMek &&
                        (CaseMonthEnd < QDate(2016, 1, 1) || Settings.Pay == PayKind::Vmp) &&
                        !KsgCasePending;
  if (ownStore) {
    // Both costs are rounded before they are written and added to the run total, so CalcSum
    // matches what was stored.
    CaseOcnCost = CaseOcnCost.RoundToKopecks();
    CaseCostPoMes = CaseCostPoMes.RoundToKopecks();
    MtlCostValues v;
    v.MtlId = row.Id;
    v.CostPoMes = CaseCostPoMes;
    v.KdOms = CaseKdOms;
    v.KdMes = CaseKdMes;
    v.KdSvMes = CaseKdSvMes;
    v.KdNot = CaseKdNot;
    v.PrOms = row.Oms;
    v.KfNull = false;
    v.Kf = CaseKf;
    v.CareLevel = CaseCareLevel;
    WriteMtl(v);
    CalcSumValue += CaseOcnCost;
    // Running case sums restart on a new case. LastCostCaseId is set at the end of every call, MEK
    // rows included, so it always names the previous row's case.
    if (row.IdIll != LastCostCaseId) {
      CaseKdMtl = 0;
      CaseOcnCostMtl = CaseCopCostMtl = CaseAllCostMtl = Money();
    }
    CaseKdMtl += CaseBedDays;
    CaseOcnCostMtl += CaseOcnCost;
    CaseAllCostMtl += CaseOcnCost;
    // The case's sums are rewritten after each of its stored rows. For sheets of 5 and 3 bed days,
    // KDMTL is stored as 5, then 8.
    Sink->StoreCaseSums(row.IdIll, CaseKdMtl, CaseCopCostMtl, PayCode());
  }
  // A MEK-rejected row outside an open KSG case gets no cost. Its bed days still join the case's
  // running total and are stored for the sheet and the case.
  if (row.IsMek && !KsgCasePending) {
    if (row.IdIll != LastCostCaseId) CaseKdMtl = 0;
    CaseKdMtl += row.BedDays;
    Sink->StoreMekBedDays(row.Id, row.BedDays, row.IdIll, CaseKdMtl);
  }
  LastCostCaseId = row.IdIll;
}

// Prices a high-tech row. It finds the care level and the sheet's services, then picks the method
// valid at the month's end. It checks diagnosis, service, anaesthesia and stent count against that
// method. The row then either pays the method's cost with all bed days or records a zero-cost
// reason.
void CaseCostCalculator::Impl::CalculateVmp(const CaseCostRow& row) {
  CaseBedDays = row.BedDays;
  const CareLevelResult level =
      FindCareLevel(*Tables, {row.TipStac, PayCode(), row.Lpu, row.ProfilBed, row.OutStac,
                              row.KodMes, row.Family, row.Name, row.Father});
  if (!level.ZeroCostReason.isEmpty()) ZeroCost.append({row.Id, level.ZeroCostReason});
  if (!level.Message.isEmpty()) Message(level.Message);
  CaseCareLevel = level.Level;

  // The sheet's services in the order they were entered: the last one is the
  // service the method is checked against (empty without services).
  QString lastService;
  int stents = 0;
  int anaesthesia = 0;
  // Only services with this sheet's number count. From an XML package each stent service adds its
  // multiplicity, otherwise one. Two such services with Multi 3 give 6 stents from a package, 2
  // from a DBF folder.
  for (const CaseService& s : Data->Services(row.IdIll)) {
    if (s.NomMtl != row.NomMtl) continue;
    const QString code = TrimText(s.Uslug);
    lastService = code;
    if (code == QLatin1String("A16.12.004.009"))
      stents += Settings.Source == RegistrySourceKind::XmlPackage ? s.Multi : 1;
    if (s.Anaesthes != 0) anaesthesia = 1;
  }
  const VmpRow* method = nullptr;
  const QString mes = DigitsOnly(row.KodMes);
  // The first table row wins when it matches the digits of the standard code and the method code
  // and is valid on the month's end. A missing DateTo leaves the period open.
  for (const VmpRow& v : Tables->Vmp) {
    if (v.VmpMes == mes && v.MetKod == row.VmpMet && v.DateFrom <= CaseMonthEnd &&
        (!v.DateTo || *v.DateTo >= CaseMonthEnd)) {
      method = &v;
      break;
    }
  }
  // The converted diagnosis is matched at three lengths against ";"-terminated entries. For
  // "I21.0", an entry "I21;" or "I21.0;" accepts it. A code shorter than five characters is used
  // whole as d5.
  const QString d = ConvertMkbCode(row.StacDiag, ReportYear(), Settings.MonthIndex, *Tables);
  const QString d3 = d.left(3);
  const QString d5 = d.size() < 5 ? d : d.left(5);
  // Reason codes: -1 no method, 1 diagnosis, 2 service, 3 anaesthesia, 4 stents. Each later
  // failing check overwrites an earlier one, so the last failure is reported.
  int reason = 0;
  if (!method) {
    reason = -1;
  } else {
    VmpCost = method->Cost;
    CaseKsgId = QString::number(method->Id);
    const QString semi = QStringLiteral(";");
    if (!TrimText(method->Diags).isEmpty() && !method->Diags.contains(d3 + semi) &&
        !method->Diags.contains(d5 + semi) && !method->Diags.contains(d + semi))
      reason = 1;
    // The service must appear comma-bounded on both sides, as ",code,", in the method's list.
    if (!TrimText(method->Uslug).isEmpty() &&
        !method->Uslug.contains(QLatin1Char(',') + lastService + QLatin1Char(',')))
      reason = 2;
    // Anaesthesia is checked only up to report year 2017. It applies only when the requirement is
    // a non-zero number differing from whether any service had anaesthesia.
    bool numeric = false;
    const int required = TrimText(method->Anaestes).toInt(&numeric);
    if (numeric && required != anaesthesia && required != 0 && ReportYear() <= 2017) reason = 3;
    // From 2018 the group sets the stent count. Groups 31 and 34 need exactly one, 32 and 35
    // exactly two, 33 and 36 at least three.
    if (ReportYear() >= 2018) {
      const int g = method->Grp;
      if (((g == 31 || g == 34) && stents != 1) || ((g == 32 || g == 35) && stents != 2) ||
          ((g == 33 || g == 36) && stents < 3))
        reason = 4;
    }
  }
  if (reason != 0) {
    VmpCost = Money();
    CaseKsgId = QStringLiteral("0");
    static const QHash<int, QString> texts = {
        {-1, QStringLiteral("Код ВМП, либо метод ВМП не найден в справочнике")},
        {1, QStringLiteral("МКБ по осн.заболеванию не подходит для данного вида ВМП")},
        {2, QStringLiteral("Услуга не подходит для данного вида ВМП")},
        {3, QStringLiteral("Значение анест.не соотв.требованию данного метода ВМП")},
        {4, QStringLiteral("Несовпадение метода ВМП с кол-вом стентов")}};
    ZeroCost.append({row.Id, texts.value(reason)});
  }
  // A positive cost pays every bed day. No method, a failed check or a method priced at zero
  // stores no days.
  if (VmpCost > Money()) {
    CaseKdOms = CaseKdMes = CaseBedDays;
    CaseOcnCost = VmpCost;
    CaseCostPoMes = CaseOcnCost;
  } else {
    CaseKdOms = CaseKdMes = 0;
    CaseOcnCost = CaseCostPoMes = Money();
  }
  LastKsgCaseId = row.IdIll;
}

// --- The calculator ---

CaseCostCalculator::CaseCostCalculator(FbDatabase& db, FbTransaction& tr, CaseCostSettings settings)
    : impl_(std::make_unique<Impl>()) {
  // Reference tables are loaded once per calculator and shared read-only. The owned data source
  // and sink use the same database and transaction.
  impl_->Tables = std::make_shared<const TariffTables>(TariffTables::Load(db, tr));
  impl_->OwnData = std::make_unique<DatabaseCaseData>(db, tr);
  impl_->OwnSink = std::make_unique<DatabaseCostSink>(db, tr, settings);
  impl_->Data = impl_->OwnData.get();
  impl_->Sink = impl_->OwnSink.get();
  impl_->Settings = std::move(settings);
}

// Data and sink are borrowed: the caller keeps them alive for the calculator's lifetime.
CaseCostCalculator::CaseCostCalculator(std::shared_ptr<const TariffTables> tables,
                                       CaseDataSource& data, CaseCostSink& sink,
                                       CaseCostSettings settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->Tables = std::move(tables);
  impl_->Data = &data;
  impl_->Sink = &sink;
  impl_->Settings = std::move(settings);
}

CaseCostCalculator::~CaseCostCalculator() = default;

// Only a sink the calculator owns is re-prepared for the new settings. A borrowed sink keeps its
// statement.
void CaseCostCalculator::SetSettings(CaseCostSettings settings) {
  if (auto* own = dynamic_cast<DatabaseCostSink*>(impl_->OwnSink.get()))
    own->SetStatement(settings);
  impl_->Settings = std::move(settings);
}

void CaseCostCalculator::CalculateCaseCost(const CaseCostRow& row) {
  impl_->Calculate(row);
}

void CaseCostCalculator::FinishCases() {
  // Nothing is stored while LastKsgCaseId is not positive.
  if (impl_->KsgCasePending && impl_->LastKsgCaseId > 0) impl_->FinaliseKsgCase();
}

bool CaseCostCalculator::CasePending() const {
  return impl_->KsgCasePending;
}
Money CaseCostCalculator::CalcSum() const {
  return impl_->CalcSumValue;
}
// Only the total is reset; zero-cost rows and case state stay.
void CaseCostCalculator::ResetCalcSum() {
  impl_->CalcSumValue = Money();
}
const QList<ZeroCostCase>& CaseCostCalculator::ZeroCostCases() const {
  return impl_->ZeroCost;
}

}  // namespace kelmo::tariff
