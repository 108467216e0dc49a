/*
 * Runs the skin manager component. A skin is read from an options folder, a packed file or a
 * stored skin into fresh tables by Build, which swaps them into Manager; the application's forms
 * then hear scNewSkin, scRemoveSkin and repaint broadcasts. Setters such as SetSkinName,
 * SetHueOffset, SetSaturation and SetCommonSections each end in a reload. The default manager also
 * routes application events into MainWindowHook and installs the thread hook for standard dialogs.
 * AutoSkinProcs holds shared optional callbacks for the hook and menu code, and each one is tested
 * before it is called.
 */
#include "skin/skin_manager.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>

#include "skin/built_in_images.h"
#include "skin/control_utils.h"
#include "skin/glow.h"
#include "skin/png_graphic.h"
#include "skin/skin_colors.h"
#include "skin/skin_images_loading.h"
#include "skin/skin_loading.h"
#include "skin/skin_messages.h"
#include "skin/skin_startup.h"
#include "skin/skin_state.h"
#include "skin/skin_utils.h"
#include "skin/system_helpers.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {

// A message queued for the application's window.
class ApplicationMessageEvent : public QEvent {
 public:
  // Carries its own copy of the message to AppHookFilter.
  explicit ApplicationMessageEvent(const ws::Msg& msg) : QEvent(Type()), Message(msg) {}
  static QEvent::Type Type() {
    // Registered on first use only, so every instance shares one event type.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
  }
  ws::Msg Message;
};

// The application's messages the main-window hook hears: a theme change,
// the application becoming active, and the messages queued for the
// application's window.
class AppHookFilter : public QObject {
 public:
  explicit AppHookFilter(TkSkinManagerComponent& owner) : owner_(owner) {}
  // Three events become messages: a theme change, activation of qApp, and a posted
  // ApplicationMessageEvent. Returning MainWindowHook's answer means true stops the event from
  // going on.
  bool eventFilter(QObject* watched, QEvent* event) override {
    ws::Msg msg;
    if (event->type() == QEvent::ThemeChange)
      msg.msg = ws::WM_THEMECHANGED;
    else if (event->type() == QEvent::ApplicationActivate && watched == qApp)
      msg.msg = kCmActivate;
    else if (event->type() == ApplicationMessageEvent::Type() && watched == qApp)
      msg = static_cast<ApplicationMessageEvent*>(event)->Message;
    else
      return false;
    return owner_.MainWindowHook(msg);
  }
  static constexpr unsigned kCmActivate = ws::CM_BASE;

 private:
  TkSkinManagerComponent& owner_;
};

// The window under the centre of the first item of the item's menu (the
// shown menu holding the item), as the menu's rectangles give it.
ws::HWND MenuWindowOfItem(QAction* item) {
  // Only the first visible menu with items and a non-empty first-item rectangle is used. Without
  // one, 0 comes back.
  for (QObject* o : item->associatedObjects()) {
    auto* menu = qobject_cast<QMenu*>(o);
    if (!menu || !menu->isVisible() || menu->actions().isEmpty()) continue;
    const QRect r = menu->actionGeometry(menu->actions().first());
    if (r.isEmpty()) continue;
    const QPoint centre =
        menu->mapToGlobal(QPoint(r.left() + r.width() / 2, r.top() + r.height() / 2));
    QWidget* under = QApplication::widgetAt(centre);
    return under ? ws::HandleOf(under->window()) : 0;
  }
  return 0;
}

// FreePackedData runs after a successful read. Pack errors are rethrown with what in front, and a
// package without options text raises ESkinOptionsError, so OptionsOf can rely on OptionsData.
std::unique_ptr<TkaSkinConvertor> Unpack(const std::vector<std::uint8_t>& bytes,
                                         const QString& what) {
  auto convertor = std::make_unique<TkaSkinConvertor>();
  convertor->SetOwnedPackedData(std::make_unique<zip::TMemoryStream>(bytes));
  try {
    convertor->ReadPackedData();
  } catch (const ESkinPackError& e) {
    throw ESkinPackError(what.toStdString() + ": " + e.what());
  }
  convertor->FreePackedData();
  if (!convertor->OptionsData)
    throw ESkinOptionsError(("The packed skin holds no options text: " + what).toStdString());
  return convertor;
}

