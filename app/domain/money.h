// Money as the program's datasets hold it: a fixed-point amount with four
// decimals (an integer count of ten-thousandths of a rouble). Arithmetic is
// exact; the only roundings are the explicit ones to kopecks (halves to even,
// or halves up where the act's differences and the stored totals ask for it).
#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace kelmo {

class Money {
 public:
  constexpr Money() = default;
  static constexpr Money FromUnits(std::int64_t tenThousandths) { return Money(tenThousandths); }
  static constexpr Money FromRoubles(std::int64_t roubles) { return Money(roubles * 10000); }
  // The nearest amount of four decimals; a half ten-thousandth goes to the
  // even neighbour, as the currency conversion of doubles does.
  static Money FromDouble(double value);
  // Reads "1234", "-0.5", "1 234,56" is refused; "." or "," as separator, at
  // most four decimals (more are rounded halves to even). Empty or garbage
  // gives nothing.
  static std::optional<Money> FromString(const QString& text);
  // The amount a field of the database (or of a workbook) holds, exactly: a
  // NUMERIC or DECIMAL column's FbDecimal (beyond four decimals rounded
  // halves to even), an integer as roubles, a decimal text. A double (a
  // DOUBLE PRECISION column, a workbook's number) is its nearest amount of
  // four decimals. Nothing for a null or anything else.
  static std::optional<Money> FromField(const QVariant& value);
  // An exact decimal's amount as FromField takes it: `value` scaled by
  // `scale` decimals, beyond four rounded halves to even; nothing for an
  // amount Money cannot hold.
  static std::optional<Money> FromDecimal(std::int64_t value, int scale);
  // FromField, a null or unreadable field giving 0.
  static Money OfField(const QVariant& value) { return FromField(value).value_or(Money()); }

  constexpr std::int64_t units() const { return units_; }
  double ToDouble() const { return static_cast<double>(units_) / 10000.0; }
  // Four decimals with ".": "1234.5000", "-0.0040".
  QString ToString() const;
  // The amount as a statement parameter: an exact decimal of four places,
  // which the database layer binds without passing through a double.
  QVariant ToField() const;

  // The amount rounded to whole kopecks, halves to the even kopeck
  // (1.2250 → 1.22, 1.2350 → 1.24).
  Money RoundToKopecks() const;

  constexpr Money operator-() const { return Money(-units_); }
  constexpr Money operator+(Money other) const { return Money(units_ + other.units_); }
  constexpr Money operator-(Money other) const { return Money(units_ - other.units_); }
  constexpr Money operator*(std::int64_t factor) const { return Money(units_ * factor); }
  Money& operator+=(Money other) {
    units_ += other.units_;
    return *this;
  }
  Money& operator-=(Money other) {
    units_ -= other.units_;
    return *this;
  }
  constexpr auto operator<=>(const Money&) const = default;

 private:
  constexpr explicit Money(std::int64_t units) : units_(units) {}
  std::int64_t units_ = 0;
};

// value / divisor rounded to the nearest integer, halves to even. divisor > 0.
std::int64_t DivideRoundHalfEven(std::int64_t value, std::int64_t divisor);

// The amount rounded to whole kopecks, a half kopeck up, whatever the sign:
// the whole part below value × 100 + 0.5, / 100. An amount of whole kopecks
// stays as it is (-1000.00 stays -1000.00); -0.005 gives 0, -0.015 gives
// -0.01, 0.005 gives 0.01.
Money RoundedHalfUp(Money value);

}  // namespace kelmo
