// The program's entry point: start-up, then the message loop until the main
// window closes.
#include "budget/budget_button.h"
#include "display/root_colormap.h"
#include "lookandfeel/editors_startup.h"
#include "reception/frame/reception_button.h"
#include "shell/kelmo_application.h"
#include "shell/registry_database_ahead.h"
#include "shell/skin_message_boxes.h"
#include "shell/startup.h"
#include "skin/skin_startup.h"
#include "system/local_time_zone.h"
#include "system/start_timing.h"
#include "system/termination_signals.h"

int main(int argc, char** argv) {
  kelmo::PinLocalTimeZone();
  kelmo::BlockTerminationSignals();
  kelmo::KelmoApplication app(argc, argv);
  kelmo::KelmoApplication::setApplicationVersion(QStringLiteral(KELMO_VERSION));
  const kelmo::ShellPaths paths = kelmo::ShellPaths::ForThisProgram();
  // The registry database opens on a thread of its own while the skins and
  // the windows are made; the main window takes the connection over.
  kelmo::RegistryDatabaseAhead registryAhead(paths.startFolder, paths.registryScripts);
  // Before the first window: a picture of the whole screen shows the
  // program's popups and dialogs as the screen does.
  kelmo::display::ShareRootColormap(app);
  // The editors library's modules start with the program and close with it.
  kelmo::le::EditorsLibraryScope editorsLibrary;
  // The skinning modules start before the first form ("/kaver" shows the
  // skin library's version).
  kelmo::RouteSkinMessageBoxes();
  kelmo::skin::StartSkinModules(kelmo::KelmoApplication::arguments().mid(1));

  kelmo::StartupOptions options;
  options.arguments = kelmo::KelmoApplication::arguments().mid(1);
  options.account = kelmo::CurrentAccountSource();
  options.paths = paths;
  options.registryAhead = &registryAhead;
  kelmo::KelmoForms forms = kelmo::StartKelmo(options);
  kelmo::InstallReception(forms, kelmo::RunBudgetIntake);
  kelmo::ExitAfterFirstPaintWhenAsked(*forms.fmKelmo);
  forms.fmKelmo->show();

  // SIGTERM and SIGINT close the main window as the close button does.
  kelmo::TerminationSignals termination;
  QObject::connect(&termination, &kelmo::TerminationSignals::received, forms.fmKelmo.get(),
                   &QWidget::close);
  return app.exec();
}