// Precondition: OptionsData is set, as Unpack ensures before returning.
SkinOptionsIni OptionsOf(const TkaSkinConvertor& convertor) {
  return SkinOptionsIni::FromBytes(convertor.OptionsData->Data());
}

}  // namespace

// A function-local static, built on the first call and shared by every manager. Its members are
// optional, and each is tested before it is called.
TkAutoSkinProcs& AutoSkinProcs() {
  static TkAutoSkinProcs procs;
  return procs;
}

// Returns false when there is no application object. Otherwise the posted event reaches
// AppHookFilter through qApp, and Qt's queue owns it from then on.
bool PostApplicationMessage(unsigned msg, ws::WPARAM wParam, ws::LPARAM lParam) {
  if (!qApp) return false;
  QCoreApplication::postEvent(qApp, new ApplicationMessageEvent(ws::Msg{msg, wParam, lParam, 0}));
  return true;
}

TkSkinManagerComponent::TkSkinManagerComponent() {
  Manager.Component = this;
  // The first manager is the default one and hooks the application.
  if (TkSkinManager::Default() == &Manager && qApp) {
    appFilter_ = std::make_unique<AppHookFilter>(*this);
    qApp->installEventFilter(appFilter_.get());
  }
  UpdateThirdPartyLists(ThirdParty, ThirdLists, false);
}

TkSkinManagerComponent::~TkSkinManagerComponent() {
  // Links that name this manager drop it when they hear the removal, so
  // none keeps a pointer to it; an inactive manager announces it too.
  Manager.Destroying = true;
  // For an active manager SetActive(false) sends the removal itself. An inactive one broadcasts it
  // here.
  if (Active())
    SetActive(false);
  else
    BroadcastToAppForms(SkinMessage(scRemoveSkin, ws::LPARAM(&Manager)));
  extendedBorders_ = false;
  RemoveAutoSkinHook();
  // The hook goes with the manager that installed it, default or not.
  if (appFilter_ && qApp) qApp->removeEventFilter(appFilter_.get());
  appFilter_.reset();
  // The default pointer is cleared so no code keeps reaching this manager after it is gone.
  if (IsDefault()) TkSkinManager::SetDefault(nullptr);
}

void TkSkinManagerComponent::Loaded() {
  // loading_ is cleared first, because SendNewSkin and the redraw locking skip their work while it
  // is set.
  loading_ = false;
  // The field only: nothing is loaded from the folder here.
  if (skinDirectory_.isEmpty()) skinDirectory_ = kDefaultSkinDirectory;
  if (MenuSupport.IcoLineSkin.isEmpty()) MenuSupport.IcoLineSkin = kDefaultIcoLineSkin;
  UpdateThirdPartyLists(ThirdParty, ThirdLists, false);
  if (Active() && !skinName_.isEmpty()) SendNewSkin(false);
}

