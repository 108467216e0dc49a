// The XML text of a sheet's rows, as the sheet data of its part holds them:
// made a range of rows at a time (Worksheet::RowRange), several ranges at
// once on the threads that save the workbook. A cell of a written-out row
// that follows the one before it goes without its address, which the format
// leaves optional and readers take to be the next column (unless it has a
// formula or an error, or the part's prefix is longer than 16 characters).
// Cost: linear in the range's cells; most cells (a number or a shared string
// without a formula) are written straight into the text through a pointer,
// their opening tag made once for the save for each of the first few hundred
// styles; the others are put together in a string of their own first.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "worksheet.h"

namespace kelmo::workbook {

class RowText {
 public:
  // `prefix`: the prefix that the part's root element uses for the
  // spreadsheet namespace ("" for the default namespace); `sstIndex` maps a
  // pool index to its shared-string number.
  RowText(Worksheet& sheet, const std::string& prefix,
          std::shared_ptr<const std::vector<int32_t>> sstIndex);
  ~RowText();
  RowText(const RowText&) = delete;
  RowText& operator=(const RowText&) = delete;

  // Appends the text of the range's rows to `out`; it may run on several
  // threads at once (for other ranges), as it changes nothing shared.
  // WorkbookError "Не удалось прочитать строки листа из временного файла"
  // for a written-out row whose record is damaged.
  void Append(std::string& out, Worksheet::RowRange& range) const;

  // What the ranges share: the element names with the part's prefix, made
  // once for the save (row_text.cpp).
  struct Texts;

 private:
  std::unique_ptr<const Texts> texts_;
};

}  // namespace kelmo::workbook
