// Exact coefficients and the products of amounts with them.
#include "coefficient.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "firebird/fb_decimal.h"

namespace kelmo {

namespace {

using Wide = __int128;

// Powers of ten from 10^0 to 10^18, indexed by a count of decimal places; 10^18 is the largest
// that fits in 64 bits. The code below uses them to move a value between a decimal's own scale and
// the nine decimals of a coefficient.
constexpr std::int64_t kPowers[] = {1,
                                    10,
                                    100,
                                    1000,
                                    10000,
                                    100000,
                                    1000000,
                                    10000000,
                                    100000000,
                                    1000000000,
                                    10000000000,
                                    100000000000,
                                    1000000000000,
                                    10000000000000,
                                    100000000000000,
                                    1000000000000000,
                                    10000000000000000,
                                    100000000000000000,
                                    1000000000000000000};

// value / divisor to the nearest integer (divisor above 0), halves away from
// zero.
Wide DivideHalfAway(Wide value, Wide divisor) {
  // Rounds the magnitude and puts the sign back, so negative values round the same way as positive
  // ones: -15 / 10 gives magnitude 15, quotient 1, remainder 5, and 2 × 5 ≥ 10 makes it 2,
  // returned as -2.
  const Wide magnitude = value < 0 ? -value : value;
  Wide quotient = magnitude / divisor;
  if (2 * (magnitude % divisor) >= divisor) ++quotient;
  return value < 0 ? -quotient : quotient;
}

// value / divisor to the nearest integer (divisor above 0), halves to the
// even neighbour.
Wide DivideHalfEven(Wide value, Wide divisor) {
  Wide quotient = value / divisor;
  Wide remainder = value % divisor;
  // C++ division truncates toward zero, so for a negative value the remainder comes out negative;
  // shifting to floor division keeps the halfway test below simple. For -25 / 10 the quotient -2
  // and remainder -5 become -3 and 5.
  if (remainder < 0) {  // floor division, remainder in [0, divisor)
    remainder += divisor;
    --quotient;
  }
  const Wide twice = remainder * 2;
  // A remainder of exactly half goes to the even neighbour. In -25 / 10 the quotient -3 is odd, so
  // it becomes -2 (-2.5 → -2); 35 / 10 gives quotient 3, which becomes 4.
  if (twice > divisor || (twice == divisor && quotient % 2 != 0)) ++quotient;
  return quotient;
}

// Checks a 128-bit result before it is narrowed to the 64-bit units of a coefficient or an amount.
bool FitsInt64(Wide value) {
  return value >= std::numeric_limits<std::int64_t>::min() &&
         value <= std::numeric_limits<std::int64_t>::max();
}

// A decimal is Value × 10^-Scale. A scale up to nine is multiplied up to billionths: 105 at scale
// 2 becomes 105 × 10^7 = 1 050 000 000, that is 1.05. A finer scale is divided down, halves away
// from zero. Only scales 0 to 18 are taken.
std::optional<Coefficient> OfDecimal(const FbDecimal& d) {
  if (d.Scale < 0 || d.Scale > 18) return std::nullopt;
  const Wide value = d.Scale <= Coefficient::kDecimals
                         ? Wide(d.Value) * kPowers[Coefficient::kDecimals - d.Scale]
                         : DivideHalfAway(d.Value, kPowers[d.Scale - Coefficient::kDecimals]);
  if (!FitsInt64(value)) return std::nullopt;
  return Coefficient::FromUnits(static_cast<std::int64_t>(value));
}

}  // namespace

std::optional<Coefficient> Coefficient::FromString(const QString& text) {
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::optional<FbDecimal> d = FbDecimal::Parse(t);
  if (!d) return std::nullopt;
  // Text with more than nine decimals is refused here, not rounded as FromField rounds a column's
  // value.
  if (d->Scale > kDecimals) return std::nullopt;
  return OfDecimal(*d);
}

std::optional<Coefficient> Coefficient::FromField(const QVariant& value) {
  if (!value.isValid() || value.isNull()) return std::nullopt;
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
    // Scaling by kOne and rounding to the nearest integer drops the binary noise of the double. If
    // the double for 1.05 holds 1.0500000000000000444, the product rounds to 1 050 000 000. The
    // 9.2e18 bound keeps llround inside the 64-bit range.
    const double d = value.toDouble() * static_cast<double>(kOne);
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return std::nullopt;
    return FromUnits(static_cast<std::int64_t>(std::llround(d)));
  }
  // Any other value is taken only when ExactDecimalOf gives a decimal; otherwise the result is
  // nothing.
  if (const std::optional<FbDecimal> exact = ExactDecimalOf(value)) return OfDecimal(*exact);
  return std::nullopt;
}

