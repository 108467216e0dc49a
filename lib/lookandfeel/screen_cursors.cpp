/*
 * Keeps cursors in a function-local static map keyed by number. Setting a number overwrites any
 * earlier cursor under it, and lookups never insert.
 */
#include "lookandfeel/screen_cursors.h"

#include <map>

namespace kelmo::le {
namespace {
std::map<int, QCursor>& Table() {
  static std::map<int, QCursor> table;
  return table;
}
}  // namespace

void SetScreenCursor(int id, const QCursor& cursor) {
  Table()[id] = cursor;
}

std::optional<QCursor> ScreenCursor(int id) {
  const auto it = Table().find(id);
  if (it == Table().end()) return std::nullopt;
  return it->second;
}

}  // namespace kelmo::le
