/*
 * Skins a list view. The wrapper answers skin commands and list messages, takes its colours from
 * the skin section, turns thumb drags of the skinned bars into LVM_SCROLL steps, and paints the
 * column header itself. Init hooks the first horizontal SysHeader32 child, and a header created
 * later is caught through WM_PARENTNOTIFY. The hook subclasses the header's paint window and
 * routes its messages to HeaderWndProc. That procedure shares the hot and pressed column with the
 * list's own WndProc, and both ask for a header repaint. PaintListHeader then draws each item into
 * a bitmap and copies it to the DC, in the details view only.
 */
#include "skinwnd/list_view_wnd.h"

#include <QHeaderView>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <vector>

#include "skin/item_painting.h"
#include "skin/paint_primitives.h"
#include "skin/skin_messages.h"
#include "skin/skin_text.h"
#include "skinwnd/control_answers.h"
#include "skinwnd/control_messages.h"
#include "skinwnd/scroll_bar.h"
#include "skinwnd/section_glyphs.h"
#include "winshim/dc.h"
#include "winshim/draw_text.h"
#include "winshim/non_client.h"
#include "winshim/scroll_info.h"
#include "winshim/system_profile.h"

namespace kelmo::skinwnd {

namespace ws = kelmo::winshim;
using namespace kelmo::skin;

namespace {

// Only a horizontal QHeaderView whose class name reads SysHeader32 counts, so a vertical row
// header is never hooked.
bool IsColumnHeader(HWND wnd) {
  auto* h = qobject_cast<QHeaderView*>(ws::WidgetOf(wnd));
  return h && h->orientation() == Qt::Horizontal &&
         ws::GetClassName(wnd) == QLatin1String("SysHeader32");
}

// The first column header among the window's children.
HWND FindHeader(HWND list) {
  // Returns 0 when no child qualifies, and Init then hooks nothing.
  for (HWND child : ws::GetChildren(list))
    if (IsColumnHeader(child)) return child;
  return 0;
}

// Reads the WS_VISIBLE style bit through GetWindowLong, not Qt's isVisible.
bool ListVisible(HWND wnd) {
  return ws::GetWindowLong(wnd, ws::GWL_STYLE) & ws::WS_VISIBLE;
}

}  // namespace

TkaListViewWnd::TkaListViewWnd(HWND wnd, TkCommonData* link, TkSkinManager* manager,
                               const QString& sectionName, bool repaint)
    : TkaEditWnd(wnd, link, manager, sectionName, repaint) {}

// The header handler captures this wrapper, so it is removed here before the object goes away.
TkaListViewWnd::~TkaListViewWnd() {
  Destroy();
  UnhookHeader();
}

void TkaListViewWnd::Init(bool repaint) {
  // The list's own answers lie below the wrapper.
  AnswerControlMessages(WndHandle);
  TkaEditWnd::Init(repaint);
  // Both start at -1, meaning no column is hot or pressed. PaintListHeaderItem compares them with
  // item indexes.
  HotColumn = PressedColumn = -1;
  // A header already hooked is kept, so calling Init again does not subclass the header a second
  // time.
  if (!HeaderWnd)
    if (HWND header = FindHeader(WndHandle)) HookHeader(header);
}

void TkaListViewWnd::HookHeader(HWND header) {
  AnswerControlMessages(header);
  HeaderWnd = header;
  // The handler sits on the header's paint window, which is kept apart from HeaderWnd so that
  // unhooking removes it from the same window.
  headerPaintWnd_ = HeaderPaintWindow(header);
  // The lambda holds this, so the handler must be removed before the wrapper is destroyed.
  headerHandler_ = ws::Subclass(headerPaintWnd_, [this](HWND, Msg& m, const NextHandler& next) {
    try {
      HeaderWndProc(m, next);
    } catch (const std::exception&) {
      // A failing header step drops its message; the list goes on.
    }
  });
}

// A second call finds headerHandler_ zero and only clears the handles again.
void TkaListViewWnd::UnhookHeader() {
  if (headerHandler_) ws::RemoveHandler(headerPaintWnd_, headerHandler_);
  headerHandler_ = 0;
  headerPaintWnd_ = 0;
  HeaderWnd = 0;
}

int TkaListViewWnd::ListViewStyle() const {
  // An owner with a ViewStyle property answers directly. Otherwise LVM_GETVIEW is mapped: icon 0,
  // small icon 1, details 3, anything else 2. Callers test 3 for the details view.
  if (QWidget* owner = OwnerControl();
      owner && owner->metaObject()->indexOfProperty("ViewStyle") >= 0)
    return owner->property("ViewStyle").toInt();
  switch (ws::SendMessage(WndHandle, LVM_GETVIEW)) {
    case LV_VIEW_ICON:
      return 0;
    case LV_VIEW_DETAILS:
      return 3;
    case LV_VIEW_SMALLICON:
      return 1;
    default:
      return 2;
  }
}

// Besides what the edit wrapper keeps, the list's background and text colours are read back;
// RestoreOwnLook puts the background back from SavedColor.
void TkaListViewWnd::KeepOwnLook() {
  TkaEditWnd::KeepOwnLook();
  SavedColor = TColor(ws::SendMessage(WndHandle, LVM_GETBKCOLOR));
  SavedFontColor = TColor(ws::SendMessage(WndHandle, LVM_GETTEXTCOLOR));
}

void TkaListViewWnd::RestoreOwnLook() {
  ws::SendMessage(WndHandle, LVM_SETTEXTCOLOR, 0, ws::ColorToRGB(ws::clWindowText));
  // The list's background goes back to the colour it had.
  ws::SendMessage(WndHandle, LVM_SETBKCOLOR, 0, ws::LPARAM(SavedColor));
  // The header's repaint is only queued here, so it runs after the hook below is gone.
  if (QWidget* header = ws::WidgetOf(headerPaintWnd_)) header->update();
  UnhookHeader();
  TkaEditWnd::RestoreOwnLook();
}

void TkaListViewWnd::ApplySectionLook() {
  TkaEditWnd::ApplySectionLook();
  if (!WndHandle) return;
  // Inside a dialog the list takes the system window colours, whatever the section says.
  if (InDialog) {
    ws::SendMessage(WndHandle, LVM_SETBKCOLOR, 0, ws::ColorToRGB(ws::clWindow));
    ws::SendMessage(WndHandle, LVM_SETTEXTBKCOLOR, 0, ws::ColorToRGB(ws::clWindow));
    ws::SendMessage(WndHandle, LVM_SETTEXTCOLOR, 0, ws::ColorToRGB(ws::clWindowText));
    return;
  }
  const TkSkinManager* m = LinkManager();
  // Without a manager or a valid skin index, the colours set by the edit wrapper stay.
  if (!m || !m->IsValidSkinIndex(SkinLink->SkinIndex)) return;
  const TkGeneralData& s = m->gd[std::size_t(SkinLink->SkinIndex)];
  ws::SendMessage(WndHandle, LVM_SETBKCOLOR, 0, ws::ColorToRGB(s.Color));
  ws::SendMessage(WndHandle, LVM_SETTEXTBKCOLOR, 0, ws::ColorToRGB(s.Color));
  // Background and text background both take the section's Color. The text takes the first
  // FontColor entry.
  ws::SendMessage(WndHandle, LVM_SETTEXTCOLOR, 0, ws::ColorToRGB(TColor(s.FontColor[0])));
}

// Turns a thumb drag of a skinned bar into a relative LVM_SCROLL from the last tracked position.
void TkaListViewWnd::ThumbTrack(Msg& msg, bool vertical) {
  // The position the skinned bar's drag last scrolled to.
  const int last = Tracking().LastTrackPos;
  // The position comes from lParam when it is set, else from the high word of wParam as in a
  // standard scroll message. For example, lParam 0 and wParam 0x00070005 give 7.
  const int pos = msg.lParam ? int(msg.lParam) : ws::HiWord(msg.wParam);
  // An unchanged vertical position scrolls nothing. An unchanged horizontal one goes on and sends
  // a zero scroll.
  if (vertical && pos == last) return;
  int delta = pos - last;
  Rect item{LVIR_BOUNDS, 0, 0, 0};
  const int style = ListViewStyle();
  // Vertically in details view (3) and horizontally in view style 2, the delta is multiplied by
  // item 0's height or width. For example, 3 positions with rows 17 pixels high scroll 51 pixels.
  // When LVM_GETITEMRECT fails, the raw delta is sent.
  if ((vertical ? style == 3 : style == 2) &&
      ws::SendMessage(WndHandle, LVM_GETITEMRECT, 0, ws::LPARAM(&item)))
    delta *= vertical ? item.Height() : item.Width();
  // LVM_SCROLL takes the horizontal amount in wParam and the vertical one in lParam. The delta
  // passes through LPARAM so a negative value keeps its sign.
  if (vertical)
    ws::SendMessage(WndHandle, LVM_SCROLL, 0, delta);
  else
    ws::SendMessage(WndHandle, LVM_SCROLL, ws::WPARAM(ws::LPARAM(delta)), 0);
}

// Without the skin in force, every message goes to the edit wrapper. Otherwise some messages are
// handled first, and after the edit wrapper's turn a second switch reacts to the outcome.
void TkaListViewWnd::WndProc(Msg& msg, const NextHandler& next) {
  if (!SkinInForce()) {
    TkaEditWnd::WndProc(msg, next);
    return;
  }
  // Only a repaint command whose lParam is this wrapper's manager also repaints the header.
  const bool ours = msg.lParam == ws::LPARAM(LinkManager());
  switch (msg.msg) {
    case SM_SKINCMD:
      switch (ws::HiWord(msg.wParam)) {
        case scRepaint:
          TkaEditWnd::WndProc(msg, next);
          if (ours) PaintListHeader(nullptr);
          return;
        case scGetSectionIndex:
          // Answered as index plus one, so a list with SkinIndex -1 answers 0.
          msg.result = SkinLink->SkinIndex + 1;
          return;
        case scBeforeScroll:
          // Scroll messages to this list carry the whole position in lParam.
          msg.result = 1;
          return;
        default:
          break;
      }
      break;
    case ws::WM_PAINT:
      // Colours are reapplied on each paint, so a change of skin or dialog state shows without a
      // separate command.
      ApplySectionLook();
      TkaEditWnd::WndProc(msg, next);
      return;
    case ws::WM_NCHITTEST:
      // A hit test on the list body clears any hot or pressed column. The header is repainted once
      // then, not on every move.
      if (HotColumn != -1 || PressedColumn != -1) {
        HotColumn = PressedColumn = -1;
        PaintListHeader(nullptr);
      }
      TkaEditWnd::WndProc(msg, next);
      return;
    case ws::WM_NCPAINT:
      TkaEditWnd::WndProc(msg, next);
      // The edit wrapper paints the frame, and the result is then forced to 0.
      msg.result = 0;
      return;
    case ws::WM_HSCROLL:
    case ws::WM_VSCROLL:
      // Thumb drags are scrolled here and not passed on. The other scroll codes go to the previous
      // window procedure with lParam cleared, bypassing the edit wrapper.
      if (ws::LoWord(msg.wParam) == ws::SB_THUMBTRACK) {
        ThumbTrack(msg, msg.msg == ws::WM_VSCROLL);
        return;
      }
      msg.lParam = 0;
      CallPrevWndProc(msg, next);
      return;
    default:
      break;
  }
  TkaEditWnd::WndProc(msg, next);
  // This second switch runs after the edit wrapper and the list have handled the message.
  switch (msg.msg) {
    case ws::WM_STYLECHANGED:
    case LVM_ARRANGE:
    case LVM_INSERTITEMA:
      // Style changes, arranging and item inserts make the skinned bars read the scroll info
      // again, unless SkinLink->FHot is set.
      if (!SkinLink->FHot) RereadScrollInfo(true);
      break;
    case ws::WM_LBUTTONUP:
      // Capture is dropped after each left button up.
      ws::ReleaseCapture();
      break;
    case ws::WM_PARENTNOTIFY:
      // A SysHeader32 child created later is caught from its creation notice. With no header
      // hooked it gets hooked; with one already hooked, the existing hook is dropped.
      if (ws::LoWord(msg.wParam) == ws::WM_CREATE &&
          ws::GetClassName(HWND(msg.lParam)).left(96) == QLatin1String("SysHeader32") &&
          IsColumnHeader(HWND(msg.lParam))) {
        if (HeaderWnd)
          UnhookHeader();
        else
          HookHeader(HWND(msg.lParam));
      }
      break;
    case ws::WM_PRINT:
      // For WM_PRINT in details view, wParam carries the target Dc. The header is drawn at its
      // offset within the list, and the saved level restores the viewport origin afterwards.
      if (ListViewStyle() == 3 && msg.wParam && HeaderWnd) {
        auto& dc = *reinterpret_cast<ws::Dc*>(msg.wParam);
        const int level = dc.SaveDC();
        const QPoint at = ws::WidgetOf(HeaderWnd)->pos();
        dc.OffsetViewportOrg(at.x(), at.y());
        PaintListHeader(&dc);
        dc.RestoreDC(level);
      }
      break;
    default:
      break;
  }
}

void TkaListViewWnd::HeaderWndProc(Msg& msg, const NextHandler& next) {
  // Header messages pass straight through unless the list is in details view with the skin in
  // force.
  if (!HeaderWnd || ListViewStyle() != 3 || !SkinInForce()) {
    next(msg);
    return;
  }
  switch (msg.msg) {
    case ws::WM_PAINT:
      // A zero wParam gives a null DC, which only queues an update of the paint window.
      PaintListHeader(reinterpret_cast<ws::Dc*>(msg.wParam));
      return;
    // Erasing is swallowed because the paint fills the whole header, including the strip right of
    // the last column.
    case ws::WM_ERASEBKGND:
      return;
    case ws::WM_WINDOWPOSCHANGING:
      // While the header moves or resizes, the frame of a visible list is repainted.
      if (ListVisible(WndHandle)) ws::SendMessage(WndHandle, ws::WM_NCPAINT);
      next(msg);
      return;
    case ws::WM_NCDESTROY:
      // The header handles its own destruction first. Clearing headerHandler_ keeps UnhookHeader
      // from removing a handler that is already gone.
      next(msg);
      headerHandler_ = 0;  // the handler leaves with the window
      UnhookHeader();
      return;
    case ws::WM_NCHITTEST: {
      next(msg);
      // This runs after the header's own hit test, and lParam holds screen coordinates. The hot
      // column changes and repaints only when the position under the pointer differs;
      // HDM_ORDERTOINDEX turns that position into an item index.
      const int position = HeaderItemAt({ws::XOf(msg.lParam), ws::YOf(msg.lParam)});
      if (position != HotColumn) {
        HotColumn = int(ws::SendMessage(HeaderWnd, HDM_ORDERTOINDEX, ws::WPARAM(position)));
        PaintListHeader(nullptr);
      }
      return;
    }
    case ws::WM_LBUTTONUP:
      PressedColumn = -1;
      next(msg);
      return;
    case ws::WM_LBUTTONDOWN: {
      next(msg);
      HdHitTestInfo hit;
      hit.pt = {ws::XOf(msg.lParam), ws::YOf(msg.lParam)};
      ws::SendMessage(HeaderWnd, HDM_HITTEST, 0, ws::LPARAM(&hit));
      // A press on a divider leaves no column pressed. Anywhere else, hit.iItem becomes the
      // pressed column and the header is repainted.
      PressedColumn = hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN) ? -1 : hit.iItem;
      PaintListHeader(nullptr);
      return;
    }
    default:
      next(msg);
      return;
  }
}

