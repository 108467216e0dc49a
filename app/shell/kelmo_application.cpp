// Errors that reach the message loop.
#include "kelmo_application.h"

#include "error_box.h"
#include "qt_translations.h"

namespace kelmo {

KelmoApplication::KelmoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(ApplicationTitle());
  // Without the translations Qt's texts stay English and the program runs on.
  InstallQtTranslations(qtTexts_);
}

bool KelmoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ShowErrorBox(ErrorMessage(error));
  }
  return false;
}

}  // namespace kelmo
