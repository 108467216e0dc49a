/*
 * Skins a combo box by wrapping the edit wrapper and drawing a border and a drop-down button over
 * the face the control paints itself. On WM_PAINT the control's own face is drawn first; PaintFace
 * then copies only the border strip from the link's cached bitmap and adds the button, which
 * PaintButton draws on a copy of that cache. A simple combo box builds its own cache in
 * PaintSimpleBorder; the other kinds mark the background changed and send scUpdateScrolls instead.
 * WM_PRINT builds the whole picture, text included, and blits all of it. The first
 * WM_CTLCOLORLISTBOX wraps the drop-down list once and answers with the list section's colours and
 * a kept brush. TkaWWComboBoxWnd differs only in how it decides whether there is a button.
 */
#include "skinwnd/combo_box_wnd.h"

#include <QWidget>

#include "skin/item_painting.h"
#include "skin/paint_primitives.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/skin_text.h"
#include "skinwnd/control_answers.h"
#include "skinwnd/control_messages.h"
#include "skinwnd/control_queries.h"
#include "skinwnd/own_face.h"
#include "skinwnd/section_glyphs.h"
#include "winshim/draw_text.h"
#include "winshim/system_profile.h"

namespace kelmo::skinwnd {

namespace ws = kelmo::winshim;
using namespace kelmo::skin;

namespace {

// Nonzero when the extended style asks for right-to-left reading; the button then sits at the left
// and the text to its right.
bool RightToLeft(HWND wnd) {
  return ws::GetWindowLong(wnd, ws::GWL_EXSTYLE) & WS_EX_RTLREADING;
}
// The three kinds share the two low style bits, so the mask is needed: a drop-down list (3) masks
// to 3 and a drop-down (2) to 2, and only 1 counts as simple.
bool Simple(HWND wnd) {
  return (StyleOf(wnd) & CBS_DROPDOWNLIST) == CBS_SIMPLE;
}

// The colour of the drop-down arrow the skin has no picture for: the
// button section's font colour in the state (the combo box's own section's
// without a button section), written as disabled text is when the combo
// box is disabled.
TColor DropArrowColour(const TkSkinManager& m, int buttonSection, const TkGeneralData* own,
                       int state, bool enabled) {
  // An invalid button section index falls back to the combo box's own section, which may be null.
  const TkGeneralData* s =
      m.IsValidSkinIndex(buttonSection) ? &m.gd[std::size_t(buttonSection)] : own;
  // With no section at all, the platform's window text colour.
  if (!s) return TColor(ws::clWindowText);
  // Disabled: the normal font colour mixed with the section's background colour at 0.4.
  if (!enabled) return MixColors(TColor(s->FontColor[0]), s->Color, 0.4);
  // Any nonzero state, hot (1) or pressed (2), takes the hot font colour.
  return TColor((state != 0 ? s->HotFontColor : s->FontColor)[0]);
}

// The drop-down arrow as the platform's combo box draws it: a small
// triangle pointing down in the middle of the button, one pixel further
// right and down while pressed.
void PaintDropArrow(QImage& bmp, const Rect& button, TColor colour, int state) {
  // Four rows give a width of 7, so the rows are 7, 5, 3 and 1 pixels wide, each inset one pixel
  // more per side than the row above.
  constexpr int kRows = 4, kWidth = 2 * kRows - 1;
  const int shift = state == 2 ? 1 : 0;
  // Centred in the button: a 17-pixel-wide button gives (17 - 7) / 2 = 5, so the widest row starts
  // 5 pixels in.
  const int x = button.left + (button.Width() - kWidth) / 2 + shift;
  const int y = button.top + (button.Height() - kRows) / 2 + shift;
  ws::Dc dc(bmp);
  for (int row = 0; row < kRows; ++row)
    ws::FillSolidRect(dc, {x + row, y + row, x + kWidth - row, y + row + 1},
                      ws::ColorToRGB(colour));
}

}  // namespace

TkaComboBoxWnd::TkaComboBoxWnd(HWND wnd, TkCommonData* link, TkSkinManager* manager,
                               const QString& sectionName, bool repaint)
    : TkaEditWnd(wnd, link, manager, sectionName, repaint) {}

// The wrapper of the drop-down list is dropped before this wrapper's own teardown runs.
TkaComboBoxWnd::~TkaComboBoxWnd() {
  ListWrapper.reset();
  Destroy();
}

void TkaComboBoxWnd::Init(bool repaint) {
  AnswerControlMessages(WndHandle);
  TkaEditWnd::Init(repaint);
  // A combo box's border strips are 3 pixels wide; it has no non-client
  // space of its own to calculate them from.
  EdgeLeft = 3;
}

// The button is as wide as the platform's vertical scroll bar; with no button, zero.
int TkaComboBoxWnd::ButtonWidth(bool hasButton) const {
  return hasButton ? ws::GetSystemMetrics(ws::SM_CXVSCROLL) : 0;
}

void TkaComboBoxWnd::ButtonRect(Rect& r) const {
  QWidget* w = ws::WidgetOf(WndHandle);
  if (!w) return;
  // CBS_DROPDOWN's bit is set for both the drop-down (2) and the drop-down list (3) but not for
  // the simple kind (1), which therefore gets a zero-width button.
  const int b = ButtonWidth(StyleOf(WndHandle) & CBS_DROPDOWN);
  // A 2-pixel inset on every side. A 120-pixel-wide box with b = 17 gives left 101 and right 118;
  // right-to-left gives left 2 and right 19. With no widget, r is left untouched.
  r.left = RightToLeft(WndHandle) ? 2 : w->width() - b - 2;
  r.top = 2;
  r.right = r.left + b;
  r.bottom = w->height() - 2;
}

// 2 (pressed) while the drop-down list window exists and is shown; 1 (hot) when the link is active
// or the default manager's component reports this control as active; otherwise 0.
int TkaComboBoxWnd::ButtonState() const {
  if (ListWnd && ws::IsWindow(ListWnd) && ws::WidgetOf(ListWnd)->isVisible()) return 2;
  const TkSkinManager* def = TkSkinManager::Default();
  if (SkinLink->IsActive() ||
      (def && def->Component && def->Component->ActiveControl() == WndHandle))
    return 1;
  return 0;
}

// Draws on a copy of the cache, so the cache keeps no button state and the next paint starts from
// the bare face. Only the button's rectangle is copied to dc.
void TkaComboBoxWnd::PaintButton(ws::Dc& dc) {
  TkSkinManager* m = LinkManager();
  QWidget* w = ws::WidgetOf(WndHandle);
  if (!m || !w || SkinLink->FCacheBmp.isNull()) return;
  const int state = ButtonState();
  Rect button;
  ButtonRect(button);
  QImage bmp = SkinLink->FCacheBmp.copy();
  const int si = m->GetSkinIndex(QStringLiteral("COMBOBTN"));
  if (m->IsValidSkinIndex(si)) {
    // A separate copy serves as the background source, so PaintItem reads the pixels as they were
    // before it paints over bmp.
    const QImage behind = bmp.copy();
    PaintItem(si, QStringLiteral("COMBOBTN"), BgSourceFromBmp(&behind, 0, 0),
              m->GetTextureIndex(si, QStringLiteral("COMBOBTN"), QStringLiteral("HOTPATTERN")),
              m->GetTextureIndex(si, QStringLiteral("COMBOBTN"), QStringLiteral("PATTERN")), m, bmp,
              {0, 0}, button, state, true);
  }
  // The skin's arrow, or the platform's where the skin has none: the button
  // painted above covers the combo box's own.
  const int glyph = GlyphMaskIndex(m, QStringLiteral("COMBOBOX"));
  // The size is also asked for a missing glyph (-1), but it is used only when the glyph exists.
  const QSize size = GlyphSize(m, glyph);
  if (glyph >= 0) {
    // Centred across the button's width but across the whole widget's height, not the button's.
    const QPoint at(button.left + (button.Width() - size.width()) / 2,
                    (w->height() - size.height()) / 2);
    PaintGlyph(bmp, m, glyph, at, state);
  } else {
    PaintDropArrow(bmp, button, DropArrowColour(*m, si, SkinLink->Section(), state, w->isEnabled()),
                   state);
  }
  ws::Dc src(bmp);
  dc.BitBlt(button.left, button.top, button.Width(), button.Height(), src, button.left, button.top,
            ws::SRCCOPY);
}

// The whole widget is updated; the button is redrawn on the next WM_PAINT, not here.
void TkaComboBoxWnd::RepaintButton() {
  if (QWidget* w = ws::WidgetOf(WndHandle)) w->update();
}

// Writes the current text into the cache itself, so it must run after the border has been built;
// WM_PRINT calls it in that order.
void TkaComboBoxWnd::DrawComboText() {
  QWidget* w = ws::WidgetOf(WndHandle);
  if (!w || SkinLink->FCacheBmp.isNull()) return;
  ws::Dc dc(SkinLink->FCacheBmp);
  // An owner control's font wins over the widget's own.
  dc.SelectFont(ws::Font{OwnerControl() ? OwnerControl()->font() : w->font(), 0});
  Rect button;
  ButtonRect(button);
  // The text area is inset 3 pixels and ends at the button's near edge, which is the left edge of
  // the button or, right to left, its right edge.
  Rect text = RightToLeft(WndHandle) ? Rect{button.right, 3, w->width() - 3, w->height() - 3}
                                     : Rect{3, 3, button.left, w->height() - 3};
  QString s;
  // CB_GETCURSEL gives -1 with no selection; the window's own text is read then, its buffer sized
  // as the text length plus one.
  const int selected = int(ws::SendMessage(WndHandle, CB_GETCURSEL));
  if (selected >= 0)
    ws::SendMessage(WndHandle, CB_GETLBTEXT, ws::WPARAM(selected), ws::LPARAM(&s));
  else
    ws::SendMessage(WndHandle, ws::WM_GETTEXT,
                    ws::WPARAM(ws::SendMessage(WndHandle, WM_GETTEXTLENGTH) + 1), ws::LPARAM(&s));
  // Only a drop-down list (style 3) shows the focus highlight; an editable box keeps plain text.
  const bool list = (StyleOf(WndHandle) & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST;
  const bool focused = list && w->hasFocus();
  dc.SetTextColor(ws::FromQColor(w->palette().color(QPalette::Text)));
  if (focused) {
    ws::FillSolidRect(dc, text, ws::ColorToRGB(ws::clHighlight));
    dc.SetTextColor(ws::ColorToRGB(ws::clHighlightText));
  }
  dc.SetBkMode(ws::TRANSPARENT);
  // In a drop-down list the text moves one pixel right and down, inside the focus rectangle drawn
  // afterwards.
  Rect at = list ? text.Offset(1, 1) : text;
  ws::DrawText(dc, s, at, ws::DT_SINGLELINE | ws::DT_NOPREFIX);
  if (focused) dc.DrawFocusRect(text);
}

// Rebuilds the cache to cover only the edit part: item height plus 8, so with 16-pixel items the
// cache is 24 pixels high, and the list below is not covered.
void TkaComboBoxWnd::PaintSimpleBorder() {
  QWidget* w = ws::WidgetOf(WndHandle);
  const TkSkinManager* def = TkSkinManager::Default();
  if (!w) return;
  const int height = int(ws::SendMessage(WndHandle, CB_GETITEMHEIGHT)) + 8;
  SkinLink->FCacheBmp = CreateBmp24(w->width(), height);
  const Rect all{0, 0, w->width(), height};
  // Inside a dialog whose skin sets a plain border colour: window colour with a one-pixel frame.
  // Otherwise the section is painted over the parent's background at the widget's position, in
  // state 1 while the link is active.
  if (InDialog && def && def->SkinData.PlainBorderColor != kTransparentKey) {
    ws::Dc dc(SkinLink->FCacheBmp);
    ws::FillSolidRect(dc, all, ws::ColorToRGB(ws::clWindow));
    FillDCFrame(dc, all, def->SkinData.PlainBorderColor, 1, 1, 1, 1);
  } else {
    TParentBgInfo info;
    PaintControlItem(*SkinLink, SkinLink->GetParentBg(info), true, true, SkinLink->FCacheBmp,
                     w->pos(), all, SkinLink->IsActive() ? 1 : 0);
  }
}

void TkaComboBoxWnd::PaintFace(ws::Dc& dc) {
  QWidget* w = ws::WidgetOf(WndHandle);
  if (!w) return;
  if (Simple(WndHandle)) {
    PaintSimpleBorder();
  } else {
    // BGChanged is set before the command, so the cached picture is made again rather than reused.
    SkinLink->BGChanged = true;
    SendSkinCommand(WndHandle, scUpdateScrolls, 0);
  }
  if (SkinLink->FCacheBmp.isNull()) return;
  ws::Dc src(SkinLink->FCacheBmp);
  // Only the frame strip, EdgeLeft pixels wide, is copied, so the face the control painted inside
  // stays visible.
  BitBltFrame(dc, 0, 0, EdgeLeft, SkinLink->FCacheBmp.height(), SkinLink->FCacheBmp.width(), src, 0,
              0);
  if (!Simple(WndHandle)) PaintButton(dc);
}

void TkaComboBoxWnd::ColourList(Msg& msg) {
  if (!ListWnd) {
    // On the first message lParam carries the list window's handle, which is kept; later messages
    // reuse it.
    ListWnd = HWND(msg.lParam);
    if (!ListWrapper) {
      // With no owner control the wrapper state's WrappingDialog flag is set to InDialog only
      // around the list wrapper's creation and cleared right after.
      const bool dialog = !OwnerControl();
      if (dialog) WrapperState().WrappingDialog = InDialog;
      ListWrapper =
          MakeWrapper<TkaComboListWnd>(ListWnd, nullptr, LinkManager(), QStringLiteral("EDIT"),
                                       ws::SendMessage(WndHandle, CB_GETCOUNT) > 0);
      if (dialog) WrapperState().WrappingDialog = false;
    }
    ListWrapper->IsSimpleList = Simple(WndHandle);
  }
  // The section index comes back one higher, so an answer of 0 gives -1, which is not a valid
  // index, and nothing is coloured.
  const int section = int(SendSkinCommand(ListWnd, scGetSectionIndex, 0)) - 1;
  const TkSkinManager* m = LinkManager();
  // Inside a dialog or without a device context, the answer the base gave is left as it is.
  if (!m || !m->IsValidSkinIndex(section) || InDialog || !msg.wParam) return;
  const TkGeneralData& s = m->gd[std::size_t(section)];
  auto& dc = *reinterpret_cast<ws::Dc*>(msg.wParam);
  if (s.FontColor[0] >= 0) dc.SetTextColor(ws::ColorToRGB(TColor(s.FontColor[0])));
  const ws::ColorRef colour = ws::ColorToRGB(s.Color);
  dc.SetBkColor(colour);
  // The brush is replaced only when the colour changes, so the handle returned to the list stays
  // valid until then or until this wrapper goes.
  if (!listBrush_ || listBrush_->color != colour)
    listBrush_ = std::make_unique<ws::Brush>(ws::Brush::SolidColor(colour));
  msg.result = ws::LRESULT(listBrush_.get());
}

void TkaComboBoxWnd::WndProc(Msg& msg, const NextHandler& next) {
  // Paints of the control's own face go straight to the next handler, so the skinned paint below
  // is not entered again from inside itself.
  if (IsOwnFacePaint(WndHandle, msg)) {
    next(msg);
    return;
  }
  switch (msg.msg) {
    case SM_SKINCMD:
      // Mouse enter and leave change the hot state, and the button is redrawn to show it.
      if (const int c = ws::HiWord(msg.wParam); c == scMouseEnter || c == scMouseLeave) {
        TkaEditWnd::WndProc(msg, next);
        RepaintButton();
        return;
      }
      break;
    case ws::WM_SETFOCUS:
    case ws::WM_KILLFOCUS:
    case ws::WM_LBUTTONUP:
      TkaEditWnd::WndProc(msg, next);
      RepaintButton();
      return;
    case ws::WM_PAINT: {
      if (!SkinInForce()) break;
      if (!LookApplied) ApplySectionLook();
      GetWndGeometry(*this);
      auto* dc = reinterpret_cast<ws::Dc*>(msg.wParam);
      // Without a device context nothing can be drawn now, so a repaint is scheduled.
      if (!dc) {
        RepaintButton();
        return;
      }
      // The combo box's own face first, the skinned border and button over it.
      PaintOwnFace(WndHandle, *dc);
      SkinLink->SetHot(SkinLink->IsHot());
      // The skinned border and button are drawn only when the link is not hot after the refresh.
      if (!SkinLink->FHot) PaintFace(*dc);
      msg.result = 0;
      return;
    }
    case ws::WM_ERASEBKGND:
      if (!SkinInForce()) break;
      // While skinned, the background erase is swallowed: the paint covers the whole control.
      return;
    case WM_DRAWITEM:
      // Owner-drawn items go to the previous handler and skip the edit wrapper.
      CallPrevWndProc(msg, next);
      return;
    case ws::WM_NCCALCSIZE:
      TkaEditWnd::WndProc(msg, next);
      // The base's handling may set its own border width; the combo box keeps its fixed 3.
      EdgeLeft = 3;
      return;
    case WM_CTLCOLORLISTBOX:
      // The base answers first, and the list's colours then overwrite that answer when the skin
      // applies.
      TkaEditWnd::WndProc(msg, next);
      if (SkinInForce()) ColourList(msg);
      return;
    case ws::WM_PRINT: {
      if (!SkinInForce() || !msg.wParam) break;
      GetWndGeometry(*this);
      // Not hot and background changed, so the printed picture is freshly built in the normal
      // state.
      SkinLink->SetHot(false);
      SkinLink->BGChanged = true;
      if (!LookApplied) ApplySectionLook();
      if (Simple(WndHandle))
        PaintSimpleBorder();
      else
        SendSkinCommand(WndHandle, scUpdateScrolls, 0);
      PaintWndBorder(SkinLink, WndHandle, InDialog);
      DrawComboText();
      UpdateWndCorners(SkinLink, 0, *this);
      auto& dc = *reinterpret_cast<ws::Dc*>(msg.wParam);
      ws::Dc src(SkinLink->FCacheBmp);
      // Unlike WM_PAINT, the whole cache is copied, text and corners included, and the button goes
      // over it.
      dc.BitBlt(0, 0, SkinLink->FCacheBmp.width(), SkinLink->FCacheBmp.height(), src, 0, 0,
                ws::SRCCOPY);
      PaintButton(dc);
      return;
    }
    case ws::CM_MOUSEENTER:
    case ws::CM_MOUSELEAVE:
      TkaEditWnd::WndProc(msg, next);
      // HotTracked is true after an enter and false after a leave.
      SkinLink->HotTracked = msg.msg == ws::CM_MOUSEENTER;
      RepaintButton();
      return;
    default:
      break;
  }
  TkaEditWnd::WndProc(msg, next);
}

TkaWWComboBoxWnd::TkaWWComboBoxWnd(HWND wnd, TkCommonData* link, TkSkinManager* manager,
                                   const QString& sectionName, bool repaint)
    : TkaComboBoxWnd(wnd, link, manager, sectionName, repaint) {
  // Another class than the framework's own combo box always has a button;
  // the framework's has one in its drop-down kinds.
  AnswerControlMessages(wnd);
  // A class named other than TComboBox counts as having a button in every style; TComboBox has one
  // only when the CBS_DROPDOWN bit is set, that is, in styles 2 and 3.
  HasDropButton =
      ws::GetClassName(wnd) != QLatin1String("TComboBox") || (StyleOf(wnd) & CBS_DROPDOWN) != 0;
}

// As in the base, but the width follows HasDropButton rather than the style bits.
void TkaWWComboBoxWnd::ButtonRect(Rect& r) const {
  QWidget* w = ws::WidgetOf(WndHandle);
  if (!w) return;
  const int b = ButtonWidth(HasDropButton);
  r.left = RightToLeft(WndHandle) ? 2 : w->width() - b - 2;
  r.top = 2;
  r.right = r.left + b;
  r.bottom = w->height() - 2;
}

}  // namespace kelmo::skinwnd
