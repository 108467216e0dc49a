// The act file: creation under a free name, line writes in code page 1251
// through its descriptor, putting it under its name, table cells.
#include "act_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>

#include "folder_archive.h"

namespace kelmo {

ActFileError::ActFileError(const QString& text) : std::runtime_error(text.toStdString()) {}

namespace {

// Room for the lines a broken run still writes (the reason, the stop block):
// a few lines, kept a whole reserve ahead and renewed at half of it.
constexpr qint64 kActReserve = 16 * 1024;

// How many names beside the wanted one are tried before giving up: a folder
// never holds that many acts of one minute.
constexpr int kActNames = 1000;

QByteArray ActBytes(const QString& line) {
  QStringEncoder encode("windows-1251");
  QByteArray bytes = encode(line);
  bytes.append("\r\n");
  return bytes;
}

QByteArray ActBytes(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) bytes += ActBytes(line);
  return bytes;
}

ActFileError SaveError(const QString& path, const QString& cause) {
  return ActFileError(QStringLiteral("Не удалось сохранить файл ") + path + QStringLiteral(": ") +
                      cause);
}

ActFileError WriteError(const QString& path, const QString& cause) {
  return ActFileError(QStringLiteral("Не удалось записать в файл ") + path + QStringLiteral(": ") +
                      cause);
}

QString NoFreeName() {
  return QStringLiteral("нет свободного имени");
}

bool IsLink(const QString& path) {
  return QFileInfo(path).isSymLink();
}

// The open file's bytes, whole, in a new file under the first free name from
// `wanted`; returns the name. Used where the file cannot be renamed there.
QString CopyToFreeName(int fd, const QString& wanted) {
  for (int n = 0; n < kActNames; ++n) {
    const QString target = ActNameCandidate(wanted, n);
    FileHandle copy = CreateNewFile(target);
    if (!copy) continue;
    try {
      CopyContents(fd, copy.Get());
      if (::fsync(copy.Get()) != 0)
        throw OwnFileError(QString::fromLocal8Bit(std::strerror(errno)));
    } catch (const OwnFileError&) {
      copy.Reset();
      QFile::remove(target);
      throw;
    }
    return target;
  }
  throw OwnFileError(NoFreeName());
}

// Marks the act's file as the act of a running run for as long as its
// descriptor is open (UnendedActsIn); best effort.
void LockAsRunning(int fd) {
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
}

}  // namespace

QString ActTempName(const QString& path) {
  return path + QStringLiteral(".part");
}

QString ActNameCandidate(const QString& path, int n) {
  if (n == 0) return path;
  const QFileInfo info(path);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1.").arg(n) +
                             info.suffix());
}

QString MoveActToFreeName(const QString& act, const QString& path) {
  try {
    for (int n = 0; n < kActNames; ++n) {
      const QString target = ActNameCandidate(path, n);
      try {
        if (RenameWithoutReplacing(act, target)) return target;
        continue;
      } catch (const OwnFileError& e) {
        if (e.SystemError() != EXDEV) throw;
      }
      // Another file system: the act is copied whole, then removed.
      const FileHandle source = OpenOwnFile(act, OwnAccess::Read);
      const QString copy = CopyToFreeName(source.Get(), path);
      QFile::remove(act);
      return copy;
    }
    throw OwnFileError(NoFreeName());
  } catch (const OwnFileError& e) {
    throw SaveError(path, e.Cause());
  }
}

QString EndActOfBrokenRun(const QString& path, const QStringList& lines, const QString& keptAs) {
  const QString temp = ActTempName(path);
  const QString kept = keptAs.isEmpty() ? path : keptAs;
  if (IsPlainFile(temp)) {
    AppendToClosedAct(temp, lines);
    // Another act may have taken the name since (a run of the same
    // minute): it is not replaced.
    return MoveActToFreeName(temp, kept);
  }
  if (IsPlainFile(path)) {
    AppendToClosedAct(path, lines);
    if (kept == path) return path;
    return MoveActToFreeName(path, kept);
  }
  return QString();
}

QStringList UnendedActsIn(const QString& folder) {
  const QString suffix = ActTempName(QStringLiteral(".txt"));
  QStringList acts;
  const QDir dir(folder);
  for (const QString& name :
       dir.entryList({QLatin1Char('*') + suffix}, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                     QDir::Name)) {
    const QString temp = dir.filePath(name);
    try {
      const FileHandle file = OpenOwnFile(temp, OwnAccess::Read);
      // A running act's lock refuses this one.
      if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) continue;
    } catch (const OwnFileError&) {
      continue;
    }
    // The name it was to take: the temporary one without its ".part".
    acts << temp.chopped(ActTempName(QString()).size());
  }
  return acts;
}

