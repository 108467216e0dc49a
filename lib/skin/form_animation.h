// The form-show animation: a form fades in over what the screen showed in
// its place, or, with an extended-border window, its whole frame picture
// fades in on a layered window that then hands over to the border window.
// The time value gives time / 8 intermediate frames 8 ms apart on the
// window layer's clock (none below 8). GUI thread only.
#pragma once

#include <QImage>
#include <QWidget>

namespace kelmo::skin {

// Shows the form by the animation; returns the number of fading pictures
// put on the animation's window (frames + 1; 0 without frames or when it
// could not start). Every way out clears FormAnimating, switches the form's
// drawing back on and redraws it. `screen` replaces the screen's picture
// of the form's place (tests).
int AnimShowForm(QWidget* form, int time, const QImage* screen = nullptr);

// Makes the picture of the screen under the form (when none is kept) and
// the output window over the form's place, shown without activation: a
// child of the form's parent just above the form, or a top-level window.
// False when either cannot be made.
bool CreateOutputWindow(QWidget* form, const QImage* screen = nullptr);

// While an animation runs: the form's picture being shown, the window it
// is shown in (the output window, or the layered one), and the screen's
// picture; nullptr otherwise.
const QImage* AnimBmp();
QWidget* AnimWindow();
const QImage* AnimScreenBmp();

}  // namespace kelmo::skin
