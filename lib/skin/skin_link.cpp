/*
 * Links a skinned control to a skin manager. Range tables map control-kind codes to hover, glow
 * and frame rules and to default section names. TkCommonData turns its section name into indexes
 * in the manager's tables and derives background and container flags from them. It also answers
 * colour, hot and repaint questions for its owner. Setting a section or a manager re-reads the
 * indexes, then sends the owner a repaint or remove-skin command. Questions about what lies behind
 * a control go up the parent chain as skin commands, and the cache picture is kept 24-bit at the
 * owner's size.
 */
#include "skin/skin_link.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <algorithm>
#include <vector>

#include "skin/control_utils.h"
#include "skin/glow.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "winshim/system_profile.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {

using KindRanges = std::vector<std::pair<int, int>>;

// A linear scan of closed ranges with both ends inclusive. Kind 60 against {51, 74} matches
// because 51 <= 60 <= 74, and an empty list gives false.
bool InSet(int kind, const KindRanges& ranges) {
  for (auto [lo, hi] : ranges)
    if (kind >= lo && kind <= hi) return true;
  return false;
}

}  // namespace

bool KindWithoutHotLook(int k) {
  // A single code is written as a range with equal ends, so {19, 19} covers only 19. The order of
  // the ranges does not matter because any match returns at once.
  return InSet(k, {{19, 19}, {51, 74}, {110, 110}, {141, 161}});
}

// The {92, 94} range at the end still counts because every range is checked before false is
// returned.
bool KindWithoutGlow(int k) {
  return InSet(k, {{51, 52},
                   {54, 54},
                   {56, 60},
                   {68, 68},
                   {73, 74},
                   {110, 110},
                   {141, 141},
                   {143, 143},
                   {151, 151},
                   {161, 161},
                   {226, 226},
                   {92, 94}});
}

bool KindRedrawsFrame(int k) {
  return InSet(k, {{2, 18}, {41, 41}, {76, 84}, {96, 97}, {131, 140}});
}

namespace {

// The owner's palette colour of the role, set only when it differs.
void SetPaletteColor(QWidget* w, QPalette::ColorRole role, TColor color) {
  // The colour is compared after conversion, so setPalette is skipped for an equal colour and no
  // palette change reaches the widget.
  const QColor c = ws::ToQColor(ws::ColorToRGB(color));
  if (w->palette().color(role) == c) return;
  QPalette p = w->palette();
  p.setColor(role, c);
  w->setPalette(p);
}

}  // namespace

// Kind 97 counts as edit-like whatever the owner's class. Otherwise inherits() walks the
// meta-object chain, so subclasses of the three editors also count. An owner that is gone gives
// false unless the kind is 97.
bool TkCommonData::OwnerIsEditLike() const {
  return CtrlSkinState == 97 ||
         (owner_ && (owner_->inherits("QLineEdit") || owner_->inherits("QTextEdit") ||
                     owner_->inherits("QPlainTextEdit")));
}

// Reads the colour of the widget's own background role, not always Window.
TColor ControlColor(const QWidget* w) {
  return w ? TColor(ws::FromQColor(w->palette().color(w->backgroundRole())))
           : TColor(ws::ColorToRGB(ws::clBtnFace));
}

QString DefaultSectionOfKind(int k) {
  struct Entry {
    KindRanges kinds;
    const char* section;
  };
  // The entries' kinds do not overlap, so the first match is the only match. Kind 77, for example,
  // is in no entry and gets an empty name.
  static const Entry table[] = {
      {{{2, 8},
        {10, 10},
        {41, 41},
        {76, 76},
        {78, 78},
        {83, 84},
        {96, 97},
        {131, 131},
        {140, 140},
        {227, 227}},
       "EDIT"},
      {{{11, 18}, {81, 82}}, "COMBOBOX"},
      {{{19, 19}}, "BAR"},
      {{{20, 20}}, "BARTITLE"},
      {{{32, 32}, {152, 152}}, "CHECKBOX"},
      {{{33, 33}}, "RADIOBUTTON"},
      {{{51, 51}, {59, 59}, {68, 68}, {73, 73}}, "PANEL"},
      {{{52, 52}, {58, 58}}, "PANEL_LOW"},
      {{{53, 54}, {60, 60}}, "TOOLBAR"},
      {{{56, 56}}, "DRAGBAR"},
      {{{57, 57}}, "TABSHEET"},
      {{{74, 74}, {226, 226}}, "GROUPBOX"},
      {{{75, 75}}, "SPLITTER"},
      {{{92, 92}, {95, 95}}, "SPEEDBUTTON"},
      {{{93, 94}}, "BUTTON"},
      {{{98, 98}}, "TOOLBUTTON"},
      {{{141, 141}, {143, 143}}, "PAGECONTROL"},
      {{{151, 151}}, "STATUSBAR"},
      {{{161, 161}}, "GAUGE"},
      {{{165, 165}}, "TRACKBAR"},
  };
  for (const Entry& e : table)
    if (InSet(k, e.kinds)) return QLatin1String(e.section);
  // The empty name makes ChooseDefaultSection fall back to the owner's class name.
  return {};
}