// Gives the rectangle of the item at a visual position. With drag-and-drop reordering on, the
// order array maps position to index; for example, order {2, 0, 1} makes position 0 item 2.
// Returns false for a position out of range or when a header message fails.
bool TkaListViewWnd::HeaderItemRect(int position, Rect& r) const {
  int index = position;
  if (ws::GetWindowLong(HeaderWnd, ws::GWL_STYLE) & HDS_DRAGDROP) {
    std::vector<int> order(
        std::size_t(std::max<ws::LRESULT>(0, ws::SendMessage(HeaderWnd, HDM_GETITEMCOUNT))));
    if (position < 0 || position >= int(order.size()) ||
        !ws::SendMessage(HeaderWnd, HDM_GETORDERARRAY, order.size(), ws::LPARAM(order.data())))
      return false;
    index = order[std::size_t(position)];
  }
  r = {};
  return ws::SendMessage(HeaderWnd, HDM_GETITEMRECT, ws::WPARAM(index), ws::LPARAM(&r)) != 0;
}

// Maps the screen point into header coordinates and scans positions left to right. -2 stands for
// no item under the point or no header widget.
int TkaListViewWnd::HeaderItemAt(QPoint screen) const {
  QWidget* header = ws::WidgetOf(HeaderWnd);
  if (!header) return -2;
  const QPoint p = header->mapFromGlobal(screen);
  const int count = int(ws::SendMessage(HeaderWnd, HDM_GETITEMCOUNT));
  for (int position = 0; position < count; ++position) {
    Rect r;
    if (HeaderItemRect(position, r) && r.Contains(p.x(), p.y())) return position;
  }
  return -2;
}

