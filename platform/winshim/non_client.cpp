// The non-client margins of wrapped widgets, their frame pictures, the
// capture and the cursor.
#include "winshim/non_client.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "winshim/dc.h"
#include "winshim/scroll_info.h"

namespace kelmo::winshim {

namespace {

// A scroll bar of the given thickness whatever the style says.
class ThicknessStyle : public QProxyStyle {
 public:
  // Keeps the extent the chain asked for; the style is parented to the bar by TakeBar, so GiveBar
  // can find it again as a direct child.
  explicit ThicknessStyle(int thickness) : thickness_(thickness) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // Only the bar's extent is replaced; every other metric goes to QProxyStyle unchanged.
    if (metric == PM_ScrollBarExtent) return thickness_;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }

 private:
  int thickness_;
};

// Per-window state, created on demand by the table's operator[] in RecalcNonClient, GetWindowDC
// and SetOwnScrollBars, and erased by ResetNonClient and Forget.
struct NcData {
  // Unset until RecalcNonClient runs, so NonClientMargins falls back to OwnFrameMargins.
  std::optional<QMargins> margins;  // the chain's last answer
  QImage frame;                     // what the handlers painted over the window
  bool ownBars = false;
  // The area's mouse tracking before its bars were taken, restored when they are given back.
  bool trackedBefore = false;
  // -1 leaves a bar's style alone; compared in SetOwnScrollBars to skip a repeated call with the
  // same thicknesses.
  int horzThickness = -1, vertThickness = -1;
};

// Qt's bars of a window whose chain paints its own: they paint nothing,
// and their showing or hiding changes the frame.
class BarWatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

struct NcTable {
  std::unordered_map<HWND, NcData> data;
  BarWatcher watcher;
  HWND capture = 0;
  // Unset until NoteCursor or SetCursorPos; after that GetCursorPos no longer asks Qt.
  std::optional<QPoint> cursor;
};

NcTable& Nc() {
  static NcTable* table = new NcTable;  // lives to the end of the process
  return *table;
}

// Unlike the table's operator[], never adds an entry; nullptr when the window has none.
NcData* Find(HWND h) {
  auto it = Nc().data.find(h);
  return it == Nc().data.end() ? nullptr : &it->second;
}

// The bar and the container Qt lays it out in.
void ForBarWidgets(QScrollBar* bar, const std::function<void(QWidget*)>& f) {
  if (!bar) return;
  f(bar);
  // The parent is skipped when it is the scroll area itself, so the area never turns
  // mouse-transparent or gets this filter.
  if (QWidget* box = bar->parentWidget(); box && !qobject_cast<QAbstractScrollArea*>(box)) f(box);
}

HWND AreaOfBar(QObject* o) {
  // The nearest scroll area among the ancestors, 0 when there is none.
  for (QObject* p = o->parent(); p; p = p->parent())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) return FindHandle(area);
  return 0;
}

bool BarWatcher::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
      // Only the bars are silenced; their container still paints.
      return qobject_cast<QScrollBar*>(watched) != nullptr;  // the chain paints it
    case QEvent::Show:
    case QEvent::Hide:
      // A bar appearing or vanishing changes how much margin the chain wants, so the margins are
      // asked for again.
      if (const HWND h = AreaOfBar(watched); h && OwnsScrollBars(h)) RecalcNonClient(h);
      return false;
    default:
      return false;
  }
}

// Mouse events pass through the bar and its container to the area, where the chain handles them;
// any value or range change repaints the whole area because the chain draws the bars in its
// margin.
void TakeBar(QScrollBar* bar, QWidget* area, int thickness) {
  if (!bar) return;
  if (thickness >= 0) {
    auto* style = new ThicknessStyle(thickness);
    style->setParent(bar);  // freed with the bar, or when Qt's look returns
    bar->setStyle(style);
  }
  ForBarWidgets(bar, [&](QWidget* w) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    w->installEventFilter(&Nc().watcher);
  });
  QObject::connect(bar, &QAbstractSlider::valueChanged, area, [area] { area->update(); });
  QObject::connect(bar, &QAbstractSlider::rangeChanged, area, [area] { area->update(); });
}

void GiveBar(QScrollBar* bar, QWidget* area) {
  if (!bar) return;
  if (auto* style = bar->findChild<ThicknessStyle*>(QString(), Qt::FindDirectChildrenOnly)) {
    // The bar is put back on the application style before its own style is deleted.
    bar->setStyle(nullptr);
    delete style;
  }
  ForBarWidgets(bar, [](QWidget* w) {
    w->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    w->removeEventFilter(&Nc().watcher);
  });
  // Drops every connection from the bar to the area, which includes the two TakeBar made.
  QObject::disconnect(bar, nullptr, area, nullptr);
}

