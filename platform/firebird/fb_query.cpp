// Queries with named parameters, rows read in full or streamed.
#include "fb_query.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "database_error.h"
#include "fb_database.h"

namespace kelmo {
namespace {

QStringList ParameterNames(const QString& sql) {
  static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z_][A-Za-z0-9_]*)"));
  QStringList names;
  auto it = placeholder.globalMatch(sql);
  while (it.hasNext()) {
    const QString name = it.next().captured(1);
    if (!names.contains(name, Qt::CaseInsensitive)) names.append(name);
  }
  return names;
}

bool IsExecuteProcedure(const QString& sql) {
  static const QRegularExpression kExecuteProcedure(QStringLiteral("^\\s*execute\\s+procedure\\b"),
                                                    QRegularExpression::CaseInsensitiveOption);
  return kExecuteProcedure.match(sql).hasMatch();
}

DatabaseError NotUniDirectional() {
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
  Close();
  if (text != sql_) statement_.reset();
  sql_ = text;
  countSql_.clear();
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

void FbQuery::SetUniDirectional(bool on) {
  Close();
  uniDirectional_ = on;
}

QSqlQuery& FbQuery::Run() {
  // The connection first: a query made on a closed connection stays unusable.
  database_.Open();
  if (transaction_ != nullptr) transaction_->StartTransaction();
  // A statement run again in the same transaction keeps its preparation: a
  // walk that asks the same question for every case prepares it once.
  const bool keep =
      transaction_ != nullptr && statement_ && statementGeneration_ == transaction_->Generation();
  if (!keep) {
    statement_ = std::make_unique<QSqlQuery>(database_.Database());
    statement_->setForwardOnly(true);
    if (!statement_->prepare(sql_)) {
      const QSqlError error = statement_->lastError();
      statement_.reset();
      throw database_.Failure(error);
    }
    if (transaction_ != nullptr) statementGeneration_ = transaction_->Generation();
    described_ = false;
  }
  Bind(*statement_, sql_);
  if (!statement_->exec()) throw database_.Failure(statement_->lastError());
  return *statement_;
}

void FbQuery::Bind(QSqlQuery& query, const QString& sql) const {
  for (const QString& name : ParameterNames(sql))
    query.bindValue(QLatin1Char(':') + name, params_.value(name.toLower()));
}

bool FbQuery::Fetch(QSqlQuery& query, std::vector<QVariant>& into) const {
  if (!query.next()) {
    if (query.lastError().isValid()) throw database_.Failure(query.lastError());
    return false;
  }
  // Values by index: the driver builds a whole record (with the columns'
  // descriptions) on every call of record(), which costs more than the row.
  for (int i = 0; i < Columns(); ++i) into.push_back(query.value(i));
  return true;
}

void FbQuery::Open() {
  Close();
  QSqlQuery& query = Run();
  // The columns once per preparation: the driver looks up every column's
  // description each time it is asked for them.
  if (!described_) {
    statementLayout_ = query.record();
    statementColumns_.clear();
    for (int i = statementLayout_.count() - 1; i >= 0; --i)
      statementColumns_.insert(statementLayout_.fieldName(i).toUpper(), i);
    described_ = true;
  }
  layout_ = statementLayout_;
  columns_ = statementColumns_;
  // An executed procedure answers a single row, and the driver keeps
  // handing that row back: read it once.
  singleRow_ = IsExecuteProcedure(sql_);
  try {
    if (uniDirectional_) {
      streaming_ = true;
      eof_ = !Fetch(query, current_);
      if (eof_ || singleRow_) EndStream();
    } else {
      while (Fetch(query, rows_)) {
        ++rowCount_;
        if (singleRow_) break;
      }
      Release();
    }
  } catch (const DatabaseError&) {
    Close();
    throw;
  }
  row_ = 0;
  active_ = true;
}

void FbQuery::Close() {
  rows_.clear();
  rows_.shrink_to_fit();
  rowCount_ = 0;
  EndStream();
  current_.clear();
  countedRows_ = -1;
  layout_ = QSqlRecord();
  columns_.clear();
  row_ = 0;
  eof_ = true;
  active_ = false;
}

void FbQuery::EndStream() {
  if (streaming_) Release();
  streaming_ = false;
}

void FbQuery::Release() {
  if (!statement_) return;
  statement_->finish();
  // Without a transaction of ours the driver ran the statement in one of its
  // own, which ends only with the statement: keeping it would keep what the
  // statement did uncommitted and its snapshot of the data.
  if (transaction_ == nullptr) statement_.reset();
}

void FbQuery::ExecSQL() {
  // The statement is shared with the rows a stream still reads.
  if (streaming_) Close();
  Run();
  Release();
}

void FbQuery::RequireBidirectional() const {
  if (uniDirectional_) throw NotUniDirectional();
}

int FbQuery::RecordCount() const {
  if (!uniDirectional_) return rowCount_;
  if (countedRows_ < 0) {
    if (active_ && singleRow_) {
      countedRows_ = row_ + (eof_ ? 0 : 1);
    } else {
      const QString sql = !countSql_.isEmpty() ? countSql_
                                               : QStringLiteral("select count(*) from (\n") + sql_ +
                                                     QStringLiteral("\n)");
      QSqlQuery count(database_.Database());
      count.setForwardOnly(true);
      if (!count.prepare(sql)) throw database_.Failure(count.lastError());
      Bind(count, sql);
      if (!count.exec()) throw database_.Failure(count.lastError());
      countedRows_ = count.next() ? count.value(0).toInt() : 0;
    }
  }
  return countedRows_;
}

void FbQuery::First() {
  if (!uniDirectional_) {
    row_ = 0;
    return;
  }
  if (active_ && row_ == 0) return;
  Open();
}

void FbQuery::Next() {
  if (!uniDirectional_) {
    if (row_ < rowCount_) ++row_;
    return;
  }
  if (eof_) return;
  ++row_;
  current_.clear();
  if (singleRow_ || !streaming_ || !Fetch(*statement_, current_)) {
    eof_ = true;
    EndStream();
  }
}

void FbQuery::Last() {
  RequireBidirectional();
  row_ = rowCount_ > 0 ? rowCount_ - 1 : 0;
}

void FbQuery::setRecNo(int row) {
  RequireBidirectional();
  row_ = row;
}

int FbQuery::FieldIndex(const QString& name) const {
  return columns_.value(name.toUpper(), -1);
}

QVariant FbQuery::FieldByName(const QString& name) const {
  const int column = FieldIndex(name);
  if (column < 0) throw DatabaseError(QStringLiteral("Поле '%1' не найдено").arg(name));
  if (Eof()) return {};
  return Value(row_, column);
}

QVariant FbQuery::Value(int row, int column) const {
  if (column < 0 || column >= Columns()) return {};
  if (uniDirectional_) {
    if (row != row_) throw NotUniDirectional();
    return eof_ ? QVariant() : current_[static_cast<size_t>(column)];
  }
  if (row < 0 || row >= rowCount_) return {};
  return rows_[static_cast<size_t>(row) * static_cast<size_t>(Columns()) +
               static_cast<size_t>(column)];
}

QVariant FbQuery::Value(int row, const QString& name) const {
  const int column = FieldIndex(name);
  if (column < 0) throw DatabaseError(QStringLiteral("Поле '%1' не найдено").arg(name));
  return Value(row, column);
}

QStringList FbQuery::FieldNames() const {
  QStringList names;
  for (int i = 0; i < layout_.count(); ++i) names.append(layout_.fieldName(i));
  return names;
}

}  // namespace kelmo
