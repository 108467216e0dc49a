// A select walked on threads of its own, a few batches of rows ahead of its
// reader: a large register spends about as long in the engine's statement as
// in writing its cells, and the two then overlap. One thread fetches the rows
// and copies them out; a second one makes the copies into what the reader
// takes: the values of their columns (ForEachRowAhead), or whatever the
// caller's own code makes of them there (ForEachMadeAhead), so that the
// reader's thread is left only the work that must be done on it. What the
// second thread makes reaches the caller's thread in the statement's order.
// The caller leaves the database alone until the walk returns.
//
// Errors: the statement's DatabaseError, and whatever the caller's code
// raises on either thread, stop the walk (its cursor closed) and are raised
// to the caller.
// Cost: one cursor; about two thousand rows held at a time, copied (a
// row's bytes are its columns' buffers, a varying text's at its longest).
#pragma once

#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace kelmo {

class FbStatement;

using RowValues = std::vector<QVariant>;

// Each row as the values of its columns (a statement with a blob column is
// read so too).
void ForEachRowAhead(FbStatement& statement, const std::function<void(const RowValues&)>& use);

// A batch of fetched rows, each copied as FbRow::CopyInto copies it; its
// columns read through FbStatement::CopiedText, CopiedNumber and
// CopiedDate.
class CopiedRows {
 public:
  CopiedRows() = default;
  CopiedRows(size_t rowSize, size_t capacity) : rowSize_(rowSize) {
    bytes_.resize(rowSize * capacity);
  }
  size_t size() const { return count_; }
  bool full() const { return (count_ + 1) * rowSize_ > bytes_.size(); }
  const char* operator[](size_t row) const { return bytes_.data() + row * rowSize_; }
  // Room for the next row.
  char* Append() { return bytes_.data() + rowSize_ * count_++; }

 private:
  size_t rowSize_ = 0;
  size_t count_ = 0;
  std::vector<char> bytes_;
};

namespace rows_ahead {
using Made = std::shared_ptr<void>;
using Hand = std::function<bool(Made)>;
void Walk(FbStatement& statement, const std::function<void(const CopiedRows*, const Hand&)>& make,
          const std::function<void(void*)>& use);
}  // namespace rows_ahead

// The rows made on the walk's second thread by `make`, which is given each
// batch of copied rows in order and then nullptr once, at the end, and hands
// on what it has made through its second argument, as often as it likes
// (false: the reader has stopped, and `make` returns). `use` takes each
// handed batch on the caller's thread, in order. `make` keeps whatever it
// carries from one batch to the next (the caller may read it once the walk
// has returned). A statement with a blob column cannot be walked so
// (std::invalid_argument).
template <typename Made>
void ForEachMadeAhead(
    FbStatement& statement,
    const std::function<void(const CopiedRows*, const std::function<bool(Made&&)>&)>& make,
    const std::function<void(Made&)>& use) {
  rows_ahead::Walk(
      statement,
      [&make](const CopiedRows* rows, const rows_ahead::Hand& hand) {
        make(rows, [&hand](Made&& made) { return hand(std::make_shared<Made>(std::move(made))); });
      },
      [&use](void* made) { use(*static_cast<Made*>(made)); });
}

}  // namespace kelmo
