// The scroll arrows of a tab strip as one up-down window. A QTabBar that
// cannot show all its tabs scrolls them with two tool buttons of its own,
// side by side (one over the other for tabs at a side), where the
// platform's tab control has one up-down child window ("msctls_updown32").
// TabArrowsWindow is that window for the skinning: a child of the strip laid
// over both buttons, horizontal (UDS_HORZ) when they stand side by side,
// which shows what its wrapper paints. The mouse goes through it to the
// buttons beneath, so the strip scrolls as Qt makes it; the buttons' mouse
// messages are passed on to it, so its wrapper sees the cursor and the left
// button as over a window of its own. Without a wrapper it shows nothing:
// its owner hides or frees it when the skin goes. GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <utility>
#include <vector>

class QTabBar;
class QToolButton;

namespace kelmo::skinwnd {

// The strip's two scroll buttons, left (upper) first; nullptr for a strip
// without them.
std::array<QToolButton*, 2> ScrollButtonsOf(QTabBar* strip);
// The strip shows its scroll buttons (it does not hold all its tabs).
bool ShowsScrollArrows(QTabBar* strip);

class TabArrowsWindow : public QWidget {
 public:
  explicit TabArrowsWindow(QTabBar* strip);
  ~TabArrowsWindow() override;

  // Lies over the strip's scroll buttons, above them, and is shown; hidden,
  // answering false, while the strip shows none.
  bool Follow();
  QTabBar* Strip() const { return strip_; }

 protected:
  // Its wrapper paints it.
  void paintEvent(QPaintEvent*) override {}

 private:
  QPointer<QTabBar> strip_;
  // The buttons and their handlers that pass the mouse on.
  std::vector<std::pair<QPointer<QWidget>, int>> forwarding_;
};

}  // namespace kelmo::skinwnd
