// Script splitting for the schema scripts.
#include "sql_script.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <utility>

#include "database_error.h"

namespace kelmo {
namespace {

// "SET TERM ^" (the old terminator has been cut off already).
bool ReadSetTerm(const QString& statement, QString& newTerminator) {
  // The pattern is anchored at both ends, so it matches only a statement that is SET TERM followed
  // by a single token. For example, "SET TERM ^" sets the terminator to "^".
  static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = setTerm.match(statement);
  if (!match.hasMatch()) return false;
  newTerminator = match.captured(1);
  return true;
}

}  // namespace

QStringList SplitSqlScript(const QString& script) {
  QStringList statements;
  QString terminator = QStringLiteral(";");
  QString current;
  const qsizetype n = script.size();
  qsizetype i = 0;

  // Runs at each terminator and at the end of the text. It trims the gathered text and drops it
  // when blank. A SET TERM becomes a change of terminator rather than a statement, so "SET TERM ^
  // ;" takes effect after its ";".
  auto finish = [&]() {
    const QString statement = current.trimmed();
    current.clear();
    if (statement.isEmpty()) return;
    QString newTerminator;
    if (ReadSetTerm(statement, newTerminator)) {
      terminator = newTerminator;
      return;
    }
    statements.append(statement);
  };

  while (i < n) {
    const QChar c = script.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // A literal or quoted identifier runs to the matching quote; a doubled
      // quote inside it is part of it.
      qsizetype j = i + 1;
      while (j < n) {
        if (script.at(j) == c) {
          if (j + 1 < n && script.at(j + 1) == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // An unclosed quote runs to the end of the script.
      const qsizetype end = j < n ? j + 1 : n;
      current += script.mid(i, end - i);
      i = end;
      continue;
    }
    if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
      while (i < n && script.at(i) != QLatin1Char('\n')) ++i;
      continue;
    }
    if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
      const qsizetype close = script.indexOf(QStringLiteral("*/"), i + 2);
      i = close < 0 ? n : close + 2;
      current += QLatin1Char(' ');
      continue;
    }
    // The whole terminator is compared at each position outside literals and comments. For
    // example, with "^" current, "END^" ends the statement.
    if (script.mid(i, terminator.size()) == terminator) {
      i += terminator.size();
      finish();
      continue;
    }
    current += c;
    ++i;
  }
  // Text after the last terminator becomes a statement as well.
  finish();
  return statements;
}

// The prefix's ";" ends the SET TERM and switches the terminator, so the rest of the text arrives
// as one statement with its comments removed.
QString WithoutSqlComments(const QString& text) {
  // The whole text as one statement: a terminator no text holds.
  return SplitSqlScript(QStringLiteral("SET TERM \x01 ;") + text).join(QLatin1Char(' '));
}

namespace {

// The texts of the *.sql scripts of `folder` in file-name order, and the
// digest of their names and texts.
struct ScriptTexts {
  QList<std::pair<QString, QByteArray>> Texts;
  QByteArray Digest;
};

ScriptTexts ReadScriptTexts(const QDir& dir) {
  ScriptTexts read;
  // Each file adds its name, a NUL byte, its bytes and another NUL byte. The separators keep
  // "a"+"bc" from digesting like "ab"+"c".
  QCryptographicHash digest(QCryptographicHash::Sha1);
  for (const QFileInfo& info :
       dir.entryInfoList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile file(info.filePath());
    // A file that cannot be opened throws, so no partial list or digest is returned.
    if (!file.open(QIODevice::ReadOnly))
      throw DatabaseError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    read.Texts.append({info.fileName(), file.readAll()});
    digest.addData(info.fileName().toUtf8());
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(read.Texts.last().second);
    digest.addData(QByteArrayView("\0", 1));
  }
  read.Digest = digest.result();
  return read;
}

}  // namespace

QString SqlScriptsFingerprint(const QString& folder) {
  return QString::fromLatin1(ReadScriptTexts(QDir(folder)).Digest.toHex());
}

QList<SqlScript> ReadSqlScripts(const QString& folder) {
  static QMutex mutex;
  // Keyed by absolute path. A hit needs an equal digest, so any change to names or texts splits
  // the scripts anew.
  static QHash<QString, std::pair<QByteArray, QList<SqlScript>>> split;
  const QDir dir(folder);
  const ScriptTexts read = ReadScriptTexts(dir);
  const QByteArray& key = read.Digest;
  const QString folderKey = dir.absolutePath();
  {
    const QMutexLocker lock(&mutex);
    const auto it = split.constFind(folderKey);
    if (it != split.cend() && it->first == key) return it->second;
  }
  // Splitting happens outside the lock, so two threads may split the same folder at once; the
  // later insert replaces the earlier one.
  QList<SqlScript> scripts;
  for (const auto& [name, text] : read.Texts)
    scripts.append({name, SplitSqlScript(QString::fromUtf8(text))});
  const QMutexLocker lock(&mutex);
  split.insert(folderKey, {key, scripts});
  return scripts;
}

}  // namespace kelmo
