// On a desktop whose locale is not Russian (C.UTF-8, as on a fresh machine)
// the program's texts are Russian all the same: Qt's own (standard buttons,
// the edit fields' context menus, the file dialog) from Qt's translations,
// and the calendars' month and day names; numbers keep the "." the
// reception button asks for.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <cstdlib>
#include <memory>

#include "extctl/xt_date_dialog.h"
#include "extctl/xt_date_edit.h"
#include "shell/kelmo_application.h"
#include "shell/qt_translations.h"

using namespace kelmo;

namespace {

// The desktop's locale, set before anything of Qt reads it.
const bool kDesktopInC = [] {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LANGUAGE"})
    unsetenv(name);
  setenv("LANG", "C.UTF-8", 1);
  return true;
}();

QString ButtonText(QDialogButtonBox::StandardButton which) {
  const QDialogButtonBox box(which);
  return box.button(which)->text();
}

QString PushButtonText(const QWidget& parent, const char* name) {
  const auto* button = parent.findChild<QPushButton*>(QString::fromLatin1(name));
  return button != nullptr ? button->text() : QStringLiteral("<no %1>").arg(name);
}

struct ProgramArguments {
  int argc = 1;
  char name[6] = "kelmo";
  char* argv[2] = {name, nullptr};
};

// Without the translations (the package missing, or a damaged file in its
// place) nothing is installed, Qt's texts stay its own and the calendars
// keep their Russian names.
TEST(RussianTexts, WithoutQtTranslationsQtKeepsItsOwnTexts) {
  ASSERT_TRUE(kDesktopInC);
  ProgramArguments args;
  QApplication app(args.argc, args.argv);
  QTemporaryDir empty, damaged;
  ASSERT_TRUE(empty.isValid() && damaged.isValid());
  QFile junk(damaged.filePath(QStringLiteral("qtbase_ru.qm")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not a translation, only some bytes where one should be");
  junk.close();
  for (const QString& folder : {empty.path(), damaged.path()}) {
    QTranslator translator;
    EXPECT_FALSE(InstallQtTranslations(translator, folder)) << folder.toStdString();
  }
  EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));
  TSelectDateDlg dialog;
  dialog.SetDate(QDate(2026, 12, 15));
  EXPECT_EQ(dialog.TitleLabel->text(), QString::fromUtf8("Декабрь, 2026"));
  EXPECT_EQ(PushButtonText(dialog, "CancelButton"), QStringLiteral("Cancel"));
}

TEST(RussianTexts, QtTextsAndCalendarNamesAreRussianOnADesktopInC) {
  ASSERT_TRUE(kDesktopInC);
  ProgramArguments args;
  KelmoApplication app(args.argc, args.argv);
  ASSERT_TRUE(QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_ru.qm")))
      << "Qt's translations are missing: scripts/install-deps installs them";
  // Numbers are not translated: the reception button's test still passes.
  EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));

  // Standard buttons Qt labels itself, in a button box and a message box.
  EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QString::fromUtf8("Отмена"));
  EXPECT_EQ(ButtonText(QDialogButtonBox::Open), QString::fromUtf8("Открыть"));
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("&Да"));
  EXPECT_EQ(box.button(QMessageBox::No)->text(), QString::fromUtf8("&Нет"));
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QString::fromUtf8("Отмена"));

  // An edit field's context menu, from "Undo" to "Select All".
  QLineEdit edit;
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  const QList<QAction*> actions = menu->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_TRUE(actions.first()->text().startsWith(QString::fromUtf8("&Отменить действие")))
      << actions.first()->text().toStdString();
  EXPECT_TRUE(actions.last()->text().startsWith(QString::fromUtf8("Выделить всё")))
      << actions.last()->text().toStdString();

  // Qt's own file dialog: "Look in" and "File name".
  QFileDialog files;
  files.setOption(QFileDialog::DontUseNativeDialog);
  QStringList labels;
  for (const QLabel* label : files.findChildren<QLabel*>()) labels << label->text();
  EXPECT_TRUE(labels.contains(QString::fromUtf8("Перейти к:"))) << labels.join('|').toStdString();
  EXPECT_TRUE(labels.contains(QString::fromUtf8("&Имя файла:"))) << labels.join('|').toStdString();

  // The date dialog: its caption, week days Monday to Sunday, OK and Cancel.
  TSelectDateDlg dialog;
  dialog.SetDate(QDate(2026, 12, 15));
  EXPECT_EQ(dialog.TitleLabel->text(), QString::fromUtf8("Декабрь, 2026"));
  QStringList days;
  for (int col = 0; col < 7; ++col) days << dialog.Calendar->HeaderText(col);
  EXPECT_EQ(days.join(' '), QString::fromUtf8("Пн Вт Ср Чт Пт Сб Вс"));
  EXPECT_EQ(PushButtonText(dialog, "OkButton"), QStringLiteral("OK"));
  EXPECT_EQ(PushButtonText(dialog, "CancelButton"), QString::fromUtf8("Отмена"));

  // The date edit's drop-down calendar.
  TDateEdit dateEdit;
  dateEdit.SetCalendarStyle(TCalendarStyle::csPopup);
  dateEdit.SetDateValue(QDate(2026, 12, 15));
  dateEdit.show();
  dateEdit.DropDownPopup();
  ASSERT_NE(dateEdit.PopupCalendar(), nullptr);
  EXPECT_EQ(dateEdit.PopupCalendar()->TitleLabel()->text(), QString::fromUtf8("Декабрь, 2026"));
  EXPECT_EQ(dateEdit.PopupCalendar()->Calendar()->HeaderText(0), QString::fromUtf8("Пн"));
}

}  // namespace
