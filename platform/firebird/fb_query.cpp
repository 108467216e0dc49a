// Queries with named parameters, rows read in full or streamed.
#include "fb_query.h"

#include "database_error.h"
#include "fb_database.h"
#include "fb_statement.h"
#include "sql_placeholders.h"

namespace kelmo {
namespace {

// Raised by Last, setRecNo and Value of a row other than the current one on a unidirectional
// query.
DatabaseError NotBidirectional() {
  return DatabaseError(QStringLiteral("Операция недоступна для однонаправленного набора данных"));
}

}  // namespace

FbQuery::FbQuery(FbDatabase& database, FbTransaction* transaction)
    : database_(database), transaction_(transaction) {}

FbQuery::~FbQuery() = default;
FbQuery::FbQuery(FbQuery&& other) noexcept = default;

void FbQuery::setSql(const QStringList& lines) {
  setSql(lines.join(QLatin1Char('\n')));
}

void FbQuery::setSql(const QString& text) {
  // Closes first, so no rows or cursor of the old text survive. The prepared statement is dropped
  // only when the text changes, so setting the same text keeps it.
  Close();
  if (text != sql_) statement_.reset();
  sql_ = text;
  // The count statement belonged to the old text.
  countSql_.clear();
  // Keeps only the parameters the new text names, compared without regard to case.
  const QStringList names = ParameterNames(sql_);
  QVariantMap kept;
  for (auto it = params_.cbegin(); it != params_.cend(); ++it)
    if (names.contains(it.key(), Qt::CaseInsensitive)) kept.insert(it.key(), it.value());
  params_ = kept;
}

void FbQuery::setParam(const QString& name, const QVariant& value) {
  // Lower-cased, so "DBEG" and "dbeg" are one entry.
  params_.insert(name.toLower(), value);
}

QVariant FbQuery::param(const QString& name) const {
  return params_.value(name.toLower());
}

// Closes, so no rows or cursor of the other mode remain.
void FbQuery::SetUniDirectional(bool on) {
  Close();
  uniDirectional_ = on;
}

FbStatement& FbQuery::Statement() {
  if (!statement_) {
    auto statement = std::make_unique<FbStatement>(database_, transaction_);
    statement->Prepare(sql_);
    statement_ = std::move(statement);
  }
  // Every value is cleared before the map is applied again. A parameter absent from params_
  // therefore binds as NULL, not as its last value.
  statement_->Clear();
  for (auto it = params_.cbegin(); it != params_.cend(); ++it)
    statement_->Set(it.key(), it.value());
  return *statement_;
}

void FbQuery::ReadColumns() {
  columns_ = statement_->ColumnNames();
  columnIndex_.clear();
  // Walks backwards, so the first column of a repeated name wins: for ID, NAME, ID, the name ID
  // maps to 0.
  for (int i = static_cast<int>(columns_.size()) - 1; i >= 0; --i)
    columnIndex_.insert(columns_[i].toUpper(), i);
}

bool FbQuery::FetchCurrent() {
  // Cleared first, so after the last row Value finds no current row and gives null.
  current_.clear();
  if (!statement_->Fetch()) return false;
  const FbRow row = statement_->Row();
  current_.reserve(static_cast<size_t>(row.Count()));
  for (int i = 0; i < row.Count(); ++i) current_.push_back(row.Value(i));
  return true;
}

void FbQuery::Open() {
  Close();
  FbStatement& statement = Statement();
  if (uniDirectional_) {
    statement.OpenCursor();
    ReadColumns();
    // A failed first fetch closes the query, which resets its state, and passes the error on.
    try {
      eof_ = !FetchCurrent();
    } catch (const DatabaseError&) {
      Close();
      throw;
    }
  } else {
    // Rows are gathered locally and moved in only after ExecRows succeeds, so a failure leaves
    // rows_ empty from the Close above.
    std::vector<std::vector<QVariant>> rows;
    statement.ExecRows([&rows](const FbRow& row) {
      std::vector<QVariant>& values = rows.emplace_back();
      values.reserve(static_cast<size_t>(row.Count()));
      for (int i = 0; i < row.Count(); ++i) values.push_back(row.Value(i));
    });
    ReadColumns();
    rows_ = std::move(rows);
  }
  row_ = 0;
  active_ = true;
}

void FbQuery::Close() {
  // The statement stays prepared; only a cursor is ended.
  if (statement_) statement_->CloseCursor();
  rows_.clear();
  current_.clear();
  columns_.clear();
  columnIndex_.clear();
  // Drops the cached count.
  countedRows_ = -1;
  row_ = 0;
  eof_ = true;
  active_ = false;
}

void FbQuery::ExecSQL() {
  // Running the shared statement ends its cursor, so a unidirectional walk is reset to match.
  if (uniDirectional_) Close();
  Statement().Exec();
}

void FbQuery::RequireBidirectional() const {
  if (uniDirectional_) throw NotBidirectional();
}

int FbQuery::RecordCount() const {
  if (!uniDirectional_) return RowCount();
  // Cached in countedRows_ until Close, which setSql also calls.
  if (countedRows_ < 0) {
    FbStatement count(database_, transaction_);
    // Newlines surround the text, so a trailing "--" comment in sql_ cannot swallow the closing
    // parenthesis.
    count.Prepare(!countSql_.isEmpty()
                      ? countSql_
                      : QStringLiteral("select count(*) from (\n") + sql_ + QStringLiteral("\n)"));
    // Set ignores names the count statement does not use.
    for (auto it = params_.cbegin(); it != params_.cend(); ++it) count.Set(it.key(), it.value());
    count.Exec();
    countedRows_ = count.Value(count.ColumnNames().value(0)).toInt();
  }
  return countedRows_;
}

void FbQuery::First() {
  if (!uniDirectional_) {
    row_ = 0;
    return;
  }
  // Already standing on the first row: nothing is rerun. Otherwise the statement runs again.
  if (active_ && row_ == 0) return;
  Open();
}

void FbQuery::Next() {
  if (!uniDirectional_) {
    // Stops at RowCount, the position where Eof becomes true.
    if (row_ < RowCount()) ++row_;
    return;
  }
  if (eof_) return;
  ++row_;
  eof_ = !FetchCurrent();
}

void FbQuery::Last() {
  RequireBidirectional();
  // An empty result gives 0, which is already Eof.
  row_ = RowCount() > 0 ? RowCount() - 1 : 0;
}

void FbQuery::setRecNo(int row) {
  RequireBidirectional();
  // No range check here: Value gives null for a row out of range.
  row_ = row;
}

int FbQuery::FieldIndex(const QString& name) const {
  return columnIndex_.value(name.toUpper(), -1);
}

QVariant FbQuery::FieldByName(const QString& name) const {
  const int column = FieldIndex(name);
  if (column < 0) throw DatabaseError(QStringLiteral("Поле '%1' не найдено").arg(name));
  if (Eof()) return {};
  return Value(row_, column);
}

QVariant FbQuery::Value(int row, int column) const {
  if (uniDirectional_) {
    if (row != row_) throw NotBidirectional();
    if (eof_ || column < 0 || column >= static_cast<int>(current_.size())) return {};
    return current_[static_cast<size_t>(column)];
  }
  if (row < 0 || row >= RowCount()) return {};
  const std::vector<QVariant>& values = rows_[static_cast<size_t>(row)];
  if (column < 0 || column >= static_cast<int>(values.size())) return {};
  return values[static_cast<size_t>(column)];
}

QVariant FbQuery::Value(int row, const QString& name) const {
  const int column = FieldIndex(name);
  if (column < 0) throw DatabaseError(QStringLiteral("Поле '%1' не найдено").arg(name));
  return Value(row, column);
}

QStringList FbQuery::FieldNames() const {
  return columns_;
}

}  // namespace kelmo
