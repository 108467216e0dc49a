// Recording where a formation's packages went (see package_folder_record.h).
#include "reception/formation/package_folder_record.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "domain/folder_archive.h"
#include "domain/own_file.h"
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
  // Written whole under a name of its own, then put under the note's name:
  // a link lying there is replaced, never written through.
  try {
    WholeFile file(NoteOf(temp));
    file.Open();
    file.Write(note);
    file.Commit();
  } catch (const OwnFileError&) {
    return false;
  }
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
  FileHandle note;
  try {
    note = OpenOwnFile(NoteOf(folder), OwnAccess::Read);
  } catch (const OwnFileError&) {
    return false;
  }
  QByteArray text(kNoteLimit, '\0');
  const ssize_t got = ::read(note.Get(), text.data(), static_cast<size_t>(text.size()));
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
