// The screen's cursor table, as the framework keeps it: cursors by number,
// which controls take by the number they are given. The editors library
// registers its own there at start-up (2100 to 2113, 4101, and -2099 for
// the system's hand). GUI thread only.
#pragma once

#include <QCursor>
#include <optional>

namespace kelmo::le {

void SetScreenCursor(int id, const QCursor& cursor);
// The cursor of the number; none when nothing is registered under it.
std::optional<QCursor> ScreenCursor(int id);

// The library's cursor numbers.
enum : int {
  crHand = -2099,
  crDragCopy = 2100,
  crFullScroll,
  crHorScroll,
  crVerScroll,
  crUpScroll,
  crRightScroll,
  crDownScroll,
  crLeftScroll,
  crRemove,
  crVertSize,
  crHorzSize,
  crMultiDrag,
  crNoDrop,
  crDrag,
  crMouseWheel = 4101
};

}  // namespace kelmo::le