TkCommonData::TkCommonData(QWidget* owner, bool makeCache)
    : owner_(owner), madeWithCache_(makeCache) {
  // A 0 by 0 picture counts as empty, so madeWithCache_ keeps HasCache true until InitCacheBmp
  // gives the picture the owner's size.
  if (makeCache) FCacheBmp = CreateBmp24(0, 0);
}

TkCommonData::~TkCommonData() {
  // Hides a glow still showing so that it does not outlive the link.
  if (GlowIndex != -1) HideGlow(GlowIndex);
}

TkSkinManager* TkCommonData::GetSkinManager() const {
  // Default() may itself return nullptr, so every caller checks the result.
  return SkinManager ? SkinManager : TkSkinManager::Default();
}

bool TkCommonData::Skinned(bool checkActive) const {
  const TkSkinManager* m = GetSkinManager();
  // Each cheap check (no manager, negative index, a manager being destroyed, an owner gone)
  // returns before the manager's tables are read.
  if (!m || SkinIndex < 0 || m->Destroying || !owner_) return false;
  if (checkActive && !m->SkinData.SkinActive) return false;
  return m->IsValidSkinIndex(SkinIndex);
}

const TkGeneralData* TkCommonData::Section() const {
  const TkSkinManager* m = GetSkinManager();
  // Returns nullptr for -1 or any index IsValidSkinIndex rejects.
  return m && m->IsValidSkinIndex(SkinIndex) ? &m->gd[std::size_t(SkinIndex)] : nullptr;
}

void TkCommonData::UpdateIndexes() {
  // Set first, so the cache is rebuilt even when the lookup fails.
  BGChanged = true;
  TkSkinManager* m = GetSkinManager();
  // The section's name in upper case, also when it was written directly.
  const QString name = SkinSection.toUpper();
  SkinIndex = m ? m->GetSkinIndex(name) : -1;
  // Must come after SkinIndex is set, because it reads Section().
  UpdateBgFlags();
  // Cleared so that a failed lookup leaves no container bit behind.
  ContainerFlags = 0;
  if (m && m->IsValidSkinIndex(SkinIndex)) {
    BorderIndex = m->GetMaskIndex(SkinIndex, name, QStringLiteral("BORDERSMASK"));
    Texture = m->GetTextureIndex(SkinIndex, name, QStringLiteral("PATTERN"));
    HotTexture = m->GetTextureIndex(SkinIndex, name, QStringLiteral("HOTPATTERN"));
    UpdateContainerFlag(false);
  } else {
    Texture = HotTexture = -1;
  }
}

// Image adds 4, and gradient modes 0, 1 and 2 add 2, 1 and 3. Mode 1 with an image gives 5. A mode
// outside 0 to 2, or an empty gradient list, adds nothing.
void TkCommonData::UpdateBgFlags() {
  BgFlags = 0;
  const TkGeneralData* s = Section();
  if (!s) return;
  if (s->ImagePercent != 0) BgFlags |= 4;
  if (s->GradientPercent != 0 && !s->GradientArray.empty()) {
    static const int kinds[] = {2, 1, 3};
    const int mode = s->GradientArray.front().Mode;
    if (mode >= 0 && mode <= 2) BgFlags |= std::uint16_t(kinds[mode]);
  }
}

// A border mask counts as complex when its opposite sides together exceed 30 in either direction,
// for example WL 16 + WR 16 = 32. Full transparency is simple only over a parent that reports a
// plain container. Any partial transparency, image or gradient is complex, and a plain colour is
// simple.
bool TkCommonData::HasComplexBg() const {
  const TkSkinManager* m = GetSkinManager();
  const TkGeneralData* s = Section();
  if (!m || !s) return false;
  if (m->IsValidImgIndex(BorderIndex)) {
    const TkMaskData& b = m->ma[std::size_t(BorderIndex)];
    if (b.WL + b.WR > 30 || b.WT + b.WB > 30) return true;
  }
  bool result = true;
  if (s->Transparency == 100) {
    if (!owner_ || !owner_->parentWidget()) return true;
    const auto flags = SkinCommandToControl(owner_->parentWidget(), scContainerFlag, 0);
    if ((flags & 1) == 0) return true;
    return false;
  }
  if (s->Transparency != 0) return true;
  if (s->ImagePercent != 0) return result;
  return s->GradientPercent != 0 ? result : false;
}

