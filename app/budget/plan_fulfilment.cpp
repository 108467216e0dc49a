// The plan-fulfilment tables of the budget act.
#include "plan_fulfilment.h"

#include <cmath>

#include "domain/act_file.h"
#include "domain/common.h"
#include "domain/date_arithmetic.h"

namespace kelmo {

// For example, LastDayOfMonth(2026, 2) moves 1 February on to 1 March and steps back a day, giving
// 28 February 2026.
QDate LastDayOfMonth(int year, int month) {
  return AddMonths(QDate(year, month, 1), 1).addDays(-1);
}

namespace {

// Nearest, halves to even (the default rounding mode).
double Nearest(double v) {
  return std::nearbyint(v);
}
double Nearest2(double v) {
  // Scales by 100 so the half-to-even rounding falls on hundredths; the result stays a double,
  // which Plain and Fixed2 then print.
  return std::nearbyint(v * 100) / 100;
}
QString Plain(double v) {
  // The shortest text that reads back as the same double, so a percentage of 12.5 prints as "12.5"
  // and not "12.50".
  return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
QString Fixed2(double v) {
  return QString::number(v, 'f', 2);
}
QString Int(double v) {
  // Truncates toward zero; the callers pass bed-day counts.
  return QString::number(static_cast<qint64>(v));
}
QString Plain(Money v) {
  return MoneyText(v);
}

// An amount divided by `divisor` and rounded to `decimals` places, halves to
// even.
Money Divided(Money v, std::int64_t divisor, int decimals) {
  // Money counts in units of 1/10 000, so step is 10^(4 − decimals). For example, with decimals 2
  // the step is 100, and an amount is divided by divisor × 100, rounded and scaled back up by 100.
  std::int64_t step = 1;
  for (int d = decimals; d < 4; ++d) step *= 10;
  return Money::FromUnits(DivideRoundHalfEven(v.units(), divisor * step) * step);
}

QString Cell(const QString& text, int width) {
  return RightAligned(text, width) + QLatin1Char('|');
}

const QString kKdTitle = QStringLiteral("|Количество к/д    |");
const QString kSumTitle = QStringLiteral("|Затраты (тыс.руб.)|");
const QString kDayTitle = QStringLiteral("|Стоимость 1 к/д   |");

}  // namespace

QStringList PlanFulfilmentLines(const PlanFigures& p) {
  const int month = p.PeriodStart.month();
  const QString monthYear =
      MonthName(month) + QLatin1Char(' ') + QString::number(p.PeriodStart.year());
  QStringList out;
  out << QStringLiteral("Исполнение МЗ и сметы за ") + monthYear +
             QStringLiteral(" (местное и иногороднее население).");
  out << RuleLine(QLatin1Char('-'), 80)
      << QStringLiteral(
             "|    Показатели    |     МЗ    | Смета(ОМС)|Предъявлено|  %исп.МЗ  | %исп.сметы|")
      << RuleLine(QLatin1Char('-'), 80);

  // A year's bed days become a month's, rounded half to even. A yearly figure of 515 gives 42.9,
  // which rounds to 43; a yearly figure of 6 gives 0.5, which rounds to 0 and leads to the zero
  // message below.
  const double mzKdM = Nearest(p.MZkd / 12);
  const double smKdM = Nearest(p.SmKd / 12);
  // The month's money in thousands of roubles: the plans' to two decimals,
  // the invoice's to one; a bed day's cost in whole roubles.
  const Money mzSum = Divided(p.StFinSum, 12, 2);
  const Money smSum = Divided(p.PiMoneyOut, 12, 2);
  // The invoice is in roubles, so dividing by 1000 gives thousands of roubles to one decimal. For
  // example, 43 420.00 roubles is 434 200 000 units; divided by 1 000 000 and rounded this gives
  // 434, times the step of 1000 it is 43.4 thousand.
  const Money prSum = Divided(Money::FromUnits(p.InvoiceUnits), 1000, 1);
  // The thousands are turned back into rouble units (× 1000), then divided by the whole days × 10
  // 000 to give whole roubles a day. For example, 43.4 thousand over 43 days gives 434 000 000 /
  // 430 000 = 1009.3, printed as 1009. Zero days give 0 instead of a division.
  const auto perDay = [](Money thousands, double days) -> std::int64_t {
    const auto whole = static_cast<std::int64_t>(days);
    return whole != 0 ? DivideRoundHalfEven(thousands.units() * 1000, whole * 10000) : 0;
  };
  const std::int64_t mzDay = perDay(mzSum, mzKdM);
  const std::int64_t smDay = perDay(smSum, smKdM);
  const std::int64_t prDay = perDay(prSum, p.PrKd);
  // The percentages of the amounts are ratios.
  const auto percent = [](Money part, Money whole) {
    // Divides by the whole's units without a guard, so it is called only after the completeness
    // check has ruled out a zero whole.
    return Nearest2(static_cast<double>(part.units()) * 100 / static_cast<double>(whole.units()));
  };
  const auto dayPercent = [](std::int64_t part, std::int64_t whole) {
    return Nearest2(static_cast<double>(part) * 100 / static_cast<double>(whole));
  };

  // Every divisor the rows below use must be nonzero. prDay is left out because it only ever
  // appears as a numerator.
  const bool complete = mzKdM != 0 && smKdM != 0 && p.PrKd != 0 && mzSum != Money() &&
                        smSum != Money() && p.InvoiceUnits != 0 && mzDay != 0 && smDay != 0;
  if (!complete) {
    if (mzKdM == 0)
      out << QStringLiteral(
          "Количество к\\д по МЗ равно 0 ( Смотреть в \"ЛПУ->Справочники->Плановые показатели (по "
          "профилям)\" ).");
    if (smKdM == 0)
      out << QStringLiteral(
          "Количество к\\д по Смете равно 0 ( Смотреть в \"ЛПУ->Справочники->Плановые показатели "
          "(общие)\" ).");
    if (p.PrKd == 0) out << QStringLiteral("Количество к\\д по реестру равно 0.");
    // A nonzero sum whose cost per day rounds to zero roubles gets the same message as a zero sum.
    if (mzSum == Money() || mzDay == 0)
      out << QStringLiteral(
          "Затраты (т.руб.) по МЗ равны 0 ( Смотреть в \"ЛПУ->Справочники->Плановые показатели "
          "(общие)\" ).");
    if (smSum == Money() || smDay == 0)
      out << QStringLiteral(
          "Затраты (т.руб.) по Смете равны 0 ( Смотреть в \"ЛПУ->Справочники->Плановые показатели "
          "(общие)\" ).");
    if (p.InvoiceUnits == 0) out << QStringLiteral("Затраты (т.руб.) по реестру равны 0.");
    // Even this early return ends with an empty line, like the full table does.
    out << QStringLiteral("В связи с этим формирование таблицы невозможно.") << QString();
    return out;
  }

  const QString pct = QStringLiteral("%|");
  out << kKdTitle + Cell(Int(mzKdM), 11) + Cell(Int(smKdM), 11) + Cell(Int(p.PrKd), 11) +
             RightAligned(Fixed2(p.PrKd * 100 / mzKdM), 10) + pct +
             RightAligned(Fixed2(p.PrKd * 100 / smKdM), 10) + pct;
  out << kSumTitle + Cell(Plain(mzSum), 11) + Cell(Plain(smSum), 11) + Cell(Plain(prSum), 11) +
             RightAligned(Plain(percent(prSum, mzSum)), 10) + pct +
             RightAligned(Plain(percent(prSum, smSum)), 10) + pct;
  out << kDayTitle + Cell(QString::number(mzDay), 11) + Cell(QString::number(smDay), 11) +
             Cell(QString::number(prDay), 11) + RightAligned(Fixed2(dayPercent(prDay, mzDay)), 10) +
             pct + RightAligned(Fixed2(dayPercent(prDay, smDay)), 10) + pct;
  out << RuleLine(QLatin1Char('-'), 80);

  // Periods ending before this cutoff get only the first table.
  if (p.PeriodEnd >= QDate(2006, 5, 1)) {
    const QString empty3 = QStringLiteral("|        |        |        ");
    // The head is cut to eight characters and padded to eight, so the two sub-headers keep their
    // columns under the 104-character rule.
    QString insurer = p.InsurerHead.left(8);
    insurer = RightAligned(insurer, 8);
    const QString sub =
        QStringLiteral("  всего  |") + insurer + QStringLiteral("|ЗНТ-мед.| Иногор.|");
    out << QString()
        << QStringLiteral("Исполнение МЗ за ") + monthYear +
               QStringLiteral(
                   " в разрезе страховых компаний, (местное и иногороднее "
                   "население).");
    out << RuleLine(QLatin1Char('-'), 104)
        << QStringLiteral(
               "|                  |         |            Предъявлено             |         "
               "%исполнения МЗ             |")
        << QStringLiteral(
               "|    Показатели    |   МЗ    "
               "|--------------------------------------------------------------------------")
        << QLatin1Char('|') + QString(18, QLatin1Char(' ')) + QLatin1Char('|') +
               QString(9, QLatin1Char(' ')) + QLatin1Char('|') + sub + sub
        << RuleLine(QLatin1Char('-'), 104);
    // Only each group's first column is filled; empty3 leaves the insurer, ЗНТ-мед. and Иногор.
    // cells blank. The widths add up to 20 + 10 + 9 + 27 + 1 + 9 + 27 + 1 = 104 characters,
    // matching the rule.
    auto row = [&](const QString& title, const QString& mz, const QString& pr, const QString& pc) {
      return title + RightAligned(mz, 9) + QLatin1Char('|') + RightAligned(pr, 9) + empty3 +
             QLatin1Char('|') + RightAligned(pc, 8) + QLatin1Char('%') + empty3 + QLatin1Char('|');
    };
    out << row(kKdTitle, Int(mzKdM), Int(p.PrKd), Fixed2(p.PrKd * 100 / mzKdM));
    out << row(kSumTitle, Plain(mzSum), Plain(prSum), Plain(percent(prSum, mzSum)));
    out << row(kDayTitle, QString::number(mzDay), QString::number(prDay),
               Fixed2(dayPercent(prDay, mzDay)));
    out << RuleLine(QLatin1Char('-'), 104);
  }
  out << QString();
  return out;
}

}  // namespace kelmo
