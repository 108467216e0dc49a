// The QStyle-backed visual-style engine.
#include "lookandfeel/qstyle_theme.h"

#include <QApplication>
#include <QPainter>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "winshim/draw_text.h"
#include "winshim/system_profile.h"
#include "winshim/theme.h"

namespace kelmo::le {
namespace {

using winshim::Rect;

// The upper-case class names the engine can open. OpenThemeData trims and upper-cases each
// requested name before looking it up here, so "  Button" matches "BUTTON". The list is built
// once, on the first call.
const QStringList& KnownClasses() {
  static const QStringList classes = {"BUTTON",  "COMBOBOX", "EDIT",      "EXPLORERBAR",
                                      "HEADER",  "LISTVIEW", "SCROLLBAR", "TAB",
                                      "TOOLBAR", "TRACKBAR", "TREEVIEW",  "WINDOW"};
  return classes;
}

// Margins between a part's bounds and its content, per class.
int ContentMargin(const QString& cls, int part) {
  if (cls == "BUTTON") return part == 1 ? 3 : 0;
  if (cls == "HEADER" || cls == "EDIT" || cls == "TRACKBAR" || cls == "LISTVIEW") return 1;
  if (cls == "TAB") return 2;
  return 1;
}

// Each handle is a 1-based index into opened_. Every call that takes a handle checks it with Valid
// before ClassOf reads the class, which leaves handle 0 free to mean failure. Drawing goes through
// Draw, which maps a class, part and state onto the options and primitives of the application's
// current QStyle. Colours come from the application palette.
class QStyleTheme : public UxThemeApi {
 public:
  // Takes the first entry of the semicolon list that names a known class, appends it and answers
  // its position plus one. For "Foo;header" that is "HEADER" at the next free handle. Opening the
  // same class twice gives two handles. A list with no known class adds nothing and answers 0.
  ThemeHandle OpenThemeData(const QString& classList) override {
    for (const QString& c : classList.split(';')) {
      const QString cls = c.trimmed().toUpper();
      if (KnownClasses().contains(cls)) {
        opened_.push_back(cls);
        return opened_.size();
      }
    }
    return 0;
  }
  // Only checks the handle. The entry stays in opened_, so the handle keeps working and its number
  // is not handed out again.
  HResult CloseThemeData(ThemeHandle theme) override { return Valid(theme) ? S_OK : E_FAIL; }

  HResult DrawThemeBackground(ThemeHandle theme, winshim::Dc& dc, int part, int state,
                              const Rect& r, const Rect* clip) override {
    if (!Valid(theme)) return E_FAIL;
    const QString cls = ClassOf(theme);
    // The clip is intersected inside the Paint callback, so it narrows only this drawing, on top
    // of whatever clip the painter already has.
    dc.Paint([&](QPainter& p) {
      if (clip) p.setClipRect(clip->ToQRect(), Qt::IntersectClip);
      Draw(p, cls, part, state, r.ToQRect());
    });
    return S_OK;
  }

  HResult DrawThemeText(ThemeHandle theme, winshim::Dc& dc, int part, int state,
                        const QString& text, int count, unsigned flags, unsigned,
                        const Rect& r) override {
    if (!Valid(theme)) return E_FAIL;
    winshim::ColorRef color = 0;
    // Property 3803 asks GetThemeColor for the text colour of the state. If that call fails, the
    // application palette's ButtonText is used instead.
    if (GetThemeColor(theme, part, state, 3803, color) != S_OK) {
      color = winshim::FromQColor(qApp->palette().color(QPalette::ButtonText));
    }
    // The DC's previous text colour and background mode are saved and put back after drawing, so
    // the caller's DC settings are the same after the call. The transparent mode leaves the part's
    // background visible behind the glyphs.
    const winshim::ColorRef oldColor = dc.SetTextColor(color);
    const winshim::BkMode oldMode = dc.SetBkMode(winshim::TRANSPARENT);
    // DrawText takes the rectangle by reference, so it gets a copy. A negative count draws the
    // whole text; otherwise only the first count characters are drawn, so count 3 on "Header"
    // draws "Hea". The second flags argument is not used.
    Rect copy = r;
    winshim::DrawText(dc, count < 0 ? text : text.left(count), copy, flags);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    return S_OK;
  }

