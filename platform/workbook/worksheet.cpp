// Cells, formats, merges and rows of one sheet (see worksheet.h).
#include "worksheet.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "row_record.h"
#include "workbook_error.h"

namespace kelmo::workbook {

namespace {

// Throws WorkbookError unless the row lies in 1..kMaxRows and the column in 1..kMaxColumns.
// Callers run it before growing rows_, so a bad address never resizes the sheet.
void CheckCell(int row, int column) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
    throw WorkbookError("Неверный адрес ячейки: " + std::to_string(row) + "," +
                        std::to_string(column));
}

// Drops bytes up to and including the space from both ends, so tabs, newlines and other control
// bytes go too. The cast keeps UTF-8 bytes (0x80 and up) from counting as blanks: " \t12,5\n"
// gives "12,5".
std::string Trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ') --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

// A number prints with 15 significant digits, so 0.1+0.2 (0.30000000000000004) gives "0.3" and
// 1e20 gives "1e+20". A Boolean gives "TRUE" or "FALSE", a text or error its text, and an empty
// cell an empty string.
std::string CellValue::Text() const {
  switch (type) {
    case CellType::Number: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.15g", number);
      std::string s = buf;
      // Negative zero would otherwise print as "-0".
      if (s == "-0") s = "0";
      return s;
    }
    case CellType::Boolean:
      return number != 0 ? "TRUE" : "FALSE";
    case CellType::Text:
    case CellType::Error:
      return text;
    default:
      return {};
  }
}

// A Number or Boolean gives its stored value (TRUE is 1), an Empty gives 0, and a text or error is
// parsed. Text that is not a number throws.
double CellValue::Number() const {
  switch (type) {
    case CellType::Number:
    case CellType::Boolean:
      return number;
    case CellType::Empty:
      return 0;
    default:
      break;
  }
  // Blank text counts as 0, like an empty cell.
  std::string t = Trimmed(text);
  if (t.empty()) return 0;
  // A comma is taken as the decimal separator: "12,5" becomes 12.5. "1,234.5" becomes "1.234.5".
  // strtod stops at the second dot, so that text throws.
  std::replace(t.begin(), t.end(), ',', '.');
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  // The whole trimmed text must be consumed. strtod also accepts "inf" and "nan", so non-finite
  // results are rejected. The message quotes the untrimmed text.
  if (end != t.c_str() + t.size() || !std::isfinite(v))
    throw WorkbookError("Значение не является числом: " + text);
  return v;
}

// The sheet holds references to its workbook's text pool and format tables, which many sheets
// share. They must outlive it.
Worksheet::Worksheet(std::string name, StringPool& strings, CellStyles& styles)
    : name_(std::move(name)), strings_(strings), styles_(styles) {}

// rows_[row-1] holds the cells of one row, sorted by column, so a binary search finds one. A row
// past the stored rows has no cells (null). A row already written out throws rather than answering
// empty.
const Worksheet::Cell* Worksheet::Find(int row, int column) const {
  if (row < 1 || row > static_cast<int>(rows_.size())) return nullptr;
  if (WrittenOut(row)) RequireInMemory(row, row);
  const auto& cells = rows_[row - 1].cells;
  const auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(column),
                                   [](const Cell& c, uint32_t col) { return c.column < col; });
  return it != cells.end() && it->column == static_cast<uint32_t>(column) ? &*it : nullptr;
}

// Returns the cell, creating it if absent and keeping the row sorted by column. A new cell takes
// the row's format when the row has one. The reference is invalidated by a later insertion into
// the same row.
Worksheet::Cell& Worksheet::Touch(int row, int column) {
  CheckCell(row, column);
  if (WrittenOut(row)) RequireInMemory(row, row);
  if (row > static_cast<int>(rows_.size())) rows_.resize(row);
  Row& r = rows_[row - 1];
  auto& cells = r.cells;
  const auto col = static_cast<uint32_t>(column);
  // Fast path for a row filled left to right: a column past the last cell is appended without a
  // search.
  if (cells.empty() || cells.back().column < col) {
    Cell c;
    c.column = col;
    c.style = r.customFormat ? r.style : 0;
    cells.push_back(c);
    return cells.back();
  }
  auto it = std::lower_bound(cells.begin(), cells.end(), col,
                             [](const Cell& c, uint32_t k) { return c.column < k; });
  // An existing cell is returned as it is, its value and format kept.
  if (it != cells.end() && it->column == col) return *it;
  Cell c;
  c.column = col;
  c.style = r.customFormat ? r.style : 0;
  return *cells.insert(it, c);
}

