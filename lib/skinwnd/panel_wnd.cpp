/*
 * Skins group boxes, framed panels, dialog panels and transparent panels. Each wrapper renders its
 * look into the link's cache bitmap from the skin section over the parent's background, then
 * copies it to the DC. BGChanged marks the cache stale and is cleared by each Prepare step. Frame
 * strips stand in for the non-client paint, and erase fills the client area. A panel's section
 * follows its QFrame bevels, while a dialog panel picks CHECKBOX or GROUPBOX by its class name.
 */
#include "skinwnd/panel_wnd.h"

#include <QApplication>
#include <QFrame>
#include <QWidget>
#include <algorithm>

#include "skin/control_utils.h"
#include "skin/item_painting.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/skin_text.h"
#include "skinwnd/control_queries.h"
#include "winshim/draw_text.h"
#include "winshim/non_client.h"

namespace kelmo::skinwnd {

using namespace kelmo::skin;

namespace {

// The parent's answer to command 34 as a source placed at the window.
TBgSource ParentSourceAt(HWND wnd, QPoint pos, TParentBgInfo& info) {
  QWidget* w = ws::WidgetOf(wnd);
  // info is reset first, so it reads empty when there is no parent.
  info = {};
  if (w && w->parentWidget()) GetControlBgInfo(info, w->parentWidget(), false);
  TBgSource s = BgInfoToSource(info);
  // Only a bitmap source is shifted by the window's position in the parent, so its pixels line up
  // with the window. A colour source needs no offset.
  if (s.HasBitmap) {
    s.X += pos.x();
    s.Y += pos.y();
  }
  return s;
}

// The indexes are recomputed with the name, so the new section is used at the next paint.
void SetSection(TkCommonData& link, const QString& section) {
  link.SkinSection = section;
  link.UpdateIndexes();
}

}  // namespace

// Group box.

Rect TkaGroupBoxWnd::CaptionStrip() {
  // A 1x1 image gives a DC carrying the window's font, used only for measuring.
  QImage probe = CreateBmp24(1, 1);
  ws::Dc dc(probe);
  dc.SelectFont({FontOf(WndHandle), 0});
  Rect t{0, 0, 0, 0};
  ws::DrawText(dc, KeptText, t, ws::DT_CALCRECT | ws::DT_CENTER);
  // The strip starts 6 pixels in and is 14 wider and 2 taller than the text, with a height of at
  // least 4 for the text. For example, text 50x13 gives {6, 0, 64, 15}. In a box narrower than 64,
  // the right edge is pulled in to the width minus 1.
  Rect strip{6, 0, t.Width() + 14, std::max(4, t.Height()) + 2};
  if (Extent.width() < t.Width() + 14) strip.right = Extent.width() - 1;
  return strip;
}

void TkaGroupBoxWnd::PrepareGroupCache() {
  // Geometry is refreshed and the cache resized to it before anything is drawn.
  GetWndGeometry(*this);
  SizeLinkCache(SkinLink->FCacheBmp, Extent);
  QImage& cache = SkinLink->FCacheBmp;
  const int w = Extent.width(), h = Extent.height();
  const Rect strip = CaptionStrip();
  TParentBgInfo info;
  const TBgSource bg = ParentSourceAt(WndHandle, PosInParent, info);
  ws::Dc dc(cache);
  // The strip and the band beside it show the parent's background.
  auto parentBehind = [&](const Rect& r) {
    if (bg.HasBitmap && bg.Bitmap) {
      QImage& source = const_cast<QImage&>(*bg.Bitmap);
      ws::Dc src(source);
      dc.BitBlt(r.left, r.top, r.Width(), r.Height(), src, bg.X + r.left, bg.Y + r.top,
                ws::SRCCOPY);
    } else {
      ws::FillSolidRect(dc, r, ws::ColorToRGB(info.Color));
    }
  };
  // The band down to the strip's bottom gets the parent's background first. The frame item then
  // starts half the strip's height down, so its top edge runs through the caption's middle.
  parentBehind({0, 0, w, strip.bottom});
  PaintControlItem(*SkinLink, bg, true, true, cache, PosInParent, {0, strip.Height() / 2, w, h}, 0);
  if (!KeptText.isEmpty()) {
    // With a caption, the strip is covered with the parent's background again, cutting the frame
    // line where the text goes.
    parentBehind(strip);
    dc.SelectBrush(ws::Brush::Hollow());
    dc.SelectFont({FontOf(WndHandle), 0});
    DrawControlText(dc, KeptText, true, false, *SkinLink, 0x25, strip);
  }
  // Clearing BGChanged marks the cache current for the erase handler.
  SkinLink->BGChanged = false;
}

void TkaGroupBoxWnd::PaintGroupBox(Msg& msg) {
  GetWndGeometry(*this);
  // The hot state is refreshed first, and while it is set nothing is painted.
  SkinLink->SetHot(SkinLink->IsHot());
  if (SkinLink->FHot) return;
  ws::Dc* dc = DcOf(msg);
  PrepareGroupCache();
  if (dc && InDialog) {
    // A dialog's group box leaves its inner area to the window.
    TkSkinManager* m = LinkManager();
    const int b = SkinLink->BorderIndex;
    const Rect strip = CaptionStrip();
    dc->SaveDC();
    // The clipped-out rectangle lies inside the border masks' widths and below the caption strip.
    // Without a manager those widths count as 0.
    dc->ExcludeClipRect(m ? m->MaskWidthLeft(b) : 0, strip.Height(),
                        Extent.width() - (m ? m->MaskWidthRight(b) : 0),
                        Extent.height() - (m ? m->MaskWidthBottom(b) : 0));
    BlitWhole(dc, WndHandle, SkinLink->FCacheBmp);
    dc->RestoreDC(-1);
  } else {
    BlitWhole(dc, WndHandle, SkinLink->FCacheBmp);
  }
  // Children that may have turned hot are checked after the box has painted.
  if (QWidget* w = ws::WidgetOf(WndHandle)) RecheckHotChildren(w);
}

void TkaGroupBoxWnd::WndProc(Msg& msg, const NextHandler& next) {
  if (msg.msg == SM_SKINCMD) {
    const int command = ws::HiWord(msg.wParam);
    // Removing the skin turns off opaque painting of the owner before the base handles the
    // command.
    if (command == scRemoveSkin) {
      if (QWidget* owner = OwnerControl()) owner->setAttribute(Qt::WA_OpaquePaintEvent, false);
    } else if (command == scCaptionHeight) {
      // The caption height is measured with current geometry and answered without going to the
      // base.
      GetWndGeometry(*this);
      msg.result = CaptionStrip().Height();
      return;
    }
    TkaMainWnd::WndProc(msg, next);
    return;
  }
  switch (msg.msg) {
    case ws::WM_SETTEXT: {
      TkaMainWnd::WndProc(msg, next);
      // A new caption marks the cache stale and asks for a repaint.
      SkinLink->BGChanged = true;
      Invalidate(WndHandle);
      return;
    }
    case ws::WM_PAINT:
      // In a dialog, paint and erase go to the base, and the box is drawn on WM_NCPAINT instead.
      if (InDialog) break;
      PaintGroupBox(msg);
      msg.result = 0;
      return;
    case ws::WM_ERASEBKGND:
      if (InDialog) break;
      // Only a DC passed in both parameters is painted here; a paint
      // follows for the rest.
      if (msg.wParam && msg.wParam == ws::WPARAM(msg.lParam)) {
        ws::Dc* dc = DcOf(msg);
        // A stale cache is rebuilt first. If the rebuild left it current, it is copied when the
        // link must repaint; otherwise the box is filled with the window's background colour.
        if (SkinLink->BGChanged) PrepareGroupCache();
        if (!SkinLink->BGChanged) {
          if (SkinLink->MustRepaint())
            BlitWhole(dc, WndHandle, SkinLink->FCacheBmp);
          else
            ws::FillSolidRect(*dc, {0, 0, Extent.width(), Extent.height()},
                              ws::ColorToRGB(GetWndBgColor(WndHandle)));
        }
      }
      // Erase is reported done in every case here.
      msg.result = 1;
      return;
    case ws::WM_NCPAINT: {
      if (!InDialog) break;
      // WM_NCPAINT carries a region, not a DC: the frame goes through the
      // window's own DC.
      auto dc = ws::GetWindowDC(WndHandle);
      // The copy carries the window DC in wParam, so PaintGroupBox gets it as it would with a
      // paint message.
      Msg paint = msg;
      paint.wParam = ws::WPARAM(dc.get());
      PaintGroupBox(paint);
      // The DC goes back only when one was obtained.
      if (dc) ws::ReleaseDC(WndHandle, std::move(dc));
      msg.result = 1;
      return;
    }
    case ws::WM_PARENTNOTIFY:
      TkaMainWnd::WndProc(msg, next);
      // When a child is created, the owner's parent form is notified.
      if (msg.wParam == ws::WM_CREATE)
        if (QWidget* owner = OwnerControl()) NotifyParentForm(owner);
      return;
    case ws::WM_PRINT:
      if (InDialog) break;
      // Printing always rebuilds the cache before painting.
      SkinLink->BGChanged = true;
      msg.lParam = 1;
      PaintGroupBox(msg);
      return;
    default:
      break;
  }
  TkaMainWnd::WndProc(msg, next);
}

// Panel.

PanelBevels PanelBevelsOf(const QFrame& frame) {
  // Raised gives bvRaised and Sunken gives bvLowered; any other shadow, or NoFrame, gives none. An
  // int property named bevelInner sets the inner bevel, and a plain Box counts as a single border.
  PanelBevels b;
  switch (frame.frameShadow()) {
    case QFrame::Raised:
      b.outer = bvRaised;
      break;
    case QFrame::Sunken:
      b.outer = bvLowered;
      break;
    default:
      b.outer = bvNone;
      break;
  }
  if (frame.frameShape() == QFrame::NoFrame) b.outer = bvNone;
  const QVariant inner = frame.property("bevelInner");
  if (inner.isValid()) b.inner = inner.toInt();
  b.singleBorder = frame.frameShape() == QFrame::Box && frame.frameShadow() == QFrame::Plain;
  return b;
}

// A lowered outer bevel with a raised inner one, or the reverse, gets GROUPBOX. Lowered alone gets
// PANEL_LOW and raised alone PANEL. No outer bevel gets CHECKBOX, or PANEL_LOW with a single
// border.
QString PanelSectionFor(const PanelBevels& b) {
  switch (b.outer) {
    case bvLowered:
      return b.inner == bvRaised ? QStringLiteral("GROUPBOX") : QStringLiteral("PANEL_LOW");
    case bvRaised:
      return b.inner == bvLowered ? QStringLiteral("GROUPBOX") : QStringLiteral("PANEL");
    default:
      return b.singleBorder ? QStringLiteral("PANEL_LOW") : QStringLiteral("CHECKBOX");
  }
}

TkaPanelWnd::TkaPanelWnd(HWND wnd, TkCommonData* link, TkSkinManager* manager,
                         const QString& sectionName, bool repaint)
    : TkaMainWnd(wnd, link, manager, sectionName, repaint) {
  // Only a QFrame owner replaces the section passed in.
  if (auto* frame = qobject_cast<QFrame*>(OwnerControl()))
    SetSection(*SkinLink, PanelSectionFor(PanelBevelsOf(*frame)));
}

// The frame's width in pixels, or 0 when the window is not a QFrame. Client painting stays inside
// it.
int TkaPanelWnd::Border() const {
  auto* frame = qobject_cast<QFrame*>(ws::WidgetOf(WndHandle));
  return frame ? frame->frameWidth() : 0;
}

void TkaPanelWnd::PrepareCache() {
  GetWndGeometry(*this);
  SizeLinkCache(SkinLink->FCacheBmp, Extent);
  QImage& cache = SkinLink->FCacheBmp;
  TParentBgInfo info;
  // Unlike the group box and dialog panel, the background source comes from the link itself.
  const TBgSource bg = SkinLink->GetParentBg(info);
  PaintControlItem(*SkinLink, bg, true, true, cache, PosInParent,
                   {0, 0, Extent.width(), Extent.height()}, 0);
  if (!KeptText.isEmpty()) {
    // The caption in the middle of the client area, one line of "W" high.
    QWidget* w = ws::WidgetOf(WndHandle);
    const QRect c = w ? w->contentsRect() : QRect();
    const QFont font = FontOf(WndHandle);
    const int th = TextExtentOf(font, QStringLiteral("W")).height();
    const int top = (c.top() + c.bottom() + 1 - th) / 2;
    ws::Dc dc(cache);
    dc.SelectBrush(ws::Brush::Hollow());
    dc.SelectFont({font, 0});
    DrawControlText(dc, KeptText, WndEnabled(WndHandle), false, *SkinLink,
                    ws::DT_CENTER | ws::DT_VCENTER, {c.left(), top, c.right() + 1, top + th});
  }
  SkinLink->BGChanged = false;
}

void TkaPanelWnd::PaintPanel(ws::Dc* dc) {
  QWidget* w = ws::WidgetOf(WndHandle);
  // Nothing is painted for a hidden widget under a hidden parent. A hidden widget with a shown
  // parent, or with no parent, still paints.
  if (!w || (w->parentWidget() && !w->parentWidget()->isVisible() && !w->isVisible())) return;
  SkinLink->SetHot(SkinLink->IsHot());
  if (SkinLink->FHot) return;
  // A half-visible flag or a changed background forces a rebuild, and the half-visible flag is
  // consumed either way.
  const bool stale = SkinLink->HalfVisible || SkinLink->BGChanged;
  SkinLink->HalfVisible = false;
  if (stale) PrepareCache();
  const int b = Border();
  // Only the area inside the border is copied; the frame comes from PaintPanelFrame.
  BlitCache(dc, WndHandle, SkinLink->FCacheBmp, {b, b, Extent.width() - b, Extent.height() - b});
  RecheckHotChildren(w);
}

void TkaPanelWnd::PaintPanelFrame(ws::Dc* dc) {
  GetWndGeometry(*this);
  BlitFrame(dc, WndHandle, SkinLink->FCacheBmp, Border());
}

void TkaPanelWnd::WndProc(Msg& msg, const NextHandler& next) {
  if (msg.msg == SM_SKINCMD) {
    switch (ws::HiWord(msg.wParam)) {
      case scNewSkin:
      case scRepaint:
        TkaMainWnd::WndProc(msg, next);
        // New skin and repaint commands reach the children after the panel itself has handled
        // them.
        BroadcastToWndChildren(OwnerControl(), WndHandle, msg);
        return;
      case scRemoveSkin:
        // The skin index is cleared and opaque painting turned off before the base handles the
        // removal.
        SkinLink->SkinIndex = -1;
        if (QWidget* owner = OwnerControl()) owner->setAttribute(Qt::WA_OpaquePaintEvent, false);
        break;
      // Dropping the hot flag and invalidating makes the next paint draw the skinned face again.
      case scRecheckHot:
        SkinLink->SetHot(false);
        Invalidate(WndHandle);
        return;
      case scIsSkinned:
        msg.result = 1;
        return;
      // Scroll updates stop here without reaching the base.
      case scUpdateScrolls:
        return;
      case scGetApplication:
        msg.result = ws::LRESULT(QCoreApplication::instance());
        return;
      default:
        break;
    }
    TkaMainWnd::WndProc(msg, next);
    return;
  }
  // Ordinary messages are intercepted only while the link is skinned.
  if (SkinLink->Skinned()) {
    switch (msg.msg) {
      case ws::WM_SETTEXT:
        // A hidden panel's text change goes to the base alone.
        if (!WndVisible(WndHandle)) break;
        // Redraw is held off while the base sets the text. The cache is then marked stale and the
        // window invalidated, so the new caption is drawn from a rebuilt cache.
        WithoutRedraw(WndHandle, [&] { TkaMainWnd::WndProc(msg, next); });
        SkinLink->BGChanged = true;
        Invalidate(WndHandle);
        return;
      case ws::WM_PAINT:
        // The frame strips stand for the non-client paint: a Qt frame is
        // painted with the widget.
        GetWndGeometry(*this);
        // Without a DC the window is only invalidated, and the frame strips are painted with a
        // null DC unless the link is hot.
        if (!DcOf(msg)) Invalidate(WndHandle);
        if (!SkinLink->FHot) PaintPanelFrame(DcOf(msg));
        return;
      case ws::WM_ERASEBKGND:
        GetWndGeometry(*this);
        // The client area is painted on erase, and erase is reported done.
        PaintPanel(DcOf(msg));
        msg.result = 1;
        return;
      case ws::WM_UPDATEUISTATE:
        msg.result = 1;
        return;
      case ws::WM_NCPAINT:
        PaintPanelFrame(nullptr);
        msg.result = 0;
        return;
      case ws::WM_PARENTNOTIFY:
        TkaMainWnd::WndProc(msg, next);
        if (msg.wParam == ws::WM_CREATE)
          if (QWidget* owner = OwnerControl()) NotifyParentForm(owner);
        return;
      // Printing paints the client area and then the frame into the given DC.
      case ws::WM_PRINT:
        GetWndGeometry(*this);
        PaintPanel(DcOf(msg));
        PaintPanelFrame(DcOf(msg));
        return;
      default:
        break;
    }
  }
  TkaMainWnd::WndProc(msg, next);
}

// Dialog panel.

TkaDlgPanelWnd::TkaDlgPanelWnd(HWND wnd, TkCommonData* link, TkSkinManager* manager,
                               const QString& sectionName, bool repaint)
    : TkaMainWnd(wnd, link, manager, sectionName, repaint) {
  // Finds the widget behind the handle: a top-level itself, or else a descendant found by
  // FindControlByHandle. The search stops at the first match.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (ws::FindHandle(top) == wnd) PanelControl = top;
    if (!PanelControl) PanelControl = FindControlByHandle(top, wnd);
    if (PanelControl) break;
  }
  // Only a TPanel keeps PanelControl and gets CHECKBOX. Any other window drops it and is skinned
  // as GROUPBOX, so the palette steps below do nothing for it.
  const bool plainPanel = PanelControl && ws::GetClassName(wnd) == QLatin1String("TPanel");
  if (!plainPanel) PanelControl = nullptr;
  SetSection(*SkinLink, plainPanel ? QStringLiteral("CHECKBOX") : QStringLiteral("GROUPBOX"));
}

