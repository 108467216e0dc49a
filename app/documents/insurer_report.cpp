// One regional insurer's documents at the split (see insurer_report.h).
#include "insurer_report.h"

#include <QDir>

#include "insurer_dbf_copy.h"

namespace kelmo {

// With registry folder R, "Стационар" and insurer word W, the result is "R/Отчет по
// стационару/Стационар/W".
QString InsurerSplitFolder(const QString& registryFolder, const QString& stacFolderWord,
                           const QString& folderWord) {
  return QDir(registryFolder)
      .filePath(QStringLiteral("Отчет по стационару/") + stacFolderWord + QLatin1Char('/') +
                folderWord);
}

void WriteInsurerReport(const QString& folderWord, const QString& insurerCode,
                        const InsurerDocumentInputs& base, const InsurerDocumentServices& services,
                        const InsurerDbfCopy& copy, const QString& caption) {
  // The copy gets this insurer's filter, an empty Reserved, OutOfRegion false and an empty
  // CurrentFolder, which a package run keeps.
  InsurerDocumentInputs in = base;
  in.CaseFilter = QStringLiteral(" and (s.polis='") + insurerCode + QStringLiteral("')");
  in.Reserved.clear();
  in.OutOfRegion = false;
  in.CurrentFolder.clear();
  // A package's documents select the insurer's cases by the filter alone.
  if (copy.DbfRegistry) {
    in.CurrentFolder = InsurerSplitFolder(in.RegistryFolder, copy.StacFolderWord, folderWord);
    // An error from the pruning propagates before any of the insurer's documents is written.
    PruneInsurerDbfCopy(in.CurrentFolder, insurerCode, services.User, caption);
  }
  WriteInsurerDocuments(in, services);
}

}  // namespace kelmo
