// The control's child component and the controls module.
#include "lookandfeel/control_child_component.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lookandfeel/library_pictures.h"
#include "lookandfeel/message_window.h"
#include "lookandfeel/screen_cursors.h"

namespace kelmo::le {
namespace {

// The registry of started class names; as a function-local static it exists from its first use.
std::vector<std::string>& ControlClasses() {
  static std::vector<std::string> classes;
  return classes;
}

}  // namespace

TleControlChildComponent::~TleControlChildComponent() {
  // Detaches from the owning control so it holds no reference to this destroyed component.
  if (control_) control_->ForgetChildComponent(*this);
}

void StartControlsModule() {
  // The registration comes last and guards the function, so a second call does nothing.
  if (IsControlClassRegistered("TleControlChildComponent")) return;
  // The library's cursors, under the numbers its controls ask for.
  static const char* const kCursors[] = {
      "CX_DRAGCOPYCURSOR", "CX_FULLSCROLLCURSOR",  "CX_HORSCROLLCURSOR",  "CX_VERSCROLLCURSOR",
      "CX_UPSCROLLCURSOR", "CX_RIGHTSCROLLCURSOR", "CX_DOWNSCROLLCURSOR", "CX_LEFTSCROLLCURSOR",
      "CX_REMOVECURSOR",   "CX_VERTSIZECURSOR",    "CX_HORZSIZECURSOR",   "CX_MULTIDRAGCURSOR",
      "CX_NODROPCURSOR",   "CX_DRAGCURSOR"};
  // The fourteen cursors take consecutive numbers from crDragCopy in array order, ending at
  // crDragCopy + 13.
  int id = crDragCopy;
  for (const char* name : kCursors) SetScreenCursor(id++, LibraryCursor(QLatin1String(name)));
  SetScreenCursor(crHand, QCursor(Qt::PointingHandCursor));
  ControlClasses().emplace_back("TleControlChildComponent");
}

void StopControlsModule() {
  if (SharedMessageWindowExists()) FreeSharedMessageWindow();
  // std::erase removes every matching entry, so a later StartControlsModule registers again.
  std::erase(ControlClasses(), "TleControlChildComponent");
}

bool IsControlClassRegistered(std::string_view className) {
  const auto& c = ControlClasses();
  return std::find(c.begin(), c.end(), className) != c.end();
}

}  // namespace kelmo::le
