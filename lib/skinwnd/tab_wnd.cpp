/*
 * Paints tab controls and page controls from the skin and keeps their scroll arrows skinned.
 * TabControlViewOf reads the bar, tab count, selection and position from a QTabWidget or from a
 * bare QTabBar. TkaTabControlWnd's geometry methods derive the page, the frame, the tabs area and
 * each tab's rectangle from that view. PaintTabControl fills SkinLink->FCacheBmp with the tabs
 * area, the unselected tabs and the page frame. It then copies the cache into shown_ and draws the
 * selected tab over that copy. RefreshArrows, run on erase, print, size and child creation, makes
 * the arrows overlay and its spin wrapper. TkaPageControlWnd adds page wrappers and has the strip
 * show shown_.
 */
#include "skinwnd/tab_wnd.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "skin/item_painting.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "skin/skin_text.h"
#include "skinwnd/control_queries.h"
#include "skinwnd/tab_arrows.h"
#include "winshim/draw_text.h"

namespace kelmo::skinwnd {

using namespace kelmo::skin;

namespace {

// Non-north shapes map to 1, 2 and 3; the default gives 0 to the north shapes and any other.
int PositionOfShape(QTabBar::Shape shape) {
  switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth:
      return 1;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest:
      return 2;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast:
      return 3;
    default:
      return 0;
  }
}

// QRect's right and bottom are inclusive and Rect's are exclusive, hence the +1: QRect(0,0,10,20)
// becomes {0,0,10,20}.
Rect RectOf(const QRect& r) {
  return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

void CopyInto(QImage& target, QPoint at, const QImage& source, const Rect& from) {
  ws::Dc dst(target);
  QImage& src = const_cast<QImage&>(source);
  ws::Dc s(src);
  // Copies a from-sized block, starting at from's top-left corner in source, to the point at in
  // target.
  dst.BitBlt(at.x(), at.y(), from.Width(), from.Height(), s, from.left, from.top, ws::SRCCOPY);
}

}  // namespace

TabControlView TabControlViewOf(HWND wnd) {
  TabControlView v;
  v.window = ws::WidgetOf(wnd);
  if (auto* tabs = qobject_cast<QTabWidget*>(v.window)) {
    v.bar = tabs->tabBar();
    // The cast gives the same 0 to 3 codes that PositionOfShape gives for a bare bar.
    v.position = int(tabs->tabPosition());  // North, South, West, East
  } else if ((v.bar = qobject_cast<QTabBar*>(v.window))) {
    v.position = PositionOfShape(v.bar->shape());
  }
  // Without a bar, count stays 0 and selected stays -1, so every caller treats the window as
  // tabless.
  if (!v.bar) return v;
  v.count = v.bar->count();
  v.selected = v.bar->currentIndex();
  return v;
}

bool IsPageControl(HWND wnd) {
  const TabControlView v = TabControlViewOf(wnd);
  // True only for a QTabWidget, whose bar is a separate child.
  return v.bar && v.bar != v.window;
}

bool IsPageControlStrip(HWND wnd) {
  QWidget* w = ws::WidgetOf(wnd);
  const HWND parent = ws::GetParent(wnd);
  // The widget counts only when its parent is a page control whose own bar is this very widget.
  return w && parent && IsPageControl(parent) && TabControlViewOf(parent).bar == w;
}

Rect TabControlView::ItemRect(int index) const {
  // An index out of range, or no bar, gives an empty Rect.
  if (!bar || index < 0 || index >= count) return {};
  // A page control's bar sits inside the window, so its tab rectangles are moved by the bar's
  // offset; a bare bar needs no move.
  const QPoint at = bar == window ? QPoint() : bar->mapTo(window, QPoint());
  return RectOf(bar->tabRect(index).translated(at));
}

Rect TabControlView::DisplayRect() const {
  if (!window) return {};
  const Rect all{0, 0, window->width(), window->height()};
  // A page control's pages live in its direct QStackedWidget child; without one, the tab-union
  // fallback below runs.
  if (bar != window)
    if (auto* stack = window->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly))
      return RectOf(stack->geometry());
  // A lone tab bar: what its tabs leave.
  Rect tabs{};
  // Builds the union of all tab rectangles; with no tabs it stays empty.
  for (int i = 0; i < count; ++i) {
    const Rect r = ItemRect(i);
    tabs = i == 0 ? r
                  : Rect{std::min(tabs.left, r.left), std::min(tabs.top, r.top),
                         std::max(tabs.right, r.right), std::max(tabs.bottom, r.bottom)};
  }
  // Example for top tabs in a 200×100 window whose tabs end at bottom 24: the display area is
  // {0,24,200,100}.
  switch (position) {
    case 1:
      return {0, 0, all.right, tabs.top};
    case 2:
      return {tabs.right, 0, all.right, all.bottom};
    case 3:
      return {0, 0, tabs.left, all.bottom};
    default:
      return {0, tabs.bottom, all.right, all.bottom};
  }
}

