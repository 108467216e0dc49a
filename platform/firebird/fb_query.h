// A query of a Firebird connection as the forms hold one: an SQL text kept
// with it, parameters set by name, and, for a select, its rows read in full
// when it opens, with a current row walked by First/Next and fields read by
// name. Reading every row at once lets a run commit while it walks them.
// The statement is prepared once for as long as its text stays the same, so
// that a walk that asks the same question for every case prepares it once.
//
// A unidirectional query (SetUniDirectional) streams its result instead, for
// a result walked once from its start: Open runs the statement to its first
// row and Next fetches the next, so only the current row is held. Its
// statement stays open while the rows are read, so the transaction must not
// end before the walk does (until Eof or Close). First runs the statement
// again unless the query stands on its first row; RecordCount runs a count
// of the statement's rows once (also before Open, so that a walk can show
// its length before the statement runs); Last, setRecNo and Value of
// another row than the current one raise "Операция недоступна для
// однонаправленного набора данных".
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace kelmo {

class FbDatabase;
class FbTransaction;
class FbStatement;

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
  // The statement that counts a unidirectional query's rows, with the same
  // parameters; without it RecordCount counts the rows of the query's own
  // statement as a derived table, which needs its columns' names distinct.
  void setCountSql(const QString& text) { countSql_ = text; }

  // Parameter values by name (":dbeg" is set as "dbeg"); a null QVariant is
  // SQL NULL.
  void setParam(const QString& name, const QVariant& value);
  QVariant param(const QString& name) const;

  // Streams the rows of the next Open (see above); closes the query.
  void SetUniDirectional(bool on);
  bool UniDirectional() const { return uniDirectional_; }

  // Runs a select and reads all its rows (a unidirectional query: its first
  // row); the current row is the first. An executed procedure answers its
  // one row of outputs. Values read as FbStatement reads them (NUMERIC and
  // DECIMAL as an exact FbDecimal). Raises DatabaseError with the engine's
  // message; the query stays closed.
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
  bool Eof() const { return uniDirectional_ ? eof_ : row_ >= RowCount(); }
  int RecNo() const { return row_; }
  void setRecNo(int row);

  // A field of the current row, name without regard to case; an unknown name
  // raises DatabaseError "Поле '<name>' не найдено"; no current row gives null.
  QVariant FieldByName(const QString& name) const;
  // A field of any row, by row and column index.
  QVariant Value(int row, int column) const;
  QVariant Value(int row, const QString& name) const;
  // Column names as the engine gives them (upper case for unquoted names).
  QStringList FieldNames() const;
  int FieldIndex(const QString& name) const;

 private:
  // The statement prepared, its parameters set.
  FbStatement& Statement();
  void ReadColumns();
  void RequireBidirectional() const;
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The cursor's current row into current_; false after the last.
  bool FetchCurrent();

  FbDatabase& database_;
  FbTransaction* transaction_;
  QString sql_;
  QString countSql_;
  QVariantMap params_;
  std::unique_ptr<FbStatement> statement_;
  QStringList columns_;
  QHash<QString, int> columnIndex_;  // by upper-case name, the first of a name
  std::vector<std::vector<QVariant>> rows_;
  std::vector<QVariant> current_;  // a unidirectional query's current row
  mutable int countedRows_ = -1;
  bool uniDirectional_ = false;
  int row_ = 0;
  bool eof_ = true;
  bool active_ = false;
};

}  // namespace kelmo
