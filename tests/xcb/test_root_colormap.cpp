// The program's windows on a real X display take the screen's default
// colormap when they have the root's visual, also when Qt makes their
// native window anew; a translucent window, of a visual of its own, keeps
// the colormap made for it, and the server refuses nothing.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>

#include "display/root_colormap.h"
#include "qt_test_application.h"
#include "screen_check.h"

using namespace kelmo;

namespace {

struct Seen {
  xcb_visualid_t visual = 0;
  xcb_colormap_t colormap = 0;
};

xcb_connection_t* Connection() {
  return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

const xcb_screen_t& Screen() {
  return *xcb_setup_roots_iterator(xcb_get_setup(Connection())).data;
}

// The window's visual and colormap as the server holds them.
Seen SeenOf(QWidget& window) {
  xcb_connection_t* c = Connection();
  const std::unique_ptr<xcb_get_window_attributes_reply_t, void (*)(void*)> reply(
      xcb_get_window_attributes_reply(
          c, xcb_get_window_attributes(c, static_cast<xcb_window_t>(window.winId())), nullptr),
      std::free);
  return reply ? Seen{reply->visual, reply->colormap} : Seen{};
}

// The errors the server answers the program's requests with while it
// lives, as Qt's xcb platform reports them (among its debug messages).
class ServerErrors {
 public:
  ServerErrors() : before_(qInstallMessageHandler(Note)) {
    QLoggingCategory::setFilterRules(QStringLiteral("qt.qpa.xcb.debug=true"));
  }
  ~ServerErrors() {
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(before_);
  }
  ServerErrors(const ServerErrors&) = delete;
  ServerErrors& operator=(const ServerErrors&) = delete;

  // After a round trip and the events it brings: every error answered so
  // far has been reported.
  QStringList Answered() const {
    xcb_connection_t* c = Connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    test::WaitUntil([] { return false; }, 300);
    return Errors();
  }

 private:
  static QStringList& Errors() {
    static QStringList errors;
    return errors;
  }
  static void Note(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains(QLatin1String("XCB error"))) Errors().push_back(text);
  }
  QtMessageHandler before_;
};

void ShowMapped(QWidget& window) {
  window.show();
  ASSERT_TRUE(test::WaitUntil([&] { return window.windowHandle()->isExposed(); }));
}

}  // namespace

TEST(RootColormap, WindowsOfTheRootsVisualTakeTheDefaultColormap) {
  const ServerErrors errors;
  display::ShareRootColormap(*qApp);
  const xcb_screen_t& screen = Screen();

  QWidget plain;
  plain.setGeometry(40, 40, 200, 120);
  ShowMapped(plain);
  EXPECT_EQ(SeenOf(plain).visual, screen.root_visual);
  EXPECT_EQ(SeenOf(plain).colormap, screen.default_colormap);

  // A native window made anew gets it too.
  const WId first = plain.winId();
  plain.hide();
  plain.windowHandle()->destroy();
  ShowMapped(plain);
  ASSERT_NE(plain.winId(), first);
  EXPECT_EQ(SeenOf(plain).colormap, screen.default_colormap);

  QWidget translucent;
  translucent.setAttribute(Qt::WA_TranslucentBackground);
  translucent.setGeometry(300, 40, 200, 120);
  ShowMapped(translucent);
  const Seen seen = SeenOf(translucent);
  ASSERT_NE(seen.visual, screen.root_visual) << "no visual with alpha on this display";
  EXPECT_NE(seen.colormap, screen.default_colormap);
  EXPECT_NE(seen.colormap, 0u);
  const QStringList answered = errors.Answered();
  EXPECT_TRUE(answered.isEmpty()) << answered.join('\n').toStdString();
}