// Erases the cell with its format, unlike ClearContents. A row past the stored rows is a no-op.
void Worksheet::Remove(int row, int column) {
  if (row < 1 || row > static_cast<int>(rows_.size())) return;
  if (WrittenOut(row)) RequireInMemory(row, row);
  auto& cells = rows_[row - 1].cells;
  const auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(column),
                                   [](const Cell& c, uint32_t col) { return c.column < col; });
  if (it != cells.end() && it->column == static_cast<uint32_t>(column)) cells.erase(it);
}

// Texts are copied out of the pool by index. A cell holding only a formula has type Empty, so its
// value reads as empty.
CellValue Worksheet::Value(int row, int column) const {
  CellValue v;
  const Cell* c = Find(row, column);
  if (!c) return v;
  v.type = c->type;
  if (c->type == CellType::Text || c->type == CellType::Error)
    v.text = strings_.At(c->text);
  else if (c->type != CellType::Empty)
    v.number = c->number;
  return v;
}

std::string Worksheet::Formula(int row, int column) const {
  const Cell* c = Find(row, column);
  // Formulas are stored as pool index + 1, so 0 means "none" while pool entry 0 stays usable. The
  // result has no leading '='.
  return c && c->formula ? strings_.At(c->formula - 1) : std::string();
}

void Worksheet::SetText(int row, int column, std::string_view text) {
  Cell& c = Touch(row, column);
  c.formula = 0;
  // Setting "" leaves the cell in place, with its format, but Empty.
  if (text.empty()) {
    c.type = CellType::Empty;
    c.number = 0;
    return;
  }
  c.type = CellType::Text;
  c.text = strings_.Intern(text);
}

void Worksheet::SetNumber(int row, int column, double value) {
  // Checked before Touch, so a rejected number creates no cell.
  if (!std::isfinite(value))
    throw WorkbookError("Недопустимое число в ячейке " + FormatCell(row, column));
  Cell& c = Touch(row, column);
  c.formula = 0;
  c.type = CellType::Number;
  c.number = value;
}

void Worksheet::SetBoolean(int row, int column, bool value) {
  Cell& c = Touch(row, column);
  c.formula = 0;
  c.type = CellType::Boolean;
  c.number = value ? 1 : 0;
}

void Worksheet::SetFormula(int row, int column, std::string_view formula) {
  // One leading '=' is dropped: "=SUM(A1:A3)" is stored as "SUM(A1:A3)". "=" alone stores no
  // formula.
  if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
  Cell& c = Touch(row, column);
  // Any previous value is cleared. The cell holds the formula text only.
  c.type = CellType::Empty;
  c.number = 0;
  c.formula = formula.empty() ? 0 : strings_.Intern(formula) + 1;
}

// Calls Touch on every address in row-major order, so formatting B2:C4 creates all six cells even
// where none existed.
template <typename F>
void Worksheet::ForEachCell(const CellRange& range, F f) {
  for (int r = range.first.row; r <= range.last.row; ++r)
    for (int col = range.first.column; col <= range.last.column; ++col) f(r, col, Touch(r, col));
}

// Empties values and formulas but keeps formatted cells. A cell left with style 0 is erased
// outright. Rows past the stored ones are skipped, and merges are untouched.
void Worksheet::ClearContents(const CellRange& range) {
  RequireInMemory(range.first.row, range.last.row);
  for (int r = range.first.row; r <= std::min(range.last.row, static_cast<int>(rows_.size()));
       ++r) {
    auto& cells = rows_[r - 1].cells;
    for (auto it = cells.begin(); it != cells.end();) {
      if (static_cast<int>(it->column) >= range.first.column &&
          static_cast<int>(it->column) <= range.last.column) {
        it->type = CellType::Empty;
        it->formula = 0;
        it->number = 0;
        if (it->style == 0) {
          it = cells.erase(it);
          continue;
        }
      }
      ++it;
    }
  }
}

// Unlike ClearContents, this removes the cells with their formats and drops every merge that
// intersects the range.
void Worksheet::Clear(const CellRange& range) {
  RequireInMemory(range.first.row, range.last.row);
  for (int r = range.first.row; r <= std::min(range.last.row, static_cast<int>(rows_.size()));
       ++r) {
    auto& cells = rows_[r - 1].cells;
    std::erase_if(cells, [&](const Cell& c) {
      return static_cast<int>(c.column) >= range.first.column &&
             static_cast<int>(c.column) <= range.last.column;
    });
  }
  RemoveMergesIn(range);
}

template <typename F>
void Worksheet::RestyleCells(const CellRange& range, F restyle) {
  // The cells of a range mostly share their format: the last one's new
  // format is kept, so the styles' tables are asked once a distinct format
  // rather than once a cell.
  bool known = false;
  // from/to cache only the previous style. Styles 5,5,5 ask the tables once, while 5,7,5 ask three
  // times.
  uint32_t from = 0, to = 0;
  ForEachCell(range, [&](int, int, Cell& c) {
    if (!known || c.style != from) {
      from = c.style;
      to = restyle(c.style);
      known = true;
    }
    c.style = to;
  });
}