  HResult GetThemeBackgroundContentRect(ThemeHandle theme, winshim::Dc*, int part, int,
                                        const Rect& bounding, Rect& content) override {
    if (!Valid(theme)) return E_FAIL;
    // Inflates the bounding rectangle by the negative class margin. GetThemeBackgroundExtent
    // applies the same margin with the opposite sign.
    const int m = ContentMargin(ClassOf(theme), part);
    content = bounding.Inflate(-m, -m);
    return S_OK;
  }

  HResult GetThemePartSize(ThemeHandle theme, winshim::Dc*, int part, int, const Rect*, ThemeSize,
                           QSize& size) override {
    if (!Valid(theme)) return E_FAIL;
    const QString cls = ClassOf(theme);
    QStyle* s = qApp->style();
    // The kind and rectangle arguments are ignored. BUTTON parts 2 and 3 take the current style's
    // radio and check indicator sizes. Every other class and part has a fixed size, 16 by 16
    // unless listed below.
    if (cls == "BUTTON" && part == 2) {
      size = {s->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth),
              s->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight)};
    } else if (cls == "BUTTON" && part == 3) {
      size = {s->pixelMetric(QStyle::PM_IndicatorWidth),
              s->pixelMetric(QStyle::PM_IndicatorHeight)};
    } else if (cls == "TREEVIEW") {
      size = {9, 9};
    } else if (cls == "EXPLORERBAR") {
      size = {18, 18};
    } else if (cls == "WINDOW") {
      size = {13, 13};
    } else {
      size = {16, 16};
    }
    return S_OK;
  }

  HResult GetThemeBackgroundRegion(ThemeHandle theme, winshim::Dc*, int, int, const Rect& r,
                                   QRegion& region) override {
    if (!Valid(theme)) return E_FAIL;
    // The region is always the whole rectangle, in line with IsThemeBackgroundPartiallyTransparent
    // answering false.
    region = QRegion(r.ToQRect());
    return S_OK;
  }

  HResult DrawThemeEdge(ThemeHandle theme, winshim::Dc& dc, int, int, const Rect& r, unsigned edge,
                        unsigned flags, Rect* content) override {
    if (!Valid(theme)) return E_FAIL;
    Rect copy = r;
    // BF_ADJUST is added so DrawEdge shrinks copy to the area inside the edge, and that shrunk
    // rectangle is what the caller receives in content. Part and state play no role.
    dc.DrawEdge(copy, edge, flags | winshim::BF_ADJUST);
    if (content) *content = copy;
    return S_OK;
  }

  bool IsThemeBackgroundPartiallyTransparent(ThemeHandle, int, int) override { return false; }

  HResult GetThemeColor(ThemeHandle theme, int, int state, int property,
                        winshim::ColorRef& color) override {
    if (!Valid(theme)) return E_FAIL;
    const QPalette pal = qApp->palette();
    // State 4 picks the palette's Disabled group, and every other state the Active group; the part
    // is ignored. Unlisted properties answer E_FAIL and leave color as it was.
    const QPalette::ColorGroup g = state == 4 ? QPalette::Disabled : QPalette::Active;
    switch (property) {
      case 3801:  // border colour
        color = winshim::FromQColor(pal.color(g, QPalette::Mid));
        return S_OK;
      case 204:  // fill colour
        color = winshim::FromQColor(pal.color(g, QPalette::Button));
        return S_OK;
      case 3803:  // text colour
        color = winshim::FromQColor(pal.color(g, QPalette::ButtonText));
        return S_OK;
      default:
        return E_FAIL;
    }
  }

  bool IsThemeActive() override { return true; }

  HResult GetCurrentThemeName(QString& fileName, QString& colorName, QString& sizeName) override {
    // The file name is the current QStyle's name with ".qstyle" appended; the colour and size
    // names are fixed.
    fileName = qApp->style()->name() + ".qstyle";
    colorName = "Normal";
    sizeName = "Normal";
    return S_OK;
  }

