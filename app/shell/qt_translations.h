// Qt's own texts in Russian whatever the desktop's language: the standard
// buttons Qt labels itself, the edit fields' context menus, the file dialog.
// They come from the translations of qtbase, "qtbase_ru.qm" in Qt's
// translations folder (Debian's qt6-translations-l10n). Only texts change:
// numbers keep the locale the program runs in, and with it the "." the
// reception button asks for.
#pragma once

#include <QString>
#include <QTranslator>

namespace kelmo {

// The folder Qt's translations are installed in.
QString QtTranslationsFolder();

// Loads "qtbase_ru.qm" from the folder into the translator and installs it
// in the application, which must exist. False, with nothing installed, when
// the file is missing or is no translation: Qt's texts then stay its own and
// the program runs on. The translator must outlive its use; destroying it
// uninstalls it.
bool InstallQtTranslations(QTranslator& translator, const QString& folder = QtTranslationsFolder());

}  // namespace kelmo
