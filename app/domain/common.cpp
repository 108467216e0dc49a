// Text, number and date helpers of the unit Common.
#include "common.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <charconv>
#include <cstdint>

#include "system/account.h"
#include "system/workstation.h"

namespace kelmo {

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString()) {}

// Characters are compared by UTF-16 code unit, so only codes 0 to 32 count as blanks. Text made
// only of them returns empty before the second loop.
QString TrimText(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first).unicode() < 33) ++first;
  if (first == last) return {};
  while (last > first && text.at(last - 1).unicode() < 33) --last;
  return text.mid(first, last - first);
}

QString MoneyStr(Money value) {
  // Amount units are ten-thousandths, so dividing by 100 gives kopecks. -0.004 is -40 units, which
  // rounds to 0 kopecks; zero kopecks carries no sign, so the text is "0.00".
  const std::int64_t kopecks = DivideRoundHalfEven(value.units(), 100);
  const std::int64_t magnitude = kopecks < 0 ? -kopecks : kopecks;
  return QStringLiteral("%1%2.%3")
      .arg(kopecks < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 100)
      .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString CurrencyText(Money value) {
  const QString plain = MoneyStr(value);
  const bool negative = plain.startsWith(QLatin1Char('-'));
  // Only the whole digits are taken, between the sign and the point of MoneyStr's text.
  const QString digits =
      plain.mid(negative ? 1 : 0, plain.indexOf(QLatin1Char('.')) - (negative ? 1 : 0));
  QString grouped;
  for (qsizetype i = 0; i < digits.size(); ++i) {
    // A blank goes before every digit that has a multiple of three digits after it. For "59420",
    // at i = 2 three digits remain, which gives "59 420".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += QLatin1Char(' ');
    grouped += digits[i];
  }
  return (negative ? QStringLiteral("-") : QString()) + grouped +
         plain.mid(plain.indexOf(QLatin1Char('.'))) + QStringLiteral(" р.");
}

void AppendMoneyText(std::string& out, Money value) {
  const std::int64_t u = value.units();
  // The magnitude in unsigned arithmetic, which also holds the smallest amount's.
  const std::uint64_t a = u < 0 ? 0 - static_cast<std::uint64_t>(u) : static_cast<std::uint64_t>(u);
  if (u < 0) out += '-';
  // Twenty-four characters hold the twenty digits of the largest 64-bit unsigned value.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, a / 10000).ptr;
  out.append(digits, end);
  std::uint64_t frac = a % 10000;
  if (frac == 0) return;
  // The fraction's four places without the zeros that end it.
  char places[4] = {static_cast<char>('0' + frac / 1000), static_cast<char>('0' + frac / 100 % 10),
                    static_cast<char>('0' + frac / 10 % 10), static_cast<char>('0' + frac % 10)};
  int count = 4;
  while (places[count - 1] == '0') --count;
  out += '.';
  out.append(places, static_cast<size_t>(count));
}

QString MoneyText(Money value) {
  std::string text;
  AppendMoneyText(text, value);
  // The text holds only digits, "-" and ".", so Latin-1 reads it unchanged.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString MonthName(int month) {
  static const char* const kNames[] = {"январь",   "февраль", "март",   "апрель",
                                       "май",      "июнь",    "июль",   "август",
                                       "сентябрь", "октябрь", "ноябрь", "декабрь"};
  // The names are UTF-8 literals and need fromUtf8.
  return month >= 1 && month <= 12 ? QString::fromUtf8(kNames[month - 1]) : QString();
}

Money RoundToKopecks(Money value) {
  return value.RoundToKopecks();
}

QString ReverseStr(const QString& text) {
  QString trimmed = TrimText(text);
  std::reverse(trimmed.begin(), trimmed.end());
  return trimmed;
}

QString TextBetween(const QString& startMarker, const QString& endMarker, const QString& text,
                    bool fromEnd) {
  if (!fromEnd) {
    if (startMarker.isEmpty()) return {};
    const qsizetype p = text.indexOf(startMarker);
    if (p < 0) return {};
    const QString rest = text.mid(p + startMarker.size());
    const qsizetype q = rest.indexOf(endMarker);
    // QString::indexOf on an empty marker returns 0, so an empty end marker gives "" here.
    if (q >= 0) return rest.left(q);
    // Without an end marker, the rest loses its last character.
    return rest.left(rest.size() - 1);
  }
  const QString a = TrimText(startMarker);
  const QString b = TrimText(endMarker);
  const QString s = TrimText(text);
  if (a.isEmpty()) return {};
  const qsizetype p = s.lastIndexOf(a);
  if (p < 0) return {};
  const QString rest = s.mid(p + a.size());
  // With fromEnd, an empty end marker keeps the whole rest.
  const qsizetype q = b.isEmpty() ? -1 : rest.lastIndexOf(b);
  return q >= 0 ? rest.left(q) : rest;
}

QString CleanOpenCommand(const QString& command) {
  QString result = command;
  // A command such as "/usr/bin/xdg-open %f" is cut to "/usr/bin/xdg-open ", then the end loop
  // drops the blank.
  if (const qsizetype percent = result.indexOf(QLatin1Char('%')); percent >= 0)
    result.truncate(percent);
  if (result.startsWith(QLatin1Char('"'))) result.remove(0, 1);
  if (result.endsWith(QLatin1Char('"'))) result.chop(1);
  while (!result.isEmpty() &&
         (result.back() == QLatin1Char(' ') || result.back() == QLatin1Char('"')))
    result.chop(1);
  return result;
}

QString ProgramForExtension(const QString& extension) {
  return CleanOpenCommand(RegisteredOpenCommand(extension));
}

int CodeKind(const QString& code) {
  const QString c = TrimText(code);
  QChar digit;
  int offset = 0;
  // "1234567" gives 1. A code of fourteen characters whose twelfth is '3' gives 5. Lengths 8 to 11
  // give 0 without looking at any character.
  if (c.size() == 7) {
    digit = c.at(0);
  } else if (c.size() > 11) {
    digit = c.at(11);
    offset = 2;
  } else {
    return 0;
  }
  if (!IsDigitChar(digit)) throw ConversionError(QString(digit));
  return digit.digitValue() + offset;
}

QString VersionText(const QString& fourPartVersion) {
  const QStringList parts = fourPartVersion.split(QLatin1Char('.'));
  return parts.mid(0, 3).join(QLatin1Char('.'));
}

QString ProgramVersionText() {
  // KELMO_VERSION is the compile-time macro of the project's version.
  return VersionText(QStringLiteral(KELMO_VERSION));
}

QString FileVersionText(const QString& path) {
  const QString exe = QCoreApplication::applicationFilePath();
  if (path.isEmpty() || exe.isEmpty()) return {};
  // canonicalFilePath is empty for a file that does not exist, so such a path never matches the
  // executable's path.
  if (QFileInfo(path).canonicalFilePath() != QFileInfo(exe).canonicalFilePath()) return {};
  return ProgramVersionText();
}

QDateTime ExeFileDate() {
  return QFileInfo(QCoreApplication::applicationFilePath()).lastModified();
}

QDate EndOfMonth(const QDate& date) {
  // February's entry is corrected for leap years below; an invalid date gives a null date.
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!date.isValid()) return {};
  int days = kMonthDays[date.month() - 1];
  if (date.month() == 2 && QDate::isLeapYear(date.year())) days = 29;
  return QDate(date.year(), date.month(), days);
}

QString DigitsOnly(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text)
    if (IsDigitChar(c)) result.append(c);
  return result;
}

void CopyText(const QString& text, QString& variable) {
  variable = text;
}

// Only ASCII digits count; other Unicode digits fail, so DigitsOnly and CodeKind drop or refuse
// them.
bool IsDigitChar(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

QString ShortDateText(const QDate& date) {
  // The format is explicit, so the locale does not change the text.
  return date.toString(QStringLiteral("dd.MM.yyyy"));
}

bool IsOMSDomain(const AccountSource& source) {
  QString name;
  QString domain;
  // Fifty is the size passed to TokenAccount for both the name and the domain; when it fails, the
  // answer is false.
  int nameSize = 50;
  int domainSize = 50;
  if (!TokenAccount(source, name, nameSize, domain, domainSize)) return false;
  return TrimText(domain).toUpper() == QLatin1String("OMS");
}

}  // namespace kelmo
