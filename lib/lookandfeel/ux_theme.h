// The visual-style engine as the library binds it: an interface with the
// calls the painters use, bound at start-up when the system offers one. The
// program's own platform has no visual-style engine, so by default nothing
// is bound and every drawing takes the non-themed road; a QStyle-backed
// engine (qstyle_theme.h) or a test's fake can be bound instead.
//
// The call wrappers pass their arguments on unchanged; callers obtain a
// handle through ThemeHandleOf (theme_manager.h) first and take their
// non-themed road when it is 0.
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "winshim/dc.h"
#include "winshim/win_types.h"
#include "winshim/window.h"

namespace kelmo::le {

using ThemeHandle = std::uintptr_t;
using HResult = std::int32_t;
inline constexpr HResult S_OK = 0;
inline constexpr HResult E_FAIL = static_cast<HResult>(0x80004005u);
inline constexpr HResult E_NOTIMPL = static_cast<HResult>(0x80004001u);

// The engine's functions the library binds by name, in the order it binds
// them.
inline constexpr std::array<std::string_view, 46> kUxThemeFunctionNames = {
    "CloseThemeData",
    "DrawThemeBackground",
    "DrawThemeEdge",
    "DrawThemeIcon",
    "DrawThemeParentBackground",
    "DrawThemeText",
    "EnableThemeDialogTexture",
    "GetCurrentThemeName",
    "GetThemeAppProperties",
    "GetThemeBackgroundContentRect",
    "GetThemeBackgroundRegion",
    "GetThemeBackgroundExtent",
    "GetThemeBool",
    "GetThemeColor",
    "GetThemeDocumentationProperty",
    "GetThemeEnumValue",
    "GetThemeFilename",
    "GetThemeFont",
    "GetThemeInt",
    "GetThemeIntList",
    "GetThemeMargins",
    "GetThemeMetric",
    "GetThemePartSize",
    "GetThemePosition",
    "GetThemePropertyOrigin",
    "GetThemeRect",
    "GetThemeString",
    "GetThemeSysBool",
    "GetThemeSysColor",
    "GetThemeSysColorBrush",
    "GetThemeSysFont",
    "GetThemeSysInt",
    "GetThemeSysSize",
    "GetThemeSysString",
    "GetThemeTextExtent",
    "GetThemeTextMetrics",
    "GetWindowTheme",
    "HitTestThemeBackground",
    "IsAppThemed",
    "IsThemeActive",
    "IsThemePartDefined",
    "IsThemeBackgroundPartiallyTransparent",
    "IsThemeDialogTextureEnabled",
    "OpenThemeData",
    "SetThemeAppProperties",
    "SetWindowTheme"};

// A font's measures as GetThemeTextMetrics answers them.
struct ThemeTextMetrics {
  int height = 0, ascent = 0, descent = 0, averageCharWidth = 0, maxCharWidth = 0;
};

// The part sizes a theme answers.
enum ThemeSize : int { TS_MIN = 0, TS_TRUE = 1, TS_DRAW = 2 };

class UxThemeApi {
 public:
  virtual ~UxThemeApi() = default;
  // Opens the first class of the list ("Button", "Header;ListView") the
  // theme defines; 0 when none.
  virtual ThemeHandle OpenThemeData(const QString& classList) = 0;
  virtual HResult CloseThemeData(ThemeHandle theme) = 0;
  virtual HResult DrawThemeBackground(ThemeHandle theme, winshim::Dc& dc, int part, int state,
                                      const winshim::Rect& r, const winshim::Rect* clip) = 0;
  virtual HResult DrawThemeText(ThemeHandle theme, winshim::Dc& dc, int part, int state,
                                const QString& text, int count, unsigned flags, unsigned flags2,
                                const winshim::Rect& r) = 0;
  virtual HResult GetThemeBackgroundContentRect(ThemeHandle theme, winshim::Dc* dc, int part,
                                                int state, const winshim::Rect& bounding,
                                                winshim::Rect& content) = 0;
  virtual HResult GetThemePartSize(ThemeHandle theme, winshim::Dc* dc, int part, int state,
                                   const winshim::Rect* r, ThemeSize kind, QSize& size) = 0;
  virtual HResult GetThemeBackgroundRegion(ThemeHandle theme, winshim::Dc* dc, int part, int state,
                                           const winshim::Rect& r, QRegion& region) = 0;
  virtual HResult DrawThemeEdge(ThemeHandle theme, winshim::Dc& dc, int part, int state,
                                const winshim::Rect& r, unsigned edge, unsigned flags,
                                winshim::Rect* content) = 0;
  virtual bool IsThemeBackgroundPartiallyTransparent(ThemeHandle theme, int part, int state) = 0;
  virtual HResult GetThemeColor(ThemeHandle theme, int part, int state, int property,
                                winshim::ColorRef& color) = 0;
  virtual bool IsThemeActive() = 0;
  virtual HResult GetCurrentThemeName(QString& fileName, QString& colorName, QString& sizeName) = 0;

