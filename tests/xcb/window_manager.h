// A window manager on the test's X server, for the tests that check a
// window with one as without: twm (scripts/packages' xcb list installs it),
// a small manager that reparents and decorates the windows, placing each
// where it asks to be (its own settings file, written here). It manages the
// screen once it holds the root window's redirection, which no other
// client can then take. It ends with the object (SIGTERM, then waits for
// it); the windows it managed stay on the server.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <memory>

#include "xvfb_server.h"

namespace kelmo::test {

class WindowManager {
 public:
  WindowManager() {
    // Windows go where they ask, or anywhere, never waiting for a click.
    const QString settings = files_.filePath(QStringLiteral("twmrc"));
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("RandomPlacement\nUsePPosition \"on\"\nNoGrabServer\n"
                   // The server's own font: the others may not be installed.
                   "TitleFont \"fixed\"\nResizeFont \"fixed\"\nMenuFont \"fixed\"\n"
                   "IconFont \"fixed\"\nIconManagerFont \"fixed\"\n") < 0) {
      error_ = "no settings file for twm";
      return;
    }
    file.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("twm"),
                   {QStringLiteral("-display"), QString::fromStdString(Xvfb().Display()),
                    QStringLiteral("-f"), settings});
    if (!process_.waitForStarted(30000)) {
      error_ =
          "twm (scripts/packages/xcb.list) did not start: " + process_.errorString().toStdString();
      return;
    }
    const QDeadlineTimer deadline(30000);
    while (!Announced()) {
      if (deadline.hasExpired() || process_.state() != QProcess::Running) {
        error_ = "the window manager did not take the screen";
        return;
      }
      QThread::msleep(20);
    }
    running_ = true;
  }
  ~WindowManager() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(10000)) process_.kill(), process_.waitForFinished(10000);
  }
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;

  bool Running() const { return running_ && process_.state() == QProcess::Running; }
  const std::string& Error() const { return error_; }

 private:
  // A client holds the root window's redirection: selecting it is refused.
  static bool Announced() {
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(Xvfb().Display().c_str(), nullptr), xcb_disconnect);
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    const std::unique_ptr<xcb_generic_error_t, void (*)(void*)> refused(
        xcb_request_check(
            c, xcb_change_window_attributes_checked(c, screen->root, XCB_CW_EVENT_MASK, &mask)),
        std::free);
    return refused != nullptr;
  }

  QTemporaryDir files_;
  QProcess process_;
  bool running_ = false;
  std::string error_;
};

}  // namespace kelmo::test
