// Case-data helpers (see case_data.h).
#include "case_data.h"

#include <filesystem>
#include <set>

#include "common.h"
#include "date_arithmetic.h"
#include "institution_fixes.h"

namespace kelmo {

namespace {

// Throws ConversionError when the text is not a whole number, so a malformed number in a list item
// or a stage mask stops the check rather than reading as 0.
int ToInt(const QString& text) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) throw ConversionError(text);
  return v;
}

// True only for exactly `count` ASCII digits: IsDigits("05", 1) is false, and only an empty text
// passes for count 0.
bool IsDigits(const QString& s, int count) {
  if (s.size() != count) return false;
  for (QChar c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// The letter and a two-digit number: ('F', 5) gives "F05".
QString Category(QChar letter, int number) {
  return QString(letter) + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// C itself and its subcodes C.d, C.0d, C.dd.
bool CoversFully(const QString& code, const QString& c) {
  if (code == c) return true;
  if (!code.startsWith(c + '.')) return false;
  const QString rest = code.mid(c.size() + 1);
  // One or two digits after the dot, so "F10" covers "F10.1" and "F10.12" but not "F10.123" or
  // "F10.1a".
  return IsDigits(rest, 1) || IsDigits(rest, 2);
}

// True when the code is category from..to of the letter or one of its subcodes: ('F', 10, 19)
// takes "F15.3"; from > to takes nothing.
bool InCategoryRange(const QString& code, QChar letter, int from, int to) {
  if (code.isEmpty() || code[0] != letter) return false;
  for (int k = from; k <= to; ++k)
    if (CoversFully(code, Category(letter, k))) return true;
  return false;
}

// An empty text is found in no text, as the checks count a part (a blank
// code is in no list), where QString::contains finds it everywhere.
bool Holds(const QString& text, const QString& part) {
  return !part.isEmpty() && text.contains(part);
}

// The form of the item is chosen by its length and the positions of '.' and '-', counted from 1 as
// `at` does. For example, "F10-F19" (n 7, '-' at 4) takes any code in categories F10 through F19.
bool ItemMatches(const QString& code, const QString& item) {
  const int n = item.size();
  auto at = [&](int pos) { return pos <= n ? item[pos - 1] : QChar(); };
  auto num = [&](int pos, int len) { return ToInt(item.mid(pos - 1, len)); };
  if (n == 3) return CoversFully(code, item);
  if (n == 4 && at(4) == '.') return code == item || CoversFully(code, item.left(3));
  if (n == 5 && at(4) == '.')
    return code == item || (code.startsWith(item) && IsDigits(code.mid(5), 1));
  if ((n == 6 || n == 7) && at(4) == '.') return code == item;
  if (n == 7 && at(4) == '-') {
    if (at(1) != at(5)) return false;
    return InCategoryRange(code, at(1), num(2, 2), num(6, 2));
  }
  // "F10.1-F19": F10.1 itself, F19 exactly, any one-digit F10 subcode, and categories F11 through
  // F19 fully.
  if (n == 9 && at(4) == '.' && at(6) == '-') {
    if (code == item.left(5) || code == item.mid(6, 3)) return true;
    if (code.startsWith(item.left(4)) && IsDigits(code.mid(4), 1)) return true;
    return InCategoryRange(code, at(1), num(2, 2) + 1, num(8, 2));
  }
  // "F10-F19.3": F10 and its subcodes, F19.3, F19.d for d up to 3, and categories F11 through F19
  // by InCategoryRange.
  if (n == 9 && at(4) == '-' && at(8) == '.') {
    if (code == item.left(3) || code == item.mid(4, 5)) return true;
    const int lastDigit = num(9, 1);
    if (code.startsWith(item.mid(4, 5)) && IsDigits(code.mid(9), 1) &&
        code.mid(9).toInt() <= lastDigit)
      return true;
    if (CoversFully(code, item.left(3))) return true;
    return InCategoryRange(code, at(1), num(2, 2) + 1, num(6, 2));
  }
  if (n == 11 && at(4) == '.' && at(10) == '.' && at(6) == '-') {
    // Within one category, "F10.1-F10.3" takes F10.1 through F10.3 and each of them followed by
    // one more digit.
    if (item.left(3) == item.mid(6, 3)) {
      const int from = num(5, 1), to = num(11, 1);
      for (int k = from; k <= to; ++k) {
        const QString sub = item.left(4) + QString::number(k);
        if (code == sub || (code.startsWith(sub) && IsDigits(code.mid(sub.size()), 1))) return true;
      }
    }
    if (Holds(code, item.left(5)) || Holds(item.mid(6, 3), code)) return true;
    if (code.startsWith(item.left(5)) && IsDigits(code.mid(5), 1)) return true;
    const QChar letter = at(1);
    const int from = num(2, 2), to = num(8, 2);
    for (int k = from; k <= to; ++k) {
      const QString c = Category(letter, k);
      if (code == c) return true;
      const QString rest = code.mid(c.size() + 1);
      if (code.startsWith(c + '.') &&
          (IsDigits(rest, 2) || (rest.size() == 2 && rest[0] == '0' && rest[1].isDigit())))
        return true;
      if (code.size() >= 5 && code.left(4) == c + '.' && code[4].isDigit()) return true;
    }
    return false;
  }
  // "F10.01-F10.15" takes the two-digit subcodes 01 through 15, and 1 through 9 also written with
  // one digit ("F10.1").
  if (n == 13 && at(4) == '.' && at(11) == '.' && at(7) == '-' && item.left(3) == item.mid(7, 3)) {
    const int from = num(5, 2), to = num(12, 2);
    for (int k = from; k <= to; ++k) {
      if (code == item.left(4) + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'))) return true;
      if (k < 10 && code == item.left(4) + QString::number(k)) return true;
    }
    return false;
  }
  return false;
}

}  // namespace

// Whole years completed: born 15.06.2000, on 14.06.2020 gives 19 and on 15.06.2020 gives 20. A
// birth after onDate gives 0.
int AgeInYears(const QDate& birth, const QDate& onDate) {
  int years = onDate.year() - birth.year();
  if (onDate.month() < birth.month() ||
      (onDate.month() == birth.month() && onDate.day() < birth.day()))
    --years;
  return years < 0 ? 0 : years;
}

int CountBedDays(int stacType, const QDateTime& admission, const QDateTime& discharge, int lpu,
                 HolidayCalendar& calendar, SpecialDayInstitutions special) {
  // Each date is cut to its whole day: a stay from 10:00 to 09:00 four days
  // later counts four nights.
  int n = DayCountInclusive(admission, discharge) - 1;
  // Stationary type 1 counts plain nights. Other types have each day of the stay adjusted by the
  // institution's calendar.
  if (stacType != 1 && admission.isValid() && discharge.isValid() &&
      admission.date() <= discharge.date()) {
    calendar.OpenExceptions(lpu);
    const bool worksHolidays = calendar.HasWorkedHolidays();
    const QList<QDate> daysOff = calendar.DaysOff();
    // Each day of the stay that is a holiday the institution does not work, or a day off, takes
    // one day away. Each ordered working day gives one back.
    for (QDate d = admission.date(); d <= discharge.date(); d = d.addDays(1)) {
      if (calendar.IsHoliday(d)) {
        if (!worksHolidays || !calendar.IsWorkedHoliday(lpu, d)) --n;
      } else if (daysOff.contains(d)) {
        --n;
      }
      if (IsOrderedWorkingDay(lpu, d, special)) ++n;
    }
    // The final increment adds the last day back in: this branch counts days of the stay rather
    // than nights.
    ++n;
  }
  // Checked after the loop, so equal moments always count 1 and a discharge before admission 0,
  // whatever the calendar says.
  if (admission == discharge) return 1;
  if (admission > discharge) return 0;
  return n < 0 ? 0 : n;
}

// Each date must be "dd.MM.yyyy" (blanks around it allowed) or ConversionError is thrown. The
// first exception for a day decides it, and dayType 1 makes it a working day even if it is a
// holiday.
int CountWorkingDays(const QStringList& dates, const QList<QDate>& holidays,
                     const QList<DayException>& exceptions) {
  int count = 0;
  for (const QString& text : dates) {
    const QDate day = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid()) throw ConversionError(text);
    bool works = !holidays.contains(day);
    for (const DayException& e : exceptions)
      if (e.day == day) {
        works = e.dayType == 1;
        break;
      }
    if (works) ++count;
  }
  return count;
}

// The mask is a number whose bits 1, 2 and 4 stand for stages 1, 2 and 3: "5" gives "(13)". An
// empty mask, 0, or a number above 7 gives an empty text.
QString StageMaskText(const QString& mask) {
  if (mask.isEmpty()) return {};
  static const char* const kTexts[] = {"", "(1)", "(2)", "(12)", "(3)", "(13)", "(23)", "(123)"};
  const int v = ToInt(mask);
  return v >= 1 && v <= 7 ? QString::fromLatin1(kTexts[v]) : QString();
}

bool MkbInList(const QString& rawCode, const QString& rawList) {
  QString list = TrimText(rawList);
  // "F10.0-F19.9" is read as "F10-F19.9".
  if (list.startsWith('F') && list.contains('-') && list.mid(3, 2) == QLatin1String(".0"))
    list.remove(3, 2);
  // The dagger and star marks '+' and '*' are taken out of the code before it is compared.
  QString code = rawCode;
  code.remove('*');
  code.remove('+');
  for (const QString& item : list.split(',')) {
    if (TrimText(item).isEmpty()) continue;
    if (ItemMatches(code, item)) return true;
  }
  return false;
}

// Only periods with an end date count, inclusive at both ends.
bool ProfileLicensedOn(const QDate& date, const QList<LicencePeriod>& licences) {
  for (const LicencePeriod& l : licences)
    if (l.end && l.begin <= date && *l.end >= date) return true;
  return false;
}

// Only Latin a..z and Cyrillic а..я are raised. ё and any other letters stay as they are.
QString UpperCaseCyr(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= 'a' && u <= 'z')
      c = QChar(u - 32);
    else if (u >= 0x0430 && u <= 0x044F)  // а..я, codes 224..255 of code page 1251
      c = QChar(u - 32);
  }
  return out;
}