Rect TkaTabControlWnd::PageRect() {
  Rect r = TabControlViewOf(WndHandle).DisplayRect();
  // The top is lowered by 2 for every position, not only for top tabs.
  r.top += 2;
  return r;
}

Rect TkaTabControlWnd::PageFrameRect() {
  return SplitAtPageEdge(false);
}

Rect TkaTabControlWnd::TabsArea() {
  return SplitAtPageEdge(true);
}

// Splits the whole window at an edge derived from PageRect; tabsSide picks which part is returned,
// and the part's other edges stay at the window border.
Rect TkaTabControlWnd::SplitAtPageEdge(bool tabsSide) {
  const TabControlView v = TabControlViewOf(WndHandle);
  Rect r{0, 0, Extent.width(), Extent.height()};
  // Without tabs, both parts are the whole window.
  if (v.count <= 0) return r;
  const Rect page = PageRect();
  // The tabs' side ends where the page's frame begins.
  switch (v.position) {
    case 0:
      (tabsSide ? r.bottom : r.top) = page.top - 4;
      break;
    case 1:
      (tabsSide ? r.top : r.bottom) = page.bottom + 1;
      break;
    case 2:
      (tabsSide ? r.right : r.left) = page.left - 1;
      break;
    default:
      (tabsSide ? r.left : r.right) = page.right + 1;
      break;
  }
  return r;
}

Rect TkaTabControlWnd::TabRect(int index, bool active) {
  const TabControlView v = TabControlViewOf(WndHandle);
  // With no selection, every tab rectangle is empty and its painting is skipped.
  if (index < 0 || index >= v.count || v.selected < 0) return {};
  Rect r = v.ItemRect(index);
  // An empty item rectangle is returned without the per-side adjustments.
  if (r.left == r.right) return r;
  // The selected tab and the others get fixed pixel adjustments for each side, with the selected
  // tab inflated by a = 1 below.
  if (active) {
    r.bottom -= 1;
  } else {
    r.bottom += 3;
    r.right -= 1;
  }
  const int a = active ? 1 : 0;
  switch (v.position) {
    case 0:
      r = r.Inflate(2 * a, 2 * a);
      r.bottom += 1;
      break;
    case 1:
      r = r.Inflate(2 * a, a);
      r.top -= 2;
      r.bottom += active ? 1 : -3;
      break;
    case 2:
      r = r.Inflate(0, 1);
      r.right += 2;
      if (active) {
        r = r.Inflate(1, 1);
      } else {
        r.bottom -= 4;
        r.right += 2;
      }
      break;
    default:
      r = r.Inflate(1, 0).Offset(-1, -1);
      if (active) {
        r = r.Inflate(1, 1);
        r.bottom += 3;
      } else {
        r.bottom -= 2;
      }
      break;
  }
  return r;
}

int TkaTabControlWnd::TabRow(int index) {
  const TabControlView v = TabControlViewOf(WndHandle);
  // With a single row, every tab is in row 1.
  if (v.rows < 2) return 1;
  const Rect r = v.ItemRect(index), a = TabsArea();
  const int w = std::max(1, r.Width()), h = std::max(1, r.Height());
  switch (v.position) {
    case 0:
      // Top tabs: the bottom edge over the tab height, rounded; for height 20, a bottom of 40
      // gives (10 + 40) / 20 = 2.
      return (h / 2 + r.bottom) / h;
    case 2:
      return (w / 2 + r.right) / w;
    case 3:
      // Right tabs count from the tabs area's left edge, reversed: with 3 rows, width 20, area
      // left 0 and tab right 20, the row is 3 - (20 + 10) / 20 + 1 = 3.
      return v.rows - (r.right + w / 2 - a.left) / w + 1;
    default:
      return v.rows - (r.bottom + h / 2 - a.top) / h + 1;
  }
}

