// The windows a form provider lays over a skinned form for a moment: the
// cover that keeps the frame's picture on the screen while the form's
// previous procedure changes what the frame shows (a new caption, an
// activation), and the MDI icon window over an MDI parent's child buttons
// while a menu loop runs. Both are frameless top-levels that take no
// activation and carry the library's tag -98, so no skinning touches them.
#pragma once

#include "skinwnd/form_provider.h"

namespace kelmo::skinwnd {

// Shows the provider's cover over the form's top strip, or over the whole
// form; nothing while the provider draws no frame, a show animation runs
// or the form's (or its MDI parent's) drawing is switched off.
void ShowCoverForm(TkSkinProvider& p, bool wholeForm);
// Takes the cover away (the frame shows again as painted next).
void HideCoverForm(TkSkinProvider& p);

// The process's MDI icon window, nullptr when none is shown.
QWidget* MdiIconsForm();
// Shows it over the form's MDI child buttons (made once for the process).
void ShowMdiIconsForm(TkSkinProvider& p);
void FreeMdiIconsForm();

}  // namespace kelmo::skinwnd
