// The temporary file of a sheet's finished rows (see spool_file.h).
#include "spool_file.h"

#include <sys/types.h>

#include "workbook_error.h"

namespace kelmo::workbook {

namespace {

constexpr const char* kWriteError = "Не удалось записать строки листа во временный файл";
constexpr const char* kReadError = "Не удалось прочитать строки листа из временного файла";

}  // namespace

SpoolFile::SpoolFile() : file_(std::tmpfile()) {
  if (!file_) throw WorkbookError(kWriteError);
}

void SpoolFile::Append(std::string_view record) {
  const auto size = static_cast<std::uint64_t>(record.size());
  if (fseeko(file_.get(), static_cast<off_t>(end_), SEEK_SET) != 0 ||
      std::fwrite(&size, sizeof size, 1, file_.get()) != 1 ||
      (size > 0 && std::fwrite(record.data(), record.size(), 1, file_.get()) != 1))
    throw WorkbookError(kWriteError);
  end_ += static_cast<std::int64_t>(sizeof size + record.size());
}

std::int64_t SpoolFile::ReadAt(std::int64_t offset, std::string& record) {
  std::uint64_t size = 0;
  if (offset < 0 || offset >= end_ || std::fflush(file_.get()) != 0 ||
      fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) != 0 ||
      std::fread(&size, sizeof size, 1, file_.get()) != 1 ||
      size > static_cast<std::uint64_t>(end_ - offset) - sizeof size)
    throw WorkbookError(kReadError);
  record.resize(static_cast<size_t>(size));
  if (size > 0 && std::fread(record.data(), record.size(), 1, file_.get()) != 1)
    throw WorkbookError(kReadError);
  return offset + static_cast<std::int64_t>(sizeof size + size);
}

}  // namespace kelmo::workbook