void TkCommonData::UpdateContainerFlag(bool withChildren) {
  // Bit 0 is cleared first so that an outdated container bit cannot survive the recompute.
  ContainerFlags &= ~std::uint16_t(1);
  // Panels and scrolling containers whose background is a plain colour.
  const bool container =
      owner_ && (owner_->inherits("QScrollArea") || owner_->inherits("QGroupBox") ||
                 QLatin1String(owner_->metaObject()->className()) == QLatin1String("QFrame"));
  // QScrollArea and QGroupBox match by inheritance, but QFrame must match exactly, so QFrame
  // subclasses such as QLabel are not containers.
  if (container && !HasComplexBg()) ContainerFlags |= 1;
  // Each direct child is sent the container-flag command with 1. A linked child answers by
  // recomputing its own flag and its children's, so the update walks down the tree.
  if (withChildren && owner_)
    for (QWidget* child : owner_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      SkinCommandToControl(child, scContainerFlag, 1);
}

void TkCommonData::SetSkinSection(const QString& name) {
  // The comparison is against the stored upper-case name, so "panel" against "PANEL" still runs
  // the update.
  if (name == SkinSection) return;
  SkinSection = name.isEmpty() ? QStringLiteral("UNKNOWN") : name.toUpper();
  TkSkinManager* m = GetSkinManager();
  // A manager without sections skips the lookup and leaves the link unskinned.
  if (m && !m->gd.empty())
    UpdateIndexes();
  else
    SkinIndex = -1;
  if (OwnerIsProvider()) {
    // A provider paints its frame anew from its cache; its copy of the
    // caption is of the old section.
    BGChanged = true;
    // A zero answer means there is no provider, and the cast gives nullptr.
    if (auto* provider = reinterpret_cast<TkFormProviderHooks*>(
            owner_ ? SendSkinCommand(owner_, scGetProvider, nullptr) : 0))
      provider->DropCaptionCopy();
    return;
  }
  // An owner without a parent is not told to repaint or to drop the skin.
  if (owner_ && owner_->parentWidget()) {
    const bool skinned = m && !m->gd.empty() && m->IsValidSkinIndex(SkinIndex);
    SkinCommandToControl(owner_, skinned ? scRepaint : scRemoveSkin, ws::LPARAM(m));
  }
}

void TkCommonData::SetSkinManager(TkSkinManager* manager) {
  if (manager == SkinManager) return;
  // Storing the default as nullptr keeps the link following whichever manager is the default.
  SkinManager = manager == TkSkinManager::Default() ? nullptr : manager;
  if (manager && !manager->gd.empty())
    UpdateIndexes();
  else
    SkinIndex = -1;
  if (OwnerIsProvider()) return;
  if (owner_ && owner_->parentWidget()) {
    const bool skinned = manager && !manager->gd.empty() && manager->IsValidSkinIndex(SkinIndex);
    // The manager stays set even when the owner's handling throws.
    try {
      SkinCommandToControl(owner_, skinned ? scRepaint : scRemoveSkin, ws::LPARAM(manager));
    } catch (...) {
      // An owner that fails to follow the change keeps its look.
    }
  }
}

void TkCommonData::ChooseDefaultSection() {
  // An already named section only has its indexes refreshed.
  if (!SkinSection.isEmpty()) {
    UpdateIndexes();
    return;
  }
  // The kind's default section comes first, then the owner's class name. Kind 32 gives "CHECKBOX",
  // and a QSlider of an unlisted kind gives "QSLIDER" once SetSkinSection upper-cases it.
  const QString section = DefaultSectionOfKind(CtrlSkinState);
  SetSkinSection(!section.isEmpty() ? section
                 : owner_           ? QString::fromLatin1(owner_->metaObject()->className())
                                    : QString());
}

void TkCommonData::Loaded() {
  ChooseDefaultSection();
  if (!Skinned() || !owner_ || !owner_->parentWidget()) return;
  // A graphic control paints on its parent, so only windowed owners announce themselves to their
  // form.
  if (!IsGraphicControl(owner_)) NotifyParentForm(owner_);
  PushSectionColors();
}

void TkCommonData::PushSectionColors() {
  const TkGeneralData* s = Section();
  if (!s || !owner_ || !OwnerIsEditLike()) return;
  if (!CustomColor) SetPaletteColor(owner_, QPalette::Base, s->Color);
  if (!CustomFont) SetPaletteColor(owner_, QPalette::Text, TColor(s->FontColor[0]));
}

void TkCommonData::SetCustomColor(bool value) {
  if (value == CustomColor) return;
  CustomColor = value;
  // An unskinned or non-edit owner only records the flag.
  if (!Skinned() || !OwnerIsEditLike()) return;
  PushSectionColors();
  Invalidate();
}

void TkCommonData::SetCustomFont(bool value) {
  if (value == CustomFont) return;
  CustomFont = value;
  // The owner repaints even when unskinned, unlike SetCustomColor.
  Invalidate();
}

void TkCommonData::MouseEnter() {
  FHot = true;
  if (owner_) SendSkinCommand(owner_, scLinkEnter, nullptr);
}

void TkCommonData::MouseLeave() {
  FHot = false;
  if (owner_) SendSkinCommand(owner_, scLinkLeave, nullptr);
}

int TkCommonData::MaxBorderWidth() const {
  const TkSkinManager* m = GetSkinManager();
  if (!m || !m->IsValidImgIndex(BorderIndex)) return 0;
  const TkMaskData& b = m->ma[std::size_t(BorderIndex)];
  // When DrawMode has the value-2 bit set, the border counts as 0 wide.
  if (b.DrawMode & 2) return 0;
  // WL 3, WT 5, WR 3 and WB 8 give 8.
  return std::max({int(b.WL), int(b.WT), int(b.WR), int(b.WB)});
}

bool TkCommonData::ParentBgFromWnd() const {
  QWidget* parent = owner_ ? owner_->parentWidget() : nullptr;
  // A parent without a native handle gives false without being asked.
  if (!parent || !ws::FindHandle(parent)) return false;
  return SkinCommandToControl(parent, scBgDepends, 0) != 0;
}

bool TkCommonData::IsTransparent() const {
  const TkGeneralData* s = Section();
  return s && s->Transparency > 0;
}

bool TkCommonData::IsActive() const {
  // A disabled owner is never active.
  if (!owner_ || !owner_->isEnabled()) return false;
  if (FocusMark || owner_->hasFocus()) return true;
  // Hover makes the owner active only for kinds with a hot look.
  return HotTracked && !KindWithoutHotLook(CtrlSkinState);
}

bool TkCommonData::MustRepaint() const {
  // Only a plain container child that is neither active nor part of an animating form may skip
  // repainting.
  return FormAnimating() || (ContainerFlags & 1) == 0 || IsActive();
}

bool TkCommonData::IsHot() const {
  if (!GetSkinManager()) return false;
  // With no repaint needed, FHot is returned as is.
  if (!MustRepaint()) return FHot;
  if (FHot) return true;
  if (!owner_) return false;
  // An owner without a parent counts as hot.
  if (!owner_->parentWidget()) return true;
  return SkinCommandToControl(owner_->parentWidget(), scIsHot, 0) != 0;
}

bool TkCommonData::RepaintNeeded() const {
  // Painting is needed when the link is suspended or unskinned, or when the owner is hidden or
  // gone.
  if (Suspended || !Skinned()) return true;
  if (!owner_ || !owner_->isVisible()) return true;
  const TkGeneralData* s = Section();
  if (!s) return false;
  const bool result = !owner_->isEnabled() || s->Transparency > 0;
  // A disabled or transparent owner over a windowed parent defers to the parent's answer.
  if (result && owner_->parentWidget() && ws::FindHandle(owner_->parentWidget()))
    return SkinCommandToControl(owner_->parentWidget(), scBgDepends, 0) != 0;
  return result;
}

void TkCommonData::Invalidate() {
  if (!owner_) return;
  BGChanged = true;
  // Only BGChanged is set while ControlIsReady fails, and the repaint waits.
  if (ControlIsReady(owner_)) owner_->update();
}

void TkCommonData::UpdateGlow(bool hide) {
  TkSkinManager* m = GetSkinManager();
  const TkGeneralData* s = Section();
  if (!m || !m->AllowGlowing || !s || s->GlowCount <= 0 || !owner_) return;
  // A left button held over the owner counts as pressed and hides the glow.
  const bool pressed = (QGuiApplication::mouseButtons() & Qt::LeftButton) && owner_->underMouse();
  if (!HotTracked || pressed || (hide && GlowIndex != -1)) {
    if (GlowIndex != -1) HideGlow(GlowIndex);
    GlowIndex = -1;
    return;
  }
  if (!owner_->window()) return;
  const QPoint origin = owner_->mapToGlobal(QPoint(0, 0));
  // The glow rectangle uses global coordinates, while the visible part stays in owner coordinates.
  const Rect r{origin.x(), origin.y(), origin.x() + owner_->width(), origin.y() + owner_->height()};
  const QRect visible = owner_->visibleRegion().boundingRect();
  // One is added to right() and bottom() because QRect's right and bottom are inclusive. An empty
  // visible region falls back to the whole owner.
  const Rect v = visible.isEmpty() ? Rect{0, 0, owner_->width(), owner_->height()}
                                   : Rect{visible.left(), visible.top(), visible.right() + 1,
                                          visible.bottom() + 1};
  GlowIndex = ShowGlow(r, v, SkinSection, m, owner_, 255, s->GlowMargin, QStringLiteral("GLOW"));
}

TColor TkCommonData::BgColor(int state) const {
  if (!Skinned() || CustomColor) return ControlColor(owner_);
  // Skinned() has already checked the index, so Section() is not null here.
  const TkGeneralData& s = *Section();
  const TColor color = state == 0 ? s.Color : s.HotColor;
  const int transparency = state == 0 ? s.Transparency : s.HotTransparency;
  if (transparency == 0) return color;
  const TColor parent = GetBgColorOf(owner_ ? owner_->parentWidget() : nullptr);
  if (transparency == 100) return parent;
  // A transparency of 30 passes 0.3 to MixColors.
  return MixColors(parent, color, transparency / 100.0);
}

void TkCommonData::InitCacheBmp() {
  // The painters read the cache as a 24-bit DIB, so it is made 24-bit
  // whenever it is made or resized.
  const QSize size = owner_ ? owner_->size() : QSize(1, 1);
  if (FCacheBmp.size() != size || FCacheBmp.format() != QImage::Format_BGR888)
    FCacheBmp = CreateBmp24(size.width(), size.height());
}

// Calls InitCacheBmp only.
void TkCommonData::PrepareCacheBmp() {
  InitCacheBmp();
}

TBgSource TkCommonData::GetParentBg(TParentBgInfo& info) const {
  QWidget* parent = owner_ ? owner_->parentWidget() : nullptr;
  if (Skinned() && parent) {
    info.PaintFlag = false;
    // The parent describes its own background.
    GetControlBgInfo(info, parent, false);
    TBgSource s = BgInfoToSource(info);
    if (s.HasBitmap) {
      // The owner's position is added to the bitmap origin so that it points at the owner's place
      // in the parent's bitmap.
      s.X += owner_->x();
      s.Y += owner_->y();
    }
    return s;
  }
  // An unskinned link or one without a parent gets a plain source in its normal background colour.
  return {nullptr, 0, 0, BgColor(0), false};
}

TBgSource TkCommonData::GetWndParentBg(ws::HWND window) const {
  const ws::HWND parent = ws::GetParent(window);
  QWidget* parentWidget = ws::WidgetOf(parent);
  // When the parent window has no widget, the source has no bitmap and no colour.
  if (!parentWidget) return TBgSource{nullptr, -99, 0, 0, false};
  TParentBgInfo info;
  GetControlBgInfo(info, parentWidget, false);
  TBgSource s = BgInfoToSource(info);
  if (s.HasBitmap)
    if (QWidget* w = ws::WidgetOf(window)) {
      s.X += w->x();
      s.Y += w->y();
    }
  return s;
}

bool IsGraphicControl(const QWidget* control) {
  if (!control) return false;
  return control->inherits("QLabel") || control->property("kelmoGraphicControl").toBool() ||
         ws::ClassRoleOf(control) == QLatin1String("TXtSpeedButton") ||
         QLatin1String(control->metaObject()->className())
             .endsWith(QLatin1String("TXtSpeedButton"));
}

QMenu* PopupMenuOf(const QWidget* control) {
  // An empty name in findChild matches a menu of any name.
  return control ? control->findChild<QMenu*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TColor GetBgColorOf(QWidget* control) {
  if (!control) return kTransparentKey;
  if (SendSkinCommand(control, scIsSkinned, nullptr) == 1)
    return TColor(ws::ColorToRGB(TColor(SendSkinCommand(
        control, scGetBgColor, reinterpret_cast<void*>(std::uintptr_t(kTransparentKey))))));
  // Unskinned controls report their palette colour.
  return ControlColor(control);
}

}  // namespace kelmo::skin
