// The two open workbooks of a merge and the cells as the merges read them.
#include "merged_books.h"

#include <QFileInfo>
#include <cmath>

#include "document_workbook.h"
#include "domain/common.h"
#include "domain/run_user.h"
#include "workbook/cell_address.h"
#include "workbook/workbook_error.h"

namespace kelmo {

namespace {

// An integer past this is no longer exact in a double.
constexpr double kLargestInteger = 9.0e15;

// A merge reads and writes workbooks of other programs: only a regular file
// is opened, never a link or a device.
std::string RegularFile(const QString& path) {
  // A dangling link fails exists() but passes isSymLink(), so it skips the "not found" error here
  // and is refused by the next check as not a regular file.
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink())
    throw CombinedBookError(QStringLiteral("Файл не найден: ") + path);
  // A link is refused even when it points to a regular file; isFile() is false for a folder or a
  // device.
  if (info.isSymLink() || !info.isFile())
    throw CombinedBookError(path + QStringLiteral(": не является обычным файлом"));
  return path.toStdString();
}

}  // namespace

// The Qt text becomes the std::runtime_error's what(), so a caller catching std::exception still
// gets the message.
CombinedBookError::CombinedBookError(const QString& text)
    : std::runtime_error(text.toStdString()) {}

MergedBooks::MergedBooks(CombinedBooksSession& session, const QString& basePath,
                         const QString& otherPath)
    : session_(session), basePath_(basePath), otherPath_(otherPath) {
  // Whatever an earlier merge left open is not part of this one.
  Close();
  try {
    // Each workbook opens in its own application of the session, and only its active sheet is
    // kept.
    base_ = &session_.BaseExcel.Open(RegularFile(basePath)).ActiveSheet();
    // With an empty other path, other_ stays null: HasOther() is false and Other() raises.
    if (!otherPath.isEmpty())
      other_ = &session_.OtherExcel.Open(RegularFile(otherPath)).ActiveSheet();
  } catch (...) {
    // If the other workbook fails to open after the base has opened, the base is closed before the
    // original error goes on.
    Close();
    throw;
  }
}

MergedBooks::~MergedBooks() {
  // Closing without saving only drops workbooks from memory; a destructor
  // must not raise all the same.
  try {
    Close();
  } catch (const std::exception&) {
  }
}

workbook::Worksheet& MergedBooks::Other() {
  if (!other_) throw CombinedBookError(QStringLiteral("Файл не найден: ") + otherPath_);
  return *other_;
}

// Both applications are closed even when only the base was opened. Alerts go off first so that
// closing an edited workbook does not stop on a save prompt.
void MergedBooks::Close() {
  for (workbook::ExcelApplication* app : {&session_.BaseExcel, &session_.OtherExcel}) {
    app->SetDisplayAlerts(false);
    app->CloseAll();
  }
  base_ = nullptr;
  other_ = nullptr;
}

// The other workbook is closed before the base is saved. Only the base's changes reach a file, and
// the base is saved from its application's active workbook.
void MergedBooks::SaveBase() {
  session_.OtherExcel.SetDisplayAlerts(false);
  session_.OtherExcel.CloseAll();
  other_ = nullptr;
  session_.BaseExcel.SetDisplayAlerts(false);
  SaveDocumentFile(session_.BaseExcel.ActiveWorkbook(), basePath_);
  Close();
}

void ShowRefusal(RunUser& user, const QString& text) {
  user.Message(QStringLiteral("Ошибка"), text, RunMessageIcon::Error);
}

QString RefusalDetail(const QString& text, const QString& path, const QString& what) {
  return text + QLatin1Char('\n') + path + QStringLiteral(": ") + what;
}

QString CellText(const workbook::Worksheet& sheet, int row, int column) {
  return QString::fromStdString(sheet.Text(row, column));
}

// The match is a substring test on the changed case, so `word` must already be upper-case:
// "Итого:" holds "ИТОГО".
bool CellHoldsUpper(const workbook::Worksheet& sheet, int row, int column, const QString& word) {
  return TrimText(CellText(sheet, row, column)).toUpper().contains(word);
}

bool CellHoldsLower(const workbook::Worksheet& sheet, int row, int column, const QString& word) {
  return TrimText(CellText(sheet, row, column)).toLower().contains(word);
}

// The last row is read once before the scan; if firstRow lies past it, the result is nothing.
std::optional<int> FindRowDown(const workbook::Worksheet& sheet, int firstRow,
                               const std::function<bool(int row)>& holds) {
  for (int row = firstRow, last = sheet.LastRow(); row <= last; ++row)
    if (holds(row)) return row;
  return std::nullopt;
}

void ThrowNotANumber(const workbook::Worksheet& sheet, int row, int column, const QString& path) {
  throw CombinedBookError(path + QStringLiteral(": в ячейке ") +
                          QString::fromStdString(workbook::FormatCell(row, column)) +
                          QStringLiteral(" не число: '") + CellText(sheet, row, column) +
                          QLatin1Char('\''));
}

qint64 CellInteger(const workbook::Worksheet& sheet, int row, int column, const QString& path) {
  double value = 0;
  try {
    // A WorkbookError from reading the value is turned into the error naming the file and the
    // cell.
    value = sheet.Value(row, column).Number();
  } catch (const workbook::WorkbookError&) {
    ThrowNotANumber(sheet, row, column, path);
  }
  // Both 3.5 and 1e16 are refused here: the first is a fraction, the second is beyond
  // kLargestInteger.
  if (value != std::trunc(value) || std::fabs(value) > kLargestInteger)
    ThrowNotANumber(sheet, row, column, path);
  return static_cast<qint64>(value);
}

Money CellMoney(const workbook::Worksheet& sheet, int row, int column, const QString& path) {
  // CellAmount gives an empty optional when the cell holds no amount, and that case raises the
  // not-a-number error.
  const auto amount = CellAmount(sheet.Value(row, column));
  if (!amount) ThrowNotANumber(sheet, row, column, path);
  return *amount;
}

}  // namespace kelmo
