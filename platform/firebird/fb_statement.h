// A statement of a Firebird connection prepared once and run many times with
// new parameter values: the loading of a registry runs each of its inserts
// once per row, and preparing the text again for every row would cost more
// than the insert itself. Parameters are set by name (":id_ill" is set as
// "id_ill"); names the text does not hold are ignored, so a row's values can
// be set from one table of columns. Values left unset between runs keep
// their last value; Clear() makes every parameter NULL.
//
// Values are converted to the parameter's type: see SqlDescriptor::Bind
// (sql_descriptor.h); columns read as there too, NUMERIC and DECIMAL ones as
// an exact FbDecimal (fb_decimal.h).
//
// A statement outlives commits; a connection made anew (after a lost one)
// prepares it again on the first run.
//
// Errors: DatabaseError with the engine's message, from Prepare and Exec.
// Cost: one prepare per Prepare; one round trip per Exec.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fb_decimal.h"

namespace kelmo {

class FbDatabase;
class FbTransaction;
class FbAttachment;
class PreparedStatement;
class StatementTransaction;

// The row a select hands over, its columns by index; valid during the call.
class FbRow {
 public:
  explicit FbRow(const PreparedStatement& statement) : statement_(statement) {}
  QVariant Value(int column) const;
  int Count() const;
  // The row copied out, so that its values can be read (FbStatement::
  // CopiedValue) on another thread after the next fetch; false when a
  // column is a blob.
  bool CopyTo(std::vector<char>& out) const;
  // The row copied into `out` as CopyTo copies it, into room the caller
  // keeps: CopySize() bytes, the same for every row of the statement (0 when
  // a column is a blob, which cannot be copied). A walk keeps many rows in
  // one buffer so.
  size_t CopySize() const;
  void CopyInto(char* out) const;

 private:
  const PreparedStatement& statement_;
};

class FbStatement {
 public:
  // The transaction, when given, is started before each run.
  FbStatement(FbDatabase& database, FbTransaction* transaction = nullptr);
  ~FbStatement();
  FbStatement(const FbStatement&) = delete;
  FbStatement& operator=(const FbStatement&) = delete;

  // Prepares `text`; every parameter starts NULL.
  void Prepare(const QString& text);
  const QString& Text() const { return text_; }
  bool HasParam(const QString& name) const { return Index(name) >= 0; }
  // Sets a parameter; a name the statement does not hold is ignored. A text
  // value is bound as a text even when empty; only an invalid QVariant is
  // NULL.
  void Set(const QString& name, const QVariant& value);
  // Every parameter NULL.
  void Clear();
  // Runs the statement. A statement that answers rows (a select or an
  // executed procedure with outputs) keeps its first row for Value().
  void Exec();
  // Runs a select and hands each of its rows to `row` (columns by index).
  void ExecRows(const std::function<void(const FbRow&)>& row);
  // A column of the first row the last Exec answered; null when none.
  QVariant Value(const QString& column) const;

  // Runs a select and leaves its cursor open, for a walk that reads its rows
  // one at a time: Fetch makes the next row current (Row), false after the
  // last, when the cursor closes. The transaction must stay open while the
  // rows are fetched (one of the statement's own, when no transaction was
  // given or running, is committed when the cursor closes). Another run of
  // the statement, CloseCursor and the statement's end close the cursor.
  void OpenCursor();
  bool Fetch();
  void CloseCursor();
  bool CursorOpen() const { return cursorTransaction_ != nullptr; }
  // The current row of the cursor; valid until the next Fetch.
  FbRow Row() const;
  // The column names of the statement (upper case for unquoted names).
  QStringList ColumnNames() const;
  // A column of a row that FbRow::CopyTo copied; the statement stays
  // prepared meanwhile.
  QVariant CopiedValue(int column, const std::vector<char>& row) const;
  // A column of a row that FbRow::CopyInto copied, without a QVariant: a
  // text's bytes as fetched (UTF-8; a CHAR column with its padding), a
  // NUMERIC's or integer's scaled integer (an integer's with no decimals), a
  // DATE's or TIMESTAMP's day; nothing for a null or a column of another
  // type. The text's bytes lie in `row`. Cost: a few loads.
  std::optional<std::string_view> CopiedText(int column, const char* row) const;
  std::optional<FbDecimal> CopiedNumber(int column, const char* row) const;
  std::optional<QDate> CopiedDate(int column, const char* row) const;

 private:
  int Index(const QString& name) const;
  // Starts the transaction, binds the values and runs the statement;
  // `row` answers whether to fetch the next row.
  void Run(const std::function<bool(const FbRow&)>& row);
  // Prepares the statement again on a new attachment and binds the values.
  void Bind(const std::shared_ptr<FbAttachment>& attachment, StatementTransaction& tr);

  FbDatabase& database_;
  FbTransaction* transaction_;
  QString text_;
  QByteArray positional_;
  std::unique_ptr<PreparedStatement> prepared_;
  std::vector<QString> names_;  // in order of first appearance, lower case
  std::vector<int> places_;     // the name of each "?" mark, by index
  std::vector<QVariant> values_;
  std::vector<QVariant> row_;
  std::vector<QString> columns_;
  // The open cursor's attachment and transaction.
  std::shared_ptr<FbAttachment> cursorAttachment_;
  std::unique_ptr<StatementTransaction> cursorTransaction_;
};

// Runs `text` once in the transaction (a SAVEPOINT, an update without
// parameters). Raises DatabaseError.
void FbExecute(FbDatabase& database, FbTransaction* transaction, const QString& text);

}  // namespace kelmo
