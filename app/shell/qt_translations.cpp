// Qt's translations of its own texts.
#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace kelmo {

QString QtTranslationsFolder() {
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool InstallQtTranslations(QTranslator& translator, const QString& folder) {
  // QTranslator::load tries the name with suffixes such as ".qm" in the folder; a failed load
  // returns before anything is installed.
  if (!translator.load(QStringLiteral("qtbase_ru"), folder)) return false;
  return QCoreApplication::installTranslator(&translator);
}

}  // namespace kelmo
