// The temporary file of a sheet's finished rows (see spool_file.h).
#include "spool_file.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "workbook_error.h"

namespace kelmo::workbook {

namespace {

constexpr const char* kWriteError = "Не удалось записать строки листа во временный файл";
constexpr const char* kReadError = "Не удалось прочитать строки листа из временного файла";
constexpr size_t kChunk = 1 << 20;
using Size = std::uint64_t;  // a record's length, before its bytes

}  // namespace

SpoolFile::SpoolFile() : file_(std::tmpfile()) {
  if (!file_) throw WorkbookError(kWriteError);
}

void SpoolFile::Append(std::string_view record) {
  const Size size = record.size();
  pending_.append(reinterpret_cast<const char*>(&size), sizeof size);
  pending_.append(record);
  if (pending_.size() >= kChunk) Flush();
}

void SpoolFile::Flush() {
  const int fd = fileno(file_.get());
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = pwrite(fd, pending_.data() + done, pending_.size() - done,
                             static_cast<off_t>(written_) + static_cast<off_t>(done));
    if (n <= 0) throw WorkbookError(kWriteError);
    done += static_cast<size_t>(n);
  }
  written_ += static_cast<std::int64_t>(pending_.size());
  pending_.clear();
}

void SpoolFile::Load(std::int64_t offset, std::int64_t count) {
  const std::int64_t readEnd = readAt_ + static_cast<std::int64_t>(read_.size());
  if (offset >= readAt_ && offset + count <= readEnd) return;
  const auto want = static_cast<size_t>(
      std::min<std::int64_t>(written_ - offset, std::max<std::int64_t>(count, kChunk)));
  read_.resize(want);
  readAt_ = offset;
  const int fd = fileno(file_.get());
  size_t done = 0;
  while (done < want) {
    const ssize_t n = pread(fd, read_.data() + done, want - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n <= 0) {
      read_.clear();
      throw WorkbookError(kReadError);
    }
    done += static_cast<size_t>(n);
  }
}

std::int64_t SpoolFile::ReadAt(std::int64_t offset, std::string& record) {
  const std::int64_t end = written_ + static_cast<std::int64_t>(pending_.size());
  if (offset < 0 || end - offset < static_cast<std::int64_t>(sizeof(Size)))
    throw WorkbookError(kReadError);
  // A record lies whole in the file or whole among the pending bytes.
  const char* bytes = nullptr;
  Size size = 0;
  if (offset >= written_) {
    bytes = pending_.data() + (offset - written_);
    std::memcpy(&size, bytes, sizeof size);
    if (size > static_cast<Size>(end - offset) - sizeof size) throw WorkbookError(kReadError);
  } else {
    Load(offset, sizeof size);
    std::memcpy(&size, read_.data() + (offset - readAt_), sizeof size);
    if (size > static_cast<Size>(written_ - offset) - sizeof size) throw WorkbookError(kReadError);
    Load(offset, static_cast<std::int64_t>(sizeof size + size));
    bytes = read_.data() + (offset - readAt_);
  }
  record.assign(bytes + sizeof size, static_cast<size_t>(size));
  return offset + static_cast<std::int64_t>(sizeof size + size);
}

}  // namespace kelmo::workbook
