// The XML text of a sheet's rows (see row_text.h).
#include "row_text.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "cell_address.h"
#include "workbook_error.h"
#include "xml_part.h"

namespace kelmo::workbook {

namespace {

constexpr uint32_t kKnownStyles = 256;
constexpr uint32_t kNamedColumns = 64;
constexpr size_t kLongestColumn = 8;
// A part whose prefix is longer than this has every cell written with its
// address, as the writer always has.
constexpr size_t kLongestPlainPrefix = 16;

char* Copy(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// Appends to a string through a pointer: room is made a row at a time (the
// most a row's text can take), and the string is cut to what was written
// when the writer goes.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), used_(out.size()) {}
  ~Writer() { out_.resize(used_); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // Where to write, with room for `count` bytes.
  char* Room(size_t count) {
    if (out_.size() - used_ < count)
      out_.resize(std::max(out_.size() + out_.size() / 2, used_ + count));
    return out_.data() + used_;
  }
  void Done(const char* end) { used_ = static_cast<size_t>(end - out_.data()); }

 private:
  std::string& out_;
  size_t used_;
};

}  // namespace

struct RowText::Texts {
  // A short text put whole with the padding behind it (the room made for a
  // cell or a row always has it): a copy of a fixed size is a few
  // instructions, and only the text's own size moves the pointer on.
  class Snippet {
   public:
    static constexpr size_t kPadded = 48;
    Snippet() = default;
    explicit Snippet(std::string_view text)
        : size_(text.size()), long_(text.size() > kPadded ? text : std::string_view()) {
      if (size_ <= kPadded) std::memcpy(short_, text.data(), size_);
    }
    char* Put(char* at) const {
      if (size_ <= kPadded)
        std::memcpy(at, short_, kPadded);
      else
        std::memcpy(at, long_.data(), size_);
      return at + size_;
    }
    std::string_view Text() const { return {size_ <= kPadded ? short_ : long_.data(), size_}; }

   private:
    char short_[kPadded] = {};
    size_t size_ = 0;
    std::string long_;
  };

  Texts(Worksheet& sheet, const std::string& p, std::shared_ptr<const std::vector<int32_t>> index)
      : rowOpen("<" + p + "row r=\""),
        rowEnd("</" + p + "row>"),
        cellOpen("<" + p + "c"),
        addressedOpen("<" + p + "c r=\""),
        textValue(" t=\"s\"><" + p + "v>"),
        booleanValue(" t=\"b\"><" + p + "v>"),
        numberValue("><" + p + "v>"),
        valueEnd("</" + p + "v></" + p + "c>"),
        cEnd("</" + p + "c>"),
        f("<" + p + "f>"),
        fEnd("</" + p + "f>"),
        v("<" + p + "v>"),
        vEnd("</" + p + "v>"),
        // The most a row's own tags and a plain cell take, the padding of
        // the last text put included.
        plainCells(p.size() <= kLongestPlainPrefix),
        rowRoom(256 + 2 * p.size()),
        cellRoom(256 + 4 * p.size()),
        strings(sheet.Strings()),
        sstIndex(std::move(index)),
        outFirst(sheet.WrittenOutFirst()),
        outLast(sheet.WrittenOutLast()) {
    styledOpen[0] = cellOpen;
    for (uint32_t s = 1; s < kKnownStyles; ++s)
      styledOpen[s] = Snippet("<" + p + "c s=\"" + std::to_string(s) + "\"");
    for (uint32_t k = 1; k < kNamedColumns; ++k) columnNames[k] = ColumnName(static_cast<int>(k));
  }