QString TkSkinManagerComponent::GetFullSkinDirectory() const {
  // A skinDirectory_ of "Skins" with exe folder "C:\App\" gives "C:\App\Skins", which then becomes
  // "C:/App/Skins/".
  QString dir = skin::GetFullSkinDirectory(skinDirectory_, ExeFolderPath());
  dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QStringList TkSkinManagerComponent::GetSkinNames(int kind, QString* first) const {
  QStringList internal;
  // The stored skins' names come first in the list.
  for (const TkStoredSkin& s : InternalSkins.Items) internal << s.Name;
  return skin::GetSkinNames(GetFullSkinDirectory(), kind, internal, first);
}

void TkSkinManagerComponent::Build(const TkSkinSource& source) {
  TkSkinTables fresh;
  TkSkinData data = Manager.SkinData;
  data.SkinFolder = source.SkinFolder;
  // Masks and patterns go into fresh, not Manager. A throw here or in the reads below leaves the
  // manager's tables as they were.
  LoadAllMasks(fresh, &Manager, source, commonSections_);
  LoadAllPatterns(fresh, &Manager, source, commonSections_);
  // A source with neither Ini nor Internal leaves gd empty before the merge.
  if (source.Ini)
    fresh.gd = ReadGeneralData(*source.Ini, data, Notify, false);
  else if (source.Internal)
    fresh.gd = ReadStoredGeneralData(*source.Internal, data, Notify, false);
  MergeCommonSections(fresh.gd, commonSections_);
  // Everything was read: the new skin replaces the old one whole.
  data.SkinActive = Manager.SkinData.SkinActive;
  // Assigning through the TkSkinTables base replaces only the table part of Manager.
  static_cast<TkSkinTables&>(Manager) = std::move(fresh);
  Menus.SetSkinBorderWidth(-1);
  Manager.SkinData = std::move(data);
  // Hue and saturation are applied to the tables just installed.
  ChangeHue(Manager, hueOffset_);
  ChangeSaturation(Manager, saturation_);
  Manager.UpdateSectionImages();
  Manager.UpdateConstData();
  // UpdateShadowImages reads ConstData.ExBorder, so it must follow UpdateConstData.
  UpdateShadowImages();
}

bool TkSkinManagerComponent::LoadSkin() {
  if (!Active()) return false;
  const QString dir = GetFullSkinDirectory();
  const QString options = SkinOptionsFile(dir, skinName_);
  // A folder skin needs a regular Options.dat that is not a symbolic link. Otherwise the stored
  // skins are tried.
  if (QFileInfo(options).isFile() && !QFileInfo(options).isSymLink()) {
    FromPackage = false;
    const SkinOptionsIni ini = SkinOptionsIni::FromFile(options);
    TkSkinSource source;
    source.Ini = &ini;
    source.SkinFolder = SkinFolderOf(dir, skinName_);
    Build(source);
    return true;
  }
  int index = InternalSkins.IndexOf(skinName_);
  // An unknown name falls back to the first stored skin, and skinName_ is changed to that skin's
  // name.
  if (index < 0 && !InternalSkins.Items.empty()) {
    index = 0;
    skinName_ = InternalSkins.Items.front().Name;
  }
  if (index < 0) {
    // With no stored skins the manager turns itself inactive. SetSkinName checks Active()
    // afterwards and sends the removal.
    Manager.Active = false;
    return false;
  }
  const TkStoredSkin& stored = InternalSkins.Items[std::size_t(index)];
  TkSkinSource source;
  if (!stored.Data.empty()) {
    FromPackage = true;
    // ini and convertor are locals whose addresses go into source. Build finishes while both are
    // still alive.
    const auto convertor =
        Unpack(stored.Data, QStringLiteral("stored skin \"%1\"").arg(stored.Name));
    const SkinOptionsIni ini = OptionsOf(*convertor);
    source.Ini = &ini;
    source.Packed = convertor.get();
    Build(source);
  } else {
    FromPackage = false;
    // A stored skin without packed bytes is read from its collections instead.
    source.Internal = &stored;
    Build(source);
  }
  return true;
}

bool TkSkinManagerComponent::LoadPackedSkin() {
  if (!Active()) return false;
  const QString dir = GetFullSkinDirectory();
  const QString file = PackedSkinFile(dir, skinName_);
  // This function does not test whether the file exists; SetSkinName and Reload call it only after
  // that test.
  const QByteArray bytes = ReadSkinFile(file, kMaxPackTotalSize);
  const auto convertor = Unpack(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), file);
  const SkinOptionsIni ini = OptionsOf(*convertor);
  TkSkinSource source;
  source.Ini = &ini;
  source.Packed = convertor.get();
  source.SkinFolder = dir;
  Build(source);
  return true;
}