void TkaDlgPanelWnd::KeepOwnLook() {
  // The palette is kept before the global colour is applied, so RestoreOwnLook can put it back.
  if (PanelControl) ownPalette_ = PanelControl->palette();
  SetGlobalColor();
}

void TkaDlgPanelWnd::RestoreOwnLook() {
  // Restores only when a palette was kept.
  if (PanelControl && ownPalette_) PanelControl->setPalette(*ownPalette_);
}

void TkaDlgPanelWnd::SetGlobalColor() {
  TkSkinManager* m = LinkManager();
  if (!PanelControl || !m) return;
  const QColor global = ws::ToQColor(m->GetGlobalColor());
  // An equal window colour leaves the palette untouched. This runs on every paint and on every
  // parent notice.
  if (PanelControl->palette().color(QPalette::Window) == global) return;
  QPalette p = PanelControl->palette();
  p.setColor(QPalette::Window, global);
  PanelControl->setPalette(p);
}

void TkaDlgPanelWnd::ApplySectionLook() {
  TkaMainWnd::ApplySectionLook();
  SetGlobalColor();
}

void TkaDlgPanelWnd::PrepareCache() {
  GetWndGeometry(*this);
  SizeLinkCache(SkinLink->FCacheBmp, Extent);
  TParentBgInfo info;
  // The background source is the parent's answer shifted to the panel's position.
  const TBgSource bg = ParentSourceAt(WndHandle, PosInParent, info);
  PaintControlItem(*SkinLink, bg, true, true, SkinLink->FCacheBmp, PosInParent,
                   {0, 0, Extent.width(), Extent.height()}, 0);
  SkinLink->BGChanged = false;
}

