// The element-value reader of the XML loading.
#include "xml_tags.h"

#include <QStringList>
#include <cmath>

#include "domain/xml_dates.h"

namespace kelmo {

// Strips every code unit up to U+0020 from both ends, which covers control characters as well as
// blanks; for example "\t 12 \n" gives "12", and text that is all blanks gives an empty string.
QString TrimmedXml(const QString& text) {
  qsizetype b = 0;
  qsizetype e = text.size();
  while (b < e && text[b].unicode() <= u' ') ++b;
  while (e > b && text[e - 1].unicode() <= u' ') --e;
  return text.mid(b, e - b);
}

// Gives the text to use for a missing element by the caller's key. An unknown key, including an
// empty one, gives a null QVariant, which Int reads as 0 and Text reads as an empty string. For
// example, Int with the key "RSLT" on a missing element returns 104.
QVariant TagDefault(const QString& key) {
  static const std::pair<const char*, const char*> kDefaults[] = {
      {"RSLT", "104"}, {"ISHOD", "102"}, {"SPEC_CODE", "null"}, {"NOVOR", "0"}};
  for (const auto& [k, v] : kDefaults)
    if (key == QLatin1String(k)) return QString::fromLatin1(v);
  return {};
}

// Returns the first child of that name. When there is none, it throws XmlValueError naming both
// the element and its parent.
const XmlNode& RequiredChild(const XmlNode& parent, const char* name) {
  const XmlNode* node = parent.First(name);
  if (node == nullptr)
    throw XmlValueError(
        ("Нет обязательного элемента " + QString::fromLatin1(name) + " в " + parent.Name)
            .toStdString());
  return *node;
}

// Takes the column list between the first '(' and the last ')' and appends a values clause of
// named parameters, one per column. For example, "insert into T(A, B)" becomes "insert into T(A,
// B)\rvalues(:A, :B)".
QString InsertWithValues(const QString& insert) {
  const qsizetype open = insert.indexOf(QLatin1Char('('));
  const qsizetype close = insert.lastIndexOf(QLatin1Char(')'));
  QStringList marks;
  for (const QString& column : insert.mid(open + 1, close - open - 1).split(QLatin1Char(',')))
    marks << QLatin1Char(':') + column.trimmed();
  return insert + QStringLiteral("\rvalues(") + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The text is trimmed before it is read, but the error quotes the untrimmed text; " 7 " gives 7,
// while "7.0" throws.
int XmlInteger(const QString& text) {
  bool ok = false;
  const int value = TrimmedXml(text).toInt(&ok);
  if (!ok) throw XmlValueError(("'" + text + "' is not a valid integer value").toStdString());
  return value;
}

// Every comma becomes a point, so "12,50" reads as 12.5, while "1,234,5" gets two points and
// throws.
double XmlDecimal(const QString& text) {
  QString t = TrimmedXml(text);
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double value = t.toDouble(&ok);
  // "nan" and "inf" read as numbers, and a text too large for a double
  // reads as infinity: none of them is an amount.
  if (!ok || !std::isfinite(value))
    throw XmlValueError(("'" + text + "' is not a valid floating point value").toStdString());
  return value;
}

// The text is trimmed and converted by ConvertXmlDate, then parsed as dd.MM.yyyy; a result that is
// no valid date throws XmlValueError.
QDate XmlDate(const QString& text) {
  const QString converted = ConvertXmlDate(TrimmedXml(text));
  const QDate date = QDate::fromString(converted, QStringLiteral("dd.MM.yyyy"));
  if (!date.isValid()) throw XmlValueError(("'" + text + "' is not a valid date").toStdString());
  return date;
}

// A missing element and one whose text is blank both give an empty string, so the readers below
// treat the two cases alike.
QString TagReader::Found(const XmlNode& parent, const char* name) const {
  const XmlNode* node = parent.First(name);
  return node == nullptr ? QString() : TrimmedXml(node->FullText());
}

// Writes two lines per tag, its name and then its value, and only when a log function is set.
void TagReader::Logged(const char* name, const QString& value) const {
  if (!log_) return;
  log_(QStringLiteral("Чтение тэга: ") + QString::fromLatin1(name));
  log_(QStringLiteral("  Значение: ") + value);
}

// A missing or blank element takes the default of defaultKey; that default still goes through
// XmlInteger, and it is not logged.
int TagReader::Int(const XmlNode& parent, const char* name, const QString& defaultKey) const {
  const QString text = Found(parent, name);
  if (text.isEmpty()) {
    const QVariant d = TagDefault(defaultKey);
    return d.isNull() ? 0 : XmlInteger(d.toString());
  }
  const int value = XmlInteger(text);
  Logged(name, QString::number(value));
  return value;
}

QString TagReader::Text(const XmlNode& parent, const char* name, const QString& defaultKey) const {
  const QString text = Found(parent, name);
  if (text.isEmpty()) {
    const QVariant d = TagDefault(defaultKey);
    return d.isNull() ? QString() : d.toString();
  }
  Logged(name, text);
  return text;
}

// Unlike Int, a missing element gives a null QVariant rather than 0, so the caller can tell the
// two apart.
QVariant TagReader::IntOrNull(const XmlNode& parent, const char* name) const {
  const QString text = Found(parent, name);
  if (text.isEmpty()) return {};
  const int value = XmlInteger(text);
  Logged(name, QString::number(value));
  return value;
}

// nullWhenMissing chooses between a null QVariant and 0.0 for a missing element; a present value
// must pass XmlDecimal.
QVariant TagReader::Num(const XmlNode& parent, const char* name, bool nullWhenMissing) const {
  const QString text = Found(parent, name);
  if (text.isEmpty()) return nullWhenMissing ? QVariant() : QVariant(0.0);
  const double value = XmlDecimal(text);
  Logged(name, QString::number(value));
  return value;
}

// Returns the converted text without checking that it is a date, unlike XmlDate; a missing element
// gives null.
QVariant TagReader::DateText(const XmlNode& parent, const char* name) const {
  const QString text = Found(parent, name);
  if (text.isEmpty()) return {};
  const QString converted = ConvertXmlDate(text);
  Logged(name, converted);
  return converted;
}

// Reads an element the caller already holds rather than looking a child up, and logs it only when
// its text is not empty.
QString TagReader::TextOf(const XmlNode& element) const {
  const QString text = TrimmedXml(element.FullText());
  if (!text.isEmpty() && log_) {
    log_(QStringLiteral("Чтение тэга: ") + element.Name);
    log_(QStringLiteral("  Значение: ") + text);
  }
  return text;
}

}  // namespace kelmo