void Worksheet::SetFont(const CellRange& range, const FontChange& change) {
  RestyleCells(range, [&](uint32_t style) { return styles_.WithFont(style, change); });
}

void Worksheet::SetAlignment(const CellRange& range, const AlignmentChange& change) {
  RestyleCells(range, [&](uint32_t style) { return styles_.WithAlignment(style, change); });
}

// Only the cells along the named edge are restyled. For B2:D5, EdgeLeft touches B2:B5 and
// EdgeBottom touches B5:D5. A diagonal is switched on only for Thin, and any other style switches
// it off.
void Worksheet::SetBorder(const CellRange& range, BorderIndex index, LineStyle style) {
  const CellRange& g = range;
  auto apply = [&](const CellRange& part, const BorderChange& change) {
    RestyleCells(part, [&](uint32_t style) { return styles_.WithBorder(style, change); });
  };
  BorderChange change;
  switch (index) {
    case BorderIndex::DiagonalDown:
      change.diagonalDown = style == LineStyle::Thin;
      apply(g, change);
      break;
    case BorderIndex::DiagonalUp:
      change.diagonalUp = style == LineStyle::Thin;
      apply(g, change);
      break;
    case BorderIndex::EdgeLeft:
      change.left = style;
      apply({g.first, {g.last.row, g.first.column}}, change);
      break;
    case BorderIndex::EdgeRight:
      change.right = style;
      apply({{g.first.row, g.last.column}, g.last}, change);
      break;
    case BorderIndex::EdgeTop:
      change.top = style;
      apply({g.first, {g.first.row, g.last.column}}, change);
      break;
    case BorderIndex::EdgeBottom:
      change.bottom = style;
      apply({{g.last.row, g.first.column}, g.last}, change);
      break;
    // Each inner line is set on both cells beside it. Over A..C, the right border goes on A..B and
    // the left on B..C. A single column has no inner line and throws.
    case BorderIndex::InsideVertical: {
      if (g.first.column == g.last.column)
        throw WorkbookError("Диапазон не имеет внутренних линий");
      BorderChange left, right;
      right.right = style;
      left.left = style;
      apply({g.first, {g.last.row, g.last.column - 1}}, right);
      apply({{g.first.row, g.first.column + 1}, g.last}, left);
      break;
    }
    case BorderIndex::InsideHorizontal: {
      if (g.first.row == g.last.row) throw WorkbookError("Диапазон не имеет внутренних линий");
      BorderChange top, bottom;
      bottom.bottom = style;
      top.top = style;
      apply({g.first, {g.last.row - 1, g.last.column}}, bottom);
      apply({{g.first.row + 1, g.first.column}, g.last}, top);
      break;
    }
  }
}

// Reads without creating a cell: the cell's own format, else its row's custom format, else 0, the
// default.
uint32_t Worksheet::StyleAt(int row, int column) const {
  const Cell* c = Find(row, column);
  if (c) return c->style;
  if (row >= 1 && row <= static_cast<int>(rows_.size()) && rows_[row - 1].customFormat)
    return rows_[row - 1].style;
  return 0;
}

const Font& Worksheet::FontAt(int row, int column) const {
  return styles_.FontOf(StyleAt(row, column));
}
const Border& Worksheet::BorderAt(int row, int column) const {
  return styles_.BorderOf(StyleAt(row, column));
}
const CellFormat& Worksheet::FormatAt(int row, int column) const {
  return styles_.Format(StyleAt(row, column));
}

void Worksheet::RemoveMergesIn(const CellRange& area) {
  // merges_ is keyed by first row. A merge starting up to tallestMerge_-1 rows above the area can
  // still reach into it. With a tallest merge of 3 rows and an area from row 10, the search starts
  // at key 8. tallestMerge_ only grows, so it stays an upper bound.
  auto it = merges_.lower_bound(area.first.row - tallestMerge_ + 1);
  while (it != merges_.end() && it->first <= area.last.row) {
    if (it->second.Intersects(area))
      it = merges_.erase(it);
    else
      ++it;
  }
}

void Worksheet::AddMergeUnchecked(const CellRange& range) {
  // A one-cell range is not a merge. Overlaps are not checked here: callers clear the area's
  // merges first.
  if (range.first == range.last) return;
  merges_.emplace(range.first.row, range);
  tallestMerge_ = std::max(tallestMerge_, range.Rows());
}

void Worksheet::Merge(const CellRange& range) {
  RequireInMemory(range.first.row, range.last.row);
  // A merge overlapping the new one is dropped first. Merging A1:C1 over B1:D1 leaves only A1:C1.
  RemoveMergesIn(range);
  AddMergeUnchecked(range);
}

