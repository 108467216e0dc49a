// Status vectors, the attachment and its transaction over the client API.
#include "fb_client.h"

namespace kelmo {

QString FbStatus::Message() const {
  QString message;
  // Each fb_interpret call writes one message into the buffer and moves `vector` past it,
  // returning 0 once the vector is used up; two messages come out as "first - second".
  char buffer[1024];
  const ISC_STATUS* vector = vector_;
  while (fb_interpret(buffer, sizeof buffer, &vector) != 0) {
    if (!message.isEmpty()) message += QStringLiteral(" - ");
    message += QString::fromLocal8Bit(buffer);
  }
  return message;
}

bool FbStatus::Fatal() const {
  // A vector that reports no failure is never fatal, whatever code isc_sqlcode reads from it.
  return Failed() && isc_sqlcode(vector_) == -902;
}

void ThrowFailure(const FbStatus& status) {
  throw FbFailure{status.Message(), status.Fatal()};
}

FbAttachment::FbAttachment(const QByteArray& name, const QByteArray& parameterBlock) {
  FbStatus status;
  if (isc_attach_database(status.Vector(), static_cast<short>(name.size()), name.constData(), &db_,
                          static_cast<short>(parameterBlock.size()),
                          parameterBlock.constData()) != 0)
    ThrowFailure(status);
}

FbAttachment::~FbAttachment() {
  FbStatus status;
  // Rolls back, never commits, any transaction still open; errors go unreported because a
  // destructor cannot throw.
  if (tr_ != 0) isc_rollback_transaction(status.Vector(), &tr_);
  if (db_ != 0) isc_detach_database(status.Vector(), &db_);
}

void FbAttachment::Start() {
  if (tr_ != 0) return;
  FbStatus status;
  // Concurrency, wait and write: the engine's default, as the program's
  // transactions have always been.
  if (isc_start_transaction(status.Vector(), &tr_, 1, &db_, 0, nullptr) != 0) {
    // Cleared so that InTransaction stays false and a later Start tries again.
    tr_ = 0;
    ThrowFailure(status);
  }
}

void FbAttachment::Commit() {
  if (tr_ == 0) return;
  FbStatus status;
  if (isc_commit_transaction(status.Vector(), &tr_) != 0) {
    FbStatus ignored;
    // After a refused commit the transaction is rolled back and forgotten, so the next statement
    // starts a fresh one.
    isc_rollback_transaction(ignored.Vector(), &tr_);
    tr_ = 0;
    ThrowFailure(status);
  }
}

void FbAttachment::Rollback() {
  if (tr_ == 0) return;
  FbStatus status;
  const bool failed = isc_rollback_transaction(status.Vector(), &tr_) != 0;
  // Cleared before throwing: a failed rollback still counts as ended.
  tr_ = 0;
  if (failed) ThrowFailure(status);
}

void FbAttachment::Abandon() {
  FbStatus ignored;
  if (tr_ != 0) isc_rollback_transaction(ignored.Vector(), &tr_);
  if (db_ != 0) isc_detach_database(ignored.Vector(), &db_);
  tr_ = 0;
  db_ = 0;
}

StatementTransaction::StatementTransaction(FbAttachment& attachment) : attachment_(attachment) {
  // Only a transaction started here is owned; an outer one is left for its owner to end.
  if (!attachment_.InTransaction()) {
    attachment_.Start();
    own_ = true;
  }
}

StatementTransaction::~StatementTransaction() {
  if (!own_) return;
  try {
    attachment_.Rollback();
  } catch (const FbFailure&) {
    // The statement's own failure is the one that is reported.
  }
}

void StatementTransaction::Finish() {
  if (!own_) return;
  // Cleared before Commit, so the destructor does not roll back even when Commit throws, since
  // Commit has already ended the transaction.
  own_ = false;
  attachment_.Commit();
}

}  // namespace kelmo
