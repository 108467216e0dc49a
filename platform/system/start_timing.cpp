// The benchmark's end of a start: the main window's first paint.
#include "start_timing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace kelmo {
namespace {

long long Nanoseconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

class FirstPaint : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // Queued behind the paint, which draws the window and hands the
      // picture to the screen before the loop takes the next event.
      QTimer::singleShot(0, this, [] {
        std::printf("shown %lld %lld\n", Nanoseconds(CLOCK_MONOTONIC),
                    Nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
        std::fflush(stdout);
        QCoreApplication::quit();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};

}  // namespace

void ExitAfterFirstPaintWhenAsked(QObject& window) {
  if (qEnvironmentVariableIsEmpty("KELMO_EXIT_WHEN_SHOWN")) return;
  window.installEventFilter(new FirstPaint(&window));
}

}  // namespace kelmo
