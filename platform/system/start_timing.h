// The end of a start as the later-start benchmark sees it: with
// KELMO_EXIT_WHEN_SHOWN set in its environment, a program prints, once its
// main window has been painted the first time, the monotonic clock's time of
// that moment and the processor time the process had used by then, and
// ends. The clock is the system's, so that the benchmark, which noted it
// when it started the program, has the whole start of the process.
#pragma once

class QObject;

namespace kelmo {

// Prints "shown <monotonic clock, ns> <processor time, ns>" on standard
// output and quits the message loop after the window's first paint, when the
// environment asks for it; does nothing otherwise. `window` is the main
// window's widget.
void ExitAfterFirstPaintWhenAsked(QObject& window);

}  // namespace kelmo
