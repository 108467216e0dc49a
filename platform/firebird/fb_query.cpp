// Queries with named parameters and rows read in full.
#include "fb_query.h"

#include "database_error.h"
#include "fb_database.h"
#include "fb_statement.h"
#include "sql_placeholders.h"

namespace kelmo {

FbQuery::FbQuery(FbDatabase& database, FbTransaction* transaction)
    : database_(database), transaction_(transaction) {}

void FbQuery::setSql(const QStringList& lines) {
  setSql(lines.join(QLatin1Char('\n')));
}

void FbQuery::setSql(const QString& text) {
  Close();
  sql_ = text;
  const QStringList names = ParameterNames(sql_);
  QVariantMap kept;
  for (auto it = params_.cbegin(); it != params_.cend(); ++it)
    if (names.contains(it.key(), Qt::CaseInsensitive)) kept.insert(it.key(), it.value());
  params_ = kept;
}

void FbQuery::setParam(const QString& name, const QVariant& value) {
  params_.insert(name.toLower(), value);
}

QVariant FbQuery::param(const QString& name) const {
  return params_.value(name.toLower());
}

void FbQuery::Open() {
  Close();
  FbStatement statement(database_, transaction_);
  statement.Prepare(sql_);
  for (auto it = params_.cbegin(); it != params_.cend(); ++it) statement.Set(it.key(), it.value());
  std::vector<std::vector<QVariant>> rows;
  statement.ExecRows([&rows](const FbRow& row) {
    std::vector<QVariant>& values = rows.emplace_back();
    values.reserve(static_cast<size_t>(row.Count()));
    for (int i = 0; i < row.Count(); ++i) values.push_back(row.Value(i));
  });
  columns_ = statement.ColumnNames();
  rows_ = std::move(rows);
  row_ = 0;
  active_ = true;
}

void FbQuery::Close() {
  rows_.clear();
  columns_.clear();
  row_ = 0;
  active_ = false;
}

void FbQuery::ExecSQL() {
  FbStatement statement(database_, transaction_);
  statement.Prepare(sql_);
  for (auto it = params_.cbegin(); it != params_.cend(); ++it) statement.Set(it.key(), it.value());
  statement.Exec();
}

int FbQuery::FieldIndex(const QString& name) const {
  for (int i = 0; i < columns_.size(); ++i)
    if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QVariant FbQuery::FieldByName(const QString& name) const {
  const int column = FieldIndex(name);
  if (column < 0) throw DatabaseError(QStringLiteral("Поле '%1' не найдено").arg(name));
  if (Eof()) return {};
  return rows_[static_cast<size_t>(row_)][static_cast<size_t>(column)];
}

QVariant FbQuery::Value(int row, int column) const {
  if (row < 0 || row >= RecordCount()) return {};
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
