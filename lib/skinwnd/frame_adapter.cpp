/*
 * Skins a frame widget, one whose component class name matches kFrameClass, by subclassing its
 * window so that NewWndProc sees each message first. Routing goes in stages: SkinStage handles the
 * skin commands that apply in any state. Only while the skin data is skinned and the manager's
 * skin is active do the remaining skin commands reach SkinnedCommand and window messages reach
 * WindowMessage; everything else goes to the previous handler. Painting flows from PaintFrame
 * either to PlainPaint, or to a cache that PrepareCache fills from the parent's background and
 * that is then blitted whole. The BGChanged flag links them: size, move, visibility and
 * half-visible frames set it, and PrepareCache clears it.
 */
#include "skinwnd/frame_adapter.h"

#include <QCoreApplication>

#include "skin/control_utils.h"
#include "skin/item_painting.h"
#include "skin/picture_helpers.h"
#include "skin/skin_manager.h"
#include "skin/skin_message_box.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "skin/skin_text.h"
#include "skinwnd/control_queries.h"
#include "skinwnd/form_traits.h"
#include "winshim/non_client.h"

namespace kelmo::skinwnd {

namespace ws = kelmo::winshim;
using namespace kelmo::skin;

namespace {
// A message code compared against in WindowMessage to handle the showing-changed notification.
constexpr unsigned CM_SHOWINGCHANGED = 0xB019;

// True only when the manager has a component whose skinning rules include srThirdParty.
bool ThirdPartyRule(const TkSkinManager* manager) {
  return manager && manager->Component && (manager->Component->SkinningRules & srThirdParty);
}
}  // namespace

bool IsFrame(const QWidget* widget) {
  return widget && ComponentClassName(widget) == QLatin1String(kFrameClass);
}

TkFrameAdapter::TkFrameAdapter(QWidget* owner) {
  SkinData = std::make_unique<TkCommonData>(owner, true);
  SkinData->SkinSection = QStringLiteral("GROUPBOX");
  SkinData->CtrlSkinState = kKindFrameAdapter;
  // On a widget that is not a frame, the error is shown and no handler is installed. Frame stays
  // null, so Loaded and Redraw do nothing.
  if (!IsFrame(owner)) {
    ShowAdapterError(QStringLiteral("TkFrameAdapter adapter must be placed on the handled frame"));
    return;
  }
  Frame = owner;
  wnd_ = ws::HandleOf(owner);
  handlerId_ = ws::Subclass(
      wnd_, [this](ws::HWND, ws::Msg& m, const ws::NextHandler& old) { NewWndProc(m, old); });
  // The frame answers skinned from now on: its indexes are read at once.
  if (AskControl(Frame, scIsSkinned) == 1) SkinData->UpdateIndexes();
}

TkFrameAdapter::~TkFrameAdapter() {
  // destroying_ is set first, so messages that arrive during teardown take the pass-on paths.
  destroying_ = true;
  ScrollWrapper.reset();
  if (handlerId_) ws::RemoveHandler(wnd_, handlerId_);
  Frame = nullptr;
}

void TkFrameAdapter::Loaded() {
  if (!Frame || AskControl(Frame, scIsSkinned) != 1) return;
  TkSkinManager* manager = SkinData->GetSkinManager();
  if (!manager) return;
  SkinData->UpdateIndexes();
  if (!manager->SkinData.SkinActive) return;
  // Under the third-party rule, a skinned frame notifies its parent form.
  if (SkinData->Skinned() && ThirdPartyRule(manager)) NotifyParentForm(Frame);
}

void TkFrameAdapter::Redraw() {
  if (Frame) {
    Frame->update();
    // WM_NCPAINT is sent besides update, so the non-client border is repainted too.
    ws::SendMessage(wnd_, ws::WM_NCPAINT, 0, 0);
  }
}

// The skin message, whatever the skin state; true when it was handled.
bool TkFrameAdapter::SkinStage(ws::Msg& msg, const ws::NextHandler& old) {
  TkSkinManager* manager = SkinData->GetSkinManager();
  // A command counts as ours only when lParam is this adapter's manager; commands from other
  // managers fall through unhandled.
  const bool ours = msg.lParam == ws::LPARAM(manager);
  switch (ws::HiWord(msg.wParam)) {
    case scNewSkin:
      if (!ours) return false;
      // On a new skin the children hear first. On removal the adapter clears itself first, then
      // the children, then forces a frame change so the non-client area is recomputed.
      BroadcastToControls(Frame, msg);
      HandleCommonMessage(msg, SkinData.get());
      return true;
    case scRemoveSkin:
      if (!ours) return false;
      ScrollWrapper.reset();
      HandleCommonMessage(msg, SkinData.get());
      BroadcastToControls(Frame, msg);
      ws::SetWindowPos(wnd_, 0, 0, 0, 0, ws::SWP_NOSIZE | ws::SWP_NOMOVE | ws::SWP_FRAMECHANGED);
      Redraw();
      return true;
    case scRepaint:
      if (!ours) return false;
      HandleCommonMessage(msg, SkinData.get());
      SkinData->UpdateIndexes();
      if (manager) {
        BroadcastToControls(Frame, msg);
        Redraw();
        RefreshScrollWnd(SkinData.get(), ScrollWrapper);
      }
      return true;
    case scIsSkinned:
      msg.result = 1;
      return true;
    case scPrepareUpdate:
      BroadcastToControls(Frame, msg);
      // Children receive the command, yet false is returned, so it also reaches the later stages.
      return false;
    case scGetSectionIndex:
      // The index is answered plus one, so an index of -1 (none) reads as 0.
      msg.result = SkinData->SkinIndex + 1;
      return true;
    case scGetBgInfo:
      HandleSkinCommand(msg, SkinData.get());
      return true;
    case scBeforeScroll:
    case scAfterScroll: {
      // Only the low byte of the frame's scBgDepends answer is tested. Redraw is turned off before
      // scrolling and back on, with a redraw, after it; false lets the command continue on.
      const bool depends =
          (SkinCommandToControl(Frame, scBgDepends, 0) & 0xFF) != 0 || SkinData->RepaintNeeded();
      if (depends) {
        const bool after = ws::HiWord(msg.wParam) == scAfterScroll;
        ws::SendMessage(wnd_, ws::WM_SETREDRAW, after ? 1 : 0, 0);
        if (after) Redraw();
      }
      return false;
    }
    case scGetApplication:
      msg.result = ws::LRESULT(QCoreApplication::instance());
      return true;
    default:
      (void)old;
      return false;
  }
}

void TkFrameAdapter::SkinnedCommand(ws::Msg& msg) {
  TkSkinManager* manager = SkinData->GetSkinManager();
  switch (ws::HiWord(msg.wParam)) {
    case scRecheckHot:
      if (SkinData->FHot) {
        SkinData->SetHot(false);
        Redraw();
      }
      return;
    case scSetHot:
      SkinData->SetHot(ws::LoWord(msg.wParam) == 1);
      BroadcastToChildWindows(wnd_, msg);
      return;
    case scIsHot:
      // The frame reports hot only while bit 0 of ContainerFlags is clear.
      msg.result = (SkinData->ContainerFlags & 1) == 0 && SkinData->FHot ? 1 : 0;
      return;
    case scResetRepaint:
      if (SkinData->IsTransparent()) SkinData->BGChanged = true;
      return;
    case scBgDepends: {
      const TkGeneralData* s = SkinData->Section();
      if (SkinData->SkinIndex < 0 || !manager || !s) {
        msg.result = 0;
        return;
      }
      msg.result = s->GradientPercent + s->ImagePercent > 0 || SkinData->RepaintNeeded() ? 1 : 0;
      return;
    }
    case scGetBgColor:
      if (SkinData->MustRepaint()) {
        // A frame that must repaint answers the transparent key instead of a colour.
        msg.result = ws::LRESULT(kTransparentKey);
        return;
      }
      HandleSkinCommand(msg, SkinData.get());
      return;
    default:
      HandleCommonMessage(msg, SkinData.get());
  }
}

void TkFrameAdapter::WindowMessage(ws::Msg& msg, const ws::NextHandler& old) {
  switch (msg.msg) {
    case ws::WM_MOVE:
    case ws::WM_SIZE:
      // A size always marks the background stale; a move does so only when a repaint is needed.
      // Once stale, child windows are told to invalidate.
      SkinData->BGChanged =
          SkinData->BGChanged || msg.msg == ws::WM_SIZE || SkinData->RepaintNeeded();
      if (SkinData->BGChanged) {
        BroadcastToChildWindows(wnd_, SkinMessage(scInvalidateStale, 0, 1));
        if (msg.msg == ws::WM_SIZE) Frame->update();
      }
      old(msg);
      return;
    case ws::WM_PAINT:
      // A frame without a parent, or one being destroyed, keeps the default painting.
      if (!Frame->parentWidget() || destroying_) {
        old(msg);
        return;
      }
      WMPaint(DcOf(msg));
      msg.result = 0;
      return;
    case ws::WM_ERASEBKGND:
      if (!Frame->isVisible()) {
        old(msg);
        return;
      }
      // Erasing is reported done even when skipped. A stale cache that must repaint is left for
      // WM_PAINT, and a hot frame is not painted here.
      msg.result = 1;
      if (FormAnimating()) return;
      SkinData->SetHot(SkinData->IsHot());
      if (!SkinData->FHot && !(SkinData->MustRepaint() && SkinData->BGChanged))
        PaintFrame(DcOf(msg));
      return;
    case ws::WM_NCPAINT:
      // The non-client paint is swallowed after the hot state is refreshed.
      SkinData->SetHot(SkinData->IsHot());
      msg.result = 0;
      return;
    case ws::WM_PARENTNOTIFY: {
      const int event = ws::LoWord(msg.wParam);
      old(msg);
      if (event == ws::WM_CREATE || event == ws::WM_DESTROY) {
        if (ScrollWrapper) ScrollWrapper->RereadScrollInfo(false);
        if (event == ws::WM_CREATE && ThirdPartyRule(SkinData->GetSkinManager()))
          NotifyParentForm(Frame);
      }
      return;
    }
    case ws::WM_PRINT:
      SkinData->SetHot(false);
      // The frame and its scroll bars are painted into the print DC, and the message is not passed
      // on.
      if (ControlIsReady(Frame)) {
        PaintFrame(DcOf(msg));
        if (ScrollWrapper) ScrollWrapper->PaintScrollBars(DcOf(msg), -1);
      }
      return;
    case ws::CM_VISIBLECHANGED:
      SkinData->BGChanged = true;
      old(msg);
      if (TkSkinManager* manager = SkinData->GetSkinManager())
        SendSkinCommand(wnd_, scRepaint, ws::LPARAM(manager));
      return;
    case ws::CM_MOUSEENTER:
      old(msg);
      // Nested frames the mouse left hear so.
      for (QObject* child : Frame->children()) {
        auto* nested = qobject_cast<QWidget*>(child);
        // Non-frames are skipped, as is the nested frame whose pointer matches lParam.
        if (!nested || !IsFrame(nested) || ws::LPARAM(nested) == msg.lParam) continue;
        if (SkinCommandToControl(nested, scIsSkinned, 0) == 1)
          ws::SendMessage(ws::HandleOf(nested), ws::CM_MOUSELEAVE, 0, 0);
      }
      if (TkSkinManager* manager = TkSkinManager::Default(); manager && manager->Component)
        manager->Component->SetActiveControl(wnd_);
      return;
    case CM_SHOWINGCHANGED:
      old(msg);
      RefreshScrollWnd(SkinData.get(), ScrollWrapper);
      if (ThirdPartyRule(SkinData->GetSkinManager())) NotifyParentForm(Frame);
      return;
    default:
      old(msg);
  }
}

void TkFrameAdapter::NewWndProc(ws::Msg& msg, const ws::NextHandler& old) {
  // Without a frame every message goes to the previous handler.
  if (!Frame) {
    old(msg);
    return;
  }
  if (msg.msg == SM_SKINCMD && SkinStage(msg, old)) return;
  TkSkinManager* manager = SkinData->GetSkinManager();
  // The skinned stages run only while the frame is skinned and its manager's skin is active.
  if (destroying_ || !SkinData->Skinned() || !manager || !manager->SkinData.SkinActive) {
    old(msg);
    return;
  }
  if (msg.msg == SM_SKINCMD) {
    SkinnedCommand(msg);
    return;
  }
  WindowMessage(msg, old);
}

void TkFrameAdapter::WMPaint(ws::Dc* dc) {
  // When no repaint is needed, the frame only asks Qt for an update.
  if (!destroying_ && Frame->parentWidget() && !SkinData->MustRepaint()) Frame->update();
  if (!dc) return;  // Qt paints only inside its paint events
  dc->SaveDC();
  if (SkinData->MustRepaint()) {
    SkinData->SetHot(SkinData->IsHot());
    if (!SkinData->FHot) PaintFrame(dc);
  }
  dc->RestoreDC(-1);
}

void TkFrameAdapter::PrepareCache() {
  if (SkinData->MustRepaint()) {
    SkinData->InitCacheBmp();
    // The cache is sized to the frame and filled from the parent's background at the frame's
    // position.
    SizeLinkCache(SkinData->FCacheBmp, Frame->size());
    TParentBgInfo info;
    const TBgSource bg = SkinData->GetParentBg(info);
    PaintControlItem(*SkinData, bg, false, false, SkinData->FCacheBmp, Frame->pos(),
                     {0, 0, Frame->width(), Frame->height()}, 0);
  }
  // BGChanged is cleared even when no cache was painted.
  SkinData->BGChanged = false;
}

void TkFrameAdapter::PlainPaint(ws::Dc& dc) {
  SkinData->SetHot(false);
  TkSkinManager* manager = SkinData->GetSkinManager();
  // b is the left width of the border mask, or 0 when there is no manager or the index is invalid.
  const int b = manager && manager->IsValidImgIndex(SkinData->BorderIndex)
                    ? manager->MaskWidthLeft(SkinData->BorderIndex)
                    : 0;
  const Rect r{0, 0, Frame->width(), Frame->height()};
  dc.SaveDC();
  ExcludeGraphicControls(dc, Frame, 0, 0);
  // Without a border, the whole frame is filled in the background colour.
  if (b == 0) {
    FillDCRect(dc, r, SkinData->BgColor(0));
    dc.RestoreDC(-1);
    return;
  }
  // The border mask into a cache of the frame's size; the inside in the
  // background colour; the border strips copied over. No cache is kept.
  SizeLinkCache(SkinData->FCacheBmp, Frame->size());
  ws::Dc cacheDc(SkinData->FCacheBmp);
  PaintControlBorder(cacheDc, r, b, 0, *SkinData);
  // For example, a 200x100 frame with b=4 is filled over (4,4,196,96).
  FillDCRect(dc, {r.left + b, r.top + b, r.right - b, r.bottom - b}, SkinData->BgColor(0));
  dc.RestoreDC(-1);
  BlitFrame(&dc, wnd_, SkinData->FCacheBmp, b);
  SkinData->FCacheBmp = QImage();
}

void TkFrameAdapter::PaintFrame(ws::Dc* dc) {
  if (!dc || FormAnimating()) return;
  if (!SkinData->MustRepaint()) {
    PlainPaint(*dc);
    return;
  }
  dc->SaveDC();
  SkinData->SetHot(SkinData->IsHot());
  if (!SkinData->FHot) {
    // A frame found half visible on the last paint forces the cache to be rebuilt this time.
    SkinData->BGChanged = SkinData->BGChanged || SkinData->HalfVisible;
    SkinData->HalfVisible = false;
    if (SkinData->RepaintNeeded() && Frame->parentWidget()) {
      // A frame partly outside its parent's client area is painted anew
      // each time.
      const QRect client = Frame->parentWidget()->rect();
      // The frame counts as half visible when the point one pixel inside its top-left corner, or
      // its bottom-right corner, lies outside the parent's rectangle.
      SkinData->HalfVisible = !client.contains(Frame->pos() + QPoint(1, 1)) ||
                              !client.contains(Frame->geometry().bottomRight());
    }
    const bool stale = SkinData->BGChanged;
    // While painting is suspended, the old cache is blitted as it stands.
    if (stale && !SkinData->Suspended) PrepareCache();
    BlitWhole(dc, wnd_, SkinData->FCacheBmp);
    RecheckHotChildren(Frame);
  }
  dc->RestoreDC(-1);
}

}  // namespace kelmo::skinwnd
