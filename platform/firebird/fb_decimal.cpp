// Exact decimals of NUMERIC and DECIMAL columns.
#include "fb_decimal.h"

#include <QMetaType>
#include <array>
#include <limits>
#include <mutex>

namespace kelmo {
namespace {

// Rescaled and Parse refuse any scale above 18. 10^18 is the largest power of ten an int64 holds,
// so kPowers can be indexed by every scale from 0 to 18.
constexpr int kMaxScale = 18;

// Built at compile time: p[i] is 10^i.
constexpr std::array<std::int64_t, kMaxScale + 1> kPowers = [] {
  std::array<std::int64_t, kMaxScale + 1> p{};
  p[0] = 1;
  for (int i = 1; i <= kMaxScale; ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// |value| / 10^digits rounded halves away from zero.
std::int64_t DivideAwayFromZero(std::int64_t value, int digits) {
  // digits indexes kPowers, so it must lie in 0..18.
  const std::int64_t divisor = kPowers[static_cast<size_t>(digits)];
  // Division truncates toward zero, and rest has the sign of value. For 125 with digits 1,
  // quotient is 12 and rest is 5; 5 >= 10 - 5 holds, so the result is 13. For 124, 4 < 6 keeps 12.
  const std::int64_t quotient = value / divisor;
  const std::int64_t rest = value % divisor;
  // Compared as rest >= divisor - rest, which cannot overflow.
  if (rest > 0 && rest >= divisor - rest) return quotient + 1;
  // The mirror of the positive case: -125 gives quotient -12 and rest -5; 5 >= 10 - 5 holds, so
  // the result is -13.
  if (rest < 0 && -rest >= divisor + rest) return quotient - 1;
  return quotient;
}

}  // namespace

QString FbDecimal::ToString() const {
  const bool negative = Value < 0;
  // The magnitude as unsigned, so that the smallest int64 has one too.
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(Value) : static_cast<std::uint64_t>(Value);
  QString digits = QString::number(magnitude);
  if (Scale > 0) {
    // Pads so that at least one digit stands before the point: Value 5 with Scale 2 gives "005",
    // then "0.05".
    if (digits.size() <= Scale)
      digits = QString(Scale - digits.size() + 1, QLatin1Char('0')) + digits;
    digits.insert(digits.size() - Scale, QLatin1Char('.'));
    while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
  }
  if (negative && digits != QLatin1String("0")) digits.prepend(QLatin1Char('-'));
  return digits;
}

double FbDecimal::ToDouble() const {
  // An integer value needs no decimal text; it is exact up to 2^53.
  if (Scale <= 0) return static_cast<double>(Value);
  // Through the text, so that 0.1 reads as the double nearest to 0.1 and not
  // as 1 / 10 rounded twice.
  return ToString().toDouble();
}

std::int64_t FbDecimal::Rounded() const {
  return Scale <= 0 ? Value : DivideAwayFromZero(Value, Scale);
}

std::optional<std::int64_t> FbDecimal::Rescaled(int scale) const {
  // Both scales must index kPowers, so each must lie in 0..18.
  if (scale < 0 || scale > kMaxScale || Scale < 0 || Scale > kMaxScale) return std::nullopt;
  // Shrinking: 12.345 (12345, Scale 3) to 2 decimals divides by 10, giving 1234 with rest 5, which
  // rounds to 1235.
  if (scale <= Scale) return DivideAwayFromZero(Value, Scale - scale);
  const std::int64_t factor = kPowers[static_cast<size_t>(scale - Scale)];
  // Checks that Value * factor fits before multiplying: 125 at Scale 1 grown to 3 becomes 12500.
  if (Value > std::numeric_limits<std::int64_t>::max() / factor ||
      Value < std::numeric_limits<std::int64_t>::min() / factor)
    return std::nullopt;
  return Value * factor;
}

std::optional<FbDecimal> FbDecimal::Parse(const QString& text) {
  const QString t = text.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
    negative = t[i] == QLatin1Char('-');
    ++i;
  }
  std::uint64_t magnitude = 0;
  int digits = 0;
  int scale = 0;
  bool point = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    // A comma is accepted as the separator too ("12,50"); a second separator of either kind fails.
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    // Any other character, inside blanks or an exponent included, fails.
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c.unicode() - '0');
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Keeps magnitude * 10 + digit within the int64 maximum, so the negation at the end cannot
    // overflow.
    if (magnitude > (kMax - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
    ++digits;
    // Counts only the digits after the separator: "12,50" gives magnitude 1250 and scale 2.
    if (point) ++scale;
  }
  // "", "-" and "." have no digit and fail; "5." parses as 5 with scale 0.
  if (digits == 0 || scale > kMaxScale) return std::nullopt;
  const auto value = static_cast<std::int64_t>(magnitude);
  return FbDecimal{negative ? -value : value, scale};
}

std::optional<FbDecimal> ExactDecimalOf(const QVariant& value) {
  if (value.isNull()) return std::nullopt;
  // Returns an FbDecimal unchanged.
  if (value.metaType() == QMetaType::fromType<FbDecimal>()) return value.value<FbDecimal>();
  switch (value.typeId()) {
    // The listed integer types become exact decimals at scale 0; every other type, a double
    // included, gives nothing.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
      return FbDecimal{value.toLongLong(), 0};
    case QMetaType::QString:
      return FbDecimal::Parse(value.toString());
    default:
      return std::nullopt;
  }
}

void RegisterFbDecimal() {
  // call_once registers the converters once, even when several threads call this at the same time.
  static std::once_flag once;
  std::call_once(once, [] {
    QMetaType::registerConverter<FbDecimal, double>(&FbDecimal::ToDouble);
    QMetaType::registerConverter<FbDecimal, QString>(&FbDecimal::ToString);
    // Both integer conversions round halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    QMetaType::registerConverter<FbDecimal, qlonglong>(
        [](const FbDecimal& d) { return static_cast<qlonglong>(d.Rounded()); });
    QMetaType::registerConverter<FbDecimal, int>(
        [](const FbDecimal& d) { return static_cast<int>(d.Rounded()); });
    // Any nonzero Value is true, whatever its Scale.
    QMetaType::registerConverter<FbDecimal, bool>([](const FbDecimal& d) { return d.Value != 0; });
  });
}

}  // namespace kelmo