QString TkaTabControlWnd::PaintedSection() {
  const TabControlView v = TabControlViewOf(WndHandle);
  if (v.count <= 0) return QStringLiteral("CHECKBOX");
  if (SkinLink->SkinSection != QLatin1String("PAGECONTROL")) return SkinLink->SkinSection;
  static const char* const kByPosition[] = {"PAGECONTROL", "PAGECONTROLBOTTOM", "PAGECONTROLLEFT",
                                            "PAGECONTROLRIGHT"};
  // The clamp keeps any position value within the four names.
  return QString::fromLatin1(kByPosition[std::clamp(v.position, 0, 3)]);
}

void TkaTabControlWnd::PaintTabItem(int index, int state, QPoint offset, QImage& target) {
  if (index < 0) return;
  const TabControlView v = TabControlViewOf(WndHandle);
  TkSkinManager* m = LinkManager();
  if (!m || !v.bar) return;
  // Only state 2 on the selected tab gets the active rectangle; every other call uses the inactive
  // one.
  Rect r = TabRect(index, state == 2 && index == v.selected);
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const int position = std::clamp(v.position, 0, 3);
  const int section = m->ConstData.IndexTab[std::size_t(position)];
  const int mask = m->ConstData.MaskTab[std::size_t(position)];
  static const char* const kTabSections[] = {"TABTOP", "TABBOTTOM", "TABLEFT", "TABRIGHT"};
  const QString sectionName = QString::fromLatin1(kTabSections[position]);
  // The tab sections are used only when the skin has "TABTOP" past its
  // first section.
  if (m->ConstData.IndexTab[0] > 0 && m->IsValidImgIndex(mask)) {
    // Both branches build the tab in temp, sized to r, and place it at r moved by offset.
    QImage temp = CreateBmp24(r.Width(), r.Height());
    const Rect local{0, 0, r.Width(), r.Height()};
    // Selected tab: the cached pixels under r go into temp and then onto target, and the section
    // is painted into target over local with temp as its background.
    if (state == 2 && index == v.selected) {
      CopyInto(temp, {}, SkinLink->FCacheBmp, r);
      CopyInto(target, QPoint(r.left, r.top) + offset, temp, local);
      PaintItem(section, sectionName, BgSourceFromBmp(&temp, 0, 0), -1, -1, m, target, {}, local, 2,
                true);
    } else {
      // Inactive tab: painted into temp over the cache at r, then blitted to target.
      PaintItem(section, sectionName, BgSourceFromBmp(&SkinLink->FCacheBmp, r.left, r.top), -1, -1,
                m, temp, {}, local, state, true);
      ws::Dc dc(target);
      dc.SaveDC();
      // For top and left tabs the page frame is clipped out, so the inactive tab's lengthened
      // bottom or right edge cannot draw over the frame.
      if (position == 0 || position == 2) {
        const Rect frame = PageFrameRect().Offset(offset.x(), offset.y());
        dc.ExcludeClipRect(frame.left, frame.top, frame.right, frame.bottom);
      }
      ws::Dc src(temp);
      dc.BitBlt(r.left + offset.x(), r.top + offset.y(), r.Width(), r.Height(), src, 0, 0,
                ws::SRCCOPY);
      // Restores the clip saved by SaveDC.
      dc.RestoreDC(-1);
    }
  }
  // The content: icon and caption.
  r = r.Offset(offset.x(), offset.y());
  ws::Dc dc(target);
  QFont font = FontOf(WndHandle);
  dc.SelectFont({font, 0});
  dc.SelectBrush(ws::Brush::Hollow());
  const QString caption = v.bar->tabText(index);
  const QIcon icon = v.bar->tabIcon(index);
  // Without an icon the size is empty, so the caption keeps the whole rectangle.
  const QSize iconSize = icon.isNull() ? QSize() : v.bar->iconSize();
  if (position <= 1) {
    if (!icon.isNull()) {
      // Centres the icon, the caption and an 8-pixel gap: width 80, caption 40 and icon 16 give x
      // = left + (80 - 64) / 2 = left + 8.
      const int x = r.left + (r.Width() - (TextWidthOf(font, caption) + iconSize.width() + 8)) / 2;
      const int y = r.top + (r.Height() - iconSize.width()) / 2;
      dc.DrawIconEx(x, y, icon.pixmap(iconSize).toImage());
      r.left += iconSize.width();
    }
    // Any state other than 0 draws the text as hot.
    DrawSectionText(dc, caption, true, m, state != 0, section, 0x25, r);
    return;
  }
  // Captions of tabs at the sides are turned, always in normal weight.
  font.setBold(false);
  const ws::Font turned{font, position == 2 ? 900 : 2700};
  dc.SelectFont(turned);
  const TkGeneralData* s = m->IsValidSkinIndex(section) ? &m->gd[std::size_t(section)] : nullptr;
  // Without a valid section, the DC's text colour is left as it is.
  if (s) dc.SetTextColor(ws::ColorRef((state != 0 ? s->HotFontColor : s->FontColor)[0]));
  const QSize extent = TextExtentOf(font, caption);
  const int tl = extent.width(), th = extent.height();
  // The text is turned, so its width tl runs along the rectangle's height and th along its width;
  // left captions start at the bottom, right ones at the top, shifted by th.
  if (position == 2)
    TextRectOut(dc, r, (r.Width() - th) / 2 + r.left, r.bottom - (r.Height() - tl) / 2, caption);
  else
    TextRectOut(dc, r.Offset(-2, -1), r.left - 2 + (r.Width() - th) / 2 + th,
                r.top - 1 + (r.Height() - tl) / 2, caption);
}

