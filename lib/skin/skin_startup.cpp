/*
 * Keeps the values the skinning modules prepare once per process in a single function-local
 * ModuleState, which the accessor functions here read. StartSkinModules fills it in a fixed order,
 * guarded by the started flag, and ends by checking the arguments for the version switch.
 * StopSkinModules lets the skinned menus close down, releases the skin-state lists and resets the
 * whole state to its defaults, so a later StartSkinModules runs in full again.
 */
#include "skin/skin_startup.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMap>
#include <memory>

#include "skin/built_in_images.h"
#include "skin/picture_helpers.h"
#include "skin/png_graphic.h"
#include "skin/skin_manager.h"
#include "skin/skin_message_box.h"
#include "skin/skin_state.h"
#include "skin/system_helpers.h"

namespace kelmo::skin {
namespace {

struct ModuleState {
  bool started = false;
  bool yearHasFourDigits = false;
  QMap<QString, QString> pictureFormats;
  SetWindowThemeFunc setWindowTheme = nullptr;
  std::optional<winshim::Icon> exeSmallIcon, exeLargeIcon;
  QImage shadowActive, shadowInactive;
};

// Built on the first call and kept until the program ends. StopSkinModules resets its contents but
// never destroys it.
ModuleState& Modules() {
  static ModuleState state;
  return state;
}

// A built-in picture read as the library reads PNG files; null when it
// cannot be read.
QImage ReadBuiltInPng(const QString& name, TPNGGraphic& png) {
  const QByteArray bytes = BuiltInPicture(name);
  // The bytes are copied into a memory stream so the built-in picture goes through the same PNG
  // reader as a skin's files.
  zip::TMemoryStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  try {
    png.LoadFromStream(stream);
  } catch (const std::exception&) {
    return {};
  }
  return png.Bitmap();
}

}  // namespace

QString SkinLibraryVersionText() {
  return QStringLiteral("Skin library, version %1").arg(TkSkinManagerComponent::Version());
}

bool ShowVersionOnSwitch(const QStringList& arguments) {
  for (const QString& a : arguments) {
    // The match is case-insensitive but must be exact, so "/KAVER" matches and "/kaver2" does not.
    if (a.toLower() != QLatin1String("/kaver")) continue;
    // The framework's plain message: the program's name as the caption.
    SkinMessageBox(QCoreApplication::applicationName(), SkinLibraryVersionText(), 4, mbOK, 0, -1,
                   -1);
    return true;
  }
  return false;
}

bool YearHasFourDigits() {
  return Modules().yearHasFourDigits;
}

bool IsNT() {
  return true;
}

const QImage& ShadowImageActive() {
  return Modules().shadowActive;
}

const QImage& ShadowImageInactive() {
  return Modules().shadowInactive;
}

const std::optional<winshim::Icon>& ExeSmallIcon() {
  return Modules().exeSmallIcon;
}

const std::optional<winshim::Icon>& ExeLargeIcon() {
  return Modules().exeLargeIcon;
}

QString SystemText(int, int) {
  // User32 and Comctl32 do not load on this platform.
  return {};
}

QString PictureFormatDescription(const QString& extension) {
  // Keys are stored in lower case, so the extension is lowered first. QMap::value gives an empty
  // string for a format that was never registered.
  return Modules().pictureFormats.value(extension.toLower());
}

SetWindowThemeFunc SetWindowThemeProc() {
  return Modules().setWindowTheme;
}

bool SkinModulesStarted() {
  return Modules().started;
}

bool StartSkinModules(const QStringList& arguments) {
  ModuleState& s = Modules();
  // A second start without a stop changes nothing and returns false, so the version box is not
  // shown again.
  if (s.started) return false;
  s.started = true;
  // The PNG reader serves the picture format "png".
  s.pictureFormats.insert(QStringLiteral("png"), QLatin1String(kPngDescription));
  // Upper-casing makes "yyyy" match. For example, "dd.MM.yyyy" becomes "DD.MM.YYYY" and gives
  // true, while "M/d/yy" gives false.
  s.yearHasFourDigits =
      QLocale().dateFormat(QLocale::ShortFormat).toUpper().contains(QLatin1String("YYYY"));
  InitSkinConstants();
  StartupImageList();
  s.setWindowTheme = &winshim::SetWindowTheme;
  const QString program = QCoreApplication::applicationFilePath();
  s.exeSmallIcon = GetFileShellIcon(program, SHGFI_SMALLICON);
  s.exeLargeIcon = GetFileShellIcon(program, SHGFI_LARGEICON);
  TPNGGraphic active, inactive;
  s.shadowActive = ReadBuiltInPng(QStringLiteral("kaSHDA"), active);
  s.shadowInactive = ReadBuiltInPng(QStringLiteral("kaSHDI"), inactive);
  return ShowVersionOnSwitch(arguments);
}

void StopSkinModules() {
  ModuleState& s = Modules();
  if (!s.started) return;
  // ClosingDown is called only when window skinning has set it.
  if (const auto& closing = AutoSkinProcs().ClosingDown) closing();
  ReleaseSkinStateLists();
  // Assigning a fresh state also clears started, which allows StartSkinModules to run again.
  s = ModuleState{};
}

}  // namespace kelmo::skin
