// The program's own files in a folder that is not its own. The registry
// folder is copied from an institution's medium and may hold anything under
// the names the program writes there (an act, its temporary "<name>.part",
// the version banner, the log, a workbook, an export document, an archive
// copy): a link to a file or folder elsewhere, a second name of a file that
// lies elsewhere (a hard link), a FIFO or a device. Every file the program
// opens there for writing goes through here, so that
//   - nothing is written through a link: a name is opened without following
//     one (O_NOFOLLOW) and a new file is made only where nothing lies
//     (O_EXCL), then put under its name by a rename, which replaces the name
//     and never what a link there points to;
//   - nothing is written into a file that has another name: such a file is
//     replaced, its other names keep what they held;
//   - nothing waits on a special file: a name is opened without waiting
//     (O_NONBLOCK) and used only when its descriptor shows a regular file;
//     anything else is refused with the cause "это не обычный файл".
// A regular file of one name, not a link, found in the folder is the
// folder's own: writing it changes nothing outside.
//
// Errors: OwnFileError, whose Cause() is the system's text or one of the
// causes above; the caller's message names the file. Cost: a stat or two
// beside each open.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace kelmo {

class OwnFileError : public std::runtime_error {
 public:
  // `error`: the system's error number, when the cause is the system's.
  explicit OwnFileError(const QString& cause, int error = 0);
  const QString& Cause() const { return cause_; }
  int SystemError() const { return error_; }

 private:
  QString cause_;
  int error_ = 0;
};

// A descriptor, closed when it goes.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset();
  // Hands the descriptor over (to a QFile that closes it).
  int Release();

 private:
  int fd_ = -1;
};

// Which file a name or a descriptor is: its device and inode.
struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The file open on the descriptor, and how many names it has.
FileIdentity IdentityOf(int fd, nlink_t* links = nullptr);
// What lies under the name, a link not followed; nothing when nothing does.
std::optional<FileIdentity> IdentityAt(const QString& path);
// Whether anything lies under the name, a link to nowhere included.
bool NameTaken(const QString& path);

// Append reads too (a file of other names is copied before it is replaced).
enum class OwnAccess { Read, Append, ReadWrite };

// The regular file under the name, opened without following a link and
// without waiting; `links` gets how many names it has (a caller that would
// write into it replaces it when it has more than one). OwnFileError "на его
// месте ссылка" for a link, "это не обычный файл", or the system's cause.
FileHandle OpenOwnFile(const QString& path, OwnAccess access, nlink_t* links = nullptr);

// A file the program reads under a name in a folder that is not its own (an
// institution's table, copied from its medium): opened without waiting, a
// link followed, and used only when what the name leads to is a regular
// file. OwnFileError "это не обычный файл" or the system's cause.
FileHandle OpenInputFile(const QString& path);

// A new file under the name, for reading and writing; an empty handle when
// anything lies there already. OwnFileError for any other failure.
FileHandle CreateNewFile(const QString& path);

// A new file under one of the program's temporary names (an export's
// "<name>.part"): a file or a link lying there (what a broken run left, a
// name copied with the folder) is only a name, removed first, never what it
// points to; a folder or a special file there is refused ("это не обычный
// файл").
FileHandle CreateScratchFile(const QString& path);

// A new file of a name of its own beside `path` ("<path>.<random>"), whose
// name `made` gets.
FileHandle CreateFileBeside(const QString& path, QString& made);

// Puts the file or link `from` under `to` unless anything lies there, even on
// a file system that cannot rename so; false when `to` is taken.
// OwnFileError for any other failure.
bool RenameWithoutReplacing(const QString& from, const QString& to);

// Puts `from` under `to`, replacing the name `to` (never what a link there
// points to). OwnFileError with the system's cause.
void RenameOver(const QString& from, const QString& to);

// Writes all the bytes at the descriptor's position, and the file's every
// byte from its start into another's; OwnFileError with the system's cause.
void WriteAll(int fd, const QByteArray& bytes);
void CopyContents(int from, int to);

// A file written whole under a name, replacing what lies there, as
// QSaveFile does but never through a link (QSaveFile writes to its target):
// the bytes go into a new file beside the name and take the name only once
// complete and on the disk. Unless committed, the new file is removed.
class WholeFile {
 public:
  explicit WholeFile(const QString& path);
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  void Open();
  int Handle() const { return fd_.Get(); }
  void Write(const QByteArray& bytes);
  // Syncs and puts the file under its name; with `expected`, only while the
  // name still holds that file (the one this one was made from), else
  // OwnFileError "файл заменён другим".
  void Commit(std::optional<FileIdentity> expected = std::nullopt);

 private:
  QString path_;
  QString made_;
  FileHandle fd_;
};

// The test seam: called with every name just before it is opened or made
// here (a test puts something under it then). Empty by default.
using OwnFileHook = std::function<void(const QString& path)>;
void SetOwnFileHook(OwnFileHook hook);

}  // namespace kelmo
