// The painters of the library's controls: one stateless painter per look
// (standard 3-D edges, flat, ultra-flat, Office-2003 and the native visual
// style), each drawing buttons, borders, arrows, check boxes, radio buttons,
// expand buttons, headers, sort marks, footers, drop-down and close buttons,
// tabs, row indicators, scroll-bar parts, navigation headers and panes on a
// TleCanvas, and answering their metrics and default colours.
//
// The root class gives the base behaviour; each look overrides what it draws
// differently. Every drawing operation leaves the canvas's brush solid. The
// painters hold no state: one immutable instance per look (PainterOf).
#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

#include "lookandfeel/canvas.h"
#include "lookandfeel/look_and_feel.h"
#include "lookandfeel/theme_manager.h"

namespace kelmo::le {

// The values are fixed explicitly and stored in one byte. esDefault (0) is a separate state from
// esNormal: the standard, flat and ultra-flat ButtonBorderWidth overrides give esDefault one more
// pixel of border (3 against 2, or 2 against 1). Renumbering would change every comparison that
// tests these values.
enum ElementState : std::uint8_t {
  esDefault = 0,
  esNormal = 1,
  esHot = 2,
  esPressed = 3,
  esDisabled = 4
};
// The four directions are fixed byte values. ArrowDirectionFor turns a scroll-bar part into one of
// them, and ArrowPoints builds a triangle from one.
enum ArrowDirection : std::uint8_t { adUp = 0, adDown = 1, adLeft = 2, adRight = 3 };
// sbpNone is 0, so a zeroed value names no part. The PaintScrollBarPart overrides receive one part
// and its state per call, together with the bar's orientation.
enum ScrollBarPart : std::uint8_t {
  sbpNone = 0,
  sbpLineUp = 1,
  sbpLineDown = 2,
  sbpThumb = 3,
  sbpPageUp = 4,
  sbpPageDown = 5
};
// Centre is 2 both here and in VerticalAlignment, while the other two values differ in meaning
// between the enums. CellText and PaintThemedContent carry both enums side by side.
enum HorizontalAlignment : std::uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
enum VerticalAlignment : std::uint8_t { vaTop = 0, vaBottom = 1, vaCenter = 2 };

// A background handler: answers true when it painted the background itself.
using BackgroundHandler = std::function<bool(TleCanvas&, const Rect&)>;

// The text of a cell: alignment, wrapping, the text and how it is coloured.
struct CellText {
  // By default a cell has left-aligned text, centred vertically, on a single line with no
  // ellipsis, drawn in the button-text colour on the button face.
  HorizontalAlignment hAlign = taLeftJustify;
  VerticalAlignment vAlign = vaCenter;
  bool multiLine = false;
  bool endEllipsis = false;
  QString text{};
  QFont font{};
  TColor textColor = clBtnText;
  TColor backgroundColor = clBtnFace;
};
// Reads only its CellText argument and returns a 32-bit word, so two cells with equal settings get
// equal flags.
std::uint32_t CellTextFlags(const CellText& t);

// Holds the image as a raw const pointer that the struct never frees, so the image must outlive
// every use of the parameters. The pointer defaults to null.
struct ViewParameters {
  const QImage* bitmap = nullptr;
  TColor color = clBtnFace;
  QFont font;
  TColor textColor = clBtnText;
};

struct Margins {
  int left = 0, top = 0, right = 0, bottom = 0;
  // The defaulted comparison checks all four sides memberwise, so margins are equal only when
  // left, top, right and bottom all match.
  bool operator==(const Margins&) const = default;
};

// The root painter. Most drawing hooks here are empty and most metrics return 0 or a fixed size. A
// look that does not override a hook therefore draws nothing for it and reserves no space. Several
// non-virtual-looking defaults are built from other virtuals (HeaderHeightFor, SortMarkAreaSize,
// PaintActivationCheck, PaintPaneBorder, PaintPaneNavigationButton), so overriding the inner
// method changes them too.
class TleCustomLookAndFeelPainter {
 public:
  // PainterOf hands painters out through base-class references, so the virtual destructor keeps
  // destruction through a base pointer well defined.
  virtual ~TleCustomLookAndFeelPainter() = default;

  // General.
  virtual void PaintDownTriangle(TleCanvas& c, const Rect& r, TColor color) const;
  // Office11 is the only look that overrides this. The others share the root's cell drawing, which
  // takes a background handler and a plain flag.
  virtual void PaintCellContent(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                                ElementState state, const CellText& t,
                                const BackgroundHandler& handler, bool plain) const;
  virtual Rect FooterCellInnerRect(const Rect& bounds) const;
  virtual Rect FooterCellTextRect(const Rect& bounds) const;
  // A small per-look code. The root and standard looks return 1, flat 0, ultra-flat 2, native 3
  // and Office11 4. StyleToKind takes such a code back to a look kind.
  virtual std::uint8_t StyleCode() const { return 1; }
  // ElementColor01 .. ElementColor51 by number; 27 is PaneBorderColor.
  virtual TColor ElementColor(int n) const;
  // The root returns a fixed constant. Ultra-flat returns clBtnShadow, and Office11 and the native
  // look compute their own colour.
  virtual TColor PaneBorderColor() const { return 0x0000FF; }

