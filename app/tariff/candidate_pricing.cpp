// The pricing of one KSG candidate: the patient coefficients (IVF,
// concomitant diseases or polytrauma, interruption or short stay, long stay,
// accompanying person, oncology, senile asthenia or the Barthel scale), the
// cost, the calculation comment and the list of applied coefficient rows;
// and the pairing of recorded candidates by their groups.
#include <QSet>
#include <algorithm>

#include "cost_engine.h"
#include "cost_rules.h"
#include "domain/common.h"

namespace kelmo::tariff {

namespace {

// Whether v is one of the listed values.
bool In(int v, std::initializer_list<int> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Lists are comma-separated with commas at both ends, so only whole codes match: ",A10.1,A10.2,"
// contains "A10.1" but not "A10".
bool Contains(const QString& list, const QString& code) {
  return list.contains(QLatin1Char(',') + code + QLatin1Char(','));
}

}  // namespace

// Builds the candidate's cost in four steps: the tariff, the patient coefficients summed into a
// capped kslp, the long-stay excess added outside the cap, and then the interruption factor. It
// also sets the calculator's EcoCase and CaseKf.
PricedCandidate CaseCostCalculator::Impl::PriceCandidate(const CaseCostRow& row,
                                                         const KsgCandidateRow& k,
                                                         const WalkedService& w,
                                                         const PricingContext& ctx) {
  const TariffTables& tb = *Tables;
  const bool v2019 = ctx.Variant == 2019;
  const QDate out = row.OutStac;
  // Builds one coefficient-list entry "t=<row>,k=<value>;", with the row looked up by code,
  // discharge date and value.
  auto entry = [&](int code, Coefficient value) {
    return QStringLiteral("t=") + FindCoefficientRow(tb, code, out, value) + QStringLiteral(",k=") +
           value.Text() + QLatin1Char(';');
  };
  PricedCandidate p;
  p.KsgId = k.KsgId;
  p.Tariff = k.Cost.value_or(Money()).RoundToKopecks();
  int ovlong = k.OvLong;
  const bool surgical = k.IsHirKsg == 1;
  const bool operational = w.Type && *w.Type == 1;
  const bool scheme = k.CriteriaCode && k.CriteriaCode->contains(QStringLiteral("sh"));
  Coefficient cop = 1_kf, app = 1_kf, time = 1_kf, brk = 1_kf, eco = 1_kf, astenia = 1_kf;
  const Coefficient onko = ctx.Onko;
  if (v2019 && row.TipStac == 1 && row.IsKslpAst && row.ProfilBed == 16) astenia = 1.1_kf;
  if (!v2019 && row.TipStac == 1 && p.KsgId == QLatin1String("339") && row.Vozrast > 60 &&
      ctx.BartelCriterion)
    astenia = 1.1_kf;  // the Barthel scale takes the place of senile asthenia
  QString interruption, coefList, ecoEntry;

  // IVF.
  const QString stages = EcoStagesOf(row.IdIll);
  // Any stages make this an IVF case. EcoCase is set on the calculator, is not cleared here, and
  // later bars the short-stay branches.
  if (!stages.isEmpty()) {
    EcoCase = true;
    int code = 0;
    if (stages == QLatin1String("1") || stages == QLatin1String("12") ||
        stages == QLatin1String("123")) {
      eco = 0.6_kf;
      code = 12;
    } else if (stages == QLatin1String("6")) {
      eco = 0.19_kf;
      code = 14;
    } else if (stages == QLatin1String("12345")) {
      eco = 1.1_kf;
      code = 13;
    }
    // A stage string outside these groups keeps eco at 1 and adds no row, yet the tariff below is
    // still replaced.
    if (code != 0)
      ecoEntry = QStringLiteral("t=") + FindCoefficientRow(tb, code, out, eco) + QLatin1Char(',');
    // In variant 2019 only the R_UR column changes the tariff. Otherwise the KSG becomes "5", with
    // one tariff for R_UR and another for any other column.
    if (v2019) {
      if (ctx.Column == QLatin1String("R_UR")) p.Tariff = Money::FromUnits(1258765400);
    } else {
      p.KsgId = QStringLiteral("5");
      p.Tariff = ctx.Column == QLatin1String("R_UR") ? Money::FromUnits(1048581900)
                                                     : Money::FromUnits(1214147400);
    }
  }

  // Concomitant diseases, or polytrauma.
  auto copFromService = [&] {
    // Only a positive service coefficient replaces the 1.
    if (w.CopKf && *w.CopKf > Coefficient()) cop = w.CopKf->RoundedTo(1);
  };
  if (!k.KodObl) {
    copFromService();
  } else {
    const QString mkb = TrimText(row.StacDiag);
    const QString reanim = TrimText(row.Dreanim);
    QSet<int> codes;
    for (const PolitravmRow& kp : tb.Politravm) {
      // A Politravm row is hit by the main diagnosis or its first five characters, or, for KodObl
      // 8 only, by the reanimation diagnosis.
      bool hit = Contains(kp.Mkb, mkb) || Contains(kp.Mkb, mkb.left(5)) ||
                 (Contains(kp.Mkb, reanim) && kp.KodObl == 8);
      // Sheet diagnoses of status 23 can hit any row; those of status 22 can hit only KodObl 8
      // rows.
      for (const SheetDiagnosis& d : RowDiags)
        if ((d.Status == 23 || (d.Status == 22 && kp.KodObl == 8)) &&
            (Contains(kp.Mkb, d.Diag) || Contains(kp.Mkb, d.Diag.left(5))))
          hit = true;
      if (hit) codes.insert(kp.KodObl);
    }
    QList<int> sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());
    int others = 0;
    // Counts the hit areas below the highest one, with area 7 counting twice. Example: hits {3, 7,
    // 8} give 1 + 2 = 3, which means polytrauma; hits {5, 8} give 1, so the service coefficient is
    // used.
    for (int i = 0; i + 1 < sorted.size(); ++i) others += sorted[i] == 7 ? 2 : 1;
    if (!sorted.isEmpty() && sorted.last() == 8 && others >= 2) {
      // Polytrauma replaces the KSG and leaves cop at 1. The tariff is 0 and ovlong is 0 unless
      // the row pair below is found.
      p.KsgId = v2019 ? QStringLiteral("st29.007") : QStringLiteral("233");
      const int ts = row.TipStac == 1 ? 1 : 5;
      p.Tariff = Money();
      ovlong = 0;
      bool found = false;
      for (int ci : tb.KsgCostRowsOf(p.KsgId)) {
        const KsgCostRow& kc = tb.KsgCosts[ci];
        // Takes the first cost row of the matching stay type that is valid over the whole case
        // month, together with the first KSG row that is valid over that month.
        if (kc.Ts != ts || !kc.Valid.Covers(CaseMonthStart, CaseMonthEnd)) continue;
        for (int ki : tb.KsgRowsOf(p.KsgId)) {
          const KsgRow& kr = tb.Ksgs[ki];
          if (!kr.Valid.Covers(CaseMonthStart, CaseMonthEnd)) continue;
          p.Tariff = kc.Column(ctx.Column).value_or(Money()).RoundToKopecks();
          ovlong = kr.OvLong;
          found = true;
          break;
        }
        if (found) break;
      }
    } else {
      copFromService();
    }
  }

