// The acts database over ODBC.
#include "acts_connection.h"

#include <QSqlError>
#include <QStringList>
#include <initializer_list>

#include "firebird/database_error.h"

namespace kelmo {

namespace {

// The value of the first of `keys` the connection string gives (keys
// compared without case; a value in braces taken without them).
QString ConnectionValue(const QString& connectionString, std::initializer_list<const char*> keys) {
  // The keys are tried in the order given, each over all pairs. So with keys
  // {"Servername","Server"}, "Server=a;Servername=b" yields "b". A key whose value is empty falls
  // through to the next pair or key.
  const QStringList pairs = connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  for (const char* key : keys) {
    for (const QString& pair : pairs) {
      const qsizetype eq = pair.indexOf(QLatin1Char('='));
      if (eq < 0 || pair.left(eq).trimmed().compare(QLatin1String(key), Qt::CaseInsensitive) != 0)
        continue;
      QString value = pair.mid(eq + 1).trimmed();
      // "Database={acts}" yields "acts".
      if (value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        value = value.mid(1, value.size() - 2);
      if (!value.isEmpty()) return value;
    }
  }
  return QString();
}

}  // namespace

ActsConnection::ActsConnection(const QString& connectionName) : connectionName_(connectionName) {}

// Closes before removing, so the named connection does not stay registered with Qt after the
// object is gone.
ActsConnection::~ActsConnection() {
  Close();
  if (QSqlDatabase::contains(connectionName_)) QSqlDatabase::removeDatabase(connectionName_);
}

// Sets the connection string on every open, so a string changed while disconnected takes effect on
// the next Open.
void ActsConnection::Open() {
  if (Connected()) return;
  if (!QSqlDatabase::contains(connectionName_))
    QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName_);
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  db.setDatabaseName(connectionString_);
  if (!db.open()) throw DatabaseError(db.lastError().text());
}

void ActsConnection::Close() {
  if (!QSqlDatabase::contains(connectionName_)) return;
  QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
  if (db.isOpen()) db.close();
}

bool ActsConnection::Connected() const {
  return QSqlDatabase::contains(connectionName_) &&
         QSqlDatabase::database(connectionName_, false).isOpen();
}

QSqlDatabase ActsConnection::Database() const {
  return QSqlDatabase::database(connectionName_, false);
}

bool ActsConnection::Answers() const {
  const QString probe = connectionName_ + QStringLiteral("_probe");
  bool answers = false;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), probe);
    db.setDatabaseName(connectionString_);
    // The five-second login timeout keeps the check from hanging on an unreachable server.
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5"));
    answers = db.open();
    db.close();
  }
  QSqlDatabase::removeDatabase(probe);
  return answers;
}

DatabaseError ActsConnection::Failure(const QString& what, const QSqlError& error) const {
  // If a fresh connection still succeeds, the failure is the statement's own, and the driver's
  // text is kept.
  if (Answers())
    return DatabaseError(QStringLiteral("База актов: ") + what + QStringLiteral(": ") +
                         error.text());
  const QString server =
      ConnectionValue(connectionString_, {"Servername", "Server", "Host", "Data Source"});
  const QString database =
      ConnectionValue(connectionString_, {"Database", "Initial Catalog", "DSN"});
  if (server.isEmpty())
    return DatabaseError(
        QStringLiteral("Связь с базой актов %1 прервана").arg(database).simplified());
  return DatabaseError(QStringLiteral("Связь с сервером %1 прервана: база актов %2")
                           .arg(server, database)
                           .trimmed());
}

}  // namespace kelmo
