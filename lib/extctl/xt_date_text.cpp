// Date texts of the date edit and the calendars.
#include "xt_date_text.h"

#include <QLocale>

#include "xt_date_utils.h"
#include "xt_errors.h"

namespace XtDateText {

namespace {

// Names begin with a capital, as the system's names do ("Март", "Пн", where
// the locale data has "март", "пн").
QString Capitalised(QString name) {
  // Only the first character is raised; an empty name is returned as is.
  if (!name.isEmpty()) name[0] = name[0].toUpper();
  return name;
}

// Returns defaultValue when CollectMaskPart fails and blankValue when the part is empty. A
// one-letter part is read as a number and a longer part as a month name; either gives -1 when
// unreadable. For example, "мар" in an MMM part gives 3.
int MaskPartValue(const QString& format, const QString& text, QChar letter, int count,
                  int blankValue, int defaultValue) {
  QString collected;
  if (!kelmo::xt::CollectMaskPart(format, text, letter, count, collected)) return defaultValue;
  if (collected.isEmpty()) return blankValue;
  if (count < 2) {
    bool ok = false;
    const int v = collected.toInt(&ok);
    return ok ? v : -1;
  }
  const int month = MonthByName(collected, collected.size());
  return month == 0 ? -1 : month;
}

// The date texts here always use "." and the day-month-year order of the
// fixed short date format, whatever the system locale says.
kelmo::xt::DateLocale FixedLocale(int currentYear) {
  // The kelmo helpers get this fixed locale instead of the system's.
  kelmo::xt::DateLocale locale;
  locale.shortDateFormat = QString::fromLatin1(kShortDateFormat);
  locale.dateSeparator = kDateSeparator;
  locale.currentYear = currentYear;
  return locale;
}

bool ParseDateParts(const QString& text, const QString& format, int& year, int& month, int& day,
                    int currentYear) {
  int pos = 1;
  return kelmo::xt::ParseDateParts(text, format, pos, year, month, day, FixedLocale(currentYear));
}

}  // namespace

bool IsNoDate(const QDate& date) {
  // Null and invalid dates count as empty, and so does the 30.12.1899 zero date; FormatDate writes
  // "" for all of them.
  return !date.isValid() || date == QDate(1899, 12, 30);
}

bool IsValidDateParts(int year, int month, int day) {
  return kelmo::xt::IsValidDateParts(year, month, day);
}

bool IsValidDateValue(const QDate& date) {
  return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

bool UsesFourDigitYear() {
  return QString::fromLatin1(kShortDateFormat).toUpper().contains(QLatin1String("YYYY"));
}

int WidenYear(int year, int currentYear) {
  return kelmo::xt::WidenYear(year, currentYear);
}

TDateOrder DateOrderOf(const QString& format) {
  // DayMonthYear falls out of the switch, so it returns doDMY.
  switch (kelmo::xt::DateOrderOf(format)) {
    case kelmo::xt::DateOrder::MonthDayYear:
      return TDateOrder::doMDY;
    case kelmo::xt::DateOrder::YearMonthDay:
      return TDateOrder::doYMD;
    case kelmo::xt::DateOrder::DayMonthYear:
      break;
  }
  return TDateOrder::doDMY;
}

QString DefaultDateFormat(bool fourDigitYear) {
  return kelmo::xt::DefaultDateFormat(fourDigitYear, FixedLocale(0));
}

QString DefaultDateMask(QChar blank, bool fourDigitYear) {
  return kelmo::xt::DefaultDateMask(blank, fourDigitYear, FixedLocale(0));
}

// Converts a mask to QLineEdit notation: "!99/99/9999;1;_" becomes "00.00.0000;_". "!" is dropped,
// "9" becomes Qt's optional digit "0" and "/" becomes ".". Only the blank's first character is
// kept, or a space if there is none.
QString QtInputMask(const QString& mask) {
  const QString body = mask.section(QLatin1Char(';'), 0, 0);
  const QString blank = mask.section(QLatin1Char(';'), 2);
  QString qt;
  for (QChar c : body) {
    if (c == QLatin1Char('!')) continue;  // Qt keeps leading blanks anyway
    if (c == QLatin1Char('9'))
      qt += QLatin1Char('0');  // an optional digit
    else if (c == QLatin1Char('/'))
      qt += kDateSeparator;
    else
      qt += c;
  }
  return qt + QLatin1Char(';') + (blank.isEmpty() ? QStringLiteral(" ") : blank.left(1));
}

QLocale NameLocale() {
  return QLocale(QLocale::Russian, QLocale::Russia);
}

QString ShortDayName(int weekday) {
  return Capitalised(NameLocale().dayName(weekday, QLocale::ShortFormat));
}

// Checks months 1 to 12 in order against both the format and the standalone long names. An
// ambiguous prefix therefore gives the lowest month: "м" matches март (3) before май (5).
int MonthByName(const QString& text, int length) {
  const QLocale locale = NameLocale();
  const QString prefix = text.left(length);
  for (int m = 1; m <= 12; ++m) {
    for (const QString& name : {locale.monthName(m, QLocale::LongFormat),
                                locale.standaloneMonthName(m, QLocale::LongFormat)}) {
      if (!name.isEmpty() && name.left(length).compare(prefix, Qt::CaseInsensitive) == 0) return m;
    }
  }
  return 0;
}

// Text is read in this order: the month by name (MMM), else by number, then the day (1 if the
// format has none) and the year (the current year if the format has none). Only if those parts
// fail does it parse the text as separated numbers. On failure it returns false and date is left
// unchanged.
bool TryTextToDate(const QString& format, const QString& text, QDate& date, int currentYear) {
  if (text.isEmpty()) {
    date = QDate();
    return true;
  }
  // MaskPartValue returns 0 only when the MMM part cannot be collected, so the numeric reading is
  // tried just then.
  int month = MaskPartValue(format, text, QLatin1Char('M'), 3, -1, 0);
  if (month == 0) month = MaskPartValue(format, text, QLatin1Char('M'), 1, -1, 0);
  int day = MaskPartValue(format, text, QLatin1Char('D'), 1, -1, 1);
  int year = MaskPartValue(format, text, QLatin1Char('Y'), 1, -1, currentYear);
  // A blank or unreadable year (-1) stays invalid: widening it would turn an
  // unfinished date such as "05.03.    " into 05.03.1999.
  if (year >= 0) year = WidenYear(year, currentYear);
  if (!IsValidDateParts(year, month, day) &&
      !ParseDateParts(text, format, year, month, day, currentYear))
    return false;
  date = QDate(year, month, day);
  // The final QDate still rejects parts such as 31.02 if the separated-number parse accepted them.
  return date.isValid();
}

QDate TextToDateWithFormat(const QString& format, const QString& text) {
  QDate date;
  if (!TryTextToDate(format, text, date))
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
  return date;
}

QDate TextToDateOrDefault(const QString& format, const QString& text, const QDate& fallback) {
  QDate date;
  return TryTextToDate(format, text, date) ? date : fallback;
}

// Reads the format in runs of letters, ignoring case. One D gives an unpadded day and two or more
// a padded one. MMMM gives the capitalised standalone name, MMM the short one, and M or MM a
// number. Up to two Y give the last two digits, more give four. "/" becomes "." and other
// characters are copied from the original. Example: "DD/MM/YY" of 2024-03-05 gives "05.03.24".
QString FormatDate(const QString& format, const QDate& date) {
  if (IsNoDate(date)) return QString();
  QString out;
  const QString upper = format.toUpper();
  int i = 0;
  auto run = [&](QChar c) {
    int n = 0;
    while (i + n < upper.size() && upper[i + n] == c) ++n;
    return n;
  };
  while (i < upper.size()) {
    const QChar c = upper[i];
    if (c == QLatin1Char('D')) {
      const int n = run(c);
      out += n >= 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))
                    : QString::number(date.day());
      i += n;
    } else if (c == QLatin1Char('M')) {
      const int n = run(c);
      if (n >= 4)
        out += Capitalised(NameLocale().standaloneMonthName(date.month(), QLocale::LongFormat));
      else if (n == 3)
        out += NameLocale().standaloneMonthName(date.month(), QLocale::ShortFormat);
      else
        out += n == 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                      : QString::number(date.month());
      i += n;
    } else if (c == QLatin1Char('Y')) {
      const int n = run(c);
      out += n <= 2 ? QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'))
                    : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
      i += n;
    } else if (c == QLatin1Char('/')) {
      out += kDateSeparator;
      ++i;
    } else {
      out += format[i];
      ++i;
    }
  }
  return out;
}

}  // namespace XtDateText
