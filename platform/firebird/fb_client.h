// The Firebird client library as the database layer uses it: a status
// vector that becomes a message, and one attachment with its one
// transaction. Only the files of this folder include it (it brings ibase.h).
#pragma once

#include <ibase.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

namespace kelmo {

// The dialect of every statement the program runs.
inline constexpr unsigned short kSqlDialect = 3;

class FbStatus {
 public:
  ISC_STATUS* Vector() { return vector_; }
  bool Failed() const { return vector_[0] == 1 && vector_[1] != 0; }
  // The engine's messages joined with " - ".
  QString Message() const;
  // A fatal error of the connection: the server went away, or shut the
  // attachment or itself down (the engine's SQL code -902).
  bool Fatal() const;

 private:
  ISC_STATUS_ARRAY vector_{};
};

// The failure of a client call, carried up to the database object that
// turns it into the program's DatabaseError.
struct FbFailure {
  QString Message;
  bool Fatal = false;
};
[[noreturn]] void ThrowFailure(const FbStatus& status);

// One attachment and the transaction statements run in. Detaching commits
// nothing: the owner commits or rolls back first.
class FbAttachment {
 public:
  // Raises FbFailure.
  FbAttachment(const QByteArray& name, const QByteArray& parameterBlock);
  ~FbAttachment();
  FbAttachment(const FbAttachment&) = delete;
  FbAttachment& operator=(const FbAttachment&) = delete;

  isc_db_handle* Handle() { return &db_; }
  isc_tr_handle* Transaction() { return &tr_; }
  bool InTransaction() const { return tr_ != 0; }
  // Raise FbFailure; Commit and Rollback end the transaction even when the
  // engine refuses, so that the next statement starts a new one.
  void Start();
  void Commit();
  void Rollback();
  // Forgets the attachment after a fatal error: the engine has already ended
  // it, and nothing it held can be saved.
  void Abandon();

 private:
  isc_db_handle db_ = 0;
  isc_tr_handle tr_ = 0;
};

// The transaction a single statement runs in: the attachment's own when one
// is active, otherwise one of its own that Finish commits (a statement
// outside a transaction is saved on its own) and the destructor rolls back
// when the statement failed.
class StatementTransaction {
 public:
  explicit StatementTransaction(FbAttachment& attachment);
  ~StatementTransaction();
  StatementTransaction(const StatementTransaction&) = delete;
  StatementTransaction& operator=(const StatementTransaction&) = delete;
  isc_tr_handle* Handle() { return attachment_.Transaction(); }
  void Finish();

 private:
  FbAttachment& attachment_;
  bool own_ = false;
};

}  // namespace kelmo
