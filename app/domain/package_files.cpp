// Removal of a package's extracted XML files.
#include "package_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "case_data.h"

namespace kelmo {
namespace {

// Removes the files of the folder named base + ".xml" without regard to
// case; an empty base names nothing. Failures are ignored.
void RemoveFileNoCase(const QString& folder, const QString& base) {
  if (base.isEmpty()) return;
  const QString name = base + QStringLiteral(".xml");
  // Hidden and system files are listed too, and every entry equal to the name without regard to
  // case goes, so "A.XML" and "a.xml" would both be removed.
  const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(folder + u'/' + entry);
  }
}

}  // namespace

void DeletePackageXml(const PackageLists& lists, const QString& folder, int adresat, int package) {
  // A missing sender or an index out of range removes nothing.
  if (lists.SenderList.isEmpty()) return;
  const QList<rAdresat>& adresats = lists.SenderList.first().Adresats;
  if (adresat < 0 || adresat >= adresats.size()) return;
  const QList<rFile>& files = adresats[adresat].Files;
  if (package < 0 || package >= files.size()) return;
  DeletePackageXml(files[package], folder);
}

void DeletePackageXml(const rFile& file, const QString& folder) {
  // The person file goes only when the main file is named, and the oncology person file only when
  // the oncology main file is.
  if (!file.HName.isEmpty()) {
    RemoveFileNoCase(folder, file.LName);
    RemoveFileNoCase(folder, file.HName);
  }
  if (!file.CName.isEmpty()) {
    RemoveFileNoCase(folder, file.LcName);
    RemoveFileNoCase(folder, file.CName);
  }
}

void DeleteFirstPackageXml(const PackageLists& lists, const QString& folder, int adresat) {
  DeletePackageXml(lists, folder, adresat, 0);
}

void ClearReceptionTemp(const PackageLists& lists, const QString& registryFolder) {
  const QString temp = QDir(registryFolder).filePath(QStringLiteral("temp"));
  const QFileInfo info(temp);
  // A "temp" that is a link, or not a folder, is left as it is.
  if (info.isSymLink() || !info.isDir()) return;
  QStringList names;
  if (!lists.SenderList.isEmpty()) {
    const rSender& sender = lists.SenderList.first();
    const QString n = QString::number(sender.Number);
    names << QStringLiteral("EMP_LIST_") + n + QStringLiteral(".XML")
          << QStringLiteral("DEP_LIST_") + n + QStringLiteral(".XML");
    for (const rAdresat& a : sender.Adresats)
      for (const rFile& file : a.Files) {
        // A source name holding "/", or equal to "." or "..", is skipped, so that only a folder
        // directly inside "temp" is touched.
        if (file.SourceName.isEmpty() || file.SourceName.contains(u'/') ||
            file.SourceName == QLatin1String("..") || file.SourceName == QLatin1String("."))
          continue;
        const QString folder = temp + u'/' + file.SourceName;
        const QFileInfo f(folder);
        // A link in place of a package folder is removed as a name; what it points to is left.
        if (f.isSymLink()) {
          QFile::remove(folder);
        } else if (f.isDir()) {
          ClearFolderTree(folder);
          // rmdir refuses a folder that still holds anything, so a folder with something left in
          // it stays.
          QDir().rmdir(folder);
        }
      }
  }
  // HOLDING.XML is matched even when there is no sender.
  names << QStringLiteral("HOLDING.XML");
  const QDir dir(temp);
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
    for (const QString& name : names)
      if (entry.compare(name, Qt::CaseInsensitive) == 0) QFile::remove(dir.filePath(entry));
  // Only empty subfolders go; links to folders are skipped.
  for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
    if (!QFileInfo(dir.filePath(entry)).isSymLink()) QDir().rmdir(dir.filePath(entry));
  // "temp" goes only once it is empty.
  QDir().rmdir(temp);
}

}  // namespace kelmo
