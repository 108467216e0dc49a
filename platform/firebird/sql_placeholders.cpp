// Named parameters to positional marks, literals and comments passed over.
#include "sql_placeholders.h"

#include <QRegularExpression>

namespace kelmo {
namespace {

// Only ASCII letters and the underscore start a name, so a colon before a digit, another colon or
// a non-ASCII letter stays plain text.
bool NameStart(QChar c) {
  return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}

bool NamePart(QChar c) {
  return NameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// The index just past a quoted run that opens at `from` with `quote` (a
// doubled quote stays inside).
qsizetype PastQuoted(const QString& sql, qsizetype from, QChar quote) {
  // Scanning starts after the opening quote; a doubled quote, as in 'it''s', skips both characters
  // and the run goes on.
  qsizetype i = from + 1;
  while (i < sql.size()) {
    if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  // An unclosed quote runs to the end of the text.
  return sql.size();
}

// A statement whose body is PSQL: there ":name" is one of its own variables.
bool HoldsPsqlBody(const QString& sql) {
  static const QRegularExpression kBody(
      QStringLiteral("^\\s*(execute\\s+block|create|alter|recreate)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  return kBody.match(sql).hasMatch();
}

}  // namespace

PositionalSql ToPositional(const QString& sql) {
  PositionalSql result;
  // A PSQL body goes through unchanged and yields no names.
  if (HoldsPsqlBody(sql)) {
    result.Text = sql;
    return result;
  }
  result.Text.reserve(sql.size());
  qsizetype i = 0;
  while (i < sql.size()) {
    const QChar c = sql[i];
    qsizetype end = i + 1;
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      end = PastQuoted(sql, i, c);
    } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('-')) {
      // A "--" comment is copied up to the newline, and the newline then goes through the ordinary
      // branch.
      end = sql.indexOf(QLatin1Char('\n'), i);
      if (end < 0) end = sql.size();
    } else if (c == QLatin1Char('/') && i + 1 < sql.size() && sql[i + 1] == QLatin1Char('*')) {
      end = sql.indexOf(QStringLiteral("*/"), i + 2);
      // An unclosed block comment runs to the end of the text.
      end = end < 0 ? sql.size() : end + 2;
    } else if (c == QLatin1Char(':') && i + 1 < sql.size() && NameStart(sql[i + 1])) {
      // For example, ":RepN," records "repn", emits "?", and scanning resumes at ",".
      end = i + 2;
      while (end < sql.size() && NamePart(sql[end])) ++end;
      result.Names.append(sql.mid(i + 1, end - i - 1).toLower());
      result.Text += QLatin1Char('?');
      i = end;
      continue;
    }
    // Literals, comments and every other character are copied unchanged.
    result.Text += QStringView(sql).mid(i, end - i);
    i = end;
  }
  return result;
}

QStringList ParameterNames(const QString& sql) {
  QStringList names;
  // A name used twice keeps only its first place.
  for (const QString& name : ToPositional(sql).Names)
    if (!names.contains(name)) names.append(name);
  return names;
}

}  // namespace kelmo
