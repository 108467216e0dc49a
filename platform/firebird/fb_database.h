// A connection to a Firebird database as the program's forms hold one: a
// database name, stored parameters ("user_name=...", "password=...",
// "lc_ctype=..."), opened and closed on demand, through the Firebird client
// library (one attachment and its one transaction). SQL dialect 3. Texts
// travel as UTF-8 whatever "lc_ctype" says: the engine converts them to the
// database's character set.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "database_error.h"

namespace kelmo {

class FbAttachment;

class FbDatabase {
 public:
  // The name says whose connection it is (kept for messages and tests).
  explicit FbDatabase(const QString& connectionName);
  ~FbDatabase();
  FbDatabase(const FbDatabase&) = delete;
  FbDatabase& operator=(const FbDatabase&) = delete;

  // The stored parameters the program's databases use: user SYSDBA, the
  // default password, character set WIN1251.
  static QStringList DefaultParams();

  // The page cache of a database the program's embedded engine opens, in
  // pages (48 MB of the program's 8 KB pages: enough for the index pages a
  // 100,000-case loading touches once the database holds earlier months;
  // with 16 MB they were written out and read again, and the loading took
  // nearly twice as long as on an empty database). The engine lives in the
  // program's process: its cache is given with the attachment, so that a
  // machine-wide firebird.conf made for a server (tens of thousands of pages)
  // does not size it. The engine takes the settings from the first
  // attachment to a database in the process; a server keeps its own.
  static constexpr int kEmbeddedPageBuffers = 6144;
  // The settings text given with an embedded attachment (firebird.conf
  // syntax).
  static QString EmbeddedEngineSettings();

  const QString& databaseName() const { return databaseName_; }
  // Changing the name of a connected database closes it first.
  void setDatabaseName(const QString& name);
  const QStringList& params() const { return params_; }
  void setParams(const QStringList& params) { params_ = params; }
  // A folder of schema scripts: when set, opening a plain path that does not
  // exist creates the database from them, and the first opening of an
  // existing database brings it up to date with them (database_upgrade.h).
  void setScriptFolder(const QString& folder) { scriptFolder_ = folder; }

  // Connects. Raises DatabaseError with the driver's message when the
  // database cannot be opened, or with the creation's message (naming the
  // path) when it could not be created; an empty name raises
  // "Не задано имя базы данных". A server database is never created: one
  // that cannot be opened raises "Не удалось открыть базу данных <path> на
  // сервере <server>: <driver message>". Nothing happens when already
  // connected.
  void Open();
  // Creates a missing embedded database from the script folder without
  // connecting to it; nothing for a server name, an existing file or when no
  // script folder is set. Raises DatabaseError as Open does.
  void EnsureExists();
  // Disconnects. An open transaction is committed first: the connection's
  // transaction ends with commit by default, so closing (to change the
  // database, or at the end of the program) keeps what was written instead of
  // losing it. Code that must not keep its work rolls back before closing.
  void Close();
  bool Connected() const;
  // Takes over `other`'s connection when `other` is connected, without a
  // transaction, to the database this one names, with the same parameters
  // and script folder, and this one is not connected: the attachment and the
  // check against the scripts its opening made. Returns whether it did;
  // `other` is then not connected. For a connection opened ahead on another
  // thread, which must have finished with it.
  bool TakeConnection(FbDatabase& other);

  // The error to raise for a failed statement of this connection. A fatal
  // error of the connection (the server went away or shut the attachment
  // down) drops the connection without committing, so that the next Open
  // connects afresh, and its message names the server and the database:
  // "Связь с сервером <server> прервана: база данных <path>: <driver
  // message>". Other errors carry the driver's message.
  DatabaseError Failure(const QString& message, bool fatal);
  // Counts the connections made; a transaction remembers the one it ran in.
  std::uint64_t ConnectionNumber() const { return connectionNumber_; }
  // The connection dropped by the last fatal error (0: none).
  std::uint64_t LostConnection() const { return lostConnection_; }

  const QString& connectionName() const { return connectionName_; }
  // The attachment, opened when not connected (raises as Open does).
  // Statements keep it weakly: closing the connection ends them.
  std::shared_ptr<FbAttachment> Attachment();
  // Whether the attachment has a transaction running.
  bool TransactionRunning() const;

 private:
  QString ParamValue(const QString& key) const;
  void BringUpToDate();

  QString connectionName_;
  QString databaseName_;
  QStringList params_;
  QString scriptFolder_;
  QString upgradeChecked_;  // the database last brought up to date
  std::uint64_t connectionNumber_ = 0;
  std::uint64_t lostConnection_ = 0;
  std::shared_ptr<FbAttachment> attachment_;
};

// The one transaction of a connection. Without a started transaction the
// driver commits each statement on its own.
class FbTransaction {
 public:
  explicit FbTransaction(FbDatabase& database) : database_(database) {}
  // Starts a transaction unless one is active; raises DatabaseError.
  void StartTransaction();
  // Commit and rollback end the transaction (there is no "retaining").
  // Committing a transaction whose connection was lost raises DatabaseError
  // "Связь с базой данных прервалась, изменения транзакции не сохранены":
  // its work is gone and must not pass for saved. Rolling it back is quiet.
  void Commit();
  void Rollback();
  // A closed connection has ended its transaction.
  bool InTransaction() const {
    return active_ && database_.Connected() && connection_ == database_.ConnectionNumber() &&
           database_.TransactionRunning();
  }

 private:
  FbDatabase& database_;
  bool active_ = false;
  std::uint64_t connection_ = 0;
};

}  // namespace kelmo
