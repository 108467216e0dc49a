/*
 * Holds the process-wide state of a skin change: the changing, removing and animating flags, the
 * changed section's name, and the registry of forms that have a provider. It also holds the
 * helpers that walk the application's forms. LockFormsRedraw and UnlockFormsRedraw bracket a
 * change for one manager: they switch redraw off on each shown provider form of that manager, then
 * switch it back on with an optional animation and a frame refresh. BroadcastToAppForms gives a
 * message to the forms that are not skinned and then hands over to BroadcastToSkinnedForms, which
 * reaches the provider forms and the dialogs that the thread hook skinned.
 */
#include "skin/skin_state.h"

#include <QApplication>
#include <QMdiArea>
#include <algorithm>

#include "skin/control_utils.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {
// Providers are held by QPointer, so a destroyed form reads as null instead of leaving a dangling
// pointer.
struct GlobalState {
  bool skinIsChanging = false;
  bool skinRemoving = false;
  bool formAnimating = false;
  QString changedSectionName;
  std::vector<QPointer<QWidget>> providers;
};
GlobalState& State() {
  static GlobalState state;
  return state;
}

bool IsForm(const QWidget* w) {
  if (!w || !w->isWindow()) return false;
  const Qt::WindowType type = w->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
         type != Qt::Desktop;
}

// Every top-level form of the manager with a provider that is shown and
// not minimized.
template <typename Visit>
void ForProviderForms(TkSkinManager* manager, Visit&& visit) {
  // Works on a copy of the registry, so registering or unregistering during a visit does not
  // disturb the loop.
  const auto forms = ProviderList();
  for (const QPointer<QWidget>& form : forms) {
    if (!form || !IsForm(form) || !form->isVisible() || form->isMinimized()) continue;
    // The provider comes back as an integer answer to scGetProvider. A null answer, or a provider
    // of another manager, is skipped.
    auto* provider = reinterpret_cast<TkFormProviderHooks*>(
        SendSkinCommand(ws::HandleOf(form), scGetProvider, 0));
    if (provider && provider->ProviderManager() == manager) visit(form.data(), *provider);
  }
}

bool ApplicationMinimized() {
  // True only when at least one visible form exists and every visible form is minimized; with no
  // visible forms the result is false.
  bool any = false;
  for (const QPointer<QWidget>& f : ApplicationForms()) {
    if (!f || !f->isVisible()) continue;
    if (!f->isMinimized()) return false;
    any = true;
  }
  return any;
}

// The form, its controls and its MDI client window.
void SendToForm(QWidget* form, const ws::Msg& msg) {
  // Each receiver gets its own copy, because DispatchMessage takes the message by reference and
  // may change it.
  ws::Msg m = msg;
  ws::DispatchMessage(ws::HandleOf(form), m);
  QPointer<QWidget> guard(form);
  BroadcastToControls(form, msg);
  // If handling the message destroyed the form, the guard stops the code before it touches the
  // form's MDI area.
  if (!guard) return;
  // Only the first QMdiArea child that is found gets the message.
  if (auto* mdi = form->findChild<QMdiArea*>()) {
    m = msg;
    ws::DispatchMessage(ws::HandleOf(mdi), m);
  }
}

}  // namespace

bool SkinIsChanging() {
  return State().skinIsChanging;
}
void SetSkinIsChanging(bool value) {
  State().skinIsChanging = value;
}
bool SkinRemoving() {
  return State().skinRemoving;
}
void SetSkinRemoving(bool value) {
  State().skinRemoving = value;
}
bool FormAnimating() {
  return State().formAnimating;
}
void SetFormAnimating(bool value) {
  State().formAnimating = value;
}
const QString& ChangedSectionName() {
  return State().changedSectionName;
}

void RegisterProvider(QWidget* form) {
  State().providers.emplace_back(form);
}

void UnregisterProvider(QWidget* form) {
  auto& list = State().providers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] != form) continue;
    list[i] = list.back();
    list.back() = nullptr;
    if (!list.back()) list.pop_back();
  }
}

std::vector<QPointer<QWidget>>& ProviderList() {
  return State().providers;
}

void ReleaseSkinStateLists() {
  State().providers.clear();
  // Releases the list's memory as well as its entries.
  State().providers.shrink_to_fit();
  State().changedSectionName.clear();
}

std::vector<QPointer<QWidget>> ApplicationForms() {
  std::vector<std::pair<ws::HWND, QWidget*>> forms;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (IsForm(w)) forms.emplace_back(ws::HandleOf(w), w);
  // Sorting by handle value gives the same order on every call. BroadcastToAppForms walks this
  // order backwards.
  std::sort(forms.begin(), forms.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QPointer<QWidget>> out;
  for (const auto& f : forms) out.emplace_back(f.second);
  return out;
}

void LockFormsRedraw(TkSkinManager* manager, bool animate) {
  if (ApplicationMinimized()) return;
  // The process-wide animating flag is set only for the default manager and only when animate is
  // asked for.
  if (manager == TkSkinManager::Default() && animate) SetFormAnimating(true);
  ForProviderForms(manager, [](QWidget* form, TkFormProviderHooks& provider) {
    provider.InAnimation = true;
    // Redraw is switched off on each form, so the skin can change without the forms painting
    // halfway.
    ws::SendMessage(ws::HandleOf(form), ws::WM_SETREDRAW, 0);
  });
}

void UnlockFormsRedraw(TkSkinManager* manager, bool repaint, bool animate, int time) {
  if (ApplicationMinimized()) return;
  if (manager == TkSkinManager::Default()) SetFormAnimating(false);
  ForProviderForms(manager, [&](QWidget* form, TkFormProviderHooks& provider) {
    const ws::HWND h = ws::HandleOf(form);
    if (!repaint) {
      ws::SendMessage(h, ws::WM_SETREDRAW, 1);
      return;
    }
    // The animated show uses the time only when the provider draws the non-client area; otherwise
    // the time is 0.
    if (animate) AnimShowForm(form, provider.DrawNonClientArea() ? time : 0);
    ws::SendMessage(h, ws::WM_SETREDRAW, 1);
    provider.InAnimation = false;
    // The frame is refreshed before update() queues the client repaint.
    if (provider.DrawNonClientArea()) provider.RefreshFrame();
    form->update();
  });
}

void BroadcastToAppForms(ws::Msg msg) {
  const auto forms = ApplicationForms();
  for (auto it = forms.rbegin(); it != forms.rend(); ++it) {
    QWidget* form = *it;
    // Skinned forms are skipped here; the call to BroadcastToSkinnedForms at the end reaches the
    // provider forms.
    if (!form || AskWnd(ws::HandleOf(form), scIsSkinned)) continue;
    SendToForm(form, msg);
  }
  BroadcastToSkinnedForms(msg);
}

void BroadcastToSkinnedForms(ws::Msg msg) {
  // Works on a copy of the registry, so a change made while a message is handled does not disturb
  // the loop.
  const auto forms = ProviderList();
  for (const QPointer<QWidget>& form : forms)
    if (form && form->isWindow()) SendToForm(form, msg);
  // The dialogs the thread hook skinned: the shown ones, the window alone
  // (its wrapper carries the message to its controls).
  if (const auto& dialogs = AutoSkinProcs().VisibleDialogs)
    for (ws::HWND dialog : dialogs()) {
      // Each dialog gets a fresh copy of the message.
      ws::Msg m = msg;
      ws::DispatchMessage(dialog, m);
    }
}

}  // namespace kelmo::skin