  // Arrows and borders.
  virtual void PaintArrow(TleCanvas& c, const Rect& r, ArrowDirection d, TColor color) const;
  virtual void PaintArrowButton(TleCanvas& c, const Rect& r, ElementState s, ArrowDirection d,
                                bool framed) const;
  virtual void PaintArrowButtonFrame(TleCanvas& c, const Rect& r, ElementState s) const;
  virtual void PaintScrollButtonArrow(TleCanvas& c, const Rect& r, ElementState s,
                                      ArrowDirection d) const;
  // Pairs with PaintBorder. The root draws no border and reports width 0, standard reports 2, flat
  // and ultra-flat report 1, and the native look computes its width.
  virtual int BorderWidth() const { return 0; }
  virtual void PaintBorder(TleCanvas&, const Rect&) const {}

  // Buttons.
  virtual Rect GroupButtonDisplayRect(const Rect& r, int, int) const { return r; }
  // The state matters only in overrides. The root reports 0 for every state and paints no button
  // border.
  virtual int ButtonBorderWidth(ElementState) const { return 0; }
  virtual TColor ButtonFaceColor(ElementState) const { return clBtnFace; }
  virtual Rect FocusFrameRect(TleCanvas& c, const Rect& r) const;
  virtual Margins GroupButtonMargins(int count, int index) const;
  // ButtonIndent and PressedContentShift go together. Standard and flat indent 1 and shift pressed
  // content by 1 pixel, while ultra-flat, Office11 and the native look indent 2 and shift by 0.
  virtual int ButtonIndent() const { return 0; }
  virtual int PressedContentShift() const { return 0; }
  virtual TColor ButtonGlyphColor(ElementState s, TColor color) const;
  // The root passes the state through. Ultra-flat, and Office11 through inheritance, always answer
  // esNormal, so their glyphs never change with hot, pressed or disabled states.
  virtual ElementState GlyphStateFor(ElementState s) const { return s; }
  virtual void PaintPushButton(TleCanvas& c, const Rect& r, const QString& caption, ElementState s,
                               bool framed, TColor background, TColor textColor) const;
  virtual void PaintGroupButton(TleCanvas& c, const Rect& r, ElementState s, int count, int index,
                                TColor background) const;
  virtual void PaintButtonBorder(TleCanvas&, const Rect&, ElementState) const {}
  virtual void PaintButtonGroupBorder(TleCanvas&, const Rect&, bool, bool) const {}

  // Expand buttons.
  virtual void PaintExpandButton(TleCanvas&, const Rect&, bool, TColor) const {}
  // The root answers true. Office11 and the native look answer false, and every other look
  // inherits true.
  virtual bool ExpandButtonFirst() const { return true; }
  virtual void PaintGroupExpandButton(TleCanvas& c, const Rect& r, bool expanded,
                                      ElementState s) const;
  virtual void PaintSmallExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor border,
                                      TColor fill) const;
  virtual int ExpandButtonExtent() const { return 0; }
  // A fixed 15 pixels for every look except the native one, which computes the extent.
  virtual int GroupExpandButtonExtent() const { return 15; }
  virtual bool HotTracksButtons() const { return false; }
  // The root hit test accepts any point inside the whole rectangle, using p's x and y. Only the
  // native look narrows this.
  virtual bool HitsGroupExpandButton(const Rect& r, QPoint p) const {
    return r.Contains(p.x(), p.y());
  }
  // A fixed 9 pixels in the root. Office11 ties it to ExpandButtonExtent, which gives 11, and the
  // native look computes it.
  virtual int SmallExpandButtonExtent() const { return 9; }

  // Check boxes and radio buttons.
  virtual int CheckFrameWidth() const { return 2; }
  virtual TColor CheckFaceColor(ElementState s) const;
  virtual QSize CheckBoxExtent() const;
  virtual void PaintCheckInterior(TleCanvas& c, const Rect& r, ElementState s, bool checked,
                                  TColor mark) const;
  // An empty hook in the root. Standard, flat, ultra-flat and the native look override it, and
  // Office11 inherits ultra-flat's frame.
  virtual void PaintCheckFrame(TleCanvas&, const Rect&, ElementState) const {}
  virtual void PaintFramedCheck(TleCanvas& c, const Rect& r, ElementState s, bool checked) const;
  virtual void PaintRadioButton(TleCanvas& c, int x, int y, ElementState s, bool checked,
                                bool focused, TColor background, bool marked) const;
  virtual QSize RadioButtonExtent() const;

