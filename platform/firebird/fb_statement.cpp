// Statements prepared once and run with new values.
#include "fb_statement.h"

#include "database_error.h"
#include "fb_client.h"
#include "fb_database.h"
#include "prepared_statement.h"
#include "sql_placeholders.h"

namespace kelmo {

QVariant FbRow::Value(int column) const {
  // Columns out of range read as null.
  if (column < 0 || column >= statement_.ColumnNames().size()) return {};
  return statement_.Column(column);
}

int FbRow::Count() const {
  return static_cast<int>(statement_.ColumnNames().size());
}

bool FbRow::CopyTo(std::vector<char>& out) const {
  return statement_.CopyRow(out);
}

size_t FbRow::CopySize() const {
  return statement_.Row().CopiedRowSize();
}

void FbRow::CopyInto(char* out) const {
  statement_.Row().CopyRowInto(out);
}

FbStatement::FbStatement(FbDatabase& database, FbTransaction* transaction)
    : database_(database), transaction_(transaction) {}

// Ends any open cursor and its transaction.
FbStatement::~FbStatement() {
  CloseCursor();
}

void FbStatement::Prepare(const QString& text) {
  // A new text ends the cursor of the previous one.
  CloseCursor();
  text_ = text;
  // Named placeholders become positional ones, so that a name written twice
  // is bound once per place and the engine sees plain "?" marks.
  const PositionalSql positional = ToPositional(text);
  // Kept as UTF-8, so Bind can prepare it again on another attachment.
  positional_ = positional.Text.toUtf8();
  names_.clear();
  places_.clear();
  // names_ holds each name once (without regard to case); places_ gives, for each "?", the index
  // of its name. ":d or :D" gives names_ {d} and places_ {0, 0}.
  for (const QString& name : positional.Names) {
    int index = Index(name);
    if (index < 0) {
      names_.push_back(name);
      index = static_cast<int>(names_.size()) - 1;
    }
    places_.push_back(index);
  }
  values_.assign(names_.size(), QVariant());
  // The old statement is freed first, so after a failed prepare Bind prepares again.
  prepared_.reset();
  const std::shared_ptr<FbAttachment> attachment = database_.Attachment();
  if (transaction_ != nullptr) transaction_->StartTransaction();
  try {
    StatementTransaction tr(*attachment);
    prepared_ = std::make_unique<PreparedStatement>(attachment, tr.Handle(), positional_);
    tr.Finish();
  } catch (const FbFailure& failure) {
    // Failure drops the connection on a fatal error and builds the DatabaseError to raise.
    throw database_.Failure(failure.Message, failure.Fatal);
  }
}

int FbStatement::Index(const QString& name) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

void FbStatement::Set(const QString& name, const QVariant& value) {
  const int index = Index(name);
  // Unknown names are ignored, so one parameter map can feed statements that name only some of
  // them, as RecordCount's count does.
  if (index < 0) return;
  // An empty text is a text, not a null.
  if (value.typeId() == QMetaType::QString && value.toString().isNull())
    values_[static_cast<size_t>(index)] = QString(QLatin1String(""));
  else
    values_[static_cast<size_t>(index)] = value;
}

void FbStatement::Clear() {
  // Values not set again bind as NULL.
  for (QVariant& v : values_) v = QVariant();
}

void FbStatement::Bind(const std::shared_ptr<FbAttachment>& attachment, StatementTransaction& tr) {
  // Prepares again when the attachment changed since preparing, e.g. after a reconnect, so the
  // statement outlives its connection.
  if (!prepared_ || !prepared_->PreparedOn(attachment.get()))
    prepared_ = std::make_unique<PreparedStatement>(attachment, tr.Handle(), positional_);
  for (size_t place = 0; place < places_.size(); ++place) {
    const auto index = static_cast<size_t>(places_[place]);
    try {
      prepared_->Bind(static_cast<int>(place), values_[index], tr.Handle());
    } catch (FbFailure& failure) {
      // Which parameter refused its value, not only the value.
      failure.Message =
          QStringLiteral("Параметр :") + names_[index] + QStringLiteral(": ") + failure.Message;
      // Rethrows the same failure with its extended message, which Run or OpenCursor converts.
      throw;
    }
  }
}

void FbStatement::Run(const std::function<bool(const FbRow&)>& row) {
  CloseCursor();
  const std::shared_ptr<FbAttachment> attachment = database_.Attachment();
  if (transaction_ != nullptr) transaction_->StartTransaction();
  try {
    StatementTransaction tr(*attachment);
    Bind(attachment, tr);
    const FbRow current(*prepared_);
    // The callback sees the current row through an FbRow view; returning false stops the run.
    prepared_->Run(tr.Handle(), [&] { return row(current); });
    tr.Finish();
  } catch (const FbFailure& failure) {
    throw database_.Failure(failure.Message, failure.Fatal);
  }
}

void FbStatement::ExecRows(const std::function<void(const FbRow&)>& row) {
  Run([&row](const FbRow& current) {
    row(current);
    return true;
  });
}

// Stores only the first row's names and values. A statement without rows leaves them empty, so
// Value gives null.
void FbStatement::Exec() {
  row_.clear();
  columns_.clear();
  Run([this](const FbRow& current) {
    const QStringList names = prepared_->ColumnNames();
    for (int i = 0; i < names.size(); ++i) {
      columns_.push_back(names[i]);
      row_.push_back(current.Value(i));
    }
    return false;
  });
}

QVariant FbStatement::Value(const QString& column) const {
  // Case-insensitive match; the first column of a repeated name wins.
  for (size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i].compare(column, Qt::CaseInsensitive) == 0) return row_[i];
  return {};
}

