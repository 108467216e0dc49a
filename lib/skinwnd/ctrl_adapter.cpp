/*
 * Finds controls whose class names appear in the skin component's third-party lists and hooks a
 * skinning wrapper to each, or a speed-button handler to graphic controls. AddAllItems walks a
 * form's owned widgets and then its direct children; ScanOne passes each supported one to
 * AddNewItem, which lets the provider's OnSkinItem veto it or change its section, finds or appends
 * its item and sets the section. The item's DoHook then picks the wrapper from kChoices by the
 * index of the list that names the class. Items left without a wrapper or handler, or whose
 * wrapper has been released, are dropped by CleanItems. The shared unit state's AdapterScanning
 * and AdapterRemovingAll flags keep a scan or a removal from being started again from inside
 * itself.
 */
#include "skinwnd/ctrl_adapter.h"

#include <QLabel>
#include <array>

#include "skin/skin_link.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skinwnd/button_wnd.h"
#include "skinwnd/combo_box_wnd.h"
#include "skinwnd/edit_wnd.h"
#include "skinwnd/form_traits.h"
#include "skinwnd/grid_wnd.h"
#include "skinwnd/list_view_wnd.h"
#include "skinwnd/panel_wnd.h"
#include "skinwnd/provider_face.h"
#include "skinwnd/speed_button.h"
#include "skinwnd/status_bar_wnd.h"
#include "skinwnd/tab_wnd.h"
#include "skinwnd/tool_bar_wnd.h"
#include "skinwnd/virtual_tree_wnd.h"

