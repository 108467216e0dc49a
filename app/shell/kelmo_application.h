// The application object of the program: Qt's own texts are Russian from
// its start (qt_translations.h); an error that no event handler caught is
// shown in the error box, titled with the application's title, and the
// message loop goes on.
#pragma once

#include <QApplication>
#include <QTranslator>

namespace kelmo {

class KelmoApplication : public QApplication {
 public:
  KelmoApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QTranslator qtTexts_;
};

}  // namespace kelmo
