// The skinned form's messages about its window's life (creation,
// activation, showing, visibility), its caption text, its menus and menu
// loop, its MDI children, the screen snap of its moves and the controls
// put on it.
#pragma once

#include "skinwnd/form_provider.h"
#include "winshim/messages.h"

namespace kelmo::skinwnd {

// The lParam of WM_SHOWWINDOW for a window hidden with its owner.
inline constexpr winshim::LPARAM kSwParentClosing = 1;

// True when the message is one of these (it has been handled).
bool HandleFormWindowMessage(TkSkinProvider& p, winshim::Msg& msg,
                             const winshim::NextHandler& next);

}  // namespace kelmo::skinwnd
