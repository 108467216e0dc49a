// The record of a written-out row (see row_record.h).
#include "row_record.h"

#include <cstdint>
#include <cstring>

namespace kelmo::workbook {

namespace {

// Marks of the row.
constexpr uint8_t kCustomHeight = 1, kHidden = 2, kCustomFormat = 4, kHeight = 8;
// A cell's first byte: its type in the low bits, then what follows it.
constexpr uint8_t kTypeBits = 7, kStyled = 8, kFormula = 16;

// Writes a variable-length number: 7 bits at a time, lowest bits first, with the high bit set on
// every byte except the last. For example, 300 gives 0xAC 0x02.
void PutNumber(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>(static_cast<uint8_t>(v) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

// Writes the raw bytes of the double in the machine's own order. Reader::Double reads them back
// with the same copy.
void PutDouble(std::string& out, double v) {
  char bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  out.append(bytes, sizeof v);
}

// Reads through a record from front to end. Each read returns false instead of going past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
  bool Done() const { return at_ == end_; }
  bool Byte(uint8_t& v) {
    if (at_ == end_) return false;
    v = static_cast<uint8_t>(*at_++);
    return true;
  }
  // Reads the format that PutNumber writes. It accepts at most five bytes (shifts 0 to 28) and
  // rejects values above UINT32_MAX or a fifth byte that still has its continuation bit set.
  bool Number(uint32_t& v) {
    uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b = 0;
      if (!Byte(b)) return false;
      value |= static_cast<uint64_t>(b & 0x7f) << shift;
      if (!(b & 0x80)) {
        if (value > UINT32_MAX) return false;
        v = static_cast<uint32_t>(value);
        return true;
      }
    }
    return false;
  }
  bool Double(double& v) {
    if (end_ - at_ < static_cast<std::ptrdiff_t>(sizeof v)) return false;
    std::memcpy(&v, at_, sizeof v);
    at_ += sizeof v;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
};

}  // namespace

// The record's layout is a marks byte, then the height (only when it is not zero), then the row's
// style, then each cell. A cell is a head byte, its column step, and its style, formula and value
// when present; an empty cell carries only its head byte and step.
void AppendRowRecord(std::string& out, const Worksheet::Row& row) {
  const bool height = row.height != 0;
  out += static_cast<char>((row.customHeight ? kCustomHeight : 0) | (row.hidden ? kHidden : 0) |
                           (row.customFormat ? kCustomFormat : 0) | (height ? kHeight : 0));
  if (height) PutDouble(out, row.height);
  PutNumber(out, row.style);
  uint32_t column = 0;
  for (const Worksheet::Cell& c : row.cells) {
    out += static_cast<char>(static_cast<uint8_t>(c.type) | (c.style ? kStyled : 0) |
                             (c.formula ? kFormula : 0));
    // Storing steps instead of column numbers keeps neighbouring cells to one byte. For example,
    // columns 3, 4 and 10 are stored as 3, 1 and 6.
    PutNumber(out, c.column - column);  // columns ascend within a row
    column = c.column;
    if (c.style) PutNumber(out, c.style);
    if (c.formula) PutNumber(out, c.formula);
    switch (c.type) {
      case CellType::Number:
      case CellType::Boolean:
        PutDouble(out, c.number);
        break;
      case CellType::Text:
      case CellType::Error:
        PutNumber(out, c.text);
        break;
      case CellType::Empty:
        break;
    }
  }
}

// Mirrors AppendRowRecord field by field. The record has no cell count: cells are read until the
// bytes run out.
bool ReadRowRecord(std::string_view record, Worksheet::Row& row) {
  Reader in(record);
  uint8_t marks = 0;
  // Any mark bit beyond the four known ones means the record was not made by AppendRowRecord.
  if (!in.Byte(marks) || marks > (kCustomHeight | kHidden | kCustomFormat | kHeight)) return false;
  row.customHeight = (marks & kCustomHeight) != 0;
  row.hidden = (marks & kHidden) != 0;
  row.customFormat = (marks & kCustomFormat) != 0;
  // Reset here so that a row without the kHeight mark reads back with height 0.
  row.height = 0;
  if ((marks & kHeight) && !in.Double(row.height)) return false;
  if (!in.Number(row.style)) return false;
  row.cells.clear();
  uint32_t column = 0;
  while (!in.Done()) {
    uint8_t head = 0;
    uint32_t step = 0;
    // Rejects a head byte with unknown bits, or one whose type is above CellType::Error.
    if (!in.Byte(head) || (head & ~(kTypeBits | kStyled | kFormula)) ||
        (head & kTypeBits) > static_cast<uint8_t>(CellType::Error) || !in.Number(step))
      return false;
    // Columns ascend within the sheet's bounds, as the row's cells did.
    if (step == 0 || step > static_cast<uint32_t>(kMaxColumns) - column) return false;
    Worksheet::Cell& c = row.cells.emplace_back();
    c.type = static_cast<CellType>(head & kTypeBits);
    // The step check just before this keeps the running column at or below kMaxColumns.
    column += step;
    c.column = column;
    if ((head & kStyled) && !in.Number(c.style)) return false;
    if ((head & kFormula) && !in.Number(c.formula)) return false;
    switch (c.type) {
      case CellType::Number:
      case CellType::Boolean:
        if (!in.Double(c.number)) return false;
        break;
      case CellType::Text:
      case CellType::Error:
        if (!in.Number(c.text)) return false;
        break;
      case CellType::Empty:
        break;
    }
  }
  return true;
}

}  // namespace kelmo::workbook
