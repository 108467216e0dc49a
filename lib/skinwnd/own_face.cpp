/*
 * Keeps a stack of windows whose own face is being rendered, so a wrapper asked to paint during
 * that render passes the message on instead of painting again.
 */
#include "skinwnd/own_face.h"

#include <algorithm>
#include <vector>

#include "winshim/dc.h"

namespace kelmo::skinwnd {

namespace ws = kelmo::winshim;

namespace {

std::vector<ws::HWND>& Rendering() {
  static std::vector<ws::HWND> windows;
  return windows;
}

}  // namespace

void PaintOwnFace(ws::HWND wnd, ws::Dc& dc) {
  // A window already on the stack is skipped, which stops nested rendering of the same window.
  if (!ws::IsWindow(wnd) || PaintingOwnFace(wnd)) return;
  Rendering().push_back(wnd);
  ws::PaintWindowFace(wnd, dc);
  Rendering().pop_back();
}

bool PaintingOwnFace(ws::HWND wnd) {
  const auto& r = Rendering();
  return std::find(r.begin(), r.end(), wnd) != r.end();
}

bool IsOwnFacePaint(ws::HWND wnd, const ws::Msg& msg) {
  return (msg.msg == ws::WM_PAINT || msg.msg == ws::WM_ERASEBKGND) && PaintingOwnFace(wnd);
}

}  // namespace kelmo::skinwnd
