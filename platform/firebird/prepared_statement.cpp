// Preparing, describing and running one statement through the client API.
#include "prepared_statement.h"

namespace kelmo {
namespace {

// The statement's kind as the engine reports it (isc_info_sql_stmt_*).
int StatementKind(isc_stmt_handle* statement) {
  // Only the statement type is asked for. The answer is a tag byte, then a two-byte length, then
  // the value. isc_vax_integer reads both in the engine's byte order on any host: with a length of
  // 4, the kind is read from bytes 3 to 6.
  const char request[] = {isc_info_sql_stmt_type};
  char answer[16] = {};
  FbStatus status;
  if (isc_dsql_sql_info(status.Vector(), statement, sizeof request, request, sizeof answer,
                        answer) != 0)
    ThrowFailure(status);
  // A reply that does not start with the requested tag gives kind 0. Run and OpenCursor then take
  // it for a statement that answers no rows.
  if (answer[0] != isc_info_sql_stmt_type) return 0;
  const auto length = static_cast<short>(isc_vax_integer(answer + 1, 2));
  return static_cast<int>(isc_vax_integer(answer + 3, length));
}

// Closes the open cursor of a select when its run ends.
class CursorCloser {
 public:
  // Used by Run only. Its destructor closes the cursor whether the fetch loop ends by a false
  // answer, after the last row or by a thrown failure, so the next run finds no cursor open. The
  // close's own status is ignored because a destructor must not throw.
  explicit CursorCloser(isc_stmt_handle* statement) : statement_(statement) {}
  ~CursorCloser() {
    FbStatus ignored;
    isc_dsql_free_statement(ignored.Vector(), statement_, DSQL_close);
  }
  CursorCloser(const CursorCloser&) = delete;
  CursorCloser& operator=(const CursorCloser&) = delete;