  // The rest of the engine's functions. The style defines no theme
  // properties of its own (the Get...(property) family answers E_FAIL);
  // the system values come from the window layer's profile and the
  // application's fonts, measures from the DC's font.
  HResult DrawThemeIcon(ThemeHandle theme, winshim::Dc& dc, int, int, const Rect& r,
                        const QImage& icon) override {
    if (!Valid(theme)) return E_FAIL;
    // The icon is converted to ARGB32 and stretched to the rectangle's width and height, whatever
    // its own size.
    dc.DrawIconEx(r.left, r.top, icon.convertToFormat(QImage::Format_ARGB32), r.Width(),
                  r.Height());
    return S_OK;
  }
  HResult DrawThemeParentBackground(winshim::HWND child, winshim::Dc& dc,
                                    const Rect* rect) override {
    // Fails when the handle has no widget or the widget has no parent. Without a rectangle, the
    // child's own size from 0,0 is used. The area is filled with the single colour of the parent's
    // background role; nothing of the parent itself is painted.
    QWidget* w = winshim::WidgetOf(child);
    QWidget* parent = w ? w->parentWidget() : nullptr;
    if (!parent) return E_FAIL;
    const Rect r = rect ? *rect : Rect{0, 0, w->width(), w->height()};
    winshim::FillSolidRect(dc, r,
                           winshim::FromQColor(parent->palette().color(parent->backgroundRole())));
    return S_OK;
  }
  HResult EnableThemeDialogTexture(winshim::HWND wnd, unsigned flags) override {
    if (!winshim::IsWindow(wnd)) return E_FAIL;
    // ETDT_DISABLE 1, ETDT_ENABLE 2.
    if (flags & 2) dialogTextures_.push_back(wnd);
    // Enabling runs before disabling, and the erase removes every copy of the window, so flags 3
    // leaves the window without dialog texture. Enabling twice stores the window twice, and one
    // disable clears both entries.
    if (flags & 1) std::erase(dialogTextures_, wnd);
    return S_OK;
  }
  bool IsThemeDialogTextureEnabled(winshim::HWND wnd) override {
    // A linear search of the windows enabled so far.
    return std::find(dialogTextures_.begin(), dialogTextures_.end(), wnd) != dialogTextures_.end();
  }
  unsigned GetThemeAppProperties() override { return appProperties_; }
  // Stored as given and answered back by GetThemeAppProperties; nothing else in this engine reads
  // it.
  void SetThemeAppProperties(unsigned flags) override { appProperties_ = flags; }
  HResult GetThemeBackgroundExtent(ThemeHandle theme, winshim::Dc*, int part, int,
                                   const Rect& content, Rect& extent) override {
    if (!Valid(theme)) return E_FAIL;
    const int m = ContentMargin(ClassOf(theme), part);
    // Works in the opposite direction to GetThemeBackgroundContentRect: the content rectangle is
    // inflated by the class margin on every side.
    extent = content.Inflate(m, m);
    return S_OK;
  }
  HResult GetThemeBool(ThemeHandle, int, int, int, bool&) override { return E_FAIL; }
  HResult GetThemeInt(ThemeHandle, int, int, int, int&) override { return E_FAIL; }
  HResult GetThemeEnumValue(ThemeHandle, int, int, int, int&) override { return E_FAIL; }
  HResult GetThemeMetric(ThemeHandle, winshim::Dc*, int, int, int, int&) override { return E_FAIL; }
  HResult GetThemeIntList(ThemeHandle, int, int, int, std::vector<int>&) override { return E_FAIL; }
  HResult GetThemeMargins(ThemeHandle theme, winshim::Dc*, int part, int, int, const Rect*,
                          Rect& margins) override {
    if (!Valid(theme)) return E_FAIL;
    const int m = ContentMargin(ClassOf(theme), part);
    // All four widths are the single class margin, for example 3 for BUTTON part 1 and 1 for EDIT.
    // The rectangle argument is ignored.
    margins = {m, m, m, m};
    return S_OK;
  }
  HResult GetThemePosition(ThemeHandle, int, int, int, QPoint&) override { return E_FAIL; }
  HResult GetThemeRect(ThemeHandle, int, int, int, Rect&) override { return E_FAIL; }
  HResult GetThemeString(ThemeHandle, int, int, int, QString&) override { return E_FAIL; }
  HResult GetThemeFilename(ThemeHandle, int, int, int, QString&) override { return E_FAIL; }
  HResult GetThemeFont(ThemeHandle, winshim::Dc*, int, int, int, QFont&) override { return E_FAIL; }
  HResult GetThemePropertyOrigin(ThemeHandle theme, int, int, int, int& origin) override {
    if (!Valid(theme)) return E_FAIL;
    origin = 4;  // PO_NOTFOUND
    return S_OK;
  }
  HResult GetThemeDocumentationProperty(const QString&, const QString& property,
                                        QString& value) override {
    // Only the property DisplayName, in any letter case, is answered, and its value is the current
    // style's name. The theme name argument is not looked at.
    if (property.compare("DisplayName", Qt::CaseInsensitive) != 0) return E_FAIL;
    value = qApp->style()->name();
    return S_OK;
  }
  bool GetThemeSysBool(ThemeHandle, int) override { return false; }
  winshim::ColorRef GetThemeSysColor(ThemeHandle, int colorId) override {
    // System colours come from the window layer, whatever the handle.
    return winshim::GetSysColor(colorId);
  }
  std::optional<winshim::ColorRef> GetThemeSysColorBrush(ThemeHandle, int colorId) override {
    // Ids outside 0 to COLOR_COUNT - 1 answer nothing and never reach GetSysColor. In range, the
    // brush is answered as its colour.
    if (colorId < 0 || colorId >= winshim::COLOR_COUNT) return std::nullopt;
    return winshim::GetSysColor(colorId);
  }
  HResult GetThemeSysFont(ThemeHandle, int fontId, QFont& font) override {
    // TMT_CAPTIONFONT 801 .. TMT_MSGBOXFONT 806.
    static const char* const kClasses[] = {"QMdiSubWindowTitleBar",
                                           "QMdiSubWindowTitleBar",
                                           "QMenu",
                                           "QStatusBar",
                                           "QMessageBox",
                                           "QMessageBox"};
    // Ids 801 to 806 index the class table from 0, so 803 gives the application's font for QMenu.
    // Ids 801 and 802 share one class, as do 805 and 806.
    if (fontId < 801 || fontId > 806) return E_FAIL;
    font = QApplication::font(kClasses[fontId - 801]);
    return S_OK;
  }
  HResult GetThemeSysInt(ThemeHandle, int, int&) override { return E_FAIL; }
  int GetThemeSysSize(ThemeHandle, int sizeId) override {
    return winshim::GetSystemMetrics(sizeId);
  }
  HResult GetThemeSysString(ThemeHandle, int, QString&) override { return E_FAIL; }
  HResult GetThemeTextExtent(ThemeHandle theme, winshim::Dc* dc, int, int, const QString& text,
                             int count, unsigned flags, const Rect* bounding,
                             Rect& extent) override {
    if (!Valid(theme)) return E_FAIL;
    // Without a caller's DC, the text is measured on a private DC over a 1 by 1 image, using
    // whatever font a new winshim::Dc holds.
    QImage scratch(1, 1, QImage::Format_RGB32);
    winshim::Dc own(scratch);
    winshim::Dc& measure = dc ? *dc : own;
    // DT_CALCRECT makes DrawText resize extent to the text instead of drawing it. Extent starts as
    // the bounding rectangle, or as an empty one at 0,0 when none is given.
    extent = bounding ? *bounding : Rect{0, 0, 0, 0};
    winshim::DrawText(measure, count < 0 ? text : text.left(count), extent,
                      flags | winshim::DT_CALCRECT);
    return S_OK;
  }
  HResult GetThemeTextMetrics(ThemeHandle theme, winshim::Dc* dc, int, int,
                              ThemeTextMetrics& metrics) override {
    if (!Valid(theme)) return E_FAIL;
    // Measures the DC's current font when a DC is given, and otherwise the application's default
    // font. Part and state are ignored.
    const QFontMetrics m(dc ? dc->CurrentFont().qfont : QApplication::font());
    metrics = {m.height(), m.ascent(), m.descent(), m.averageCharWidth(), m.maxWidth()};
    return S_OK;
  }
  ThemeHandle GetWindowTheme(winshim::HWND) override { return 0; }
  HResult HitTestThemeBackground(ThemeHandle theme, winshim::Dc*, int, int, unsigned, const Rect& r,
                                 QPoint point, int& hitCode) override {
    if (!Valid(theme)) return E_FAIL;
    // The options are ignored and the whole rectangle counts as the part, so a point inside
    // answers 1 and any other point answers 0.
    hitCode = r.ToQRect().contains(point) ? 1 : 0;  // HTCLIENT or HTNOWHERE
    return S_OK;
  }
  bool IsAppThemed() override { return true; }
  bool IsThemePartDefined(ThemeHandle theme, int part, int) override {
    // Any non-negative part of an open class counts as defined, whatever the state.
    return Valid(theme) && part >= 0;
  }
  HResult SetWindowTheme(winshim::HWND wnd, const std::optional<QString>& subAppName,
                         const std::optional<QString>& subIdList) override {
    // Forwards the call to the window layer and turns its boolean answer into S_OK or E_FAIL.
    return winshim::SetWindowTheme(wnd, subAppName, subIdList) ? S_OK : E_FAIL;
  }

