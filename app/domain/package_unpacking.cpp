// One package into its folder through the zip reader, within the limits of
// what a registry file can be.
#include "package_unpacking.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>
#include <QStringList>
#include <string>
#include <vector>

namespace kelmo {

// A registry file is XML, which packs roughly tenfold to fortyfold: an entry
// claiming two hundred times its packed size, or more than four gigabytes,
// is no registry; a quarter of a gigabyte stays free for the run that
// follows.
zip::TExtractLimits PackageExtractLimits() {
  zip::TExtractLimits limits;
  limits.max_entry_size = 4ull << 30;
  limits.max_ratio = 200;
  limits.keep_free = 256ull << 20;
  return limits;
}

namespace {

// A byte count as the user reads it: kilobytes (rounded up) below a
// megabyte, megabytes with one decimal above.
QString Megabytes(std::uint64_t bytes) {
  if (bytes < (1u << 20)) return QString::number((bytes + 1023) / 1024) + QStringLiteral(" КБ");
  return QString::number(static_cast<double>(bytes) / (1 << 20), 'f', 1) + QStringLiteral(" МБ");
}

QString NoRoomText(std::uint64_t needed, std::uint64_t free, std::uint64_t keepFree) {
  return QStringLiteral("недостаточно места на диске: свободно ") + Megabytes(free) +
         QStringLiteral(", пакету нужно ") + Megabytes(needed) + QStringLiteral(" и ещё ") +
         Megabytes(keepFree) + QStringLiteral(" должно остаться свободным");
}

QString SkipReasonText(zip::TSkipReason reason) {
  switch (reason) {
    case zip::TSkipReason::srBadPassword:
      return QStringLiteral("файл зашифрован");
    case zip::TSkipReason::srUnknownMethod:
      return QStringLiteral("неизвестный метод сжатия");
    case zip::TSkipReason::srUnsafeName:
      return QStringLiteral("недопустимое имя");
    case zip::TSkipReason::srCreateError:
    case zip::TSkipReason::srFileOpenError:
      return QStringLiteral("не удалось записать файл");
    default:
      return QStringLiteral("файл пропущен");
  }
}

}  // namespace

void UnpackPackage(const QString& zipPath, int senderNumber, const QString& folder, rFile& file) {
  zip::TQorUnZip unzip;
  unzip.SetExtractLimits(PackageExtractLimits());
  // Why an entry was not written, by its name: a damaged entry is reported,
  // never passed over in silence.
  QMap<QString, QString> failed;
  unzip.events.OnSkippingFile = [&failed](zip::TSkipReason reason, const std::string& name, int,
                                          bool&) {
    failed.insert(QString::fromStdString(name), SkipReasonText(reason));
  };
  unzip.events.OnBadCRC = [&failed, &unzip](std::uint32_t, std::uint32_t, int index) {
    failed.insert(QString::fromStdString(unzip.EntryName(index)),
                  QStringLiteral("контрольная сумма не сходится"));
  };
  const auto refuse = [](const QString& reason) {
    return PackageUnpackRefused(reason.toStdString());
  };
  try {
    unzip.SetZipName(zipPath.toStdString());
    unzip.ReadDirectory();
    const QString body = file.SourceName.mid(1, file.SourceName.size() - 5);
    const QString bases[4] = {u'L' + body, file.SourceName.left(file.SourceName.size() - 4),
                              QStringLiteral("LC") + body, u'C' + body};
    QString* fields[4] = {&file.LName, &file.HName, &file.LcName, &file.CName};
    for (QString* f : fields) f->clear();
    std::vector<std::string> wanted;
    QStringList packageFiles;
    std::uint64_t needed = 0;
    for (int i = 0; i < unzip.EntryCount(); ++i) {
      const QString entry = QString::fromStdString(unzip.EntryName(i));
      for (int j = 0; j < 4; ++j) {
        if (entry == bases[j] + QStringLiteral(".XML") ||
            entry == bases[j] + QStringLiteral(".xml")) {
          *fields[j] = bases[j];
          wanted.push_back(unzip.Entry(i).FullName());
          packageFiles << entry;
          needed += unzip.Entry(i).GetUncompressedSize();
        }
      }
    }
    const QString n = QString::number(senderNumber);
    for (const QString& ref : {QStringLiteral("EMP_LIST_") + n + QStringLiteral(".XML"),
                               QStringLiteral("DEP_LIST_") + n + QStringLiteral(".XML"),
                               QStringLiteral("HOLDING.XML")}) {
      wanted.push_back(ref.toStdString());
    }
    // The package's files together against the room the folder has: the
    // message says both.
    const zip::TExtractLimits limits = PackageExtractLimits();
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0) {
      const auto free = static_cast<std::uint64_t>(storage.bytesAvailable());
      if (needed > 0 && (free < limits.keep_free || needed > free - limits.keep_free))
        throw refuse(NoRoomText(needed, free, limits.keep_free));
    }
    unzip.SetFilesList(wanted);
    unzip.SetDoAll(false);
    unzip.SetDestDir(folder.toStdString());
    unzip.SetRecreateDirs(false);
    unzip.SetRetainAttributes(true);
    unzip.SetOverwriteMode(zip::TUZOverwriteMode::Always);
    unzip.Extract();
    for (const QString& entry : packageFiles) {
      const QString name = QFileInfo(entry).fileName();
      QString reason;
      for (auto f = failed.cbegin(); f != failed.cend(); ++f)
        if (f.key() == entry || QFileInfo(f.key()).fileName() == name) reason = f.value();
      if (reason.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile()) continue;
      throw refuse(QStringLiteral("файл ") + name + QStringLiteral(" не извлечён: ") +
                   (reason.isEmpty() ? QStringLiteral("архив повреждён") : reason));
    }
  } catch (const zip::ENotEnoughSpace& error) {
    throw refuse(NoRoomText(error.needed, error.free_bytes, error.keep_free));
  } catch (const zip::EEntryTooLarge& error) {
    throw PackageUnpackRefused(error.what());
  } catch (const zip::EDuplicateDestination& error) {
    throw PackageUnpackRefused(error.what());
  } catch (const zip::EQorZipException& error) {
    // Not an archive, or one damaged past reading: this package alone.
    throw refuse(QStringLiteral("архив не читается: ") + QString::fromStdString(error.what()));
  } catch (const zip::EZLibError& error) {
    throw refuse(QStringLiteral("архив повреждён: ") + QString::fromStdString(error.what()));
  } catch (const zip::EStreamError& error) {
    throw refuse(QStringLiteral("архив не читается: ") + QString::fromStdString(error.what()));
  } catch (const zip::EListError& error) {
    throw refuse(QStringLiteral("архив повреждён: ") + QString::fromStdString(error.what()));
  }
}

}  // namespace kelmo
