// The acts database connection (`con1`): an ODBC connection string handed to
// QtSql's QODBC driver; connected on demand, no login prompt.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "firebird/database_error.h"

namespace kelmo {

class ActsConnection {
 public:
  explicit ActsConnection(const QString& connectionName);
  ~ActsConnection();
  ActsConnection(const ActsConnection&) = delete;
  ActsConnection& operator=(const ActsConnection&) = delete;

  const QString& connectionString() const { return connectionString_; }
  void setConnectionString(const QString& text) { connectionString_ = text; }
  // Raises DatabaseError with the driver's message.
  void Open();
  void Close();
  bool Connected() const;
  QSqlDatabase Database() const;

  // The error to raise for a failed statement (`what` names it) of this
  // connection. When the acts database no longer answers a connection of
  // its own, it is told in the program's words with the database named, as
  // the connection string names it: "Связь с сервером <server> прервана:
  // база актов <database>" ("Связь с базой актов <database> прервана" when
  // it names no server); the driver's text, which may not even be readable,
  // is left out. Otherwise "База актов: <what>: <the driver's message>".
  DatabaseError Failure(const QString& what, const QSqlError& error) const;

 private:
  // Whether the acts database answers a new connection now.
  bool Answers() const;

  QString connectionName_;
  QString connectionString_;
};

}  // namespace kelmo