void Worksheet::Unmerge(const CellRange& range) {
  RequireInMemory(range.first.row, range.last.row);
  RemoveMergesIn(range);
}

std::vector<CellRange> Worksheet::Merges() const {
  std::vector<CellRange> out;
  out.reserve(merges_.size() + outMerges_.size());
  // The written-out rows' merges stand where their first rows put them.
  const auto below = merges_.lower_bound(outFirst_);
  for (auto it = merges_.begin(); it != below; ++it) out.push_back(it->second);
  out.insert(out.end(), outMerges_.begin(), outMerges_.end());
  for (auto it = below; it != merges_.end(); ++it) out.push_back(it->second);
  return out;
}

// Nothing from `row` down may be written out. Rows pushed past kMaxRows are cut off. A merge at or
// below `row` moves down, a merge spanning `row` grows, and one pushed past the sheet's end is
// dropped. With 2 rows inserted at row 4, A3:A5 becomes A3:A7, so tallestMerge_ is raised.
void Worksheet::InsertRows(int row, int count) {
  CheckCell(row, 1);
  RequireInMemory(row, kMaxRows);
  if (count <= 0) return;
  // Inserting below the last stored row shifts nothing, so no rows are added.
  if (row <= static_cast<int>(rows_.size()))
    rows_.insert(static_cast<size_t>(row - 1), static_cast<size_t>(count));
  if (static_cast<int>(rows_.size()) > kMaxRows) rows_.resize(kMaxRows);
  std::multimap<int, CellRange> moved;
  for (auto [top, m] : merges_) {
    if (m.first.row >= row) {
      m.first.row += count;
      m.last.row += count;
    } else if (m.last.row >= row) {
      m.last.row += count;
    }
    if (m.last.row <= kMaxRows) {
      moved.emplace(m.first.row, m);
      tallestMerge_ = std::max(tallestMerge_, m.Rows());
    }
  }
  merges_.swap(moved);
}

void Worksheet::DeleteRows(int row, int count) {
  CheckCell(row, 1);
  RequireInMemory(row, kMaxRows);
  if (count <= 0) return;
  const int last = row + count - 1;
  // Removes rows row..last as far as they are stored.
  if (row <= static_cast<int>(rows_.size()))
    rows_.erase(static_cast<size_t>(row - 1),
                static_cast<size_t>(std::min(static_cast<int>(rows_.size()), last)));
  std::multimap<int, CellRange> kept;
  for (auto [top, m] : merges_) {
    if (m.last.row < row) {
      // above: unchanged
    } else if (m.first.row > last) {
      m.first.row -= count;
      m.last.row -= count;
    } else {
      // The deleted rows come out of the merge.
      const int above = std::max(0, row - m.first.row);
      const int below = std::max(0, m.last.row - last);
      if (above + below == 0) continue;
      // A merge over 5..9, with rows 3..6 deleted, keeps 3 rows below and now starts at row 3,
      // becoming 3..5.
      m.first.row = m.first.row < row ? m.first.row : row;
      m.last.row = m.first.row + above + below - 1;
    }
    // A merge reduced to one cell is no longer kept.
    if (!(m.first == m.last)) kept.emplace(m.first.row, m);
  }
  merges_.swap(kept);
}

// Every cell and the row format go, but the row height stays. Only merges lying wholly inside the
// rows are dropped. A merge reaching outside them stays.
void Worksheet::ClearRows(int firstRow, int lastRow) {
  const CellRange area = MakeRange(firstRow, 1, lastRow, kMaxColumns);
  RequireInMemory(area.first.row, area.last.row);
  for (int r = area.first.row; r <= std::min(area.last.row, static_cast<int>(rows_.size())); ++r) {
    Row& row = rows_[r - 1];
    row.cells.clear();
    row.style = 0;
    row.customFormat = false;
  }
  auto it = merges_.begin();
  while (it != merges_.end()) {
    if (it->second.first.row >= area.first.row && it->second.last.row <= area.last.row)
      it = merges_.erase(it);
    else
      ++it;
  }
}

void Worksheet::SetRowHeight(int row, double points) {
  CheckCell(row, 1);
  RequireInMemory(row, row);
  if (row > static_cast<int>(rows_.size())) rows_.resize(row);
  rows_[row - 1].height = points;
  // A height of 0 or less is stored but no longer marked custom.
  rows_[row - 1].customHeight = points > 0;
}

double Worksheet::RowHeight(int row) const {
  // A row past the stored rows reads 0. A written-out row throws.
  if (row < 1 || row > static_cast<int>(rows_.size())) return 0;
  RequireInMemory(row, row);
  return rows_[row - 1].height;
}

