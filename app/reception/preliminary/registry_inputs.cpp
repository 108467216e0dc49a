// What a reception reads from the registry folder (see registry_inputs.h).
#include "reception/preliminary/registry_inputs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <stdexcept>

#include "domain/own_file.h"
#include "filenames/file_lookup.h"

namespace kelmo {

namespace {

const QStringList kTableSuffixes = {"dbf", "fpt", "dbt", "cdx", "mdx", "ndx", "ntx"};
const QStringList kWorkbookStems = {"sfakt", "sreestr", "profils"};
const QString kNotRegular = QStringLiteral("это не обычный файл");

bool IsTableName(const QFileInfo& info) {
  return kTableSuffixes.contains(info.suffix().toLower());
}

[[noreturn]] void Refuse(const QString& path, const QString& cause) {
  throw std::runtime_error((path + QStringLiteral(": ") + cause).toStdString());
}

// Every entry of the folder, special files and links to nothing included.
QFileInfoList EntriesOf(const QString& folder) {
  return QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

bool IsRegistryInputName(const QString& fileName) {
  const QFileInfo info(fileName);
  if (IsTableName(info)) return true;
  const QString suffix = info.suffix().toLower();
  if (suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx")) return false;
  for (const QString& stem : kWorkbookStems)
    if (info.fileName().startsWith(stem, Qt::CaseInsensitive)) return true;
  return false;
}

void RefuseSpecialRegistryInputs(const QString& registryFolder) {
  for (const QFileInfo& info : EntriesOf(registryFolder)) {
    if (!IsRegistryInputName(info.fileName())) continue;
    // QFileInfo follows a link: what counts is what the run would open.
    if (info.exists() && !info.isFile()) Refuse(info.filePath(), kNotRegular);
  }
}

QString FindRegistryInput(const QString& registryFolder, const QString& name) {
  const QString path = FindFileNoCase(registryFolder, name);
  // QFileInfo follows a link, as the run's reading does.
  return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

void CopyDbfTables(const QString& registryFolder, const QString& workFolder) {
  if (!QDir().mkpath(workFolder))
    throw std::runtime_error(
        (QStringLiteral("Не удалось создать папку ") + workFolder).toStdString());
  for (const QFileInfo& info : EntriesOf(registryFolder)) {
    if (!IsTableName(info) || !info.exists()) continue;
    const QString target = QDir(workFolder).filePath(info.fileName());
    QFile::remove(target);
    QFile copy(target);
    try {
      // Read without waiting: a FIFO put under the name since the folder was
      // looked at is refused, not waited on.
      const FileHandle source = OpenInputFile(info.filePath());
      if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw OwnFileError(copy.errorString());
      CopyContents(source.Get(), copy.handle());
      copy.close();
    } catch (const OwnFileError& error) {
      copy.remove();
      if (error.Cause() == kNotRegular) Refuse(info.filePath(), kNotRegular);
      throw std::runtime_error((QStringLiteral("Не удалось скопировать файл %1 в %2: %3")
                                    .arg(info.filePath(), target, error.Cause()))
                                   .toStdString());
    }
    // The institution's file may be read-only; the copy must take the fix-ups.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
  }
}

}  // namespace kelmo
