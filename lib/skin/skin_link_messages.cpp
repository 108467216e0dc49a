// The skin link's answers: the skin commands it answers for its owner and
// the window messages every skinned owner passes through it.
#include <QLabel>
#include <QLayout>
#include <QMenu>

#include "skin/control_utils.h"
#include "skin/glow.h"
#include "skin/skin_link.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/skin_startup.h"
#include "skin/skin_state.h"
#include "skin/skin_text.h"
#include "skin/system_helpers.h"
#include "winshim/system_profile.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {

// The frame of the owner drawn again (its non-client margin and its face).
void RedrawFrame(QWidget* owner) {
  // WM_NCPAINT is sent only when the owner has a native handle, with wParam 1 for the whole frame.
  // update() repaints the face either way.
  if (const ws::HWND h = ws::FindHandle(owner)) ws::SendMessage(h, ws::WM_NCPAINT, 1, 0);
  owner->update();
}

// A child the container's layout places moves and grows with it.
bool AnchoredRightOrBottom(const QWidget* container, QWidget* child) {
  // A container without a layout anchors no child.
  return container->layout() && container->layout()->indexOf(child) >= 0;
}

// The answer to command 21: the section's colour mixed with the parent's
// by the transparency, t% of the parent's colour.
TColor AnswerBgColor(const TkCommonData& link) {
  QWidget* owner = link.Owner();
  // An unskinned owner answers with its palette colour.
  if (!link.Skinned()) return ControlColor(owner);
  const TkGeneralData& s = *link.Section();
  if (s.Transparency == 0) return s.Color;
  QWidget* parent = owner->parentWidget();
  // The parent's answer is kTransparentKey when it has none.
  TColor p = parent ? TColor(SkinCommandToControl(parent, scGetBgColor, kTransparentKey))
                    : ControlColor(owner);
  // Full transparency returns the parent's colour, or the parent's palette colour when the parent
  // answered kTransparentKey.
  if (s.Transparency == 100) return p == kTransparentKey ? ControlColor(parent) : p;
  if (p == kTransparentKey || !parent) p = ControlColor(parent ? parent : owner);
  const int t = s.Transparency;
  // The top byte comes from the parent's colour. Each low channel then moves from the section's
  // value toward the parent's by t percent.
  TColor out = p & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int pc = int((p >> shift) & 0xFF), cc = int((s.Color >> shift) & 0xFF);
    // With t 25, section 200 and parent 100, the channel is 200 + 25 * (100 - 200) / 100 = 175.
    // The integer division truncates toward zero.
    out |= TColor(ClampByte(cc + t * (pc - cc) / 100)) << shift;
  }
  return out;
}

}  // namespace

