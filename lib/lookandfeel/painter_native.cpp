// The native painter: elements drawn through the visual-style engine, with
// the standard painter's drawing (or the root's) whenever the theme object
// has no handle (visual styles off, no engine, or the class missing).
#include <QImage>

#include "lookandfeel/office11_colors.h"
#include "lookandfeel/painter_shared.h"
#include "winshim/draw_text.h"

namespace kelmo::le {
namespace {

// Maps an ElementState, used as the index, to the theme state number for button parts. There are
// five entries, one for each state value the painter passes.
constexpr int kPushButton[] = {5, 1, 2, 3, 4};
constexpr int kCheckUnchecked[] = {1, 1, 2, 3, 4};
// Checked counterpart of kCheckUnchecked. Check boxes (part 3) and radio buttons (part 2) both use
// this pair, chosen by `checked`.
constexpr int kCheckChecked[] = {5, 5, 6, 7, 8};
constexpr int kHeaderItem[] = {1, 1, 2, 3, 1};
constexpr int kCommon[] = {1, 1, 2, 3, 4};  // close, drop-down, tab item, scroll parts
constexpr int kToolBar[] = {2, 2, 5, 3, 4};
constexpr int kGroupExpand[] = {1, 1, 2, 3, 1};

// A zero handle means the theme class is unavailable. Each method below tests this and falls back
// to a non-themed painter when it is zero.
ThemeHandle H(ThemeKind k) {
  return ThemeHandleOf(k);
}

void Draw(ThemeHandle h, TleCanvas& c, int part, int state, const Rect& r,
          const Rect* clip = nullptr) {
  // Draws onto the canvas's device context; `clip`, when given, limits the drawing to that
  // rectangle.
  UxTheme().DrawThemeBackground(h, c.Dc(), part, state, r, clip);
}

QSize PartSize(ThemeHandle h, int part, int state) {
  // Starts as a default QSize, and the filled-in size is returned as is.
  QSize s;
  UxTheme().GetThemePartSize(h, nullptr, part, state, nullptr, TS_TRUE, s);
  return s;
}

Rect ContentRect(ThemeHandle h, int part, int state, const Rect& r) {
  // `c` is seeded with `r` before the theme call writes the content rectangle into it.
  Rect c = r;
  UxTheme().GetThemeBackgroundContentRect(h, nullptr, part, state, r, c);
  return c;
}

int ScrollArrowState(ArrowDirection d, ElementState s) {
  // Indexes 0 and 1 both map to 0. Each direction uses a run of four consecutive state numbers
  // starting at `d * 4 + 1`.
  static constexpr int kRun[] = {0, 0, 1, 2, 3};
  // For example, direction 1 with a state whose kRun entry is 2 gives 1 * 4 + 2 + 1 = 7.
  return d * 4 + kRun[s] + 1;
}

const TleCustomLookAndFeelPainter& Root() {
  // This is a separate custom-painter object, so calls made through it dispatch to that class's
  // own overrides and never reach this painter's.
  static const TleCustomLookAndFeelPainter root;
  return root;
}

}  // namespace

TColor TleWinXPLookAndFeelPainter::ElementColor(int n) const {
  // One element number gets a fixed colour; all others come from the standard painter.
  return n == 29 ? 0xD5FFFF : TleStandardLookAndFeelPainter::ElementColor(n);
}

TColor TleWinXPLookAndFeelPainter::PaneBorderColor() const {
  winshim::ColorRef color = 0;
  // `color` stays 0 when there is no combo-box theme, and 0 is then returned.
  if (const ThemeHandle h = H(tkComboBox)) UxTheme().GetThemeColor(h, 1, 1, 3801, color);
  return static_cast<TColor>(color);
}

void TleWinXPLookAndFeelPainter::PaintArrowButton(TleCanvas& c, const Rect& r, ElementState s,
                                                  ArrowDirection d, bool framed) const {
  if (const ThemeHandle h = H(tkScrollBar)) {
    // The `framed` flag is not used on the themed path; the scroll-bar arrow part carries its own
    // frame.
    Draw(h, c, 1, ScrollArrowState(d, s), r);
  } else {
    Root().PaintArrowButton(c, r, s, d, framed);
  }
}

void TleWinXPLookAndFeelPainter::PaintArrowButtonFrame(TleCanvas& c, const Rect& r,
                                                       ElementState s) const {
  if (const ThemeHandle h = H(tkButton)) {
    Draw(h, c, 1, kPushButton[s], r);
  } else {
    TleCustomLookAndFeelPainter::PaintArrowButtonFrame(c, r, s);
  }
}

int TleWinXPLookAndFeelPainter::BorderWidth() const {
  // Returns 1 while a list-view theme exists, matching the one-pixel ring that PaintBorder draws
  // in that case.
  return H(tkListView) ? 1 : TleStandardLookAndFeelPainter::BorderWidth();
}

void TleWinXPLookAndFeelPainter::PaintBorder(TleCanvas& c, const Rect& r) const {
  const ThemeHandle h = H(tkListView);
  if (!h) {
    TleStandardLookAndFeelPainter::PaintBorder(c, r);
    return;
  }
  const int saved = c.SaveState();
  // Excluding the rectangle inset by 1 leaves a one-pixel frame as the only drawable area. Save
  // and restore put the clip back for the caller.
  c.ExcludeClipRect(r.Inflate(-1, -1));
  Draw(h, c, 5, 0, r);
  c.RestoreState(saved);
}

Rect TleWinXPLookAndFeelPainter::GroupButtonDisplayRect(const Rect& r, int, int) const {
  const ThemeHandle h = H(tkButton);
  // When the button background is partly transparent, the display rectangle grows by 1 on every
  // side. For example, {0, 0, 20, 20} becomes {-1, -1, 21, 21}.
  if (h && UxTheme().IsThemeBackgroundPartiallyTransparent(h, 1, 1)) return r.Inflate(1, 1);
  return r;
}

int TleWinXPLookAndFeelPainter::ButtonBorderWidth(ElementState s) const {
  const ThemeHandle h = H(tkButton);
  // The fallback always asks for the normal state, whatever `s` is.
  if (!h) return TleStandardLookAndFeelPainter::ButtonBorderWidth(esNormal);
  const Rect r{0, 0, 100, 100};
  // Measures the left inset of the content rectangle on a 100 by 100 probe. A content left edge of
  // 3 gives a border width of 3.
  return ContentRect(h, 1, kPushButton[s], r).left - r.left;
}

TColor TleWinXPLookAndFeelPainter::ButtonFaceColor(ElementState s) const {
  const ThemeHandle h = H(tkButton);
  if (!h) return TleCustomLookAndFeelPainter::ButtonFaceColor(s);
  // Seeded with the system button-face colour before the theme query writes its own value.
  winshim::ColorRef color = ResolveColor(clBtnFace);
  UxTheme().GetThemeColor(h, 1, kPushButton[s], 204, color);
  return static_cast<TColor>(color);
}

Rect TleWinXPLookAndFeelPainter::FocusFrameRect(TleCanvas& c, const Rect& r) const {
  if (const ThemeHandle h = H(tkButton)) {
    Rect content;
    // Only a successful query is used; on any other result the custom painter's focus rectangle is
    // returned.
    if (UxTheme().GetThemeBackgroundContentRect(h, &c.Dc(), 1, 1, r, content) == S_OK) {
      return content;
    }
  }
  return TleCustomLookAndFeelPainter::FocusFrameRect(c, r);
}

Margins TleWinXPLookAndFeelPainter::GroupButtonMargins(int count, int index) const {
  const ThemeHandle h = H(tkButton);
  if (!h) return TleCustomLookAndFeelPainter::GroupButtonMargins(count, index);
  const Rect c = ContentRect(h, 1, 1, {0, 0, 100, 100});
  // Margins are the four insets on the probe. For example, content {3, 3, 97, 97} gives {3, 3, 3,
  // 3}.
  Margins m{c.left, c.top, 100 - c.right, 100 - c.bottom};
  if (UxTheme().IsThemeBackgroundPartiallyTransparent(h, 1, 1)) {
    // For a partly transparent button the margins shift: {3, 3, 3, 3} becomes {2, 2, 4, 4}.
    m = {m.left - 1, m.top - 1, m.right + 1, m.bottom + 1};
  }
  return m;
}

TColor TleWinXPLookAndFeelPainter::ButtonGlyphColor(ElementState s, TColor color) const {
  const ThemeHandle h = H(tkButton);
  if (!h) return TleCustomLookAndFeelPainter::ButtonGlyphColor(s, color);
  // Seeded with the system button-text colour before the theme query.
  winshim::ColorRef c = ResolveColor(clBtnText);
  UxTheme().GetThemeColor(h, 1, kPushButton[s], 3803, c);
  return static_cast<TColor>(c);
}

void TleWinXPLookAndFeelPainter::PaintPushButton(TleCanvas& c, const Rect& r,
                                                 const QString& caption, ElementState s,
                                                 bool framed, TColor background,
                                                 TColor textColor) const {
  const ThemeHandle h = H(tkButton);
  if (!h) {
    TleCustomLookAndFeelPainter::PaintPushButton(c, r, caption, s, framed, background, textColor);
    return;
  }
  // On the themed path `framed`, `background` and `textColor` are not used; the theme supplies
  // frame, face and text colour.
  Draw(h, c, 1, kPushButton[s], r);
  if (!caption.isEmpty()) {
    // The canvas font is copied into the device context's current font, so the theme draws the
    // caption in that font.
    winshim::Font f = c.Dc().CurrentFont();
    f.qfont = c.Font();
    c.Dc().SelectFont(f);
    UxTheme().DrawThemeText(h, c.Dc(), 1, kPushButton[s], caption, -1, 37, 0, r);
  }
}

void TleWinXPLookAndFeelPainter::PaintExpandButton(TleCanvas& c, const Rect& r, bool expanded,
                                                   TColor color) const {
  const ThemeHandle h = H(tkTreeView);
  if (!h) {
    TleStandardLookAndFeelPainter::PaintExpandButton(c, r, expanded, color);
    return;
  }
  // Part 2 of the tree-view theme, in state 2 when expanded and state 1 when collapsed.
  Draw(h, c, 2, expanded ? 2 : 1, r);
  // Removes `r` from the clip region, so later painting on this canvas does not draw over the
  // button.
  c.ApplyClipRegion(TleRegion(r), RegionDifference, true);
}

void TleWinXPLookAndFeelPainter::PaintGroupExpandButton(TleCanvas& c, const Rect& r, bool expanded,
                                                        ElementState s) const {
  const ThemeHandle h = H(tkExplorerBar);
  if (!h) {
    TleStandardLookAndFeelPainter::PaintGroupExpandButton(c, r, expanded, s);
    return;
  }
  // Expanded and collapsed buttons are different parts (6 and 7), each indexed by kGroupExpand for
  // the hot, pressed and other states.
  Draw(h, c, expanded ? 6 : 7, kGroupExpand[s], r);
}

void TleWinXPLookAndFeelPainter::PaintSmallExpandButton(TleCanvas& c, const Rect& r, bool expanded,
                                                        TColor, TColor fill) const {
  if (H(tkTreeView)) {
    // With a tree-view theme the small button is the full expand button, which
    // SmallExpandButtonExtent matches.
    PaintExpandButton(c, r, expanded, clDefault);
  } else {
    // The root's button with the last argument as its frame and no fill.
    Root().PaintSmallExpandButton(c, r, expanded, fill, clDefault);
  }
}

int TleWinXPLookAndFeelPainter::ExpandButtonExtent() const {
  const ThemeHandle h = H(tkTreeView);
  // Measured from the expanded state (2) of the expand-button part.
  return h ? PartSize(h, 2, 2).width() : TleStandardLookAndFeelPainter::ExpandButtonExtent();
}

int TleWinXPLookAndFeelPainter::GroupExpandButtonExtent() const {
  const ThemeHandle h = H(tkExplorerBar);
  // Measured from the collapsed part (7) in state 1, the same part HitsGroupExpandButton tests.
  return h ? PartSize(h, 7, 1).width() : TleCustomLookAndFeelPainter::GroupExpandButtonExtent();
}

bool TleWinXPLookAndFeelPainter::HitsGroupExpandButton(const Rect& r, QPoint p) const {
  const ThemeHandle h = H(tkExplorerBar);
  if (!h) return TleCustomLookAndFeelPainter::HitsGroupExpandButton(r, p);
  QRegion region;
  // The theme's background region gives a hit test that follows the button's drawn outline rather
  // than its bounding rectangle.
  UxTheme().GetThemeBackgroundRegion(h, nullptr, 7, 1, r, region);
  return region.contains(p);
}

int TleWinXPLookAndFeelPainter::SmallExpandButtonExtent() const {
  return H(tkTreeView) ? ExpandButtonExtent()
                       : TleCustomLookAndFeelPainter::SmallExpandButtonExtent();
}

int TleWinXPLookAndFeelPainter::CheckFrameWidth() const {
  // Zero while themed, because the themed check image includes its frame; PaintCheckFrame draws
  // nothing in that case.
  return H(tkButton) ? 0 : TleCustomLookAndFeelPainter::CheckFrameWidth();
}

QSize TleWinXPLookAndFeelPainter::CheckBoxExtent() const {
  const ThemeHandle h = H(tkButton);
  // Part 3 in state 5, which is kCheckChecked's first entry.
  return h ? PartSize(h, 3, 5) : TleCustomLookAndFeelPainter::CheckBoxExtent();
}

void TleWinXPLookAndFeelPainter::PaintCheckInterior(TleCanvas& c, const Rect& r, ElementState s,
                                                    bool checked, TColor mark) const {
  const ThemeHandle h = H(tkButton);
  if (!h) {
    TleCustomLookAndFeelPainter::PaintCheckInterior(c, r, s, checked, mark);
    return;
  }
  Draw(h, c, 3, checked ? kCheckChecked[s] : kCheckUnchecked[s], r);
}

void TleWinXPLookAndFeelPainter::PaintCheckFrame(TleCanvas& c, const Rect& r,
                                                 ElementState s) const {
  // Paints only without a button theme; otherwise PaintCheckInterior's theme image already
  // contains the frame.
  if (!H(tkButton)) TleStandardLookAndFeelPainter::PaintCheckFrame(c, r, s);
}

void TleWinXPLookAndFeelPainter::PaintRadioButton(TleCanvas& c, int x, int y, ElementState s,
                                                  bool checked, bool focused, TColor background,
                                                  bool marked) const {
  const ThemeHandle h = H(tkButton);
  if (!h) {
    // Not settled without a theme: the standard look's radio image serves.
    PainterOf(lfStandard).PaintRadioButton(c, x, y, s, checked, focused, background, marked);
    return;
  }
  const QSize size = RadioButtonExtent();
  // The image is placed at (x, y) with the themed part's natural size, so the caller gives only
  // the top-left corner.
  Draw(h, c, 2, checked ? kCheckChecked[s] : kCheckUnchecked[s],
       Rect::Sized(x, y, size.width(), size.height()));
}

QSize TleWinXPLookAndFeelPainter::RadioButtonExtent() const {
  const ThemeHandle h = H(tkButton);
  return h ? PartSize(h, 2, 1) : PainterOf(lfStandard).RadioButtonExtent();
}

void TleWinXPLookAndFeelPainter::PaintThemedContent(TleCanvas& c, ThemeHandle theme, int part,
                                                    int state, const Rect&, Rect r,
                                                    HorizontalAlignment h, VerticalAlignment v,
                                                    bool multiLine, bool endEllipsis,
                                                    bool showPrefix, const CellText& t) const {
  // Nothing is drawn for empty text, not even the font and colour changes on the canvas.
  if (t.text.isEmpty()) return;
  c.AssignFont(t.font);
  c.SetFontColor(t.textColor);
  if (multiLine) c.AlignTextTop(r, t.text, false, true, showPrefix, true, v);
  // Both tables are indexed by the alignment value: 0 adds no flag, 1 adds right or bottom, and 2
  // adds centre or vertical centre.
  static constexpr unsigned kH[] = {0, winshim::DT_RIGHT, winshim::DT_CENTER};
  static constexpr unsigned kV[] = {0, winshim::DT_BOTTOM, winshim::DT_VCENTER};
  // For example, centred horizontally and vertically, single-line, no ellipsis and no prefix gives
  // DT_EDITCONTROL | DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX.
  const unsigned flags = winshim::DT_EDITCONTROL | kH[h] | kV[v] |
                         (multiLine ? winshim::DT_WORDBREAK : winshim::DT_SINGLELINE) |
                         (endEllipsis ? unsigned{winshim::DT_END_ELLIPSIS} : 0u) |
                         (showPrefix ? 0u : unsigned{winshim::DT_NOPREFIX});
  // The text's font goes into the device context, because the theme text call draws with the
  // context's selected font.
  winshim::Font f = c.Dc().CurrentFont();
  f.qfont = t.font;
  c.Dc().SelectFont(f);
  UxTheme().DrawThemeText(theme, c.Dc(), part, state, t.text, -1, flags, 0, r);
}

void TleWinXPLookAndFeelPainter::PaintHeader(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                                             TleBorders neighbours, TleBorders borders,
                                             ElementState s, const CellText& t,
                                             const BackgroundHandler& handler, bool extra) const {
  const ThemeHandle h = H(tkHeader);
  if (!h) {
    TleCustomLookAndFeelPainter::PaintHeader(c, bounds, textRect, neighbours, borders, s, t,
                                             handler, extra);
    return;
  }
  const int state = kHeaderItem[s];
  const int scheme = CurrentOffice11Scheme();
  // The alternative part 3 is used only when `extra` is set, the mapped state is 1 and the Office
  // 11 scheme number is 1 or 2. Every other case uses part 1.
  const int part = extra && state == 1 && (scheme == 1 || scheme == 2) ? 3 : 1;
  Draw(h, c, part, state, bounds);
  // Pressed headers shift their text one pixel right and down, so the text appears to sink.
  const Rect tr = s == esPressed ? textRect.Offset(1, 1) : textRect;
  // Prefix handling is always off for headers, so ampersands in the text print literally.
  PaintThemedContent(c, h, part, state, bounds, tr, t.hAlign, t.vAlign, t.multiLine, t.endEllipsis,
                     false, t);
}

void TleWinXPLookAndFeelPainter::PaintHeaderSection(TleCanvas& c, const Rect& bounds,
                                                    const Rect& textRect, TleBorders neighbours,
                                                    TleBorders borders, ElementState s,
                                                    const CellText& t) const {
  // The face colour goes down first, so any transparent parts of the themed header show it.
  FillRectColor(c, bounds, clBtnFace);
  PaintHeader(c, bounds, textRect, neighbours, borders, s, t, {}, false);
}

void TleWinXPLookAndFeelPainter::PaintSortMark(TleCanvas& c, const Rect& r, bool ascending) const {
  // The same colour is passed for both colour arguments, so the arrow is drawn in a single shadow
  // tone.
  PaintSortArrow(*this, c, r, clBtnShadow, clBtnShadow, ascending);
}

int TleWinXPLookAndFeelPainter::HeaderBorderWidth() const {
  const ThemeHandle h = H(tkHeader);
  if (!h) return TleStandardLookAndFeelPainter::HeaderBorderWidth();
  const Rect c = ContentRect(h, 1, 1, {0, 0, 100, 100});
  // The left and top insets are averaged with integer division. For example, 2 and 3 give 5 / 2 =
  // 2.
  return (c.left + c.top) / 2;
}

Rect TleWinXPLookAndFeelPainter::HeaderSectionContentRect(const Rect& r, ElementState s) const {
  if (!H(tkHeader)) return TleCustomLookAndFeelPainter::HeaderSectionContentRect(r, s);
  const int w = HeaderBorderWidth();
  // Shrinks every side by the same width, for example {0, 0, 80, 20} with width 2 becomes {2, 2,
  // 78, 18}.
  return r.Inflate(-w, -w);
}

void TleWinXPLookAndFeelPainter::PaintFooterBorder(TleCanvas& c, const Rect& r) const {
  const ThemeHandle h = H(tkEdit);
  if (!h) {
    TleStandardLookAndFeelPainter::PaintFooterBorder(c, r);
    return;
  }
  // A raised inner edge on all four sides, drawn through the edit-control theme.
  UxTheme().DrawThemeEdge(h, c.Dc(), 0, 0, r, winshim::BDR_RAISEDINNER, winshim::BF_RECT, nullptr);
}

void TleWinXPLookAndFeelPainter::PaintFooterCell(TleCanvas& c, const Rect& bounds,
                                                 const CellText& t,
                                                 const BackgroundHandler& handler) const {
  const ThemeHandle h = H(tkTrackBar);
  if (!h) {
    TleCustomLookAndFeelPainter::PaintFooterCell(c, bounds, t, handler);
    return;
  }
  Draw(h, c, 1, 1, bounds);
  // Footer text never gets an ellipsis or prefix processing, and sits inside FooterCellTextRect
  // rather than the full cell.
  PaintThemedContent(c, h, 1, 1, bounds, FooterCellTextRect(bounds), t.hAlign, t.vAlign,
                     t.multiLine, false, false, t);
}

int TleWinXPLookAndFeelPainter::FooterCellBorderWidth() const {
  const ThemeHandle h = H(tkTrackBar);
  // Without a track-bar theme the width is a fixed 1.
  return h ? ContentRect(h, 1, 1, {0, 0, 100, 100}).left : 1;
}

void TleWinXPLookAndFeelPainter::PaintCloseButton(TleCanvas& c, const Rect& r,
                                                  ElementState s) const {
  if (const ThemeHandle h = H(tkWindow)) {
    Draw(h, c, 19, kCommon[s], r);
  } else {
    Root().PaintCloseButton(c, r, s);
  }
}

void TleWinXPLookAndFeelPainter::PaintDropDownButton(TleCanvas& c, const Rect& r, ElementState s,
                                                     bool active) const {
  // The `active` flag matters only on the non-themed path.
  if (const ThemeHandle h = H(tkComboBox)) {
    Draw(h, c, 1, kCommon[s], r);
  } else {
    TleStandardLookAndFeelPainter::PaintDropDownButton(c, r, s, active);
  }
}

QPoint TleWinXPLookAndFeelPainter::ActivationCheckSize() const {
  const ThemeHandle h = H(tkButton);
  if (!h) return TleCustomLookAndFeelPainter::ActivationCheckSize();
  // Measured from the same part and state as CheckBoxExtent, but returned as a QPoint.
  const QSize s = PartSize(h, 3, 5);
  return {s.width(), s.height()};
}

QPoint TleWinXPLookAndFeelPainter::CloseButtonSize() const {
  const ThemeHandle h = H(tkWindow);
  if (!h) return TleCustomLookAndFeelPainter::CloseButtonSize();
  const QSize s = PartSize(h, 19, 1);
  // Adds 4 to each side of the themed glyph. For example, a 13 by 13 part gives 17 by 17.
  return {s.width() + 4, s.height() + 4};
}

void TleWinXPLookAndFeelPainter::PaintTab(TleCanvas& c, const Rect& rect, TleBorders borders,
                                          const QString& caption, ElementState s, bool vertical,
                                          const QFont& font, TColor textColor, TColor background,
                                          bool showPrefix) const {
  const ThemeHandle h = H(tkTab);
  // Without a tab theme nothing is drawn here; HasTabPainting returns false in exactly that case.
  if (!h) return;
  const int state = kCommon[s];
  Rect r = rect;
  const QPoint origin(rect.left, rect.top);
  // A vertical tab is drawn as a horizontal one at the origin with width and height swapped, then
  // rotated. For example, rect {0, 0, 20, 60} becomes r = {0, 0, 60, 20}.
  if (vertical) r = {0, 0, rect.Height(), rect.Width()};
  Rect draw = r;
  const TleBorders nearSide = vertical ? bsTop : bsLeft, farSide = vertical ? bsBottom : bsRight;
  // Sides without a border are pushed 2 pixels outward. Drawing is clipped to `r`, so the theme's
  // own edge on that side falls outside the visible area.
  if (!(borders & nearSide)) draw.left -= 2;
  if (!(borders & farSide)) draw.right += 2;
  // A pressed tab extends one pixel past the clip at the bottom, while other states give up the
  // bottom pixel row. For example, horizontal rect {10, 0, 60, 20} with no state change to draw
  // gets r.bottom = 19.
  if (s == esPressed) {
    draw.bottom += 1;
  } else {
    r.bottom -= 1;
  }
  if (vertical) {
    // The bitmap is sized to the swapped rectangle plus one row, so the pressed tab's extra pixel
    // fits.
    QImage bitmap(r.right, r.bottom + 1, QImage::Format_ARGB32);
    bitmap.fill(Qt::transparent);
    {
      winshim::Dc dc(bitmap);
      TleCanvas bc(dc);
      Draw(h, bc, 1, state, draw, &r);
    }
    TleCanvas::RotateBitmap(bitmap, 1, true);
    c.DrawBitmap(origin.x(), origin.y(), bitmap);
    // The text rectangle is transposed back (x and y swapped) and moved to the tab's position, so
    // it matches the rotated picture.
    draw = {draw.top, draw.left, draw.bottom, draw.right};
    draw = draw.Offset(origin.x(), origin.y());
    r = rect;
  } else {
    Draw(h, c, 1, state, draw, &r);
  }
  // A pressed tab gives up 2 pixels on its bottom edge, or on its right edge when vertical, before
  // the caption is centred.
  if (s == esPressed) (vertical ? draw.right : draw.bottom) -= 2;
  CellText t{taCenter, vaCenter, false, false, caption, font, textColor, background};
  PaintThemedContent(c, h, 1, state, r, draw, taCenter, vaCenter, false, false, showPrefix, t);
}

void TleWinXPLookAndFeelPainter::PaintTabBorder(TleCanvas& c, const Rect& r, TleBorder side,
                                                TleBorders borders, bool vertical) const {
  if (!H(tkTab)) TleStandardLookAndFeelPainter::PaintTabBorder(c, r, side, borders, vertical);
}

void TleWinXPLookAndFeelPainter::PaintTabArea(TleCanvas& c, const Rect& r, TleBorders borders,
                                              bool vertical) const {
  const ThemeHandle h = H(tkTab);
  if (!h) {
    TleStandardLookAndFeelPainter::PaintTabArea(c, r, borders, vertical);
    return;
  }
  // The content rectangle of the pane part gives the insets that decide how far the pane is drawn
  // beyond `r`.
  const Rect content = ContentRect(h, 9, 0, r);
  Rect pane = r;
  if (vertical) {
    pane.bottom = r.bottom + (r.bottom - content.bottom) - (content.top - r.top);
    pane.right = r.right + 10;
  } else {
    // The far edge is moved out by the right inset less the left inset. For example, r {0, 0, 200,
    // 30} with content {2, 2, 196, 28} gives pane.right = 200 + 4 - 2 = 202.
    pane.right = r.right + (r.right - content.right) - (content.left - r.left);
    // The bottom is pushed 10 pixels past `r`. Since drawing is clipped to `r`, the pane's bottom
    // edge never shows in the tab area.
    pane.bottom = r.bottom + 10;
  }
  Draw(h, c, 9, 0, pane, &r);
}

bool TleWinXPLookAndFeelPainter::HasTabPainting(bool) const {
  // Both answers depend only on whether a tab theme exists; the flag argument is ignored.
  return H(tkTab) != 0;
}
bool TleWinXPLookAndFeelPainter::HotTracksTabs(bool) const {
  return H(tkTab) != 0;
}

void TleWinXPLookAndFeelPainter::PaintIndicator(TleCanvas& c, const Rect& r, int kind,
                                                TColor background,
                                                const BackgroundHandler& handler) const {
  // Always drawn by the flat painter, themed or not.
  PainterOf(lfFlat).PaintIndicator(c, r, kind, background, handler);
}

void TleWinXPLookAndFeelPainter::PaintScrollBarPart(TleCanvas& c, bool horizontal, const Rect& r,
                                                    ScrollBarPart part, ElementState s) const {
  // Empty rectangles and the none part return before any theme lookup.
  if (r.IsEmpty() || part == sbpNone) return;
  const ThemeHandle h = H(tkScrollBar);
  if (!h) {
    TleStandardLookAndFeelPainter::PaintScrollBarPart(c, horizontal, r, part, s);
    return;
  }
  switch (part) {
    case sbpLineUp:
    case sbpLineDown:
      // Arrow parts go through PaintArrowButton, which picks the arrow's theme state from its
      // direction.
      PaintArrowButton(c, r, s, ArrowDirectionFor(horizontal, part), true);
      break;
    case sbpThumb:
      // The thumb body is drawn first and the gripper (parts 8 and 9, state 0) on top of it; the
      // other order would cover the gripper.
      Draw(h, c, horizontal ? 2 : 3, kCommon[s], r);
      Draw(h, c, horizontal ? 8 : 9, 0, r);
      break;
    default:
      // Track areas use a separate part for each side of the thumb and each orientation: 4 and 5
      // horizontal, 6 and 7 vertical.
      Draw(h, c, horizontal ? (part == sbpPageUp ? 4 : 5) : (part == sbpPageUp ? 6 : 7), kCommon[s],
           r);
      break;
  }
}

void TleWinXPLookAndFeelPainter::PaintNavigationHeader(TleCanvas& c, const Rect& r,
                                                       const QString& text, TleBorders neighbours,
                                                       const ViewParameters& vp, int arrows,
                                                       int sideWidth,
                                                       const BackgroundHandler& handler) const {
  CellText t{taCenter, vaCenter, false, false, text, vp.font, vp.textColor, vp.color};
  // The alternative header part can only apply when there is no right neighbour. The arrows are
  // painted afterwards, over the header.
  PaintHeader(c, r, r, neighbours, bsAll, esNormal, t, handler, !(neighbours & bsRight));
  PaintNavigationArrows(*this, c, r, arrows, sideWidth, clWindowText);
}

void TleWinXPLookAndFeelPainter::PaintPaneNavigationButton(TleCanvas& c, const Rect& r,
                                                           ElementState s) const {
  if (const ThemeHandle h = H(tkToolBar)) {
    Draw(h, c, 1, kToolBar[s], r);
  } else {
    Root().PaintPaneNavigationButton(c, r, s);
  }
}

void TleWinXPLookAndFeelPainter::PaintPaneSplitter(TleCanvas& c, const Rect& r,
                                                   const ViewParameters& vp,
                                                   bool horizontal) const {
  const ThemeHandle combo = H(tkComboBox);
  // The themed splitter needs both a combo-box and a list-view theme; if either is missing the
  // standard splitter is used.
  if (!combo || !H(tkListView)) {
    TleStandardLookAndFeelPainter::PaintPaneSplitter(c, r, vp, horizontal);
    return;
  }
  winshim::ColorRef border = 0;
  // Same colour query as PaneBorderColor, and both splitter colours take the result.
  UxTheme().GetThemeColor(combo, 1, 1, 3801, border);
  PaintSplitter(c, r, vp, horizontal, {{static_cast<TColor>(border), static_cast<TColor>(border)}});
}

}  // namespace kelmo::le
