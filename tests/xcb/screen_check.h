// What the xcb tests compare: a window as the screen shows it (the X
// server's frame buffer) against the same widget painted into an image, and
// the pictures of the whole screen that tools take through the server
// against the screen.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "xvfb_server.h"

namespace kelmo::test {

// The share of the image's pixels that the screen shows alike at `at`.
inline double SameShare(const QImage& screen, QPoint at, const QImage& own) {
  if (own.isNull() || screen.isNull()) return 0;
  qint64 same = 0;
  for (int y = 0; y < own.height(); ++y)
    for (int x = 0; x < own.width(); ++x) {
      const QPoint s(at.x() + x, at.y() + y);
      same +=
          screen.rect().contains(s) && (screen.pixel(s) & 0xFFFFFF) == (own.pixel(x, y) & 0xFFFFFF);
    }
  return double(same) / (qint64(own.width()) * own.height());
}

// Runs the event loop until the condition holds (true) or the time is up
// (false): windows are mapped, exposed and painted when the server and a
// loaded machine get to it.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 30000) {
  QDeadlineTimer deadline(ms);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The screen, once it shows the window as the window paints itself (all
// but a few pixels alike); on failure the two pictures are left in the
// working folder for review.
inline QImage ExpectScreenShows(QWidget* window, const QString& name) {
  QImage screen, own;
  double share = 0;
  const bool shown = WaitUntil([&] {
    if (!window->isVisible()) return false;
    own = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    screen = Xvfb().Screen();
    share = SameShare(screen, window->geometry().topLeft(), own);
    return share >= 0.99;
  });
  EXPECT_TRUE(shown) << name.toStdString() << ": " << share * 100
                     << "% of the pixels on the screen as the window paints them";
  if (!shown) {
    own.save(QDir::current().filePath(name + QStringLiteral("_painted.png")));
    screen.copy(window->geometry())
        .save(QDir::current().filePath(name + QStringLiteral("_screen.png")));
  }
  return screen;
}

// The root window's image as another client of the server reads it (a
// screenshot or remote-desktop tool): GetImage on the root, in the server's
// order of pixels (as the frame buffer's). Null when the server refuses.
inline QImage RootImage() {
  const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
      xcb_connect(Xvfb().Display().c_str(), nullptr), xcb_disconnect);
  if (xcb_connection_has_error(connection.get())) return {};
  xcb_connection_t* c = connection.get();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const std::unique_ptr<xcb_get_image_reply_t, void (*)(void*)> reply(
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                        screen->width_in_pixels, screen->height_in_pixels, ~0u),
                          nullptr),
      std::free);
  const int width = screen->width_in_pixels, height = screen->height_in_pixels;
  if (!reply || reply->depth != 24 ||
      xcb_get_image_data_length(reply.get()) < qint64(width) * height * 4)
    return {};
  return QImage(xcb_get_image_data(reply.get()), width, height, width * 4, QImage::Format_RGB32)
      .copy();
}

// The picture `xwd -root` takes of the whole screen: it reads a display
// whose windows differ in visual or colormap from the root region by
// region, each through a window of its own. Null (and a failure) without
// the tool.
inline QImage XwdRootPicture() {
  QProcess xwd;
  xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
  const bool ran =
      xwd.waitForFinished(60000) && xwd.exitStatus() == QProcess::NormalExit && xwd.exitCode() == 0;
  EXPECT_TRUE(ran) << "xwd -root (x11-apps, which scripts/install-deps installs): "
                   << xwd.errorString().toStdString() << xwd.readAllStandardError().toStdString();
  return ran ? ImageOfXwd(xwd.readAllStandardOutput()) : QImage();
}

// Expects the picture of the whole screen to show the place (in screen
// coordinates) as the screen does (all but a few pixels alike); on failure
// both are left in the working folder for review.
inline void ExpectPictureShows(const QImage& picture, const QImage& screen, const QRect& place,
                               const QString& name) {
  const QImage shown = screen.copy(place);
  const double share = SameShare(picture, place.topLeft(), shown);
  EXPECT_GE(share, 0.99) << name.toStdString() << ": " << share * 100
                         << "% of the pixels in the picture as the screen shows them";
  if (share < 0.99) {
    picture.copy(place).save(QDir::current().filePath(name + QStringLiteral("_picture.png")));
    shown.save(QDir::current().filePath(name + QStringLiteral("_screen.png")));
  }
}

// The pixels of the band (in screen coordinates) that stand out from its
// ground, its commonest colour, by more than a third of the scale in some
// channel: the strokes of a text or a sign. A blank band, or a black one,
// has none.
inline int InkPixels(const QImage& screen, const QRect& band) {
  const QRect r = band & screen.rect();
  QMap<QRgb, int> counts;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[screen.pixel(x, y) & 0xFFFFFF];
  QRgb ground = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), ground = it.key();
  int ink = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    const QRgb c = it.key();
    const int apart =
        std::max({std::abs(qRed(c) - qRed(ground)), std::abs(qGreen(c) - qGreen(ground)),
                  std::abs(qBlue(c) - qBlue(ground))});
    if (apart > 85) ink += it.value();
  }
  return ink;
}

// A widget's rectangle in screen coordinates.
inline QRect OnScreen(const QWidget* widget, const QRect& rect) {
  return QRect(widget->mapToGlobal(rect.topLeft()), rect.size());
}

}  // namespace kelmo::test
