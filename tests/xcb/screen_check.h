// What the xcb tests compare: a window as the screen shows it (the X
// server's frame buffer) against the same widget painted into an image.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <functional>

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

}  // namespace kelmo::test