void FbStatement::OpenCursor() {
  CloseCursor();
  std::shared_ptr<FbAttachment> attachment = database_.Attachment();
  if (transaction_ != nullptr) transaction_->StartTransaction();
  try {
    // The transaction is kept beyond this call and ends in CloseCursor. The stored attachment
    // pointer keeps the connection alive while the cursor is open.
    auto tr = std::make_unique<StatementTransaction>(*attachment);
    Bind(attachment, *tr);
    prepared_->OpenCursor(tr->Handle());
    cursorTransaction_ = std::move(tr);
    cursorAttachment_ = std::move(attachment);
  } catch (const FbFailure& failure) {
    throw database_.Failure(failure.Message, failure.Fatal);
  }
}

bool FbStatement::Fetch() {
  if (!CursorOpen()) return false;
  try {
    if (prepared_->Fetch()) return true;
  } catch (const FbFailure& failure) {
    // On a failed fetch, the transaction and attachment are dropped without being finished.
    cursorTransaction_.reset();
    cursorAttachment_.reset();
    throw database_.Failure(failure.Message, failure.Fatal);
  }
  // At the end of the rows, the cursor closes and its transaction finishes.
  CloseCursor();
  return false;
}

void FbStatement::CloseCursor() {
  if (!CursorOpen()) return;
  prepared_->CloseCursor();
  {
    // Moved out first, so cursorTransaction_ is already empty even when Finish throws.
    const std::unique_ptr<StatementTransaction> tr = std::move(cursorTransaction_);
    try {
      tr->Finish();
    } catch (const FbFailure&) {
      // Only rows were read in the statement's own transaction.
    }
  }
  cursorAttachment_.reset();
}

FbRow FbStatement::Row() const {
  return FbRow(*prepared_);
}

QVariant FbStatement::CopiedValue(int column, const std::vector<char>& row) const {
  // Bounds-checked against the prepared column count; without a prepared statement the result is
  // null.
  if (!prepared_ || column < 0 || column >= prepared_->ColumnNames().size()) return {};
  return prepared_->CopiedColumn(column, row);
}

std::optional<std::string_view> FbStatement::CopiedText(int column, const char* row) const {
  if (!prepared_ || column < 0 || column >= prepared_->ColumnNames().size()) return std::nullopt;
  return prepared_->Row().CopiedText(column, row);
}

std::optional<FbDecimal> FbStatement::CopiedNumber(int column, const char* row) const {
  if (!prepared_ || column < 0 || column >= prepared_->ColumnNames().size()) return std::nullopt;
  return prepared_->Row().CopiedNumber(column, row);
}

std::optional<QDate> FbStatement::CopiedDate(int column, const char* row) const {
  if (!prepared_ || column < 0 || column >= prepared_->ColumnNames().size()) return std::nullopt;
  return prepared_->Row().CopiedDate(column, row);
}

QStringList FbStatement::ColumnNames() const {
  // An empty list before Prepare.
  return prepared_ ? prepared_->ColumnNames() : QStringList();
}

// Runs a text once without preparing it: no parameters, no rows. Errors pass through ThrowFailure
// and then Failure, as for prepared statements.
void FbExecute(FbDatabase& database, FbTransaction* transaction, const QString& text) {
  const std::shared_ptr<FbAttachment> attachment = database.Attachment();
  if (transaction != nullptr) transaction->StartTransaction();
  try {
    StatementTransaction tr(*attachment);
    FbStatus status;
    const QByteArray sql = text.toUtf8();
    if (isc_dsql_execute_immediate(status.Vector(), attachment->Handle(), tr.Handle(), 0,
                                   sql.constData(), kSqlDialect, nullptr) != 0)
      ThrowFailure(status);
    tr.Finish();
  } catch (const FbFailure& failure) {
    throw database.Failure(failure.Message, failure.Fatal);
  }
}

}  // namespace kelmo