void ReserveActRoom(int fd, qint64 from) {
  if (fd >= 0) ::fallocate(fd, FALLOC_FL_KEEP_SIZE, from, kActReserve);
}

bool CloseBrokenAct(ActFile& act, const QStringList& lines) {
  if (!act.IsOpen()) return false;
  try {
    act.WriteLines(lines);
  } catch (const ActFileError&) {
  }
  try {
    act.Close();
  } catch (const ActFileError&) {
    return false;
  }
  return true;
}

void AppendToClosedAct(const QString& path, const QStringList& lines) {
  const QByteArray bytes = ActBytes(lines);
  try {
    nlink_t links = 0;
    const FileHandle file = OpenOwnFile(path, OwnAccess::Append, &links);
    if (links == 1) {
      WriteAll(file.Get(), bytes);
      return;
    }
    // The act's file has another name too: the act is replaced by a copy
    // with the lines, the other name keeps what it held.
    WholeFile whole(path);
    whole.Open();
    CopyContents(file.Get(), whole.Handle());
    whole.Write(bytes);
    whole.Commit(IdentityOf(file.Get()));
  } catch (const OwnFileError& e) {
    throw WriteError(path, e.Cause());
  }
}

void ReleaseActRoom(const QString& path) {
  try {
    nlink_t links = 0;
    const FileHandle file = OpenOwnFile(path, OwnAccess::ReadWrite, &links);
    // A cut at the act's own length gives back everything allocated past
    // its end; the act's bytes stay. A file of other names is left alone.
    const off_t size = ::lseek(file.Get(), 0, SEEK_END);
    if (links == 1 && size >= 0 && ::ftruncate(file.Get(), size) != 0) return;
  } catch (const OwnFileError&) {
  }
}

ActFile::ActFile() = default;
ActFile::~ActFile() {
  // An act left open keeps what it holds, as a closed one does; a failure
  // here has no one to tell.
  try {
    Close();
    Publish();
  } catch (const ActFileError&) {
  }
}

void ActFile::Create(const QString& path) {
  // A held act of an earlier run keeps what it holds, as a closed one does.
  try {
    Publish();
  } catch (const ActFileError&) {
  }
  Discard();
  wanted_ = path;
  fileName_ = path;
  FileHandle file;
  try {
    for (int n = 0; !file && n < kActNames; ++n) {
      const QString name = ActNameCandidate(path, n);
      // Another act of the minute, or anything else, keeps its name; so
      // does an act a killed run left under the temporary name, which the
      // clean-up ends. A link there is only a name, and goes.
      if (NameTaken(name)) continue;
      const QString temp = ActTempName(name);
      if (IsLink(temp)) QFile::remove(temp);
      file = CreateNewFile(temp);
      if (file) {
        fileName_ = name;
        tempName_ = temp;
      }
    }
    if (!file) throw OwnFileError(NoFreeName());
    LockAsRunning(file.Get());
    identity_ = IdentityOf(file.Get());
  } catch (const OwnFileError& e) {
    throw ActFileError(QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") +
                       e.Cause());
  }
  file_ = std::move(file);
  writing_ = true;
  failed_ = false;
  holdName_ = false;
  held_ = false;
  written_ = 0;
  ReserveActRoom(file_.Get(), 0);
  reservedTo_ = kActReserve;
}

bool ActFile::IsOpen() const {
  return writing_;
}

void ActFile::KeepSoleName() {
  nlink_t links = 0;
  const FileIdentity before = IdentityOf(file_.Get(), &links);
  if (links <= 1) return;
  QString copyName;
  FileHandle copy = CreateFileBeside(tempName_, copyName);
  try {
    CopyContents(file_.Get(), copy.Get());
  } catch (const OwnFileError&) {
    copy.Reset();
    QFile::remove(copyName);
    throw;
  }
  // The copy takes the temporary name while that is still the act's (the
  // clean-up of a killed run looks there); else it keeps a name of its own
  // until the act takes its name.
  if (IdentityAt(tempName_) == before) {
    RenameOver(copyName, tempName_);
  } else {
    tempName_ = copyName;
  }
  LockAsRunning(copy.Get());
  file_ = std::move(copy);
  identity_ = IdentityOf(file_.Get());
  ::lseek(file_.Get(), 0, SEEK_END);
  ReserveActRoom(file_.Get(), written_);
  reservedTo_ = written_ + kActReserve;
}

