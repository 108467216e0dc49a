// Archive folders of formed reports.
#include "folder_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "act_file.h"
#include "filenames/file_lookup.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "own_file.h"
#include "run_user.h"

namespace kelmo {

bool IsPlainFile(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && info.isFile() && !info.isSymLink();
}

namespace {

// Copies the file `open` opens whole to `target`: written under a temporary
// name and put under the target's name, never through a link's target.
bool CopyOpenFile(const std::function<FileHandle()>& open, const QString& target, QString* error) {
  try {
    const FileHandle in = open();
    WholeFile out(target);
    out.Open();
    CopyContents(in.Get(), out.Handle());
    out.Commit();
  } catch (const OwnFileError& e) {
    if (error != nullptr) *error = e.Cause();
    return false;
  }
  return true;
}

}  // namespace

bool CopyWhole(const QString& source, const QString& target, QString* error) {
  // Only a regular file is read, without waiting on a FIFO put in the folder.
  return CopyOpenFile([&source] { return OpenOwnFile(source, OwnAccess::Read); }, target, error);
}

bool CopyInputFile(const QString& source, const QString& target, QString* error) {
  // A link is followed as the run's reading follows it; what it leads to is
  // read only when it is a regular file, without waiting.
  return CopyOpenFile([&source] { return OpenInputFile(source); }, target, error);
}

bool CopyIntoFolder(const QString& file, const QString& folder, QString* error) {
  return CopyWhole(file, QDir(folder).filePath(QFileInfo(file).fileName()), error);
}

bool CopyFolderTree(const QString& source, const QString& destination, bool stopOnFailure,
                    bool overwrite, QString* failure) {
  const QDir s(source);
  // A link in the destination's place would carry the files out of the
  // folder.
  if (!s.exists() || QFileInfo(destination).isSymLink() || !QDir().mkpath(destination)) {
    if (failure != nullptr && failure->isEmpty())
      *failure = destination + QStringLiteral(": папка не создана");
    return false;
  }
  bool all = true;
  for (const QFileInfo& e :
       s.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    bool ok = true;
    const QString target = QDir(destination).filePath(e.fileName());
    if (e.isSymLink()) {
      continue;  // never followed out of the folder
    } else if (e.isDir()) {
      ok = CopyFolderTree(e.filePath(), target, stopOnFailure, overwrite, failure);
    } else if (!overwrite && IsPlainFile(target)) {
      ok = true;
    } else {
      QString cause;
      ok = CopyWhole(e.filePath(), target, &cause);
      if (!ok && failure != nullptr && failure->isEmpty())
        *failure = e.filePath() + QStringLiteral(": ") + cause;
    }
    all = all && ok;
    if (stopOnFailure && !ok) break;
  }
  return all;
}

void DeleteFolderTree(const QString& folder, QStringList& failures) {
  const QDir d(folder);
  for (const QFileInfo& e :
       d.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    if (e.isDir() && !e.isSymLink()) {
      DeleteFolderTree(e.filePath(), failures);
      continue;
    }
    QFile f(e.filePath());
    // A read-only file goes too; a link's target keeps its permissions.
    if (!e.isSymLink()) f.setPermissions(f.permissions() | QFileDevice::WriteOwner);
    if (!f.remove()) failures << e.filePath();
  }
  QDir().rmdir(folder);
}

namespace {

// Moves a file into the archive: the source goes only once its copy is
// whole there. A failure is kept with its cause.
void Move(const QString& file, const QString& archive, ArchiveResult& r) {
  QString cause;
  QFile source(file);
  if (!CopyIntoFolder(file, archive, &cause))
    r.Failures << file + QStringLiteral(": ") + cause;
  else if (!source.remove())
    r.Failures << file + QStringLiteral(": не удалён после копирования: ") + source.errorString();
}

ArchiveResult Archive(const QString& folder, const QString& word, const QStringList& tables,
                      const QStringList& documents, const QString& protocolPath) {
  ArchiveResult r;
  r.ProtocolPath = protocolPath;
  const QString archive = QDir(folder).filePath(word);
  // A link in the archive's place would carry the files out of the folder.
  if (QFileInfo(archive).isSymLink() || !QDir().mkpath(archive)) {
    r.Failures << archive + QStringLiteral(": папка архива не создана");
    r.NoArchive = true;
    return r;
  }
  // A table is copied as the run read it: a link to a regular file is
  // followed, one that leads nowhere counts as a table that is missing.
  for (const QString& t : tables) {
    const QString file = FindFileNoCase(folder, t);
    if (file.isEmpty() || !QFileInfo::exists(file)) continue;
    QString cause;
    if (!CopyInputFile(file, QDir(archive).filePath(QFileInfo(file).fileName()), &cause))
      r.Failures << file + QStringLiteral(": ") + cause;
  }
  // Every file named as a document, whatever the case of its name (the
  // institution's workbook and the one written for it may both be there).
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
  for (const QString& doc : documents)
    for (const QString& name : {doc + QStringLiteral(".xls"), doc + QStringLiteral(".xlsx")})
      for (const QFileInfo& file : files)
        if (!file.isSymLink() && file.fileName().compare(name, Qt::CaseInsensitive) == 0)
          Move(file.filePath(), archive, r);
  // The act takes a free name in the archive: the act of an earlier
  // formation of the same minute keeps its own.
  if (IsPlainFile(protocolPath)) {
    try {
      r.ProtocolPath = MoveActToFreeName(
          protocolPath, QDir(archive).filePath(QFileInfo(protocolPath).fileName()));
    } catch (const ActFileError& e) {
      r.Failures << protocolPath + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
  }
  return r;
}

}  // namespace

ArchiveResult ArchiveBudgetFiles(const QString& registryFolder, int stacType,
                                 const QString& protocolPath) {
  const QString n = QString::number(stacType);
  return Archive(
      registryFolder, QStringLiteral("Бюджет"),
      {QStringLiteral("stacion.dbf"), QStringLiteral("mtl.dbf"), QStringLiteral("otpusk.dbf"),
       QStringLiteral("operat.dbf"), QStringLiteral("mtlusl.dbf")},
      {QStringLiteral("sreestr") + n, QStringLiteral("sfakt") + n, QStringLiteral("profils") + n},
      protocolPath);
}

ArchiveResult ArchiveOmsFiles(const QString& registryFolder, int stacType,
                              const QString& payFolderWord, const QString& protocolPath) {
  const QString n = QString::number(stacType);
  QStringList documents;
  // The documents of the institution and of the formation; the invoice and
  // the bed-profile register of DOPFOND 1 ("_NSZ", "_NCZ") go with their
  // siblings.
  for (const char* d : {"sreestr%1", "sreestr%1_Neprik", "sfakt%1", "sfakt%1_NSZ", "sfakt%1_Neprik",
                        "sfakt%1_FF", "sfakt%1_TF", "sfakt%1_TR", "profils%1", "profils%1_NCZ",
                        "sreestri%1", "sfakti%1", "sfakti%1_FF", "sfakti%1_TF", "profilsi%1"})
    documents << QString::fromLatin1(d).arg(n);
  ArchiveResult r = Archive(
      registryFolder, payFolderWord,
      {QStringLiteral("stacion.dbf"), QStringLiteral("mtl.dbf"), QStringLiteral("operat.dbf"),
       QStringLiteral("parents.dbf"), QStringLiteral("mtlusl.dbf")},
      documents, protocolPath);
  const QString split = QDir(registryFolder).filePath(QStringLiteral("Отчет по стационару"));
  // Without an archive folder of its own the split report stays where it is.
  if (!r.NoArchive && QFileInfo(split).isDir() && !QFileInfo(split).isSymLink()) {
    // The split report leaves the registry folder only once it is all copied.
    QString failure;
    if (CopyFolderTree(split, QDir(registryFolder).filePath(payFolderWord), true, true, &failure))
      DeleteFolderTree(split, r.Undeleted);
    else
      r.Failures << split + QStringLiteral(" (папка осталась на месте): ") + failure;
  }
  return r;
}

QStringList ArchiveFailureLines(const ArchiveResult& result) {
  if (result.Failures.isEmpty()) return {};
  return QStringList{QStringLiteral("Не удалось переместить в архив:")} + result.Failures;
}

void ReportArchiveFailures(const ArchiveResult& result, RunUser& user) {
  if (!result.Failures.isEmpty())
    user.Message(QStringLiteral("Архивирование"),
                 ArchiveFailureLines(result).join(QLatin1Char('\n')), RunMessageIcon::Warning);
  for (const QString& name : result.Undeleted)
    user.Message(QString(), QStringLiteral("Could NOT delete ") + name, RunMessageIcon::None);
}

void StoreProtocolPath(FbDatabase& db, FbTransaction& tr, int repn, const QString& path) {
  FbQuery upRep(db, &tr);
  upRep.setSql(QStringLiteral("update REPORTS set FILE_OSH = :p_PATH where REPN = :p_REPN"));
  upRep.setParam(QStringLiteral("p_PATH"), path);
  upRep.setParam(QStringLiteral("p_REPN"), repn);
  upRep.ExecSQL();
}

}  // namespace kelmo
