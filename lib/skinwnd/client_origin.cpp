// Children a window places itself, kept in its client area.
#include "skinwnd/client_origin.h"

#include <QChildEvent>
#include <QEvent>
#include <QLayout>
#include <algorithm>

namespace kelmo::skinwnd {
namespace {

bool InLayout(const QLayout* layout, const QWidget& child) {
  if (!layout) return false;
  if (layout->menuBar() == &child) return true;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == &child || InLayout(item->layout(), child)) return true;
  }
  return false;
}

}  // namespace

ClientOrigin::ClientOrigin(QWidget& window) : window_(&window) {
  // A child polished while the frame is there was placed in the client area.
  window.installEventFilter(this);
}

bool ClientOrigin::PlacedByWindow(const QWidget& window, const QWidget& child) {
  return child.parentWidget() == &window && !child.isWindow() && !InLayout(window.layout(), child);
}

bool ClientOrigin::Moved(const QWidget* child) const {
  return std::find(moved_.begin(), moved_.end(), child) != moved_.end();
}

void ClientOrigin::MoveTo(QPoint origin) {
  if (!window_) return;
  const QPoint by = origin - origin_;
  origin_ = origin;
  // Those moved before follow the origin; a child that a layout took over
  // since is the layout's.
  std::vector<QPointer<QWidget>> moved;
  for (const QPointer<QWidget>& child : moved_)
    if (child && PlacedByWindow(*window_, *child)) {
      child->move(child->pos() + by);
      if (!origin_.isNull()) moved.push_back(child);
    }
  moved_ = std::move(moved);
  for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) Adopt(child);
}

void ClientOrigin::Adopt(QWidget* child) {
  if (origin_.isNull() || !child || Moved(child) || !PlacedByWindow(*window_, *child)) return;
  child->move(child->pos() + origin_);
  moved_.emplace_back(child);
}

bool ClientOrigin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::ChildPolished) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child && child->isWidgetType()) Adopt(static_cast<QWidget*>(child));
  }
  return false;
}

}  // namespace kelmo::skinwnd
