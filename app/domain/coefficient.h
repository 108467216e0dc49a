// A coefficient of the cost calculation (a group's, a patient's, a long
// stay's, an interruption's) as an exact decimal: an integer count of
// billionths. Nine decimals hold every coefficient the tariff tables give
// (the long-stay coefficient, the finest, has seven), so sums and
// comparisons are exact, and an amount times coefficients is computed in
// integers and rounded once, where the calculation says.
#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "money.h"

namespace kelmo {

class Coefficient {
 public:
  static constexpr int kDecimals = 9;
  static constexpr std::int64_t kOne = 1'000'000'000;

  constexpr Coefficient() = default;
  static constexpr Coefficient FromUnits(std::int64_t billionths) {
    return Coefficient(billionths);
  }
  static constexpr Coefficient Whole(std::int64_t value) { return Coefficient(value * kOne); }
  // "1.05", "-0.4", "2": at most nine decimals, "." or ","; nothing for
  // anything else or a value beyond the range.
  static std::optional<Coefficient> FromString(const QString& text);
  // The coefficient a field of the database holds: a NUMERIC or DECIMAL
  // column's value exactly (beyond nine decimals rounded halves away from
  // zero), an integer, a decimal text. A double (a DOUBLE PRECISION column)
  // is taken as the nearest value of nine decimals, which gives back the
  // decimal that was written into it. Nothing for a null, a value that is not
  // finite or out of range, or other text.
  static std::optional<Coefficient> FromField(const QVariant& value);

  constexpr std::int64_t units() const { return units_; }
  // Only for a column that stores coefficients as doubles.
  double ToDouble() const { return static_cast<double>(units_) / kOne; }
  // The value as a statement parameter, an exact decimal of nine places.
  QVariant ToField() const;
  // The shortest decimal text, as the calculation comments write numbers:
  // "1.05", "0.0055556", "-0.81", "0"; up to 15 significant digits, a value
  // below 0.0001 in the exponent form ("5e-05").
  QString Text() const;

  // Rounded to `decimals` places (0 to 9), halves away from zero.
  Coefficient RoundedTo(int decimals) const;
  // The value times numerator / denominator (denominator above 0), rounded
  // to `decimals` places (0 to 9), halves away from zero.
  Coefficient ScaledBy(std::int64_t numerator, std::int64_t denominator, int decimals) const;

  constexpr Coefficient operator-() const { return Coefficient(-units_); }
  constexpr Coefficient operator+(Coefficient other) const {
    return Coefficient(units_ + other.units_);
  }
  constexpr Coefficient operator-(Coefficient other) const {
    return Coefficient(units_ - other.units_);
  }
  constexpr auto operator<=>(const Coefficient&) const = default;

 private:
  constexpr explicit Coefficient(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

namespace detail {
consteval Coefficient ParseCoefficientLiteral(const char* text) {
  std::int64_t units = 0;
  int decimals = -1;
  for (; *text != '\0'; ++text) {
    if (*text == '.') {
      if (decimals >= 0) throw std::invalid_argument("two points in a coefficient");
      decimals = 0;
      continue;
    }
    if (*text < '0' || *text > '9') throw std::invalid_argument("not a decimal coefficient");
    units = units * 10 + (*text - '0');
    if (decimals >= 0 && ++decimals > Coefficient::kDecimals)
      throw std::invalid_argument("more decimals than a coefficient holds");
  }
  for (int d = decimals < 0 ? 0 : decimals; d < Coefficient::kDecimals; ++d) units *= 10;
  return Coefficient::FromUnits(units);
}
}  // namespace detail

// A coefficient written in the code exactly as its decimal: 1.05_kf.
consteval Coefficient operator""_kf(const char* text) {
  return detail::ParseCoefficientLiteral(text);
}

// Where a product of an amount and coefficients is rounded: to whole
// ten-thousandths (the amount's own precision) or to whole kopecks.
enum class AmountStep : std::int64_t { TenThousandth = 1, Kopeck = 100 };

// The error of a product beyond what an amount can hold.
class AmountOverflow : public std::overflow_error {
 public:
  AmountOverflow();
};

// amount × factor (× second factor), computed exactly and rounded once to
// the step, halves to the even neighbour. Raises AmountOverflow when the
// result leaves the range of an amount.
Money Times(Money amount, Coefficient factor, AmountStep step);
Money Times(Money amount, Coefficient factor, Coefficient second, AmountStep step);

}  // namespace kelmo
