// Edit styles and the default edit style controller.
#include "lookandfeel/edit_style.h"

#include "lookandfeel/library_pictures.h"
#include "lookandfeel/screen_cursors.h"

namespace kelmo::le {
namespace {

// The one default controller, owned here from StartEditStyles to StopEditStyles.
std::unique_ptr<TleEditStyleController>& DefaultEdit() {
  static std::unique_ptr<TleEditStyleController> c;
  return c;
}

std::string LocalizeHook(std::string_view s) {
  return LocalizeString(s);
}

}  // namespace

TleEditStyle::TleEditStyle(TPersistent* owner, int state, TleContainerStyle* parent, bool direct)
    : TleContainerStyle(owner, state, parent, direct) {}

std::string TleEditStyle::StyleValueName(int index) const {
  static constexpr const char* kNames[] = {"ButtonStyle", "ButtonTransparency", "PopupBorderStyle",
                                           "GradientButtons"};
  // Indexes 10 to 13 are this class's values in kNames order; the rest go to the container style.
  if (index >= 10 && index < 14) return kNames[index - 10];
  return TleContainerStyle::StyleValueName(index);
}

bool TleEditStyle::IsStyleValueAssigned(int index) const {
  if (index >= 10 && index < 14) return Found(index) != nullptr;
  return TleContainerStyle::IsStyleValueAssigned(index);
}

// In direct mode a getter returns its own field only if assigned, otherwise the base default.
// Otherwise it takes the field of the style Found returns, then asks the edit parent, then falls
// back to the default.
#define KELMO_EDIT_GET(index, field, baseDefault, getter)          \
  if (DirectAccessMode()) return Own(index) ? field : baseDefault; \
  if (const TleEditStyle* s = Found(index)) return s->field;       \
  return EditParent() ? EditParent()->getter() : baseDefault;

TleEditButtonStyle TleEditStyle::ButtonStyle() const {
    KELMO_EDIT_GET(svButtonStyle, buttonStyle_, btsDefault, ButtonStyle)} TleEditButtonTransparency
    TleEditStyle::ButtonTransparency() const {KELMO_EDIT_GET(
        svButtonTransparency, buttonTransparency_, ebtNone,
        ButtonTransparency)} TleEditPopupBorderStyle TleEditStyle::PopupBorderStyle() const {
  KELMO_EDIT_GET(svPopupBorderStyle, popupBorderStyle_, epbsDefault, PopupBorderStyle)
}
bool TleEditStyle::GradientButtons() const {
  KELMO_EDIT_GET(svGradientButtons, gradientButtons_, false, GradientButtons)
}
#undef KELMO_EDIT_GET

// Skips only when the value is already its own and equal; otherwise it stores the value, marks it
// assigned and requests a style change.
void TleEditStyle::SetButtonStyle(TleEditButtonStyle v) {
  if (Own(svButtonStyle) && buttonStyle_ == v) return;
  buttonStyle_ = v;
  MarkAssigned(svButtonStyle);
  RequestStyleChange();
}
void TleEditStyle::SetButtonTransparency(TleEditButtonTransparency v) {
  // With an edit parent, transparency is set on the parent instead; the popup border setter does
  // the same, while the button style and gradient setters always act locally.
  if (EditParent()) return EditParent()->SetButtonTransparency(v);
  if (Own(svButtonTransparency) && buttonTransparency_ == v) return;
  buttonTransparency_ = v;
  MarkAssigned(svButtonTransparency);
  RequestStyleChange();
}
void TleEditStyle::SetPopupBorderStyle(TleEditPopupBorderStyle v) {
  if (EditParent()) return EditParent()->SetPopupBorderStyle(v);
  if (Own(svPopupBorderStyle) && popupBorderStyle_ == v) return;
  popupBorderStyle_ = v;
  MarkAssigned(svPopupBorderStyle);
  RequestStyleChange();
}
void TleEditStyle::SetGradientButtons(bool v) {
  if (Own(svGradientButtons) && gradientButtons_ == v) return;
  gradientButtons_ = v;
  MarkAssigned(svGradientButtons);
  RequestStyleChange();
}

void TleEditStyle::Assign(const TleContainerStyle& source) {
  const auto* edit = dynamic_cast<const TleEditStyle*>(&source);
  // A source that is not an edit style is passed to the container style alone.
  if (!edit) return TleContainerStyle::Assign(source);
  BeginStyleUpdate();
  // The guard runs EndStyleUpdate on every exit, including an exception from the base Assign, so
  // updates never stay begun.
  struct End {
    TleEditStyle* s;
    ~End() { s->EndStyleUpdate(); }
  } end{this};
  buttonStyle_ = edit->buttonStyle_;
  buttonTransparency_ = edit->buttonTransparency_;
  gradientButtons_ = edit->gradientButtons_;
  popupBorderStyle_ = edit->popupBorderStyle_;
  popupCloseButton_ = edit->popupCloseButton_;
  TleContainerStyle::Assign(source);
  RequestStyleChange();
}

// The factory makes this controller create TleEditStyle objects for its states.
TleEditStyleController::TleEditStyleController(TComponent* owner)
    : TleStyleController(owner,
                         [](TPersistent* o, int state, TleContainerStyle* parent, bool direct) {
                           return std::make_unique<TleEditStyle>(o, state, parent, direct);
                         }) {}

TleEditStyleController* DefaultEditStyleController() {
  return DefaultEdit().get();
}

void StartEditStyles() {
  // Repeated calls do nothing. It loads the wheel cursor, then creates the controller, makes it
  // the default and installs the text hook.
  if (DefaultEdit()) return;
  SetScreenCursor(crMouseWheel, LibraryCursor(QStringLiteral("LEEDIT_MOUSEWHEEL")));
  DefaultEdit() = std::make_unique<TleEditStyleController>(nullptr);
  SetDefaultStyleController(DefaultEdit().get());
  SetResourceTextHook(&LocalizeHook);
}

void StopEditStyles() {
  // Cleared before the reset, so no default pointer is left to the destroyed controller.
  SetDefaultStyleController(nullptr);
  DefaultEdit().reset();
}

}  // namespace kelmo::le
