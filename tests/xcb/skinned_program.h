// The program started on the test's X display as it starts itself, with the
// data module's skin manager switched on with the fixture skin, as the
// skinning's tests switch it: its forms and boxes are skinned by the thread
// hook when they come to the screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "display/root_colormap.h"
#include "interact/scripted_interaction.h"
#include "lookandfeel/editors_startup.h"
#include "screen_check.h"
#include "shell/data_module.h"
#include "shell/skin_message_boxes.h"
#include "shell_test_support.h"
#include "skin/skin_manager.h"
#include "skin/skin_startup.h"
#include "skinwnd/form_provider.h"
#include "winshim/system_profile.h"

// The fixture skin (tests/skinwnd).
#include "dialog_skin.h"

namespace kelmo::test {

class SkinnedProgram {
 public:
  SkinnedProgram() {
    winshim::ResetSystemProfile();
    display::ShareRootColormap(App());
    RouteSkinMessageBoxes();
    skin::StartSkinModules({});
    StartupOptions options;
    options.account = {"user", ""};
    options.paths = start_.Paths();
    {
      ScriptedInteraction script;
      ScopedInteraction scope(script);
      forms = StartKelmo(options);
      for (const auto& call : script.calls) ADD_FAILURE() << call.text.toStdString();
    }
    skinwnd::testing_dialogs::WriteDialogsSkin(skins_.path());
    skin::TkSkinManagerComponent& manager = *forms.DM->kSkin;
    manager.SetSkinDirectory(skins_.path());
    manager.SetSkinName(QStringLiteral("Dialogs"));
    manager.SetActive(true);
  }
  ~SkinnedProgram() {
    if (forms.DM) forms.DM->kSkin->SetActive(false);
    forms.fmKelmo->close();
  }
  SkinnedProgram(const SkinnedProgram&) = delete;
  SkinnedProgram& operator=(const SkinnedProgram&) = delete;

  TfmKelmo& Main() { return *forms.fmKelmo; }

  // Shows the main window, its skinned frame inside the screen, and waits
  // until it is skinned and the screen shows it as it paints itself.
  void ShowMain() {
    Main().move(40, 40);
    Main().show();
    Main().activateWindow();
    QApplication::setActiveWindow(&Main());
    ASSERT_TRUE(WaitUntil([&] { return skinwnd::TkSkinProvider::Of(&Main()) != nullptr; }));
    ExpectScreenShows(&Main(), QStringLiteral("skinned_main_window"));
  }

 private:
  le::EditorsLibraryScope editorsLibrary_;
  TempStart start_;
  QTemporaryDir skins_;

 public:
  KelmoForms forms;
};

}  // namespace kelmo::test
