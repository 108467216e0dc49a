/*
 * Walks controls and child windows for the skinning code: it broadcasts messages and skin
 * commands, asks for background colours, finds ancestors and forms, redraws, restacks siblings,
 * and derives extents and text flags. Walks over widgets go through Children. It snapshots the
 * direct non-window children as QPointers, so a child deleted by a handler during the walk reads
 * as null and is skipped. Walks over handles use winshim's child list and give each child its own
 * copy of the message.
 */
#include "skin/control_utils.h"

#include <QCursor>
#include <QPointer>

#include "extctl/xt_align.h"
#include "skin/skin_link.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "winshim/draw_text.h"
#include "winshim/non_client.h"
#include "winshim/system_profile.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {

std::vector<QPointer<QWidget>> Children(QWidget* w) {
  std::vector<QPointer<QWidget>> out;
  for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!c->isWindow()) out.emplace_back(c);
  return out;
}

}  // namespace

QWidget* BroadcastToControls(QWidget* container, ws::Msg msg) {
  if (!container) return nullptr;
  for (const QPointer<QWidget>& child : Children(container)) {
    if (!child) continue;
    const ws::HWND h = ws::FindHandle(child);
    if (IsGraphicControl(child) || (h && AskWnd(h, scIsSkinned))) {
      // A graphic child hears it itself (when anything of it listens), a
      // skinned one carries it on to its own children.
      ws::Msg m = msg;
      // A graphic child without a handle gets nothing. m is a copy made per child, so changes one
      // handler makes to it never reach the next child.
      if (h) ws::DispatchMessage(h, m);
    } else {
      // A plain container does not handle the message itself, so its own children are searched
      // next with the unchanged message.
      BroadcastToControls(child, msg);
    }
  }
  return nullptr;
}

void BroadcastToChildWindows(ws::HWND window, ws::Msg msg) {
  for (ws::HWND child : ws::GetChildren(window)) {
    ws::Msg m = msg;
    ws::DispatchMessage(child, m);
  }
}

void RecheckHotChildren(QWidget* container) {
  if (FormAnimating() || !container) return;
  for (const QPointer<QWidget>& child : Children(container))
    if (child && child->isVisible() && !IsGraphicControl(child))
      SkinCommandToControl(child, scRecheckHot, 0);
}

void RecheckHotWindows(ws::HWND window) {
  for (ws::HWND child : ws::GetChildren(window))
    if (ws::GetWindowLong(child, ws::GWL_STYLE) & ws::WS_CHILD)
      SendSkinCommand(child, scRecheckHot, 0);
}

TColor GetWndBgColor(ws::HWND window) {
  if (!ws::IsWindow(window)) return kTransparentKey;
  // The transparent key goes out as the command's argument as well as being the result for a
  // handle that is no window.
  return TColor(ws::ColorToRGB(TColor(SendSkinCommand(window, scGetBgColor, kTransparentKey))));
}

bool ControlIsReady(const QWidget* control) {
  return control && control->parentWidget();
}

QWidget* OwnerFormOf(QWidget* control) {
  return control ? control->window() : nullptr;
}

void NotifyParentForm(QWidget* control) {
  if (!control || !control->parentWidget()) return;
  SendSkinCommand(ws::HandleOf(control->window()), scControlLoaded, ws::LPARAM(control));
}

ws::HWND TopParentWnd(ws::HWND window) {
  // Climbs one parent at a time until GetParent yields none; a window without a parent comes back
  // unchanged.
  for (ws::HWND p = ws::GetParent(window); p; p = ws::GetParent(window)) window = p;
  return window;
}

void RedrawWindowWhole(ws::HWND window) {
  QWidget* w = ws::WidgetOf(window);
  if (!w) return;
  // The frame is painted first through WM_NCPAINT with wParam 1. Then repaint redraws the client
  // synchronously instead of queueing an update.
  ws::SendMessage(window, ws::WM_NCPAINT, 1, 0);
  w->repaint();
}

QPoint GetCursorPoint() {
  return QCursor::pos();
}

void MoveAfterControl(QWidget* control, QWidget* other) {
  if (!control || !other || control == other || control->parentWidget() != other->parentWidget() ||
      !control->parentWidget())
    return;
  // Qt's child list is the stacking order, bottom first: the control goes
  // under the sibling that lay just above the other one.
  const QObjectList& siblings = control->parentWidget()->children();
  QWidget* above = nullptr;
  // Stacking order runs bottom first. Example: siblings A, B, C, D, with the control D and the
  // other A. The search finds B, and D is stacked under B, giving A, D, B, C. Skipping the control
  // itself and child forms keeps it from being stacked under itself.
  for (qsizetype i = siblings.indexOf(other) + 1; i < siblings.size(); ++i) {
    auto* w = qobject_cast<QWidget*>(siblings[i]);
    if (w && w != control && !w->isWindow()) {
      above = w;
      break;
    }
  }
  if (above)
    control->stackUnder(above);
  else
    control->raise();
}

void UpdateFormProvider(QWidget* form) {
  if (!form) return;
  // The form answers with its provider's address as an integer; 0 means no provider, and nothing
  // is told.
  if (auto* provider = reinterpret_cast<TkFormProviderHooks*>(
          SendSkinCommand(ws::HandleOf(form), scGetProvider, 0)))
    provider->SkinChanged();
}

ws::Rect ClientRectInWindow(ws::HWND window) {
  const ws::Rect client = ws::GetClientRect(window);
  const ws::Rect frame = ws::GetWindowRect(window);
  const QPoint origin = ws::ClientToScreen(window, QPoint(0, 0));
  // Shifts the client rectangle by the client origin's offset from the window's top-left. Example:
  // a window at 100,50 whose client origin is at 108,80 on screen gives a client rectangle
  // starting at 8,30.
  return client.Offset(origin.x() - frame.left, origin.y() - frame.top);
}

int AlignedChildrenExtent(const QWidget* container, TAlign alignment, bool withGraphic) {
  const bool vertical = alignment == TAlign::alTop || alignment == TAlign::alBottom;
  const bool horizontal = alignment == TAlign::alLeft || alignment == TAlign::alRight;
  // Only top, bottom, left and right alignments have an extent.
  if (!container || (!vertical && !horizontal)) return 0;
  int extent = 0;
  for (const QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isWindow() || !child->isVisible() || ControlAlign(child) != alignment) continue;
    if (IsGraphicControl(child) && !withGraphic) continue;
    // Top and bottom children stack vertically, so their heights add up; left and right ones add
    // widths.
    extent += vertical ? child->height() : child->width();
  }
  return extent;
}

unsigned TextFlagsOf(const QWidget* control, TAlignment alignment) {
  const bool rtl = control && control->layoutDirection() == Qt::RightToLeft;
  unsigned flags = ws::DT_VCENTER | ws::DT_EXPANDTABS;
  switch (alignment) {
    case TAlignment::taLeftJustify:
      flags |= rtl ? ws::DT_RIGHT : ws::DT_LEFT;
      break;
    case TAlignment::taRightJustify:
      flags |= rtl ? ws::DT_LEFT : ws::DT_RIGHT;
      break;
    case TAlignment::taCenter:
      flags |= ws::DT_CENTER;
      break;
  }
  // Right to left swaps left and right justification, keeps centring, and adds DT_RTLREADING.
  return rtl ? flags | ws::DT_RTLREADING : flags;
}

}  // namespace kelmo::skin
