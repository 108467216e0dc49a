/*
 * Draws the library's named cursors in code and hands them out either as a picture with its hot
 * spot or as a ready QCursor. A static table maps each name to a hot spot and a drawing function.
 * LibraryCursorPicture looks up the name, paints that function onto a fresh transparent 32 by 32
 * image, and pairs the image with the hot spot. LibraryCursor turns the result into a QCursor and
 * falls back to the arrow cursor for unknown names. The helpers leave pen and brush settings on
 * the painter, so later strokes in the same function inherit them. AutoHidePicture separately
 * draws the two 16 by 16 pin images.
 */
#include "lookandfeel/library_pictures.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <functional>
#include <map>

namespace kelmo::le {
namespace {

// Side of every cursor picture in pixels; all coordinates and hot spots below assume a 32 by 32
// grid.
constexpr int kSide = 32;
enum class Way { Up, Down, Left, Right };

// The pen and brush stay set on the painter after the call, so later lines in the same picture use
// this 1-pixel black pen, as the copy cursor's plus sign does after Page.
void Outlined(QPainter& p) {
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
}

// The plain pointer with its tip at (0, 0).
void Arrow(QPainter& p) {
  Outlined(p);
  p.drawPolygon(QPolygon({{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}}));
}

// A small triangle pointing the way, its tip `reach` from the centre.
void Triangle(QPainter& p, QPoint c, Way way, int reach) {
  // `w` is both the half-width of the base and the depth of the triangle. For example, Up at
  // centre (15, 15) with reach 13 gives a tip at (15, 2) and a base from (11, 6) to (19, 6).
  const int r = reach, w = 4;
  QPolygon t;
  switch (way) {
    case Way::Up:
      t = QPolygon({{c.x(), c.y() - r}, {c.x() - w, c.y() - r + w}, {c.x() + w, c.y() - r + w}});
      break;
    case Way::Down:
      t = QPolygon({{c.x(), c.y() + r}, {c.x() - w, c.y() + r - w}, {c.x() + w, c.y() + r - w}});
      break;
    case Way::Left:
      t = QPolygon({{c.x() - r, c.y()}, {c.x() - r + w, c.y() - w}, {c.x() - r + w, c.y() + w}});
      break;
    case Way::Right:
      t = QPolygon({{c.x() + r, c.y()}, {c.x() + r - w, c.y() - w}, {c.x() + r - w, c.y() + w}});
      break;
  }
  // The white outline keeps the black triangle visible against dark backgrounds; it also replaces
  // any pen the caller had set.
  p.setPen(QPen(Qt::white, 1));
  p.setBrush(Qt::black);
  p.drawPolygon(t);
}

// The scroll origin: a ring with a dot, and the ways the view can go.
void ScrollMark(QPainter& p, std::initializer_list<Way> ways) {
  // (15, 15) is the middle of the 32-pixel grid and matches the hot spot the scroll cursors use.
  const QPoint c(15, 15);
  Outlined(p);
  p.drawEllipse(c, 4, 4);
  p.setBrush(Qt::black);
  p.drawEllipse(c, 1, 1);
  for (Way w : ways) Triangle(p, c, w, 13);
}

void Page(QPainter& p, QRect r) {
  Outlined(p);
  p.drawRect(r);
}

// A splitter's two lines with the ways it moves.
void SizeMark(QPainter& p, bool vertical) {
  const QPoint c(15, 15);
  // The lines are drawn first because Triangle sets its own white pen and black brush and would
  // otherwise change how they are stroked.
  p.setPen(QPen(Qt::black, 2));
  if (vertical) {
    p.drawLine(6, 14, 24, 14);
    p.drawLine(6, 17, 24, 17);
    Triangle(p, c, Way::Up, 12);
    Triangle(p, c, Way::Down, 12);
  } else {
    p.drawLine(14, 6, 14, 24);
    p.drawLine(17, 6, 17, 24);
    Triangle(p, c, Way::Left, 12);
    Triangle(p, c, Way::Right, 12);
  }
}

struct Shape {
  QPoint hotSpot;
  std::function<void(QPainter&)> draw;
};

const std::map<QString, Shape>& Shapes() {
  // Function-local static, so the table is built once, on the first lookup.
  static const std::map<QString, Shape> shapes = {
      {"CX_DRAGCOPYCURSOR",
       {{0, 0},
        [](QPainter& p) {
          // Pictures built on Arrow use hot spot (0, 0), which is the arrow's tip.
          Arrow(p);
          Page(p, {12, 16, 10, 10});
          p.drawLine(17, 18, 17, 24);
          p.drawLine(14, 21, 20, 21);
        }}},
      {"CX_FULLSCROLLCURSOR",
       {{15, 15},
        [](QPainter& p) {
          // Centred pictures use hot spot (15, 15), the same point ScrollMark draws around.
          ScrollMark(p, {Way::Up, Way::Down, Way::Left, Way::Right});
        }}},
      {"CX_HORSCROLLCURSOR",
       {{15, 15},
        [](QPainter& p) {
          ScrollMark(p, {Way::Left, Way::Right});
        }}},
      {"CX_VERSCROLLCURSOR",
       {{15, 15},
        [](QPainter& p) {
          ScrollMark(p, {Way::Up, Way::Down});
        }}},
      {"CX_UPSCROLLCURSOR", {{15, 15}, [](QPainter& p) { ScrollMark(p, {Way::Up}); }}},
      {"CX_RIGHTSCROLLCURSOR", {{15, 15}, [](QPainter& p) { ScrollMark(p, {Way::Right}); }}},
      {"CX_DOWNSCROLLCURSOR", {{15, 15}, [](QPainter& p) { ScrollMark(p, {Way::Down}); }}},
      {"CX_LEFTSCROLLCURSOR", {{15, 15}, [](QPainter& p) { ScrollMark(p, {Way::Left}); }}},
      {"CX_REMOVECURSOR",
       {{0, 0},
        [](QPainter& p) {
          Arrow(p);
          p.setPen(QPen(Qt::black, 3));
          p.drawLine(14, 16, 22, 24);
          p.drawLine(22, 16, 14, 24);
        }}},
      {"CX_VERTSIZECURSOR", {{15, 15}, [](QPainter& p) { SizeMark(p, true); }}},
      {"CX_HORZSIZECURSOR", {{15, 15}, [](QPainter& p) { SizeMark(p, false); }}},
      {"CX_MULTIDRAGCURSOR",
       {{0, 0},
        [](QPainter& p) {
          Arrow(p);
          // The second page is drawn after the first and overlaps it down and to the left, so it
          // appears in front.
          Page(p, {16, 14, 9, 11});
          Page(p, {13, 17, 9, 11});
        }}},
      {"CX_NODROPCURSOR",
       {{15, 15},
        [](QPainter& p) {
          p.setPen(QPen(Qt::black, 3));
          // With no brush the circle stays hollow, so only the ring and the slash are visible.
          p.setBrush(Qt::NoBrush);
          p.drawEllipse(QPoint(15, 15), 9, 9);
          p.drawLine(9, 9, 21, 21);
        }}},
      {"CX_DRAGCURSOR",
       {{0, 0},
        [](QPainter& p) {
          Arrow(p);
          Page(p, {12, 16, 10, 10});
        }}},
      {"LEEDIT_MOUSEWHEEL",
       {{15, 15},
        [](QPainter& p) {
          Outlined(p);
          p.drawRoundedRect(QRect(10, 6, 11, 19), 5, 5);
          p.drawLine(15, 6, 15, 12);
          // Reach 15 from (15, 15) puts the tips at y = 0 and y = 30, at the edges of the grid.
          Triangle(p, {15, 15}, Way::Up, 15);
          Triangle(p, {15, 15}, Way::Down, 15);
        }}},
  };
  return shapes;
}

}  // namespace

std::optional<CursorPicture> LibraryCursorPicture(const QString& name) {
  const auto it = Shapes().find(name);
  // Unknown names give no picture; LibraryCursor turns that into the arrow cursor.
  if (it == Shapes().end()) return std::nullopt;
  QImage image(kSide, kSide, QImage::Format_ARGB32);
  // Starting fully transparent leaves everything outside the drawn shape clear in the cursor.
  image.fill(Qt::transparent);
  {
    // The painter lives in an inner scope, so painting has ended before the image is copied into
    // the result.
    QPainter p(&image);
    it->second.draw(p);
  }
  return CursorPicture{image, it->second.hotSpot};
}

QCursor LibraryCursor(const QString& name) {
  const auto picture = LibraryCursorPicture(name);
  if (!picture) return QCursor(Qt::ArrowCursor);
  // The hot spot is passed as separate x and y pixel offsets within the 32 by 32 pixmap.
  return QCursor(QPixmap::fromImage(picture->image), picture->hotSpot.x(), picture->hotSpot.y());
}

QImage AutoHidePicture(bool on) {
  // Same transparent ARGB setup as the cursors, but at 16 by 16.
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  if (on) {
    // Stuck in: the pin seen from the side, its needle down.
    p.drawRect(5, 2, 5, 6);
    p.drawLine(3, 8, 12, 8);
    p.drawLine(7, 9, 7, 14);
  } else {
    // Laid down: the needle to the left.
    p.drawRect(8, 5, 6, 5);
    p.drawLine(8, 3, 8, 12);
    p.drawLine(2, 7, 7, 7);
  }
  return image;
}

}  // namespace kelmo::le
