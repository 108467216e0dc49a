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
// Pending records are written once they reach this size, and Load reads at least this much at a
// time.
constexpr size_t kChunk = 1 << 20;
using Size = std::uint64_t;  // a record's length, before its bytes

}  // namespace

// std::tmpfile makes the unnamed file; a null result throws the write error.
SpoolFile::SpoolFile() : file_(std::tmpfile()) {
  if (!file_) throw WorkbookError(kWriteError);
}

// A record is framed as its length in native byte order (sizeof(Size) bytes), followed by its
// bytes. Header and bytes enter pending_ together and are flushed together, which is why a record
// never lies partly in the file. A record larger than kChunk is flushed straight away.
void SpoolFile::Append(std::string_view record) {
  const Size size = record.size();
  pending_.append(reinterpret_cast<const char*>(&size), sizeof size);
  pending_.append(record);
  if (pending_.size() >= kChunk) Flush();
}

// Writes with pwrite at written_ plus the bytes already done, not at the stdio position, and
// repeats after short writes. On failure the pending bytes are kept and written_ stays unchanged.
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

// Returns at once when [offset, offset + count) already lies in read_. Otherwise it reads the
// larger of count and kChunk, capped at the end of the file. For example, offset 0 and count 8
// with written_ 300 reads all 300 bytes. read_ is cleared on failure, so its bytes cannot later
// pass as the loaded range.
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

// The returned view points into pending_ or read_, so a later Append, Flush or Load invalidates
// it. For a record in the file, the header is loaded first. Its length is then checked against the
// bytes written after offset, before the whole record is loaded.
std::string_view SpoolFile::RecordAt(std::int64_t offset) {
  const std::int64_t end = written_ + static_cast<std::int64_t>(pending_.size());
  // The offset must leave room for at least one length header before the end of the data.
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
  return {bytes + sizeof size, static_cast<size_t>(size)};
}

std::int64_t SpoolFile::ReadAt(std::int64_t offset, std::string& record) {
  const std::string_view bytes = RecordAt(offset);
  record.assign(bytes);
  // The next record begins past this record's header and bytes.
  return offset + static_cast<std::int64_t>(sizeof(Size) + bytes.size());
}

// The first record is always taken, even if it is larger than `bytes`. Then every following record
// that lies whole in the same buffer is taken, as long as the block stays within `bytes`. With
// bytes 100 and records of 40 bytes with header, the first and second are taken (80 bytes), the
// third would make 120, and count is 2. A record cut off by the buffer's end is made whole by
// RecordAt on the next pass of the outer loop.
std::int64_t SpoolFile::ReadBlock(std::int64_t offset, size_t bytes, std::string& block,
                                  size_t& count) {
  block.clear();
  count = 0;
  const std::int64_t end = written_ + static_cast<std::int64_t>(pending_.size());
  while (offset < end) {
    // A record made whole in memory, then those after it that lie whole in
    // the same bytes, taken at once.
    const std::string_view first = RecordAt(offset);
    // On later passes, a next record that would overflow the block ends it.
    if (count > 0 && block.size() + sizeof(Size) + first.size() > bytes) break;
    const char* from = first.data() - sizeof(Size);
    const char* limit =
        offset >= written_ ? pending_.data() + pending_.size() : read_.data() + read_.size();
    const char* at = first.data() + first.size();
    ++count;
    bool full = false;
    for (Size size = 0; static_cast<size_t>(limit - at) >= sizeof size; ++count) {
      std::memcpy(&size, at, sizeof size);
      // A break here skips the count increment, so count counts only the records taken.
      if (size > static_cast<size_t>(limit - at) - sizeof size) break;  // not whole here
      full = block.size() + static_cast<size_t>(at - from) + sizeof size + size > bytes;
      if (full) break;
      at += sizeof size + size;
    }
    block.append(from, static_cast<size_t>(at - from));
    offset += at - from;
    if (full) break;
  }
  return offset;
}

// Throws when the block ends inside a header or inside a record's bytes.
bool SpoolFile::NextInBlock(std::string_view block, size_t& at, std::string_view& record) {
  if (at == block.size()) return false;
  Size size = 0;
  if (block.size() - at < sizeof size) throw WorkbookError(kReadError);
  std::memcpy(&size, block.data() + at, sizeof size);
  at += sizeof size;
  if (size > block.size() - at) throw WorkbookError(kReadError);
  record = block.substr(at, static_cast<size_t>(size));
  at += static_cast<size_t>(size);
  return true;
}

}  // namespace kelmo::workbook
