// The main window on a real X display, started as the program starts it:
// every drop-down a user opens on it (the month, the payment kind, the
// reception date's calendar, the institution grid's context menu) shows on
// the screen what it paints, as does the window itself.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "interact/scripted_interaction.h"
#include "lookandfeel/editors_startup.h"
#include "screen_check.h"
#include "shell/data_module.h"
#include "shell/skin_message_boxes.h"
#include "shell_test_support.h"
#include "skin/skin_startup.h"

using namespace kelmo;

namespace {

struct Popup {
  const char* name;
  std::function<void(TfmKelmo&)> open;  // as the user opens it
  std::function<QWidget*(TfmKelmo&)> window;
  std::function<void(QWidget*)> close;
};

QWidget* ListOf(QComboBox* box) {
  return box->view()->window();
}

void ClickCombo(QComboBox* box) {
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
}

}  // namespace

TEST(MainWindowOnScreen, EveryDropDownShowsWhatItPaints) {
  // The process-wide pieces the program installs before its first form.
  le::EditorsLibraryScope editorsLibrary;
  RouteSkinMessageBoxes();
  skin::StartSkinModules({});
  test::TempStart start;
  ScriptedInteraction script;
  ScopedInteraction scope(script);
  StartupOptions options;
  options.account = {"user", ""};
  options.paths = start.Paths();
  KelmoForms forms = StartKelmo(options);
  for (const auto& call : script.calls) ADD_FAILURE() << call.text.toStdString();
  TfmKelmo& w = *forms.fmKelmo;
  w.move(0, 0);
  w.show();
  QApplication::setActiveWindow(&w);
  test::ExpectScreenShows(&w, QStringLiteral("main_window"));

  const Popup popups[] = {
      {"month", [](TfmKelmo& w) { ClickCombo(w.cbMonth); },
       [](TfmKelmo& w) { return ListOf(w.cbMonth); },
       [](QWidget*) { QApplication::activePopupWidget()->close(); }},
      {"payment_kind", [](TfmKelmo& w) { ClickCombo(w.cbVidOp); },
       [](TfmKelmo& w) { return ListOf(w.cbVidOp); },
       [](QWidget*) { QApplication::activePopupWidget()->close(); }},
      // The calendar is a modal dialog: it is looked at from its own loop.
      {"reception_date_calendar",
       [](TfmKelmo& w) { QTest::mouseClick(w.deDKelmo->Button(), Qt::LeftButton); },
       [](TfmKelmo&) { return QApplication::activeModalWidget(); },
       [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }},
      {"institution_menu",
       [](TfmKelmo& w) {
         QWidget* cells = w.DBGrid1->viewport();
         const QPoint at(30, 10);
         QContextMenuEvent event(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
         QApplication::sendEvent(cells, &event);
       },
       [](TfmKelmo& w) -> QWidget* { return w.pmLpu; }, [](QWidget* menu) { menu->close(); }},
  };
  for (const Popup& p : popups) {
    SCOPED_TRACE(p.name);
    bool looked = false;
    QTimer::singleShot(0, [&] {
      QWidget* window = nullptr;
      EXPECT_TRUE(test::WaitUntil([&] {
        window = p.window(w);
        return window && window->isVisible();
      }));
      if (window) {
        test::ExpectScreenShows(window, QString::fromLatin1(p.name));
        p.close(window);
      }
      looked = true;
    });
    p.open(w);
    EXPECT_TRUE(test::WaitUntil([&] { return looked; }));
    EXPECT_TRUE(test::WaitUntil([] { return !QApplication::activePopupWidget(); }));
  }
  w.close();
}
