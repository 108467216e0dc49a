// The form provider's window procedure: the skin message in every state,
// then, while unskinned, everything passed on; while skinned, the
// non-client messages answered and the rest passed on.
#include <QLabel>
#include <QWidget>

#include "skin/control_utils.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skinwnd/form_frame_geometry.h"
#include "skinwnd/form_frame_painting.h"
#include "skinwnd/form_messages.h"
#include "skinwnd/form_provider.h"
#include "skinwnd/form_sizing.h"
#include "skinwnd/form_state_messages.h"
#include "skinwnd/form_title_buttons.h"
#include "skinwnd/form_window_frame.h"
#include "skinwnd/form_window_messages.h"
#include "winshim/non_client.h"
#include "winshim/system_menu.h"

namespace kelmo::skinwnd {
namespace ws = winshim;
using skin::TkSkinManager;

namespace {

// The high word of wParam carries the skin command code.
int Command(const ws::Msg& msg) {
  return ws::HiWord(msg.wParam);
}

// For the commands that use it, lParam carries a pointer to the sending manager.
TkSkinManager* MessageManager(const ws::Msg& msg) {
  return reinterpret_cast<TkSkinManager*>(msg.lParam);
}

// The skin commands a provider answers in every state; true when the call ends.
bool AnyStateCommand(TkSkinProvider& p, ws::Msg& msg) {
  skin::TkCommonData* link = p.SkinData();
  switch (Command(msg)) {
    case skin::scNewSkin:
      // InitSkin runs only while no system menu exists yet. The case returns false, so the
      // state-specific handlers see scNewSkin as well.
      if (!p.Destroying && link && MessageManager(msg) == p.ProviderManager() && !p.SystemMenu)
        p.InitSkin();
      return false;
    case skin::scRemoveSkin:
      RemoveSkinFromForm(p, msg);
      return true;
    case skin::scIsSkinned:
      // Any provider answers that it is skinned, even while unskinned.
      msg.result = 1;
      return true;
    case skin::scGetBgInfo: {
      auto* info = reinterpret_cast<skin::TParentBgInfo*>(msg.lParam);
      if (!info) return true;
      // A stale frame is painted first so that the cache the answer describes is current.
      if (link->BGChanged && !link->FHot && link->MustRepaint()) PaintFormFrame(p);
      // The common handler fills the info through its pointer; the copy's result is not carried
      // back to msg.
      ws::Msg ask = msg;
      skin::HandleSkinCommand(ask, link);
      // Child controls lie in the form's window coordinates.
      if (info->Ready == 2) {
        const QPoint o = WindowOffsetInCache(p);
        info->X += o.x();
        info->Y += o.y();
      }
      return true;
    }
    case skin::scContainerFlag:
      msg.result = link->ContainerFlags;
      return true;
    case skin::scGetApplication: {
      ws::Msg ask = msg;
      skin::HandleSkinCommand(ask, link);
      msg.result = ask.result;
      return true;
    }
    case skin::scGetClientOffset:
      // The left frame width goes in the low word and the top frame height in the high word.
      msg.result = ws::MakeLParam(FrameLeftWidth(p), FrameTopHeight(p));
      return true;
    default:
      return false;
  }
}

void SetGlobalColorIfAny(TkSkinProvider& p) {
  TkSkinManager* m = p.ProviderManager();
  QWidget* form = p.FormWidget();
  // The global colour is skipped when there is no manager or form, when the global colour is not
  // used, or when the skin data has a custom colour.
  if (!m || !form || !p.UseGlobalColor() || p.SkinData()->CustomColor) return;
  SetSkinnedColor(form, QPalette::Window, ws::ToQColor(m->GetGlobalColor()));
}

void AttachChildren(TkSkinProvider& p) {
  if (p.Adapter)
    p.Adapter->AddAllItems();
  else
    p.PrepareForm();
}

// Skin commands while unskinned; true when the call ends.
bool UnskinnedCommand(TkSkinProvider& p, ws::Msg& msg) {
  switch (Command(msg)) {
    case skin::scNewSkin: {
      // Returning false here sends the message on to next.
      if (p.Destroying || !p.SkinData()) return false;
      // A command from another manager is swallowed.
      if (MessageManager(msg) != p.ProviderManager()) return true;
      TkSkinManager* m = p.ProviderManager();
      p.SkinData()->UpdateIndexes();
      if (m) {
        LoadButtonImages(p);
        p.SetSysMenuStyle(true);
        // Menus are not hooked while the manager's component is loading.
        if (!(m->Component && m->Component->IsLoading())) p.HookFormMenus(true);
        p.SkinData()->BGChanged = true;
        p.MenuRows = -1;
        // An MDI parent gets MDI support only once, the first time MDIForm is empty.
        if (p.IsMdiParent() && !p.MDIForm) p.SetMdiSupport(true);
        SetGlobalColorIfAny(p);
      }
      // Children are attached even when the provider has no manager.
      AttachChildren(p);
      return true;
    }
    case skin::scGetProvider:
      // The pointer is handed out as the hooks interface.
      msg.result = ws::LRESULT(static_cast<skin::TkFormProviderHooks*>(&p));
      return true;
    default:
      return false;
  }
}

// Skin commands while skinned (all end the call).
void SkinnedCommand(TkSkinProvider& p, ws::Msg& msg) {
  skin::TkCommonData& link = *p.SkinData();
  TkSkinManager* m = p.ProviderManager();
  switch (Command(msg)) {
    case skin::scNewSkin:
      // Commands from another manager are ignored here and, as with any command in this stage, are
      // not passed on.
      if (MessageManager(msg) != m) return;
      link.UpdateIndexes();
      if (!m) return;
      LoadButtonImages(p);
      // The system-menu style follows whether the provider draws the non-client area.
      p.SetSysMenuStyle(p.DrawNonClientArea());
      link.BGChanged = true;
      p.MenuRows = -1;
      // WM_NCPAINT is sent after BGChanged and MenuRows are reset, so the frame is rebuilt from
      // the new skin.
      ws::SendMessage(p.FormHandle(), ws::WM_NCPAINT, 0, 0);
      if (p.IsMdiParent() && !p.MDIForm) p.SetMdiSupport(true);
      return;
    case skin::scRepaint:
      if (MessageManager(msg) != m) return;
      AttachChildren(p);
      if (p.DrawNonClientArea()) p.UpdateFormScrolls();
      p.MenuRows = -1;
      p.CaptionCopy = QImage();
      // The menu bar refresh and menu hooking wait while the component is loading.
      if (!(m && m->Component && m->Component->IsLoading())) {
        p.RefreshMenuBar();
        p.HookFormMenus(link.Skinned());
      }
      if (HasFrame(p)) p.RgnChanged = true;
      // A visible form gets a full refresh of borders, colours, MDI client, hot state and
      // system-menu glyphs. A hidden form only has its skinned frame applied.
      if (p.FormWidget() && p.FormWidget()->isVisible()) {
        link.BGChanged = true;
        p.UpdateExtBorders(m && m->Component && m->Component->ExtendedBorders());
        ApplySkinnedFrame(p);
        if (!p.InAnimation) RedrawSkinnedForm(p);
        SetGlobalColorIfAny(p);
        if (p.MDIForm) p.MDIForm->AttachClient();
        link.SetHot(false);
        if (p.SystemMenu) p.SystemMenu->UpdateGlyphs();
        p.AdapterBroadcast(msg);
        if (p.BorderForm) p.BorderForm->UpdateExBorder(true, 255);
      } else {
        ApplySkinnedFrame(p);
      }
      return;
    case skin::scGetProvider:
      msg.result = ws::LRESULT(static_cast<skin::TkFormProviderHooks*>(&p));
      return;
    case skin::scSetHot:
      // A low word of 1 sets the hot state; any other value clears it.
      link.SetHot(ws::LoWord(msg.wParam) == 1);
      if (link.IsHot()) link.BGChanged = true;
      return;
    case skin::scSuspendPaint: {
      // The common handler works on a copy. If it leaves the skin data suspended, the frame is
      // painted at once.
      ws::Msg copy = msg;
      skin::HandleCommonMessage(copy, &link);
      if (link.Suspended) PaintFormFrame(p);
      return;
    }
    case skin::scIsHot:
      // The form counts as hot only when it is not animating, must repaint, and FHot is set.
      msg.result = !p.InAnimation && link.MustRepaint() && link.FHot ? 1 : 0;
      return;
    case skin::scFormActivated:
    case skin::scUpdateShadow:
      if (p.BorderForm) p.BorderForm->UpdateExBorder(false, 255);
      return;
    case skin::scBgDepends: {
      const skin::TkGeneralData* s = link.Section();
      // The result is 1 when the gradient and image percentages sum above zero; for example, 0 and
      // 30 give 1.
      msg.result = s && s->GradientPercent + s->ImagePercent > 0 ? 1 : 0;
      return;
    }
    case skin::scGetBgColor:
      msg.result = p.GetFormColor();
      return;
    case skin::scControlLoaded:
      if (p.FormWidget() && !p.Loading && p.Adapter) {
        if (msg.lParam)
          p.Adapter->AddNewItem(reinterpret_cast<QWidget*>(msg.lParam));
        else
          p.Adapter->AddAllItems();
      }
      return;
    case skin::scBeforeScroll:
      // Scrolling turns redraw off before it and back on, with a full redraw, after it, but only
      // when the skin data needs a repaint.
      if (link.RepaintNeeded()) ws::SendMessage(p.FormHandle(), ws::WM_SETREDRAW, 0);
      return;
    case skin::scAfterScroll:
      if (link.RepaintNeeded()) {
        ws::SendMessage(p.FormHandle(), ws::WM_SETREDRAW, 1);
        RedrawSkinnedForm(p);
      }
      return;
    default:
      return;  // any other command is swallowed
  }
}

// Window messages while skinned.
void SkinnedMessage(TkSkinProvider& p, ws::Msg& msg, const ws::NextHandler& next) {
  skin::TkCommonData& link = *p.SkinData();
  switch (msg.msg) {
    case ws::WM_MOVE:
      p.FreeButtonTimers();
      next(msg);
      if (p.BorderForm) p.BorderForm->UpdateExBorder(false, 255);
      return;
    case ws::WM_SIZE:
      HandleFormSize(p, msg, next);
      return;
    case ws::WM_SETREDRAW:
      // RedrawLock counts nesting and never goes below zero: two WM_SETREDRAW 0 messages make it
      // 2, and three 1 messages then bring it to 0.
      if (msg.wParam == 1)
        p.RedrawLock = std::max(p.RedrawLock - 1, 0);
      else
        ++p.RedrawLock;
      next(msg);
      return;
    case ws::WM_PAINT:
      HandleFormPaint(p, msg, next);
      return;
    case ws::WM_ERASEBKGND:
      HandleFormEraseBkgnd(p, msg, next);
      return;
    // A taken frame's WM_NCCALCSIZE is answered in NewWndProc before this point; otherwise the
    // platform computes it.
    case ws::WM_NCCALCSIZE:
      next(msg);
      return;
    case WM_GETMINMAXINFO:
      // The limits are adjusted before next, so the platform sees the provider's values.
      if (msg.lParam) GetMinMaxInfo(p, *reinterpret_cast<MINMAXINFO*>(msg.lParam));
      next(msg);
      return;
    case ws::WM_WINDOWPOSCHANGED:
      next(msg);
      // True only for a zoomed form with a border form whose zoomed caption height is less than
      // the normal one plus 4. For example, 30 against 28 gives 30 < 32, so it is true.
      p.TallMaxCaption =
          p.IsZoomed() && p.BorderForm && CaptionHeightOf(p, true) < CaptionHeightOf(p, false) + 4;
      if (p.BorderForm) p.BorderForm->UpdateExBorder(false, 255);
      return;
    case WM_SETICON:
      next(msg);
      PaintFrameNow(p);
      return;
    case ws::WM_NCHITTEST: {
      // Without a caption, or when the provider does not draw the non-client area, the platform's
      // hit test stands.
      if (CaptionHeightOf(p, false) == 0 || !p.DrawNonClientArea()) {
        next(msg);
        return;
      }
      const int code = HitTest(p, QPoint(ws::XOf(msg.lParam), ws::YOf(msg.lParam)));
      msg.result = code;
      // These four codes clear the hot title button; any other code is noted as a possible sizing
      // edge.
      if (code == ws::HTNOWHERE || code == ws::HTCLIENT || code == ws::HTCAPTION ||
          code == ws::HTMENU)
        SetHotButton(p, 0, true);
      else
        NoteSizingEdge(p, code);
      // The platform's procedure knows no skinned frame: the provider's
      // code is the answer.
      return;
    }
    case ws::WM_NCPAINT:
      if (!p.DrawNonClientArea()) {
        next(msg);
        return;
      }
      if (p.IsIconic()) link.BGChanged = true;
      // While animating, hidden, loading or without a system menu, the paint is dropped: nothing
      // is painted and next is not called.
      if (p.AnimatedShow || !p.Showing() || p.Loading || !p.SystemMenu) return;
      // A form without an adapter is prepared before its non-client area is first painted.
      if (!p.Adapter) p.PrepareForm();
      PaintNonClient(p);
      msg.result = 0;
      return;
    case ws::WM_NCACTIVATE:
      HandleFormNcActivate(p, msg, next);
      return;
    case CM_OWNREGIONQUERY:
    case CM_FORMINVALIDATE:
    case CM_FORMCONTROLLISTCHANGING:
    // These messages are answered with 0 and never reach next.
    case 0x93:
      msg.result = 0;
      return;
    case ws::WM_NCLBUTTONDOWN:
      HandleNcButtonDown(p, msg, next);
      return;
    case ws::WM_NCLBUTTONUP:
    case ws::WM_LBUTTONUP:
      HandleNcButtonUp(p, msg, next);
      return;
    case ws::WM_NCLBUTTONDBLCLK:
      HandleNcDoubleClick(p, msg, next);
      return;
    case ws::WM_NCRBUTTONDOWN:
      // A right button down on the caption or system-menu icon is swallowed, and the release there
      // drops the system menu.
      if (int(msg.wParam) == ws::HTCAPTION || int(msg.wParam) == ws::HTSYSMENU) return;
      next(msg);
      return;
    case ws::WM_NCRBUTTONUP: {
      if (!HasFrame(p)) {
        next(msg);
        return;
      }
      const QPoint at(ws::XOf(msg.lParam), ws::YOf(msg.lParam));
      // A wParam of -1 with a border form hands the hit test to the border form; otherwise the
      // provider's own hit test is used.
      const int code = msg.wParam == ws::WPARAM(-1) && p.BorderForm ? p.BorderForm->HitTest(msg)
                                                                    : HitTest(p, at);
      // wParam is rewritten to the hit code, and the message is not passed on.
      msg.wParam = ws::WPARAM(code);
      if (code == ws::HTCAPTION || code == ws::HTSYSMENU) {
        SetHotButton(p, 0, true);
        DropSysMenu(p, at);
      }
      return;
    }
    case ws::WM_SYSCOMMAND:
      HandleFormSysCommand(p, msg, next);
      return;
    case WM_ENTERIDLE:
      msg.result = 0;
      return;
    case ws::WM_MOUSEMOVE:
      next(msg);
      // Each mouse move clears the default manager's active control before the rubber band is
      // tracked.
      if (TkSkinManager* m = TkSkinManager::Default(); m && m->Component)
        m->Component->SetActiveControl(0);
      TrackRubberBand(p, msg);
      return;
    case WM_SIZING:
      next(msg);
      if (p.BorderForm) p.BorderForm->UpdateExBorder(false, 255);
      return;
    case ws::WM_MOUSELEAVE:
    case ws::CM_MOUSELEAVE:
      SetHotButton(p, 0, true);
      next(msg);
      return;
    case WM_SYSMENUKEY:
      DropSysMenu(p, ws::GetCursorPos());
      return;
    case ws::WM_PRINT:
      HandleFormPrint(p, msg);
      return;
    case ws::WM_PRINTCLIENT:
    case CM_FORMRECREATEWND:
      return;
    case ws::CM_ENABLEDCHANGED:
      next(msg);
      if (p.DrawNonClientArea()) {
        link.BGChanged = true;
        ws::SendMessage(p.FormHandle(), ws::WM_NCPAINT, 0, 0);
      }
      return;
    case ws::CM_COLORCHANGED:
      // Without a custom colour the colour change is swallowed.
      if (!link.CustomColor) return;
      link.BGChanged = true;
      next(msg);
      return;
    case CM_FORMMENUCHANGED:
      if (p.Showing()) p.RebuildFrame = true;
      next(msg);
      return;
    case ws::CM_SHOWINGCHANGED:
      HandleFormShowing(p, msg, next);
      return;
    default:
      // Messages not handled above go to the window-message handlers, and reach next only when
      // those do not take them.
      if (!HandleFormWindowMessage(p, msg, next)) next(msg);
      return;
  }
}

}  // namespace

// The stages run in this order: the taken frame's WM_NCCALCSIZE, then skin commands in any state,
// then the unskinned path, then skinned commands, then skinned window messages.
void TkSkinProvider::NewWndProc(ws::Msg& msg, const ws::NextHandler& next) {
  // The frame's margins stand while the provider has the form's frame.
  if (msg.msg == ws::WM_NCCALCSIZE && SkinFormFrame(*this) && msg.lParam) {
    auto* params = reinterpret_cast<ws::NCCALCSIZE_PARAMS*>(msg.lParam);
    const ws::Rect in = NonClientInsets(*this);
    ws::Rect& r = params->rgrc[0];
    r = {r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    msg.result = 0;
    return;
  }
  // A command that AnyStateCommand does not end, such as scNewSkin, falls through to the stage for
  // the current state.
  if (msg.msg == skin::SM_SKINCMD && AnyStateCommand(*this, msg)) return;
  // While destroying, without skin data, or unskinned, only a few skin commands are answered, and
  // everything else goes to next.
  if (Destroying || !SkinData() || !SkinData()->Skinned(true)) {
    if (msg.msg == skin::SM_SKINCMD && UnskinnedCommand(*this, msg)) return;
    next(msg);
    return;
  }
  if (msg.msg == skin::SM_SKINCMD) {
    SkinnedCommand(*this, msg);
    return;
  }
  SkinnedMessage(*this, msg, next);
}

}  // namespace kelmo::skinwnd
