// Start-up and close-down of the skinning modules: the process-wide values
// they prepare once before the first form, in the modules' order, and
// release at the program's end; and the version switch "/kaver" that shows
// the skinning library's version in a plain message box.
//
// What the start-up prepares on this platform: the picture format "png"
// registered for the library's PNG reader; whether the short date format
// writes four-digit years; an image list of the library's five small
// pictures; the window theme switch (SetWindowTheme) and the layered
// windows, both available here; the program file's small and large shell
// icons; the built-in shadows of extended borders. The three texts the
// start-up reads from the system's User32 and Comctl32 libraries stay
// empty, as they do wherever those libraries do not load. GUI thread only.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>

#include "winshim/icon.h"
#include "winshim/theme.h"

namespace kelmo::skin {

// Once per process until StopSkinModules; true when the version box was
// shown.
bool StartSkinModules(const QStringList& arguments);
// Releases what the start-up made, the list of provider forms and the name
// of the changed section, and lets the skinned menus forget their open
// menus. A later StartSkinModules starts the modules again.
void StopSkinModules();
bool SkinModulesStarted();

// The short date format writes the year with four digits.
bool YearHasFourDigits();
// The platform sets window regions and layered pictures as the NT family
// does (always true here).
bool IsNT();
// The built-in shadows "kaSHDA" and "kaSHDI" as read at start-up; null
// pictures before it.
const QImage& ShadowImageActive();
const QImage& ShadowImageInactive();
// The program file's shell icons; none before start-up or when the desktop
// gives none.
const std::optional<winshim::Icon>& ExeSmallIcon();
const std::optional<winshim::Icon>& ExeLargeIcon();
// The texts read from the system libraries: User32's strings 905 and 900,
// Comctl32's string 4163.
QString SystemText(int library, int id);
// The description a picture format is registered with ("png"); "" for a
// format nobody registered.
QString PictureFormatDescription(const QString& extension);
// UxTheme's SetWindowTheme as bound at start-up; nullptr when absent (its
// users test it before calling).
using SetWindowThemeFunc = bool (*)(winshim::HWND, const std::optional<QString>&,
                                    const std::optional<QString>&);
SetWindowThemeFunc SetWindowThemeProc();

// Compares each argument in lower case with "/kaver"; at the first match
// shows the version box and stops. True when shown.
bool ShowVersionOnSwitch(const QStringList& arguments);
// "Skin library, version 6.44".
QString SkinLibraryVersionText();

}  // namespace kelmo::skin
