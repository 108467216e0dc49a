// Binding of the visual-style engine.
#include "lookandfeel/ux_theme.h"

#include <algorithm>
#include <stdexcept>

namespace kelmo::le {
namespace {

// Holds the process-wide binding state: the version, the cached version test, the loader, the
// engine, and one bound flag for each entry of kUxThemeFunctionNames at the same index.
struct Binding {
  OsVersion version;
  bool xpOrLater = false;
  UxThemeLoader loader = nullptr;
  std::unique_ptr<UxThemeApi> engine;
  std::array<bool, kUxThemeFunctionNames.size()> bound{};
};

Binding& State() {
  static Binding b;
  return b;
}

}  // namespace

void SetOsVersion(OsVersion v) {
  State().version = v;
}
OsVersion CurrentOsVersion() {
  return State().version;
}
bool DetectXPOrLater() {
  const OsVersion v = State().version;
  // Answers true for version 5.1 or later: 6.0 and 5.1 pass, 5.0 fails. The result is cached for
  // IsXPOrLater.
  State().xpOrLater = v.major > 5 || (v.major == 5 && v.minor >= 1);
  return State().xpOrLater;
}
bool IsXPOrLater() {
  return State().xpOrLater;
}
void SetUxThemeLoader(UxThemeLoader loader) {
  State().loader = loader;
}

void LoadUxTheme() {
  // The loader runs only when the version passes and a loader is set. An engine it returns is then
  // bound by name.
  if (DetectXPOrLater() && State().loader) State().engine = State().loader();
  if (State().engine) BindUxThemeFunctions();
}
void BindUxThemeFunctions() {
  // Each flag asks the engine's Exports for its name. Without an engine, every flag is cleared.
  for (std::size_t i = 0; i < kUxThemeFunctionNames.size(); ++i)
    State().bound[i] = State().engine && State().engine->Exports(kUxThemeFunctionNames[i]);
}
bool UxThemeFunctionBound(std::string_view name) {
  for (std::size_t i = 0; i < kUxThemeFunctionNames.size(); ++i)
    if (kUxThemeFunctionNames[i] == name) return State().bound[i];
  return false;
}
int BoundUxThemeFunctionCount() {
  return static_cast<int>(std::count(State().bound.begin(), State().bound.end(), true));
}
void FreeUxTheme() {
  State().engine.reset();
  State().bound.fill(false);
}
bool UxThemeLoaded() {
  return State().engine != nullptr;
}
UxThemeApi& UxTheme() {
  // Throws std::logic_error when no engine is loaded.
  if (!State().engine) throw std::logic_error("the visual-style engine is not bound");
  return *State().engine;
}

}  // namespace kelmo::le