namespace kelmo::skinwnd {

namespace ws = kelmo::winshim;
using namespace kelmo::skin;

namespace {

using WrapperFactory = std::unique_ptr<TkaMainWnd> (*)(HWND, TkCommonData*, TkSkinManager*,
                                                       const QString&);

// Fits MakeWrapper to the factory signature, asking each new wrapper to repaint.
template <typename T>
std::unique_ptr<TkaMainWnd> Make(HWND wnd, TkCommonData* link, TkSkinManager* manager,
                                 const QString& section) {
  return MakeWrapper<T>(wnd, link, manager, section, true);
}

// By class list: the wrapper, the link's section (null: kept) and the
// section the wrapper is given.
struct WrapperChoice {
  WrapperFactory make;
  const char* linkSection;
  const char* wrapperSection;
};
// Indexed by the position of the class list in the component's ThirdLists, so the entries must
// stay in that order; index 17, the last, has no factory.
const std::array<WrapperChoice, kThirdPartyCount> kChoices = {{
    {&Make<TkaEditWnd>, nullptr, "EDIT"},
    {&Make<TkaBtnWnd>, "BUTTON", "BUTTON"},
    {&Make<TkaBitBtnWnd>, "BUTTON", "BUTTON"},
    {&Make<TkaCheckBoxWnd>, "CHECKBOX", ""},
    {&Make<TkaComboBoxWnd>, nullptr, "EDIT"},
    {&Make<TkaGridWnd>, nullptr, "EDIT"},
    {&Make<TkaGroupBoxWnd>, "GROUPBOX", ""},
    {&Make<TkaListViewWnd>, nullptr, "EDIT"},
    {&Make<TkaPanelWnd>, "PANEL", "PANEL"},
    {&Make<TkaTreeViewWnd>, nullptr, "EDIT"},
    {&Make<TkaWWComboBoxWnd>, nullptr, "EDIT"},
    {&Make<TkaGridEhWnd>, nullptr, "EDIT"},
    {&Make<TkaVirtualTreeViewWnd>, nullptr, "EDIT"},
    {&Make<TkaPageControlWnd>, "PAGECONTROL", "PAGECONTROL"},
    {&Make<TkaTabControlWnd>, "PAGECONTROL", "PAGECONTROL"},
    {&Make<TkaToolBarVCLWnd>, "TOOLBAR", "TOOLBAR"},
    {&Make<TkaStatusBarWnd>, "STATUSBAR", "STATUSBAR"},
    {nullptr, nullptr, nullptr},  // speed buttons: no wrapper
}};
// The index of the null entry above; DoHook skips it, because speed buttons are hooked through
// AddGraphItem.
constexpr int kSpeedButtonList = 17;

bool Released(const TkaMainWnd* wrapper) {
  // A null wrapper does not count as released.
  return wrapper && wrapper->Released;
}

void SetLinkSection(TkCommonData& link, const QString& section) {
  // The section is stored upper-cased, and the indexes are recomputed so they match it.
  link.SkinSection = section.toUpper();
  link.UpdateIndexes();
}

TkSkinManagerComponent* ComponentOf(TkSkinManager* manager) {
  return manager ? manager->Component : nullptr;
}

// Makes a label transparent and gives it the global font colour.
void SkinLabel(QLabel* label) {
  // Without its own background fill the label shows its parent's painting.
  label->setAutoFillBackground(false);
  TkSkinManager* manager = TkSkinManager::Default();
  const TColor c = manager ? manager->GetGlobalFontColor() : kTransparentKey;
  SetSkinnedColor(label, QPalette::WindowText,
                  QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
}

// The item's link belongs to the control it skins (with a cache and the
// adapter's kind); a link of another owner passes on its section and
// manager.
void LinkFor(std::unique_ptr<TkCommonData>& link, QWidget* control) {
  // A link the control already owns is kept as it is.
  if (link && link->Owner() == control) return;
  auto own = std::make_unique<TkCommonData>(control, true);
  own->CtrlSkinState = kKindAdapterItem;
  if (link) {
    own->SkinSection = link->SkinSection;
    own->SkinManager = link->SkinManager;
  }
  // Replacing the pointer destroys the foreign link, after its section and manager were copied.
  link = std::move(own);
}

// The item of the control, appended when there is none; whether it is new.
template <typename Item>
std::pair<Item*, bool> ItemOf(std::vector<std::unique_ptr<Item>>& items, TkaCtrlAdapter* adapter,
                              QWidget* control) {
  // A linear search by control; a new item gets the adapter's link for that control at once.
  for (const auto& it : items)
    if (it->Ctrl == control) return {it.get(), false};
  items.push_back(std::make_unique<Item>(adapter));
  Item* item = items.back().get();
  item->Ctrl = control;
  LinkFor(item->SkinData, control);
  return {item, true};
}

}  // namespace

AdapterUnitState& AdapterState() {
  // One state for the whole unit, made on first use.
  static AdapterUnitState state;
  return state;
}

bool AnswersSkinned(QWidget* control) {
  // A control answering scIsSkinned with 1 is already skinned by something else and is left alone.
  return control && AskControl(control, scIsSkinned) == 1;
}

TkaAdapterItem::TkaAdapterItem(TkaCtrlAdapter* adapter) : Adapter(adapter) {}

TkaAdapterItem::~TkaAdapterItem() {
  // The wrapper goes first: it was given a pointer to this link when it was made.
  ScrollWnd.reset();
  SkinData.reset();
}

void TkaAdapterItem::DoHook(QWidget* control) {
  if (!control || TagOf(control) == kTagNeverSkin) return;
  // A control with a parent that already answers as skinned keeps its own skinning.
  if (control->parentWidget() && AnswersSkinned(control)) return;
  Ctrl = control;
  LinkFor(SkinData, control);
  // A control with no parent gets a link but no wrapper.
  if (!control->parentWidget()) return;
  TkSkinManager* manager = SkinData->GetSkinManager();
  TkSkinManagerComponent* component = ComponentOf(manager);
  if (!component) return;
  const QString name = ComponentClassName(control);
  for (int list = 0; list < kThirdPartyCount; ++list) {
    // Matching is case-sensitive, and the first list naming the class decides.
    if (!component->ThirdLists[std::size_t(list)].contains(name, Qt::CaseSensitive)) continue;
    if (list == kSpeedButtonList) continue;
    const WrapperChoice& choice = kChoices[std::size_t(list)];
    // Only the choices that name a link section overwrite the section set earlier.
    if (choice.linkSection) SetLinkSection(*SkinData, QString::fromLatin1(choice.linkSection));
    ScrollWnd = choice.make(ws::HandleOf(control), SkinData.get(), manager,
                            QString::fromLatin1(choice.wrapperSection));
    return;
  }
}

TkaGraphItem::TkaGraphItem(TkaCtrlAdapter* adapter) : Adapter(adapter) {}

TkaGraphItem::~TkaGraphItem() {
  // The handler holds a pointer to this link, so it goes first.
  Handler.reset();
  SkinData.reset();
}

void TkaGraphItem::DoHook(QWidget* control) {
  if (!control || TagOf(control) == kTagNeverSkin) return;
  Ctrl = control;
  LinkFor(SkinData, control);
  Handler = std::make_unique<TkaSpeedButtonHandler>(control, SkinData->SkinSection,
                                                    SkinData->GetSkinManager(), SkinData.get());
}

TkaCtrlAdapter::TkaCtrlAdapter(TkProviderFace& provider) : Provider(provider) {}

TkaCtrlAdapter::~TkaCtrlAdapter() {
  // Dead items are dropped before the rest are removed.
  CleanItems();
  RemoveAllItems();
}

TkSkinManager* TkaCtrlAdapter::LinkManager() const {
  TkCommonData* link = Provider.ProviderLink();
  return link ? link->GetSkinManager() : nullptr;
}

bool TkaCtrlAdapter::Offer(QWidget* control, QString& section) {
  // Accepted unless the provider's callback says otherwise; the callback may also rewrite section.
  bool canBeAdded = true;
  if (Provider.OnSkinItem) Provider.OnSkinItem(control, canBeAdded, section);
  return canBeAdded;
}

bool TkaCtrlAdapter::IsSupported(QWidget* control) {
  if (!control || TagOf(control) == kTagNeverSkin) return false;
  // Among graphic controls only labels are supported, and they only need the provider's consent.
  if (skin::IsGraphicControl(control)) {
    if (!qobject_cast<QLabel*>(control)) return false;
    QString section;
    return Offer(control, section);
  }
  if (AnswersSkinned(control)) return false;
  TkSkinManagerComponent* component = ComponentOf(LinkManager());
  if (!component) return false;
  const QString name = ComponentClassName(control);
  // Any list naming the class is enough, including the speed-button list.
  for (const QStringList& list : component->ThirdLists)
    if (list.contains(name, Qt::CaseSensitive)) return true;
  return false;
}

TkaAdapterItem* TkaCtrlAdapter::GetItem(int index) const {
  // Null for any index outside the items.
  return index >= 0 && index < Count() ? Items[std::size_t(index)].get() : nullptr;
}

void TkaCtrlAdapter::ScanOne(QWidget* component, bool ownedPass) {
  if (IsSupported(component)) {
    // A supported control that is not graphic becomes an item with the EDIT section; a label is
    // only recoloured. In the owned pass a label tagged 98 is left alone.
    if (!skin::IsGraphicControl(component))
      AddNewItem(component, QStringLiteral("EDIT"));
    else if (auto* label = qobject_cast<QLabel*>(component);
             label && (!ownedPass || TagOf(label) != 98))
      SkinLabel(label);
  }
  if (!skin::IsGraphicControl(component) && component->parentWidget()) {
    // The descent may scan; once back, the outer scan is guarded again (a
    // scan started from inside it would otherwise run, and could recurse
    // without end).
    AdapterState().AdapterScanning = false;
    AddAllItems(component);
    AdapterState().AdapterScanning = true;
  }
}

void TkaCtrlAdapter::AddAllItems(QWidget* control) {
  AdapterUnitState& state = AdapterState();
  if (state.AdapterScanning) return;
  TkSkinManagerComponent* component = ComponentOf(LinkManager());
  if (!component || !(component->SkinningRules & srThirdParty)) return;
  state.AdapterScanning = true;
  // With no control given, the provider's form is scanned.
  if (!control) control = Provider.ProviderForm();
  // Dead items go before the scan, so a released wrapper is found again and replaced below.
  CleanItems();
  if (control) {
    // A form owns every control designed on it; a control owns none.
    if (control->isWindow() || control == Provider.ProviderForm()) {
      // Guarded pointers: a control deleted while an earlier one is handled is skipped.
      const QList<QPointer<QWidget>> owned = [&] {
        QList<QPointer<QWidget>> out;
        for (QWidget* w : control->findChildren<QWidget*>())
          if (!w->isWindow() && w->window() == control->window()) out.append(w);
        return out;
      }();
      for (const QPointer<QWidget>& w : owned)
        if (w) ScanOne(w, true);
    }
    // A direct child is met again in this pass; AddNewItem finds its item and only rehooks a
    // released wrapper.
    QList<QPointer<QWidget>> children;
    for (QObject* o : control->children())
      if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow())
        children.append(static_cast<QWidget*>(o));
    for (const QPointer<QWidget>& w : children)
      if (w) ScanOne(w, false);
  }
  // The guard is lifted only here, so a nested call made during the scan returns at once.
  state.AdapterScanning = false;
}

void TkaCtrlAdapter::AddNewItem(QWidget* control, const QString& sectionName) {
  if (!control || TagOf(control) == kTagNeverSkin || !control->parentWidget()) return;
  if (AnswersSkinned(control)) return;
  QString section = sectionName;
  if (!Offer(control, section)) return;
  const auto [item, isNew] = ItemOf(Items, this, control);
  // The section the offer returned, which the callback may have changed.
  SetLinkSection(*item->SkinData, section);
  if (!isNew) {
    // An existing item is hooked again only when its wrapper was released; otherwise it is kept
    // untouched.
    if (Released(item->ScrollWnd.get())) {
      item->ScrollWnd.reset();
      if (control->parentWidget()) item->DoHook(control);
    }
    return;
  }
  if (control->parentWidget()) item->DoHook(control);
  // ItemOf appended the new item last, so a hook that made no wrapper removes exactly that item.
  if (!item->ScrollWnd) Items.pop_back();
}

void TkaCtrlAdapter::AddGraphItem(QWidget* control) {
  if (!control || TagOf(control) == kTagNeverSkin || !control->parentWidget()) return;
  if (SkinCommandToControl(control, scIsSkinned, 0) == 1) return;
  QString section = QStringLiteral("SPEEDBUTTON");
  if (!Offer(control, section)) return;
  const auto [item, isNew] = ItemOf(GraphItems, this, control);
  // The flat speed buttons take the small section.
  const bool flat = control->property("flat").toBool();
  // The link's section follows the flat property, whatever section the offer returned.
  SetLinkSection(*item->SkinData,
                 flat ? QStringLiteral("SPEEDBUTTON_SMALL") : QStringLiteral("SPEEDBUTTON"));
  if (!isNew) {
    if (item->Handler && item->Handler->Released) {
      item->Handler.reset();
      item->DoHook(control);
    }
    return;
  }
  if (control->parentWidget()) item->DoHook(control);
  // As in AddNewItem, the new item is last and goes when no handler was made.
  if (!item->Handler) GraphItems.pop_back();
}

void TkaCtrlAdapter::RemoveItem(int index) {
  if (Count() == 0 || index < 0 || index >= Count()) return;
  // The item is destroyed before the last item is moved into its slot, so order is not kept:
  // removing index 0 from A, B, C leaves C, B.
  Items[std::size_t(index)].reset();
  Items[std::size_t(index)] = std::move(Items.back());
  Items.pop_back();
}

void TkaCtrlAdapter::CleanItems() {
  std::erase_if(Items, [](const std::unique_ptr<TkaAdapterItem>& item) {
    // Items with no wrapper, or whose wrapper was released, are destroyed.
    return !item->ScrollWnd || item->ScrollWnd->Released;
  });
  std::erase_if(GraphItems, [](const std::unique_ptr<TkaGraphItem>& item) {
    return !item->Handler || item->Handler->Released;
  });
}

void TkaCtrlAdapter::RemoveAllItems() {
  WrapperUnitState& state = WrapperState();
  if (state.AdapterRemovingAll) return;
  // Items are popped one at a time with the flag set, so a destruction that calls back here
  // returns at once.
  state.AdapterRemovingAll = true;
  while (!Items.empty()) Items.pop_back();
  while (!GraphItems.empty()) GraphItems.pop_back();
  state.AdapterRemovingAll = false;
}

void TkaCtrlAdapter::BroadcastMessage(winshim::Msg& message) {
  // A receiver may make or drop items: walk a snapshot of the controls.
  std::vector<QPointer<QWidget>> targets;
  // Only unreleased wrappers whose control still has a parent receive the message.
  for (const auto& item : Items)
    if (item->ScrollWnd && !item->ScrollWnd->Released && item->Ctrl && item->Ctrl->parentWidget())
      targets.emplace_back(item->Ctrl);
  for (const QPointer<QWidget>& control : targets)
    if (control)
      ws::SendMessage(ws::HandleOf(control), message.msg, message.wParam, message.lParam);
}

}  // namespace kelmo::skinwnd