 private:
  // Valid handles run from 1 to the number of opens; 0 and anything past the end are rejected.
  bool Valid(ThemeHandle h) const { return h >= 1 && h <= opened_.size(); }
  // Reads without a bounds check, so callers must pass the handle through Valid first.
  QString ClassOf(ThemeHandle h) const { return opened_[h - 1]; }

  // Hot, pressed and disabled by the common state numbers 1..4.
  static void ApplyState(QStyleOption& o, int s) {
    // Starts from a plain enabled state every time, so nothing carries over between calls. State 2
    // gives enabled, hover and raised. State 3 gives enabled and sunken, without raised. State 4
    // gives raised but not enabled. State 0, state 1 and any other number give only enabled and
    // raised.
    o.palette = qApp->palette();
    o.state = QStyle::State_Enabled;
    if (s == 2) o.state |= QStyle::State_MouseOver;
    if (s == 3) o.state |= QStyle::State_Sunken;
    if (s == 4) o.state &= ~QStyle::State(QStyle::State_Enabled);
    if (s != 3) o.state |= QStyle::State_Raised;
  }

  static void Draw(QPainter& p, const QString& cls, int part, int state, const QRect& r) {
    QStyle* st = qApp->style();
    if (cls == "BUTTON" && part == 1) {
      QStyleOptionButton o;
      o.rect = r;
      // State 5 of part 1 is drawn as state 1 with the default-button feature set.
      ApplyState(o, state == 5 ? 1 : state);
      if (state == 5) o.features |= QStyleOptionButton::DefaultButton;
      st->drawControl(QStyle::CE_PushButtonBevel, &o, &p);
    } else if (cls == "BUTTON" && (part == 2 || part == 3)) {
      QStyleOptionButton o;
      o.rect = r;
      // Parts 2 and 3 fold their states into groups of four, so state 6 draws as state 2, hovered.
      // States from 5 up are on, and lower ones are off.
      ApplyState(o, (state - 1) % 4 + 1);
      o.state |= state >= 5 ? QStyle::State_On : QStyle::State_Off;
      st->drawPrimitive(part == 2 ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox,
                        &o, &p);
    } else if (cls == "HEADER") {
      QStyleOptionHeader o;
      o.rect = r;
      ApplyState(o, state);
      // Part 3 draws as the last section, and every other part as a middle one.
      o.position = part == 3 ? QStyleOptionHeader::End : QStyleOptionHeader::Middle;
      st->drawControl(QStyle::CE_HeaderSection, &o, &p);
    } else if (cls == "SCROLLBAR") {
      DrawScrollBar(p, st, part, state, r);
    } else if (cls == "COMBOBOX" || cls == "EXPLORERBAR") {
      QStyleOptionButton o;
      o.rect = r;
      ApplyState(o, state);
      st->drawPrimitive(QStyle::PE_PanelButtonCommand, &o, &p);
      // The arrow points up only for EXPLORERBAR part 6. Combo boxes and every other explorer-bar
      // part get a down arrow over the button panel.
      const bool up = cls == "EXPLORERBAR" && part == 6;
      st->drawPrimitive(up ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &o, &p);
    } else if (cls == "TAB" && part == 9) {
      QStyleOptionTabWidgetFrame o;
      o.rect = r;
      // Part 9 draws the tab widget frame, always in state 1 whatever state was asked for.
      ApplyState(o, 1);
      st->drawPrimitive(QStyle::PE_FrameTabWidget, &o, &p);
    } else if (cls == "TAB") {
      QStyleOptionTab o;
      o.rect = r;
      ApplyState(o, state);
      // State 3 is both sunken and selected.
      if (state == 3) o.state |= QStyle::State_Selected;
      st->drawControl(QStyle::CE_TabBarTabShape, &o, &p);
    } else if (cls == "TOOLBAR") {
      QStyleOptionToolButton o;
      o.rect = r;
      // Toolbar state 5 is drawn as state 3. AutoRaise is added for every state.
      ApplyState(o, state == 5 ? 3 : state);
      o.state |= QStyle::State_AutoRaise;
      st->drawPrimitive(QStyle::PE_PanelButtonTool, &o, &p);
    } else if (cls == "TREEVIEW") {
      // A boxed plus or minus, as tree views draw their expand glyph.
      const QPalette pal = qApp->palette();
      p.fillRect(r, pal.color(QPalette::Base));
      p.setPen(pal.color(QPalette::Mid));
      // The border is drawn inside r: the one-pixel pen's outline reaches one pixel past the
      // rectangle it is given, hence the adjustment of the right and bottom edges.
      p.drawRect(r.adjusted(0, 0, -1, -1));
      p.setPen(pal.color(QPalette::Text));
      const QPoint c = r.center();
      p.drawLine(c.x() - 2, c.y(), c.x() + 2, c.y());
      // A horizontal stroke from 2 pixels left of centre to 2 pixels right is always drawn. State
      // 1 adds the vertical stroke, giving a plus; any other state leaves a minus.
      if (state == 1) p.drawLine(c.x(), c.y() - 2, c.x(), c.y() + 2);
    } else if (cls == "WINDOW") {
      QStyleOption o;
      o.rect = r;
      ApplyState(o, state);
      // Every WINDOW part draws the style's title-bar close icon, and state 4 paints it in
      // disabled mode.
      const QIcon icon = st->standardIcon(QStyle::SP_TitleBarCloseButton, &o);
      icon.paint(&p, r, Qt::AlignCenter, state == 4 ? QIcon::Disabled : QIcon::Normal);
    } else {
      // Edit, list view and track bar: a sunken frame.
      QStyleOptionFrame o;
      o.rect = r;
      ApplyState(o, state);
      o.lineWidth = 1;
      // The sunken flag is added after ApplyState, so every state of these classes, and of any
      // class not matched above, draws a sunken frame.
      o.state |= QStyle::State_Sunken;
      st->drawPrimitive(QStyle::PE_Frame, &o, &p);
    }
  }

