// The client area's origin of a window whose skinned frame lies in its
// contents margins (a skinned form, a standard dialog). A layout keeps its
// children inside the margins; a child the window places itself (by
// setGeometry, outside every layout) is placed from the window's top-left
// corner, which the frame's caption and border now cover. ClientOrigin
// moves such children by the frame's left and top margins while the frame
// is there, children first polished later too, and moves them back when
// the frame goes, so every child keeps its place in the client area and
// the window comes back pixel for pixel. GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace kelmo::skinwnd {

class ClientOrigin : public QObject {
 public:
  explicit ClientOrigin(QWidget& window);

  // Puts the client area's origin at `origin` (the frame's left and top
  // margins) and moves the placed children with it; QPoint() gives them
  // their own places back.
  void MoveTo(QPoint origin);
  QPoint Origin() const { return origin_; }

  // A direct child that the window places itself: no window of its own and
  // in none of the window's layouts (nor its menu bar).
  static bool PlacedByWindow(const QWidget& window, const QWidget& child);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Moved(const QWidget* child) const;
  // Places a child the window places itself from the origin (once).
  void Adopt(QWidget* child);
  QPointer<QWidget> window_;
  QPoint origin_;
  std::vector<QPointer<QWidget>> moved_;  // the children placed from the origin
};

}  // namespace kelmo::skinwnd
