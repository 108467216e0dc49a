// Fuzzes the texts the database layer reads itself: a decimal text bound to
// a NUMERIC parameter, and a statement's named parameters. A decimal that
// parses writes itself back to the same value; the positional text holds
// one "?" more than the original for every name taken out.
#include <QString>
#include <cstdint>

#include "firebird/fb_decimal.h"
#include "firebird/sql_placeholders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  if (const auto decimal = kelmo::FbDecimal::Parse(text)) {
    const auto again = kelmo::FbDecimal::Parse(decimal->ToString());
    if (!again || again->Rescaled(decimal->Scale) != decimal->Value) __builtin_trap();
    (void)decimal->ToDouble();
    (void)decimal->Rounded();
  }
  const kelmo::PositionalSql positional = kelmo::ToPositional(text);
  if (positional.Text.count(QLatin1Char('?')) !=
      text.count(QLatin1Char('?')) + positional.Names.size())
    __builtin_trap();
  return 0;
}