// The client cache is rebuilt on each call, not only when stale, then copied inside the frame
// width.
void TkaDlgPanelWnd::PaintDlgPanelClient(ws::Dc* dc) {
  if (!SkinLink->Skinned()) return;
  SkinLink->SetHot(SkinLink->IsHot());
  if (SkinLink->FHot) return;
  PrepareCache();
  auto* frame = qobject_cast<QFrame*>(ws::WidgetOf(WndHandle));
  const int b = frame ? frame->frameWidth() : 0;
  BlitCache(dc, WndHandle, SkinLink->FCacheBmp, {b, b, Extent.width() - b, Extent.height() - b});
}

void TkaDlgPanelWnd::PaintDlgPanelFrame(ws::Dc* dc) {
  auto* frame = qobject_cast<QFrame*>(ws::WidgetOf(WndHandle));
  const int b = frame ? frame->frameWidth() : 0;
  if (b < -5) return;
  // The frame rebuilds the cache as well, marking it stale first.
  SkinLink->BGChanged = true;
  PrepareCache();
  // The skinned frame reaches 6 pixels into the client area.
  BlitFrame(dc, WndHandle, SkinLink->FCacheBmp, b + 6);
}

void TkaDlgPanelWnd::WndProc(Msg& msg, const NextHandler& next) {
  if (msg.msg == SM_SKINCMD) {
    // Only a new skin is broadcast to the children, before the base handles it.
    if (ws::HiWord(msg.wParam) == scNewSkin) BroadcastToWndChildren(OwnerControl(), WndHandle, msg);
    TkaMainWnd::WndProc(msg, next);
    return;
  }
  switch (msg.msg) {
    case ws::WM_SETTEXT:
      // Text changes on a visible panel mark the cache stale and still reach the base.
      if (WndVisible(WndHandle)) SkinLink->BGChanged = true;
      break;
    case ws::WM_PAINT:
      SetGlobalColor();
      // The frame strips stand for the non-client paint.
      if (DcOf(msg)) PaintDlgPanelFrame(DcOf(msg));
      return;
    case ws::WM_ERASEBKGND:
      // The DC's state is saved around the client paint, so it returns to the caller as it came.
      if (ws::Dc* dc = DcOf(msg)) {
        dc->SaveDC();
        PaintDlgPanelClient(dc);
        dc->RestoreDC(-1);
      }
      msg.result = 1;
      return;
    case ws::WM_NCPAINT:
      PaintDlgPanelFrame(nullptr);
      msg.result = 1;
      return;
    case ws::WM_UPDATEUISTATE:
      msg.result = 1;
      return;
    case ws::WM_PARENTNOTIFY:
      TkaMainWnd::WndProc(msg, next);
      SetGlobalColor();
      // The palette is checked again after a child notice, and a created child makes the panel's
      // parent form notified.
      if (msg.wParam == ws::WM_CREATE && PanelControl) NotifyParentForm(PanelControl);
      return;
    case ws::WM_PRINT:
      PaintDlgPanelClient(DcOf(msg));
      PaintDlgPanelFrame(DcOf(msg));
      return;
    // A theme change puts the system button face into the palette. SetGlobalColor on the next
    // paint sets the skin colour again.
    case ws::WM_THEMECHANGED:
      if (PanelControl) {
        QPalette p = PanelControl->palette();
        p.setColor(QPalette::Window, ws::ToQColor(ws::GetSysColor(ws::COLOR_BTNFACE)));
        PanelControl->setPalette(p);
      }
      break;
    default:
      break;
  }
  TkaMainWnd::WndProc(msg, next);
}

// Transparent panel.

void TkaTransPanelWnd::WndProc(Msg& msg, const NextHandler& next) {
  switch (msg.msg) {
    case ws::WM_ERASEBKGND:
      // Erase paints the whole face and is not passed on.
      PaintWhole(DcOf(msg));
      return;
    case ws::WM_PAINT:
      // Painted on erase; the window's own paint would cover it.
      if (DcOf(msg)) return;
      break;
    case ws::WM_NCPAINT:
      // Non-client paint is dropped entirely.
      return;
    default:
      break;
  }
  TkaMainWnd::WndProc(msg, next);
}

void TkaTransPanelWnd::PaintWhole(ws::Dc* dc) {
  GetWndGeometry(*this);
  // The cache is marked stale before the command, so each erase paints from rebuilt content.
  SkinLink->BGChanged = true;
  // The root paints the section over the parent's background.
  SendSkinCommand(WndHandle, scUpdateScrolls, 0);
  BlitWhole(dc, WndHandle, SkinLink->FCacheBmp);
}

}  // namespace kelmo::skinwnd
