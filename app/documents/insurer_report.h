// One regional insurer's documents at the split by insurer of a formation
// (WriteInsurerReport). For a registry that came as DBF tables the reception
// button has copied the registry's tables into the insurer's folder of the
// split report ("Отчет по стационару/<in-patient word>/<insurer word>"):
// that copy is pruned to the insurer's cases (documents/insurer_dbf_copy.h)
// and becomes the folder of the documents that a run outside the package
// mode saves there. Then the insurer's documents and export are written
// (WriteInsurerDocuments) for its local cases, the filter
// " and (s.polis='<code>')". A run that started on an XML package selects
// the insurer's cases by the filter alone: nothing is copied, deleted or
// packed, and the progress window is left to the documents.
//
// Whether the run started on a package is the identification's answer, not
// the documents' package mode: by the split every registry is handled as a
// package (its documents go to "temp" and into the export), a DBF registry
// too.
//
// Errors: those of the pruning (the desktop engine's, the DBF engine's: a
// missing STACION, MTL or OPERAT of the copy, a damaged table) and of the
// documents; none is caught here.
#pragma once

#include <QString>

#include "insurer_documents.h"

namespace kelmo {

// Where the insurer's copy of a DBF registry lies.
struct InsurerDbfCopy {
  // The run started on DBF tables (not on an XML package): the copy exists
  // and is pruned.
  bool DbfRegistry = false;
  // The split report's folder word of the in-patient type ("Стационар" ...).
  QString StacFolderWord;
};

// `base` holds everything of the call but the filter, the population and
// the insurer's folder; `caption` is the progress window's text that names
// the insurer.
void WriteInsurerReport(const QString& folderWord, const QString& insurerCode,
                        const InsurerDocumentInputs& base, const InsurerDocumentServices& services,
                        const InsurerDbfCopy& copy, const QString& caption);

// The insurer's folder of the split report.
QString InsurerSplitFolder(const QString& registryFolder, const QString& stacFolderWord,
                           const QString& folderWord);

}  // namespace kelmo
