// What the skinning code asks of the desktop: the system caption font, a
// wait that keeps the application's events flowing, a file's shell icon
// and whether the desktop composes windows.
#pragma once

#include <QString>
#include <optional>

#include "winshim/draw_text.h"
#include "winshim/icon.h"

namespace kelmo::skin {

// The character height (LOGFONT lfHeight) of the system's caption font,
// and a font made from it; the caption font is the platform theme's title
// font.
int CaptionFontHeight();
winshim::Font CreateCaptionFont();
// The font the skinned frames write their titles in: the caption font
// made bold.
winshim::Font CreateBoldCaptionFont();

// Lets the application's events run until `ms` milliseconds of the window
// layer's clock have passed; they run at least once, also for 0.
void WaitWithMessages(int ms);

// Which of a file's shell icons: the small one (the small-icon size of the
// system metrics) or the large one.
enum ShellIconSize : unsigned { SHGFI_LARGEICON = 0x0, SHGFI_SMALLICON = 0x1 };
// The icon the desktop shows for the file, at that size; none when the
// file does not exist or the desktop gives no picture.
std::optional<winshim::Icon> GetFileShellIcon(const QString& fileName, unsigned flags);

// Whether the platform's visual styles are in use (the framework's theme
// services): the window layer's theme interface answers "no theme", so
// they are not, unless the program binds a themed painter. Tests may
// switch the answer to see the themed roads.
bool ThemesEnabled();
void SetThemesEnabled(bool on);

// Whether the desktop composes its windows (DWM's composition): this
// platform reports none, as a system without DWM does. Tests may switch
// the answer to see the composed roads.
bool CompositionEnabled();
void SetCompositionEnabled(bool on);

}  // namespace kelmo::skin