  Snippet rowOpen, rowEnd, cellOpen, addressedOpen, textValue, booleanValue, numberValue, valueEnd;
  Snippet styledOpen[kKnownStyles];  // an unaddressed cell's opening by its style
  // The cells with a formula or an error, put together in a string.
  std::string cEnd, f, fEnd, v, vEnd;
  bool plainCells;  // whether plain cells go straight into the text
  size_t rowRoom, cellRoom;
  const StringPool& strings;
  const std::shared_ptr<const std::vector<int32_t>> sstIndex;
  const int outFirst, outLast;
  std::string columnNames[kNamedColumns];
};

namespace {

// The shared-string number of a text cell without a formula.
int32_t SharedStringOf(const RowText::Texts& t, const Worksheet::Cell& c) {
  if (c.text >= t.sstIndex->size())
    throw WorkbookError("Не удалось прочитать строки листа из временного файла");
  return (*t.sstIndex)[c.text];
}

// A cell with a formula or an error (or any cell, when the prefix is long),
// always with its address.
void AppendOtherCell(std::string& out, const RowText::Texts& t, std::string_view column,
                     std::string_view row, const Worksheet::Cell& c) {
  out += t.addressedOpen.Text();
  out += column;
  out += row;
  out += '"';
  char num[32];
  if (c.style) {
    out += " s=\"";
    out.append(num, std::to_chars(num, num + sizeof num, c.style).ptr);
    out += '"';
  }
  switch (c.type) {
    case CellType::Text:
      out += c.formula ? " t=\"str\"" : " t=\"s\"";
      break;
    case CellType::Boolean:
      out += " t=\"b\"";
      break;
    case CellType::Error:
      out += " t=\"e\"";
      break;
    default:
      break;
  }
  if (!c.formula && c.type == CellType::Empty) {
    out += "/>";
    return;
  }
  out += '>';
  if (c.formula) {
    out += t.f;
    AppendEscaped(out, t.strings.At(c.formula - 1));
    out += t.fEnd;
  }
  switch (c.type) {
    case CellType::Number:
    case CellType::Boolean:
      out += t.v;
      out.append(num, std::to_chars(num, num + sizeof num, c.number).ptr);
      out += t.vEnd;
      break;
    case CellType::Text:
      out += t.v;
      if (c.formula)
        AppendEscaped(out, t.strings.At(c.text));
      else
        out.append(num, std::to_chars(num, num + sizeof num, SharedStringOf(t, c)).ptr);
      out += t.vEnd;
      break;
    case CellType::Error:
      out += t.v;
      AppendEscaped(out, t.strings.At(c.text));
      out += t.vEnd;
      break;
    default:
      break;
  }
  out += t.cEnd;
}

}  // namespace

RowText::RowText(Worksheet& sheet, const std::string& prefix,
                 std::shared_ptr<const std::vector<int32_t>> sstIndex)
    : texts_(std::make_unique<const Texts>(sheet, prefix, std::move(sstIndex))) {}

RowText::~RowText() = default;

void RowText::Append(std::string& out, Worksheet::RowRange& range) const {
  const Texts& t = *texts_;
  Writer writer(out);
  std::string other, far;
  int number = 0;
  const Worksheet::Row* next = nullptr;
  while (range.Next(number, next)) {
    const Worksheet::Row& row = *next;
    if (row.cells.empty() && row.height == 0 && !row.hidden && !row.customFormat) continue;
    const auto& cells = row.cells;
    char* p = writer.Room(t.rowRoom + t.cellRoom * cells.size());
    p = t.rowOpen.Put(p);
    char digitsAt[16];
    const std::string_view digits(
        digitsAt, static_cast<size_t>(
                      std::to_chars(digitsAt, digitsAt + sizeof digitsAt, number).ptr - digitsAt));
    p = Copy(p, digits);
    *p++ = '"';
    if (row.customFormat) {
      p = Copy(p, " s=\"");
      p = std::to_chars(p, p + 16, row.style).ptr;
      p = Copy(p, "\" customFormat=\"1\"");
    }
    if (row.height > 0) {
      p = Copy(p, " ht=\"");
      p = std::to_chars(p, p + 32, row.height).ptr;
      *p++ = '"';
    }
    if (row.customHeight) p = Copy(p, " customHeight=\"1\"");
    if (row.hidden) p = Copy(p, " hidden=\"1\"");
    if (cells.empty()) {
      writer.Done(Copy(p, "/>"));
      continue;
    }
    *p++ = '>';
    // A cell of a written-out row that follows the one before it in its
    // row goes without its own address, which the format leaves optional
    // and readers take to be the next column: a register's sheet text is
    // two fifths smaller, deflates in less time and to a quarter of the
    // bytes, and reads back cell for cell as before.
    const bool writtenOut = number >= t.outFirst && number <= t.outLast;
    uint32_t previous = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      const Worksheet::Cell& c = cells[i];
      const bool addressed = !writtenOut || c.column != previous + 1;
      previous = c.column;
      const bool notPlain = !t.plainCells || c.formula || c.type == CellType::Error;
      std::string_view column;
      if (addressed || notPlain) {
        if (c.column < kNamedColumns) {
          column = t.columnNames[c.column];
        } else {
          far = ColumnName(static_cast<int>(c.column));
          column = far;
        }
      }
      if (notPlain || column.size() > kLongestColumn) {
        writer.Done(p);
        other.clear();
        AppendOtherCell(other, t, column, digits, c);
        p = Copy(writer.Room(other.size() + t.rowRoom + t.cellRoom * (cells.size() - i)), other);
        continue;
      }
      if (addressed) {
        p = t.addressedOpen.Put(p);
        p = Copy(p, column);
        p = Copy(p, digits);
        *p++ = '"';
      } else if (c.style < kKnownStyles) {
        p = t.styledOpen[c.style].Put(p);
      } else {
        p = t.cellOpen.Put(p);
      }
      if (c.style && (addressed || c.style >= kKnownStyles)) {
        p = Copy(p, " s=\"");
        p = std::to_chars(p, p + 16, c.style).ptr;
        *p++ = '"';
      }
      switch (c.type) {
        case CellType::Empty:
          p = Copy(p, "/>");
          continue;
        case CellType::Text:
          p = t.textValue.Put(p);
          p = std::to_chars(p, p + 16, SharedStringOf(t, c)).ptr;
          break;
        case CellType::Boolean:
          p = t.booleanValue.Put(p);
          p = std::to_chars(p, p + 32, c.number).ptr;
          break;
        default:
          p = t.numberValue.Put(p);
          p = std::to_chars(p, p + 32, c.number).ptr;
          break;
      }
      p = t.valueEnd.Put(p);
    }
    writer.Done(t.rowEnd.Put(p));
  }
}

}  // namespace kelmo::workbook
