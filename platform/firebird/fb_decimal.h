// An exact NUMERIC or DECIMAL value as the engine stores it: an integer and
// the number of its decimals. A field of such a column reads as a QVariant
// holding an FbDecimal, so that an amount reaches its reader without passing
// through a double or its text; the conversions QVariant offers (toDouble,
// toString, toInt, toLongLong, toBool) are registered for the callers that
// only want a number.
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace kelmo {

struct FbDecimal {
  std::int64_t Value = 0;
  int Scale = 0;  // decimals, 0..18

  // The exact text without trailing zeros: "12.5", "100000", "-0.05", "0".
  QString ToString() const;
  // The nearest double (only for callers that want a number, not an amount).
  double ToDouble() const;
  // The nearest integer, halves away from zero.
  std::int64_t Rounded() const;
  // The value with `scale` decimals: exact when it grows; rounded halves
  // away from zero when it shrinks. Nothing when the result does not fit.
  std::optional<std::int64_t> Rescaled(int scale) const;

  // A plain decimal text: optional sign, digits, at most one "." or ",",
  // surrounding blanks; no exponent. Nothing for anything else or for a
  // value beyond 18 digits.
  static std::optional<FbDecimal> Parse(const QString& text);

  friend bool operator==(const FbDecimal& a, const FbDecimal& b) {
    return a.Value == b.Value && a.Scale == b.Scale;
  }
};

// The decimal a field holds: an FbDecimal, an integer, or a plain decimal
// text. Nothing for a null, a double (it is not exact) or other text.
std::optional<FbDecimal> ExactDecimalOf(const QVariant& value);

// Registers FbDecimal's QVariant conversions; the database layer calls it
// before the first row is read. Safe to call more than once.
void RegisterFbDecimal();

}  // namespace kelmo
