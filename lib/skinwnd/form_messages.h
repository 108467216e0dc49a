// The window messages a form provider handles beyond those of the window
// layer: the platform's numbers for sizing, menus and icons, and the
// framework's notices to a form.
#pragma once

#include <cstdint>

#include "skinwnd/control_messages.h"
#include "winshim/messages.h"

namespace kelmo::skinwnd {

enum : unsigned {
  WM_SETTINGCHANGE = 0x001A,
  WM_CHILDACTIVATE = 0x0022,
  WM_GETMINMAXINFO = 0x0024,
  WM_MEASUREITEM = 0x002C,
  WM_NOTIFY = 0x004E,
  WM_NCCREATE = 0x0081,
  WM_SETICON = 0x0080,
  WM_INITMENUPOPUP = 0x0117,
  WM_ENTERIDLE = 0x0121,
  WM_ENTERMENULOOP = 0x0211,
  WM_EXITMENULOOP = 0x0212,
  WM_SIZING = 0x0214,
  WM_MDIDESTROY = 0x0221,
  WM_MDIACTIVATE = 0x0222,
  WM_EXITSIZEMOVE = 0x0232,
  WM_SYSMENUKEY = 0x0313,
  // The framework's notices and requests to a form.
  CM_FORMMENUCHANGED = 0xB015,
  CM_FORMCONTROLCHANGE = 0xB02C,
  CM_FORMRECREATEWND = 0xB033,
  CM_FORMFLOAT = 0xB03A,
  CM_FORMINVALIDATE = 0xB034,
  CM_FORMCONTROLLISTCHANGING = 0xB04C,
  // The own-region query: a party that owns the window region answers 0x41A2.
  CM_OWNREGIONQUERY = 0xBC4D,
};

// WM_NOTIFY's record; a tab control's page change is TCN_SELCHANGE.
struct NMHDR {
  winshim::HWND hwndFrom = 0;
  std::uintptr_t idFrom = 0;
  int code = 0;
};
inline constexpr int TCN_SELCHANGE = -551;

// WM_MEASUREITEM's record: a menu item (CtlType 1) names its action in
// itemData.
inline constexpr unsigned ODT_MENU = 1;
struct MEASUREITEMSTRUCT {
  unsigned CtlType = 0;
  unsigned CtlID = 0;
  unsigned itemID = 0;
  unsigned itemWidth = 0;
  unsigned itemHeight = 0;
  std::uintptr_t itemData = 0;
};

}  // namespace kelmo::skinwnd