// The window's non-client space, in its own coordinates.
QRegion MarginOf(const QWidget& w, HWND hwnd) {
  // The ring outside the client rectangle, e.g. 100x50 with margins of 2 on each side: everything
  // but the inner 96x46; empty for zero margins.
  return QRegion(w.rect()) - QRegion(w.rect().marginsRemoved(NonClientMargins(hwnd)));
}

// The top of a stack of PaintScopes linked through outer_.
const detail::PaintScope*& InnermostPaint() {
  static const detail::PaintScope* innermost = nullptr;
  return innermost;
}

Rect ScreenRectOf(const QWidget& w) {
  const QPoint tl = w.mapToGlobal(QPoint(0, 0));
  // Right and bottom are exclusive: a 100x50 widget at global (10, 20) gives {10, 20, 110, 70}.
  return {tl.x(), tl.y(), tl.x() + w.width(), tl.y() + w.height()};
}

}  // namespace

QMargins OwnFrameMargins(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return {};
  // A QFrame is checked first; a line edit without a frame, and any other widget, has no margins.
  if (auto* frame = qobject_cast<QFrame*>(w)) {
    const int f = frame->frameWidth();
    return {f, f, f, f};
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w); edit && edit->hasFrame()) {
    const int f = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    return {f, f, f, f};
  }
  return {};
}

QMargins NonClientMargins(HWND hwnd) {
  if (NcData* d = Find(hwnd); d && d->margins) return *d->margins;
  return OwnFrameMargins(hwnd);
}

void RecalcNonClient(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return;
  // In the parent's client coordinates, as the platform proposes it.
  const Rect window = Rect::FromQRect(w->geometry());
  // All three rectangles start as the present one; the chain returns the client rectangle in
  // rgrc[0].
  NCCALCSIZE_PARAMS params;
  params.rgrc[0] = params.rgrc[1] = params.rgrc[2] = window;
  SendMessage(hwnd, WM_NCCALCSIZE, 1, LPARAM(&params));
  const Rect& c = params.rgrc[0];
  // Clamped at 0 per side: window {0, 0, 200, 100} answered with {2, 20, 198, 98} keeps margins
  // (2, 20, 2, 2).
  Nc().data[hwnd].margins =
      QMargins(std::max(0, c.left - window.left), std::max(0, c.top - window.top),
               std::max(0, window.right - c.right), std::max(0, window.bottom - c.bottom));
  w->update();
}

namespace {
HWND& Placing() {
  static HWND placing = 0;
  return placing;
}
}  // namespace

HWND detail::PlacingWindow() {
  return Placing();
}

bool SetWindowPos(HWND hwnd, int x, int y, int cx, int cy, unsigned flags) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return false;
  WINDOWPOS pos{hwnd, 0, x, y, cx, cy, flags};
  // Unchanged parts are filled in so WM_WINDOWPOSCHANGING handlers see a whole position.
  if (flags & SWP_NOMOVE) std::tie(pos.x, pos.y) = std::pair(w->x(), w->y());
  if (flags & SWP_NOSIZE) std::tie(pos.cx, pos.cy) = std::pair(w->width(), w->height());
  if (!(flags & SWP_NOSENDCHANGING)) SendMessage(hwnd, WM_WINDOWPOSCHANGING, 0, LPARAM(&pos));
  // A handler may have destroyed the window.
  if (!WidgetOf(hwnd)) return false;
  // A handler may have changed the flags, e.g. added SWP_NOSIZE.
  flags = pos.flags;
  // Saved and restored around the move and resize so nested calls report the right window.
  const HWND before = std::exchange(Placing(), hwnd);
  if (!(flags & SWP_NOMOVE)) w->move(pos.x, pos.y);
  if (!(flags & SWP_NOSIZE)) w->resize(pos.cx, pos.cy);
  Placing() = before;
  if (flags & SWP_FRAMECHANGED) {
    RecalcNonClient(hwnd);
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
  }
  return true;
}