void ActFile::Append(const QByteArray& bytes) {
  KeepSoleName();
  WriteAll(file_.Get(), bytes);
  written_ += bytes.size();
  if (reservedTo_ - written_ < kActReserve / 2) {
    ReserveActRoom(file_.Get(), written_);
    reservedTo_ = written_ + kActReserve;
  }
}

void ActFile::WriteLine(const QString& line) {
  if (!IsOpen()) throw ActFileError(QStringLiteral("Акт не открыт"));
  try {
    Append(ActBytes(line));
  } catch (const OwnFileError& e) {
    // The act is not whole, and closing it must not put it under its name.
    failed_ = true;
    throw WriteError(fileName_, e.Cause());
  }
}

void ActFile::WriteLines(const QStringList& lines) {
  for (const QString& line : lines) WriteLine(line);
}

void ActFile::DropTemporary() {
  if (file_ && IdentityAt(tempName_) == identity_) QFile::remove(tempName_);
  file_.Reset();
}

void ActFile::TakeName() {
  try {
    if (IdentityAt(tempName_) == identity_) {
      // The name chosen at Create, else the next free one.
      for (int n = -1; n < kActNames; ++n) {
        const QString name = n < 0 ? fileName_ : ActNameCandidate(wanted_, n);
        if (RenameWithoutReplacing(tempName_, name)) {
          fileName_ = name;
          file_.Reset();
          return;
        }
      }
      throw OwnFileError(NoFreeName());
    }
    // Something else was put under the temporary name (a link, another
    // file's second name): it is left as it is, and the act is written
    // anew from its own file.
    fileName_ = CopyToFreeName(file_.Get(), NameTaken(fileName_) ? wanted_ : fileName_);
    file_.Reset();
  } catch (const OwnFileError& e) {
    DropTemporary();
    throw SaveError(fileName_, e.Cause());
  }
}

void ActFile::Close() {
  if (!writing_) return;
  writing_ = false;
  if (failed_) {
    DropTemporary();
    throw SaveError(fileName_, QStringLiteral("в него не всё записано"));
  }
  // The lines are on the disk before the act takes its name.
  if (::fsync(file_.Get()) != 0) {
    const QString cause = QString::fromLocal8Bit(std::strerror(errno));
    DropTemporary();
    throw SaveError(fileName_, cause);
  }
  if (holdName_) {
    held_ = true;
    return;
  }
  TakeName();
}

void ActFile::HoldName() {
  holdName_ = true;
}

void ActFile::Publish(const QString& path, const QStringList& lines) {
  if (!held_) return;
  if (!path.isEmpty() && path != fileName_) {
    // The folder moved with the act: its files are beside `path`.
    const QDir moved = QFileInfo(path).dir();
    tempName_ = moved.filePath(QFileInfo(tempName_).fileName());
    wanted_ = moved.filePath(QFileInfo(wanted_).fileName());
    fileName_ = path;
  }
  held_ = false;
  holdName_ = false;
  if (!lines.isEmpty()) {
    try {
      Append(ActBytes(lines));
      if (::fsync(file_.Get()) != 0)
        throw OwnFileError(QString::fromLocal8Bit(std::strerror(errno)));
    } catch (const OwnFileError& e) {
      // It stays under its temporary name, where the clean-up ends it.
      file_.Reset();
      throw WriteError(fileName_, e.Cause());
    }
  }
  TakeName();
}

void ActFile::Discard() {
  DropTemporary();
  writing_ = false;
  held_ = false;
  holdName_ = false;
}

QString RightAligned(const QString& text, int width) {
  if (text.size() >= width) return text;
  return QString(width - text.size(), QLatin1Char(' ')) + text;
}

QStringList ColumnPieces(const QString& text, int width) {
  QStringList pieces{text.left(width)};
  for (qsizetype at = width; width > 0 && at < text.size(); at += width)
    pieces << text.mid(at, width);
  return pieces;
}

QString RuleLine(QChar c, int length) {
  return QString(length, c);
}

QString TableRow(std::initializer_list<std::pair<QString, int>> cells) {
  QString line = QStringLiteral("|");
  for (const auto& [text, width] : cells) line += RightAligned(text, width) + QLatin1Char('|');
  return line;
}

QString StopSeparator() {
  return RuleLine(QLatin1Char('='), 65);
}

}  // namespace kelmo