// With a DC, each item with a non-empty rectangle is painted in visual order under its item index,
// and the furthest right edge is tracked.
void TkaListViewWnd::PaintListHeader(ws::Dc* dc) {
  if (ListViewStyle() != 3 || !HeaderWnd) return;
  if (!dc) {
    // Qt paints a widget only inside its paint event: ask for one.
    if (QWidget* w = ws::WidgetOf(headerPaintWnd_)) w->update();
    return;
  }
  QWidget* header = ws::WidgetOf(HeaderWnd);
  const int count = int(ws::SendMessage(HeaderWnd, HDM_GETITEMCOUNT));
  int right = 0;
  for (int position = 0; position < count; ++position) {
    Rect r;
    if (!HeaderItemRect(position, r) || r.Width() <= 0 || r.Height() <= 0) continue;
    PaintListHeaderItem(r, int(ws::SendMessage(HeaderWnd, HDM_ORDERTOINDEX, ws::WPARAM(position))),
                        *dc);
    right = std::max(right, r.right);
  }
  // Space right of the last column gets a filler item with index -2. For example, a 300-pixel
  // header whose columns end at 250 paints 250 to 300 with no text.
  if (right < header->width())
    PaintListHeaderItem({right, 0, header->width(), header->height()}, -2, *dc);
}