// Ready 1 answers with a colour and Ready 2 with a bitmap. An unskinned link or one with a custom
// colour answers with its palette colour.
void AnswerBgInfo(TkCommonData& link, TParentBgInfo& info, bool hot) {
  QWidget* owner = link.Owner();
  const TkSkinManager* m = link.GetSkinManager();
  if (!link.Skinned() || link.CustomColor) {
    info.Ready = 1;
    if (owner) info.Color = ControlColor(owner);
    return;
  }
  const TkGeneralData& s = *link.Section();
  const int t = hot ? s.HotTransparency : s.Transparency;
  const int g = hot ? s.HotGradientPercent : s.GradientPercent;
  const int i = hot ? s.HotImagePercent : s.ImagePercent;
  const bool cache = !link.FCacheBmp.isNull();
  auto colour = [&](TColor c) {
    info.Ready = 1;
    info.Color = c;
  };
  if (t == 100) {
    bool thin = true;
    if (m->IsValidImgIndex(link.BorderIndex)) {
      const TkMaskData& b = m->ma[std::size_t(link.BorderIndex)];
      // A thin border has horizontal sides summing to at most 24 and vertical sides summing to
      // less than 25. A link with no border mask counts as thin.
      thin = b.WL + b.WR <= 24 && b.WT + b.WB < 25;
    }
    QWidget* parent = owner ? owner->parentWidget() : nullptr;
    // The default manager if there is one, else the link's own.
    const TkSkinManager* global = TkSkinManager::Default() ? TkSkinManager::Default() : m;
    if (thin) {
      // The question goes up to the parent, whose background shows here.
      if (!parent) return colour(global->GetGlobalColor());
      GetControlBgInfo(info, parent, info.PaintFlag);
      // The owner's offset is added only when the parent answered with a bitmap.
      if (info.Ready == 2) {
        info.X += owner->x();
        info.Y += owner->y();
      }
      return;
    }
    // A thick border over a fully transparent section answers with a colour when there is no
    // cache. With a cache it falls through to the bitmap answer below.
    if (!cache) return colour(parent ? GetBgColorOf(parent) : global->GetGlobalColor());
  }
  // A partly transparent section with no cache answers kTransparentKey.
  if (t > 0 && t < 100 && !cache) return colour(kTransparentKey);
  if (t == 0 && g <= 0 && i <= 0) {
    // A plain section: its colour.
    colour(link.BgColor(hot ? 1 : 0));
    info.Bitmap = cache ? &link.FCacheBmp : nullptr;
    // With PaintFlag and a DC, the clip rectangle is filled with the colour at once.
    if (info.PaintFlag && info.DC) FillDCRect(*info.DC, info.ClipRect, info.Color);
    return;
  }
  if (!cache) return colour(kTransparentKey);
  info.Ready = 2;
  if (info.PaintFlag && info.DC) {
    const Rect& r = info.ClipRect;
    const ws::Dc source(link.FCacheBmp);
    // The clip rectangle is filled from the cache at info.X, info.Y.
    info.DC->BitBlt(r.left, r.top, r.Width(), r.Height(), source, info.X, info.Y, ws::SRCCOPY);
    return;
  }
  info.Bitmap = &link.FCacheBmp;
  // Otherwise the cache itself is handed back with origin 0, 0.
  info.X = info.Y = 0;
}

namespace {

// The owner without the skin: an edit-like one gets the window colours
// back (each unless kept custom) and its frame redrawn; the labels on any
// other windowed owner get the window text colour.
void RestoreUnskinnedColors(TkCommonData& link) {
  QWidget* owner = link.Owner();
  if (link.OwnerIsEditLike()) {
    QPalette p = owner->palette();
    if (!link.CustomColor)
      p.setColor(QPalette::Base, ws::ToQColor(ws::GetSysColor(ws::COLOR_WINDOW)));
    if (!link.CustomFont)
      p.setColor(QPalette::Text, ws::ToQColor(ws::GetSysColor(ws::COLOR_WINDOWTEXT)));
    owner->setPalette(p);
    // The frame is redrawn too, because a skinned frame may still be showing.
    RedrawFrame(owner);
    return;
  }
  // Graphic controls have no child labels to reset.
  if (IsGraphicControl(owner)) return;
  for (QLabel* label : owner->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ws::ToQColor(ws::GetSysColor(ws::COLOR_WINDOWTEXT)));
    label->setPalette(p);
  }
  owner->update();
}

void PropagateStale(TkCommonData& link, int low) {
  const bool needed = link.RepaintNeeded();
  // BGChanged is only ever set here, never cleared.
  link.BGChanged = link.BGChanged || needed;
  QWidget* owner = link.Owner();
  if (!owner) return;
  // A low word of 1 also repaints this owner now.
  if (low == 1) owner->update();
  // Children are told only while RepaintNeeded holds, so the walk stops at the first level that
  // needs no repaint.
  if (needed)
    for (QWidget* child : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      SkinCommandToControl(child, scPropagateStale, 0, 0);
}

}  // namespace

