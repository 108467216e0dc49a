// The act file: creation, line writes in code page 1251, table cells.
#include "act_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "folder_archive.h"

namespace kelmo {

ActFileError::ActFileError(const QString& text) : std::runtime_error(text.toStdString()) {}

namespace {

// Room for the lines a broken run still writes (the reason, the stop block):
// a few lines, kept a whole reserve ahead and renewed at half of it.
constexpr qint64 kActReserve = 16 * 1024;

QByteArray ActBytes(const QString& line) {
  QStringEncoder encode("windows-1251");
  QByteArray bytes = encode(line);
  bytes.append("\r\n");
  return bytes;
}

// Puts the temporary file under the act's name, replacing what is there.
void PutUnderName(const QString& temp, const QString& path) {
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0)
    throw ActFileError(QStringLiteral("Не удалось сохранить файл ") + path + QStringLiteral(": ") +
                       QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

QString ActTempName(const QString& path) {
  return path + QStringLiteral(".part");
}

QString FreeActName(const QString& path) {
  QString target = path;
  const QFileInfo info(path);
  for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
    target = info.dir().filePath(info.completeBaseName() + QStringLiteral("_%1.").arg(n) +
                                 info.suffix());
  return target;
}

QString EndActOfBrokenRun(const QString& path, const QStringList& lines, const QString& keptAs) {
  const QString temp = ActTempName(path);
  const QString kept = keptAs.isEmpty() ? path : keptAs;
  if (IsPlainFile(temp)) {
    AppendToClosedAct(temp, lines);
    // Another act may have taken the name since (a run of the same
    // minute): it is not replaced.
    const QString target = FreeActName(kept);
    PutUnderName(temp, target);
    return target;
  }
  if (IsPlainFile(path)) {
    AppendToClosedAct(path, lines);
    if (kept == path) return path;
    const QString target = FreeActName(kept);
    PutUnderName(path, target);
    return target;
  }
  return QString();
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
  QFile file(path);
  QByteArray bytes;
  for (const QString& line : lines) bytes += ActBytes(line);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(bytes) != bytes.size() ||
      !file.flush())
    throw ActFileError(QStringLiteral("Не удалось записать в файл ") + path + QStringLiteral(": ") +
                       file.errorString());
}

void ReleaseActRoom(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadWrite)) return;
  // A cut at the act's own length gives back everything allocated past its
  // end; the act's bytes stay.
  if (::ftruncate(file.handle(), file.size()) != 0) return;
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
  fileName_ = path;
  auto file = std::make_unique<QFile>(ActTempName(path));
  // A link in the temporary name's place (the registry folder is the
  // institution's) is replaced, never written through.
  if (QFileInfo(file->fileName()).isSymLink()) QFile::remove(file->fileName());
  // Unbuffered: every line goes to the file at once.
  if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    throw ActFileError(QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") +
                       file->errorString());
  file_ = std::move(file);
  failed_ = false;
  holdName_ = false;
  held_ = false;
  written_ = 0;
  ReserveActRoom(file_->handle(), 0);
  reservedTo_ = kActReserve;
}

bool ActFile::IsOpen() const {
  return file_ && file_->isOpen();
}

void ActFile::WriteLine(const QString& line) {
  if (!IsOpen()) throw ActFileError(QStringLiteral("Акт не открыт"));
  const QByteArray bytes = ActBytes(line);
  if (file_->write(bytes) != bytes.size() || !file_->flush()) {
    // The save file may not see a failed flush: the act is not whole, and
    // closing it must not put it under its name.
    failed_ = true;
    throw ActFileError(QStringLiteral("Не удалось записать в файл ") + fileName_ +
                       QStringLiteral(": ") + file_->errorString());
  }
  written_ += bytes.size();
  if (reservedTo_ - written_ < kActReserve / 2) {
    ReserveActRoom(file_->handle(), written_);
    reservedTo_ = written_ + kActReserve;
  }
}

void ActFile::WriteLines(const QStringList& lines) {
  for (const QString& line : lines) WriteLine(line);
}

void ActFile::Close() {
  if (!file_) return;
  const std::unique_ptr<QFile> file = std::move(file_);
  if (failed_) {
    file->remove();
    throw ActFileError(QStringLiteral("Не удалось сохранить файл ") + fileName_ +
                       QStringLiteral(": в него не всё записано"));
  }
  // The lines are on the disk before the act takes its name.
  if (::fsync(file->handle()) != 0) {
    const QString cause = QString::fromLocal8Bit(std::strerror(errno));
    file->remove();
    throw ActFileError(QStringLiteral("Не удалось сохранить файл ") + fileName_ +
                       QStringLiteral(": ") + cause);
  }
  file->close();
  if (holdName_) {
    held_ = true;
    return;
  }
  try {
    PutUnderName(file->fileName(), fileName_);
  } catch (const ActFileError&) {
    file->remove();
    throw;
  }
}

void ActFile::HoldName() {
  holdName_ = true;
}

void ActFile::Publish(const QString& path, const QStringList& lines) {
  if (!held_) return;
  if (!path.isEmpty()) fileName_ = path;
  held_ = false;
  holdName_ = false;
  if (!lines.isEmpty()) AppendToClosedAct(ActTempName(fileName_), lines);
  PutUnderName(ActTempName(fileName_), fileName_);
}

void ActFile::Discard() {
  if (held_) QFile::remove(ActTempName(fileName_));
  held_ = false;
  holdName_ = false;
  if (!file_) return;
  file_->remove();
  file_.reset();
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