  // Column headers and header sections.
  virtual void PaintHeader(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                           TleBorders neighbours, TleBorders borders, ElementState s,
                           const CellText& t, const BackgroundHandler& handler, bool extra) const;
  // The root's PaintHeader and PaintHeaderNoExtra are separate virtuals. Ultra-flat overrides only
  // the NoExtra one, while Office11 and the native look override PaintHeader itself, so a change
  // to one entry point does not reach the others.
  virtual void PaintHeaderNoExtra(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                                  TleBorders neighbours, TleBorders borders, ElementState s,
                                  const CellText& t, const BackgroundHandler& handler) const;
  virtual void PaintHeaderBorder(TleCanvas&, const Rect&, TleBorders, TleBorders) const {}
  // By default a pressed header is shown by inverting its area on the canvas. The native look
  // replaces this with an empty body, so pressing inverts nothing there.
  virtual void PaintHeaderPressed(TleCanvas& c, const Rect& r) const { c.InvertArea(r); }
  virtual void PaintHeaderSection(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                                  TleBorders neighbours, TleBorders borders, ElementState s,
                                  const CellText& t) const;
  virtual void PaintHeaderSectionBorder(TleCanvas&, const Rect&, TleBorders, ElementState) const {}
  virtual void PaintHeaderSectionContent(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                                         ElementState s, const CellText& t) const;
  virtual void PaintSectionText(TleCanvas& c, const Rect& r, ElementState s,
                                const CellText& t) const;
  virtual void PaintSortMark(TleCanvas&, const Rect&, bool) const {}
  // The root ignores the neighbours and asks for all borders. Ultra-flat derives the set from the
  // neighbours, and Office11 returns to bsAll even though it inherits from ultra-flat.
  virtual TleBorders HeaderBordersFor(TleBorders) const { return bsAll; }
  virtual int HeaderBorderWidth() const { return 0; }
  virtual Rect HeaderOuterRect(const Rect& bounds, TleBorders neighbours, TleBorders borders) const;
  virtual Rect HeaderContentRect(const Rect& bounds, TleBorders borders) const;
  virtual bool HeaderCellsFirst() const { return true; }
  // The height adds a border on both sides plus 4 pixels. With standard's border width of 1 and a
  // 13-pixel font: 13 + 2·1 + 4 = 19. With the root's width of 0: 13 + 0 + 4 = 17.
  virtual int HeaderHeightFor(int fontHeight) const {
    return fontHeight + 2 * HeaderBorderWidth() + 4;
  }
  // The root uses 1 for every state. Standard uses 1 when pressed and 2 otherwise, and the native
  // look reuses HeaderBorderWidth.
  virtual int HeaderSectionBorderWidth(ElementState) const { return 1; }
  virtual Rect HeaderSectionTextRect(const Rect& r, ElementState s) const;
  virtual Rect HeaderSectionContentRect(const Rect& r, ElementState s) const;
  virtual int HeaderWidthFor(TleCanvas& c, TleBorders borders, const QFont& font,
                             const QString& text) const;
  virtual bool HotTracksHeaders() const { return false; }
  // The width is always 16 and the height follows SortMarkSize. For example, the root gives {16,
  // 0}, standard and flat give {16, 7}, and ultra-flat, Office11 and the native look give {16, 8}.
  virtual QPoint SortMarkAreaSize() const { return {16, SortMarkSize().y()}; }
  virtual QPoint SortMarkSize() const { return {0, 0}; }

  // Footer.
  virtual void PaintFooterCell(TleCanvas& c, const Rect& bounds, const CellText& t,
                               const BackgroundHandler& handler) const;
  // The root asks for all four sides. Ultra-flat keeps only right and bottom, and Office11
  // inherits that choice.
  virtual TleBorders FooterBorders() const { return bsAll; }
  virtual int FooterBorderWidth() const { return 0; }
  virtual int FooterCellBorderWidth() const { return 0; }
  virtual int FooterCellOffset() const { return 0; }
  virtual bool FooterCellsFirst() const { return true; }
  // The root uses clBtnShadow with a 1-pixel width. Office11 takes HeaderLineColor, so footer
  // separators follow its header line colour.
  virtual TColor FooterSeparatorColor() const { return clBtnShadow; }
  virtual int FooterSeparatorWidth() const { return 1; }
  virtual void PaintFooterBorder(TleCanvas&, const Rect&) const {}
  virtual void PaintFooterCellBorder(TleCanvas&, const Rect&) const {}
  virtual void PaintFooterSeparator(TleCanvas& c, const Rect& r) const;

  // Small buttons.
  virtual void PaintActivationCheck(TleCanvas& c, const Rect& r, ElementState s,
                                    bool checked) const {
    // The default activation check is simply the framed check box. Any look that overrides
    // PaintFramedCheck changes this too, unless it overrides this method as well.
    PaintFramedCheck(c, r, s, checked);
  }
  virtual void PaintCloseButton(TleCanvas& c, const Rect& r, ElementState s) const;
  virtual void PaintDropDownButton(TleCanvas&, const Rect&, ElementState, bool) const {}
  // Fixed sizes in the root. Ultra-flat and Office11 make the close button one pixel taller
  // (16×15), and the native look computes both the activation check and close button sizes.
  virtual QPoint ActivationCheckSize() const { return {13, 13}; }
  virtual QPoint CloseButtonSize() const { return {16, 14}; }
  virtual QPoint DropDownButtonSize() const { return {15, 0}; }
  // Returns 1 here, and no look overrides it.
  virtual std::uint8_t PopupBorderKind() const { return 1; }

