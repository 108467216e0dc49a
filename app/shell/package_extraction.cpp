// Package identification: each package unpacked into its folder under "temp"
// and its heads read.
#include "package_identification.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data_file_dialog.h"
#include "domain/case_data.h"
#include "domain/common.h"
#include "domain/package_header.h"
#include "domain/package_lists.h"
#include "domain/package_unpacking.h"
#include "domain/run_state.h"
#include "filenames/file_lookup.h"
#include "package_identification_parts.h"

namespace kelmo {

using namespace package_identification;

namespace {

// Adds an in-patient type to a population's report list at most once. A type already listed
// returns early, so a package with many type-3 cases yields a single entry with TipStac 3.
void AddReportEntry(Population population, int type) {
  QList<rRepn>& reports = ThePackageLists().ReportLists[population];
  for (const rRepn& r : reports) {
    if (r.TipStac == type) return;
  }
  rRepn report;
  report.TipStac = static_cast<std::uint8_t>(type);
  reports.append(report);
}

// Empties and removes a package's folder (a refused package leaves nothing).
void DropPackageFolder(const QString& folder) {
  // The tree is emptied first because QDir::rmdir removes only an empty folder.
  ClearFolderTree(folder);
  QDir().rmdir(folder);
}

}  // namespace

// Walks the addressees of the first sender and their packages. Each package gets its own folder,
// is unpacked and has its heads read. A failure drops only that package, except a folder that
// cannot be made: FolderNotWritable leaves the loop and refuses the whole folder.
void PackageIdentification::UnpackAll(bool& XmlPackageMode) {
  // The radio buttons and in-patient boxes start cleared, so afterwards they show only what the
  // heads read below enable.
  ResetDialogChoices();
  rSender& sender = ThePackageLists().SenderList.first();
  for (qsizetype a = 0; a < sender.Adresats.size(); ++a) {
    // A fund addressee counts as out-of-region, and any other as local. The population decides
    // which report list AddReportEntry fills.
    const Population population =
        sender.Adresats[a].Kind == PartyKind::Fund ? Population::OutOfRegion : Population::Local;
    for (qsizetype k = 0; k < sender.Adresats[a].Files.size(); ++k) {
      rFile& file = sender.Adresats[a].Files[k];
      const QString folder = PackageFolder(folder_, file);
      if (!QDir().mkdir(folder)) throw FolderNotWritable(folder);

      try {
        // folder_ ends with "/", so the archive path is the registry folder plus the package's
        // name.
        UnpackPackage(folder_ + file.SourceName, sender.Number, folder, file);
      } catch (const PackageUnpackRefused& error) {
        // RefusePackage steps k back, so `continue` resumes with the package that moved into k's
        // place.
        RefusePackage(a, k, file.SourceName, QString::fromStdString(error.what()));
        continue;
      }

      // A package of oncology cases alone holds only the oncology pair: its
      // head is read from the oncology main file. A package with neither
      // main file (a damaged archive, or one packed without it) is refused
      // by name, never passed over as if it had not been sent.
      if (file.HName.isEmpty() && (file.CName.isEmpty() || !file.SourceName.startsWith(u'H'))) {
        // left(size - 4) drops a four-character extension; for example, a ten-character name keeps
        // its first six characters before ".XML". A package without a main file passes this check
        // only when it has an oncology file and its name starts with 'H'.
        RefusePackage(a, k, file.SourceName,
                      QStringLiteral("в архиве не найден основной файл ") +
                          file.SourceName.left(file.SourceName.size() - 4) +
                          QStringLiteral(".XML (архив повреждён или собран без него)"));
        continue;
      }
      // A false result has already shown its message, so only dropping the package is left.
      if (!ReadPackageHeads(a, k, population, XmlPackageMode)) DropPackage(a, k);
    }
    // An addressee left with no packages is removed, and a steps back so that the addressee
    // shifted into its index is not skipped.
    if (sender.Adresats[a].Files.isEmpty()) {
      sender.Adresats.removeAt(a);
      --a;
    }
  }
  ShowPackageParties();
}

void PackageIdentification::DropPackage(qsizetype a, qsizetype& k) {
  QList<rFile>& files = ThePackageLists().SenderList.first().Adresats[a].Files;
  DropPackageFolder(PackageFolder(folder_, files[k]));
  files.removeAt(k);
  --k;
}

void PackageIdentification::RefusePackage(qsizetype a, qsizetype& k, const QString& name,
                                          const QString& reason) {
  ShowRefusal(QStringLiteral("Пакет ") + name + QStringLiteral(" не принят: ") + reason);
  DropPackage(a, k);
}

// The first letter gives the package kind: 'H' is 1, 'T' is 2, anything else (or an empty name) is
// 0. A package matches when its letter agrees with the run's payment kind, 'H' outside VMP and 'T'
// for VMP. A 'T' package in an OMS run still has its invoice fields read, but it checks no types.
bool PackageIdentification::ReadPackageHeads(int a, int k, Population population,
                                             bool& XmlPackageMode) {
  const rSender& sender = ThePackageLists().SenderList.first();
  rFile& file = ThePackageLists().SenderList.first().Adresats[a].Files[k];
  const QString folder = PackageFolder(folder_, file);
  const QChar first = file.SourceName.isEmpty() ? QChar() : file.SourceName[0];
  const int letter = first == u'H' ? 1 : first == u'T' ? 2 : 0;
  const bool vmp = TheRunState().PayKind == PayKind::Vmp;
  const bool matches = (!vmp && letter == 1) || (vmp && letter == 2);

  QList<PackageXml> heads;
  const QString notExtracted = QStringLiteral("файл не извлечён из пакета");
  try {
    if (!file.HName.isEmpty()) {
      const QString main = FindFileNoCase(folder, file.HName + QStringLiteral(".xml"));
      if (main.isEmpty())
        throw PackageHeaderMissing(folder + u'/' + file.HName + ".xml", notExtracted);
      heads.append(ReadPackageXml(main, letter == 2, sender.Code, matches));
    }
    // Only an 'H' package has its oncology file read.
    if (letter == 1 && !file.CName.isEmpty()) {
      const QString onco = FindFileNoCase(folder, file.CName + QStringLiteral(".xml"));
      if (onco.isEmpty())
        throw PackageHeaderMissing(folder + u'/' + file.CName + ".xml", notExtracted);
      heads.append(ReadPackageXml(onco, false, sender.Code, matches));
    }
  } catch (const PackageHeaderMissing& error) {
    // Which file of the package and why, not only that its head is missing.
    ShowRefusal(QStringLiteral("Не определён счёт пакета: ") + file.SourceName +
                QStringLiteral(". Файл ") + QFileInfo(error.Path()).fileName() +
                QStringLiteral(": ") + error.Reason());
    return false;
  } catch (const PackageRefused& error) {
    ShowRefusal(QStringLiteral("Пакет ") + file.SourceName + QStringLiteral(" не принят: ") +
                QString::fromStdString(error.what()));
    return false;
  }

  for (const PackageXml& head : heads) {
    // Each head overwrites the invoice fields, so when both the main and the oncology heads are
    // read, the oncology head's values remain.
    file.Code = head.Code;
    file.NSchet = head.NSchet;
    file.DSchet = head.DSchet;
    if (matches) {
      XmlPackageMode = true;
      for (const PackageCase& c : head.Cases) {
        // The array holds types 1 to 4 at indexes 0 to 3.
        const std::array<bool, 4> types = InPatientTypesOf(c);
        // The table's order: 1, 3, 2, 4.
        for (int t : {1, 3, 2, 4}) {
          if (!types[t - 1]) continue;
          SetBox(dialog_.InPatientTypeBox(t), true);
          AddReportEntry(population, t);
        }
        if (c.CareCode == 31 && letter == 1) dialog_.RadioButton1->setEnabled(true);
        if (c.CareCode == 5 && letter == 1) dialog_.RadioButton2->setEnabled(true);
        // Care code 32 in a 'T' package leaves only type 1 checked, but a later case of the same
        // head can check types 2 to 4 again.
        if (c.CareCode == 32 && letter == 2) {
          dialog_.RadioButton3->setEnabled(true);
          for (int t = 2; t <= 4; ++t) SetBox(dialog_.InPatientTypeBox(t), false);
        }
      }
    }
    // Runs once per head, whether or not the head matched.
    ApplyDefaultPayment();
  }
  return true;
}

}  // namespace kelmo