bool HandleSkinCommand(ws::Msg& msg, TkCommonData* link) {
  if (!link) return false;
  // The command is in the high word and its argument in the low word.
  const int command = ws::HiWord(msg.wParam), low = ws::LoWord(msg.wParam);
  // Only answer() stops the message. Commands that act but return false still let the owner's own
  // handling run.
  auto answer = [&](ws::LRESULT r) {
    msg.result = r;
    return true;
  };
  // For skin-change commands, lParam carries the manager, and other managers' changes are ignored.
  const bool ours = reinterpret_cast<TkSkinManager*>(msg.lParam) == link->GetSkinManager();
  QWidget* owner = link->Owner();
  switch (command) {
    case scNewSkin:
      if (!ours) return false;
      link->UpdateIndexes();
      link->UpdateContainerFlag(false);
      SetSkinIsChanging(false);
      return false;
    case scRemoveSkin:
      if (!ours) return false;
      // A manager being destroyed is dropped, so the link falls back to the default.
      if (link->SkinManager && link->SkinManager->Destroying) link->SkinManager = nullptr;
      link->BorderIndex = link->SkinIndex = link->Texture = link->HotTexture = -1;
      link->FHot = true;
      // Only an existing cache is shrunk to 0 by 0.
      if (!link->FCacheBmp.isNull()) link->FCacheBmp = CreateBmp24(0, 0);
      if (owner) RestoreUnskinnedColors(*link);
      return false;
    case scRepaint:
      if (!ours) return false;
      link->BGChanged = true;
      link->FHot = false;
      // A skinned edit-like owner takes the section's colours again.
      if (link->Skinned() && owner && link->OwnerIsEditLike()) {
        link->PushSectionColors();
        owner->update();
      }
      link->UpdateContainerFlag(false);
      return false;
    case scIsSkinned:
      return answer(1);
    case scSetHot:
      link->FHot = low == 1;
      return false;
    case scSuspendPaint:
      link->Suspended = low == 1;
      return false;
    case scIsHot:
      return answer(link->BGChanged || link->FHot ? 1 : 0);
    case scHalfVisibleQuery:
      return answer(link->HalfVisible ? 1 : 0);
    case scResetRepaint:
      if (link->IsTransparent() && low == 1) link->BGChanged = true;
      return false;
    case scSectionChanged:
      // The link's section name is upper-cased before it is compared with the changed section's
      // name.
      if (link->SkinSection.toUpper() == ChangedSectionName()) {
        SetSkinIsChanging(false);
        link->Invalidate();
      }
      return false;
    case scInvalidateStale:
      link->BGChanged = true;
      return false;
    case scBgDepends: {
      const TkGeneralData* s = link->Section();
      if (!s) return false;
      // A fully transparent section defers to its parent.
      if (s->Transparency == 100 && owner && owner->parentWidget())
        return answer(SkinCommandToControl(owner->parentWidget(), scBgDepends, 0));
      return answer(s->GradientPercent + s->ImagePercent > 0 || link->RepaintNeeded() ? 1 : 0);
    }
    case scPropagateStale:
      PropagateStale(*link, low);
      return false;
    case scGetBgColor:
      if (!owner) return false;
      return answer(ws::LRESULT(AnswerBgColor(*link)));
    case scMarkHalfVisible:
      link->HalfVisible = true;
      return false;
    case scGetSectionIndex:
      // One is added so that an unskinned link (-1) answers 0.
      return answer(link->SkinIndex + 1);
    case scGetBgInfo:
      if (auto* info = reinterpret_cast<TParentBgInfo*>(msg.lParam))
        AnswerBgInfo(*link, *info, false);
      return false;
    case scContainerFlag:
      // An lParam of 1 asks for a recompute down the tree, and anything else asks for the flags.
      if (msg.lParam == 1) {
        link->UpdateContainerFlag(true);
        return answer(0);
      }
      return answer(link->ContainerFlags);
    case scGetApplication:
      // The application object, for modules that cannot reach it otherwise.
      msg.result = ws::LRESULT(QCoreApplication::instance());
      return false;
    default:
      return false;
  }
}

