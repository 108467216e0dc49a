// The shared pieces of register rows (see register_rows.h).
#include "register_rows.h"

#include <QStringList>

#include "document_header.h"
#include "domain/case_data.h"
#include "domain/common.h"
#include "firebird/fb_query.h"

namespace kelmo {

bool CountedSocium(const QString& socium) {
  static const QStringList kCounted = {
      QStringLiteral("00"), QStringLiteral("05"), QStringLiteral("06"), QStringLiteral("07"),
      QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10")};
  // The status is trimmed before the lookup, so " 05 " counts. The list is a static built on the
  // first call.
  return kCounted.contains(TrimText(socium));
}

void ProfileSums::Add(const FbQuery& row) {
  // Reads the five columns by name and converts the costs through Money::OfField before summing.
  Add(row.FieldByName(QStringLiteral("KD")).toLongLong(),
      row.FieldByName(QStringLiteral("KDOMS")).toLongLong(),
      Money::OfField(row.FieldByName(QStringLiteral("OCNCOST"))),
      Money::OfField(row.FieldByName(QStringLiteral("DOPCOST"))),
      row.FieldByName(QStringLiteral("SOCIUM")).toString());
}

void ProfileSums::Add(qint64 kd, qint64 kdOms, Money ocnCost, Money dopCost,
                      const QString& socium) {
  Kd += kd;
  KdOms += kdOms;
  OcnCost += ocnCost;
  DopCost += dopCost;
  // Every added row counts as one case; only the listed social statuses also raise SociumCount.
  ++CaseCount;
  if (CountedSocium(socium)) ++SociumCount;
}

void ProfileSums::Add(const ProfileSums& other) {
  Kd += other.Kd;
  KdOms += other.KdOms;
  OcnCost += other.OcnCost;
  DopCost += other.DopCost;
  CaseCount += other.CaseCount;
  SociumCount += other.SociumCount;
}

QString RegisterPatientName(const QString& family, const QString& name, const QString& father) {
  // The surname is cut to 15 characters before trimming, so leading blanks use up part of the 15.
  // The name and patronymic are trimmed first, then cut to one letter. An empty name still yields
  // its dot.
  return TrimText(family.left(15)) + QLatin1Char(' ') + TrimText(name).left(1) + QLatin1Char('.') +
         TrimText(father).left(1) + QLatin1Char('.');
}

ConcomitantTexts ConcomitantDiagnosis(const QString& diagnosis, const QString& standard,
                                      const QString& stageMask) {
  const QString accomp = TrimText(diagnosis);
  const QString mes = TrimText(standard);
  const QString stage = StageMaskText(stageMask);
  // A standard of "0" counts as absent, as does an empty stage text.
  if (accomp.isEmpty() || mes.isEmpty() || mes == QLatin1String("0") || stage.isEmpty()) return {};
  return {accomp, mes + stage};
}

namespace {

// A byte that starts a character (not a continuation of one).
bool StartsCharacter(char byte) {
  // UTF-8 continuation bytes have the top bits 10; every other byte begins a character.
  return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

}  // namespace

std::string_view TrimmedUtf8(std::string_view text) {
  // The characters below 33 are single bytes; no byte of a longer character
  // is below 128.
  size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) < 33) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) < 33) --last;
  return text.substr(first, last - first);
}

std::string_view LeftUtf8(std::string_view text, size_t count) {
  size_t end = 0;
  // The loop stops at the start byte of character number `count`, counted from 0. For "абв" with
  // count 2 it stops at byte 4, keeping two characters. A count of 0 gives an empty view, and a
  // count past the end gives the whole text.
  for (size_t seen = 0; end < text.size(); ++end)
    if (StartsCharacter(text[end]) && seen++ == count) break;
  return text.substr(0, end);
}

size_t Utf8Length(std::string_view text) {
  size_t count = 0;
  for (const char byte : text) count += StartsCharacter(byte) ? 1 : 0;
  return count;
}

void AppendRegisterPatientName(std::string& out, std::string_view family, std::string_view name,
                               std::string_view father) {
  // Same order as RegisterPatientName: the surname is cut then trimmed, while the name and
  // patronymic are trimmed then cut.
  out += TrimmedUtf8(LeftUtf8(family, 15));
  out += ' ';
  out += LeftUtf8(TrimmedUtf8(name), 1);
  out += '.';
  out += LeftUtf8(TrimmedUtf8(father), 1);
  out += '.';
}

}  // namespace kelmo
