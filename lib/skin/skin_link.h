// TkCommonData, the skin link a skinned control owns: its section, its
// manager, its indexes into the manager's tables and its cached picture,
// the small marks that decide when the owner repaints, and the answers to
// the skin message it gives for its owner.
//
// The owner is a widget (a control, or the form of a form provider); a
// "graphic" control (IsGraphicControl) paints on its parent, every other
// owner is "windowed". An edit-like
// owner (QLineEdit, QTextEdit, QPlainTextEdit, or kind 97) takes the
// section's colours into its palette: COLOR as its base, FONTCOLOR as its
// text. A child is "anchored to the right or the bottom" of its container
// when the container's layout places it (it moves or grows with the
// container and repaints on its own); children at fixed places are not.
#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "skin/paint_primitives.h"
#include "skin/skin_data.h"
#include "winshim/dc.h"
#include "winshim/messages.h"
#include "winshim/window.h"

class QMenu;

namespace kelmo::skin {

// Control-kind codes the program's owners use.
inline constexpr int kKindGauge = 161;
inline constexpr int kKindFormProvider = 224;

// The kinds' rules: no hot look (19, 51 to 74, 110, 141 to 161); no glow
// (besides those, 92 to 94); the frame redrawn on focus and hover (2 to
// 18, 41, 76 to 84, 96, 97, 131 to 140). Codes above 255 belong to none.
bool KindWithoutHotLook(int kind);
bool KindWithoutGlow(int kind);
bool KindRedrawsFrame(int kind);

class TkCommonData {
 public:
  TkCommonData(QWidget* owner, bool makeCache);
  ~TkCommonData();
  TkCommonData(const TkCommonData&) = delete;
  TkCommonData& operator=(const TkCommonData&) = delete;

  QString SkinSection;                   // upper case once assigned
  TkSkinManager* SkinManager = nullptr;  // nullptr: the default manager
  bool CustomColor = false;
  bool CustomFont = false;
  int SkinIndex = -1;
  int BorderIndex = -1;
  int Texture = -1;     // the section's PATTERN
  int HotTexture = -1;  // its HOTPATTERN
  int GlowIndex = -1;
  bool FHot = false;  // painting held back
  bool Suspended = false;
  bool BGChanged = true;    // the cache is stale
  bool HalfVisible = true;  // the last painting did not cover the owner
  bool FocusMark = false;
  bool HotTracked = false;           // the mouse is over the owner
  std::uint16_t ContainerFlags = 0;  // bit 0: a container with a plain background
  std::uint16_t BgFlags = 0;         // 4: image; low two bits: the gradient kind
  QImage FCacheBmp;                  // 24-bit picture of the control (0 by 0: empty)
  int CtrlSkinState = 0;             // the control-kind code

  QWidget* Owner() const { return owner_; }
  // The link keeps a cache picture (made with one, or given one since).
  bool HasCache() const { return madeWithCache_ || !FCacheBmp.isNull(); }
  // The owner is a form provider's form (kind 224).
  bool OwnerIsProvider() const { return CtrlSkinState == kKindFormProvider; }
  // The owner shows text on the section's colours (see the file comment).
  bool OwnerIsEditLike() const;
  // The link's own manager, else the default one (nullptr when none).
  TkSkinManager* GetSkinManager() const;
  // A valid section of a live manager (and, with checkActive, an active skin).
  bool Skinned(bool checkActive = false) const;
  // The section record, or nullptr.
  const TkGeneralData* Section() const;

  // Upper case ("UNKNOWN" for ""); re-reads the indexes and tells the
  // owner to repaint (command 3) or that the skin is gone (command 2).
  void SetSkinSection(const QString& name);
  void SetSkinManager(TkSkinManager* manager);
  // Keeps (or gives back) the owner's own background colour; a skinned
  // edit-like owner takes the section's colours again and repaints.
  void SetCustomColor(bool value);
  // Keeps (or gives back) the owner's own font colour; the owner repaints.
  void SetCustomFont(bool value);
  // After the owner is set up: picks the section (the kind's default when
  // none is named); a skinned owner with a parent announces itself to its
  // form (command 25), and an edit-like one takes the section's colours.
  void Loaded();
  // Pushes COLOR and FONTCOLOR into an edit-like owner (each unless kept
  // custom, and only when it differs).
  void PushSectionColors();
  void ChooseDefaultSection();
  void UpdateIndexes();
  void UpdateBgFlags();
  void UpdateContainerFlag(bool withChildren);

