// Recording where a formation's packages went (see package_folder_record.h).
#include "reception/formation/package_folder_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "domain/folder_archive.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"

namespace kelmo {

namespace {

// A note names a run's reports, one a line; more than this is no note.
constexpr qint64 kNoteLimit = 4096;

QString NoteOf(const QString& folder) {
  return QDir(folder).filePath(QString::fromLatin1(kPackageFolderNote));
}

}  // namespace

bool RecordPackageFolder(FbDatabase& db, FbTransaction& tr, const QString& temp,
                         const QString& packageFolder) {
  FbQuery own(db, &tr);
  own.setSql(QStringLiteral(
      "select repn from reports where reception_run = current_connection order by repn"));
  own.Open();
  if (own.RecordCount() == 0) return false;
  QByteArray note;
  for (int row = 0; row < own.RecordCount(); ++row)
    note += QByteArray::number(own.Value(row, 0).toInt()) + '\n';
  // Written under a temporary name and renamed whole; a link lying under
  // the note's name is replaced, never written through (a save file would
  // write to what it points to).
  const QString name = NoteOf(temp);
  if (QFileInfo(name).isSymLink() && !QFile::remove(name)) return false;
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(note) != note.size() || !file.commit())
    return false;
  FbQuery record(db, &tr);
  record.setSql(QStringLiteral(
      "update reports set package_folder = :folder where reception_run = current_connection"));
  record.setParam(QStringLiteral("folder"), packageFolder);
  record.ExecSQL();
  tr.Commit();
  return true;
}

void ForgetPackageFolder(const QString& packageFolder) {
  if (packageFolder.isEmpty()) return;
  const QString note = NoteOf(packageFolder);
  if (IsPlainFile(note)) QFile::remove(note);
}

bool IsPackageFolderOf(const QString& folder, const QList<int>& reports) {
  const QFileInfo info(folder);
  if (folder.isEmpty() || !info.isDir() || info.isSymLink()) return false;
  // Opened without following a link and without waiting on a special file,
  // and read only when it is a plain file.
  const int fd = ::open(QFile::encodeName(NoteOf(folder)).constData(),
                        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  QByteArray text(kNoteLimit, '\0');
  struct stat st {};
  const ssize_t got = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)
                          ? ::read(fd, text.data(), static_cast<size_t>(text.size()))
                          : -1;
  ::close(fd);
  if (got <= 0) return false;
  text.truncate(got);
  for (const QByteArray& line : text.split('\n')) {
    bool number = false;
    const int repn = line.trimmed().toInt(&number);
    if (number && reports.contains(repn)) return true;
  }
  return false;
}

}  // namespace kelmo
