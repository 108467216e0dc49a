// Disk file layer: DFO_DiskFile and the open-file registry.
#include "disk_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "dbf_errors.h"

namespace kelmo::dbf {

namespace {
// The largest 32-bit signed value, so a lock from offset 0 covers any size FileSize can report.
constexpr int64_t kWholeFileLength = 2147483647;
}

std::string DFO_DiskFile::FullFileName(const std::string& name) {
  // Names containing "//" or a ":" from the third character on are kept as given; others become
  // absolute normalized paths, or stay as given if that fails.
  if (name.find("//") != std::string::npos) return name;
  if (name.size() > 2 && name.find(':', 2) != std::string::npos) return name;
  std::error_code ec;
  auto full = std::filesystem::absolute(name, ec);
  return ec ? name : full.lexically_normal().string();
}

DFO_DiskFile::DFO_DiskFile(const std::string& fileName, bool shared, bool readWrite, OsLayer& os)
    : os_(os), fileName_(FullFileName(fileName)), shared_(shared), readWrite_(readWrite) {
  // Existence is checked once, here; a missing file keeps the OS error so that Open can tell a
  // non-regular file from an absent one.
  exists_ = os_.FileExists(fileName_);
  if (!exists_) absentCause_ = os_.LastError();
}

DFO_DiskFile::~DFO_DiskFile() {
  // A destructor must not throw, so any error from Close is swallowed.
  try {
    DFO_DiskFile::Close();
  } catch (...) {
  }
}

bool DFO_DiskFile::Close() {
  if (closed_) return true;
  // Nested locks are dropped at once: forcing the count to 1 makes Unlock release the OS lock, and
  // if that throws the count is zeroed anyway so the close goes on.
  if (lockCount_ > 0) {
    lockCount_ = 1;
    try {
      Unlock();
    } catch (...) {
      lockCount_ = 0;
    }
  }
  // Leaves the open-file registry before the handle closes, so the registry's exit pass never
  // touches a closed handle.
  GSobjFileColl::Instance().Remove(this);
  os_.CloseFile(handle_);
  closed_ = true;
  position_ = 0;
  handle_ = -1;
  return true;
}

// Used by the registry's destructor, which holds the registry mutex; it skips Unlock and Remove,
// since Remove would lock that same mutex again.
void DFO_DiskFile::ReleaseAtExit() {
  if (!closed_) {
    os_.CloseFile(handle_);
    handle_ = -1;
    closed_ = true;
  }
}

int32_t DFO_DiskFile::FileSize() {
  // A closed file counts as a failure, and a size above INT32_MAX raises too, because offsets here
  // are 32-bit.
  int64_t size = closed_ ? -1 : os_.FileSizeOf(handle_);
  if (size < 0) RaiseDbfSystem(msg::kGetFileSize, {fileName_}, os_.LastError());
  if (size > INT32_MAX) RaiseDbf(msg::kGetFileSize, {fileName_});
  return static_cast<int32_t>(size);
}

void DFO_DiskFile::Flush() {
  if (closed_) return;
  if (!os_.FlushFileHandle(handle_)) RaiseDbfSystem(msg::kFlush, {fileName_}, os_.LastError());
  written_ = false;
}

bool DFO_DiskFile::LockFile() {
  // A file not opened shared needs no OS lock and answers true without counting.
  if (!shared_) return true;
  return LockRegion(0, kWholeFileLength);
}

bool DFO_DiskFile::LockRegion(int64_t offset, int64_t length) {
  // A file not opened shared only counts nesting and records the region; no OS call is made.
  if (!shared_) {
    ++lockCount_;
    lockOffset_ = offset;
    lockLength_ = length;
    return true;
  }
  if (lockCount_ <= 0) {
    if (closed_ || !os_.LockFileRegion(handle_, length, offset)) return false;
    lockOffset_ = offset;
    lockLength_ = length;
    lockCount_ = 1;
    return true;
  }
  // A nested lock must name the region already held; a different region fails instead of taking a
  // second lock.
  if (offset != lockOffset_ || length != lockLength_) return false;
  ++lockCount_;
  return true;
}

bool DFO_DiskFile::Unlock() {
  if (lockCount_ <= 0) return true;
  // Only the outermost unlock of a shared file releases the OS lock; inner ones just decrement.
  if (shared_ && lockCount_ == 1) {
    if (!os_.UnlockFileRegion(handle_, lockLength_, lockOffset_)) {
      RaiseDbfSystem(msg::kUnlock, {fileName_}, os_.LastError());
    }
  }
  --lockCount_;
  return true;
}

bool DFO_DiskFile::HasExclusiveUse() const {
  if (!shared_) return true;
  // Exclusive use is either unshared access or a held lock on the whole-file region from offset 0.
  return lockCount_ > 0 && lockOffset_ == 0 && lockLength_ == kWholeFileLength;
}

int32_t DFO_DiskFile::Read(int32_t offset, void* buffer, int32_t count) {
  if (closed_ || offset < 0 || count < 0) RaiseDbf(msg::kRead, {fileName_});
  int64_t n = os_.ReadAt(handle_, offset, buffer, count);
  if (n < 0) RaiseDbfSystem(msg::kRead, {fileName_}, os_.LastError());
  lastCount_ = static_cast<int32_t>(n);
  // position_ advances by the requested count, not by the bytes actually read; lastCount_ holds
  // the real number.
  position_ = offset + count;
  return lastCount_;
}

void DFO_DiskFile::Write(int32_t offset, const void* buffer, int32_t count) {
  // Cleared first, so a write that raises leaves written_ false.
  written_ = false;
  if (closed_ || offset < 0 || count < 0) RaiseDbf(msg::kWrite, {fileName_});
  int64_t n = os_.WriteAt(handle_, offset, buffer, count);
  if (n < 0) RaiseDbfSystem(msg::kWrite, {fileName_}, os_.LastError());
  // A short write without an error number: the disk is full.
  if (n != count) RaiseDbfSystem(msg::kWrite, {fileName_}, ENOSPC);
  lastCount_ = static_cast<int32_t>(n);
  position_ = offset + count;
  written_ = true;
}

bool DFO_DiskFile::Rename(const std::string& newName) {
  if (!Close()) RaiseDbf(msg::kClose, {fileName_});
  std::string full = FullFileName(newName);
  if (!os_.RenameFile(fileName_, full)) {
    const int code = os_.LastError();
    // Keep the object usable on its old name before reporting.
    try {
      Open();
    } catch (...) {
    }
    RaiseDbfSystem(msg::kRename, {fileName_}, code);
  }
  fileName_ = full;
  exists_ = true;
  Open();
  return true;
}

namespace {

bool IsNotRegular(int code) {
  return code == EISDIR || code == kNotRegularFile;
}

}  // namespace

void DFO_DiskFile::RaiseAbsent() const {
  // A non-regular thing under the name raises with its error number; anything else missing raises
  // a plain "not found".
  if (IsNotRegular(absentCause_)) RaiseDbfSystem(msg::kNotRegular, {fileName_}, absentCause_);
  RaiseDbf(msg::kNotFound, {fileName_});
}

void DFO_DiskFile::Open() {
  if (!exists_) RaiseAbsent();
  // A file absent at construction raises here even if open; an already open file is left as it is.
  if (!closed_) return;
  int h = os_.OpenFile(fileName_, readWrite_, shared_);
  if (h < 0) {
    const int code = os_.LastError();
    RaiseDbfSystem(IsNotRegular(code) ? msg::kNotRegular : msg::kAccessDenied, {fileName_}, code);
  }
  handle_ = h;
  position_ = 0;
  // Registering lets the registry close the handle at process exit if the file is never closed.
  GSobjFileColl::Instance().Add(this);
  closed_ = false;
}

void DFO_DiskFile::CreateNew() {
  int h = os_.CreateFile(fileName_);
  if (h < 0) RaiseDbfSystem(msg::kCreate, {fileName_}, os_.LastError());
  // The creating handle is closed and the file reopened through Open with the object's own access
  // and sharing mode.
  os_.CloseFile(h);
  exists_ = true;
  Open();
}

void DFO_DiskFile::ReportStatus(int, int, int) {}

void DFO_DiskFile::Truncate(int32_t newSize) {
  // Truncating needs write access and exclusive use: either unshared, or shared with a whole-file
  // lock held.
  if (!readWrite_ || !HasExclusiveUse()) RaiseDbf(msg::kFullAccess, {"Truncate", fileName_});
  if (closed_) RaiseDbf(msg::kTruncate, {fileName_});
  if (os_.TruncateFileHandle(handle_, newSize) != 0) {
    RaiseDbfSystem(msg::kTruncate, {fileName_}, os_.LastError());
  }
}

GSobjFileColl& GSobjFileColl::Instance() {
  // A function-local static, built on first use and destroyed at process exit, which runs the
  // destructor below.
  static GSobjFileColl registry;
  return registry;
}

void GSobjFileColl::Add(DFO_DiskFile* file) {
  std::lock_guard<std::mutex> lock(guard_);
  // Adding a file that is already registered keeps a single entry.
  if (files_.IndexOf(file) < 0) files_.Add(TdfCollection<DFO_DiskFile, KeepItem>::Item(file));
}

void GSobjFileColl::Remove(DFO_DiskFile* file) {
  std::lock_guard<std::mutex> lock(guard_);
  files_.RemoveItem(file);
}

int GSobjFileColl::IndexOf(const DFO_DiskFile* file) const {
  std::lock_guard<std::mutex> lock(guard_);
  return files_.IndexOf(file);
}

GSobjFileColl::~GSobjFileColl() {
  // Process exit: handles of files still open are closed (the kernel drops
  // their locks with them).
  std::lock_guard<std::mutex> lock(guard_);
  for (const auto& f : files_) f->ReleaseAtExit();
  files_.FreeAll();
}

}  // namespace kelmo::dbf
