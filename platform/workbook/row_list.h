// The rows of a sheet by index (row number - 1), without those written out
// of it (Worksheet::WriteOutRows): their place is a gap that reads as empty
// rows and holds nothing, so that a sheet of any length keeps in memory only
// the rows above and below it.
// Cost: an index is a comparison away from its row; closing rows into the
// gap moves the rows below it (a few, as a sheet is filled downwards).
#pragma once

#include <cstddef>
#include <vector>

namespace kelmo::workbook {

template <typename Row>
class RowList {
 public:
  size_t size() const { return rows_.size() + gap_; }
  // A row that is not in the gap.
  Row& operator[](size_t i) { return rows_[i < gapAt_ ? i : i - gap_]; }
  // Any row; one in the gap is empty.
  const Row& operator[](size_t i) const {
    if (i < gapAt_) return rows_[i];
    return i < gapAt_ + gap_ ? empty_ : rows_[i - gap_];
  }
  // Grows or shrinks to `n` rows; never into the gap.
  void resize(size_t n) { rows_.resize(n - gap_); }
  // Inserts `count` empty rows before row index `i` (not above the gap's end).
  void insert(size_t i, size_t count) {
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(Physical(i)), count, Row{});
  }
  // Removes the rows of indexes [from, to) (none in or above the gap).
  void erase(size_t from, size_t to) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(Physical(from)),
                rows_.begin() + static_cast<std::ptrdiff_t>(Physical(to)));
  }
  // Closes the rows of indexes [from, to) into the gap: the first call opens
  // it at `from`, later calls go on where it ends.
  void CloseIntoGap(size_t from, size_t to) {
    if (gap_ == 0) gapAt_ = from;
    const size_t at = gapAt_;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(at),
                rows_.begin() + static_cast<std::ptrdiff_t>(at + (to - from)));
    gap_ += to - from;
  }
  // The rows in memory, in order.
  const std::vector<Row>& InMemory() const { return rows_; }

 private:
  size_t Physical(size_t i) const { return i < gapAt_ ? i : i - gap_; }

  std::vector<Row> rows_;
  size_t gapAt_ = 0;  // index of the gap's first row
  size_t gap_ = 0;    // rows in the gap
  Row empty_;
};

}  // namespace kelmo::workbook
