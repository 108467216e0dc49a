// What the skinning code does with controls and windows as such: carry a
// message to every child, ask who is hot again, find a control's or a
// window's background colour, paint a control tree or a container's graphic
// children into a picture, and the small questions about places, order,
// alignment and text flags.
#pragma once

#include <QImage>
#include <QWidget>

#include "skin/form_animation.h"
#include "skin/skin_data.h"
#include "winshim/dc.h"
#include "winshim/window.h"

enum class TAlign;

namespace kelmo::skin {

class TkFormProviderHooks;

// The message to the container's children: a graphic child gets it
// directly, a child answering command 7 with 1 (skinned) gets it and
// carries it on itself, the children of any other are reached by
// recursion, the child itself not. Returns nullptr (a child
// freed while the walk runs is passed over).
QWidget* BroadcastToControls(QWidget* container, winshim::Msg msg);
// The message to every direct child window (not grandchildren).
void BroadcastToChildWindows(winshim::HWND window, winshim::Msg msg);
// Command 6 to every shown child that is not graphic; nothing while
// FormAnimating.
void RecheckHotChildren(QWidget* container);
// Command 6 to every child window of the window (WS_CHILD), top first.
void RecheckHotWindows(winshim::HWND window);
// $FF00FF for no window; else its answer to command 21 (a control's:
// GetBgColorOf of skin_link.h).
TColor GetWndBgColor(winshim::HWND window);
// False for nullptr or a control without a parent.
bool ControlIsReady(const QWidget* control);
// The window a control lies on (the control itself for a window).
QWidget* OwnerFormOf(QWidget* control);
// Command 25 with the control to its form.
void NotifyParentForm(QWidget* control);
// The top-most ancestor window.
winshim::HWND TopParentWnd(winshim::HWND window);
// Redraws the window at once, its frame (WM_NCPAINT), its background and
// all its children, as RedrawWindow with invalidate, erase, all children,
// update now and frame does.
void RedrawWindowWhole(winshim::HWND window);

// The mouse's place on the screen.
QPoint GetCursorPoint();
// Moves the control in its parent's child order (the stacking order) to
// just after (above) the other one.
void MoveAfterControl(QWidget* control, QWidget* other);
// Tells the form's provider that the skin changed (command 4 finds it).
void UpdateFormProvider(QWidget* form);
// The window's client rectangle in the coordinates of its window rectangle.
winshim::Rect ClientRectInWindow(winshim::HWND window);
// The heights (top, bottom) or widths (left, right) of the container's
// visible children aligned exactly so (graphic ones only with the flag);
// 0 for any other alignment.
int AlignedChildrenExtent(const QWidget* container, TAlign alignment, bool withGraphic);

// The text alignments of the framework.
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
// DT_LEFT, DT_RIGHT or DT_CENTER plus DT_VCENTER and DT_EXPANDTABS, as a
// right-to-left control mirrors them (and reads right to left).
unsigned TextFlagsOf(const QWidget* control, TAlignment alignment);

// Paints the control and its visible children into the picture with the
// control's top-left at (x, y): a skinned control (answering command 7
// with 1) and a graphic one by WM_PRINT through their handler chains (a
// graphic one nobody answers as Qt paints it), any other as Qt paints it
// alone; the children over it. A provider with an extended-border window
// paints into a 32-bit picture whose client area is made opaque. A
// hidden control leaves what its parent shows there.
void PaintControlToBmp(QImage& bitmap, QWidget* control, int x, TkFormProviderHooks* provider,
                       int y);
// Paints the container's shown graphic children over their backgrounds
// into the DC at the offset; a DC that shows nothing marks the container
// half visible (command 22) and paints nothing.
void PaintGraphicChildren(winshim::Dc& dc, QWidget* container, QPoint offset);

}  // namespace kelmo::skin