  bool IsTransparent() const;
  bool HasComplexBg() const;
  bool IsActive() const;
  bool MustRepaint() const;
  // Whether the owner may paint now (its painting is not held back).
  bool IsHot() const;
  void SetHot(bool hot) { FHot = hot; }
  // The update bracket: MouseEnter holds painting back (FHot) and tells the
  // owner (command 31); MouseLeave lets it paint again (command 32). The
  // callers switch the form's drawing off after MouseEnter and on again,
  // with a redraw, after MouseLeave.
  void MouseEnter();
  void MouseLeave();
  // The widest side of the section's border mask (0 without one, or when
  // the mask's draw mode has bit 2).
  int MaxBorderWidth() const;
  // The windowed parent's answer to command 19; false without a parent.
  bool ParentBgFromWnd() const;
  bool RepaintNeeded() const;
  // Marks the cache stale and asks the owner to repaint.
  void Invalidate();
  // Shows the section's glow around the owner while the mouse is over it
  // (and its manager allows glowing); hides it otherwise or when `hide`.
  void UpdateGlow(bool hide);

  // The section's background colour for the state (0 normal, else hot):
  // with a transparency t the parent's colour weighs t% and the section's
  // (100 - t)%; the control's own colour for an unskinned link or a
  // custom colour.
  TColor BgColor(int state) const;
  // Makes sure the cache is a 24-bit picture of the owner's size (both
  // the same here: the cache is always 24-bit).
  void InitCacheBmp();
  void PrepareCacheBmp();
  // What lies behind the control, asked of its parent (command 34).
  TBgSource GetParentBg(TParentBgInfo& info) const;
  // The same for a bare window: its parent window is asked; a window
  // without a parent gets the empty source.
  TBgSource GetWndParentBg(winshim::HWND window) const;

 private:
  QPointer<QWidget> owner_;
  bool madeWithCache_ = false;
};

// The section a kind paints with when none is named; "" for a kind
// without one (the owner's class name then).
QString DefaultSectionOfKind(int kind);

// Answers the skin message for the link's owner; true when answered (the
// owner stops the message).
bool HandleSkinCommand(winshim::Msg& msg, TkCommonData* link);
// The message step every skinned owner shares: the skin message, moving,
// sizing, focus, fonts and enabling, the context menu, the keyboard-cue
// state, a child being made, showing and hiding, and the mouse entering
// and leaving. 0 for each (1 for WM_UPDATEUISTATE while skinned, which
// swallows it).
winshim::LRESULT HandleCommonMessage(winshim::Msg& msg, TkCommonData* link);
// The answer to command 34 in the normal or hot state.
void AnswerBgInfo(TkCommonData& link, TParentBgInfo& info, bool hot);

// Copies the link's cache from `source` into `dest` on the DC, except
// where the owner's visible children lie that overlap `dest` and are
// graphic or opaque (their rectangles moved by the offsets); with
// `repairCorners` the cache's corners first let the parent show through.
void PaintCacheExceptChildren(QWidget* control, TkCommonData& link, QPoint source, int yOffset,
                              int xOffset, bool repairCorners, winshim::Dc& dc, const Rect& dest);
// The same around a window's visible child windows: each is left out
// whole, but for a group box without a client edge only its frame (the
// caption band and the GROUPBOX border widths of the default manager).
void PaintCacheExceptChildWnds(winshim::HWND window, TkCommonData& link, QPoint source, int yOffset,
                               int xOffset, bool repairCorners, winshim::Dc& dc, const Rect& dest);

// A control of the framework's graphic kind: one that paints on its
// parent (a label, a speed button, or a widget marked with the
// "kelmoGraphicControl" property).
bool IsGraphicControl(const QWidget* control);
// The control's popup menu: the first menu among its direct children.
QMenu* PopupMenuOf(const QWidget* control);

// The control's own background colour (its palette's); clBtnFace's for
// no control.
TColor ControlColor(const QWidget* control);
// $FF00FF for no control; a skinned control's answer to command 21;
// otherwise the control's own background colour.
TColor GetBgColorOf(QWidget* control);

}  // namespace kelmo::skin