// Paints one header item into an offscreen bitmap sized to r, then copies it to the DC at r.
void TkaListViewWnd::PaintListHeaderItem(const Rect& r, int index, ws::Dc& dc) {
  TkSkinManager* m = LinkManager();
  if (!m || r.Width() <= 0 || r.Height() <= 0) return;
  // A pressed column overrides hover: state 2 for the pressed item and 0 for all others while any
  // item is pressed. Otherwise the hot item gets 1 and the rest 0. For example, PressedColumn 3
  // gives item 3 state 2 and a hot item 1 state 0.
  const int state =
      PressedColumn != -1 ? (PressedColumn == index ? 2 : 0) : (index == HotColumn ? 1 : 0);
  QImage bmp = CreateBmp24(r.Width(), r.Height());
  // The owner's Color property is used when it is nonzero. Zero, or no owner, falls back to the
  // system window colour.
  const TColor back = OwnerControl() ? ColorPropOf(OwnerControl(), "Color") : 0;
  const TColor color = back ? back : TColor(ws::ColorToRGB(ws::clWindow));
  // The returned section index decides the text's look in DrawSectionText below.
  const int section = PaintSectionByName(bmp, QStringLiteral("COLHEADER"), QStringLiteral("BUTTON"),
                                         nullptr, color, {0, 0, r.Width(), r.Height()}, m, state);
  QWidget* list = ws::WidgetOf(WndHandle);
  // Negative indexes, such as the filler -2, get only the background.
  if (index >= 0 && list) {
    HdItem item;
    item.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
    ws::SendMessage(HeaderWnd, HDM_GETITEM, ws::WPARAM(index), ws::LPARAM(&item));
    const QFont font = list->font();
    // Text keeps 4 pixels from each side. For example, a 100-pixel item gives 4 to 96.
    Rect text{4, 1, r.Width() - 4, r.Height() - 1};
    // The framework's small images are what a column's image would come
    // from; a Qt list has none, so no column shows one.
    const int imageWidth = 0;
    // HDF_SORTDOWN wins over HDF_SORTUP when both are set. -1 means no glyph, and glyphSpace then
    // stays 0.
    const int glyph = item.fmt & HDF_SORTDOWN ? SortGlyphIndex(m, true)
                      : item.fmt & HDF_SORTUP ? SortGlyphIndex(m, false)
                                              : -1;
    const QSize glyphSize = GlyphSize(m, glyph);
    const int glyphSpace = glyph >= 0 ? glyphSize.width() + 6 : 0;
    const int textWidth = TextWidthOf(font, item.text) + 5;
    // Take width 100, text 40+5=45 wide and a glyph 8 wide, so glyphSpace is 14. Right alignment
    // gives left 96-14-45=37; centring gives 4+(92-45-14)/2=20.
    switch (item.fmt & HDF_JUSTIFYMASK) {
      case HDF_RIGHT:
        text.left = text.right - glyphSpace - textWidth;
        break;
      case HDF_CENTER:
        text.left += (text.Width() - textWidth - glyphSpace - imageWidth) / 2 + imageWidth;
        break;
      default:
        text.left += imageWidth;
        break;
    }
    // The box is cut to the text's width, so the glyph lands one pixel right of the text box.
    text.right = std::min(text.right, text.left + textWidth);
    if (glyph >= 0)
      PaintGlyph(bmp, m, glyph, {text.right + 6 - 5, (r.Height() - glyphSize.height()) / 2}, state);
    // A pressed item's text shifts one pixel right and down.
    if (state == 2) text = text.Offset(1, 1);
    ws::Dc bdc(bmp);
    bdc.SelectFont(ws::Font{font, 0});
    bdc.SetBkMode(ws::TRANSPARENT);
    DrawSectionText(bdc, item.text, list->isEnabled(), m, state != 0, section,
                    ws::DT_VCENTER | ws::DT_SINGLELINE | ws::DT_EXPANDTABS | ws::DT_END_ELLIPSIS,
                    text);
  }
  // The bitmap is copied in one BitBlt, holding only the background for negative indexes.
  ws::Dc src(bmp);
  dc.BitBlt(r.left, r.top, r.Width(), r.Height(), src, 0, 0, ws::SRCCOPY);
}

}  // namespace kelmo::skinwnd
