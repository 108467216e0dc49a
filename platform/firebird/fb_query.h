// A query of a Firebird connection as the forms hold one: an SQL text kept
// with it, parameters set by name, and, for a select, its rows read in full
// when it opens, with a current row walked by First/Next and fields read by
// name. Reading every row at once lets a run commit while it walks them.
//
// A unidirectional query (SetUniDirectional) streams its result instead, for
// a result walked once from its start: Open runs the statement to its first
// row and Next fetches the next, so only the current row is held. Its
// statement stays open while the rows are read, so the transaction must not
// end before the walk does (until Eof or Close). First runs the statement
// again unless the query stands on its first row; RecordCount runs a count
// of the statement's rows once (also before Open, so that a walk can show
// its length before the statement runs); Last, setRecNo and Value of another row than
// the current one raise "Операция недоступна для однонаправленного набора
// данных".
#pragma once

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <vector>

class QSqlQuery;

namespace kelmo {

class FbDatabase;
class FbTransaction;

class FbQuery {
 public:
  // The transaction, when given, is started before the query runs.
  FbQuery(FbDatabase& database, FbTransaction* transaction = nullptr);
  ~FbQuery();
  FbQuery(FbQuery&& other) noexcept;

  // The statement; lines are joined with "\n". Changing it closes the query
  // and keeps the parameters that the new text still names.
  void setSql(const QStringList& lines);
  void setSql(const QString& text);
  const QString& sql() const { return sql_; }

  // Parameter values by name (":dbeg" is set as "dbeg"); a null QVariant is
  // SQL NULL.
  void setParam(const QString& name, const QVariant& value);
  QVariant param(const QString& name) const;

  // The statement that counts a unidirectional query's rows, with the same
  // parameters; without it RecordCount counts the rows of the query's own
  // statement as a derived table, which needs its columns' names distinct.
  void setCountSql(const QString& text) { countSql_ = text; }

  // Streams the rows of the next Open (see above); closes the query.
  void SetUniDirectional(bool on);
  bool UniDirectional() const { return uniDirectional_; }

  // Runs a select and reads all its rows (a unidirectional query: its first
  // row); the current row is the first. Raises DatabaseError with the
  // driver's message; the query stays closed.
  // Cost: every row in memory, unless unidirectional.
  void Open();
  void Close();
  bool Active() const { return active_; }
  // Runs a statement without rows; raises DatabaseError.
  void ExecSQL();

  int RecordCount() const;
  void First();
  void Next();
  void Last();
  bool Eof() const { return uniDirectional_ ? eof_ : row_ >= rowCount_; }
  int RecNo() const { return row_; }
  void setRecNo(int row);

  // A field of the current row, name without regard to case; an unknown name
  // raises DatabaseError "Поле '<name>' не найдено"; no current row gives null.
  QVariant FieldByName(const QString& name) const;
  // A field of any row, by row and column index.
  QVariant Value(int row, int column) const;
  QVariant Value(int row, const QString& name) const;
  // Column names as the driver gives them (upper case for unquoted names).
  QStringList FieldNames() const;
  int FieldIndex(const QString& name) const;

 private:
  // Runs the statement with the parameters bound, prepared once per
  // transaction.
  QSqlQuery& Run();
  void Bind(QSqlQuery& query, const QString& sql) const;
  // Releases the statement's open result.
  void EndStream();
  void Release();
  // Reads the query's next row into `into`; false after the last.
  bool Fetch(QSqlQuery& query, std::vector<QVariant>& into) const;
  void RequireBidirectional() const;
  int Columns() const { return layout_.count(); }

  FbDatabase& database_;
  FbTransaction* transaction_;
  QString sql_;
  QString countSql_;
  QVariantMap params_;
  QSqlRecord layout_;
  // Column numbers by upper-case name (the first column of a name).
  QHash<QString, int> columns_;
  // A bidirectional query's rows, one after another, Columns() values each.
  std::vector<QVariant> rows_;
  int rowCount_ = 0;
  // The prepared statement, of the transaction generation it was prepared
  // in; a unidirectional query streams from it and holds its current row.
  std::unique_ptr<QSqlQuery> statement_;
  std::uint64_t statementGeneration_ = 0;
  QSqlRecord statementLayout_;
  QHash<QString, int> statementColumns_;
  bool described_ = false;
  bool streaming_ = false;
  std::vector<QVariant> current_;
  mutable int countedRows_ = -1;
  bool uniDirectional_ = false;
  bool singleRow_ = false;
  int row_ = 0;
  bool eof_ = true;
  bool active_ = false;
};

}  // namespace kelmo
