// The program's own files in a folder that is not its own (see own_file.h).
#include "own_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <utility>

namespace kelmo {

namespace {

OwnFileHook& Hook() {
  static OwnFileHook hook;
  return hook;
}

void CallHook(const QString& path) {
  if (Hook()) Hook()(path);
}

QString SystemCause(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void FailWith(int error) {
  throw OwnFileError(SystemCause(error), error);
}

const QString kNotRegular = QStringLiteral("это не обычный файл");
const QString kLink = QStringLiteral("на его месте ссылка");

QByteArray Encoded(const QString& path) {
  return QFile::encodeName(path);
}

// Every open here: never through a link, never waiting on a FIFO or a
// device, never handed to a child.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;

// A regular file opened without waiting is then written as any other.
void Blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

OwnFileError::OwnFileError(const QString& cause, int error)
    : std::runtime_error(cause.toStdString()), cause_(cause), error_(error) {}

FileHandle::~FileHandle() {
  Reset();
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int FileHandle::Release() {
  return std::exchange(fd_, -1);
}

void FileHandle::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileIdentity IdentityOf(int fd, nlink_t* links) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) FailWith(errno);
  if (links != nullptr) *links = st.st_nlink;
  return {st.st_dev, st.st_ino};
}

std::optional<FileIdentity> IdentityAt(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::lstat(Encoded(path).constData(), &st) != 0) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino};
}

bool NameTaken(const QString& path) {
  return IdentityAt(path).has_value();
}

namespace {

// The regular file under the name, opened with `flags` (O_NONBLOCK among
// them), then used as any other.
FileHandle OpenRegularFile(const QString& path, int flags, nlink_t* links) {
  int fd = -1;
  do fd = ::open(Encoded(path).constData(), flags);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // O_NOFOLLOW refuses a link with ELOOP; a loop of links is no file
    // either.
    if (errno == ELOOP) throw OwnFileError(kLink);
    // A special file refusing to be opened for writing (a FIFO without a
    // reader, a device gone) is no file of the program's all the same.
    if (errno == ENXIO || errno == ENODEV) throw OwnFileError(kNotRegular);
    FailWith(errno);
  }
  FileHandle handle(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) FailWith(errno);
  if (!S_ISREG(st.st_mode)) throw OwnFileError(kNotRegular);
  if (links != nullptr) *links = st.st_nlink;
  Blocking(fd);
  return handle;
}

}  // namespace

FileHandle OpenOwnFile(const QString& path, OwnAccess access, nlink_t* links) {
  CallHook(path);
  int flags = kOpenFlags;
  switch (access) {
    case OwnAccess::Read:
      flags |= O_RDONLY;
      break;
    case OwnAccess::Append:
      flags |= O_RDWR | O_APPEND;
      break;
    case OwnAccess::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  return OpenRegularFile(path, flags, links);
}

FileHandle OpenInputFile(const QString& path) {
  CallHook(path);
  return OpenRegularFile(path, (kOpenFlags & ~O_NOFOLLOW) | O_RDONLY, nullptr);
}

FileHandle CreateNewFile(const QString& path) {
  CallHook(path);
  int fd = -1;
  do fd = ::open(Encoded(path).constData(), kOpenFlags | O_RDWR | O_CREAT | O_EXCL, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) return {};
    FailWith(errno);
  }
  Blocking(fd);
  return FileHandle(fd);
}

FileHandle CreateScratchFile(const QString& path) {
  CallHook(path);
  struct stat st {};
  if (::lstat(Encoded(path).constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) throw OwnFileError(kNotRegular);
    if (::unlink(Encoded(path).constData()) != 0 && errno != ENOENT) FailWith(errno);
  }
  FileHandle handle = CreateNewFile(path);
  // Something was put there again between the two: it is not removed twice.
  if (!handle) throw OwnFileError(QStringLiteral("имя занято"));
  return handle;
}

FileHandle CreateFileBeside(const QString& path, QString& made) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name = path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8,
                                                          16, QLatin1Char('0'));
    if (FileHandle handle = CreateNewFile(name)) {
      made = name;
      return handle;
    }
  }
  throw OwnFileError(QStringLiteral("нет свободного имени рядом с ") + path);
}

bool RenameWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray source = Encoded(from);
  const QByteArray target = Encoded(to);
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
      0)
    return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) FailWith(errno);
  // A file system that cannot rename without replacing: a second name made
  // where none is (link refuses a taken one), then the first removed.
  if (::link(source.constData(), target.constData()) == 0) {
    ::unlink(source.constData());
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) FailWith(errno);
  // Nor any second name (a FAT medium): the name is looked at, then taken.
  if (NameTaken(to)) return false;
  if (::rename(source.constData(), target.constData()) != 0) FailWith(errno);
  return true;
}

void RenameOver(const QString& from, const QString& to) {
  if (::rename(Encoded(from).constData(), Encoded(to).constData()) != 0) FailWith(errno);
}

void WriteAll(int fd, const QByteArray& bytes) {
  const char* at = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) FailWith(n < 0 ? errno : ENOSPC);
    at += n;
    left -= n;
  }
}

void CopyContents(int from, int to) {
  QByteArray block(1 << 20, Qt::Uninitialized);
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(from, block.data(), static_cast<size_t>(block.size()), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) FailWith(errno);
    if (n == 0) return;
    WriteAll(to, QByteArray::fromRawData(block.constData(), n));
    at += n;
  }
}

WholeFile::WholeFile(const QString& path) : path_(path) {}

WholeFile::~WholeFile() {
  if (fd_) {
    fd_.Reset();
    ::unlink(Encoded(made_).constData());
  }
}

void WholeFile::Open() {
  fd_ = CreateFileBeside(path_, made_);
}

void WholeFile::Write(const QByteArray& bytes) {
  WriteAll(fd_.Get(), bytes);
}

void WholeFile::Commit(std::optional<FileIdentity> expected) {
  if (::fsync(fd_.Get()) != 0) FailWith(errno);
  if (expected && IdentityAt(path_) != expected)
    throw OwnFileError(QStringLiteral("файл заменён другим"));
  RenameOver(made_, path_);
  fd_.Reset();
}

void SetOwnFileHook(OwnFileHook hook) {
  Hook() = std::move(hook);
}

}  // namespace kelmo
