/*
 * Lays two short-lived frameless windows over a skinned form. ShowCoverForm first works out a
 * screen rectangle: the top strip inside an MDI parent's area for an MDI child, the menu-line band
 * when a border window is in use, and otherwise the form's top strip or the whole form. It grabs
 * the form's current pixels there into the cover's picture and shows the cover above the form. The
 * cover answers erase and paint with that picture only, so the spot looks unchanged until
 * HideCoverForm destroys it. The MDI icon window is a single process-wide widget, made on first
 * show and kept until FreeMdiIconsForm.
 */
#include "skinwnd/form_cover.h"

#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <memory>

#include "skinwnd/form_frame_geometry.h"
#include "skinwnd/form_traits.h"
#include "winshim/dc.h"
#include "winshim/system_profile.h"

namespace kelmo::skinwnd {
namespace ws = winshim;

namespace {

// A frameless top-level that takes no activation and that the skinning
// leaves alone.
Qt::WindowFlags CoverFlags(bool onTop) {
  // Tool and WindowDoesNotAcceptFocus keep the cover from taking focus, and with no drop shadow it
  // draws nothing beyond its picture's rectangle.
  Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint;
  // A cover over a topmost form must itself stay on top, or the form would hide it.
  return onTop ? flags | Qt::WindowStaysOnTopHint : flags;
}

// The cover keeps showing the screen's picture of its place: its own
// procedure erases nothing, and its painting is only that picture.
class CoverWindow : public QWidget {
 public:
  explicit CoverWindow(bool onTop) : QWidget(nullptr, CoverFlags(onTop)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    SetTag(this, kTagNeverSkin);
    handler_ =
        ws::Subclass(ws::HandleOf(this), [this](ws::HWND, ws::Msg& m, const ws::NextHandler& next) {
          // Erasing is reported as done (result 1), so nothing clears the window before the
          // picture is copied in.
          if (m.msg == ws::WM_ERASEBKGND) {
            m.result = 1;
          } else if (m.msg == ws::WM_PAINT && m.wParam) {
            ws::Dc src(picture);
            reinterpret_cast<ws::Dc*>(m.wParam)->BitBlt(0, 0, picture.width(), picture.height(),
                                                        src, 0, 0, ws::SRCCOPY);
          } else {
            next(m);
          }
        });
  }
  // Its own procedure back, before it goes.
  ~CoverWindow() override { ws::RemoveHandler(ws::HandleOf(this), handler_); }
  QImage picture;

 private:
  // Id of the subclass handler, kept so the destructor can remove exactly this handler.
  int handler_ = 0;
};

// A function-local static, so the icon window is made lazily and shared by all providers;
// resetting it destroys the widget.
std::unique_ptr<QWidget>& IconsForm() {
  static std::unique_ptr<QWidget> form;
  return form;
}

// The cover's place on the screen.
QRect CoverPlace(TkSkinProvider& p, bool wholeForm) {
  QWidget* form = p.FormWidget();
  if (p.IsMdiChild()) {
    // Inside the parent's client area, 2 pixels in.
    auto* sub = static_cast<QMdiSubWindow*>(form);
    // Sub-window positions are relative to the MDI area's viewport, so they are mapped to the
    // screen through it. Without an area the parent widget is used, and without either, the
    // sub-window's own origin.
    QWidget* area = sub->mdiArea() ? sub->mdiArea()->viewport() : sub->parentWidget();
    const QPoint at = area ? area->mapToGlobal(sub->pos()) : sub->mapToGlobal(QPoint());
    // Example: a sub-window at (10,20) in a viewport whose top-left is at (100,200) on screen gets
    // a cover at (112,222).
    return QRect(at + QPoint(2, 2), QSize(form->width(), TopStripHeight(p)));
  }
  const QPoint origin = WindowOrigin(p);
  // With a border window only the menu line is covered. Its top is the frame top less the menu
  // height, the top shadow margin and the extra title height. A hidden menu line gives a zero
  // height, and ShowCoverForm then returns early.
  if (p.BorderForm) {
    const int frame = FrameBorderWidth(p, false);
    const int line = MenuLineVisible(p) ? MenuLineRows(p) * MenuLineHeight(p) : 0;
    const int y = origin.y() + FrameTopHeight(p) - line - ShadowMargins(p).top - ExtTitleExtra(p);
    return QRect(origin.x() + frame, y, form->width() - 2 * frame, line ? line + 1 : 0);
  }
  return QRect(origin, QSize(form->width(), wholeForm ? form->height() : TopStripHeight(p)));
}

}  // namespace

void ShowCoverForm(TkSkinProvider& p, bool wholeForm) {
  QWidget* form = p.FormWidget();
  TkSkinProvider* parent = ProviderState().MdiParentProvider;
  if (!form || !p.DrawNonClientArea() || p.InAnimation || p.RedrawLock > 0 ||
      (p.IsMdiChild() && parent && parent->RedrawLock > 0))
    return;
  const QRect place = CoverPlace(p, wholeForm);
  if (place.isEmpty()) return;
  // The cover is made once and reused; whether it stays on top is read only when it is created.
  if (!p.CoverForm) {
    const bool onTop =
        !p.IsMdiChild() && (ws::GetWindowLong(p.FormHandle(), ws::GWL_EXSTYLE) & ws::WS_EX_TOPMOST);
    p.CoverForm = std::make_unique<CoverWindow>(onTop);
  }
  // What the screen shows there now.
  const QRect local(form->mapFromGlobal(place.topLeft()), place.size());
  // The grab works in the form's coordinates, so the screen rectangle is mapped back first.
  static_cast<CoverWindow*>(p.CoverForm.get())->picture =
      form->grab(local).toImage().convertToFormat(QImage::Format_BGR888);
  QWidget* cover = p.CoverForm.get();
  // Hiding, moving, showing and raising in this order puts the cover above the form at its new
  // place.
  cover->hide();
  cover->setGeometry(place);
  cover->show();
  cover->raise();
}

void HideCoverForm(TkSkinProvider& p) {
  // Destroying the cover also removes its subclass handler, in its destructor.
  p.CoverForm.reset();
}

QWidget* MdiIconsForm() {
  return IconsForm().get();
}

void ShowMdiIconsForm(TkSkinProvider& p) {
  QWidget* form = p.FormWidget();
  if (!form) return;
  auto& icons = IconsForm();
  if (!icons) {
    icons = std::make_unique<QWidget>(nullptr, CoverFlags(false));
    icons->setAttribute(Qt::WA_ShowWithoutActivating);
    SetTag(icons.get(), kTagNeverSkin);
    icons->setObjectName(QStringLiteral("kaMDIIcons"));
  }
  const QPoint origin = WindowOrigin(p);
  const int frame = FrameBorderWidth(p, false);
  // 60 pixels wide at the right edge inside the frame, just below the caption, and one menu height
  // plus 3 tall.
  icons->setGeometry(origin.x() + form->width() - frame - 60,
                     origin.y() + frame + CaptionHeightOf(p, false), 60,
                     ws::GetSystemMetrics(ws::SM_CYMENU) + 3);
  icons->show();
}

void FreeMdiIconsForm() {
  IconsForm().reset();
}

}  // namespace kelmo::skinwnd
