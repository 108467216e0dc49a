// The skinned form's messages about its window's life, its caption, its
// menus, its MDI children and the controls it gains: what keeps the
// provider's frame, adapter and satellites in step with them.
#include "skinwnd/form_window_messages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "skin/control_utils.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/system_helpers.h"
#include "skinwnd/auto_skin_hook.h"
#include "skinwnd/dialog_wnd.h"
#include "skinwnd/form_cover.h"
#include "skinwnd/form_frame_painting.h"
#include "skinwnd/form_messages.h"
#include "skinwnd/form_sizing.h"
#include "skinwnd/menu_module.h"
#include "skinwnd/scroll_wnd.h"
#include "skinwnd/skinned_menus.h"
#include "winshim/non_client.h"
#include "winshim/system_menu.h"

namespace kelmo::skinwnd {
namespace ws = winshim;
using skin::TkSkinManager;

namespace {

// Any caller that touches the MDI parent goes through this. A null result means there is no parent
// to update: either the unit has none, the parent is this provider itself, it is being destroyed,
// or it has lost its form.
TkSkinProvider* LiveParentProvider(const TkSkinProvider& p) {
  TkSkinProvider* parent = ProviderState().MdiParentProvider;
  return parent && parent != &p && !parent->Destroying && parent->FormWidget() ? parent : nullptr;
}

// Yields null both when the widget has no MDI area and when the area has no active sub-window.
QMdiSubWindow* ActiveChildOf(const QWidget* mdiParent) {
  QMdiArea* area = MdiClientOf(mdiParent);
  return area ? area->activeSubWindow() : nullptr;
}

// Consulted only at WM_CREATE, to record whether a new MDI child appears while the parent's active
// child is maximized.
bool ParentHasMaximizedChild(const TkSkinProvider& p) {
  QMdiSubWindow* active = ActiveChildOf(MdiParentFormOf(p.FormWidget()));
  return active && active->isMaximized();
}

// Rescans the form's controls after a tab page changes. An adapter adds all its items; a form
// without one is prepared instead.
void ScanChildren(TkSkinProvider& p) {
  if (p.Adapter)
    p.Adapter->AddAllItems();
  else
    p.PrepareForm();
}

skin::TkSkinManagerComponent* ProviderComponent(TkSkinProvider& p) {
  TkSkinManager* m = p.ProviderManager();
  return m ? m->Component : nullptr;
}

// The caption's new text: the system would draw its own caption, which the
// cover keeps off the screen; the frame is painted anew once it goes.
void CaptionChanged(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  skin::TkCommonData& link = *p.SkinData();
  // While the form is not showing, or the provider does not draw the non-client area, the text
  // change passes straight on with no cover and no repaint.
  if (!p.Showing() || !p.DrawNonClientArea()) {
    next(msg);
    return;
  }
  // A zoomed MDI child's caption lives in its parent's frame, so the parent is the one covered
  // while the system sets the text. It is then marked stale and sent WM_NCPAINT so its frame is
  // rebuilt.
  if (TkSkinProvider* parent = LiveParentProvider(p); parent && p.IsMdiChild() && p.IsZoomed()) {
    parent->SkinData()->BGChanged = true;
    ShowCoverForm(*parent, false);
    next(msg);
    HideCoverForm(*parent);
    ws::SendMessage(parent->FormHandle(), ws::WM_NCPAINT, 0, 0);
  } else if (skin::CompositionEnabled()) {
    next(msg);
    PaintFrameNow(p);
  } else {
    // BGChanged makes the WM_NCPAINT sent after the cover goes rebuild the frame, rather than
    // reuse a cache that still shows the old text.
    link.BGChanged = true;
    ShowCoverForm(p, false);
    next(msg);
    HideCoverForm(p);
    ws::SendMessage(p.FormHandle(), ws::WM_NCPAINT, 0, 0);
  }
  // The extended border form is refreshed on every branch except the early return above.
  if (p.BorderForm) p.BorderForm->UpdateExBorder(true, 255);
}

void Activated(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  next(msg);
  if (!p.Showing()) return;
  if (!p.ScrollWnd && p.DrawNonClientArea()) p.UpdateFormScrolls();
  // The menu row count is reset to -1 on activation, as the other handlers do whenever the menu
  // line may have changed.
  p.MenuRows = -1;
  if (p.IsMdiChild()) {
    // The other children's frames show the change of the active one.
    if (QWidget* parentForm = MdiParentFormOf(p.FormWidget())) {
      // The form itself is skipped, and hidden siblings receive nothing.
      for (QWidget* child : MdiChildrenOf(parentForm))
        if (child != p.FormWidget() && child->isVisible())
          ws::SendMessage(ws::HandleOf(child), ws::WM_NCPAINT, 0, 0);
    }
    if (TkSkinProvider* parent = LiveParentProvider(p)) parent->SkinData()->BGChanged = true;
  }
  // Whether the form's menus are hooked follows the current skinned state on each activation.
  p.HookFormMenus(p.SkinData()->Skinned());
  if (p.SystemMenu) p.SystemMenu->UpdateItems();
  if (p.BorderStyle() == TFormBorderStyle::bsNone) skin::RecheckHotChildren(p.FormWidget());
}

void ShowWindow(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  QWidget* form = p.FormWidget();
  if (!p.IsMdiChild() && form) {
    // A wParam of 1 means the window is being shown. Under composition the whole window is redrawn
    // before the show, except during an animation or for a layered window.
    if (msg.wParam == 1 && skin::CompositionEnabled() && !p.InAnimation &&
        !(ws::GetWindowLong(p.FormHandle(), ws::GWL_EXSTYLE) & ws::WS_EX_LAYERED))
      skin::RedrawWindowWhole(p.FormHandle());
    // Hidden with its owner: the state to come back in.
    if (msg.lParam == kSwParentClosing) p.ShowState = p.IsIconic() ? 2 : p.IsZoomed() ? 3 : 1;
  }
  next(msg);
  if (TkSkinProvider* parent = LiveParentProvider(p); parent && p.IsMdiChild() && p.IsZoomed())
    parent->InvalidateNonClient();
  // Each MDI child that answers scIsSkinned with 0 is skinned here, after the parent has been
  // shown.
  if (p.IsMdiParent())
    for (QWidget* child : MdiChildrenOf(form))
      if (skin::SendSkinCommand(ws::HandleOf(child), skin::scIsSkinned, 0) == 0)
        AutoSkinWindow(ws::HandleOf(child));
}

void ParentNotify(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  const unsigned event = unsigned(ws::LoWord(msg.wParam));
  // While loading, or for child events other than creation and destruction, the message passes on
  // with nothing more done.
  if (p.Loading || (event != ws::WM_CREATE && event != ws::WM_DESTROY)) {
    next(msg);
    return;
  }
  next(msg);
  // Only a created child triggers a rescan by the adapter. Both events broadcast the container
  // flag to the form's controls and make the scroll wrapper reread its scroll info.
  if (event == ws::WM_CREATE && p.Adapter) p.Adapter->AddAllItems();
  if (QWidget* form = p.FormWidget())
    skin::BroadcastToControls(form, skin::SkinMessage(skin::scContainerFlag, 1));
  if (p.DrawNonClientArea() && p.ScrollWnd) p.ScrollWnd->RereadScrollInfo(true);
}

void MenuLoop(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  if (msg.msg == WM_ENTERMENULOOP) {
    // The system's menu loop would paint the MDI child's buttons of its own
    // in the menu line: the icon window covers them meanwhile.
    QMdiSubWindow* active = ActiveChildOf(p.FormWidget());
    // RgnLocked keeps the icons form from being shown a second time within the same menu loop.
    if (p.IsMdiParent() && active && active->isMaximized() && !p.RgnLocked) {
      p.RgnLocked = true;
      ShowMdiIconsForm(p);
    }
  } else {
    // On leaving the loop the lock is cleared and the icons form is freed, whether or not one was
    // shown.
    p.RgnLocked = false;
    FreeMdiIconsForm();
  }
  next(msg);
}

void MdiActivation(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  next(msg);
  TkSkinProvider* parent = LiveParentProvider(p);
  // Nothing more is done for a form that is not an MDI child, for a zoomed child, or when there is
  // no live parent.
  if (!p.IsMdiChild() || p.IsZoomed() || !parent) return;
  p.MenuRefreshed = false;
  // The parent rebuilds its frame and menu line on the WM_NCPAINT sent below, and this child is
  // recorded as the unit's maximized-child provider.
  parent->RebuildFrame = true;
  parent->SkinData()->BGChanged = true;
  parent->MenuRows = -1;
  ws::SendMessage(parent->FormHandle(), ws::WM_NCPAINT, 0, 0);
  ProviderState().MaxChildProvider = &p;
}

void SizeMoveEnded(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  next(msg);
  // Only forms with a border form go on to notify the auto-skinned dialogs.
  if (!p.BorderForm) return;
  // The skinned dialogs' shadows follow their owner.
  for (const auto& provider : AutoSkin().AutoProviders)
    if (provider && provider->DialogWnd && !provider->DialogWnd->Released)
      skin::SendSkinCommand(provider->DialogWnd->WndHandle, skin::scFormActivated, 0);
  // A modal form also refreshes its own border form.
  if (p.FormWidget() && p.FormWidget()->isModal()) p.BorderForm->UpdateExBorder(false, 255);
}

// A control put on the form: the adapter offers it a wrapper, and it and
// its children hear of their container.
void ControlAdded(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  next(msg);
  // The wParam of the form-control-change message carries the added control's pointer.
  auto* control = reinterpret_cast<QWidget*>(msg.wParam);
  if (!control) return;
  if (p.Adapter) p.Adapter->AddNewItem(control);
  skin::BroadcastToControls(control, skin::SkinMessage(skin::scContainerFlag, 1));
  // The message's result becomes the control's own answer to scContainerFlag.
  msg.result = skin::SendSkinCommand(ws::HandleOf(control), skin::scContainerFlag, 1);
}

void MeasureItem(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(msg.lParam);
  QMenuBar* bar = p.MainMenu();
  skin::TkSkinManagerComponent* c = ProviderComponent(p);
  // Only top-level forms with a main menu bar, a manager component and an owner-drawn menu item
  // are handled here.
  if (!p.IsMdiChild() && bar && c && item && item->CtlType == ODT_MENU) {
    auto* action = reinterpret_cast<QAction*>(item->itemData);
    // Actions from other menus are not hooked here. Hooking happens before next so that the
    // measurement sees the skinned item.
    if (bar->actions().contains(action))
      HookSingleItem(SkinableMenusOf(*c), TkMenuItem{action, bar}, true);
  }
  next(msg);
}

}  // namespace

// Returns true for each message listed here and false from the default case, so the caller passes
// the remaining messages on itself.
bool HandleFormWindowMessage(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  skin::TkCommonData& link = *p.SkinData();
  switch (msg.msg) {
    case ws::WM_CREATE: {
      p.CaptionCopy = QImage();
      ProviderUnitState& unit = ProviderState();
      // An MDI child created before its parent has a provider skins the parent window first.
      if (p.IsMdiChild() && !unit.MdiParentProvider)
        if (QWidget* parentForm = MdiParentFormOf(p.FormWidget()))
          AutoSkinWindow(ws::HandleOf(parentForm));
      unit.MaxChildCreating = p.IsMdiChild() && ParentHasMaximizedChild(p);
      next(msg);
      // Initialization runs after the platform's creation, and only for forms that are not MDI
      // children; WM_NCCREATE below does the same.
      if (!p.IsMdiChild()) p.InitSkin();
      return true;
    }
    case WM_NCCREATE:
      next(msg);
      if (!p.IsMdiChild()) p.InitSkin();
      return true;
    case ws::WM_ACTIVATE:
      Activated(p, msg, next);
      return true;
    case ws::WM_SETTEXT:
    case ws::CM_TEXTCHANGED:
      CaptionChanged(p, msg, next);
      return true;
    case ws::WM_SHOWWINDOW:
      ShowWindow(p, msg, next);
      return true;
    case ws::WM_SYSCOLORCHANGE:
      next(msg);
      p.RefreshMenuBar();
      return true;
    case WM_SETTINGCHANGE:
      link.BGChanged = true;
      p.CaptionCopy = QImage();
      next(msg);
      return true;
    case WM_CHILDACTIVATE:
      next(msg);
      p.RefreshMenuBar();
      // When the parent's active child is maximized, the parent's MDI support invalidates its
      // non-client area, where that child's buttons appear.
      if (TkSkinProvider* parent = ProviderState().MdiParentProvider; parent && parent->MDIForm)
        if (QMdiSubWindow* active = ActiveChildOf(parent->FormWidget());
            active && active->isMaximized())
          parent->MDIForm->InvalidateNonClient();
      return true;
    case WM_MEASUREITEM:
      MeasureItem(p, msg, next);
      return true;
    case ws::WM_WINDOWPOSCHANGING:
      // The message is returned without next, so the position change is dropped while the provider
      // sets its own region.
      if (p.SettingRgn) return true;  // the provider's own region change
      // Snapping applies only when the form is not zoomed, ScreenSnap is on, the change includes a
      // move, and the target is not the origin.
      if (auto* pos = reinterpret_cast<ws::WINDOWPOS*>(msg.lParam);
          pos && !p.IsZoomed() && p.ScreenSnap && !(pos->flags & ws::SWP_NOMOVE) &&
          (pos->x != 0 || pos->y != 0))
        SnapToWorkArea(p, *pos);
      next(msg);
      return true;
    case WM_NOTIFY:
      next(msg);
      if (auto* header = reinterpret_cast<const NMHDR*>(msg.lParam);
          header && header->code == TCN_SELCHANGE)
        ScanChildren(p);
      return true;
    case ws::WM_CONTEXTMENU:
      // The popup menu is hooked before next, so it appears already skinned.
      if (skin::TkSkinManagerComponent* c = ProviderComponent(p))
        if (QMenu* menu = skin::PopupMenuOf(p.FormWidget()))
          HookMenu(SkinableMenusOf(*c), menu, true);
      next(msg);
      return true;
    case WM_INITMENUPOPUP:
      // A nonzero high word of lParam marks the system menu; any action whose data is SC_SIZE is
      // disabled there.
      if (ws::HiWord(std::uintptr_t(msg.lParam)) != 0) {
        // The system menu: the size command is not the system's to run.
        if (auto* menu = reinterpret_cast<QMenu*>(msg.wParam))
          for (QAction* a : menu->actions())
            if (a->data().toUInt() == ws::SC_SIZE) a->setEnabled(false);
      } else {
        MenuModule().PopupInitialized = true;
      }
      next(msg);
      return true;
    case ws::WM_PARENTNOTIFY:
      ParentNotify(p, msg, next);
      return true;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
      MenuLoop(p, msg, next);
      return true;
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
      MdiActivation(p, msg, next);
      return true;
    case WM_EXITSIZEMOVE:
      SizeMoveEnded(p, msg, next);
      return true;
    case ws::CM_ACTIVATE:
      next(msg);
      if (p.BorderForm) p.BorderForm->UpdateExBorder(false, 255);
      return true;
    case ws::CM_VISIBLECHANGED:
      next(msg);
      if (p.BorderForm) p.BorderForm->UpdateExBorder(false, 255);
      // A shown child form rechecks its hot controls. A hidden form that is not being destroyed
      // drops its frame cache, marks the background stale and frees its button timers.
      if (QWidget* form = p.FormWidget(); form && msg.wParam) {
        if (form->parentWidget() && !p.IsMdiChild()) skin::RecheckHotChildren(form);
      } else if (form && !p.Destroying) {
        // Without its cache the frame is painted anew when the form shows.
        link.FCacheBmp = QImage();
        link.BGChanged = true;
        p.FreeButtonTimers();
      }
      return true;
    case CM_FORMCONTROLCHANGE:
      // A zero wParam passes on unchanged; any other value is treated as a control just put on the
      // form.
      if (!msg.wParam) {
        next(msg);
        return true;
      }
      ControlAdded(p, msg, next);
      return true;
    case CM_FORMFLOAT:
      next(msg);
      // A floating form loses its scroll wrapper and is repainted with its own manager.
      p.ScrollWnd.reset();
      skin::SendSkinCommand(p.FormHandle(), skin::scRepaint, ws::LPARAM(p.ProviderManager()));
      return true;
    default:
      return false;
  }
}

}  // namespace kelmo::skinwnd