QVariant Coefficient::ToField() const {
  return QVariant::fromValue(FbDecimal{units_, kDecimals});
}

QString Coefficient::Text() const {
  if (units_ == 0) return QStringLiteral("0");
  const std::int64_t magnitude = units_ < 0 ? -units_ : units_;
  QString digits = QString::number(magnitude);
  // Significant digits beyond fifteen, or a value below 0.0001, take the
  // exponent form of the 15-digit text, as a number's text does.
  QString trimmed = digits;
  while (trimmed.endsWith(QLatin1Char('0'))) trimmed.chop(1);
  // 100 000 units is 0.0001. For example, 5 units (0.000000005) take the exponent form, as does a
  // value whose digits, without the zeros that end them, number more than fifteen.
  if (magnitude < kOne / 10000 || trimmed.size() > 15) return QString::number(ToDouble(), 'g', 15);
  // The digits are padded to ten, so at least one whole digit stays. 5 555 600 units becomes
  // "0005555600", which splits into "0" and "005555600" and ends as "0.0055556".
  if (digits.size() <= kDecimals)
    digits = QString(kDecimals + 1 - digits.size(), QLatin1Char('0')) + digits;
  QString whole = digits.left(digits.size() - kDecimals);
  QString fraction = digits.right(kDecimals);
  while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
  QString result = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
  return units_ < 0 ? QLatin1Char('-') + result : result;
}

Coefficient Coefficient::RoundedTo(int decimals) const {
  if (decimals >= kDecimals) return *this;
  // In 64 bits: the look-up of coefficient rows rounds every row it reads.
  const std::int64_t step = kPowers[kDecimals - std::max(decimals, 0)];
  const std::int64_t magnitude = units_ < 0 ? -units_ : units_;
  std::int64_t quotient = magnitude / step;
  if (2 * (magnitude % step) >= step) ++quotient;
  return Coefficient((units_ < 0 ? -quotient : quotient) * step);
}

Coefficient Coefficient::ScaledBy(std::int64_t numerator, std::int64_t denominator,
                                  int decimals) const {
  const std::int64_t step = kPowers[kDecimals - std::clamp(decimals, 0, kDecimals)];
  // The product is made in 128 bits and divided once by denominator × step, then scaled back. For
  // 1 × 1/3 to seven places, the step is 100: 10^9 / 300 rounds to 3 333 333, and × 100 gives
  // 0.3333333.
  const Wide rounded = DivideHalfAway(Wide(units_) * numerator, Wide(denominator) * step) * step;
  if (!FitsInt64(rounded)) throw AmountOverflow();
  return Coefficient(static_cast<std::int64_t>(rounded));
}

AmountOverflow::AmountOverflow()
    : std::overflow_error("The amount is beyond the range of the money type") {}

Money Times(Money amount, Coefficient factor, AmountStep step) {
  const Wide product = Wide(amount.units()) * factor.units();
  const auto s = static_cast<std::int64_t>(step);
  // Amount units times billionths is divided by kOne × step and multiplied back by the step. For
  // example, 100.0000 (1 000 000 units) × 1.05 with the Kopeck step is 1.05 × 10^15 / 10^11 = 10
  // 500, × 100 = 1 050 000 units, that is 105.00.
  const Wide units = DivideHalfEven(product, Wide(Coefficient::kOne) * s) * s;
  if (!FitsInt64(units)) throw AmountOverflow();
  return Money::FromUnits(static_cast<std::int64_t>(units));
}

Money Times(Money amount, Coefficient factor, Coefficient second, AmountStep step) {
  // The two factors first: their product always fits, and the amount times
  // it overflows only for results no amount can hold.
  const Wide factors = Wide(factor.units()) * second.units();
  Wide product = 0;
  // The two factors together carry eighteen decimals. The compiler's checked multiplication raises
  // AmountOverflow when the 128-bit product itself would overflow.
  if (__builtin_mul_overflow(factors, Wide(amount.units()), &product)) throw AmountOverflow();
  const auto s = static_cast<std::int64_t>(step);
  // The divisor takes away the eighteen decimals and the step together; the rounding happens only
  // here, once.
  const Wide units = DivideHalfEven(product, Wide(Coefficient::kOne) * Coefficient::kOne * s) * s;
  if (!FitsInt64(units)) throw AmountOverflow();
  return Money::FromUnits(static_cast<std::int64_t>(units));
}

}  // namespace kelmo