  // Tabs.
  virtual void PaintTab(TleCanvas&, const Rect&, TleBorders, const QString&, ElementState, bool,
                        const QFont&, TColor, TColor, bool) const {}
  virtual void PaintTabBorder(TleCanvas&, const Rect&, TleBorder, TleBorders, bool) const {}
  virtual void PaintTabArea(TleCanvas&, const Rect&, TleBorders, bool) const {}
  virtual bool HasTabPainting(bool) const { return false; }
  virtual bool HotTracksTabs(bool) const { return false; }
  // Standard, flat, ultra-flat and the native look all report 1, while the root reports 0.
  virtual int TabBorderWidth(bool) const { return 0; }

  // Row indicators, scroll bars, navigation headers and panes.
  virtual void PaintIndicator(TleCanvas& c, const Rect& r, int kind, TColor background,
                              const BackgroundHandler& handler) const;
  // A second entry point beside PaintIndicator. The native look overrides only PaintIndicator.
  virtual void PaintIndicatorNoExtra(TleCanvas& c, const Rect& r, int kind, TColor background,
                                     const BackgroundHandler& handler) const;
  virtual bool IndicatorCellsFirst() const { return true; }
  virtual void PaintScrollBarPart(TleCanvas&, bool, const Rect&, ScrollBarPart,
                                  ElementState) const {}
  virtual void PaintNavigationHeader(TleCanvas& c, const Rect& r, const QString& text,
                                     TleBorders neighbours, const ViewParameters& vp, int arrows,
                                     int sideWidth, const BackgroundHandler& handler) const;
  // By default a pane border is the look's ordinary border, through the virtual PaintBorder.
  // Office11 overrides this to draw its own.
  virtual void PaintPaneBorder(TleCanvas& c, const Rect& r) const { PaintBorder(c, r); }
  virtual void PaintPaneNavigationButton(TleCanvas& c, const Rect& r, ElementState s) const {
    // By default a navigation button is a framed push button with no caption. It passes clDefault
    // for both background and text, and its own state goes to PaintPushButton. Ultra-flat,
    // Office11 and the native look replace it.
    PaintPushButton(c, r, {}, s, true, clDefault, clDefault);
  }
  virtual void PaintPaneSplitter(TleCanvas&, const Rect&, const ViewParameters&, bool) const {}
  virtual int InfoFrameWidth() const { return 1; }
};