void TkaTabControlWnd::PaintTabsArea(const TBgSource& bg) {
  const Rect a = TabsArea();
  QImage& cache = SkinLink->FCacheBmp;
  if (bg.HasBitmap && bg.Bitmap) {
    // The background bitmap is read at the bg origin, plus this window's place in its parent, plus
    // the tabs area's corner.
    const QPoint from = QPoint(bg.X, bg.Y) + PosInParent + QPoint(a.left, a.top);
    CopyInto(cache, {a.left, a.top}, *bg.Bitmap,
             {from.x(), from.y(), from.x() + a.Width(), from.y() + a.Height()});
  } else {
    ws::Dc dc(cache);
    ws::FillSolidRect(dc, a, ws::ColorToRGB(bg.Color));
  }
  // Unselected tabs only; the selected one is drawn later over the page frame.
  const TabControlView v = TabControlViewOf(WndHandle);
  // Rows farther from the page first.
  for (int row = 1; row <= v.rows; ++row)
    for (int j = 0; j < v.count; ++j)
      if (j != v.selected && TabRow(j) == row) PaintTabItem(j, 0, {}, cache);
}

void TkaTabControlWnd::PaintTabControl(ws::Dc* dc) {
  GetWndGeometry(*this);
  // The hot state is refreshed first; while hot, the method returns and leaves the cache and
  // shown_ as they were.
  SkinLink->SetHot(SkinLink->IsHot());
  if (SkinLink->FHot) return;
  TkSkinManager* m = LinkManager();
  if (!m) return;
  // BGChanged is held true only while the cache is being painted.
  SkinLink->BGChanged = true;
  const QString section = PaintedSection();
  SkinLink->SkinIndex = m->GetSkinIndex(section);
  QWidget* w = ws::WidgetOf(WndHandle);
  TParentBgInfo info;
  if (w && w->parentWidget()) GetControlBgInfo(info, w->parentWidget(), false);
  const TBgSource bg = BgInfoToSource(info);
  QImage& cache = SkinLink->FCacheBmp;
  // The cache is rebuilt only on a change of size or format; the minimum of 1×1 gives even an
  // empty window an image.
  if (cache.size() != Extent || cache.format() != QImage::Format_BGR888)
    cache = CreateBmp24(std::max(1, Extent.width()), std::max(1, Extent.height()));
  const TabControlView v = TabControlViewOf(WndHandle);
  if (v.count > 0) PaintTabsArea(bg);
  TBgSource placed = bg;
  // Only a bitmap background is moved by the window's place; a plain colour needs no offset.
  if (placed.HasBitmap) placed.X += PosInParent.x(), placed.Y += PosInParent.y();
  PaintItem(SkinLink->SkinIndex, section, placed, -1, -1, m, cache, PosInParent, PageFrameRect(), 0,
            true);
  SkinLink->BGChanged = false;
  // The selected tab over the page frame.
  shown_ = cache.copy();
  if (v.count > 0 && v.selected >= 0) {
    const Rect r = TabRect(v.selected, true);
    if (r.Width() > 0 && r.Height() > 0) {
      QImage tab = CreateBmp24(r.Width(), r.Height());
      // The offset moves r's corner to the tab image's origin.
      PaintTabItem(v.selected, 2, {-r.left, -r.top}, tab);
      CopyInto(shown_, {r.left, r.top}, tab, {0, 0, r.Width(), r.Height()});
    }
  }
  // A null dc only refreshes shown_, as the strip's picture callback needs.
  if (dc) BlitWhole(dc, WndHandle, shown_);
}