void TkSkinManagerComponent::SetActive(bool value) {
  // Activation loads and broadcasts through SetSkinName. Deactivation sends the removal unless the
  // component is still loading.
  if (value == Manager.Active) return;
  Manager.Active = value;
  if (value) {
    SetSkinName(skinName_);
    return;
  }
  if (!loading_) SendRemoveSkin();
  Manager.UpdateConstData();
}

void TkSkinManagerComponent::SetSkinName(const QString& value) {
  // The name is stored even while inactive, so a later activation loads it.
  skinName_ = value;
  if (!Active()) return;
  if (OnBeforeChange) OnBeforeChange(this);
  Manager.SkinData.SkinActive = false;
  // The same absolute directory serves the package test and both loads.
  FromPackage = QFileInfo(PackedSkinFile(GetFullSkinDirectory(), value)).isFile();
  try {
    if (FromPackage)
      LoadPackedSkin();
    else
      LoadSkin();
  } catch (...) {
    // The old tables stay whole until a load succeeds; the links are told
    // that no skin is in force.
    SendRemoveSkin();
    throw;
  }
  // Checked again because LoadSkin may have made the manager inactive when no skin was found.
  if (Active())
    SendNewSkin(true);
  else
    SendRemoveSkin();
  if (OnAfterChange) OnAfterChange(this);
}

void TkSkinManagerComponent::Reload() {
  // Only a skin in force is reloaded. Otherwise a changed hue, saturation or border setting
  // applies at the next load.
  if (!Manager.SkinData.SkinActive) return;
  FromPackage = QFileInfo(PackedSkinFile(GetFullSkinDirectory(), skinName_)).isFile();
  if (FromPackage)
    LoadPackedSkin();
  else
    LoadSkin();
  if (!loading_) RepaintForms();
}

void TkSkinManagerComponent::SetHueOffset(int value) {
  if (value == hueOffset_) return;
  hueOffset_ = value;
  Reload();
}

void TkSkinManagerComponent::SetSaturation(int value) {
  if (value == saturation_) return;
  saturation_ = value;
  Reload();
}

void TkSkinManagerComponent::SetExtendedBorders(bool value) {
  if (value == extendedBorders_) return;
  extendedBorders_ = value;
  if (Manager.SkinData.SkinActive) UpdateShadowImages();
  Reload();
}

void TkSkinManagerComponent::SetCommonSections(const QStringList& value) {
  commonSections_.clear();
  for (QString line : value) {
    // Non-empty lines that are not ";" comments lose every space, so "COLOR = 255" becomes
    // "COLOR=255". Comment lines are kept as written.
    if (!line.isEmpty() && !line.startsWith(QLatin1Char(';'))) line.remove(QLatin1Char(' '));
    commonSections_ << line;
  }
  // Reloads through SetSkinName, so OnBeforeChange and OnAfterChange both fire.
  SetSkinName(skinName_);
}

void TkSkinManagerComponent::SetSkinDirectory(const QString& value) {
  if (value == skinDirectory_) return;
  skinDirectory_ = value;
  // Only SkinFolder changes here; no skin is reloaded.
  Manager.SkinData.SkinFolder = GetFullSkinDirectory();
}

void TkSkinManagerComponent::SetSkinnedPopups(bool value) {
  if (value == skinnedPopups_) return;
  skinnedPopups_ = value;
  if (value && IsDefault())
    if (const auto& sync = AutoSkinProcs().SyncMenus) sync(Menus);
}