ws::LRESULT HandleCommonMessage(ws::Msg& msg, TkCommonData* link) {
  if (!link) return 0;
  // A handled skin command gives 1.
  if (msg.msg == SM_SKINCMD) return HandleSkinCommand(msg, link) ? 1 : 0;
  QWidget* owner = link->Owner();
  const int kind = link->CtrlSkinState;
  // A windowed owner exists and is not graphic.
  const bool windowed = owner && !IsGraphicControl(owner);
  auto hideGlow = [&] {
    if (link->GlowIndex != -1) HideGlow(link->GlowIndex);
    link->GlowIndex = -1;
  };
  switch (msg.msg) {
    case ws::WM_MOVE:
      // A move matters only when the background depends on what lies behind.
      if (link->RepaintNeeded()) {
        link->BGChanged = true;
        SkinCommandToControl(owner, scPropagateStale, 0, 1);
      }
      hideGlow();
      break;
    case ws::WM_SIZE:
      if (link->Skinned()) {
        link->BGChanged = true;
        // A gradient changes under the children that stay where they are.
        const TkGeneralData* s = link->Section();
        // A gradient of at least 1 percent shifts under children the layout does not move, so
        // those children are marked outdated.
        if (windowed && s && s->GradientPercent >= 1)
          for (QWidget* child : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !AnchoredRightOrBottom(owner, child))
              SkinCommandToControl(child, scPropagateStale, 0, 1);
      }
      hideGlow();
      break;
    case ws::WM_SETFOCUS:
    case ws::WM_KILLFOCUS:
      // Only windowed owners that take focus by tab react.
      if (windowed && (owner->focusPolicy() & Qt::TabFocus)) {
        const bool gets = msg.msg == ws::WM_SETFOCUS;
        link->BGChanged = true;
        link->FocusMark = gets;
        // On losing focus, a hidden owner is not redrawn.
        if (KindRedrawsFrame(kind) && (gets || owner->isVisible())) RedrawFrame(owner);
      }
      break;
    case ws::WM_FONTCHANGE:
    case ws::CM_ENABLEDCHANGED:
      // A font or enabled-state change clears hover and focus marks.
      link->HotTracked = link->FocusMark = false;
      if (owner && !owner->isEnabled()) hideGlow();
      break;
    case ws::WM_CONTEXTMENU: {
      QMenu* menu = PopupMenuOf(owner);
      TkSkinManager* m = link->GetSkinManager();
      const auto& hook = AutoSkinProcs().HookPopupMenu;
      // The hook is called only when the owner has a menu, the manager has a component and a hook
      // is set.
      if (menu && m && m->Component && hook) hook(m->Component->Menus, menu, m->Active);
      break;
    }
    case ws::WM_UPDATEUISTATE:
      if (link->Skinned()) {
        // The keyboard cues would be drawn over the skin.
        msg.result = 1;
        return 1;
      }
      if (ThemesEnabled() && windowed)
        if (SetWindowThemeFunc setTheme = SetWindowThemeProc())
          setTheme(ws::HandleOf(owner), std::nullopt, std::nullopt);
      break;
    case ws::WM_PARENTNOTIFY:
      // The low word of WM_CREATE means a child was created.
      if (ws::LoWord(msg.wParam) == int(ws::WM_CREATE) && windowed) NotifyParentForm(owner);
      break;
    case ws::CM_VISIBLECHANGED:
      // Links without a cache ignore visibility.
      if (!link->HasCache()) break;
      if (msg.wParam) {
        link->FHot = false;
        link->BGChanged = true;
      } else {
        // A hidden owner's cache is shrunk to 0 by 0 and rebuilt once it is shown.
        link->FCacheBmp = CreateBmp24(0, 0);
      }
      break;
    case ws::CM_MOUSEENTER:
      if (!KindWithoutHotLook(kind)) link->HotTracked = true;
      // Making the control active, showing the glow and redrawing the frame all need a default
      // manager and a windowed owner.
      if (TkSkinManager* d = TkSkinManager::Default(); d && windowed) {
        if (d->Component) d->Component->SetActiveControl(ws::HandleOf(owner));
        if (!KindWithoutGlow(kind)) link->UpdateGlow(false);
        if (KindRedrawsFrame(kind)) {
          link->BGChanged = true;
          RedrawFrame(owner);
        }
      }
      break;
    case ws::CM_MOUSELEAVE:
      if (!KindWithoutHotLook(kind)) link->HotTracked = false;
      // ClearGlows clears every glow, not only this owner's.
      if (!KindWithoutGlow(kind)) ClearGlows();
      if (owner && owner->isVisible() && KindRedrawsFrame(kind)) {
        link->BGChanged = true;
        RedrawFrame(owner);
      }
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace kelmo::skin
