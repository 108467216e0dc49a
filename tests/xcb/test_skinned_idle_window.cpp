// The skinned main window on a real X display, left alone once it is on
// the screen, paints nothing: neither a frame (WM_NCPAINT: its own, its
// controls') nor anything else of it, while nothing on it changes. A change
// (its caption) paints its frame again, and then it is idle again.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMap>

#include "skinned_program.h"
#include "winshim/hooks.h"

using namespace kelmo;
namespace ws = kelmo::winshim;

namespace {

// Counts the paints of the window and its controls: their frames'
// (WM_NCPAINT down their chains) and Qt's paint events, by the name of the
// widget painted, for the failure's message.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) {
    hook_ = ws::SetWindowsHookEx(
        ws::WH_CALLWNDPROC, [this](int code, ws::WPARAM w, ws::LPARAM l) -> ws::LRESULT {
          const auto* call = reinterpret_cast<const ws::CwpStruct*>(l);
          if (call->message == ws::WM_NCPAINT)
            if (QWidget* painted = ws::WidgetOf(call->hwnd); painted && Ours(painted))
              ++frames[Name(painted)];
          return ws::CallNextHookEx(hook_, code, w, l);
        });
    qApp->installEventFilter(this);
  }
  ~PaintCounter() override { ws::UnhookWindowsHookEx(hook_); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType() &&
        Ours(static_cast<QWidget*>(watched)))
      ++paints[Name(static_cast<QWidget*>(watched))];
    return false;
  }

  void Clear() { frames.clear(), paints.clear(); }
  static std::string Told(const QMap<QString, int>& counts) {
    QString told;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      told += QStringLiteral(" %1: %2").arg(it.key()).arg(it.value());
    return told.toStdString();
  }

  QMap<QString, int> frames, paints;

 private:
  bool Ours(const QWidget* w) const { return w == window_ || window_->isAncestorOf(w); }
  static QString Name(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
  }

  QWidget* window_;
  ws::HHOOK hook_ = 0;
};

// Runs the event loop for the time.
void Idle(int ms) {
  const QDeadlineTimer deadline(ms);
  while (!deadline.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

TEST(SkinnedIdleWindow, PaintsNothingUntilSomethingChanges) {
  test::SkinnedProgram program;
  program.ShowMain();
  TfmKelmo& w = program.Main();
  // What the showing left to paint is painted.
  Idle(1000);
  PaintCounter counter(&w);
  Idle(3000);
  EXPECT_TRUE(counter.frames.isEmpty()) << "frame paints:" << PaintCounter::Told(counter.frames);
  EXPECT_TRUE(counter.paints.isEmpty()) << "paints:" << PaintCounter::Told(counter.paints);
  // For review by eye.
  test::Xvfb()
      .Screen()
      .copy(w.frameGeometry())
      .save(QStringLiteral("skinned_idle_main_window.png"));

  // Its caption changes: its frame is painted again, then it is idle again.
  w.setWindowTitle(w.windowTitle() + QStringLiteral(" *"));
  EXPECT_TRUE(test::WaitUntil(
      [&] { return counter.frames.contains(QStringLiteral("kelmo::TfmKelmo fmKelmo")); }));
  test::ExpectScreenShows(&w, QStringLiteral("idle_main_window_retitled"));
  Idle(1000);
  counter.Clear();
  Idle(2000);
  EXPECT_TRUE(counter.frames.isEmpty()) << "frame paints:" << PaintCounter::Told(counter.frames);
  EXPECT_TRUE(counter.paints.isEmpty()) << "paints:" << PaintCounter::Told(counter.paints);
}