void TkSkinManagerComponent::SetIsDefault(bool value) {
  // The manager becomes the default and broadcasts its state in every case except value false
  // while a default already exists. That includes value false when no default exists.
  if (!value && TkSkinManager::Default()) return;
  TkSkinManager::SetDefault(&Manager);
  if (Active()) {
    SendNewSkin(true);
    RepaintForms();
  } else {
    SendRemoveSkin();
  }
}

QString TkSkinManagerComponent::SkinInfo() const {
  // QString::number writes "." whatever the locale.
  return Manager.SkinData.SkinActive ? QString::number(Manager.SkinData.SkinVersion)
                                     : QStringLiteral("N/A");
}

void TkSkinManagerComponent::SendNewSkin(bool repaint) {
  // SkinActive is false and the changing flag is set while the forms hear scNewSkin. SkinActive
  // turns true only after all of them have heard it.
  if (loading_) return;
  ClearGlows();
  const bool animate = IsDefault() && AnimEffects.SkinChanging.Active;
  if (repaint) LockFormsRedraw(&Manager, animate);
  Manager.SkinData.SkinActive = false;
  SetSkinIsChanging(true);
  Manager.UpdateConstData();
  BroadcastToAppForms(SkinMessage(scNewSkin, ws::LPARAM(&Manager)));
  SetSkinIsChanging(false);
  Manager.SkinData.SkinActive = true;
  // The dialog hook is installed only by the default manager.
  if (IsDefault() && !HookInstalled()) InstallAutoSkinHook();
  if (repaint) RepaintForms();
}

void TkSkinManagerComponent::SendRemoveSkin() {
  SetSkinRemoving(true);
  ClearGlows();
  RemoveAutoSkinHook();
  Manager.SkinData.SkinActive = false;
  BroadcastToAppForms(SkinMessage(scRemoveSkin, ws::LPARAM(&Manager)));
  // The tables are freed only after the broadcast, so the links hear the removal before the data
  // goes.
  Manager.FreeTables();
  SetSkinRemoving(false);
}

void TkSkinManagerComponent::RepaintForms() {
  const ws::LPARAM self = ws::LPARAM(&Manager);
  // The order is: prepare, lock redraw, repaint, then unlock. The locking is skipped while
  // loading.
  BroadcastToAppForms(SkinMessage(scPrepareUpdate, self));
  const bool animate = IsDefault() && AnimEffects.SkinChanging.Active;
  if (!loading_) LockFormsRedraw(&Manager, animate);
  BroadcastToAppForms(SkinMessage(scRepaint, self));
  if (!loading_) UnlockFormsRedraw(&Manager, true, animate, AnimEffects.SkinChanging.Time);
  // The dialogs the hook skinned are redrawn whole, frame and children.
  if (const auto& dialogs = AutoSkinProcs().VisibleDialogs)
    for (ws::HWND dialog : dialogs()) RedrawWindowWhole(dialog);
}

void TkSkinManagerComponent::SetActiveControl(ws::HWND window) {
  if (window == activeControl_) return;
  const ws::HWND previous = activeControl_;
  activeControl_ = window;
  // The old control gets leave before the new one gets enter.
  if (previous) SendSkinCommand(previous, scMouseLeave, ws::LPARAM(&Manager));
  if (window) SendSkinCommand(window, scMouseEnter, ws::LPARAM(&Manager));
}

bool TkSkinManagerComponent::MainWindowHook(ws::Msg& msg) {
  // Returning true stops the message. Nothing is stopped while skinned popups are off.
  if (!skinnedPopups_) return false;
  if (msg.msg == ws::WM_THEMECHANGED)
    // The platform's theme would undo the skin's look: while a skin is in
    // force the application does not see the change.
    return Manager.SkinData.SkinActive;
  if (msg.msg == AppHookFilter::kCmActivate) {
    // The forms are told in reverse order of ApplicationForms. Activation then falls through to
    // false, so it is not stopped.
    const auto forms = ApplicationForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
      if (*it) SendSkinCommand(ws::HandleOf(*it), scFormActivated, 0);
  }
  const auto& setRegion = AutoSkinProcs().SetMenuRegion;
  if (msg.msg == SM_MENUFINDWND) {
    // lParam carries the menu item. A null item is still consumed.
    auto* item = reinterpret_cast<QAction*>(msg.lParam);
    if (!item) return true;
    const ws::HWND window = MenuWindowOfItem(item);
    if (window && setRegion) setRegion(Menus, item, window);
    return true;
  }
  if (msg.msg == SM_MENUSETRGN) {
    if (msg.lParam && setRegion) setRegion(Menus, nullptr, ws::HWND(msg.lParam));
    return true;
  }
  return false;
}