  // Whether the engine offers the function of that name (binding asks; an
  // engine lacking one says so, and the function stays unbound).
  virtual bool Exports(std::string_view /*name*/) const { return true; }

  // The rest of the engine's functions; an engine that does not offer one
  // answers E_NOTIMPL, false, 0 or nothing.
  virtual HResult DrawThemeIcon(ThemeHandle, winshim::Dc&, int /*part*/, int /*state*/,
                                const winshim::Rect&, const QImage& /*icon*/) {
    return E_NOTIMPL;
  }
  virtual HResult DrawThemeParentBackground(winshim::HWND /*child*/, winshim::Dc&,
                                            const winshim::Rect* /*rect*/) {
    return E_NOTIMPL;
  }
  virtual HResult EnableThemeDialogTexture(winshim::HWND, unsigned /*flags*/) { return E_NOTIMPL; }
  virtual bool IsThemeDialogTextureEnabled(winshim::HWND) { return false; }
  virtual unsigned GetThemeAppProperties() { return 0; }
  virtual void SetThemeAppProperties(unsigned /*flags*/) {}
  virtual HResult GetThemeBackgroundExtent(ThemeHandle, winshim::Dc*, int /*part*/, int /*state*/,
                                           const winshim::Rect& /*content*/,
                                           winshim::Rect& /*extent*/) {
    return E_NOTIMPL;
  }
  virtual HResult GetThemeBool(ThemeHandle, int, int, int /*property*/, bool&) { return E_NOTIMPL; }
  virtual HResult GetThemeInt(ThemeHandle, int, int, int, int&) { return E_NOTIMPL; }
  virtual HResult GetThemeEnumValue(ThemeHandle, int, int, int, int&) { return E_NOTIMPL; }
  virtual HResult GetThemeMetric(ThemeHandle, winshim::Dc*, int, int, int, int&) {
    return E_NOTIMPL;
  }
  virtual HResult GetThemeIntList(ThemeHandle, int, int, int, std::vector<int>&) {
    return E_NOTIMPL;
  }
  // Margins as a rectangle of the four widths (left, top, right, bottom).
  virtual HResult GetThemeMargins(ThemeHandle, winshim::Dc*, int, int, int,
                                  const winshim::Rect* /*rect*/, winshim::Rect& /*margins*/) {
    return E_NOTIMPL;
  }
  virtual HResult GetThemePosition(ThemeHandle, int, int, int, QPoint&) { return E_NOTIMPL; }
  virtual HResult GetThemeRect(ThemeHandle, int, int, int, winshim::Rect&) { return E_NOTIMPL; }
  virtual HResult GetThemeString(ThemeHandle, int, int, int, QString&) { return E_NOTIMPL; }
  virtual HResult GetThemeFilename(ThemeHandle, int, int, int, QString&) { return E_NOTIMPL; }
  virtual HResult GetThemeFont(ThemeHandle, winshim::Dc*, int, int, int, QFont&) {
    return E_NOTIMPL;
  }
  virtual HResult GetThemePropertyOrigin(ThemeHandle, int, int, int, int& /*origin*/) {
    return E_NOTIMPL;
  }
  virtual HResult GetThemeDocumentationProperty(const QString& /*themeName*/,
                                                const QString& /*property*/, QString& /*value*/) {
    return E_NOTIMPL;
  }
  virtual bool GetThemeSysBool(ThemeHandle, int /*boolId*/) { return false; }
  virtual winshim::ColorRef GetThemeSysColor(ThemeHandle, int /*colorId*/) { return 0; }
  // The brush of a system colour, as its colour.
  virtual std::optional<winshim::ColorRef> GetThemeSysColorBrush(ThemeHandle, int /*colorId*/) {
    return std::nullopt;
  }
  virtual HResult GetThemeSysFont(ThemeHandle, int /*fontId*/, QFont&) { return E_NOTIMPL; }
  virtual HResult GetThemeSysInt(ThemeHandle, int /*intId*/, int&) { return E_NOTIMPL; }
  virtual int GetThemeSysSize(ThemeHandle, int /*sizeId*/) { return 0; }
  virtual HResult GetThemeSysString(ThemeHandle, int /*stringId*/, QString&) { return E_NOTIMPL; }
  virtual HResult GetThemeTextExtent(ThemeHandle, winshim::Dc*, int, int, const QString& /*text*/,
                                     int /*count*/, unsigned /*flags*/,
                                     const winshim::Rect* /*bounding*/, winshim::Rect& /*extent*/) {
    return E_NOTIMPL;
  }
  virtual HResult GetThemeTextMetrics(ThemeHandle, winshim::Dc*, int, int, ThemeTextMetrics&) {
    return E_NOTIMPL;
  }
  virtual ThemeHandle GetWindowTheme(winshim::HWND) { return 0; }
  // The hit code (HTNOWHERE 0, HTCLIENT 1, ...) of the point in the part.
  virtual HResult HitTestThemeBackground(ThemeHandle, winshim::Dc*, int, int, unsigned /*options*/,
                                         const winshim::Rect&, QPoint, int& /*hitCode*/) {
    return E_NOTIMPL;
  }
  virtual bool IsAppThemed() { return false; }
  virtual bool IsThemePartDefined(ThemeHandle, int /*part*/, int /*state*/) { return false; }
  virtual HResult SetWindowTheme(winshim::HWND, const std::optional<QString>& /*subAppName*/,
                                 const std::optional<QString>& /*subIdList*/) {
    return E_NOTIMPL;
  }
};

// The system's version as the start-up reads it; tests may pin it.
struct OsVersion {
  int major = 6;
  int minor = 1;
};
void SetOsVersion(OsVersion v);
OsVersion CurrentOsVersion();
// Keeps and answers whether the version is 5.1 or later.
bool DetectXPOrLater();
bool IsXPOrLater();

// Where the start-up finds the engine: a factory that answers the engine,
// or nothing when the system has none (the default).
using UxThemeLoader = std::unique_ptr<UxThemeApi> (*)();
void SetUxThemeLoader(UxThemeLoader loader);

// Start-up: the version test; on 5.1 or later the loader runs and a
// returned engine is bound, each of its functions by name
// (BindUxThemeFunctions). Close-down unbinds it.
void LoadUxTheme();
void BindUxThemeFunctions();
// Whether the function of that name is bound (false without an engine).
bool UxThemeFunctionBound(std::string_view name);
int BoundUxThemeFunctionCount();
void FreeUxTheme();
bool UxThemeLoaded();
// The bound engine (only while loaded).
UxThemeApi& UxTheme();

}  // namespace kelmo::le