  // Interruption and short stay.
  const int kd = CaseBedDays;
  const int rslt = row.RsltMtl;
  const bool roundTheClock = row.TipStac == 1;
  // addCode records brk as it stands, so each call must follow the brk assignment it belongs to.
  auto addCode = [&](int code) { coefList += entry(code, brk); };
  const QString rsltText = QString::number(rslt);
  if (v2019) {
    static const std::initializer_list<int> l1 = {102, 107, 108, 110, 202, 207, 208};
    static const std::initializer_list<int> l2 = {102, 103, 105, 106, 107, 108, 110,
                                                  202, 203, 205, 206, 207, 208};
    // The discharge date chooses between the narrower result list l1 and the wider l2.
    const bool early = out <= QDate(2019, 1, 31);
    const bool late = out >= QDate(2019, 2, 1);
    // Short stay means at most 3 bed days, not IVF, and either a KSG without OvShort 1 or a listed
    // result. It takes precedence over a plain interruption.
    const bool shortStay =
        kd <= 3 && !EcoCase &&
        ((early && (k.OvShort != 1 || In(rslt, l1))) || (late && (k.OvShort != 1 || In(rslt, l2))));
    const bool interrupted = (early && In(rslt, l1)) || (late && In(rslt, l2));
    if (shortStay) {
      if (surgical) {
        brk = 0.9_kf;
        addCode(roundTheClock ? 105 : 106);
        interruption += QStringLiteral("0.9 <= (interrupted, KD <= 3, operational) ");
      } else {
        brk = 0.5_kf;
        addCode(roundTheClock ? 103 : 104);
        interruption += QStringLiteral("0.5 <= (interrupted, KD <= 3, no_operation) ");
      }
      // For a scheme candidate, the injection plan decides the factor, and the plain assignment
      // drops the text added just above.
      if (scheme) {
        if (CheckInjectionPlan(Data->Injections(row.IdIll, *k.CriteriaCode), *k.CriteriaCode)) {
          brk = 1_kf;
          interruption = QStringLiteral("1.0 <= (interrupted, KD <= 3, finished_scheme) ");
        } else {
          brk = 0.5_kf;
          addCode(125);
          interruption = QStringLiteral("0.5 <= (interrupted, KD <= 3, not_finished_scheme) ");
        }
      }
    } else if (interrupted) {
      if (surgical) {
        brk = 1_kf;
        interruption += QStringLiteral("1.0 <= (interrupted, rslt=") + rsltText +
                        QStringLiteral(", operational) ");
      } else if (!roundTheClock) {
        brk = 0.8_kf;
        addCode(123);
        interruption += QStringLiteral("0.8 <= (interrupted, rslt=") + rsltText +
                        QStringLiteral(", no_operation) ");
      }
      if (scheme) {
        if (CheckInjectionPlan(Data->Injections(row.IdIll, *k.CriteriaCode), *k.CriteriaCode)) {
          brk = 1_kf;
          interruption += QStringLiteral("1.0 <= (interrupted, rslt=") + rsltText +
                          QStringLiteral(", finished_scheme) ");
        } else {
          brk = 0.8_kf;
          addCode(126);
          interruption += QStringLiteral("0.8 <= (interrupted, rslt=") + rsltText +
                          QStringLiteral(", not_finished_scheme) ");
        }
      }
    } else if (early && In(rslt, {105, 106, 205, 206})) {
      interruption += QStringLiteral("1.0 <= (interrupted, KD > 3, Death) ");
    }
  } else {
    static const std::initializer_list<int> l1 = {102, 107, 108, 110, 202, 207, 208};
    // In this variant the result codes decide only for long stays, KSGs with OvShort 1, or IVF.
    // Any other stay is reduced to 0.8 when operational and to 0.5 otherwise.
    if (k.OvShort == 1 || kd > 3 || EcoCase) {
      if (In(rslt, l1)) {
        if (operational) {
          interruption += QStringLiteral("1.0 <= (interrupted, rslt=") + rsltText +
                          QStringLiteral(", operational) ");
        } else if (roundTheClock && out >= QDate(2018, 3, 1)) {
          brk = 0.9_kf;
          addCode(113);
          interruption += QStringLiteral("0.9 <= (interrupted, rslt=") + rsltText +
                          QStringLiteral(", no_operation) ");
        } else {
          brk = 0.5_kf;
          addCode(123);
          interruption += QStringLiteral("0.5 <= (interrupted, rslt=") + rsltText +
                          QStringLiteral(", no_operation) ");
        }
      } else if (In(rslt, {105, 106, 205, 206})) {
        interruption += QStringLiteral("1.0 <= (interrupted, KD > 3, Death) ");
      }
    } else if (operational) {
      brk = 0.8_kf;
      addCode(102);
      interruption += QStringLiteral("0.8 <= (interrupted, KD <= 3, operational) ");
    } else {
      brk = 0.5_kf;
      addCode(101);
      interruption += QStringLiteral("0.5 <= (interrupted, KD <= 3, no_operation) ");
    }
  }

