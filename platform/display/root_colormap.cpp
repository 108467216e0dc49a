// The colormap watch on the application's windows.
#include "display/root_colormap.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace kelmo::display {
namespace {

constexpr const char* kWatchName = "kelmoRootColormapWatch";

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The window's screen, when the window has the root's visual and a
// colormap other than the screen's default one.
const xcb_screen_t* ScreenToShare(xcb_connection_t* c, xcb_window_t window) {
  // Both asked at once: one wait for the server.
  const auto attributesAsked = xcb_get_window_attributes(c, window);
  const auto geometryAsked = xcb_get_geometry(c, window);
  const Reply<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(c, attributesAsked, nullptr));
  const Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryAsked, nullptr));
  if (!attributes || !geometry) return nullptr;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    if (it.data->root != geometry->root) continue;
    return attributes->visual == it.data->root_visual &&
                   attributes->colormap != it.data->default_colormap
               ? it.data
               : nullptr;
  }
  return nullptr;
}

class RootColormapWatch : public QObject {
 public:
  RootColormapWatch(QGuiApplication& app, xcb_connection_t* connection)
      : QObject(&app), connection_(connection) {
    setObjectName(QLatin1String(kWatchName));
    app.installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Sent once the native window exists and before it is mapped.
    if (event->type() != QEvent::PlatformSurface ||
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() !=
            QPlatformSurfaceEvent::SurfaceCreated)
      return false;
    // Another program's window, made a QWindow, is left as it is.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || window->type() == Qt::ForeignWindow) return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (const xcb_screen_t* screen = ScreenToShare(connection_, id)) {
      const quint32 colormap = screen->default_colormap;
      // Ahead of the window's map request on the same connection.
      xcb_change_window_attributes(connection_, id, XCB_CW_COLORMAP, &colormap);
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
};

}  // namespace

void ShareRootColormap(QGuiApplication& app) {
  const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection() ||
      app.findChild<QObject*>(QLatin1String(kWatchName), Qt::FindDirectChildrenOnly))
    return;
  new RootColormapWatch(app, x11->connection());  // the application owns it
}

}  // namespace kelmo::display
