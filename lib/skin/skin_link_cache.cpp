// Copying a link's cache picture to a device context around the owner's
// children, so that what the children paint is not painted over.
#include <QWidget>

#include "skin/mask_painting.h"
#include "skin/skin_link.h"
#include "skin/skin_messages.h"
#include "skin/skin_utils.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {

// A button window of the group-box kind without a client edge: only its
// frame hides what lies under it.
bool PlainGroupBox(ws::HWND child) {
  constexpr std::uint32_t kButtonKind = 0xF, kGroupBox = 7;
  return ws::GetClassName(child) == QLatin1String("Button") &&
         (ws::GetWindowLong(child, ws::GWL_STYLE) & kButtonKind) == kGroupBox &&
         !(ws::GetWindowLong(child, ws::GWL_EXSTYLE) & ws::WS_EX_CLIENTEDGE);
}

// Leaves out the frame of a plain group box: its caption band and the
// GROUPBOX border's sides of the default manager (nothing without one).
void ExcludeGroupBoxFrame(ws::Dc& dc, ws::HWND child, const QRect& g) {
  const TkSkinManager* m = TkSkinManager::Default();
  if (!m) return;
  const int section = m->GetSkinIndex(QStringLiteral("GROUPBOX"));
  const int mask =
      m->GetMaskIndex(section, QStringLiteral("GROUPBOX"), QStringLiteral("BORDERSMASK"));
  int wl = 0, wr = 0, wb = 0;
  if (m->IsValidImgIndex(mask)) {
    const TkMaskData& b = m->ma[std::size_t(mask)];
    wl = b.WL, wr = b.WR, wb = b.WB;
  }
  const int caption = int(SendSkinCommand(child, scCaptionHeight, 0));
  const int l = g.left(), t = g.top(), r = g.right() + 1, b = g.bottom() + 1;
  dc.ExcludeClipRect(l, t, r, t + caption);
  dc.ExcludeClipRect(l, t, l + wl, b);
  dc.ExcludeClipRect(r - wr, t, r, b);
  dc.ExcludeClipRect(l, b - wb, r, b);
}

// The copy itself, with the children's places already left out.
void CopyCache(TkCommonData& link, QPoint source, ws::Dc& dc, const Rect& dest) {
  const ws::Dc cache(link.FCacheBmp);
  dc.BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), cache, source.x(), source.y(),
            ws::SRCCOPY);
}

}  // namespace

void PaintCacheExceptChildren(QWidget* control, TkCommonData& link, QPoint source, int yOffset,
                              int xOffset, bool repairCorners, ws::Dc& dc, const Rect& dest) {
  if (link.FCacheBmp.isNull()) return;
  if (repairCorners) UpdateAllCorners(link, 0);
  dc.SaveDC();
  dc.IntersectClipRect(dest.left, dest.top, dest.right, dest.bottom);
  if (control)
    for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child->isWindow() || !child->isVisible()) continue;
      const QRect g = child->geometry().translated(xOffset, yOffset);
      const Rect r{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
      const bool opaque =
          child->testAttribute(Qt::WA_OpaquePaintEvent) || child->autoFillBackground();
      if ((IsGraphicControl(child) || opaque) && RectOverlaps(dest, r))
        dc.ExcludeClipRect(r.left, r.top, r.right, r.bottom);
    }
  CopyCache(link, source, dc, dest);
  dc.RestoreDC(-1);
}

void PaintCacheExceptChildWnds(ws::HWND window, TkCommonData& link, QPoint source, int yOffset,
                               int xOffset, bool repairCorners, ws::Dc& dc, const Rect& dest) {
  if (link.FCacheBmp.isNull()) return;
  if (repairCorners) UpdateAllCorners(link, 0);
  dc.SaveDC();
  dc.IntersectClipRect(dest.left, dest.top, dest.right, dest.bottom);
  for (ws::HWND child : ws::GetChildren(window)) {
    QWidget* w = ws::WidgetOf(child);
    if (!w || w->isWindow() || !w->isVisible()) continue;
    const QRect g = w->geometry().translated(xOffset, yOffset);
    if (PlainGroupBox(child))
      ExcludeGroupBoxFrame(dc, child, g);
    else
      dc.ExcludeClipRect(g.left(), g.top(), g.right() + 1, g.bottom() + 1);
  }
  CopyCache(link, source, dc, dest);
  dc.RestoreDC(-1);
}

}  // namespace kelmo::skin