 private:
  isc_stmt_handle* statement_;
};

}  // namespace

// owner_ keeps the raw attachment pointer so that PreparedOn can still compare it after the
// weak_ptr has expired. db_ is the handle used later for blob reads and writes.
PreparedStatement::PreparedStatement(const std::shared_ptr<FbAttachment>& attachment,
                                     isc_tr_handle* tr, const QByteArray& sql)
    : attachment_(attachment), owner_(attachment.get()), db_(attachment->Handle()) {
  FbStatus status;
  if (isc_dsql_allocate_statement(status.Vector(), db_, &statement_) != 0) ThrowFailure(status);
  // The destructor never runs when the constructor throws, so a failed describe drops the
  // allocated handle here.
  try {
    Describe(tr, sql);
  } catch (...) {
    FbStatus ignored;
    isc_dsql_free_statement(ignored.Vector(), &statement_, DSQL_drop);
    throw;
  }
}

// The column area starts with room for 20 entries. When the prepare reports more in sqld, Reserve
// replaces the area and describe fills it again. With 25 columns Reserve(25) answers true and the
// describe repeats; with 3 it answers false and the describe is skipped.
void PreparedStatement::Describe(isc_tr_handle* tr, const QByteArray& sql) {
  FbStatus status;
  if (isc_dsql_prepare(status.Vector(), tr, &statement_, 0, sql.constData(), kSqlDialect,
                       row_.Get()) != 0)
    ThrowFailure(status);
  if (row_.Reserve(row_.Get()->sqld) &&
      isc_dsql_describe(status.Vector(), &statement_, kSqlDialect, row_.Get()) != 0)
    ThrowFailure(status);
  // Buffers are bound only once the area has its final size, because Reserve replaces the area.
  row_.AllocateColumns();
  for (int i = 0; i < row_.Count(); ++i) columns_.append(row_.ColumnName(i));
  // Parameters go through the same two-step describe. KeepParameterTypes then remembers each
  // described type and makes every parameter NULL.
  if (isc_dsql_describe_bind(status.Vector(), &statement_, kSqlDialect, parameters_.Get()) != 0)
    ThrowFailure(status);
  if (parameters_.Reserve(parameters_.Get()->sqld) &&
      isc_dsql_describe_bind(status.Vector(), &statement_, kSqlDialect, parameters_.Get()) != 0)
    ThrowFailure(status);
  parameters_.KeepParameterTypes();
  kind_ = StatementKind(&statement_);
}

// If the attachment has ended, its statements ended with it, so the handle is not freed a second
// time.
PreparedStatement::~PreparedStatement() {
  if (statement_ == 0 || attachment_.expired()) return;
  // Dropping the statement closes its cursor as well.
  FbStatus ignored;
  isc_dsql_free_statement(ignored.Vector(), &statement_, DSQL_drop);
}

void PreparedStatement::Bind(int index, const QVariant& value, isc_tr_handle* tr) {
  parameters_.Bind(index, value, db_, tr);
}

// A cursor left open by OpenCursor is closed first. running_ holds the run's transaction while
// rows are handed over, so that Column can read blob columns in it. The Done guard clears it on
// every exit, a thrown failure included.
void PreparedStatement::Run(isc_tr_handle* tr, const std::function<bool()>& row) {
  CloseCursor();
  FbStatus status;
  XSQLDA* in = parameters_.Count() > 0 ? parameters_.Get() : nullptr;
  running_ = tr;
  struct Done {
    isc_tr_handle*& running;
    ~Done() { running = nullptr; }
  } done{running_};
  if (kind_ == isc_info_sql_stmt_select || kind_ == isc_info_sql_stmt_select_for_upd) {
    if (isc_dsql_execute(status.Vector(), tr, &statement_, kSqlDialect, in) != 0)
      ThrowFailure(status);
    const CursorCloser cursor(&statement_);
    for (;;) {
      const ISC_STATUS fetched =
          isc_dsql_fetch(status.Vector(), &statement_, kSqlDialect, row_.Get());
      // 100 is the fetch's answer after the last row; any other nonzero answer is a failure.
      if (fetched == 100) break;
      if (fetched != 0) ThrowFailure(status);
      if (!row()) break;
    }
    return;
  }
  // An executed procedure with outputs answers its one row through execute2, straight into the row
  // area, with no cursor to fetch from.
  if (kind_ == isc_info_sql_stmt_exec_procedure && row_.Count() > 0) {
    if (isc_dsql_execute2(status.Vector(), tr, &statement_, kSqlDialect, in, row_.Get()) != 0)
      ThrowFailure(status);
    row();
    return;
  }
  if (isc_dsql_execute(status.Vector(), tr, &statement_, kSqlDialect, in) != 0)
    ThrowFailure(status);
}

// Unlike Run, this leaves the cursor open. A procedure's row already lies in the row area, so
// rowPending_ makes the first Fetch answer it without a fetch call. Other statements that are not
// selects leave cursorOpen_ false, so their first Fetch answers false.
void PreparedStatement::OpenCursor(isc_tr_handle* tr) {
  CloseCursor();
  FbStatus status;
  XSQLDA* in = parameters_.Count() > 0 ? parameters_.Get() : nullptr;
  if (kind_ == isc_info_sql_stmt_exec_procedure && row_.Count() > 0) {
    if (isc_dsql_execute2(status.Vector(), tr, &statement_, kSqlDialect, in, row_.Get()) != 0)
      ThrowFailure(status);
    rowPending_ = true;
  } else {
    if (isc_dsql_execute(status.Vector(), tr, &statement_, kSqlDialect, in) != 0)
      ThrowFailure(status);
    cursorOpen_ = kind_ == isc_info_sql_stmt_select || kind_ == isc_info_sql_stmt_select_for_upd;
  }
  running_ = tr;
}

bool PreparedStatement::Fetch() {
  if (rowPending_) {
    rowPending_ = false;
    return true;
  }
  // The walk ends here once a procedure's one row has been answered, or at once for a statement
  // without a cursor. The transaction is forgotten as well.
  if (!cursorOpen_) {
    running_ = nullptr;
    return false;
  }
  FbStatus status;
  const ISC_STATUS fetched = isc_dsql_fetch(status.Vector(), &statement_, kSqlDialect, row_.Get());
  if (fetched == 0) return true;
  // The cursor is closed both after the last row and on a failure, before the failure is raised.
  CloseCursor();
  if (fetched != 100) ThrowFailure(status);
  return false;
}

void PreparedStatement::CloseCursor() {
  if (cursorOpen_) {
    FbStatus ignored;
    isc_dsql_free_statement(ignored.Vector(), &statement_, DSQL_close);
  }
  cursorOpen_ = false;
  rowPending_ = false;
  running_ = nullptr;
}

// Reads the row area as the last execute or fetch left it. A blob column is read in running_,
// which is null outside a run or an open cursor.
QVariant PreparedStatement::Column(int column) const {
  return row_.Read(column, db_, running_);
}

}  // namespace kelmo
