// The record a written-out row is kept as in a sheet's temporary file
// (Worksheet::WriteOutRows): its height, format and marks, then its cells,
// each in a few bytes (a register's row is mostly empty bordered cells, which
// as held in memory take 24 bytes each; the file is written and read back
// once more while the workbook is saved).
#pragma once

#include <string>
#include <string_view>

#include "worksheet.h"

namespace kelmo::workbook {

// Appends the record of `row` to `out`.
void AppendRowRecord(std::string& out, const Worksheet::Row& row);

// Reads a record back into `row`; false when the record is not whole or not
// one that AppendRowRecord made.
bool ReadRowRecord(std::string_view record, Worksheet::Row& row);

}  // namespace kelmo::workbook