std::unique_ptr<Dc> GetWindowDC(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return nullptr;
  NcData& d = Nc().data[hwnd];
  // A size change drops the old picture and starts a transparent one.
  if (d.frame.size() != w->size()) {
    d.frame = QImage(w->size(), QImage::Format_ARGB32);
    d.frame.fill(Qt::transparent);
  }
  // Inside the window's own paint the picture shows at the paint's end,
  // within what it paints; outside, at the window's next paint. (A paint
  // asking for the next one would paint without end.)
  if (const detail::PaintScope* paint = detail::PaintScope::Of(hwnd)) {
    // What the running paint covers shows when it ends through PaintFrame; only the rest of the
    // margin is scheduled.
    const QRegion left = MarginOf(*w, hwnd) - paint->Region();
    if (!left.isEmpty()) w->update(left);
  } else {
    w->update();
  }
  return std::make_unique<Dc>(d.frame);
}

void ReleaseDC(HWND, std::unique_ptr<Dc> dc) {
  // The window is not used; destroying the DC ends the drawing.
  dc.reset();
}

void ResetNonClient(HWND hwnd) {
  // The bars go back first, because SetOwnScrollBars reads the entry's saved tracking, which the
  // erase removes.
  if (OwnsScrollBars(hwnd)) SetOwnScrollBars(hwnd, false);
  Nc().data.erase(hwnd);
  if (QWidget* w = WidgetOf(hwnd)) w->update();
}

void SetOwnScrollBars(HWND hwnd, bool own, int horzThickness, int vertThickness) {
  // Anything but a scroll area is ignored.
  auto* area = qobject_cast<QAbstractScrollArea*>(WidgetOf(hwnd));
  if (!area) return;
  NcData& d = Nc().data[hwnd];
  QScrollBar* bars[] = {area->horizontalScrollBar(), area->verticalScrollBar()};
  if (own) {
    if (d.ownBars && d.horzThickness == horzThickness && d.vertThickness == vertThickness) return;
    d.horzThickness = horzThickness;
    d.vertThickness = vertThickness;
    if (d.ownBars) {
      // Only the thicknesses may change.
      GiveBar(bars[0], area);
      GiveBar(bars[1], area);
    } else {
      // Saved only on the first take, since a retake would record the tracking set below.
      d.trackedBefore = area->hasMouseTracking();
    }
    TakeBar(bars[0], area, horzThickness);
    TakeBar(bars[1], area, vertThickness);
    // The chain hears the mouse over its bars without a button down.
    area->setMouseTracking(true);
    d.ownBars = true;
  } else if (d.ownBars) {
    GiveBar(bars[0], area);
    GiveBar(bars[1], area);
    area->setMouseTracking(d.trackedBefore);
    d.ownBars = false;
  }
  // The area lays its bars out again at their new thickness.
  QEvent relayout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(area, &relayout);
  area->update();
}

bool OwnsScrollBars(HWND hwnd) {
  const NcData* d = Find(hwnd);
  return d && d->ownBars;
}

Rect GetWindowRect(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  return w ? ScreenRectOf(*w) : Rect{};
}

Rect GetClientRect(HWND hwnd) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return {};
  const QMargins m = NonClientMargins(hwnd);
  // E.g. 200x100 with margins (2, 20, 2, 2) gives {0, 0, 196, 78}.
  return {0, 0, std::max(0, w->width() - m.left() - m.right()),
          std::max(0, w->height() - m.top() - m.bottom())};
}

QPoint ScreenToClient(HWND hwnd, QPoint p) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return p;
  const QMargins m = NonClientMargins(hwnd);
  // The client origin sits at the margins' top-left: with margins left 2, top 20, widget point
  // (10, 30) becomes (8, 10). ClientToScreen below is the inverse.
  return w->mapFromGlobal(p) - QPoint(m.left(), m.top());
}

QPoint ClientToScreen(HWND hwnd, QPoint p) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return p;
  const QMargins m = NonClientMargins(hwnd);
  return w->mapToGlobal(p + QPoint(m.left(), m.top()));
}

HWND SetCapture(HWND hwnd) {
  const HWND before = Nc().capture;
  // A handle that is not a window clears the capture; the previous holder is returned either way.
  Nc().capture = IsWindow(hwnd) ? hwnd : 0;
  return before;
}

bool ReleaseCapture() {
  Nc().capture = 0;
  return true;
}

HWND GetCapture() {
  // A holder destroyed since is dropped.
  if (Nc().capture && !IsWindow(Nc().capture)) Nc().capture = 0;
  return Nc().capture;
}

QPoint GetCursorPos() {
  return Nc().cursor ? *Nc().cursor : QCursor::pos();
}

void SetCursorPos(QPoint p) {
  Nc().cursor = p;
}