std::vector<CellRange> Worksheet::MovedMergesIn(const CellRange& source, int dr, int dc) const {
  std::vector<CellRange> merges;
  // Only merges whose first row lies in the source are found. Of those, only merges wholly within
  // its columns and rows are copied, shifted by dr, dc. A merge starting above the source is not
  // carried.
  auto it = merges_.lower_bound(source.first.row);
  for (; it != merges_.end() && it->first <= source.last.row; ++it) {
    const CellRange& m = it->second;
    if (m.first.column >= source.first.column && m.last.column <= source.last.column &&
        m.last.row <= source.last.row)
      merges.push_back(
          {{m.first.row + dr, m.first.column + dc}, {m.last.row + dr, m.last.column + dc}});
  }
  return merges;
}

// A copy within the workbook to rows apart from its source (a register's
// block to the next case's place): each row's cells replace the target row's
// in one move, without a list of copies or a search for each cell.
void Worksheet::CopyApart(const CellRange& source, Worksheet& target, int dr, int dc) {
  // The target rectangle. Its old cells and merges are replaced even where the source row has no
  // cells.
  const CellRange area = MakeRange(source.first.row + dr, source.first.column + dc,
                                   source.last.row + dr, source.last.column + dc);
  const auto byColumn = [](const Cell& c, uint32_t col) { return c.column < col; };
  const auto firstColumn = static_cast<uint32_t>(source.first.column);
  const auto lastColumn = static_cast<uint32_t>(source.last.column);
  for (int r = source.first.row; r <= source.last.row; ++r) {
    const int to = r + dr;
    // A source row past the stored rows copies nothing, but the target row is still emptied.
    const auto* from = r <= static_cast<int>(rows_.size()) ? &rows_[r - 1].cells : nullptr;
    auto begin = from ? std::lower_bound(from->begin(), from->end(), firstColumn, byColumn)
                      : std::vector<Cell>::const_iterator();
    auto end = begin;
    if (from)
      while (end != from->end() && end->column <= lastColumn) ++end;
    const bool copies = begin != end;
    if (copies) {
      // The cells are sorted, so checking the first and last shifted columns covers the whole
      // span.
      CheckCell(to, static_cast<int>(begin->column) + dc);
      CheckCell(to, static_cast<int>((end - 1)->column) + dc);
      // Growing the target's rows may move this sheet's: find the source again.
      if (to > static_cast<int>(target.rows_.size())) {
        // When the target is this sheet, resizing can reallocate rows_. The span is kept as
        // offsets and found again.
        const auto at = begin - from->begin(), upTo = end - from->begin();
        target.rows_.resize(to);
        from = &rows_[r - 1].cells;
        begin = from->begin() + at;
        end = from->begin() + upTo;
      }
    } else if (to > static_cast<int>(target.rows_.size())) {
      // An empty source row whose target row does not exist has nothing to erase.
      continue;
    }
    auto& rc = target.rows_[to - 1].cells;
    auto first =
        std::lower_bound(rc.begin(), rc.end(), static_cast<uint32_t>(area.first.column), byColumn);
    auto last = first;
    while (last != rc.end() && static_cast<int>(last->column) <= area.last.column) ++last;
    const auto at = first - rc.begin();
    rc.erase(first, last);
    if (!copies) continue;
    rc.reserve(rc.size() + static_cast<size_t>(end - begin));  // grown once, to its size
    // The copies carry the source formats and values. Since the inserted span keeps its order and
    // sits where the old span was, the row stays sorted after the column shift.
    const auto placed = rc.insert(rc.begin() + at, begin, end);
    for (auto c = placed; c != placed + (end - begin); ++c) {
      c->column = static_cast<uint32_t>(static_cast<int>(c->column) + dc);
      if (c->formula && (dr != 0 || dc != 0))
        c->formula = strings_.Intern(ShiftFormula(strings_.At(c->formula - 1), dr, dc)) + 1;
    }
  }
  // Gathered before the target's merges are removed, because the target may be this sheet.
  const std::vector<CellRange> merges = MovedMergesIn(source, dr, dc);
  target.RemoveMergesIn(area);
  for (const CellRange& m : merges) target.AddMergeUnchecked(m);
}

