/*
 * Finds a QTabBar's two scroll buttons by their Qt object names and keeps a transparent child
 * window laid over both. The constructor subclasses each button's handle. After the button has
 * handled a mouse move, left press, left release or leave, the same message is sent again to the
 * overlay, with the point moved into the overlay's coordinates. Follow is meant to be called again
 * and again: it fits the overlay to both buttons, sets UDS_HORZ when they share a top edge, raises
 * it and shows it. When either button is missing or hidden, it hides the overlay. The destructor
 * removes the handlers of buttons that still exist.
 */
#include "skinwnd/tab_arrows.h"

#include <QTabBar>
#include <QToolButton>

#include "skinwnd/spin_wnd.h"
#include "winshim/window.h"

namespace kelmo::skinwnd {

namespace ws = kelmo::winshim;

namespace {

// Qt's names of a tab bar's scroll buttons.
constexpr const char* kScrollButtonNames[2] = {"ScrollLeftButton", "ScrollRightButton"};

// True only when both buttons exist and neither is hidden, so a lone visible button counts as no
// arrows.
bool BothShown(const std::array<QToolButton*, 2>& buttons) {
  return buttons[0] && buttons[1] && !buttons[0]->isHidden() && !buttons[1]->isHidden();
}

}  // namespace

std::array<QToolButton*, 2> ScrollButtonsOf(QTabBar* strip) {
  std::array<QToolButton*, 2> buttons{};
  // A null strip gives two null pointers, which BothShown reads as no arrows.
  if (!strip) return buttons;
  // Direct children only, so scroll buttons of a tab bar nested inside the strip are not picked
  // up.
  for (int i = 0; i < 2; ++i)
    buttons[std::size_t(i)] = strip->findChild<QToolButton*>(QLatin1String(kScrollButtonNames[i]),
                                                             Qt::FindDirectChildrenOnly);
  return buttons;
}

bool ShowsScrollArrows(QTabBar* strip) {
  return BothShown(ScrollButtonsOf(strip));
}

TabArrowsWindow::TabArrowsWindow(QTabBar* strip) : QWidget(strip), strip_(strip) {
  // Clicks pass through to the buttons beneath, so the strip scrolls with its own buttons; the
  // overlay only gets the copies forwarded below.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  ws::SetClassRole(this, QStringLiteral("msctls_updown32"));
  // Starts hidden until Follow finds both buttons shown.
  hide();
  for (QToolButton* button : ScrollButtonsOf(strip)) {
    if (!button) continue;
    // The button is held by QPointer, so a freed button fails the null check below instead of
    // being used.
    const int id =
        ws::Subclass(ws::HandleOf(button), [this, button = QPointer<QToolButton>(button)](
                                               ws::HWND, ws::Msg& m, const ws::NextHandler& next) {
          // The button handles the message first, so its own scrolling is unchanged by the
          // forwarding.
          next(m);
          if (m.msg != ws::WM_MOUSEMOVE && m.msg != ws::WM_LBUTTONDOWN &&
              m.msg != ws::WM_LBUTTONUP && m.msg != ws::WM_MOUSELEAVE)
            return;
          const ws::HWND self = ws::FindHandle(this);
          // Nothing is forwarded while the overlay has no handle or is hidden.
          if (!self || !button || isHidden()) return;
          // The point in this window's coordinates.
          const QPoint at = QPoint(ws::XOf(m.lParam), ws::YOf(m.lParam)) + button->pos() - pos();
          // Example: the overlay at (100,2) over buttons at (100,2) and (116,2); a press at (3,4)
          // on the second button arrives at (19,4).
          ws::SendMessage(self, m.msg, m.wParam, ws::MakeLParam(at.x(), at.y()));
        });
    // The id is kept so that the destructor can remove this very handler.
    forwarding_.emplace_back(button, id);
  }
}

TabArrowsWindow::~TabArrowsWindow() {
  // Buttons already freed have null QPointers and are skipped.
  for (const auto& [button, id] : forwarding_)
    if (button) ws::RemoveHandler(ws::FindHandle(button), id);
}

bool TabArrowsWindow::Follow() {
  // Looked up once: the strip's every paint asks.
  const std::array<QToolButton*, 2> buttons = ScrollButtonsOf(strip_);
  if (!BothShown(buttons)) {
    if (!isHidden()) hide();
    return false;
  }
  const auto [first, second] = buttons;
  // The union covers both arrows and any gap between them.
  const QRect place = first->geometry() | second->geometry();
  if (geometry() != place) setGeometry(place);
  // Side by side the arrows point left and right.
  const ws::HWND self = ws::HandleOf(this);
  // Equal top edges mean the buttons stand side by side; stacked buttons leave the up-down
  // vertical.
  const bool horizontal = first->geometry().top() == second->geometry().top();
  const std::uint32_t style = ws::GetWindowLong(self, ws::GWL_STYLE);
  const std::uint32_t wanted = horizontal ? style | UDS_HORZ : style & ~std::uint32_t(UDS_HORZ);
  // The style is written only on a change, since this runs on every paint.
  if (wanted != style) ws::SetWindowLong(self, ws::GWL_STYLE, wanted);
  // Qt stacks the last child on top, so raise is called only when another child has taken that
  // place.
  if (strip_->children().constLast() != this) raise();
  if (isHidden()) show();
  return true;
}

}  // namespace kelmo::skinwnd