TkaTabControlWnd::~TkaTabControlWnd() {
  DropArrows();
}

void TkaTabControlWnd::Init(bool repaint) {
  TkaMainWnd::Init(repaint);
  RefreshArrows();
}

void TkaTabControlWnd::RefreshArrows() {
  // Returns on re-entry and while the link is unskinned, so no arrows window is made without a
  // skin.
  if (refreshingArrows_ || !SkinLink->Skinned(true)) return;
  const TabControlView v = TabControlViewOf(WndHandle);
  refreshingArrows_ = true;
  // The arrows window is made the first time the strip shows its arrows and
  // then follows them.
  if (!arrows_ && v.bar && ShowsScrollArrows(v.bar)) arrows_ = new TabArrowsWindow(v.bar);
  if (arrows_ && arrows_->Follow()) {
    const HWND arrows = ws::HandleOf(arrows_);
    // A wrapper is rebuilt only when it is missing, on another handle, or released.
    if (!ArrowsWrapper || ArrowsWrapper->WndHandle != arrows || ArrowsWrapper->Released)
      ArrowsWrapper = MakeWrapper<TkaSpinWnd>(arrows, nullptr, LinkManager(),
                                              QStringLiteral("UPDOWNBTN"), false);
  } else {
    // No arrows showing: the wrapper goes, while the hidden window is kept for Follow to reuse.
    ArrowsWrapper.reset();
  }
  refreshingArrows_ = false;
}

void TkaTabControlWnd::DropArrows() {
  ArrowsWrapper.reset();
  // The QPointer reads null once the window is gone, and deleting null does nothing.
  delete arrows_.data();
}

void TkaTabControlWnd::WndProc(Msg& msg, const NextHandler& next) {
  const bool skinned = SkinLink->Skinned(true);
  // Skin commands carry their manager in lParam; only commands from the link's own manager change
  // this wrapper, and the rest are only passed on to children.
  const bool ours = msg.lParam == winshim::LPARAM(LinkManager());
  if (msg.msg == SM_SKINCMD) {
    switch (ws::HiWord(msg.wParam)) {
      case scNewSkin:
        if (ours) HandleCommonMessage(msg, SkinLink);
        BroadcastToWndChildren(OwnerControl(), WndHandle, msg);
        return;
      case scRemoveSkin:
        if (ours) {
          HandleCommonMessage(msg, SkinLink);
          // Without the skin the strip's own buttons show.
          DropArrows();
          Invalidate(WndHandle);
        }
        BroadcastToWndChildren(OwnerControl(), WndHandle, msg);
        return;
      case scRepaint:
        if (ours) {
          HandleCommonMessage(msg, SkinLink);
          Invalidate(WndHandle);
          RefreshArrows();
        }
        BroadcastToWndChildren(OwnerControl(), WndHandle, msg);
        return;
      case scRecheckHot:
        // Unskinned, these commands fall through to the base handler below the switch.
        if (!skinned) break;
        SkinLink->SetHot(false);
        Invalidate(WndHandle);
        return;
      case scIsSkinned:
        msg.result = 1;
        return;
      case scIsHot:
        if (!skinned) break;
        msg.result = SkinLink->FHot ? 1 : 0;
        return;
      case scCaptionHeight:
        // Answers with the link's manager pointer, which WrapPages reads back.
        msg.result = winshim::LRESULT(LinkManager());
        return;
      case scGetBgInfo:
        if (!skinned) break;
        HandleCommonMessage(msg, SkinLink);
        return;
      default:
        break;
    }
    TkaMainWnd::WndProc(msg, next);
    return;
  }
  if (skinned) {
    switch (msg.msg) {
      case ws::WM_PAINT:
        // Painting is done on erase; a paint with a DC is swallowed, and one without a DC only
        // invalidates.
        if (!DcOf(msg)) Invalidate(WndHandle);
        return;
      case ws::WM_ERASEBKGND:
        if (!WndVisible(WndHandle)) break;
        if (!FormAnimating()) PaintTabControl(DcOf(msg));
        RefreshArrows();
        msg.result = 0;
        return;
      case ws::WM_NCPAINT:
        // No non-client frame is drawn while skinned.
        return;
      case ws::WM_PRINT:
        RefreshArrows();
        PaintTabControl(DcOf(msg));
        return;
      default:
        break;
    }
  }
  TkaMainWnd::WndProc(msg, next);
  // The size and child-creation checks run after the base handler, so they see the new layout.
  if (!skinned) return;
  // A new size lays the tabs out again, a new child may be the arrows' own
  // window: either may show or hide the arrows.
  if (msg.msg == ws::WM_SIZE || (msg.msg == ws::WM_PARENTNOTIFY && msg.wParam == ws::WM_CREATE))
    RefreshArrows();
}

