// Fixed-point money with four decimals.
#include "money.h"

#include <cmath>
#include <limits>

#include "firebird/fb_decimal.h"

namespace kelmo {

std::int64_t DivideRoundHalfEven(std::int64_t value, std::int64_t divisor) {
  std::int64_t quotient = value / divisor;
  std::int64_t remainder = value % divisor;
  if (remainder < 0) {  // floor division, remainder in [0, divisor)
    remainder += divisor;
    --quotient;
  }
  const std::int64_t twice = remainder * 2;
  if (twice > divisor || (twice == divisor && (quotient % 2) != 0)) ++quotient;
  return quotient;
}

Money RoundedHalfUp(Money value) {
  // A kopeck is 100 units; floor division, so that a negative amount is not
  // cut towards zero.
  const std::int64_t shifted = value.units() + 50;
  std::int64_t kopecks = shifted / 100;
  if (shifted % 100 < 0) --kopecks;
  return Money::FromUnits(kopecks * 100);
}

Money Money::FromDouble(double value) {
  return Money(static_cast<std::int64_t>(std::nearbyint(value * 10000.0)));
}

std::optional<Money> Money::FromString(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  qsizetype i = 0;
  bool negative = false;
  if (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+')) {
    negative = t.at(0) == QLatin1Char('-');
    ++i;
  }
  std::int64_t whole = 0;
  int wholeDigits = 0;
  // The largest whole part whose amount still fits with its fraction.
  constexpr std::int64_t kWholeLimit = std::numeric_limits<std::int64_t>::max() / 10000 - 1;
  for (; i < t.size() && t.at(i).isDigit(); ++i, ++wholeDigits) {
    whole = whole * 10 + t.at(i).digitValue();
    if (whole > kWholeLimit) return std::nullopt;
  }
  std::int64_t fraction = 0;  // in 10^-5 units, one extra digit for rounding
  int fractionDigits = 0;
  bool sticky = false;  // digits beyond the fifth
  if (i < t.size() && (t.at(i) == QLatin1Char('.') || t.at(i) == QLatin1Char(','))) {
    ++i;
    for (; i < t.size() && t.at(i).isDigit(); ++i, ++fractionDigits) {
      if (fractionDigits < 5)
        fraction = fraction * 10 + t.at(i).digitValue();
      else if (t.at(i) != QLatin1Char('0'))
        sticky = true;
    }
  }
  if (i != t.size() || (wholeDigits == 0 && fractionDigits == 0)) return std::nullopt;
  for (int d = std::min(fractionDigits, 5); d < 5; ++d) fraction *= 10;
  // The fraction rounded on its own: the whole part adds an even number of
  // units, so the parity that decides a half is the fraction's.
  const std::int64_t units =
      whole * 10000 + DivideRoundHalfEven(fraction * 2 + (sticky ? 1 : 0), 20);
  return Money(negative ? -units : units);
}

std::optional<Money> Money::FromDecimal(std::int64_t value, int scale) {
  if (scale >= 4) {
    std::int64_t divisor = 1;
    for (int i = 4; i < scale; ++i) divisor *= 10;
    return Money(DivideRoundHalfEven(value, divisor));
  }
  std::int64_t factor = 1;
  for (int i = scale; i < 4; ++i) factor *= 10;
  if (value > std::numeric_limits<std::int64_t>::max() / factor ||
      value < std::numeric_limits<std::int64_t>::min() / factor)
    return std::nullopt;
  return Money(value * factor);
}

std::optional<Money> Money::FromField(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.metaType() == QMetaType::fromType<FbDecimal>()) {
    const auto d = value.value<FbDecimal>();
    return FromDecimal(d.Value, d.Scale);
  }
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
      return FromRoubles(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
      return FromDouble(value.toDouble());
    case QMetaType::QString: {
      if (auto exact = FromString(value.toString())) return exact;
      // A number written as a double writes it ("1e+05").
      bool ok = false;
      const double number = value.toString().trimmed().toDouble(&ok);
      if (ok && std::isfinite(number)) return FromDouble(number);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

QVariant Money::ToField() const {
  return QVariant::fromValue(FbDecimal{units_, 4});
}

QString Money::ToString() const {
  const std::int64_t magnitude = units_ < 0 ? -units_ : units_;
  return QStringLiteral("%1%2.%3")
      .arg(units_ < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 10000)
      .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

Money Money::RoundToKopecks() const {
  return Money(DivideRoundHalfEven(units_, 100) * 100);
}

}  // namespace kelmo
