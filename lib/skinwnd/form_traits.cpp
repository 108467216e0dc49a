/*
 * Reads what a skinned frame needs to know about a Qt widget: its border style and buttons from
 * its window flags and size limits, its window state, and its MDI parent or MDI client. Window
 * flags and palettes that a provider changes are kept as dynamic properties on the widget itself.
 * While they are kept, the widget's own values are read back from there; otherwise they come from
 * the widget. SetSkinnedColor saves the palette before the first change, and RestoreOwnColors
 * gives it back and clears the saved properties. A component's Tag is also a plain dynamic
 * property.
 */
#include "skinwnd/form_traits.h"

#include <QDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include "winshim/window.h"

namespace kelmo::skinwnd {

namespace {
// A size is fixed only when the minimum equals the maximum, so a widget with Qt's default limits
// counts as resizable.
bool FixedSize(const QWidget* w) {
  return w->minimumSize() == w->maximumSize();
}

// The property of a skinned form that keeps its own window flags.
const char* const kOwnFlagsProperty = "kelmoOwnWindowFlags";
// The properties of a skinned widget that keep its own palette and whether
// it had one of its own (not inherited from its parent).
const char* const kOwnPaletteProperty = "kelmoOwnPalette";
const char* const kOwnPaletteSetProperty = "kelmoOwnPaletteSet";
}  // namespace

void SetSkinnedColor(QWidget* widget, int paletteRole, const QColor& color) {
  if (!widget) return;
  const auto role = QPalette::ColorRole(paletteRole);
  // The palette is saved only once, before the first real change, so later calls keep the palette
  // from before any skin colour. A call that would not change the colour saves nothing.
  if (!widget->property(kOwnPaletteProperty).isValid()) {
    if (widget->palette().color(role) == color) return;
    widget->setProperty(kOwnPaletteProperty, QVariant::fromValue(widget->palette()));
    // Whether the palette was set on the widget or inherited from its parent decides what
    // RestoreOwnColors gives back.
    widget->setProperty(kOwnPaletteSetProperty, widget->testAttribute(Qt::WA_SetPalette));
  }
  QPalette p = widget->palette();
  if (p.color(role) == color) return;
  p.setColor(role, color);
  widget->setPalette(p);
}

bool RestoreOwnColors(QWidget* widget) {
  if (!widget) return false;
  const QVariant own = widget->property(kOwnPaletteProperty);
  if (!own.isValid()) return false;
  if (widget->property(kOwnPaletteSetProperty).toBool())
    widget->setPalette(own.value<QPalette>());
  else
    widget->setPalette(QPalette());  // inherited again
  // Both properties are cleared, so the next SetSkinnedColor saves afresh and a second restore
  // returns false.
  widget->setProperty(kOwnPaletteProperty, QVariant());
  widget->setProperty(kOwnPaletteSetProperty, QVariant());
  return true;
}

Qt::WindowFlags OwnWindowFlags(const QWidget* form) {
  const QVariant kept = form->property(kOwnFlagsProperty);
  // The flags are stored as an int by KeepOwnWindowFlags and turned back into Qt::WindowFlags
  // here.
  return kept.isValid() ? Qt::WindowFlags(kept.toInt()) : form->windowFlags();
}

void KeepOwnWindowFlags(QWidget* form, bool keep) {
  // Keeping again overwrites the stored flags with the current ones, which may already be the
  // provider's frameless flags.
  form->setProperty(kOwnFlagsProperty, keep ? QVariant(int(form->windowFlags())) : QVariant());
}

bool IsMdiChild(const QWidget* form) {
  return qobject_cast<const QMdiSubWindow*>(form) != nullptr;
}

TFormBorderStyle BorderStyleOf(const QWidget* form) {
  if (!form) return TFormBorderStyle::bsNone;
  // An MDI child's flags are not consulted; only whether its size is fixed decides its style.
  if (IsMdiChild(form))
    return FixedSize(form) ? TFormBorderStyle::bsSingle : TFormBorderStyle::bsSizeable;
  const Qt::WindowFlags f = OwnWindowFlags(form);
  if (f & Qt::FramelessWindowHint) return TFormBorderStyle::bsNone;
  // Only the window-type bits are compared, so extra hints do not change the type that is found.
  const Qt::WindowFlags type = f & Qt::WindowType_Mask;
  if (type == Qt::Tool)
    return FixedSize(form) ? TFormBorderStyle::bsToolWindow : TFormBorderStyle::bsSizeToolWin;
  // A fixed-size window counts as a dialog either by its window type or by being a QDialog.
  if (FixedSize(form))
    return type == Qt::Dialog || qobject_cast<const QDialog*>(form) ? TFormBorderStyle::bsDialog
                                                                    : TFormBorderStyle::bsSingle;
  return TFormBorderStyle::bsSizeable;
}

TBorderIcons BorderIconsOf(const QWidget* form) {
  if (!form) return 0;
  const Qt::WindowFlags f = OwnWindowFlags(form);
  // Without CustomizeWindowHint, the system menu, minimize and maximize buttons are all reported;
  // help always needs its own hint.
  const bool all = !(f & Qt::CustomizeWindowHint);
  TBorderIcons icons = 0;
  if (all || (f & Qt::WindowSystemMenuHint)) icons |= biSystemMenu;
  if (all || (f & Qt::WindowMinimizeButtonHint)) icons |= biMinimize;
  if (all || (f & Qt::WindowMaximizeButtonHint)) icons |= biMaximize;
  if (f & Qt::WindowContextHelpButtonHint) icons |= biHelp;
  return icons;
}

TWindowState WindowStateOf(const QWidget* form) {
  if (!form) return TWindowState::wsNormal;
  if (form->isMinimized()) return TWindowState::wsMinimized;
  if (form->isMaximized()) return TWindowState::wsMaximized;
  return TWindowState::wsNormal;
}

QWidget* MdiParentFormOf(const QWidget* child) {
  const auto* sub = qobject_cast<const QMdiSubWindow*>(child);
  // The parent is the top-level window containing the area, which need not be the area's direct
  // parent.
  return sub && sub->mdiArea() ? sub->mdiArea()->window() : nullptr;
}

QMdiArea* MdiClientOf(const QWidget* form) {
  if (!form) return nullptr;
  // A main window's central area is preferred; otherwise the first direct child that is a QMdiArea
  // is used.
  if (auto* main = qobject_cast<const QMainWindow*>(form))
    if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget())) return area;
  for (QObject* child : form->children())
    if (auto* area = qobject_cast<QMdiArea*>(child)) return area;
  return nullptr;
}

int TagOf(const QObject* component) {
  // A missing or non-numeric Tag property reads as 0.
  return component ? component->property("Tag").toInt() : 0;
}

void SetTag(QObject* component, int tag) {
  if (component) component->setProperty("Tag", tag);
}

QString ComponentClassName(const QObject* component) {
  if (!component) return {};
  const QString name = winshim::FrameworkClassName(component);
  if (!name.isEmpty()) return name;
  return QString::fromLatin1(component->metaObject()->className());
}

}  // namespace kelmo::skinwnd