void Worksheet::CopyRange(const CellRange& source, Worksheet& target, int row, int column) {
  // Into another workbook, texts and formats are that workbook's own: each
  // text is entered into its pool, each format found or added in its tables.
  const bool foreign = &target.strings_ != &strings_ || &target.styles_ != &styles_;
  std::unordered_map<uint32_t, uint32_t> formats;
  const auto carry = [&](Cell& c) {
    if (!foreign) return;
    if (c.type == CellType::Text || c.type == CellType::Error)
      c.text = target.strings_.Intern(strings_.At(c.text));
    if (c.formula) c.formula = target.strings_.Intern(strings_.At(c.formula - 1)) + 1;
    // Maps each source format to the target's. ImportFormat runs once for each distinct format in
    // the range.
    auto [it, added] = formats.try_emplace(c.style, 0);
    if (added) it->second = target.styles_.ImportFormat(styles_, c.style);
    c.style = it->second;
  };
  // Copying B2:C3 to row 10, column 1 gives dr = 8, dc = -1.
  const int dr = row - source.first.row, dc = column - source.first.column;
  const CellRange area =
      MakeRange(row, column, row + source.Rows() - 1, column + source.Columns() - 1);
  RequireInMemory(source.first.row, source.last.row);
  target.RequireInMemory(area.first.row, area.last.row);
  const int lastSourceRow = std::min(source.last.row, static_cast<int>(rows_.size()));
  // Within one workbook, a copy to another sheet or to rows that do not overlap the source can
  // replace rows in place. Only an overlapping copy on the same sheet, or a copy into another
  // workbook, takes the gathered path below.
  const bool rowsApart = area.last.row < source.first.row || area.first.row > source.last.row;
  if (!foreign && (rowsApart || &target != this)) {
    CopyApart(source, target, dr, dc);
    return;
  }
  // The copies are gathered first (source and target may overlap) in a list
  // the sheet keeps.
  std::vector<CopiedCell>& cells = copyScratch_;
  cells.clear();
  for (int r = source.first.row; r <= lastSourceRow; ++r) {
    const auto& rc = rows_[r - 1].cells;
    auto it = std::lower_bound(rc.begin(), rc.end(), static_cast<uint32_t>(source.first.column),
                               [](const Cell& c, uint32_t col) { return c.column < col; });
    for (; it != rc.end() && static_cast<int>(it->column) <= source.last.column; ++it) {
      CopiedCell c{r + dr, *it};
      c.cell.column = static_cast<uint32_t>(static_cast<int>(it->column) + dc);
      // The formula is shifted and interned in the source pool first, so carry's lookup in
      // strings_ finds the shifted text and moves that into the target pool.
      if (it->formula && (dr != 0 || dc != 0))
        c.cell.formula = strings_.Intern(ShiftFormula(strings_.At(it->formula - 1), dr, dc)) + 1;
      carry(c.cell);
      cells.push_back(c);
    }
  }
  // Taken before the target area is emptied, since on the same sheet that would remove the
  // source's merges too.
  const std::vector<CellRange> merges = MovedMergesIn(source, dr, dc);
  // Empty the target area, then put the copies in.
  for (int r = area.first.row; r <= std::min(area.last.row, static_cast<int>(target.rows_.size()));
       ++r) {
    auto& rc = target.rows_[r - 1].cells;
    auto first = std::lower_bound(rc.begin(), rc.end(), static_cast<uint32_t>(area.first.column),
                                  [](const Cell& c, uint32_t col) { return c.column < col; });
    auto last = first;
    while (last != rc.end() && static_cast<int>(last->column) <= area.last.column) ++last;
    rc.erase(first, last);
  }
  target.RemoveMergesIn(area);
  // The copies come row by row; each row grows once, to its exact size, so a
  // register of copied blocks holds no spare room in its rows.
  for (size_t i = 0; i < cells.size();) {
    size_t end = i;
    while (end < cells.size() && cells[end].row == cells[i].row) ++end;
    // Checks the row before resizing. The columns are checked by Touch.
    CheckCell(cells[i].row, 1);
    if (cells[i].row > static_cast<int>(target.rows_.size())) target.rows_.resize(cells[i].row);
    auto& rc = target.rows_[cells[i].row - 1].cells;
    rc.reserve(rc.size() + (end - i));
    for (; i < end; ++i) {
      // The area was emptied above, so Touch creates each cell in order. The assignment copies the
      // whole prepared cell, column included.
      Cell& dst = target.Touch(cells[i].row, static_cast<int>(cells[i].cell.column));
      dst = cells[i].cell;
    }
  }
  for (const CellRange& m : merges) target.AddMergeUnchecked(m);
  // A list grown by one large copy is not kept.
  if (cells.capacity() > 4096) std::vector<CopiedCell>().swap(cells);
}

// Scans upward from the last stored row. On reaching a written-out row, it answers the last
// written row that had cells if there was one, else jumps above the written-out block. With rows
// 1..100 written out (last filled 50) and 101..120 empty in memory, it gives 50. An empty sheet
// gives 0.
int Worksheet::LastRow() const {
  for (int r = static_cast<int>(rows_.size()); r >= 1; --r) {
    if (WrittenOut(r)) {
      if (outLastFilled_ > 0) return outLastFilled_;
      r = outFirst_;
      continue;
    }
    if (!rows_[r - 1].cells.empty()) return r;
  }
  return 0;
}