QString ForbiddenNameChars(const QString& text) {
  QString found;
  // The dot counts when it leads the text or when its first dot is its last character: "name."
  // gives ".", "a.b." gives nothing.
  if (!text.isEmpty() && (text.startsWith('.') || text.indexOf('.') == text.size() - 1))
    found += '.';
  for (QChar c : {QChar(','), QChar(':'), QChar(';'), QChar('_'), QChar('\\')})
    if (text.contains(c)) found += c;
  return found;
}

QString ReplaceAll(const QString& text, const QString& searched, const QString& replacement) {
  // An empty search text changes nothing; QString::replace would put the replacement between every
  // two characters.
  if (searched.isEmpty()) return text;
  QString out = text;
  return out.replace(searched, replacement);
}

// Empties the folder tree depth first without recursion and keeps the root itself. A link to a
// folder is removed as an entry and never followed. Errors are skipped and the result is always
// true.
bool ClearFolderTree(const QString& folder) {
  namespace fs = std::filesystem;
  const fs::path root(folder.toStdString());
  std::vector<fs::path> todo{root};
  std::set<fs::path> cleared;  // folders done, whether or not they could be removed
  std::error_code ec;
  while (!todo.empty()) {
    const fs::path current = todo.back();
    bool descended = false;
    for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path entry = it->path();
      const bool isFolder = it->is_directory(ec) && !it->is_symlink(ec);
      if (isFolder) {
        // A folder already handled is not entered again, so one that could not be removed does not
        // loop forever.
        if (!cleared.count(entry)) {
          todo.push_back(entry);
          descended = true;
        }
      } else {
        fs::remove(entry, ec);
      }
      ec.clear();
    }
    ec.clear();
    // A folder that had subfolders stays on the stack. It is listed again once they are done, then
    // removed.
    if (descended) continue;
    todo.pop_back();
    cleared.insert(current);
    if (current != root) fs::remove(current, ec);
    ec.clear();
  }
  return true;
}

}  // namespace kelmo
