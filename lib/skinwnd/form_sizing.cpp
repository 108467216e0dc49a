// The rubber band of the border resize mode.
#include "skinwnd/form_sizing.h"

#include <QRubberBand>
#include <QWidget>
#include <memory>

#include "skinwnd/form_frame_geometry.h"
#include "winshim/non_client.h"
#include "winshim/system_menu.h"

namespace kelmo::skinwnd {
namespace ws = winshim;

namespace {

struct Outline {
  std::unique_ptr<QRubberBand> band;
  QRect shown;
};

Outline& TheOutline() {
  // Deliberately leaked so the band is never destroyed during static teardown; the outline is
  // created lazily on first use and reused by every provider.
  static Outline* outline = new Outline;  // lives to the end of the process
  return *outline;
}

// The outline shown at the rect (the screen's inverted frame of the
// platform: drawing it again takes it away).
void ShowOutline(const QRect& r) {
  // Shows the band at the screen rect and records it so RubberBandOutline can report it;
  // HideOutline clears that record.
  Outline& o = TheOutline();
  if (!o.band) {
    o.band = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    o.band->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  o.shown = r;
  o.band->setGeometry(r);
  o.band->show();
}

void HideOutline() {
  Outline& o = TheOutline();
  o.shown = QRect();
  if (o.band) o.band->hide();
}

// Any code from HTLEFT to HTBOTTOMRIGHT inclusive counts as a border edge; every other code
// (caption, client) means a move.
bool BorderCode(int code) {
  return code >= ws::HTLEFT && code <= ws::HTBOTTOMRIGHT;
}

}  // namespace

RubberBandState& RubberBand() {
  static RubberBandState state;
  return state;
}

QRect RubberBandOutline() {
  return TheOutline().shown;
}

// Only the first border code is kept: the edge stays fixed until StopRubberBand or an SC_SIZE
// command clears it.
void NoteSizingEdge(TkSkinProvider& p, int code) {
  if (p.ResizeMode == TkResizeMode::rmBorder && RubberBand().SizingEdge == 0 && BorderCode(code))
    RubberBand().SizingEdge = code;
}

// SC_SIZE clears the edge so NoteSizingEdge can pick it up, and FirstMovePending makes the next
// tracked move the grab point; other commands are ignored, as is any call while a band is already
// active.
void PrepareRubberBand(TkSkinProvider& p, unsigned command) {
  RubberBandState& s = RubberBand();
  if (p.ResizeMode != TkResizeMode::rmBorder || s.Active) return;
  if (command == ws::SC_MOVE) {
    ws::SetCapture(p.FormHandle());
    s.FirstMovePending = true;
    s.Moving = true;
  } else if (command == ws::SC_SIZE) {
    ws::SetCapture(p.FormHandle());
    s.SizingEdge = 0;
    s.FirstMovePending = true;
    s.Moving = false;
  }
}

// The drag starts at the press: the grab point is the pressed screen point, and a border code
// fixes the edge at once instead of waiting for NoteSizingEdge.
void BeginRubberBand(TkSkinProvider& p, int code, QPoint screen) {
  RubberBandState& s = RubberBand();
  const bool moving = !BorderCode(code);
  // The move or size command captures the mouse; the drag starts at the point.
  ws::SendMessage(p.FormHandle(), ws::WM_SYSCOMMAND, moving ? ws::SC_MOVE : ws::SC_SIZE, 0);
  s.Moving = moving;
  // The press is the grab point: the first move need not record it.
  s.FirstMovePending = false;
  if (!moving) s.SizingEdge = code;
  s.GrabX = screen.x();
  s.GrabY = screen.y();
  StartRubberBand(p, screen);
}

void StartRubberBand(TkSkinProvider& p, QPoint screen) {
  if (p.ResizeMode != TkResizeMode::rmBorder) return;
  QWidget* form = p.FormWidget();
  if (!form) return;
  RubberBandState& s = RubberBand();
  s.Active = true;
  // Left and Top always start at the form's current window origin; only a resize also needs Right,
  // Bottom and the minimum sizes.
  const QPoint origin = WindowOrigin(p);
  s.Left = origin.x();
  s.Top = origin.y();
  if (s.Moving) {
    s.GrabX = screen.x();
    s.GrabY = screen.y();
    DrawRubberBand(p, QPoint(s.Left, s.Top));
    return;
  }
  s.MinHeight = form->minimumHeight();
  s.MinWidth = form->minimumWidth();
  s.Bottom = s.Top + form->height();
  s.Right = s.Left + form->width();
  DrawRubberBand(p, QPoint(s.Left, s.Top));
}

void DrawRubberBand(TkSkinProvider& p, QPoint at) {
  if (p.ResizeMode != TkResizeMode::rmBorder || !p.FormWidget()) return;
  const RubberBandState& s = RubberBand();
  // For a resize, Right and Bottom are exclusive, so Left 100 and Right 400 give a band 300 pixels
  // wide.
  if (s.Moving)
    ShowOutline(QRect(at, p.FormWidget()->size()));
  else
    ShowOutline(QRect(QPoint(s.Left, s.Top), QPoint(s.Right - 1, s.Bottom - 1)));
}

void TrackRubberBand(TkSkinProvider& p, const ws::Msg& msg) {
  if (p.ResizeMode != TkResizeMode::rmBorder || !p.FormWidget()) return;
  RubberBandState& s = RubberBand();
  // lParam carries client coordinates, so the point is mapped to the screen before comparing with
  // the grab point.
  const QPoint pt =
      ws::ClientToScreen(p.FormHandle(), QPoint(ws::XOf(msg.lParam), ws::YOf(msg.lParam)));
  const int px = pt.x(), py = pt.y();
  const QPoint origin = WindowOrigin(p);
  const int fl = origin.x(), ft = origin.y();
  const int fw = p.FormWidget()->width(), fh = p.FormWidget()->height();
  if (s.Moving) {
    s.FirstMovePending = false;
    if (!s.Active) return;
    // A move shifts the band by the step since the last point: grab (500,300) and mouse (510,296)
    // move it 10 right and 4 up, then the grab follows the mouse.
    s.Left += px - s.GrabX;
    s.Top += py - s.GrabY;
    s.GrabX = px;
    s.GrabY = py;
    DrawRubberBand(p, QPoint(s.Left, s.Top));
    return;
  }
  if (s.FirstMovePending) {
    s.GrabX = px;
    s.GrabY = py;
    s.FirstMovePending = false;
  }
  if (!s.Active) return;
  // Each edge is the form's own edge plus the mouse offset from the grab, clamped to keep the
  // minimum size: ft 100, GrabY 105, py 90 give Top 85, but with Bottom 400 and MinHeight 200 Top
  // stays at most 200.
  auto top = [&] { s.Top = std::min(py + ft - s.GrabY, s.Bottom - s.MinHeight); };
  auto left = [&] { s.Left = std::min(px + fl - s.GrabX, s.Right - s.MinWidth); };
  auto bottom = [&] { s.Bottom = std::max(py + ft + fh - s.GrabY, ft + s.MinHeight); };
  auto right = [&] { s.Right = std::max(px + fl + fw - s.GrabX, fl + s.MinWidth); };
  switch (s.SizingEdge) {
    case ws::HTTOP:
      top();
      break;
    case ws::HTTOPLEFT:
      top();
      left();
      break;
    case ws::HTLEFT:
      left();
      break;
    case ws::HTTOPRIGHT:
      top();
      right();
      break;
    case ws::HTBOTTOM:
      bottom();
      break;
    case ws::HTBOTTOMLEFT:
      bottom();
      left();
      break;
    case ws::HTRIGHT:
      right();
      break;
    // HTBOTTOMRIGHT and any other stored code, 0 included, size the bottom-right corner.
    default:
      bottom();
      right();
      break;
  }
  DrawRubberBand(p, QPoint(s.Left, s.Top));
}

void StopRubberBand(TkSkinProvider& p) {
  if (p.ResizeMode != TkResizeMode::rmBorder) return;
  RubberBandState& s = RubberBand();
  ws::ReleaseCapture();
  s.Active = false;
  HideOutline();
  QWidget* form = p.FormWidget();
  if (form) {
    if (s.Moving)
      form->move(s.Left, s.Top);
    else if (!s.FirstMovePending)
      form->setGeometry(s.Left, s.Top, s.Right - s.Left, s.Bottom - s.Top);
  }
  s.FirstMovePending = false;
  s.SizingEdge = 0;
}

namespace {
void SnapToEdge(int& pos, int edge, int buffer, int size) {
  // The far side pos+size snaps when strictly closer than the buffer: right 1920, size 800, buffer
  // 10 and pos 1115 give pos 1120; a distance of exactly 10 does not snap.
  if (std::abs(pos + size - edge) < buffer) pos = edge - size;
}
}  // namespace

void SnapToWorkArea(TkSkinProvider& p, ws::WINDOWPOS& pos) {
  const ws::Rect area = FormWorkArea(p);
  const int extra = p.BorderForm ? ExtBorderExtra(p) : 0;
  const int title = p.BorderForm ? ExtTitleExtra(p) : 0;
  // Right and bottom are snapped first, so when both sides are within reach the left and top snaps
  // win; the top uses the title extra instead of the border extra.
  SnapToEdge(pos.x, area.right, p.SnapBuffer, extra + pos.cx);
  SnapToEdge(pos.y, area.bottom, p.SnapBuffer, extra + pos.cy);
  SnapToEdge(pos.x, area.left, p.SnapBuffer, -extra);
  SnapToEdge(pos.y, area.top, p.SnapBuffer, -title);
}

}  // namespace kelmo::skinwnd