TkaPageControlWnd::TkaPageControlWnd(HWND wnd, TkCommonData* link, TkSkinManager* manager,
                                     const QString& sectionName, bool repaint)
    : TkaTabControlWnd(wnd, link, manager, sectionName, repaint) {}

TkaPageControlWnd::~TkaPageControlWnd() {
  // Removes the strip's picture handler before the wrappers and the link go.
  if (stripHandler_) ws::RemoveHandler(strip_, stripHandler_);
  PageWrappers.clear();
  Destroy();
}

void TkaPageControlWnd::Init(bool repaint) {
  TkaTabControlWnd::Init(repaint);
  WrapPages();
  HookStrip();
}

void TkaPageControlWnd::HookStrip() {
  const TabControlView v = TabControlViewOf(WndHandle);
  // Only a page control has a strip window of its own.
  if (!v.bar || v.bar == v.window) return;
  strip_ = ws::HandleOf(v.bar);
  // The strip shows the page control's picture at its place.
  stripHandler_ = ShowPictureIn(strip_, v.window, [this]() -> const QImage* {
    // No picture is given once released or unskinned.
    if (Released || !SkinLink->Skinned(true)) return nullptr;
    // The strip is the tab control proper: its tabs laid out anew may show
    // or hide the arrows, as a tab control's own erase finds.
    RefreshArrows();
    PaintTabControl(nullptr);
    return &shown_;
  });
}

void TkaPageControlWnd::WrapPages() {
  auto* tabs = qobject_cast<QTabWidget*>(ws::WidgetOf(WndHandle));
  // The manager comes back as the scCaptionHeight answer; zero means no manager, and nothing is
  // wrapped.
  if (!tabs || !SendSkinCommand(WndHandle, scCaptionHeight, 0)) return;
  auto* manager = reinterpret_cast<TkSkinManager*>(SendSkinCommand(WndHandle, scCaptionHeight, 0));
  for (int i = 0; i < tabs->count(); ++i) {
    const HWND page = ws::HandleOf(tabs->widget(i));
    // Pages already answering scIsSkinned are skipped, so repeated calls add no duplicates.
    if (AskWnd(page, scIsSkinned)) continue;
    auto wrapper =
        MakeWrapper<TkaPageWnd>(page, nullptr, manager, QStringLiteral("CHECKBOX"), false);
    wrapper->PageControl = WndHandle;
    PageWrappers.push_back(std::move(wrapper));
  }
}

void TkaPageControlWnd::WndProc(Msg& msg, const NextHandler& next) {
  if (SkinLink->Skinned(true)) {
    switch (msg.msg) {
      case ws::WM_ERASEBKGND:
        if (!WndVisible(WndHandle)) break;
        if (!FormAnimating()) PaintTabControl(DcOf(msg));
        // Unlike the tab control, the erase is reported as done with 1.
        msg.result = 1;
        return;
      case ws::WM_NCPAINT:
        // Every frame paint wraps any pages added since, and no frame is drawn.
        WrapPages();
        return;
      case ws::WM_PARENTNOTIFY:
        // Breaks on to the tab control's handler, which also refreshes the arrows.
        if (msg.wParam == ws::WM_CREATE) WrapPages();
        break;
      default:
        break;
    }
  }
  TkaTabControlWnd::WndProc(msg, next);
}

