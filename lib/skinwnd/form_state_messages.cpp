// Size, painting, activation, window state, showing and printing of a
// skinned form, and what a skin's arrival and removal change on it.
#include "skinwnd/form_state_messages.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "extctl/xt_vcl_utils.h"
#include "skin/control_utils.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/system_helpers.h"
#include "skinwnd/auto_skin_hook.h"
#include "skinwnd/form_cover.h"
#include "skinwnd/form_frame_geometry.h"
#include "skinwnd/form_frame_painting.h"
#include "skinwnd/form_sizing.h"
#include "skinwnd/form_title_buttons.h"
#include "skinwnd/form_window_frame.h"
#include "skinwnd/mdi_form.h"
#include "winshim/dc.h"
#include "winshim/non_client.h"
#include "winshim/region.h"
#include "winshim/system_menu.h"
#include "winshim/system_profile.h"

namespace kelmo::skinwnd {
namespace ws = winshim;
using skin::TkSkinManager;

void RedrawSkinnedForm(TkSkinProvider& p) {
  RedrawAfterSkinRemoval(p.FormWidget());
}

// Does nothing without a registered MDI parent, while that parent is being destroyed, or when it
// has no widget. The frame flags are changed between MouseEnter and MouseLeave on the parent's
// common data. The MDI client then gets its non-client paint, and its viewport is repainted at
// once (full) or only queued, before the parent's own frame is painted.
void RedrawMdiParent(bool full) {
  TkSkinProvider* parent = ProviderState().MdiParentProvider;
  if (!parent || parent->Destroying || !parent->FormWidget()) return;
  skin::TkCommonData& link = *parent->SkinData();
  link.MouseEnter();
  if (parent->MDIForm) parent->MDIForm->InvalidateNonClient();
  link.BGChanged = true;
  // BGChanged and RebuildFrame mark the parent's frame pictures as stale; MenuRows -1 is the same
  // reset the other handlers apply whenever the menu line may change.
  parent->RebuildFrame = true;
  parent->MenuRows = -1;
  link.MouseLeave();
  if (QMdiArea* area = MdiClientOf(parent->FormWidget())) {
    ws::SendMessage(ws::HandleOf(area), ws::WM_NCPAINT, 0, 0);
    if (full)
      area->viewport()->repaint();
    else
      area->viewport()->update();
  }
  ws::SendMessage(parent->FormHandle(), ws::WM_NCPAINT, 0, 0);
  parent->FormWidget()->update();
  if (full && parent->BorderForm) parent->BorderForm->UpdateExBorder(true, 255);
}

// Leaves the form alone when there is no widget, when the provider does not draw the non-client
// area, or when the skin is not in force. Otherwise it takes the frame and marks the background
// and the region stale, so the next paint builds both anew.
void ApplySkinnedFrame(TkSkinProvider& p) {
  if (!p.FormWidget() || !p.DrawNonClientArea() || !p.SkinData()->Skinned(true)) return;
  TakeFormFrame(p);
  p.SkinData()->BGChanged = true;
  p.RgnChanged = true;
}

void RemoveSkinFromForm(TkSkinProvider& p, Msg& msg) {
  skin::TkCommonData* link = p.SkinData();
  QWidget* form = p.FormWidget();
  // The removal message carries its manager in lParam. A message meant for another manager is only
  // passed on to the form's controls, so forms of other managers keep their skin.
  if (reinterpret_cast<TkSkinManager*>(msg.lParam) != p.ProviderManager()) {
    if (form) skin::BroadcastToControls(form, msg);
    return;
  }
  p.ScrollWnd.reset();
  p.RemoveAdapter();
  // The skin command runs on a copy, which leaves msg as it was received for the broadcast to the
  // controls that follows.
  ws::Msg copy = msg;
  skin::HandleSkinCommand(copy, link);
  p.MenuRows = -1;
  if (form) skin::BroadcastToControls(form, msg);
  // Controls are told even while the form is being destroyed; the frame and colours are undone
  // only for a live form.
  if (!form || p.Destroying) return;
  // Menus, system-menu style, MDI support, region, menu bar and extended borders are handed back
  // only while a manager is attached. The window region is cleared only when it is not locked.
  if (p.ProviderManager()) {
    p.HookFormMenus(false);
    p.SetSysMenuStyle(false);
    p.SetMdiSupport(false);
    if (HasFrame(p) && !p.RgnLocked) ws::SetWindowRgn(form, QRegion(), false);
    p.RefreshMenuBar();
    p.UpdateExtBorders(false);
  }
  if (SkinFormFrame(p)) ReleaseFormFrame(p);
  // The labels and the form show their own colours again (the classic
  // window-text and face colours only where they had those).
  for (QLabel* label : form->findChildren<QLabel*>()) RestoreOwnColors(label);
  if (p.UseGlobalColor() && !link->CustomColor) RestoreOwnColors(form);
  // The cached frame and caption pictures are dropped and the active button cleared, so nothing
  // drawn under the old skin is reused.
  link->FCacheBmp = QImage();
  p.CaptionCopy = QImage();
  p.FramePainted = false;
  p.ActiveButtonCode = 0;
  // The form and, on an MDI parent, its MDI client are redrawn; no other
  // window is.
  RedrawSkinnedForm(p);
}

namespace {

// A rectangle of the form's client area to be painted anew (client
// coordinates; the widget's own lie the non-client margins further in).
void InvalidateClient(TkSkinProvider& p, const QRect& client, bool erase) {
  QWidget* form = p.FormWidget();
  if (!form || client.isEmpty()) return;
  // The margins turn client coordinates into widget coordinates: with a left margin of 8 and a top
  // margin of 30, client rectangle (0,0,16,16) becomes widget rectangle (8,30,16,16).
  const QMargins m = ws::NonClientMargins(p.FormHandle());
  // Qt erases what it paints anew; without erasing the picture is kept
  // until the painting covers it, which Qt does as well.
  (void)erase;
  form->update(client.translated(m.left(), m.top()));
}

// An invalid QSize, not a zero one, stands for no manager or no image at that index, which callers
// test with isValid().
QSize MaskSize(const TkSkinManager* m, int index) {
  return m && m->IsValidImgIndex(index) ? m->GetMaskSize(index) : QSize();
}

}  // namespace

// Compares the new client rectangle with the one kept from the previous size message, before the
// next handler runs. The corners whose pictures move are invalidated: the grip's old place when
// the client grew, its new place when it shrank, and the right-hand pictures' old place when the
// client shrank or no size was kept.
void HandleFormSize(TkSkinProvider& p, Msg& msg, const NextHandler& next) {
  skin::TkCommonData& link = *p.SkinData();
  QWidget* form = p.FormWidget();
  if (!form) {
    next(msg);
    return;
  }
  const TkSkinManager* m = p.ProviderManager();
  const ws::Rect client = ws::GetClientRect(p.FormHandle());
  const ws::Rect last = p.LastClientRect;
  // On the first message the kept rectangle is empty, so grew is true but the grip's old corner is
  // skipped.
  const bool lastEmpty = last.Width() <= 0 || last.Height() <= 0;
  // Both can hold at once: going from 200x100 to 150x120 grows the height and shrinks the width,
  // so both grip corners are invalidated.
  const bool grew = client.Width() > last.Width() || client.Height() > last.Height();
  const bool shrank = client.Width() < last.Width() || client.Height() < last.Height();
  // The grip lies in the client's corner: where it was and where it is
  // are painted anew.
  if (GripVisible(p) && m) {
    const QSize grip =
        MaskSize(m, m->GetMaskIndex(m->ConstData.IndexGlobalInfo, QStringLiteral("GLOBALINFO"),
                                    QStringLiteral("GRIPIMAGE")));
    if (grip.isValid()) {
      if (grew && !lastEmpty && !link.MustRepaint())
        InvalidateClient(
            p, QRect(QPoint(last.right, last.bottom) - QPoint(grip.width(), grip.height()), grip),
            true);
      if (shrank)
        InvalidateClient(
            p,
            QRect(QPoint(client.right, client.bottom) - QPoint(grip.width(), grip.height()), grip),
            !link.MustRepaint());
    }
  }
  // The form's right-hand pictures and gradient follow the client's size.
  if ((shrank || lastEmpty) && m && link.SkinIndex >= 0) {
    // Both masks are placed against the old bottom-right corner of the client.
    for (const char* name : {"IMGTOPRIGHT", "IMGBTMRIGHT"}) {
      const QSize size =
          MaskSize(m, m->GetMaskIndex(link.SkinIndex, link.SkinSection, QLatin1String(name)));
      if (size.isValid())
        InvalidateClient(
            p, QRect(QPoint(last.right, last.bottom) - QPoint(size.width(), size.height()), size),
            !link.MustRepaint());
    }
    // A gradient stretches with the client, so any gradient percentage invalidates the whole
    // client.
    if (const skin::TkGeneralData* s = link.Section(); s && s->GradientPercent > 0)
      InvalidateClient(p, client.ToQRect(), true);
  }
  // Kept with its origin at 0,0, so only the width and height matter in the next comparison.
  p.LastClientRect = {0, 0, client.Width(), client.Height()};
  next(msg);
  // Nothing more is done during the show animation (InAnimation is set by HandleFormShowing). For
  // a hidden form, only the background is marked stale for its next showing.
  if (p.InAnimation) return;
  if (!p.Showing()) {
    link.BGChanged = true;
    return;
  }
  // When the cache already fits the new size, or the form is minimized with composition on, only
  // an MDI parent's frame and a maximized MDI child's parent are redrawn. Otherwise the region,
  // background and menu rows are invalidated and the frame is repainted.
  if (!CacheSizeWrong(p) || (p.IsIconic() && skin::CompositionEnabled())) {
    if (p.IsMdiParent() && link.MustRepaint())
      ws::SendMessage(p.FormHandle(), ws::WM_NCPAINT, 0, 0);
    if (msg.wParam == ws::SIZE_MAXIMIZED && p.IsMdiChild() && p.IsZoomed())
      if (TkSkinProvider* parent = ProviderState().MdiParentProvider; parent && parent != &p) {
        parent->SkinData()->BGChanged = true;
        parent->RebuildFrame = true;
        RedrawSkinnedForm(p);
      }
  } else {
    const QImage& cache = link.FCacheBmp;
    const bool noCache = cache.isNull();
    // smaller means the cache size fell below the cached bitmap's size. The client is invalidated
    // only in that case when a repaint is needed, or when there is no cache, and never with
    // composition on.
    const bool smaller =
        !noCache && (CacheWidth(p) < cache.width() || CacheHeight(p) < cache.height());
    p.RgnChanged = true;
    link.BGChanged = true;
    p.MenuRows = -1;
    if (p.DrawNonClientArea()) ws::SendMessage(p.FormHandle(), ws::WM_NCPAINT, 0, 0);
    if (((smaller && link.MustRepaint()) || noCache) && !skin::CompositionEnabled())
      InvalidateClient(p, client.ToQRect(), false);
  }
  if (p.BorderForm) p.BorderForm->UpdateExBorder(true, 255);
}

void HandleFormPaint(TkSkinProvider& p, Msg& msg, const NextHandler& next) {
  QWidget* form = p.FormWidget();
  // A picture of the form being taken for a sibling's background paints
  // nothing of the form's own.
  if (form && form->property(XtVclUtils::kPaintCopyProperty).toBool()) return;
  // The client area is painted by the form's own painting over the
  // background the erase step laid.
  next(msg);
  // The rest runs only for a showing form that must be repainted.
  if (!p.Showing() || !p.SkinData()->MustRepaint()) return;
  ProviderUnitState& unit = ProviderState();
  // The flag is cleared by the first form that gets here. The maximize is queued with PostMessage
  // rather than sent.
  if (unit.MaxChildCreating) {
    // A child made while its sibling was maximized maximizes itself once
    // it has been painted.
    unit.MaxChildCreating = false;
    if (p.IsMdiChild()) ws::PostMessage(p.FormHandle(), ws::WM_SYSCOMMAND, ws::SC_MAXIMIZE);
  }
  msg.result = 0;
}

void HandleFormEraseBkgnd(TkSkinProvider& p, Msg& msg, const NextHandler& next) {
  // wParam carries the device context; without one, or for a form that is not showing, the next
  // handler erases. Result 1 reports the background as erased.
  if (!p.Showing() || !msg.wParam) {
    next(msg);
    return;
  }
  auto& dc = *reinterpret_cast<ws::Dc*>(msg.wParam);
  if (p.SkinData()->BGChanged) PaintFormFrame(p);
  PaintClientBg(p, dc);
  msg.result = 1;
}

void HandleFormNcActivate(TkSkinProvider& p, Msg& msg, const NextHandler& next) {
  skin::TkCommonData& link = *p.SkinData();
  if (p.Destroying) {
    next(msg);
    return;
  }
  const bool active = msg.wParam != 0;
  p.FormActive = active;
  // With ShowState 3, activation makes the common data hot and deactivation leaves it as it is,
  // after which ShowState drops to 0. In any other state the background is marked stale and the
  // hot state is cleared.
  if (active || p.ShowState != 3) {
    if (p.ShowState == 3) {
      link.SetHot(true);
    } else {
      link.BGChanged = true;
      link.SetHot(false);
    }
  }
  if (!active && p.ShowState == 3) p.ShowState = 0;
  if (!p.Showing()) {
    next(msg);
    return;
  }
  // The previous procedure draws the system's caption in its new state:
  // kept off the screen (hidden from it, or covered, or not drawn at all
  // while the show animation runs).
  const ws::HWND h = p.FormHandle();
  const bool composed = skin::CompositionEnabled();
  const bool covered = !composed && !p.AnimatedShow;
  // The style is read once, so exactly the value from before hiding is written back.
  const std::uint32_t style = ws::GetWindowLong(h, ws::GWL_STYLE);
  if (composed) ws::SetWindowLong(h, ws::GWL_STYLE, style & ~ws::WS_VISIBLE);
  if (p.AnimatedShow) ws::SendMessage(h, ws::WM_SETREDRAW, 0);
  if (covered) ShowCoverForm(p, false);
  TkSkinManager* m = p.ProviderManager();
  if (p.BorderForm && m && m->Component && !m->Component->AnimEffects.FormShow.Active && !composed)
    UpdateRegion(p, false);
  next(msg);
  if (covered) HideCoverForm(p);
  if (p.AnimatedShow) ws::SendMessage(h, ws::WM_SETREDRAW, 1);
  if (composed) ws::SetWindowLong(h, ws::GWL_STYLE, style);
  // An MDI child's frame shows in its parent's menu line too.
  TkSkinProvider* parent = ProviderState().MdiParentProvider;
  // The parent's menu line is repainted only for a visible MDI child whose parent draws MDI
  // support. The child's skin is set up first if it has no system menu yet.
  if (p.IsMdiChild() && parent && parent != &p && parent->MDIForm && p.FormWidget()->isVisible()) {
    if (!p.SystemMenu) p.InitSkin();
    parent->SkinData()->BGChanged = true;
    parent->MenuRows = -1;
    parent->MDIForm->InvalidateNonClient();
    ws::SendMessage(parent->FormHandle(), ws::WM_NCPAINT, 0, 0);
    if (QMdiArea* area = MdiClientOf(parent->FormWidget()))
      ws::SendMessage(ws::HandleOf(area), ws::WM_NCPAINT, 0, 0);
  }
  if (ws::GetWindowLong(h, ws::GWL_EXSTYLE) & ws::WS_EX_LAYERED)
    ws::SendMessage(h, ws::WM_NCPAINT, 0, 0);
  // For a framed form, FormActive is set again from the low word of wParam. With MDI buttons in
  // the menu line, the form also counts as active while the maximized child's window is active,
  // and the menu rows are reset every time; otherwise they are reset only when the state changed.
  if (HasFrame(p)) {
    if (MdiButtonsVisible(p)) {
      const QWidget* child = ProviderState().MaxChildProvider
                                 ? ProviderState().MaxChildProvider->FormWidget()
                                 : nullptr;
      p.FormActive = ws::LoWord(msg.wParam) != 0 || (child && child->isActiveWindow());
      p.MenuRows = -1;
    } else if (p.FormActive != (ws::LoWord(msg.wParam) != 0)) {
      p.FormActive = ws::LoWord(msg.wParam) != 0;
      p.MenuRows = -1;
    }
  }
  // The skinned frame is painted after the previous procedure has drawn the system caption.
  ws::SendMessage(h, ws::WM_NCPAINT, 0, 0);
  if (p.BorderForm) p.BorderForm->UpdateExBorder(true, 255);
  p.HookFormMenus(link.Skinned());
  if (!p.MenuRefreshed && p.RefreshMenuBar()) p.MenuRefreshed = true;
  // A skinned form gets its adapter on its first activation without one.
  if (link.Skinned() && !p.Adapter) p.PrepareForm();
}

namespace {

// Once the child's command ran, and the frame had to follow it.
void RedrawParentAfter(bool maxState) {
  if (maxState) RedrawMdiParent(true);
}

// The system commands of an MDI child: the maximized child is the one
// whose buttons the parent shows in its menu line.
void MdiChildSysCommand(TkSkinProvider& p, Msg& msg, const NextHandler& next) {
  ProviderUnitState& unit = ProviderState();
  TkSkinProvider* parent = unit.MdiParentProvider != &p ? unit.MdiParentProvider : nullptr;
  const bool parentSupport = parent && parent->MDIForm;
  // The low four bits are masked off, so variants of a system command compare equal to the command
  // itself.
  const unsigned command = unsigned(msg.wParam) & 0xFFF0u;
  // maxState: the child was maximized and the command is not a maximize. Only then is the parent's
  // common data bracketed with MouseEnter.
  bool maxState = p.IsZoomed() && command != ws::SC_MAXIMIZE;
  if (maxState && parent) parent->SkinData()->MouseEnter();
  switch (command) {
    case ws::SC_MINIMIZE:
      next(msg);
      RedrawParentAfter(maxState);
      if (p.SystemMenu) p.SystemMenu->UpdateItems();
      p.CaptionCopy = QImage();
      p.SkinData()->BGChanged = true;
      RedrawMdiParent(true);
      break;
    case ws::SC_MAXIMIZE: {
      unit.MaxChildProvider = &p;
      next(msg);
      RedrawSkinnedForm(p);
      if (parentSupport) RedrawMdiParent(true);
      if (p.SystemMenu) p.SystemMenu->UpdateItems();
      break;
    }
    case ws::SC_CLOSE:
      if (parentSupport && maxState) RedrawMdiParent(true);
      // The parent's region stays locked while the child closes, so region clears guarded by
      // RgnLocked, such as the one in RemoveSkinFromForm, leave it alone. The parent is redrawn
      // before and after a maximized child closes.
      if (parent) parent->RgnLocked = true;
      next(msg);
      SetHotButton(p, 0, false);
      if (parent) parent->RgnLocked = false;
      if (parentSupport && maxState) RedrawMdiParent(true);
      break;
    case ws::SC_RESTORE: {
      maxState = maxState || p.IsIconic();
      // While a child is still pending after a maximized sibling, the restore is dropped entirely,
      // including the next handler.
      if (unit.MaxChildCreating) break;  // the child maximizes itself once painted
      p.LockRedraw(true);
      next(msg);
      p.SkinData()->BGChanged = true;
      ws::SetWindowLong(p.FormHandle(), ws::GWL_STYLE,
                        ws::GetWindowLong(p.FormHandle(), ws::GWL_STYLE) & ~ws::WS_SYSMENU);
      p.UnlockRedraw(true);
      RedrawSkinnedForm(p);
      // Restoring one child restores the others the parent showed maximized.
      for (QWidget* child : MdiChildrenOf(MdiParentFormOf(p.FormWidget())))
        if (child != p.FormWidget() && child->isMaximized()) {
          child->showNormal();
          ws::SendMessage(ws::HandleOf(child), ws::WM_NCPAINT, 0, 0);
        }
      RedrawParentAfter(maxState);
      if (p.SystemMenu) p.SystemMenu->UpdateItems();
      // The maximized-child pointer is cleared only if it still names this child.
      if (unit.MaxChildProvider == &p) unit.MaxChildProvider = nullptr;
      break;
    }
    case ws::SC_KEYMENU:
      break;
    default:
      next(msg);
      break;
  }
  // The key menu and the other commands end the parent's bracket here; the
  // others' redraws of the parent did.
  const bool listed = command == ws::SC_MINIMIZE || command == ws::SC_MAXIMIZE ||
                      command == ws::SC_CLOSE || command == ws::SC_RESTORE;
  if (!listed && parent) parent->SkinData()->MouseLeave();
}

}  // namespace

void HandleFormSysCommand(TkSkinProvider& p, Msg& msg, const NextHandler& next) {
  const unsigned command = unsigned(msg.wParam) & 0xFFF0u;
  if (unsigned(msg.wParam) == ws::SC_MOVE + 2 && p.FormWidget()) p.FormWidget()->repaint();
  // With the border resize mode, a move or size command starts the rubber-band drag and never
  // reaches the next handler, unless a drag is already running.
  if (p.ResizeMode == TkResizeMode::rmBorder && !RubberBand().Active &&
      (command == ws::SC_MOVE || command == ws::SC_SIZE)) {
    // The drag follows the mouse here; the window system does not move
    // the window meanwhile.
    PrepareRubberBand(p, command);
    return;
  }
  skin::TkCommonData& link = *p.SkinData();
  if (p.IsMdiChild()) {
    MdiChildSysCommand(p, msg, next);
    return;
  }
  next(msg);
  // Here the exact wParam is compared, not the masked command, so only the plain command values
  // take these branches.
  if (p.IsMdiParent() &&
      (unsigned(msg.wParam) == ws::SC_MINIMIZE || unsigned(msg.wParam) == ws::SC_MAXIMIZE ||
       unsigned(msg.wParam) == ws::SC_RESTORE))
    p.InvalidateNonClient();
  switch (unsigned(msg.wParam)) {
    case ws::SC_MINIMIZE:
      link.FCacheBmp = QImage();
      break;
    case ws::SC_MAXIMIZE:
    case ws::SC_RESTORE:
      // With a visible maximize button, that button becomes the active one before the hot button
      // is reset.
      if (p.SystemMenu && p.SystemMenu->VisibleMax()) p.ActiveButtonCode = ws::HTMAXBUTTON;
      SetHotButton(p, 0, true);
      if (unsigned(msg.wParam) == ws::SC_RESTORE) {
        link.BGChanged = true;
        if (HasFrame(p))
          RedrawSkinnedForm(p);
        else if (p.FormWidget())
          ws::SetWindowRgn(p.FormWidget(), QRegion(), true);
      }
      break;
    case ws::SC_KEYMENU:
      if (msg.lParam == 32 && HasFrame(p) && p.SystemMenu && p.SystemMenu->VisibleClose()) {
        const QPoint o = WindowOrigin(p);
        // The system menu drops just inside the left border and below the icon: x is the origin
        // plus the border width, and y is the origin plus the frame width plus the icon height.
        DropSysMenu(p, QPoint(o.x() + FrameBorderWidth(p, true),
                              o.y() + SysFrameWidth(p, true) + IconRect(p).Height()));
      }
      break;
    default:
      break;
  }
  if (p.SystemMenu) p.SystemMenu->UpdateItems();
}

// Returns false both when the style was already set and when it is being switched off, so a caller
// undoes only a layering it added itself.
bool SetLayeredStyle(QWidget* form, bool on) {
  const ws::HWND h = ws::HandleOf(form);
  const std::uint32_t ex = ws::GetWindowLong(h, ws::GWL_EXSTYLE);
  if (on) {
    if (ex & ws::WS_EX_LAYERED) return false;
    ws::SetWindowLong(h, ws::GWL_EXSTYLE, ex | ws::WS_EX_LAYERED);
    // UpdateLayeredWindow with a constant alpha of 10: the form shows
    // faintly until the animation has its picture.
    form->setWindowOpacity(10.0 / 255.0);
    return true;
  }
  ws::ResetStyleBits(h, ws::GWL_EXSTYLE, ws::WS_EX_LAYERED);
  form->setWindowOpacity(1.0);
  return false;
}

void HandleFormShowing(TkSkinProvider& p, Msg& msg, const NextHandler& next) {
  skin::TkCommonData& link = *p.SkinData();
  QWidget* form = p.FormWidget();
  // Acts only when the background is stale and the form exists, is showing and draws its own
  // non-client area; otherwise the next handler does everything.
  if (!link.BGChanged || !p.Showing() || !p.DrawNonClientArea() || !form) {
    next(msg);
    return;
  }
  p.HookFormMenus(link.Skinned());
  if (p.Adapter) p.Adapter->AddAllItems();
  TkSkinManager* m = p.ProviderManager();
  const skin::TkSkinManagerComponent* c = m ? m->Component : nullptr;
  // Single and sizeable borders use the FormShow effect and every other style uses DialogShow.
  // Only a top-level form that is being shown and is not an MDI child is animated.
  const bool formKind = p.BorderStyle() == TFormBorderStyle::bsSingle ||
                        p.BorderStyle() == TFormBorderStyle::bsSizeable;
  const skin::TkaFormAnimation* show =
      c ? (formKind ? &c->AnimEffects.FormShow : &c->AnimEffects.DialogShow) : nullptr;
  p.AnimatedShow = msg.wParam != 0 && !p.IsMdiChild() && form->isWindow() && show && show->Active;
  bool madeLayered = false;
  // The visible direct children have redraw switched off during the show. They are held by
  // QPointer, so a child destroyed in the meantime is skipped when redraw is switched back on.
  std::vector<QPointer<QWidget>> children;
  if (p.AnimatedShow) {
    link.SetHot(true);
    p.InAnimation = true;
    madeLayered = SetLayeredStyle(form, true);
    UpdateRegion(p, false);
    p.SettingRgn = false;
    for (QWidget* child : form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!child->isWindow() && child->isVisible()) {
        children.emplace_back(child);
        ws::SendMessage(ws::HandleOf(child), ws::WM_SETREDRAW, 0);
      }
  } else {
    link.SetHot(false);
  }
  // Extended borders are set on or off by the component's setting before the form is shown.
  p.UpdateExtBorders(c && c->ExtendedBorders());
  next(msg);
  p.UpdateFormScrolls();
  if (p.AnimatedShow) {
    for (const QPointer<QWidget>& child : children)
      if (child) ws::SendMessage(ws::HandleOf(child), ws::WM_SETREDRAW, 1);
    // Layering is removed before AnimShowForm runs, and only if it was added here. Clearing
    // InAnimation afterwards lets HandleFormSize act again.
    if (madeLayered) SetLayeredStyle(form, false);
    p.AnimatedShow = false;
    skin::AnimShowForm(form, show->Time);
    UpdateRegion(p, false);
    p.InAnimation = false;
    link.SetHot(false);
    RedrawSkinnedForm(p);
    p.SettingRgn = false;
  }
  // A maximized MDI child's showing changes its parent's menu line, so the parent's non-client
  // area is invalidated.
  if (TkSkinProvider* parent = ProviderState().MdiParentProvider;
      parent && parent != &p && p.IsMdiChild() && p.IsZoomed())
    parent->InvalidateNonClient();
}

void HandleFormPrint(TkSkinProvider& p, Msg& msg) {
  QWidget* form = p.FormWidget();
  // wParam carries the target device context. Nothing is printed for a hidden, loading or closing
  // form, or without a context.
  if (!form || !form->isVisible() || p.Loading || p.Destroying || !msg.wParam) return;
  if (!p.MenuRefreshed && p.RefreshMenuBar()) p.MenuRefreshed = true;
  p.SkinData()->SetHot(false);
  auto& dc = *reinterpret_cast<ws::Dc*>(msg.wParam);
  // The frame is drawn in its plain state, and only when the provider draws a frame; the client
  // background is always drawn after it.
  if (p.DrawNonClientArea() && HasFrame(p)) PaintAllToDC(p, dc);
  PaintClientBg(p, dc);
}

}  // namespace kelmo::skinwnd
