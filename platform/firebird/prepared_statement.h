// A statement prepared on one attachment through the client library: its
// parameter and column areas, its kind (a select, an executed procedure,
// anything else) and its runs. Only the files of this folder include it.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "fb_client.h"
#include "sql_descriptor.h"

namespace kelmo {

class PreparedStatement {
 public:
  // Prepares `sql` (UTF-8, "?" marks) in the transaction. Raises FbFailure.
  PreparedStatement(const std::shared_ptr<FbAttachment>& attachment, isc_tr_handle* tr,
                    const QByteArray& sql);
  // Frees the statement unless its attachment has ended (which ended it).
  ~PreparedStatement();
  PreparedStatement(const PreparedStatement&) = delete;
  PreparedStatement& operator=(const PreparedStatement&) = delete;

  bool PreparedOn(const FbAttachment* attachment) const { return attachment == owner_; }
  int ParameterCount() const { return parameters_.Count(); }
  const QStringList& ColumnNames() const { return columns_; }

  // Sets parameter `index` for the next run; in the run's transaction, since
  // a blob is written there. Raises FbFailure.
  void Bind(int index, const QVariant& value, isc_tr_handle* tr);
  // Runs the statement. A select hands each row to `row` until it answers
  // false; an executed procedure with outputs hands its one row; other
  // statements none. The cursor is closed when the run ends, however it
  // ends. Raises FbFailure.
  void Run(isc_tr_handle* tr, const std::function<bool()>& row);
  // A column of the row being handed over.
  QVariant Column(int column) const;
  // The current row copied out, and a column of such a copy (see
  // SqlDescriptor::CopyRow).
  bool CopyRow(std::vector<char>& out) const { return row_.CopyRow(out); }
  QVariant CopiedColumn(int column, const std::vector<char>& row) const {
    return row_.ReadCopy(column, row);
  }
  const SqlDescriptor& Row() const { return row_; }

  // Runs the statement as Run does but leaves a select's cursor open, so
  // that its rows are fetched one at a time; an executed procedure's one
  // row is fetched first. Raises FbFailure.
  void OpenCursor(isc_tr_handle* tr);
  // The next row into the row area (Column reads it); false after the last,
  // when the cursor is closed. Raises FbFailure (the cursor is closed then).
  bool Fetch();
  // Closes the cursor, if open; a run closes it first too.
  void CloseCursor();

 private:
  void Describe(isc_tr_handle* tr, const QByteArray& sql);

  std::weak_ptr<FbAttachment> attachment_;
  const FbAttachment* owner_ = nullptr;
  isc_db_handle* db_ = nullptr;
  isc_stmt_handle statement_ = 0;
  int kind_ = 0;
  SqlDescriptor parameters_;
  SqlDescriptor row_;
  QStringList columns_;
  isc_tr_handle* running_ = nullptr;
  bool cursorOpen_ = false;
  bool rowPending_ = false;  // an executed procedure's row, not yet fetched
};

}  // namespace kelmo