void TkaPageWnd::PaintPageBg(ws::Dc* dc) {
  QWidget* w = ws::WidgetOf(WndHandle);
  QWidget* control = ws::WidgetOf(PageControl);
  if (!w || !control || !dc) return;
  // The page's offset inside the page control selects its slice of the control's background.
  const QPoint pos = w->mapTo(control, QPoint());
  TParentBgInfo info;
  GetControlBgInfo(info, control, false);
  const Rect all{0, 0, w->width(), w->height()};
  // With Ready 2 and a bitmap, the slice is copied; any other answer fills with info.Color.
  if (info.Ready == 2 && info.Bitmap) {
    QImage& bmp = const_cast<QImage&>(*info.Bitmap);
    ws::Dc src(bmp);
    dc->BitBlt(0, 0, all.right, all.bottom, src, pos.x() + info.X, pos.y() + info.Y, ws::SRCCOPY);
    return;
  }
  ws::FillSolidRect(*dc, all, ws::ColorToRGB(info.Color));
}

void TkaPageWnd::WndProc(Msg& msg, const NextHandler& next) {
  const bool ours = msg.lParam == winshim::LPARAM(LinkManager());
  if (msg.msg == SM_SKINCMD) {
    switch (ws::HiWord(msg.wParam)) {
      case scNewSkin:
        BroadcastToWndChildren(OwnerControl(), WndHandle, msg);
        // Here the children receive a new skin before the page handles it itself.
        if (ours) HandleCommonMessage(msg, SkinLink);
        return;
      case scRemoveSkin:
      case scRepaint:
        if (ours) {
          HandleCommonMessage(msg, SkinLink);
          Invalidate(WndHandle);
        }
        BroadcastToWndChildren(OwnerControl(), WndHandle, msg);
        // Repaint stops here; remove goes on to the base handler.
        if (ws::HiWord(msg.wParam) == scRepaint) return;
        break;
      case scRecheckHot:
        // Only a hot page is reset and repainted.
        if (!SkinLink->FHot) break;
        SkinLink->SetHot(false);
        Invalidate(WndHandle);
        return;
      case scIsSkinned:
        msg.result = 1;
        return;
      case scIsHot:
        msg.result = SkinLink->FHot ? 1 : 0;
        return;
      case scGetBgInfo: {
        // The page control's background, moved to the page.
        auto* info = reinterpret_cast<TParentBgInfo*>(msg.lParam);
        QWidget* w = ws::WidgetOf(WndHandle);
        QWidget* control = ws::WidgetOf(PageControl);
        if (!info || !w || !control) return;
        // The caller's PaintFlag is kept for the control's query.
        const bool paint = info->PaintFlag;
        GetControlBgInfo(*info, control, paint);
        const QPoint pos = w->mapTo(control, QPoint());
        info->X += pos.x();
        info->Y += pos.y();
        return;
      }
      default:
        break;
    }
    TkaMainWnd::WndProc(msg, next);
    return;
  }
  if (SkinLink->Skinned(true)) {
    switch (msg.msg) {
      case ws::WM_ERASEBKGND:
        if (!WndVisible(WndHandle)) break;
        PaintPageBg(DcOf(msg));
        msg.result = 1;
        return;
      case ws::WM_NCPAINT:
        return;
      case ws::WM_PRINT:
        PaintPageBg(DcOf(msg));
        // The background comes first, then a paint with the same wParam and lParam draws the
        // content over it.
        ws::SendMessage(WndHandle, ws::WM_PAINT, msg.wParam, msg.lParam);
        return;
      default:
        break;
    }
  }
  TkaMainWnd::WndProc(msg, next);
  // New children of a page notify the top parent.
  if (msg.msg == ws::WM_PARENTNOTIFY && msg.wParam == ws::WM_CREATE) NotifyTopParentWnd(WndHandle);
}

}  // namespace kelmo::skinwnd
