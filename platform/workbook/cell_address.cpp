// Parsing and formatting of A1-style addresses.
#include "cell_address.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "workbook_error.h"

namespace kelmo::workbook {

namespace {

// Throws a WorkbookError that quotes the whole text given; because it is `[[noreturn]]`, callers
// can end a failing path with it and need no return after it.
[[noreturn]] void BadAddress(std::string_view text) {
  throw WorkbookError("Неверный адрес ячейки: " + std::string(text));
}

}  // namespace

// Column names are base 26 with no zero digit, so 1 is taken off before each letter is found. For
// example, 28 gives 27 % 26 = 1, which is 'B', and the column becomes 27 / 26 = 1; that gives 'A',
// so the result is "AB". A column of 0 or below gives an empty string.
std::string ColumnName(int column) {
  std::string name;
  while (column > 0) {
    const int rest = (column - 1) % 26;
    name.insert(name.begin(), static_cast<char>('A' + rest));
    column = (column - 1) / 26;
  }
  return name;
}

// Takes an optional '$' before the letters and before the digits, and letters in either case. For
// example, "$b$7" gives row 7, column 2. The result is ordered {row, column}.
CellRef ParseCell(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  long column = 0;
  const size_t letters = i;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
    column = column * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
    // The check runs after each letter, so `column` can never outgrow a long however long the text
    // is.
    if (column > kMaxColumns) BadAddress(text);
    ++i;
  }
  // At least one letter must follow the optional '$'.
  if (i == letters) BadAddress(text);
  if (i < text.size() && text[i] == '$') ++i;
  long row = 0;
  const size_t digits = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    row = row * 10 + (text[i] - '0');
    if (row > kMaxRows) BadAddress(text);
    ++i;
  }
  // Rejects text with no digits, anything after the digits, or row 0 (as in "A0").
  if (i == digits || i != text.size() || row < 1) BadAddress(text);
  return {static_cast<int>(row), static_cast<int>(column)};
}

// Splits at the last '!'. Text without one gives an empty sheet name and the whole text as the
// address.
std::pair<std::string, std::string> SplitSheetPrefix(std::string_view text) {
  const size_t bang = text.rfind('!');
  if (bang == std::string_view::npos) return {std::string(), std::string(text)};
  std::string sheet(text.substr(0, bang));
  // A quoted name loses its outer quotes and has each doubled quote made single. For example,
  // "'a''b'!A1" gives "a'b" and "A1".
  if (sheet.size() >= 2 && sheet.front() == '\'' && sheet.back() == '\'') {
    sheet = sheet.substr(1, sheet.size() - 2);
    std::string unquoted;
    for (size_t k = 0; k < sheet.size(); ++k) {
      unquoted += sheet[k];
      if (sheet[k] == '\'' && k + 1 < sheet.size() && sheet[k + 1] == '\'') ++k;
    }
    sheet = unquoted;
  }
  return {sheet, std::string(text.substr(bang + 1))};
}

// Text with no colon becomes a one-cell range. With a colon, MakeRange checks both corners and
// puts them in order, so "C5:A1" gives A1:C5.
CellRange ParseRange(std::string_view text) {
  const std::string local = SplitSheetPrefix(text).second;
  const size_t colon = local.find(':');
  if (colon == std::string::npos) {
    const CellRef c = ParseCell(local);
    return {c, c};
  }
  const CellRef a = ParseCell(std::string_view(local).substr(0, colon));
  const CellRef b = ParseCell(std::string_view(local).substr(colon + 1));
  return MakeRange(a.row, a.column, b.row, b.column);
}

CellRange MakeRange(int row1, int column1, int row2, int column2) {
  // Every coordinate must lie within 1 to kMaxRows or 1 to kMaxColumns before the corners are
  // ordered.
  if (row1 < 1 || column1 < 1 || row2 < 1 || column2 < 1 || row1 > kMaxRows || row2 > kMaxRows ||
      column1 > kMaxColumns || column2 > kMaxColumns)
    throw WorkbookError("Неверный адрес ячейки: " + std::to_string(row1) + "," +
                        std::to_string(column1) + ":" + std::to_string(row2) + "," +
                        std::to_string(column2));
  return {{std::min(row1, row2), std::min(column1, column2)},
          {std::max(row1, row2), std::max(column1, column2)}};
}

// No '$' marks are written. For example, (7, 2) gives "B7".
std::string FormatCell(int row, int column) {
  return ColumnName(column) + std::to_string(row);
}

namespace {

// A cell's address at `at`, which has room for 24 characters.
char* PutCell(char* at, int row, int column) {
  // The largest column, kMaxColumns, needs only three letters, so eight is enough.
  char letters[8];
  // Letters are written from the end of the buffer backwards, so they come out in order without a
  // reversal.
  char* first = letters + sizeof letters;
  while (column > 0) {
    *--first = static_cast<char>('A' + (column - 1) % 26);
    column = (column - 1) / 26;
  }
  const auto count = static_cast<size_t>(letters + sizeof letters - first);
  std::memcpy(at, first, count);
  // The row's digits follow the letters. The return is the position just past the address.
  return std::to_chars(at + count, at + 24, row).ptr;
}

}  // namespace

void AppendRange(std::string& out, const CellRange& range) {
  // Room for two addresses of at most 24 characters each, plus the colon.
  char text[64];
  char* end = PutCell(text, range.first.row, range.first.column);
  // A one-cell range is written as a single address, the same as FormatRange writes it.
  if (!(range.first == range.last)) {
    *end++ = ':';
    end = PutCell(end, range.last.row, range.last.column);
  }
  out.append(text, static_cast<size_t>(end - text));
}

std::string FormatRange(const CellRange& range) {
  if (range.first == range.last) return FormatCell(range.first.row, range.first.column);
  return FormatCell(range.first.row, range.first.column) + ":" +
         FormatCell(range.last.row, range.last.column);
}

}  // namespace kelmo::workbook
