/*
 * Fills the skin manager's callback table with the window skinning's answers. These are the
 * handles of shown dialogs that auto-skin providers wrap, plus the menu hooking, syncing and
 * region setting, and the open-menu cleanup on closing down.
 */
#include "skinwnd/manager_window_procs.h"

#include "skin/skin_manager.h"
#include "skinwnd/auto_skin_hook.h"
#include "skinwnd/dialog_wnd.h"
#include "skinwnd/skinned_menus.h"

namespace kelmo::skinwnd {
namespace ws = winshim;

namespace {

std::vector<HWND> VisibleDialogWindows() {
  std::vector<HWND> out;
  for (const auto& p : AutoSkin().AutoProviders) {
    if (!p || !p->DialogWnd) continue;
    const HWND wnd = p->DialogWnd->WndHandle;
    if (QWidget* w = ws::WidgetOf(wnd); w && w->isVisible()) out.push_back(wnd);
  }
  return out;
}

// A null item looks up the menu's own entry. A region is set only when the lookup found a bitmap.
void SetMenuRegion(TkSkinableMenus& menus, QAction* item, HWND wnd) {
  TMenuInfo entry;
  const TkMenuItem menuItem{item, ws::WidgetOf(wnd)};
  FindMenuInfo(menus, item ? &menuItem : nullptr, 0, entry, wnd, 0);
  if (!entry.Bmp.isNull()) SetMenuRgn(menus, wnd, entry.Bmp);
}

}  // namespace

void ConnectManagerProcs(skin::TkAutoSkinProcs& procs) {
  procs.VisibleDialogs = VisibleDialogWindows;
  procs.HookPopupMenu = [](TkSkinableMenus& menus, QMenu* menu, bool on) {
    HookMenu(menus, menu, on);
  };
  procs.SyncMenus = [](TkSkinableMenus& menus) { SyncActive(menus); };
  procs.SetMenuRegion = SetMenuRegion;
  procs.ClosingDown = ClearOpenMenuList;
}

}  // namespace kelmo::skinwnd
