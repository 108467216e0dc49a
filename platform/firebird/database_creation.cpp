// CREATE DATABASE through the client API and the schema scripts.
#include "database_creation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "database_error.h"
#include "fb_client.h"
#include "fb_database.h"
#include "fb_statement.h"
#include "sql_script.h"

namespace kelmo {
namespace {

// Wraps text as an SQL string literal and doubles each single quote inside it, so a'b becomes
// 'a''b' and a quote in a path, user or password cannot end the literal early.
QString Quoted(const QString& text) {
  QString doubled = text;
  doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// The file's folder is resolved against the current directory, so a missing or read-only folder
// gets its own message before the engine is asked.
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
  // The statement names the file by the same absolute path whose folder CheckFolder just checked.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const QByteArray sql =
      (QStringLiteral("CREATE DATABASE ") + Quoted(absolute) + QStringLiteral(" USER ") +
       Quoted(user) + QStringLiteral(" PASSWORD ") + Quoted(password) +
       QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251"))
          .toUtf8();
  FbStatus status;
  // Both handles start at zero: the statement itself attaches and fills db with the new database's
  // handle.
  isc_db_handle db = 0;
  isc_tr_handle tr = 0;
  if (isc_dsql_execute_immediate(status.Vector(), &db, &tr, static_cast<unsigned short>(sql.size()),
                                 sql.constData(), kSqlDialect, nullptr) != 0) {
    throw DatabaseError(
        QStringLiteral("Не удалось создать базу данных %1: %2").arg(path, status.Message()));
  }
  // The detach's own status is not checked; the file has been created whatever it says.
  FbStatus detachStatus;
  isc_detach_database(detachStatus.Vector(), &db);
}

void RunScriptFolder(FbDatabase& db, const QString& folder) {
  for (const auto& [name, statements] : ReadSqlScripts(folder)) {
    for (const QString& statement : statements) {
      // The first word, upper-cased, is tested: a script's COMMIT is passed over because each
      // statement is run on its own, with no transaction given.
      const QString head = statement.section(QLatin1Char(' '), 0, 0).toUpper();
      if (head == QLatin1String("COMMIT")) continue;
      try {
        FbExecute(db, nullptr, statement);
      } catch (const DatabaseError& error) {
        // The script's name and the failing statement are added to the engine's text, and no later
        // statement runs.
        throw DatabaseError(QStringLiteral("%1: %2\n%3").arg(name, error.message(), statement));
      }
    }
  }
}

}  // namespace kelmo
