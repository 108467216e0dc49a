// The editors library's own pictures, made by code for this program: the
// cursors it registers at start-up (named as the library names them,
// "CX_DRAGCOPYCURSOR" ... "CX_DRAGCURSOR" and "LEEDIT_MOUSEWHEEL") and the
// two auto-hide pin bitmaps ("CX_AUTOHIDEON", "CX_AUTOHIDEOFF").
#pragma once

#include <QCursor>
#include <QImage>
#include <QString>
#include <optional>

namespace kelmo::le {

// A 32 by 32 picture with alpha (transparent around the shape) and its hot
// spot; none for a name the library does not carry.
struct CursorPicture {
  QImage image;
  QPoint hotSpot;
};
std::optional<CursorPicture> LibraryCursorPicture(const QString& name);
// The cursor made from the picture; the arrow for a name the library does
// not carry.
QCursor LibraryCursor(const QString& name);

// A 16 by 16 picture with alpha: a pin stuck in (on) or laid down (off).
QImage AutoHidePicture(bool on);

}  // namespace kelmo::le
