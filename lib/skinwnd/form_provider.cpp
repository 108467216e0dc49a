// The form provider's life: creation on a form, attaching to a skin, its
// properties and the satellites it owns, destruction.
#include "skinwnd/form_provider.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>
#include <QWidget>

#include "skin/control_utils.h"
#include "skin/skin_manager.h"
#include "skin/skin_message_box.h"
#include "skin/skin_messages.h"
#include "skinwnd/form_cover.h"
#include "skinwnd/form_frame_geometry.h"
#include "skinwnd/form_frame_painting.h"
#include "skinwnd/form_messages.h"
#include "skinwnd/form_sizing.h"
#include "skinwnd/form_state_messages.h"
#include "skinwnd/form_title_buttons.h"
#include "skinwnd/form_traits.h"
#include "skinwnd/form_window_frame.h"
#include "skinwnd/scroll_wnd.h"
#include "winshim/non_client.h"
#include "winshim/region.h"
#include "winshim/system_profile.h"

namespace kelmo::skinwnd {
namespace ws = winshim;
using skin::TkCommonData;
using skin::TkSkinManager;

namespace {

// The property of a form that names its provider.
const char* const kProviderProp = "kelmoSkinProvider";

// Re-entry guard for RefreshMenuBar: a refresh started while another one runs returns false.
bool& MenuBarRefreshing() {
  static bool running = false;
  return running;
}

// The first form among the owner and its ancestors: a window, or an MDI
// child inside its parent's MDI client.
QWidget* FirstFormOf(QWidget* owner) {
  // Walks upward from the owner. An MDI child counts as a form even though it is not a window.
  for (QWidget* w = owner; w; w = w->parentWidget())
    if (w->isWindow() || skinwnd::IsMdiChild(w)) return w;
  return nullptr;
}

void SetProviderOf(QWidget* form, TkSkinProvider* provider) {
  // The provider pointer is stored as an integer property. An empty QVariant removes it, and Of
  // then yields nullptr.
  form->setProperty(kProviderProp,
                    provider ? QVariant::fromValue(qulonglong(reinterpret_cast<quintptr>(provider)))
                             : QVariant());
}

void SetFormColor(QWidget* form, QColor color) {
  SetSkinnedColor(form, QPalette::Window, color);
}

}  // namespace

// State shared by all providers, such as the MDI parent's and the maximized child's providers.
ProviderUnitState& ProviderState() {
  static ProviderUnitState state;
  return state;
}

// Optional hooks supplied by other units; callers skip any hook that is unset.
FormSatelliteMakers& FormSatellites() {
  static FormSatelliteMakers hooks;
  return hooks;
}

TkSkinProvider* TkSkinProvider::Of(QWidget* form) {
  if (!form) return nullptr;
  // A missing property converts to 0, giving nullptr.
  return reinterpret_cast<TkSkinProvider*>(form->property(kProviderProp).value<qulonglong>());
}

TkSkinProvider::TkSkinProvider(QWidget* owner, bool designing) : designing_(designing) {
  Form = FirstFormOf(owner);
  // An owner that is neither a window nor an MDI child only gets an error message; Form still
  // holds the nearest form above it.
  if (owner && !owner->isWindow() && !skinwnd::IsMdiChild(owner))
    skin::ShowProviderError(
        QStringLiteral("TkSkinProvider component must be used with forms only!"));
  // At design time a second provider on the same form is left with no form.
  if (designing_ && Form && Of(Form)) {
    Form = nullptr;
    skin::ShowProviderError(
        QStringLiteral("Only one instance of the TkSkinProvider component is allowed!"));
  }
  // The link is made even when Form is null, so the members below can use link_ whenever the
  // provider exists.
  link_ = std::make_unique<TkCommonData>(Form.data(), false);
  link_->SkinSection = QStringLiteral("FORM");
  link_->CtrlSkinState = kKindForm;
  if (!Form) return;
  if (designing_) {
    // Designing: the provider stands among the form's components only.
    SetProviderOf(Form, this);
    return;
  }
  // A new provider replaces the one already on the form.
  if (TkSkinProvider* before = Of(Form)) delete before;
  // The frame the form asks for, read before the provider takes it over.
  borderStyle_ = BorderStyleOf(Form);
  borderIcons_ = BorderIconsOf(Form);
  // MenuRows is set to -1 here, the same value InvalidateNonClient sets, alongside an empty
  // menu-line background.
  MenuLineBg = QImage(0, 0, QImage::Format_BGR888);
  FirstSkinPending = true;
  MenuRows = -1;
  SetProviderOf(Form, this);
  AttachToForm();
  skin::RegisterProvider(Form);
  FormActive = true;
}

TkSkinProvider::~TkSkinProvider() {
  // Destroying is set first, so the MDI checks in other providers' code see this provider as going
  // away.
  Destroying = true;
  FreeButtonTimers();
  ProviderUnitState& unit = ProviderState();
  if (Form && designing_) {
    if (Of(Form) == this) SetProviderOf(Form, nullptr);
  } else if (Form) {
    skin::UnregisterProvider(Form);
    // The form's own frame is given back before the subclass handler is removed.
    if (SkinFormFrame(*this)) ReleaseFormFrame(*this);
    DetachFromForm();
    SetProviderOf(Form, nullptr);
    TkSkinProvider* parent = unit.MdiParentProvider;
    // A closing MDI child with a menu marks its parent's frame stale, resets the parent's menu
    // rows and has the parent's frame repainted at once.
    if (IsMdiChild() && MainMenu() && parent && parent != this && !parent->Destroying &&
        parent->Form) {
      parent->link_->BGChanged = true;
      parent->MenuRows = -1;
      ws::SendMessage(parent->FormHandle(), ws::WM_NCPAINT, 0, 0);
    }
    // The MDI parent record is cleared, so no child later reaches a freed provider through the
    // shared state.
    if (unit.MdiParentProvider == this) {
      SetMdiSupport(false);
      unit.MdiParentProvider = nullptr;
    }
  }
  menuLoopWatch_.reset();
  SystemMenu.reset();
  HideCoverForm(*this);
  if (unit.MaxChildProvider == this) unit.MaxChildProvider = nullptr;
  // UpdateExtBorders passes link_.get(), so it must run before link_ is reset on the last line.
  UpdateExtBorders(false);
  titleButtons_.Clear();
  Adapter.reset();
  ScrollWnd.reset();
  link_.reset();
}

void TkSkinProvider::AttachToForm() {
  // Every message to the form goes through NewWndProc, which receives next to reach the previous
  // procedure. handlerId_ is what DetachFromForm removes.
  handlerId_ = ws::Subclass(
      FormHandle(),
      [this](ws::HWND, ws::Msg& msg, const ws::NextHandler& next) { NewWndProc(msg, next); });
}

void TkSkinProvider::WatchMenuLoop() {
  // Replacing the watcher object destroys the old one, and Qt then drops every connection made
  // with it as context.
  menuLoopWatch_ = std::make_unique<QObject>();
  QMenuBar* bar = MainMenu();
  if (!bar) return;
  const ws::HWND h = FormHandle();
  // Showing and hiding each top-level menu become the menu-loop messages for the form's handler,
  // with the menu passed as wParam of WM_INITMENUPOPUP.
  for (QAction* item : bar->actions())
    if (QMenu* menu = item->menu()) {
      QObject::connect(menu, &QMenu::aboutToShow, menuLoopWatch_.get(), [h, menu] {
        ws::SendMessage(h, WM_ENTERMENULOOP);
        ws::SendMessage(h, WM_INITMENUPOPUP, ws::WPARAM(menu), 0);
      });
      QObject::connect(menu, &QMenu::aboutToHide, menuLoopWatch_.get(),
                       [h] { ws::SendMessage(h, WM_EXITMENULOOP); });
    }
}

void TkSkinProvider::DetachFromForm() {
  if (handlerId_) ws::RemoveHandler(FormHandle(), handlerId_);
  handlerId_ = 0;
}

ws::HWND TkSkinProvider::FormHandle() const {
  return Form ? ws::HandleOf(Form.data()) : 0;
}

TkSkinManager* TkSkinProvider::ProviderManager() const {
  // nullptr once the link is gone.
  return link_ ? link_->GetSkinManager() : nullptr;
}

void TkSkinProvider::AfterConstruction() {
  if (designing_) return;
  TkSkinManager* m = ProviderManager();
  if (m && m->Active) InitSkin();
}

void TkSkinProvider::Loaded() {
  Loading = false;
  // The adapter is made and the skin applied only after loading, with a manager present and a
  // skinned link.
  if (designing_ || !ProviderManager() || !link_->Skinned(true)) return;
  if (!Adapter) PrepareForm();
  InitSkin();
  if (SystemMenu) SystemMenu->UpdateItems();
  for (int i = 0; i < titleButtons_.Count(); ++i) {
    TkTitleButton* b = titleButtons_.Items(i);
    // Title buttons that use skin data take the form's title-button mask; the others get -1.
    b->BtnData.ImageIndex = b->UseSkinData ? TitleButtonMask : -1;
  }
  if (MDIForm) MDIForm->AttachClient();
}

void TkSkinProvider::Notification(TkSkinManager* manager, bool inserted) {
  // Only the first manager offered is taken. A removed manager is dropped only if it is the one in
  // use.
  if (inserted && !link_->GetSkinManager()) {
    link_->SetSkinManager(manager);
    SkinChangedHook();
  } else if (!inserted && link_->SkinManager == manager) {
    link_->SetSkinManager(nullptr);
  }
}

void TkSkinProvider::Notification(QWidget* control, bool inserted) {
  if (inserted && control && Adapter) Adapter->AddNewItem(control);
}

void TkSkinProvider::PrepareForm() {
  if (designing_ || !link_->Skinned()) return;
  Adapter = std::make_unique<TkaCtrlAdapter>(*this);
  Adapter->AddAllItems();
}

void TkSkinProvider::InitSkin() {
  TkSkinManager* m = ProviderManager();
  if (!m || !Form) return;
  // Order matters: indexes are refreshed before the button images load, and the skinned frame is
  // applied last, after menus and borders.
  link_->Loaded();
  SetSysMenuStyle(m->Active);
  if (!SystemMenu) {
    SystemMenu = std::make_unique<TkSystemMenu>(*this);
    SystemMenu->UpdateItems();
  }
  // MDI support is set up only on the first skinning done with an active manager.
  if (FirstSkinPending && m->Active) {
    FirstSkinPending = false;
    if (IsMdiParent()) SetMdiSupport(true);
  }
  link_->UpdateIndexes();
  LoadButtonImages(*this);
  TkSkinProvider* parent = ProviderState().MdiParentProvider;
  // A skinned MDI child marks its parent's frame stale and resets the parent's menu rows.
  if (IsMdiChild() && parent && parent != this && !parent->Destroying && parent->Form &&
      link_->Skinned()) {
    parent->link_->BGChanged = true;
    parent->MenuRows = -1;
  }
  if (!Loading && useGlobalColor_ && !link_->CustomColor)
    SetFormColor(Form, ws::ToQColor(m->GetGlobalColor()));
  HookFormMenus(link_->Skinned());
  WatchMenuLoop();
  if (!MenuRefreshed && RefreshMenuBar()) MenuRefreshed = true;
  if (SystemMenu) SystemMenu->UpdateGlyphs();
  // While loading, the border window is left for Loaded, which clears Loading and then calls
  // InitSkin.
  if (!Loading) UpdateExtBorders(m->Component && m->Component->ExtendedBorders());
  // With a skin in force the provider draws the frame from now on.
  ApplySkinnedFrame(*this);
}

void TkSkinProvider::InvalidateNonClient() {
  link_->BGChanged = true;
  // RebuildFrame keeps PaintFormFrame off its fast caption-only path.
  RebuildFrame = true;
  MenuRows = -1;
  ws::SendMessage(FormHandle(), ws::WM_NCPAINT, 0, 0);
}

ws::TColor TkSkinProvider::GetFormColor() const {
  if (!Form) return 0;
  // An unskinned or custom-coloured form reports its palette's window colour. A skinned form uses
  // the section's HotColor while active and Color otherwise.
  if (!link_->Skinned() || link_->CustomColor)
    return ws::TColor(ws::FromQColor(Form->palette().color(QPalette::Window)));
  const skin::TkGeneralData* s = link_->Section();
  return FormActive ? s->HotColor : s->Color;
}

bool TkSkinProvider::RefreshMenuBar() {
  if (MenuBarRefreshing()) return false;
  QMenuBar* bar = MainMenu();
  if (!bar || bar->actions().isEmpty()) return false;
  MenuBarRefreshing() = true;
  bar->updateGeometry();
  bar->update();
  MenuRows = -1;
  MenuBarRefreshing() = false;
  return true;
}

void TkSkinProvider::RefreshFrame() {
  if (!Form) return;
  RgnChanged = true;
  link_->BGChanged = true;
  ws::SendMessage(FormHandle(), ws::WM_NCPAINT, 0, 0);
}

void TkSkinProvider::UpdateExtBorders(bool enable) {
  // Taken together, the MDI checks leave only a top-level, non-MDI form whose border style is not
  // bsNone, and which the provider draws and allows extended borders.
  const bool wanted = enable && Form &&
                      (borderStyle_ != TFormBorderStyle::bsNone || IsMdiChild()) &&
                      drawNonClientArea_ && Form->isWindow() && !IsMdiChild() && allowExtBorders_;
  // When wanted is false, the border window is removed.
  SetBorderWindow(BorderForm, *this, link_.get(), wanted, true);
}

void TkSkinProvider::SetMdiSupport(bool on) {
  // Turning the support on also records this provider as the process's MDI parent. Turning it off
  // leaves that record alone; the destructor clears it.
  if (on && !MDIForm) {
    ProviderState().MdiParentProvider = this;
    MDIForm = std::make_unique<TkMDIForm>(*this);
    MDIForm->AttachClient();
  } else if (!on) {
    MDIForm.reset();
  }
}

void TkSkinProvider::SetSysMenuStyle(bool on) {
  const ws::HWND h = FormHandle();
  if (!h) return;
  const std::uint32_t style = ws::GetWindowLong(h, ws::GWL_STYLE);
  if (on) {
    // SysMenuTaken marks WS_SYSMENU as managed by the provider. The bit is removed while the
    // provider draws the frame and set back when it does not. A form that never had the bit is
    // left alone.
    if ((style & ws::WS_SYSMENU) || SysMenuTaken) {
      const std::uint32_t next =
          drawNonClientArea_ ? style & ~ws::WS_SYSMENU : style | ws::WS_SYSMENU;
      if (next != style) ws::SetWindowLong(h, ws::GWL_STYLE, next);
      SysMenuTaken = true;
    } else {
      SysMenuTaken = false;
    }
  } else {
    // Switching off returns the bit only if the provider had taken it.
    if (SysMenuTaken) ws::SetWindowLong(h, ws::GWL_STYLE, style | ws::WS_SYSMENU);
    SysMenuTaken = false;
  }
}

void TkSkinProvider::UpdateFormScrolls() {
  // A form here scrolls through its own scroll areas; the form itself has
  // no scroll bars of its own for a wrapper to take over.
  if (!link_->Skinned()) ScrollWnd.reset();
}

void TkSkinProvider::HookFormMenus(bool on) {
  // The skinned menus hook the form's menus (only the default manager's).
  TkSkinManager* m = ProviderManager();
  // Only the default manager's menus are hooked, and only when the hook is supplied.
  if (designing_ || !Form || !m || m != TkSkinManager::Default() || !FormSatellites().HookFormMenus)
    return;
  FormSatellites().HookFormMenus(*this, on);
}

void TkSkinProvider::RemoveAdapter() {
  if (designing_ || !Adapter) return;
  // Controls are told to drop their skin, with the manager in lParam, before the adapter is
  // destroyed.
  AdapterBroadcast(skin::SkinMessage(skin::scRemoveSkin, ws::LPARAM(ProviderManager())));
  Adapter.reset();
}

void TkSkinProvider::AdapterBroadcast(const ws::Msg& msg) {
  if (designing_ || !Adapter) return;
  // A copy is made because BroadcastMessage takes a modifiable message.
  ws::Msg copy = msg;
  Adapter->BroadcastMessage(copy);
}

void TkSkinProvider::LockRedraw(bool withParent) {
  link_->MouseEnter();
  // An MDI child also locks its parent, passing false so the parent does not go looking for a
  // parent of its own.
  ws::SendMessage(FormHandle(), ws::WM_SETREDRAW, 0);
  TkSkinProvider* parent = ProviderState().MdiParentProvider;
  if (withParent && IsMdiChild() && parent && parent != this) parent->LockRedraw(false);
}

void TkSkinProvider::UnlockRedraw(bool withParent) {
  link_->MouseLeave();
  ws::SendMessage(FormHandle(), ws::WM_SETREDRAW, 1);
  TkSkinProvider* parent = ProviderState().MdiParentProvider;
  if (withParent && IsMdiChild() && parent && parent != this) parent->UnlockRedraw(false);
}

void TkSkinProvider::FreeButtonTimers() {
  // Ending every fade timer first stops timers from firing into a provider being torn down.
  for (int i : {tbMinimize, tbMaximize, tbClose, tbHelp}) Buttons[std::size_t(i)].Timer.reset();
  for (int i = 0; i < titleButtons_.Count(); ++i) titleButtons_.Items(i)->BtnData.Timer.reset();
}

// ---- properties ----

void TkSkinProvider::SetAllowExtBorders(bool value) {
  if (allowExtBorders_ == value) return;
  allowExtBorders_ = value;
  // While loading only the flag is stored; InitSkin applies it once loading ends.
  if (Loading) return;
  UpdateExtBorders(true);
  link_->BGChanged = true;
  if (Form) ws::SendMessage(FormHandle(), ws::WM_NCPAINT, 0, 0);
}

void TkSkinProvider::SetCaptionAlignment(TAlignment value) {
  if (captionAlignment_ == value) return;
  captionAlignment_ = value;
  link_->BGChanged = true;
  if (Form && Form->isVisible()) ws::SendMessage(FormHandle(), ws::WM_NCPAINT, 0, 0);
}

void TkSkinProvider::SetShowAppIcon(bool value) {
  if (showAppIcon_ == value) return;
  showAppIcon_ = value;
  link_->BGChanged = true;
  if (Form && Form->isVisible()) ws::SendMessage(FormHandle(), ws::WM_NCPAINT, 0, 0);
}

void TkSkinProvider::SetTitleSkin(const QString& value) {
  if (titleSkin_ == value) return;
  titleSkin_ = value;
  link_->BGChanged = true;
  if (Form && Form->isVisible()) ws::SendMessage(FormHandle(), ws::WM_NCPAINT, 0, 0);
  // The border window is redrawn too, since it paints the caption in extended mode.
  if (BorderForm) BorderForm->UpdateExBorder(true, 255);
}

void TkSkinProvider::SetMenuLineSkin(const QString& value) {
  if (menuLineSkin_ == value) return;
  menuLineSkin_ = value;
  link_->BGChanged = true;
}

void TkSkinProvider::SetUseGlobalColor(bool value) {
  if (useGlobalColor_ == value) return;
  useGlobalColor_ = value;
  if (!Form) return;
  TkSkinManager* m = ProviderManager();
  // Without the global colour the form shows its own.
  if (link_->Skinned() && value && m && !link_->CustomColor)
    SetFormColor(Form, ws::ToQColor(m->GetGlobalColor()));
  else
    RestoreOwnColors(Form);
}

void TkSkinProvider::SetDrawNonClientArea(bool value) {
  if (drawNonClientArea_ == value) return;
  drawNonClientArea_ = value;
  if (value) {
    SetSysMenuStyle(true);
    if (!Form || !Form->isVisible() || !link_->Skinned()) return;
    link_->BGChanged = true;
    // Dropping the caption copy keeps the fast path from restoring a caption saved under the old
    // setting.
    CaptionCopy = QImage();
    TkSkinManager* m = ProviderManager();
    UpdateExtBorders(m && m->Component && m->Component->ExtendedBorders());
    RgnChanged = true;
    if (link_->Skinned(true)) TakeFormFrame(*this);
    UpdateFormScrolls();
    return;
  }
  // Switching off gives back every taken part: border window, menus, scroll wrapper, WS_SYSMENU
  // and the frame. An empty region restores the window's full shape.
  BorderForm.reset();
  HookFormMenus(false);
  ScrollWnd.reset();
  if (SysMenuTaken && Form) {
    ws::SetWindowLong(FormHandle(), ws::GWL_STYLE,
                      ws::GetWindowLong(FormHandle(), ws::GWL_STYLE) | ws::WS_SYSMENU);
  }
  SysMenuTaken = false;
  if (Form && SkinFormFrame(*this)) ReleaseFormFrame(*this);
  if (Form && Form->isVisible()) ws::SetWindowRgn(Form.data(), QRegion(), true);
}

// ---- the form ----

TFormBorderStyle TkSkinProvider::BorderStyle() const {
  return borderStyle_;
}

TBorderIcons TkSkinProvider::BorderIcons() const {
  return borderIcons_;
}

std::uint32_t TkSkinProvider::FormStyle() const {
  return ws::GetWindowLong(FormHandle(), ws::GWL_STYLE);
}

bool TkSkinProvider::IsMdiChild() const {
  return Form && skinwnd::IsMdiChild(Form.data());
}

bool TkSkinProvider::IsMdiParent() const {
  return Form && MdiClientOf(Form.data()) != nullptr;
}

bool TkSkinProvider::IsZoomed() const {
  return Form && Form->isMaximized();
}

bool TkSkinProvider::IsIconic() const {
  return Form && Form->isMinimized();
}

QMenuBar* TkSkinProvider::MainMenu() const {
  auto* main = qobject_cast<QMainWindow*>(Form.data());
  if (!main) return nullptr;
  return qobject_cast<QMenuBar*>(main->menuWidget());
}

bool TkSkinProvider::Showing() const {
  return Form && Form->isVisible();
}

// ---- what the satellites ask ----

int TkSkinProvider::OwnerCaptionHeight(bool useExt) const {
  return CaptionHeightOf(*this, useExt);
}

int TkSkinProvider::OwnerMenuLineHeight() const {
  return MenuLineHeight(*this);
}

ws::Rect TkSkinProvider::OwnerTitleIconRect() const {
  return IconRect(*this);
}

TitleBtnData* TkSkinProvider::OwnerButton(int hitCode) {
  return ButtonByCode(*this, hitCode);
}

void TkSkinProvider::OwnerSetHotButton(int code) {
  SetHotButton(*this, code, true);
}

void TkSkinProvider::OwnerPaintFrame() {
  PaintFormFrame(*this);
}

ws::Rect TkSkinProvider::OwnerClientRectInFrame() const {
  if (!Form) return {};
  // NonClientInsets takes a non-const provider.
  auto& self = const_cast<TkSkinProvider&>(*this);
  const ws::Rect in = NonClientInsets(self);
  const QPoint o = WindowOffsetInCache(*this);
  // The client rectangle in cache coordinates: the window offset plus the non-client insets.
  return {o.x() + in.left, o.y() + in.top, o.x() + Form->width() - in.right,
          o.y() + Form->height() - in.bottom};
}

bool TkSkinProvider::OwnerGripCandidate(QPoint) const {
  return GripVisible(*this);
}

QPoint TkSkinProvider::OwnerGripPos() const {
  const TkSkinManager* m = ProviderManager();
  if (!m) return {};
  return GripPos(*this, m->GetMaskIndex(m->ConstData.IndexGlobalInfo, QStringLiteral("GLOBALINFO"),
                                        QStringLiteral("GRIPIMAGE")));
}

bool TkSkinProvider::OwnerRubberBandRunning() const {
  return ResizeMode == TkResizeMode::rmBorder && RubberBand().Active;
}

void TkSkinProvider::OwnerStopRubberBand() {
  StopRubberBand(*this);
}

bool TkSkinProvider::OwnerBorderless() const {
  // An MDI child counts as bordered even with bsNone.
  return borderStyle_ == TFormBorderStyle::bsNone && !IsMdiChild();
}

}  // namespace kelmo::skinwnd
