// Archive folders of formed reports.
#include "folder_archive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "filenames/file_lookup.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "run_user.h"

namespace kelmo {

bool IsPlainFile(const QString& path) {
  const QFileInfo info(path);
  return !path.isEmpty() && info.isFile() && !info.isSymLink();
}

namespace {

// The cause of a failed write: the system's (a save file names none of its
// own for a refused write), else the file's.
QString SystemCause(const QFileDevice& file) {
  if (errno != 0) return QString::fromLocal8Bit(std::strerror(errno));
  return file.errorString();
}

}  // namespace

bool CopyWhole(const QString& source, const QString& target, QString* error) {
  const auto fail = [error](const QString& cause) {
    if (error != nullptr) *error = cause;
    return false;
  };
  // A link in the target's place is replaced, never written through.
  if (QFileInfo(target).isSymLink() && !QFile::remove(target))
    return fail(QStringLiteral("не удалось удалить ссылку ") + target);
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return fail(in.errorString());
  QSaveFile out(target);
  // Unbuffered: a refused write is told with the disk's own cause.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return fail(out.errorString());
  QByteArray block;
  while (!in.atEnd()) {
    block = in.read(1 << 20);
    if (block.isEmpty() && in.error() != QFileDevice::NoError) return fail(in.errorString());
    errno = 0;
    if (out.write(block) != block.size()) return fail(SystemCause(out));
  }
  errno = 0;
  if (!out.commit()) return fail(SystemCause(out));
  return true;
}

bool CopyIntoFolder(const QString& file, const QString& folder, QString* error) {
  return CopyWhole(file, QDir(folder).filePath(QFileInfo(file).fileName()), error);
}

bool CopyFolderTree(const QString& source, const QString& destination, bool stopOnFailure,
                    bool overwrite, QString* failure) {
  const QDir s(source);
  if (!s.exists() || !QDir().mkpath(destination)) {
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
    } else if (!overwrite && QFileInfo::exists(target)) {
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
  ArchiveResult r{protocolPath, {}, {}};
  const QString archive = QDir(folder).filePath(word);
  // A link in the archive's place would carry the files out of the folder.
  if (QFileInfo(archive).isSymLink() || !QDir().mkpath(archive)) {
    r.Failures << archive + QStringLiteral(": папка архива не создана");
    return r;
  }
  for (const QString& t : tables) {
    const QString file = FindFileNoCase(folder, t);
    if (file.isEmpty() || !IsPlainFile(file)) continue;
    QString cause;
    if (!CopyIntoFolder(file, archive, &cause)) r.Failures << file + QStringLiteral(": ") + cause;
  }
  // Every file named as a document, whatever the case of its name (the
  // institution's workbook and the one written for it may both be there).
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
  for (const QString& doc : documents)
    for (const QString& name : {doc + QStringLiteral(".xls"), doc + QStringLiteral(".xlsx")})
      for (const QFileInfo& file : files)
        if (!file.isSymLink() && file.fileName().compare(name, Qt::CaseInsensitive) == 0)
          Move(file.filePath(), archive, r);
  if (IsPlainFile(protocolPath)) {
    const int before = static_cast<int>(r.Failures.size());
    Move(protocolPath, archive, r);
    if (r.Failures.size() == before)
      r.ProtocolPath = QDir(archive).filePath(QFileInfo(protocolPath).fileName());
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
  if (QFileInfo(split).isDir()) {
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
