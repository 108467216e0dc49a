#include "skinwnd/frame_flags.h"

#include <QDialog>
#include <QWindow>

namespace kelmo::skinwnd {

void SetFrameFlags(QWidget* window, Qt::WindowFlags flags) {
  if (!window || window->windowFlags() == flags) return;
  QWindow* native = window->windowHandle();
  // Only the frame's hints change here, never the kind of window: the
  // window system takes them on the mapped window. Other windows are
  // shown anew as they always were (their hiding ends nothing).
  if (qobject_cast<QDialog*>(window) && window->isVisible() && native &&
      (window->windowFlags() & Qt::WindowType_Mask) == (flags & Qt::WindowType_Mask)) {
    window->overrideWindowFlags(flags);
    native->setFlags(flags);
    return;
  }
  window->setWindowFlags(flags);
}

}  // namespace kelmo::skinwnd