namespace detail {

// Pushes this scope on the stack; the destructor pops it, so scopes must end in reverse order of
// their start.
PaintScope::PaintScope(HWND hwnd, const QRegion& region)
    : hwnd_(hwnd), region_(region), outer_(InnermostPaint()) {
  InnermostPaint() = this;
}

PaintScope::~PaintScope() {
  InnermostPaint() = outer_;
}

const PaintScope* PaintScope::Of(HWND hwnd) {
  // Innermost first, so a nested paint of the same window wins.
  for (const PaintScope* p = InnermostPaint(); p; p = p->outer_)
    if (p->hwnd_ == hwnd) return p;
  return nullptr;
}

void PaintFrame(HWND hwnd, QPainter& painter) {
  QWidget* w = WidgetOf(hwnd);
  if (!w) return;
  const QRegion before = MarginOf(*w, hwnd);
  const PaintScope* paint = PaintScope::Of(hwnd);
  const QRegion painted = paint ? paint->Region() : QRegion(w->rect());
  // Without margins WM_NCPAINT goes out only when the paint covers the whole window; with margins,
  // when it touches them.
  if (before.isEmpty() ? (QRegion(w->rect()) - painted).isEmpty() : painted.intersects(before))
    SendMessage(hwnd, WM_NCPAINT, 1, 0);
  // A WM_NCPAINT handler may have destroyed the window or recalculated its margins, hence the
  // second look and the fresh margin.
  NcData* d = WidgetOf(hwnd) ? Find(hwnd) : nullptr;
  // A picture of another size belongs to an earlier geometry and is not drawn.
  if (!d || d->frame.isNull() || d->frame.size() != w->size()) return;
  const QRegion margin = MarginOf(*w, hwnd);
  painter.save();
  painter.setClipRegion(margin);
  painter.drawImage(0, 0, d->frame);
  painter.restore();
}

void Forget(HWND hwnd) {
  Nc().data.erase(hwnd);
  // Also drops the capture the window held.
  if (Nc().capture == hwnd) Nc().capture = 0;
}

void DefaultCalcSize(HWND hwnd, Msg& msg) {
  if (!msg.lParam) return;
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(msg.lParam);
  const QMargins m = OwnFrameMargins(hwnd);
  Rect& r = params->rgrc[0];
  // E.g. a QFrame of width 1 turns {0, 0, 100, 50} into {1, 1, 99, 49}.
  r = {r.left + m.left(), r.top + m.top(), r.right - m.right(), r.bottom - m.bottom()};
  msg.result = 0;
}

void DefaultNcButtonDown(HWND hwnd, const Msg& msg) {
  QWidget* w = WidgetOf(hwnd);
  // Only top-level widgets with a native window can be moved or sized this way.
  QWindow* window = w && w->isWindow() ? w->windowHandle() : nullptr;
  if (!window) return;
  Qt::Edges edges;
  switch (int(msg.wParam)) {
    case HTCAPTION:
      window->startSystemMove();
      return;
    case HTLEFT:
      edges = Qt::LeftEdge;
      break;
    case HTRIGHT:
      edges = Qt::RightEdge;
      break;
    case HTTOP:
      edges = Qt::TopEdge;
      break;
    case HTBOTTOM:
      edges = Qt::BottomEdge;
      break;
    case HTTOPLEFT:
      edges = Qt::TopEdge | Qt::LeftEdge;
      break;
    case HTTOPRIGHT:
      edges = Qt::TopEdge | Qt::RightEdge;
      break;
    case HTBOTTOMLEFT:
      edges = Qt::BottomEdge | Qt::LeftEdge;
      break;
    case HTBOTTOMRIGHT:
      edges = Qt::BottomEdge | Qt::RightEdge;
      break;
    // Other codes, the client area and buttons among them, do nothing here.
    default:
      return;
  }
  window->startSystemResize(edges);
}

void NoteCursor(QPoint screen) {
  Nc().cursor = screen;
}

void NoteCursorNow() {
  Nc().cursor = QCursor::pos();
}

void DefaultArrange(HWND hwnd, const Msg& msg) {
  auto* area = qobject_cast<QMdiArea*>(WidgetOf(hwnd));
  if (!area) return;
  // Any message other than WM_MDITILE cascades; widgets that are not MDI areas are ignored.
  if (msg.msg == WM_MDITILE)
    area->tileSubWindows();
  else
    area->cascadeSubWindows();
}

}  // namespace detail

}  // namespace kelmo::winshim
