// Small rules of the cost calculation over values.
#include "cost_rules.h"

#include <QStringList>

#include "domain/common.h"

namespace kelmo::tariff {

// February is always 28, so a leap year's February 29 never counts.
int FixedMonthLength(int month) {
  switch (month) {
    case 2:
      return 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    default:
      return 0;
  }
}

// Example: later 2019-03-10 and earlier 2019-01-25 sum the months 1 and 2 (31+28=59), and 59+10-25
// gives 44. When the later month number is the smaller one, the sum is subtracted instead.
int CalendarDayCount(const QDate& later, const QDate& earlier) {
  const int ma = later.month(), mb = earlier.month();
  int s = 0;
  for (int m = std::min(ma, mb); m < std::max(ma, mb); ++m) s += FixedMonthLength(m);
  if (ma < mb) s = -s;
  return (later.year() - earlier.year()) * 365 + s + later.day() - earlier.day();
}

QDate MonthStartOf(const QDate& date) {
  return QDate(date.year(), date.month(), 1);
}

QString ConvertMkbCode(const QString& code, int reportYear, int monthIndex,
                       const TariffTables& tables) {
  const QString trimmed = TrimText(code);
  // A blank code is returned untouched, not trimmed.
  if (trimmed.isEmpty()) return code;
  if (reportYear < 2016 && monthIndex >= 0 && monthIndex <= 2) {
    // monthIndex 0..2 is the first quarter. The lookup key is the code as passed, but the fallback
    // is the trimmed code.
    const auto it = tables.MkbOldToNew.constFind(code);
    return it != tables.MkbOldToNew.cend() ? *it : trimmed;
  }
  // Only one final character is dropped: "I25.1A" gives "I25.1".
  if (!IsDigitChar(trimmed.back())) return trimmed.left(trimmed.size() - 1);
  return trimmed;
}

QString FindCoefficientRow(const TariffTables& tables, int code, const QDate& date,
                           Coefficient value) {
  // One unit of the seventh decimal, in the coefficient's units.
  constexpr std::int64_t kSeventh = Coefficient::kOne / 10'000'000;
  // The search starts two units off, so any row within one unit replaces it. The strict "<" keeps
  // the first of equally near rows.
  std::int64_t best = 2 * kSeventh;
  int bestId = -1;
  const Coefficient v = value.RoundedTo(7);
  for (const KoeffRow& k : tables.Koeffs) {
    // The code may match either the row's own code or its TFOMS code.
    if (!((k.Npr && *k.Npr == code) || (k.TfomsNpr && *k.TfomsNpr == code))) continue;
    const QDate end = k.DateEnd.value_or(QDate(9999, 12, 31));
    if (!(k.DateBeg <= date && date <= end)) continue;
    const std::int64_t difference = (k.Zkoeff.RoundedTo(7) - v).units();
    const std::int64_t diff = difference < 0 ? -difference : difference;
    if (diff <= kSeventh && diff < best) {
      best = diff;
      bestId = k.Id;
    }
  }
  return bestId < 0 ? QString() : QString::number(bestId);
}

CareLevelResult FindCareLevel(const TariffTables& tables, const CareLevelInput& in) {
  CareLevelResult r;
  // The first plan row matching institution, pay kind, stay type, bed profile and the discharge
  // month gives the level.
  if (in.TipStac != 1 || in.PayKind == 6) {
    const int month = in.OutStac.month();
    for (const PlanLevelRow& p : tables.Plan) {
      if (p.Lpu == in.Lpu && p.Oplat == in.PayKind && p.Ts == in.TipStac &&
          p.Profile == in.ProfilBed && p.Month == month) {
        r.Level = p.Level;
        return r;
      }
    }
    r.ZeroCostReason = QStringLiteral("Не найдена лицензия");
    return r;
  }
  const QString code = TrimText(in.KodMes);
  // A code shorter than 12 uses its first character, a longer one its twelfth. An empty code gives
  // a null character, which is not a digit.
  const QChar c = code.size() < 12 ? (code.isEmpty() ? QChar() : code.at(0)) : code.at(11);
  if (!IsDigitChar(c)) {
    r.Message = QStringLiteral("Не указан код МЭС ") + in.Family + QLatin1Char(' ') + in.Name +
                QLatin1Char(' ') + in.Father + QLatin1Char('\r') + in.KodMes;
    return r;
  }
  // Example: the short code "3…" gives 3-1=2, which then becomes 1. A long code with twelfth digit
  // 3 gives 4, and 5 for a federal institution.
  int level = code.size() < 12 ? c.digitValue() - 1 : c.digitValue() + 1;
  if (level == 2) level = 1;
  if (tables.FedLpu.value(in.Lpu) == 1 && level == 4) level = 5;
  r.Level = level & 0xFF;
  return r;
}

bool CheckInjectionPlan(const std::optional<InjectionPlan>& plan, const QString& scheme) {
  if (scheme.isEmpty() || !plan) return true;
  auto number = [](const QString& text) {
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    if (!ok) throw ConversionError(text);
    return v;
  };
  // A per-sheet plan "3/3**" loses its two final characters and gives the planned counts 3 and 3.
  // A case count of "3/2" then fails at its second part.
  if (plan->IsComplicPlan) {
    const QStringList caseParts = plan->CasePlanInj.split(QLatin1Char('/'));
    const QStringList planned =
        plan->PlanInj.left(plan->PlanInj.size() - 2).split(QLatin1Char('/'));
    if (caseParts.size() < planned.size()) return false;
    for (int i = 0; i < planned.size(); ++i)
      if (number(caseParts[i]) < number(planned[i])) return false;
    return true;
  }
  // An empty plan text passes; otherwise the case total must reach the plan.
  if (!plan->PlanInj.isEmpty()) return plan->CaseCntInj >= number(plan->PlanInj);
  return true;
}

}  // namespace kelmo::tariff
