// The main window on a real X display, started as the program starts it:
// every drop-down a user opens on it (the month, the payment kind, the
// reception date's calendar, the institution grid's context menu) shows on
// the screen what it paints, with its rows, days and items written, and a
// picture of the whole screen taken through the server (GetImage on the
// root, `xwd -root`) shows it as the screen does, as it shows the window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "display/root_colormap.h"
#include "extctl/xt_date_dialog.h"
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
  // What the user must see on the screen: its rows, days or items written.
  std::function<void(QWidget*, const QImage&)> expectWritten;
  std::function<void(QWidget*)> close;
};

QWidget* ListOf(QComboBox* box) {
  return box->view()->window();
}

void ClickCombo(QComboBox* box) {
  QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
}

// The least ink a written row or cell has: a single digit has more.
constexpr int kWritten = 6;

// Every row of the drop-down list is written (the current one in its
// highlight as well), none blank.
void ExpectRowsWritten(QComboBox* box, const QImage& screen) {
  QAbstractItemView* list = box->view();
  ASSERT_GT(box->count(), 0);
  for (int row = 0; row < box->count(); ++row) {
    const QRect band = list->visualRect(list->model()->index(row, 0));
    ASSERT_TRUE(band.isValid()) << row;
    EXPECT_GE(test::InkPixels(screen, test::OnScreen(list->viewport(), band)), kWritten)
        << "row " << row << " \"" << box->itemText(row).toStdString() << "\" is blank";
  }
}

// The caption, the day names and every day of the month are written.
void ExpectCalendarWritten(QWidget* window, const QImage& screen) {
  auto* dialog = qobject_cast<TSelectDateDlg*>(window);
  ASSERT_NE(dialog, nullptr);
  EXPECT_GE(test::InkPixels(screen, test::OnScreen(dialog->TitleLabel, dialog->TitleLabel->rect())),
            kWritten)
      << "the caption is blank";
  const TXtCalendar* calendar = dialog->Calendar;
  int days = 0;
  for (int row = 0; row < 7; ++row)
    for (int col = 0; col < 7; ++col) {
      if (row > 0 && calendar->CellDay(col, row) == 0) continue;
      days += row > 0;
      EXPECT_GE(test::InkPixels(screen, test::OnScreen(calendar, calendar->CellRect(col, row))),
                kWritten)
          << "the cell of column " << col << ", row " << row << " is blank";
    }
  EXPECT_EQ(days, calendar->CalendarDate().daysInMonth());
}

// Every item of the menu is written.
void ExpectItemsWritten(QWidget* window, const QImage& screen) {
  auto* menu = qobject_cast<QMenu*>(window);
  ASSERT_NE(menu, nullptr);
  int items = 0;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    ++items;
    EXPECT_GE(test::InkPixels(screen, test::OnScreen(menu, menu->actionGeometry(action))), kWritten)
        << "the item \"" << action->text().toStdString() << "\" is blank";
  }
  EXPECT_GT(items, 0);
}

// The screen shows the window as it paints itself, and both pictures of
// the whole screen show it as the screen does; gives the screen.
QImage ExpectShownAndPictured(QWidget* window, const QString& name) {
  const QImage screen = test::ExpectScreenShows(window, name);
  const QRect place = window->frameGeometry();
  test::ExpectPictureShows(test::RootImage(), screen, place, name + QStringLiteral("_root"));
  test::ExpectPictureShows(test::XwdRootPicture(), screen, place, name + QStringLiteral("_xwd"));
  return screen;
}

}  // namespace

TEST(MainWindowOnScreen, EveryDropDownIsWrittenOnTheScreenAndInItsPictures) {
  // The process-wide pieces the program installs before its first form.
  display::ShareRootColormap(test::App());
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
  ExpectShownAndPictured(&w, QStringLiteral("main_window"));

  auto closePopup = [](QWidget*) { QApplication::activePopupWidget()->close(); };
  const Popup popups[] = {
      {"month", [](TfmKelmo& w) { ClickCombo(w.cbMonth); },
       [](TfmKelmo& w) { return ListOf(w.cbMonth); },
       [&w](QWidget*, const QImage& screen) { ExpectRowsWritten(w.cbMonth, screen); }, closePopup},
      {"payment_kind", [](TfmKelmo& w) { ClickCombo(w.cbVidOp); },
       [](TfmKelmo& w) { return ListOf(w.cbVidOp); },
       [&w](QWidget*, const QImage& screen) { ExpectRowsWritten(w.cbVidOp, screen); }, closePopup},
      // The calendar is a modal dialog: it is looked at from its own loop.
      {"reception_date_calendar",
       [](TfmKelmo& w) { QTest::mouseClick(w.deDKelmo->Button(), Qt::LeftButton); },
       [](TfmKelmo&) { return QApplication::activeModalWidget(); }, ExpectCalendarWritten,
       [](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); }},
      {"institution_menu",
       [](TfmKelmo& w) {
         QWidget* cells = w.DBGrid1->viewport();
         const QPoint at(30, 10);
         QContextMenuEvent event(QContextMenuEvent::Mouse, at, cells->mapToGlobal(at));
         QApplication::sendEvent(cells, &event);
       },
       [](TfmKelmo& w) -> QWidget* { return w.pmLpu; }, ExpectItemsWritten,
       [](QWidget* menu) { menu->close(); }},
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
        const QImage screen = ExpectShownAndPictured(window, QString::fromLatin1(p.name));
        p.expectWritten(window, screen);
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