// The 3-D edged look. Its borders are 2 pixels wide, a default button border is 3 pixels, and its
// header, footer and tab widths are 1. It fills the root's empty hooks with real borders, marks
// and buttons. The native painter inherits from this class, so any hook the native look does not
// override falls back to these 3-D versions.
class TleStandardLookAndFeelPainter : public TleCustomLookAndFeelPainter {
 public:
  std::uint8_t StyleCode() const override { return 1; }
  TColor ElementColor(int n) const override;
  int BorderWidth() const override { return 2; }
  void PaintBorder(TleCanvas& c, const Rect& r) const override;
  // A default button gets a 3-pixel border, one more than any other state, which gets 2.
  int ButtonBorderWidth(ElementState s) const override { return s == esDefault ? 3 : 2; }
  int ButtonIndent() const override { return 1; }
  int PressedContentShift() const override { return 1; }
  void PaintButtonBorder(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintGroupExpandButton(TleCanvas& c, const Rect& r, bool expanded,
                              ElementState s) const override;
  int ExpandButtonExtent() const override { return 12; }
  bool HotTracksButtons() const override { return false; }
  void PaintExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor color) const override;
  void PaintCheckFrame(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintHeaderBorder(TleCanvas& c, const Rect& r, TleBorders neighbours,
                         TleBorders borders) const override;
  void PaintHeaderSectionBorder(TleCanvas& c, const Rect& r, TleBorders borders,
                                ElementState s) const override;
  void PaintSortMark(TleCanvas& c, const Rect& r, bool ascending) const override;
  int HeaderBorderWidth() const override { return 1; }
  // A pressed section loses one border pixel (1 instead of 2), which changes the content
  // rectangle's inset between the pressed and released states.
  int HeaderSectionBorderWidth(ElementState s) const override { return s == esPressed ? 1 : 2; }
  // With this size SortMarkAreaSize becomes {16, 7}.
  QPoint SortMarkSize() const override { return {8, 7}; }
  int FooterBorderWidth() const override { return 1; }
  int FooterCellBorderWidth() const override { return 1; }
  int FooterCellOffset() const override { return 1; }
  void PaintFooterBorder(TleCanvas& c, const Rect& r) const override;
  void PaintFooterCellBorder(TleCanvas& c, const Rect& r) const override;
  void PaintDropDownButton(TleCanvas& c, const Rect& r, ElementState s, bool active) const override;
  void PaintTabBorder(TleCanvas& c, const Rect& r, TleBorder side, TleBorders borders,
                      bool vertical) const override;
  void PaintTabArea(TleCanvas& c, const Rect& r, TleBorders borders, bool) const override;
  int TabBorderWidth(bool) const override { return 1; }
  void PaintScrollBarPart(TleCanvas& c, bool horizontal, const Rect& r, ScrollBarPart part,
                          ElementState s) const override;
  void PaintNavigationHeader(TleCanvas& c, const Rect& r, const QString& text,
                             TleBorders neighbours, const ViewParameters& vp, int arrows,
                             int sideWidth, const BackgroundHandler& handler) const override;
  void PaintPaneSplitter(TleCanvas& c, const Rect& r, const ViewParameters& vp,
                         bool horizontal) const override;
};

// The flat look uses 1-pixel borders, or 2 for a default button. It matches standard's indent and
// pressed shift of 1 and its header and footer widths, but overrides all of standard's drawing
// hooks with its own and inherits nothing from it.
class TleFlatLookAndFeelPainter : public TleCustomLookAndFeelPainter {
 public:
  std::uint8_t StyleCode() const override { return 0; }
  int BorderWidth() const override { return 1; }
  void PaintBorder(TleCanvas& c, const Rect& r) const override;
  int ButtonBorderWidth(ElementState s) const override { return s == esDefault ? 2 : 1; }
  int ButtonIndent() const override { return 1; }
  int PressedContentShift() const override { return 1; }
  void PaintButtonBorder(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor color) const override;
  int ExpandButtonExtent() const override { return 11; }
  void PaintCheckFrame(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintHeaderBorder(TleCanvas& c, const Rect& r, TleBorders neighbours,
                         TleBorders borders) const override;
  void PaintHeaderSectionBorder(TleCanvas& c, const Rect& r, TleBorders borders,
                                ElementState s) const override;
  void PaintSortMark(TleCanvas& c, const Rect& r, bool ascending) const override;
  int HeaderBorderWidth() const override { return 1; }
  QPoint SortMarkSize() const override { return {8, 7}; }
  int FooterBorderWidth() const override { return 1; }
  int FooterCellBorderWidth() const override { return 1; }
  int FooterCellOffset() const override { return 1; }
  void PaintFooterBorder(TleCanvas& c, const Rect& r) const override;
  void PaintFooterCellBorder(TleCanvas& c, const Rect& r) const override;
  void PaintDropDownButton(TleCanvas& c, const Rect& r, ElementState s, bool active) const override;
  void PaintTabBorder(TleCanvas& c, const Rect& r, TleBorder side, TleBorders borders,
                      bool vertical) const override;
  void PaintTabArea(TleCanvas& c, const Rect& r, TleBorders borders, bool) const override;
  int TabBorderWidth(bool) const override { return 1; }
  void PaintScrollBarPart(TleCanvas& c, bool horizontal, const Rect& r, ScrollBarPart part,
                          ElementState s) const override;
  void PaintPaneSplitter(TleCanvas& c, const Rect& r, const ViewParameters& vp,
                         bool horizontal) const override;
};

// The ultra-flat look adds hot-tracked buttons and group buttons with per-position margins. Its
// glyphs are always drawn in the normal state, and its footer has borders only on the right and
// bottom. It introduces four colour virtuals (frame, tab edge, tab shadow and group highlight) so
// that Office11, which inherits from it, can recolour the same drawing code.
class TleUltraFlatLookAndFeelPainter : public TleCustomLookAndFeelPainter {
 public:
  std::uint8_t StyleCode() const override { return 2; }
  TColor PaneBorderColor() const override { return clBtnShadow; }
  int BorderWidth() const override { return 1; }
  void PaintBorder(TleCanvas& c, const Rect& r) const override;
  int ButtonBorderWidth(ElementState s) const override { return s == esDefault ? 2 : 1; }
  TColor ButtonFaceColor(ElementState s) const override;
  Rect FocusFrameRect(TleCanvas& c, const Rect& r) const override;
  Margins GroupButtonMargins(int count, int index) const override;
  TColor ButtonGlyphColor(ElementState s, TColor color) const override;
  // The state is ignored, so a disabled or pressed button's glyph is still drawn with the normal
  // state here, while the colour still comes from ButtonGlyphColor.
  ElementState GlyphStateFor(ElementState) const override { return esNormal; }
  int ButtonIndent() const override { return 2; }
  int PressedContentShift() const override { return 0; }
  void PaintButtonBorder(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintGroupButton(TleCanvas& c, const Rect& r, ElementState s, int count, int index,
                        TColor background) const override;
  void PaintButtonGroupBorder(TleCanvas& c, const Rect& r, bool dark,
                              bool highlighted) const override;
  void PaintExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor color) const override;
  void PaintHeaderSectionBorder(TleCanvas& c, const Rect& r, TleBorders borders,
                                ElementState s) const override;
  void PaintHeaderSectionContent(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                                 ElementState s, const CellText& t) const override;
  int ExpandButtonExtent() const override { return 11; }
  bool HotTracksButtons() const override { return true; }
  void PaintCheckFrame(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintHeaderBorder(TleCanvas& c, const Rect& r, TleBorders neighbours,
                         TleBorders borders) const override;
  void PaintHeaderNoExtra(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                          TleBorders neighbours, TleBorders borders, ElementState s,
                          const CellText& t, const BackgroundHandler& handler) const override;
  void PaintSortMark(TleCanvas& c, const Rect& r, bool ascending) const override;
  // Derives the header's own border set from its neighbours, unlike the root and Office11, which
  // always use bsAll.
  TleBorders HeaderBordersFor(TleBorders neighbours) const override;
  int HeaderBorderWidth() const override { return 1; }
  QPoint SortMarkSize() const override { return {7, 8}; }
  TleBorders FooterBorders() const override { return bsRight | bsBottom; }
  int FooterBorderWidth() const override { return 1; }
  int FooterCellBorderWidth() const override { return 1; }
  // Footer cells here sit 2 pixels in, against 1 pixel for standard, flat and native, and 0 in the
  // root.
  int FooterCellOffset() const override { return 2; }
  void PaintFooterBorder(TleCanvas& c, const Rect& r) const override;
  void PaintFooterCellBorder(TleCanvas& c, const Rect& r) const override;
  void PaintDropDownButton(TleCanvas& c, const Rect& r, ElementState s, bool active) const override;
  QPoint CloseButtonSize() const override { return {16, 15}; }
  void PaintTabBorder(TleCanvas& c, const Rect& r, TleBorder side, TleBorders borders,
                      bool vertical) const override;
  void PaintTabArea(TleCanvas& c, const Rect& r, TleBorders borders, bool vertical) const override;
  int TabBorderWidth(bool) const override { return 1; }
  void PaintScrollBarPart(TleCanvas& c, bool horizontal, const Rect& r, ScrollBarPart part,
                          ElementState s) const override;
  void PaintPaneNavigationButton(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintPaneSplitter(TleCanvas& c, const Rect& r, const ViewParameters& vp,
                         bool horizontal) const override;
  // New virtuals that ultra-flat's drawing can use for colours. The root has no such hooks.
  // Office11 overrides the frame colour, the tab edge (its header line colour) and the group
  // highlight, and keeps the tab shadow as clBtnText.
  virtual TColor ButtonFrameColor(ElementState s) const;
  virtual TColor TabEdgeColor() const { return clBtnShadow; }
  virtual TColor TabShadowColor() const { return clBtnText; }
  virtual TColor GroupHighlightColor() const { return clHighlight; }
};

// The Office-2003 look is built on ultra-flat. It keeps ultra-flat's button, footer and tab
// metrics but overrides the colours, and several colours route through its four header colour
// virtuals. It restores bsAll header borders, hot-tracks headers, and draws the expand button
// after rather than before.
class TleOffice11LookAndFeelPainter : public TleUltraFlatLookAndFeelPainter {
 public:
  std::uint8_t StyleCode() const override { return 4; }
  TColor ElementColor(int n) const override;
  TColor PaneBorderColor() const override;
  void PaintCellContent(TleCanvas& c, const Rect& bounds, const Rect& textRect, ElementState s,
                        const CellText& t, const BackgroundHandler& handler,
                        bool plain) const override;
  void PaintBorder(TleCanvas& c, const Rect& r) const override;
  TColor ButtonFaceColor(ElementState s) const override;
  TColor ButtonGlyphColor(ElementState s, TColor color) const override;
  void PaintButtonBorder(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor color) const override;
  // Turns off the root's expand-button-first default, which ultra-flat does not change.
  bool ExpandButtonFirst() const override { return false; }
  void PaintSmallExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor border,
                              TColor fill) const override;
  int ExpandButtonExtent() const override { return 11; }
  // Reuses ExpandButtonExtent through virtual dispatch, so both extents are 11 here and stay equal
  // if a subclass changes the larger one.
  int SmallExpandButtonExtent() const override { return ExpandButtonExtent(); }
  TColor CheckFaceColor(ElementState s) const override;
  void PaintHeader(TleCanvas& c, const Rect& bounds, const Rect& textRect, TleBorders neighbours,
                   TleBorders borders, ElementState s, const CellText& t,
                   const BackgroundHandler& handler, bool extra) const override;
  void PaintHeaderBorder(TleCanvas& c, const Rect& r, TleBorders neighbours,
                         TleBorders borders) const override;
  void PaintHeaderSection(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                          TleBorders neighbours, TleBorders borders, ElementState s,
                          const CellText& t) const override;
  void PaintSortMark(TleCanvas& c, const Rect& r, bool ascending) const override;
  // Overrides ultra-flat's neighbour-dependent choice, so every Office11 header asks for all four
  // borders.
  TleBorders HeaderBordersFor(TleBorders) const override { return bsAll; }
  bool HotTracksHeaders() const override { return true; }
  // The footer separator follows the header line colour, so overriding HeaderLineColor also
  // recolours the footer separator and the tab edges.
  TColor FooterSeparatorColor() const override { return HeaderLineColor(); }
  void PaintScrollBarPart(TleCanvas& c, bool horizontal, const Rect& r, ScrollBarPart part,
                          ElementState s) const override;
  void PaintNavigationHeader(TleCanvas& c, const Rect& r, const QString& text,
                             TleBorders neighbours, const ViewParameters& vp, int arrows,
                             int sideWidth, const BackgroundHandler& handler) const override;
  void PaintPaneBorder(TleCanvas& c, const Rect& r) const override;
  void PaintPaneNavigationButton(TleCanvas& c, const Rect& r, ElementState s) const override;
  TColor ButtonFrameColor(ElementState s) const override;
  TColor TabEdgeColor() const override { return HeaderLineColor(); }
  TColor GroupHighlightColor() const override;
  // The four header colours are computed per call and hold no state. HeaderLineColor also feeds
  // FooterSeparatorColor and TabEdgeColor.
  virtual TColor HeaderBottomColor() const;
  virtual TColor HeaderLineColor() const;
  virtual TColor HeaderLightLineColor() const;
  virtual TColor HeaderTopColor() const;
};

// The native visual-style look inherits from the standard 3-D painter. Many metrics here (border,
// button, check, radio, header, footer and close-button sizes) are computed rather than fixed.
// Drawing it does not override, such as header and section borders and footer cell borders, comes
// from the standard look. It also adds PaintThemedContent, which draws a cell's text for a theme
// part and state.
class TleWinXPLookAndFeelPainter : public TleStandardLookAndFeelPainter {
 public:
  std::uint8_t StyleCode() const override { return 3; }
  TColor ElementColor(int n) const override;
  TColor PaneBorderColor() const override;
  void PaintArrowButton(TleCanvas& c, const Rect& r, ElementState s, ArrowDirection d,
                        bool framed) const override;
  void PaintArrowButtonFrame(TleCanvas& c, const Rect& r, ElementState s) const override;
  int BorderWidth() const override;
  void PaintBorder(TleCanvas& c, const Rect& r) const override;
  Rect GroupButtonDisplayRect(const Rect& r, int count, int index) const override;
  int ButtonBorderWidth(ElementState s) const override;
  TColor ButtonFaceColor(ElementState s) const override;
  Rect FocusFrameRect(TleCanvas& c, const Rect& r) const override;
  Margins GroupButtonMargins(int count, int index) const override;
  int ButtonIndent() const override { return 2; }
  int PressedContentShift() const override { return 0; }
  TColor ButtonGlyphColor(ElementState s, TColor color) const override;
  void PaintPushButton(TleCanvas& c, const Rect& r, const QString& caption, ElementState s,
                       bool framed, TColor background, TColor textColor) const override;
  void PaintExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor color) const override;
  bool ExpandButtonFirst() const override { return false; }
  void PaintGroupExpandButton(TleCanvas& c, const Rect& r, bool expanded,
                              ElementState s) const override;
  void PaintSmallExpandButton(TleCanvas& c, const Rect& r, bool expanded, TColor border,
                              TColor fill) const override;
  int ExpandButtonExtent() const override;
  int GroupExpandButtonExtent() const override;
  bool HotTracksButtons() const override { return true; }
  bool HitsGroupExpandButton(const Rect& r, QPoint p) const override;
  int SmallExpandButtonExtent() const override;
  int CheckFrameWidth() const override;
  QSize CheckBoxExtent() const override;
  void PaintCheckInterior(TleCanvas& c, const Rect& r, ElementState s, bool checked,
                          TColor mark) const override;
  void PaintCheckFrame(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintRadioButton(TleCanvas& c, int x, int y, ElementState s, bool checked, bool focused,
                        TColor background, bool marked) const override;
  QSize RadioButtonExtent() const override;
  void PaintHeader(TleCanvas& c, const Rect& bounds, const Rect& textRect, TleBorders neighbours,
                   TleBorders borders, ElementState s, const CellText& t,
                   const BackgroundHandler& handler, bool extra) const override;
  // An empty body, so pressing a header no longer inverts its area as in the root, and nothing
  // else marks the press here.
  void PaintHeaderPressed(TleCanvas&, const Rect&) const override {}
  void PaintHeaderSection(TleCanvas& c, const Rect& bounds, const Rect& textRect,
                          TleBorders neighbours, TleBorders borders, ElementState s,
                          const CellText& t) const override;
  void PaintSortMark(TleCanvas& c, const Rect& r, bool ascending) const override;
  int HeaderBorderWidth() const override;
  // Section borders have the same width for every state and follow HeaderBorderWidth. This differs
  // from standard's width, which narrows when a section is pressed.
  int HeaderSectionBorderWidth(ElementState) const override { return HeaderBorderWidth(); }
  Rect HeaderSectionContentRect(const Rect& r, ElementState s) const override;
  // HeaderCellsFirst and FooterCellsFirst are both false here, while every other look keeps the
  // root's true.
  bool HeaderCellsFirst() const override { return false; }
  bool HotTracksHeaders() const override { return true; }
  QPoint SortMarkSize() const override { return {7, 8}; }
  void PaintFooterBorder(TleCanvas& c, const Rect& r) const override;
  void PaintFooterCell(TleCanvas& c, const Rect& bounds, const CellText& t,
                       const BackgroundHandler& handler) const override;
  int FooterBorderWidth() const override { return 1; }
  int FooterCellBorderWidth() const override;
  int FooterCellOffset() const override { return 1; }
  bool FooterCellsFirst() const override { return false; }
  void PaintCloseButton(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintDropDownButton(TleCanvas& c, const Rect& r, ElementState s, bool active) const override;
  QPoint ActivationCheckSize() const override;
  QPoint CloseButtonSize() const override;
  void PaintTab(TleCanvas& c, const Rect& r, TleBorders borders, const QString& caption,
                ElementState s, bool vertical, const QFont& font, TColor textColor,
                TColor background, bool showPrefix) const override;
  void PaintTabBorder(TleCanvas& c, const Rect& r, TleBorder side, TleBorders borders,
                      bool vertical) const override;
  void PaintTabArea(TleCanvas& c, const Rect& r, TleBorders borders, bool vertical) const override;
  bool HasTabPainting(bool) const override;
  bool HotTracksTabs(bool) const override;
  int TabBorderWidth(bool) const override { return 1; }
  void PaintIndicator(TleCanvas& c, const Rect& r, int kind, TColor background,
                      const BackgroundHandler& handler) const override;
  void PaintScrollBarPart(TleCanvas& c, bool horizontal, const Rect& r, ScrollBarPart part,
                          ElementState s) const override;
  void PaintNavigationHeader(TleCanvas& c, const Rect& r, const QString& text,
                             TleBorders neighbours, const ViewParameters& vp, int arrows,
                             int sideWidth, const BackgroundHandler& handler) const override;
  void PaintPaneNavigationButton(TleCanvas& c, const Rect& r, ElementState s) const override;
  void PaintPaneSplitter(TleCanvas& c, const Rect& r, const ViewParameters& vp,
                         bool horizontal) const override;
  // The rectangle is taken by value, so the method can adjust its own copy without changing the
  // caller's. The alignment, wrapping, ellipsis and prefix settings are passed apart from t, so
  // the caller chooses which of them apply.
  virtual void PaintThemedContent(TleCanvas& c, ThemeHandle theme, int part, int state,
                                  const Rect& clip, Rect r, HorizontalAlignment h,
                                  VerticalAlignment v, bool multiLine, bool endEllipsis,
                                  bool showPrefix, const CellText& t) const;
};

// The painter of each kind (flat, standard, ultra-flat, Office-2003), and
// the native one.
const TleCustomLookAndFeelPainter& PainterOf(TleLookAndFeelKind kind);
// Gives the native painter with its full type, so callers can reach PaintThemedContent and the
// native-only overrides without a cast.
const TleWinXPLookAndFeelPainter& NativePainter();
TleLookAndFeelKind StyleToKind(std::uint8_t code);
// Depends only on the bar's orientation and the part, and has no painter argument, so every look
// gets the same direction for the same part.
ArrowDirection ArrowDirectionFor(bool horizontal, ScrollBarPart part);

// Shared drawing helpers.
void PaintExpandSign(TleCanvas& c, const Rect& r, bool expanded, TColor color);
// Takes a painter alongside the canvas, so this shared helper can use that painter's virtual
// overrides instead of being bound to one look.
void PaintCrossSign(const TleCustomLookAndFeelPainter& p, TleCanvas& c, const Rect& r,
                    ElementState s, TColor color);
void PaintSortArrow(const TleCustomLookAndFeelPainter& p, TleCanvas& c, const Rect& r,
                    TColor second, TColor first, bool ascending);
void PaintNavigationArrows(const TleCustomLookAndFeelPainter& p, TleCanvas& c, const Rect& bounds,
                           int arrows, int sideWidth, TColor color);
void PaintIndicatorImage(TleCanvas& c, const Rect& r, int kind);
// The three corners of an arrow of the box; square makes the box square first.
QPolygon ArrowPoints(Rect r, ArrowDirection d, bool square);
void FillRectColor(TleCanvas& c, const Rect& r, TColor color);

}  // namespace kelmo::le
