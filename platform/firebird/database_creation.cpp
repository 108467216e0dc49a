// CREATE DATABASE through the client API and the schema scripts.
#include "database_creation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <utility>

#include "database_error.h"
#include "fb_client.h"
#include "fb_database.h"
#include "fb_statement.h"
#include "sql_script.h"

namespace kelmo {
namespace {

QString Quoted(const QString& text) {
  QString doubled = text;
  doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

void CheckFolder(const QString& path) {
  const QFileInfo file(path);
  const QFileInfo folder(file.absolutePath());
  if (!folder.exists() || !folder.isDir())
    throw DatabaseError(QStringLiteral("Папка базы данных не существует: %1 (база %2)")
                            .arg(folder.filePath(), path));
  if (!folder.isWritable())
    throw DatabaseError(QStringLiteral("Нет права записи в папку базы данных: %1 (база %2)")
                            .arg(folder.filePath(), path));
}

}  // namespace

void CreateDatabaseFile(const QString& path, const QString& user, const QString& password) {
  CheckFolder(path);
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QByteArray sql =
      (QStringLiteral("CREATE DATABASE ") + Quoted(absolute) + QStringLiteral(" USER ") +
       Quoted(user) + QStringLiteral(" PASSWORD ") + Quoted(password) +
       QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251"))
          .toUtf8();
  FbStatus status;
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  if (isc_dsql_execute_immediate(status.Vector(), &db, &tr, static_cast<unsigned short>(sql.size()),
                                 sql.constData(), kSqlDialect, nullptr) != 0) {
    throw DatabaseError(
        QStringLiteral("Не удалось создать базу данных %1: %2").arg(path, status.Message()));
  }
  FbStatus detachStatus;
  isc_detach_database(detachStatus.Vector(), &db);
}

namespace {

// The statements of each script of the folder, in file-name order.
QList<std::pair<QString, QStringList>> ScriptStatements(const QString& folder) {
  const QDir dir(folder);
  QList<std::pair<QString, QStringList>> scripts;
  for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly))
      throw DatabaseError(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    scripts.append({name, SplitSqlScript(QString::fromUtf8(file.readAll()))});
  }
  return scripts;
}

// The upper-case names of the catalogue statement's first column.
QSet<QString> CatalogueNames(FbDatabase& db, const QString& sql) {
  QSet<QString> names;
  FbStatement query(db);
  query.Prepare(sql);
  query.ExecRows(
      [&names](const FbRow& row) { names.insert(row.Value(0).toString().trimmed().toUpper()); });
  return names;
}

}  // namespace

void RunScriptFolder(FbDatabase& db, const QString& folder) {
  for (const auto& [name, statements] : ScriptStatements(folder)) {
    for (const QString& statement : statements) {
      const QString head = statement.section(QLatin1Char(' '), 0, 0).toUpper();
      if (head == QLatin1String("COMMIT")) continue;
      try {
        FbExecute(db, nullptr, statement);
      } catch (const DatabaseError& error) {
        throw DatabaseError(QStringLiteral("%1: %2\n%3").arg(name, error.message(), statement));
      }
    }
  }
}

QStringList AddMissingIndexes(FbDatabase& db, const QString& folder) {
  static const QRegularExpression kCreateIndex(
      QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?"
                     "INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)"),
      QRegularExpression::CaseInsensitiveOption);
  const QSet<QString> indexes =
      CatalogueNames(db, QStringLiteral("select rdb$index_name from rdb$indices"));
  const QSet<QString> tables =
      CatalogueNames(db, QStringLiteral("select rdb$relation_name from rdb$relations"));
  QStringList failures;
  for (const auto& [name, statements] : ScriptStatements(folder)) {
    for (const QString& statement : statements) {
      const QRegularExpressionMatch m = kCreateIndex.match(statement);
      if (!m.hasMatch() || indexes.contains(m.captured(1).toUpper()) ||
          !tables.contains(m.captured(2).toUpper()))
        continue;
      try {
        FbExecute(db, nullptr, statement);
      } catch (const DatabaseError& error) {
        failures.append(QStringLiteral("%1: %2").arg(name, error.message()));
      }
    }
  }
  return failures;
}

}  // namespace kelmo