int Worksheet::LastColumn() const {
  uint32_t last = outLastColumn_;
  // Each row is sorted, so its last cell has its largest column. Written-out rows count through
  // outLastColumn_.
  for (const Row& r : rows_.InMemory())
    if (!r.cells.empty()) last = std::max(last, r.cells.back().column);
  return static_cast<int>(last);
}

void Worksheet::RequireInMemory(int firstRow, int lastRow) const {
  // Nothing is written out while outLast_ < outFirst_. Otherwise any overlap throws, naming the
  // first written row asked for. With 1..500 written out, a request for 480..600 names 480.
  if (outLast_ < outFirst_ || lastRow < outFirst_ || firstRow > outLast_) return;
  throw WorkbookError("Строка листа уже записана: " +
                      std::to_string(std::max(firstRow, outFirst_)));
}

void Worksheet::WriteOutRows(int first, int last) {
  // The first call fixes where the written-out block begins. Later calls go on from outLast_+1
  // whatever `first` they pass, so the block stays contiguous.
  if (outLast_ < outFirst_) {
    CheckCell(first, 1);
    outFirst_ = first;
    outLast_ = first - 1;
  }
  last = std::min(last, kMaxRows);
  if (last <= outLast_) return;
  if (!spool_) spool_ = std::make_unique<SpoolFile>();
  // Rows up to `last` are created, so every row in the span, empty or not, gets a record in the
  // spool.
  if (static_cast<int>(rows_.size()) < last) rows_.resize(last);
  std::string& record = recordScratch_;
  for (int r = outLast_ + 1; r <= last; ++r) {
    Row& row = rows_[r - 1];
    record.clear();
    AppendRowRecord(record, row);
    spool_->Append(record);
    for (const Cell& c : row.cells) {
      // Collects the texts of plain text cells, each once in first-seen order. The seen flags grow
      // to the pool's current size, since texts may have been added since the last call.
      if (c.type != CellType::Text || c.formula) continue;
      if (c.text >= outTextSeen_.size()) outTextSeen_.resize(strings_.Size());
      if (outTextSeen_[c.text]) continue;
      outTextSeen_[c.text] = true;
      outTexts_.push_back(c.text);
    }
    // Kept so LastRow and LastColumn can answer for rows no longer in memory.
    if (!row.cells.empty()) {
      outLastFilled_ = r;
      outLastColumn_ = std::max(outLastColumn_, row.cells.back().column);
    }
  }
  // The rows leave memory, not even an empty entry staying for them.
  rows_.CloseIntoGap(static_cast<size_t>(outLast_), static_cast<size_t>(last));
  outLast_ = last;
  // Merges wholly within the written-out rows can no longer change: they
  // leave the map for a plain list (a register has a few for every case).
  // They go in the map's order, up to the first that still reaches rows in
  // memory, so that the list followed by the map keeps that order.
  auto it = merges_.lower_bound(outFirst_);
  while (it != merges_.end() && it->second.last.row <= outLast_) {
    outMerges_.push_back(it->second);
    it = merges_.erase(it);
  }
}

namespace {

// The size of a range of rows (Worksheet::RowRanges): a register's
// written-out row is about 70 bytes of record and 300 of text.
constexpr size_t kRangeRecordBytes = 64 * 1024;
// A range of in-memory rows ends once it holds this many cells, but it always holds at least one
// row.
constexpr size_t kRangeCells = 16 * 1024;

}  // namespace

// next_ is the 0-based index of the next row. A written-out range is read from the spool (about 64
// KiB of records), continuing at offset_. An in-memory range ends before the first written-out
// row. Rows are handed out in order from the start, as the spool offsets require. Returns false
// past the last row.
bool Worksheet::RowRanges::Next(RowRange& range) {
  const auto& rows = sheet_.rows_;
  if (next_ >= rows.size()) return false;
  range.sheet_ = &sheet_;
  range.next_ = static_cast<int>(next_) + 1;
  range.records_.clear();
  range.read_ = 0;
  if (sheet_.WrittenOut(range.next_)) {
    size_t count = 0;
    offset_ = sheet_.spool_->ReadBlock(offset_, kRangeRecordBytes, range.records_, count);
    // The file holds the written-out rows' records, no fewer and no more.
    if (count == 0 || count > static_cast<size_t>(sheet_.outLast_ - range.next_ + 1))
      throw WorkbookError("Не удалось прочитать строки листа из временного файла");
    next_ += count;
  } else {
    size_t cells = 0;
    do {
      cells += rows[next_].cells.size();
      ++next_;
    } while (next_ < rows.size() && cells < kRangeCells &&
             !sheet_.WrittenOut(static_cast<int>(next_) + 1));
  }
  range.end_ = static_cast<int>(next_) + 1;
  return true;
}

