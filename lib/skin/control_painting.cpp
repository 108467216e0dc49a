// Painting a control tree, or a container's graphic children, into a
// picture of the skinning code's own.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>

#include "skin/control_utils.h"
#include "skin/paint_primitives.h"
#include "skin/skin_link.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "skin/skin_text.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {

// The widget alone, as Qt paints it, at the DC's origin.
void RenderAlone(QWidget* w, ws::Dc& dc) {
  dc.Paint([&](QPainter& p) { w->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground); });
}

// WM_PRINT through the control's chain; false when nothing answered it.
bool PrintThroughChain(QWidget* w, ws::Dc& dc) {
  ws::Msg print{ws::WM_PRINT, ws::WPARAM(&dc), 0, 0};
  return ws::DispatchMessage(ws::HandleOf(w), print);
}

void PaintTree(ws::Dc& dc, QWidget* control) {
  if (IsGraphicControl(control)) {
    if (!PrintThroughChain(control, dc)) RenderAlone(control, dc);
    return;
  }
  // An MDI form's children lie under the form's own picture's client.
  if (auto* mdi = control->findChild<QMdiArea*>(); mdi && control->isWindow())
    for (QMdiSubWindow* child : mdi->subWindowList()) {
      if (!child->isVisible()) continue;
      dc.SaveDC();
      dc.OffsetViewportOrg(child->mapTo(control, QPoint(0, 0)).x(),
                           child->mapTo(control, QPoint(0, 0)).y());
      PaintTree(dc, child);
      dc.RestoreDC(-1);
    }
  if (!(AskWnd(ws::HandleOf(control), scIsSkinned) && PrintThroughChain(control, dc)))
    RenderAlone(control, dc);
  for (QWidget* child : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!child->isVisible() || qobject_cast<QMdiSubWindow*>(child)) continue;
    dc.SaveDC();
    // A child form keeps the origin (it lies where it lies on the screen);
    // each child paints within its own bounds.
    if (!child->isWindow()) dc.OffsetViewportOrg(child->x(), child->y());
    dc.IntersectClipRect(0, 0, child->width(), child->height());
    PaintTree(dc, child);
    dc.RestoreDC(-1);
  }
}

}  // namespace

void PaintControlToBmp(QImage& bitmap, QWidget* control, int x, TkFormProviderHooks* provider,
                       int y) {
  if (!control || bitmap.isNull()) return;
  const bool extended = provider && provider->ExtBorderWindow();
  if (control->isVisible()) {
    {
      ws::Dc dc(bitmap);
      dc.SetViewportOrg(x, y);
      if (!extended) dc.IntersectClipRect(0, 0, control->width(), control->height());
      PaintTree(dc, control);
    }
    if (extended) {
      // The client area is opaque in the frame picture.
      const QRect client = provider->ClientRectOfForm().translated(x, y) & bitmap.rect();
      for (int row = client.top(); row <= client.bottom(); ++row)
        for (int col = client.left(); col <= client.right(); ++col)
          bitmap.setPixel(col, row, bitmap.pixel(col, row) | 0xFF000000u);
    }
    return;
  }
  QWidget* parent = control->parentWidget();
  if (!parent || provider) return;
  // A hidden control leaves what its parent shows in its place.
  TParentBgInfo info;
  GetControlBgInfo(info, parent, false);
  ws::Dc dc(bitmap);
  const Rect place{x, y, x + control->width(), y + control->height()};
  if (info.Ready == 2 && info.Bitmap) {
    QImage source = *info.Bitmap;
    const ws::Dc from(source);
    dc.BitBlt(x, y, place.Width(), place.Height(), from, info.X + control->x(),
              info.Y + control->y(), ws::SRCCOPY);
  } else {
    FillDCRect(dc, place, info.Color);
  }
}

void PaintGraphicChildren(ws::Dc& dc, QWidget* container, QPoint offset) {
  if (!container || !container->isVisible()) return;
  Rect box;
  const ws::RegionKind kind = dc.GetClipBox(box);
  if (kind == ws::NULLREGION || box.Width() <= 0 || box.Height() <= 0) {
    SkinCommandToControl(container, scMarkHalfVisible, 0);
    return;
  }
  TParentBgInfo info;
  GetControlBgInfo(info, container, false);
  struct Painted {
    QWidget* child;
    QRect place;
  };
  std::vector<Painted> painted;
  QImage memory;
  for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!IsGraphicControl(child) || !child->isVisible() || child->width() < 1 ||
        child->height() < 1)
      continue;
    const QRect g = child->geometry();
    const QRect inDc = g.translated(offset);
    const QRect visible(box.left, box.top, box.Width(), box.Height());
    if (!visible.intersects(inDc)) continue;
    if (memory.isNull()) memory = CreateBmp24(container->width(), container->height());
    ws::Dc mem(memory);
    // The child's background: its own colour when it paints one, else
    // what the container shows there.
    const bool opaque =
        child->autoFillBackground() || child->testAttribute(Qt::WA_OpaquePaintEvent);
    const Rect r{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    if (opaque) {
      FillDCRect(mem, r, GetBgColorOf(child));
    } else if (info.Ready == 2 && info.Bitmap) {
      QImage source = *info.Bitmap;
      const ws::Dc from(source);
      mem.BitBlt(r.left, r.top, r.Width(), r.Height(), from, info.X + r.left, info.Y + r.top,
                 ws::SRCCOPY);
    } else {
      FillDCRect(mem, r, info.Color);
    }
    if (!visible.contains(inDc)) SkinCommandToControl(child, scMarkHalfVisible, 0);
    mem.SaveDC();
    mem.SetViewportOrg(g.left(), g.top());
    mem.IntersectClipRect(0, 0, g.width(), g.height());
    ws::Msg paint{ws::WM_PAINT, ws::WPARAM(&mem), 0, 0};
    if (!ws::DispatchMessage(ws::HandleOf(child), paint)) RenderAlone(child, mem);
    mem.RestoreDC(-1);
    painted.push_back({child, g});
  }
  if (memory.isNull()) return;
  ws::Dc mem(memory);
  for (const Painted& p : painted) {
    // A child whose corner shows the transparent colour paints nothing.
    if ((mem.GetPixel(p.place.left(), p.place.top()) & 0xFFFFFF) == kTransparentKey) continue;
    dc.BitBlt(p.place.left() + offset.x(), p.place.top() + offset.y(), p.place.width(),
              p.place.height(), mem, p.place.left(), p.place.top(), ws::SRCCOPY);
  }
}

}  // namespace kelmo::skin