  // Part 1 is the arrow button, whose state number also carries the direction. The other parts
  // share one slider option whose orientation follows the part.
  static void DrawScrollBar(QPainter& p, QStyle* st, int part, int state, const QRect& r) {
    QStyleOptionSlider o;
    o.rect = r;
    if (part == 1) {
      // Up 1..4, down 5..8, left 9..12, right 13..16.
      const int dir = (state - 1) / 4;
      // State 7 gives dir (7 - 1) / 4 = 1, a down arrow, drawn as state 6 % 4 + 1 = 3. State 0
      // gives dir 0 and is drawn as state 0.
      ApplyState(o, (state - 1) % 4 + 1);
      st->drawPrimitive(QStyle::PE_PanelButtonBevel, &o, &p);
      static constexpr QStyle::PrimitiveElement kArrows[] = {
          QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown, QStyle::PE_IndicatorArrowLeft,
          QStyle::PE_IndicatorArrowRight};
      // Masking with 3 keeps the table index within its four entries. States above 16 wrap round,
      // so state 17 draws an up arrow.
      st->drawPrimitive(kArrows[dir & 3], &o, &p);
      return;
    }
    // State 0 is drawn as state 1.
    ApplyState(o, state == 0 ? 1 : state);
    // Parts 2, 4, 5 and 8 are horizontal and the rest vertical. So parts 2 and 3 are the two
    // orientations of the slider, 4 and 6 of the sub page, and 5 and 7 of the add page.
    const bool horizontal = part == 2 || part == 4 || part == 5 || part == 8;
    o.orientation = horizontal ? Qt::Horizontal : Qt::Vertical;
    if (horizontal) o.state |= QStyle::State_Horizontal;
    switch (part) {
      case 2:
      case 3:
        st->drawControl(QStyle::CE_ScrollBarSlider, &o, &p);
        break;
      case 4:
      case 6:
        st->drawControl(QStyle::CE_ScrollBarSubPage, &o, &p);
        break;
      case 5:
      case 7:
        st->drawControl(QStyle::CE_ScrollBarAddPage, &o, &p);
        break;
      default:
        break;  // the gripper is part of the slider here
    }
  }

  // Holds one class name per successful open, indexed by handle minus 1; entries are never
  // removed.
  std::vector<QString> opened_;
  // Windows with dialog texture enabled; a window appears once for each time it was enabled.
  std::vector<winshim::HWND> dialogTextures_;
  unsigned appProperties_ = 7;  // STAP_ALLOW_NONCLIENT, _CONTROLS, _WEBCONTENT
};

}  // namespace

// Answers a new engine on each call, and the caller owns it. Handles opened on one engine mean
// nothing to another.
std::unique_ptr<UxThemeApi> CreateQStyleTheme() {
  return std::make_unique<QStyleTheme>();
}

}  // namespace kelmo::le