// number is 1-based. An in-memory row points into the sheet. A spooled row is decoded into
// scratch_, so its pointer is valid only until the next call. A record that does not decode
// throws.
bool Worksheet::RowRange::Next(int& number, const Row*& row) {
  if (next_ >= end_) return false;
  number = next_++;
  if (records_.empty()) {
    row = &sheet_->rows_[static_cast<size_t>(number) - 1];
    return true;
  }
  std::string_view record;
  if (!SpoolFile::NextInBlock(records_, read_, record) || !ReadRowRecord(record, scratch_))
    throw WorkbookError("Не удалось прочитать строки листа из временного файла");
  row = &scratch_;
  return true;
}

// Copies string literals and quoted sheet names unchanged and moves each cell reference at a word
// boundary by rows and columns. $-marked parts stay fixed, and a reference moved off the sheet
// becomes #REF!. With rows=2, columns=1, "A1+$B$2*C$3" gives "B3+$B$2*D$3".
std::string ShiftFormula(std::string_view f, int rows, int columns) {
  std::string out;
  out.reserve(f.size() + 8);
  size_t i = 0;
  while (i < f.size()) {
    const char ch = f[i];
    if (ch == '"') {  // string literal, copied as it is
      const size_t end = f.find('"', i + 1);
      // A literal missing its closing quote is copied to the end.
      const size_t stop = end == std::string_view::npos ? f.size() : end + 1;
      out.append(f.substr(i, stop - i));
      i = stop;
      continue;
    }
    if (ch == '\'') {  // quoted sheet name
      size_t j = i + 1;
      // A doubled quote is part of the name, so 'O''Brien'!A1 keeps the whole name. Then A1, after
      // '!', is at a boundary and is shifted.
      while (j < f.size() && !(f[j] == '\'' && (j + 1 >= f.size() || f[j + 1] != '\'')))
        j += f[j] == '\'' ? 2 : 1;
      const size_t stop = std::min(f.size(), j + 1);
      out.append(f.substr(i, stop - i));
      i = stop;
      continue;
    }
    // A letter right after a letter, digit, '_' or '.' is inside a longer word and starts no
    // reference.
    const bool boundary = i == 0 || !(std::isalnum(static_cast<unsigned char>(f[i - 1])) ||
                                      f[i - 1] == '_' || f[i - 1] == '.');
    if (boundary && (ch == '$' || std::isalpha(static_cast<unsigned char>(ch)))) {
      size_t j = i;
      const bool colAbs = f[j] == '$';
      if (colAbs) ++j;
      const size_t letters = j;
      while (j < f.size() && std::isalpha(static_cast<unsigned char>(f[j])) && j - letters < 3) ++j;
      const size_t letterEnd = j;
      const bool rowAbs = j < f.size() && f[j] == '$';
      if (rowAbs) ++j;
      const size_t digits = j;
      while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) ++j;
      const bool endsWord = j >= f.size() || !(std::isalnum(static_cast<unsigned char>(f[j])) ||
                                               f[j] == '_' || f[j] == '(');
      if (letterEnd > letters && j > digits && endsWord) {
        // Letters give the column in base 26: "AB" is 1*26+2 = 28.
        int col = 0;
        for (size_t k = letters; k < letterEnd; ++k)
          col = col * 26 + (std::toupper(static_cast<unsigned char>(f[k])) - 'A' + 1);
        // More digits than a sheet's rows have name no row (and must not overflow).
        const bool tooLong = j - digits > 8;
        long r = tooLong
                     ? 0
                     : std::strtol(std::string(f.substr(digits, j - digits)).c_str(), nullptr, 10);
        if (!colAbs) col += columns;
        if (!rowAbs) r += rows;
        // Column or row outside the sheet: the whole reference, $ signs included, is replaced. A1
        // shifted by rows=-1 gives #REF!.
        if (tooLong || col < 1 || col > kMaxColumns || r < 1 || r > kMaxRows) {
          out += "#REF!";
        } else {
          if (colAbs) out += '$';
          out += ColumnName(col);
          if (rowAbs) out += '$';
          out += std::to_string(r);
        }
        i = j;
        continue;
      }
      // A name or function: copy the whole word.
      size_t w = i;
      while (w < f.size() && (std::isalnum(static_cast<unsigned char>(f[w])) || f[w] == '_' ||
                              f[w] == '.' || f[w] == '$'))
        ++w;
      out.append(f.substr(i, w - i));
      i = w;
      continue;
    }
    // Operators, digits after non-words and other characters pass through unchanged.
    out += ch;
    ++i;
  }
  return out;
}

}  // namespace kelmo::workbook