void TkSkinManagerComponent::InstallAutoSkinHook() {
  if (!IsDefault() || HookInstalled()) return;
  // The thread hook through which standard dialogs are skinned as they
  // appear; it passes every notice on.
  autoSkinHook_ = ws::SetWindowsHookEx(ws::WH_CBT, [this](int code, ws::WPARAM w, ws::LPARAM l) {
    // The next hook in the chain runs before the notice, and its answer is returned unchanged.
    const ws::LRESULT answer = ws::CallNextHookEx(autoSkinHook_, code, w, l);
    if (const auto& notice = AutoSkinProcs().Notice) notice(code, w);
    return answer;
  });
  if (const auto& installed = AutoSkinProcs().Installed) installed();
}

void TkSkinManagerComponent::RemoveAutoSkinHook() {
  if (!HookInstalled()) return;
  ws::UnhookWindowsHookEx(autoSkinHook_);
  autoSkinHook_ = 0;
  if (const auto& removed = AutoSkinProcs().Removed) removed();
}

void TkSkinManagerComponent::UpdateShadowImages() {
  // The margins become zero when the manager is inactive or extended borders are off; the images
  // keep their previous contents.
  if (!Active() || !extendedBorders_) {
    ShadowMargins = {};
    return;
  }
  ShadowActive = ShadowInactive = QImage();
  const int e = Manager.ConstData.ExBorder;
  if (Manager.IsValidImgIndex(e)) {
    const TkMaskData& m = Manager.ma[std::size_t(e)];
    const int f = Manager.SkinData.FormOffsetEx;
    // In mode 0 each margin is the mask's border less FormOffsetEx: WL 12 with an offset of 8
    // gives 4. The other modes use the offset on every side.
    ShadowMargins = Manager.SkinData.BorderModeEx == 0
                        ? ws::Rect{m.WL - f, m.WT - f, m.WR - f, m.WB - f}
                        : ws::Rect{f, f, f, f};
    if (m.Bmp) {
      const int w = MaskImageWidth(m), h = MaskImageHeight(m);
      const QImage source = m.Bmp->convertToFormat(QImage::Format_ARGB32);
      ShadowInactive = source.copy(0, 0, w, h);
      // A single-image mask serves both states. Otherwise the active frame sits w pixels to the
      // right of the inactive one.
      ShadowActive = m.ImageCount == 1 ? ShadowInactive : source.copy(w, 0, w, h);
    }
  } else if (!ShadowImageActive().isNull() && !ShadowImageInactive().isNull()) {
    // A skin without a shadow of its own gets the program's built-in one.
    const auto [l, t, r, b] = kBuiltInShadowMargins;
    // Each side grows by one pixel while composition is enabled.
    const int grow = CompositionEnabled() ? 1 : 0;
    ShadowMargins = {l + grow, t + grow, r + grow, b + grow};
    ShadowActive = ShadowImageActive().convertToFormat(QImage::Format_ARGB32);
    ShadowInactive = ShadowImageInactive().convertToFormat(QImage::Format_ARGB32);
  }
  // Both images pass through here whichever branch set them.
  ClearWhiteTransparentPixels(ShadowActive);
  ClearWhiteTransparentPixels(ShadowInactive);
}

}  // namespace kelmo::skin