  // Long stay.
  if (roundTheClock && (!v2019 || ovlong != 2)) {
    // Only round-the-clock stays count, and in variant 2019 not those with ovlong 2. Example:
    // ovlong 0 gives a 30-day threshold and ovlong 1 gives 45; only the days beyond it raise time.
    const int threshold = ovlong * 15 + 30;
    if (kd > threshold)
      time = 1_kf + (row.Intensiv > 0 ? 0.4_kf : 0.25_kf).ScaledBy(kd - threshold, threshold, 7);
  }
  // Accompanying person, claimed cost, the complexity sum.
  if (row.AppKd > 0) app = 1.05_kf;
  CaseKf = app;
  p.Claimed = row.CostSf.RoundToKopecks();
  // Adds each coefficient's excess over 1 to 1, and an eco below 1 lowers the sum. Example: cop
  // 1.1 and app 1.05 with the others at 1 give 1 + 0.1 + 0.05 = 1.15.
  Coefficient kslp = eco + cop + app + astenia + onko - 4_kf;

  // The comment.
  QString parts;
  if (time > 1_kf) parts += QLatin1Char('+') + (time - 1_kf).Text() + QStringLiteral("(time)");
  if (cop > 1_kf) parts += QLatin1Char('+') + (cop - 1_kf).Text() + QStringLiteral("(cop)");
  if (app > 1_kf) parts += QLatin1Char('+') + (app - 1_kf).Text() + QStringLiteral("(app)");
  if (eco != 1_kf)
    parts += QStringLiteral("+(") + (eco - 1_kf).Text() + QStringLiteral(" ЭКО (") + stages +
             QStringLiteral("))");
  if (onko > 1_kf) parts += QLatin1Char('+') + (onko - 1_kf).Text() + QStringLiteral("(onko)");
  if (astenia > 1_kf)
    parts += QLatin1Char('+') + (astenia - 1_kf).Text() +
             (v2019 ? QStringLiteral("(astenia)") : QStringLiteral("(bartel)"));
  const QString tariffText = MoneyText(p.Tariff);
  p.Comment = (kslp != 1_kf || time != 1_kf)
                  ? tariffText + QStringLiteral("*(1") + parts + QLatin1Char(')')
                  : tariffText;
  // The cap applies to kslp alone, and time's excess is added outside it. Example: kslp 1.9 and
  // time 1.2 give a factor of 1.8 + 0.2 = 2.0.
  if (kslp > 1.8_kf) {
    kslp = 1.8_kf;
    p.Comment += time > 1_kf
                     ? QStringLiteral(" -> ") + tariffText + QStringLiteral(" * (1.8(MAX)+") +
                           (time - 1_kf).Text() + QStringLiteral("(time))")
                     : QStringLiteral(" -> ") + tariffText + QStringLiteral(" * 1.8(MAX)");
  }
  // The cost.
  p.Cost = Times(p.Tariff, time - 1_kf + kslp, AmountStep::Kopeck);
  // The interruption factor multiplies the cost already rounded to kopecks, at a finer step; only
  // then is its text added to the comment.
  if (brk < 1_kf) {
    p.Cost = Times(p.Cost, brk, AmountStep::TenThousandth);
    p.Comment += QLatin1Char('*') + interruption;
  }
  // The coefficient list after the interruption entries.
  if (time > 1_kf) coefList += entry(9, time);
  if (cop > 1_kf) coefList += entry(6, cop);
  if (app > 1_kf) coefList += entry(3, app);
  // The onko entry records a fixed value chosen by variant, not ctx.Onko.
  if (onko > 1_kf) coefList += entry(8, v2019 ? 1.5_kf : 1.8_kf);
  if (eco != 1_kf) coefList += ecoEntry + QStringLiteral("k=") + eco.Text() + QLatin1Char(';');
  if (astenia > 1_kf) coefList += entry(v2019 ? 124 : 5, astenia);
  p.Kslp = kslp;
  p.Time = time;
  p.Break = brk;
  p.CoefList = coefList;
  return p;
}

// Pairs each new candidate, from firstNew to the end, with the earlier ones of its group. Both
// sides of a pair get the group coefficient, a partner and a pair cost.
void CaseCostCalculator::Impl::PairCandidates(QList<Candidate>& list, int firstNew,
                                              const QDate& outStac) {
  const int n = static_cast<int>(list.size());
  // With firstNew at 0 or below nothing is done, not even the SubGroup -1 entries.
  if (firstNew <= 0) return;
  auto groupEntry = [&](Coefficient kf) {
    return QStringLiteral("t=") + FindCoefficientRow(*Tables, 11, outStac, kf) +
           QStringLiteral(",k=") + kf.Text() + QLatin1Char(';');
  };
  for (int j = n - 1; j >= firstNew; --j) {
    // SubGroup -1 applies the unrounded group coefficient with no pairing and no comment.
    if (list[j].SubGroup == -1) {
      list[j].AppliedGroupKf = list[j].GroupKf;
      list[j].CoefList += groupEntry(list[j].GroupKf);
      continue;
    }
    for (int nIdx = 0; nIdx < j; ++nIdx) {
      Candidate& J = list[j];
      Candidate& N = list[nIdx];
      if (N.Group != J.Group) continue;
      if (!(N.SubGroup != J.SubGroup || N.SubGroup == 0 || J.SubGroup == 0)) continue;
      // At least one of the two must still have no group coefficient applied.
      if (!(J.AppliedGroupKf == 1_kf || N.AppliedGroupKf == 1_kf)) continue;
      if (N.OperatId == J.OperatId) continue;
      auto apply = [&](Candidate& x, const Candidate& other, int otherIdx) {
        if (x.AppliedGroupKf != 1_kf) return;
        x.AppliedGroupKf = x.GroupKf.RoundedTo(2);
        // Partner -2 means there is none yet. Only a candidate with another MtlId becomes the
        // partner, and PairCost is the sum of both costs.
        if (x.Partner == -2 && other.MtlId != x.MtlId) {
          x.Partner = otherIdx;
          x.PairCost = x.Cost + other.Cost;
        }
        if (x.GroupKf > 1_kf) {
          // Example with an applied 1.2 in group 3.1: "5000.00" becomes "5000.00*(1+0.2(G3.1))",
          // and "5000.00*(1+0.1(cop))" drops its last ")" and becomes
          // "5000.00*(1+0.1(cop)+0.2(G3.1))".
          if (!x.Comment.contains(QStringLiteral("*(1"))) x.Comment += QStringLiteral("*(1");
          if (x.Comment.endsWith(QLatin1Char(')'))) x.Comment.chop(1);
          x.Comment += QLatin1Char('+') + (x.AppliedGroupKf - 1_kf).Text() + QStringLiteral("(G") +
                       QString::number(x.Group) + QLatin1Char('.') + QString::number(x.SubGroup) +
                       QStringLiteral("))");
          x.CoefList += groupEntry(x.GroupKf);
        }
      };
      // Both sides are tried, J first, and each keeps a coefficient it already has.
      apply(J, N, nIdx);
      apply(N, J, j);
    }
  }
}

}  // namespace kelmo::tariff
