/*
 * Serves the skin's desktop queries: caption fonts come from Qt's title font through the window
 * layer's LOGFONT conversion, the wait polls the layer's clock while processing events, a file's
 * icon is rendered into a colour picture and mask, and two flags hold the theme and composition
 * answers.
 */
#include "skin/system_helpers.h"

#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>

#include "winshim/system_profile.h"
#include "winshim/timers.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {
ws::LogFont CaptionLogFont() {
  return ws::GetLogFont(ws::Font{QFontDatabase::systemFont(QFontDatabase::TitleFont), 0});
}
}  // namespace

int CaptionFontHeight() {
  return CaptionLogFont().height;
}

ws::Font CreateCaptionFont() {
  return ws::CreateFontIndirect(CaptionLogFont());
}

ws::Font CreateBoldCaptionFont() {
  ws::Font font = CreateCaptionFont();
  // Boldness is set on the Qt font after creation, so the height stays the caption font's.
  font.qfont.setBold(true);
  return font;
}

void WaitWithMessages(int ms) {
  ws::Clock& clock = ws::CurrentClock();
  const std::int64_t start = clock.Now();
  // Running the events once before the loop makes a wait of 0 or less still process them.
  QCoreApplication::processEvents();
  while (clock.Now() - start < ms) {
    // The 1 ms sleep between passes keeps the loop from spinning.
    clock.Sleep(1);
    QCoreApplication::processEvents();
  }
}

std::optional<ws::Icon> GetFileShellIcon(const QString& fileName, unsigned flags) {
  const QFileInfo info(fileName);
  if (!info.exists()) return std::nullopt;
  const bool small = flags & SHGFI_SMALLICON;
  const int w = ws::GetSystemMetrics(small ? ws::SM_CXSMICON : ws::SM_CXICON);
  const int h = ws::GetSystemMetrics(small ? ws::SM_CYSMICON : ws::SM_CYICON);
  const QIcon icon = QFileIconProvider().icon(info);
  if (icon.isNull()) return std::nullopt;
  const QImage picture =
      icon.pixmap(w, h).toImage().scaled(w, h).convertToFormat(QImage::Format_ARGB32);
  if (picture.isNull()) return std::nullopt;
  ws::Icon out;
  out.color = picture;
  // The mask shows the colour where the picture is not transparent.
  out.mask = QImage(w, h, QImage::Format_Mono);
  out.mask.fill(1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (qAlpha(picture.pixel(x, y)) != 0) out.mask.setPixel(x, y, 0);
  return out;
}

namespace {
// Both start false, and only their setters change them.
bool g_composition = false;
bool g_themes = false;
}  // namespace

bool ThemesEnabled() {
  return g_themes;
}

void SetThemesEnabled(bool on) {
  g_themes = on;
}

bool CompositionEnabled() {
  return g_composition;
}

void SetCompositionEnabled(bool on) {
  g_composition = on;
}

}  // namespace kelmo::skin
