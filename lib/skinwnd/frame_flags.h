// The window flags of a top-level whose frame the skin takes over or gives
// back (a skinned form, a standard dialog). Qt hides a window whose flags
// change and shows it anew; a dialog running modally takes that hiding for
// its end and returns at once, unanswered. A dialog on the screen changes
// its flags in place instead: Qt's record of them and the window system's
// window both, with no hiding. GUI thread only.
#pragma once

#include <QWidget>

namespace kelmo::skinwnd {

// Sets the window's flags; a dialog on the screen stays on it (and in its
// modal loop), at its place and in its state.
void SetFrameFlags(QWidget* window, Qt::WindowFlags flags);

}  // namespace kelmo::skinwnd
