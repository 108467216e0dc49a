// Date edit and its date texts, driven by real key and mouse events.
#include <gtest/gtest.h>

#include <QLocale>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "extctl/xt_date_dialog.h"
#include "extctl/xt_date_edit.h"
#include "extctl/xt_date_text.h"
#include "extctl/xt_errors.h"
#include "test_app.h"

namespace {

using XtDateText::TryTextToDate;

// The fixture sets US English as the default locale before every test, so readings that use the
// locale start from the same state on any machine. A test that switches locale, as
// RussianMonthNames does, affects only itself, because SetUp runs again for the next test.
class DateEditTest : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// Form builds a shown, active window with the date edit above a plain line edit. Moving focus to
// other is how the tests make the edit lose focus and run its leave-time checks. Both widgets are
// children of window and go with it.
struct Form {
  QWidget window;
  TDateEdit* edit;
  QLineEdit* other;
  // The position parameter lets a test put the window near the bottom of the screen, where a popup
  // has no room below the edit.
  explicit Form(QPoint at = QPoint(50, 50)) {
    auto* layout = new QVBoxLayout(&window);
    edit = new TDateEdit(&window);
    other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.resize(200, 80);
    window.move(at);
    window.show();
    // Key and focus events only reach the edit once its window is active. The wait blocks until
    // the window system reports that, and a timeout is recorded as a failure without stopping the
    // test.
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
  }
};

// Answers the next modal dialog with a key once it is up.
void AnswerDialogWith(Qt::Key key, QDate* shown = nullptr) {
  // Opening the dialog blocks the caller inside the key click, so the answer is queued on a 50 ms
  // timer that fires from the dialog's own event loop. When shown is given, it receives the
  // dialog's date before the key changes it. A failed ASSERT here only leaves the lambda.
  QTimer::singleShot(50, [key, shown] {
    auto* dialog = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    if (shown != nullptr) *shown = dialog->Date();
    QTest::keyClick(dialog->Calendar, key);
  });
}

// With 2024 as the current year, 64 and 99 fall into the 1900s while 0 and 63 fall into the 2000s,
// so the split lies between 63 and 64. A year with more than two digits comes back unchanged.
TEST_F(DateEditTest, TwoDigitYearsFallIntoTheCenturyWindow) {
  EXPECT_EQ(XtDateText::WidenYear(64, 2024), 1964);
  EXPECT_EQ(XtDateText::WidenYear(63, 2024), 2063);
  EXPECT_EQ(XtDateText::WidenYear(0, 2024), 2000);
  EXPECT_EQ(XtDateText::WidenYear(99, 2024), 1999);
  EXPECT_EQ(XtDateText::WidenYear(1812, 2024), 1812);
}

// Every case passes 2024 as the current year, which is why "5.3" and the two-digit years land in
// 2024. Texts as long as the format are read digit by digit at the format's positions. Others are
// split at the separator into numbers taken in the format's order, so "03.05.2024 " gives the 3rd
// of May.
TEST_F(DateEditTest, DateTextsReadByPositionThenByNumbers) {
  struct Case {
    const char* format;
    const char* text;
    QDate expected;  // null: the text does not read
  };
  const Case cases[] = {
      {"DD/MM/YYYY", "05.03.2024", QDate(2024, 3, 5)},
      {"DD/MM/YYYY", "05/03-2024", QDate(2024, 3, 5)},  // positions, whatever the separators
      {"DD/MM/YYYY", "5/3/24", QDate()},                // "/" is not the separator here
      {"DD/MM/YYYY", "5.3.24", QDate(2024, 3, 5)},
      {"DD/MM/YYYY", "5.3", QDate(2024, 3, 5)},  // current year
      {"DD/MM/YYYY", "05.03.24", QDate(2024, 3, 5)},
      {"DD/MM/YYYY", "05.03.64", QDate(1964, 3, 5)},
      {"DD/MM/YYYY", "5.3.2024x", QDate()},
      {"DD/MM/YYYY", "31.02.2024", QDate()},
      {"DD/MM/YYYY", "2024-03-05", QDate()},
      {"DD/MM/YYYY", "03.05.2024 ", QDate(2024, 5, 3)},  // too long for positions
      {"DD/MM/YYYY", "ab.cd.efgh", QDate()},
      {"DD/MM/YY", "05.03.2024", QDate(2024, 3, 5)},
      {"MM/DD/YYYY", "03.05.2024", QDate(2024, 3, 5)},
      // Month names are Russian under the tests' English locale.
      {"DD/MMM/YYYY", "05/Мар/2024", QDate(2024, 3, 5)},
      {"DD/MMM/YYYY", "05/Ма /2024", QDate(2024, 3, 5)},  // a prefix: the first month
      {"DD/MMM/YYYY", "05/Mar/2024", QDate()},
      {"DD/MM/YYYY", "29.02.2023", QDate()},
      {"DD/MM/YYYY", "05.03.    ", QDate()},  // a blank year is no year
      {"DD/MM/YYYY", "  .03.2024", QDate()},
  };
  for (const Case& c : cases) {
    QDate date;
    const bool ok =
        TryTextToDate(QString::fromLatin1(c.format), QString::fromUtf8(c.text), date, 2024);
    // The format and text are streamed into the failure message so a failing row can be told apart
    // from the others.
    EXPECT_EQ(ok, c.expected.isValid()) << c.format << " " << c.text;
    if (ok) EXPECT_EQ(date, c.expected) << c.format << " " << c.text;
  }
  // The variable starts as a real date so the test shows that empty text overwrites it with the
  // no-date value and still counts as a successful read.
  QDate empty = QDate(2000, 1, 1);
  EXPECT_TRUE(TryTextToDate("DD/MM/YYYY", "", empty));
  EXPECT_TRUE(XtDateText::IsNoDate(empty));
  // The throwing variant reports a text it cannot read as EConvertError with the text quoted,
  // where TryTextToDate only returns false.
  try {
    XtDateText::TextToDateWithFormat("DD/MM/YYYY", "abc");
    FAIL() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid date");
  }
}

// Under the Russian locale the calendar title uses the Russian month name and the MMM reading
// accepts the lower-case abbreviation, yet the edit still shows its date as dots and digits.
TEST_F(DateEditTest, RussianMonthNames) {
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  EXPECT_EQ(CalendarTitle(QDate(2024, 3, 5)), QString::fromUtf8("Март, 2024"));
  QDate date;
  EXPECT_TRUE(TryTextToDate("DD/MMM/YYYY", QString::fromUtf8("05/мар/2024"), date, 2024));
  EXPECT_EQ(date, QDate(2024, 3, 5));
  TDateEdit e;  // the format does not follow the locale
  e.SetDateValue(QDate(2024, 3, 5));
  EXPECT_EQ(e.text(), "05.03.2024");
}

// A fresh edit has blank text and reports the no-date value. After SetDefaultToday, a missing date
// reads as today and writing a null date fills the text with today's date. Writing 1899-12-30
// likewise leaves DateValue at today.
TEST_F(DateEditTest, EmptyTextReadsAsNoDateOrToday) {
  TDateEdit e;
  EXPECT_TRUE(e.TextIsBlank());
  EXPECT_TRUE(XtDateText::IsNoDate(e.DateValue()));
  e.SetDefaultToday(true);
  EXPECT_EQ(e.DateValue(), QDate::currentDate());
  e.SetDateValue(QDate());
  EXPECT_EQ(e.text(), QDate::currentDate().toString("dd.MM.yyyy"));
  e.SetDateValue(QDate(1899, 12, 30));  // the zero date is no date either
  EXPECT_EQ(e.DateValue(), QDate::currentDate());
}

// The year-digit setting rewrites both the mask and the shown text without changing the date:
// 19.08.2003 becomes 19.08.03 and still reads back as 2003. The blanks character is the mask's
// last field. A tab is refused and the space kept, while '_' is taken into the mask.
TEST_F(DateEditTest, FourDigitMaskAndText) {
  TDateEdit e;
  e.SetYearDigits(TYearDigits::dyFour);
  EXPECT_EQ(e.EditMask(), "!99/99/9999;1; ");
  EXPECT_EQ(e.DateFormat(), "DD/MM/YYYY");
  e.SetDateValue(QDate(2003, 8, 19));
  EXPECT_EQ(e.text(), "19.08.2003");
  e.SetYearDigits(TYearDigits::dyTwo);
  EXPECT_EQ(e.EditMask(), "!99/99/99;1; ");
  EXPECT_EQ(e.text(), "19.08.03");
  EXPECT_EQ(e.DateValue(), QDate(2003, 8, 19));
  e.SetBlanksChar(QChar(9));
  EXPECT_EQ(e.BlanksChar(), QLatin1Char(' '));
  e.SetBlanksChar(QLatin1Char('_'));
  EXPECT_EQ(e.EditMask(), "!99/99/99;1;_");
  EXPECT_EQ(e.DateValue(), QDate(2003, 8, 19));
}

// With auto-between on, a date below MinDate is clamped to it. With it off, SetDateValue throws
// EGeneralError. Its Russian message names only the lower bound while no maximum is set, and both
// bounds once SetMaxDate has been called.
TEST_F(DateEditTest, LimitsClampOrRaise) {
  TDateEdit e;
  e.SetMinDate(QDate(2020, 1, 1));
  e.SetDateValue(QDate(2019, 12, 31));
  EXPECT_EQ(e.text(), "01.01.2020");
  e.SetDateAutoBetween(false);
  try {
    e.SetDateValue(QDate(2019, 12, 31));
    FAIL() << "no error";
  } catch (const EGeneralError& err) {
    EXPECT_EQ(err.Message(),
              QString::fromUtf8("\"31.12.2019\" - неверная дата. Значение должно быть не меньше "
                                "\"01.01.2020\""));
  }
  e.SetMaxDate(QDate(2020, 12, 31));
  try {
    e.SetDateValue(QDate(2021, 1, 1));
    FAIL() << "no error";
  } catch (const EGeneralError& err) {
    EXPECT_EQ(err.Message(), QString::fromUtf8("\"01.01.2021\" - неверная дата. Значение должно "
                                               "быть между \"01.01.2020\" и \"31.12.2020\""));
  }
  EXPECT_EQ(e.text(), "01.01.2020");                             // the old date stays
  // Raising the minimum above the maximum throws while auto-between is off. Once it is on, the
  // same call drags the maximum up and the current date follows to 01.06.2021.
  EXPECT_THROW(e.SetMinDate(QDate(2021, 6, 1)), EGeneralError);  // crosses the maximum
  e.SetDateAutoBetween(true);
  e.SetMinDate(QDate(2021, 6, 1));  // moves the maximum with it
  EXPECT_EQ(e.MaxDate(), QDate(2021, 6, 1));
  EXPECT_EQ(e.text(), "01.06.2021");
}

// Typed digits fill the masked positions and the dots stay fixed, so "31022024" shows as
// 31.02.2024. Leaving with a date that does not exist emits ErrorRaised with the conversion
// message, and focus returns to the edit.
TEST_F(DateEditTest, TypedTextIsValidatedOnLeaving) {
  Form f;
  QSignalSpy errors(f.edit, &TCustomComboEdit::ErrorRaised);
  f.edit->setCursorPosition(0);
  QTest::keyClicks(f.edit, "31022024");
  EXPECT_EQ(f.edit->text(), "31.02.2024");
  f.other->setFocus();
  // The short wait lets the focus change, and the events it queues, be processed before the spy is
  // checked.
  QTest::qWait(20);
  ASSERT_EQ(errors.count(), 1);
  EXPECT_EQ(errors.at(0).at(0).toString(), "'31.02.2024' is not a valid date");
  EXPECT_TRUE(f.edit->hasFocus());
  // A date typed only in part is no date.
  f.edit->selectAll();
  QTest::keyClick(f.edit, Qt::Key_Delete);
  f.edit->setCursorPosition(0);
  // Only day and month are typed, leaving the four year positions as blanks. The reading rejects
  // these, as in the "05.03.    " text case.
  QTest::keyClicks(f.edit, "0503");
  f.other->setFocus();
  QTest::qWait(20);
  ASSERT_EQ(errors.count(), 2);
  EXPECT_EQ(errors.at(1).at(0).toString(), "'05.03.    ' is not a valid date");
  // A two-digit year typed into the four-digit mask is widened on leaving.
  f.edit->selectAll();
  QTest::keyClick(f.edit, Qt::Key_Delete);
  f.edit->setCursorPosition(0);
  // The year digits land in the first two of the four year positions. On leaving they are read as
  // 24 and widened to 2024, with no new error.
  QTest::keyClicks(f.edit, "050324");
  f.other->setFocus();
  QTest::qWait(20);
  EXPECT_EQ(errors.count(), 2);
  EXPECT_EQ(f.edit->text(), "05.03.2024");
  // Letters never enter the masked text; blanks alone are not validated.
  f.edit->setFocus();
  f.edit->selectAll();
  QTest::keyClick(f.edit, Qt::Key_Delete);
  QTest::keyClicks(f.edit, "ab");
  EXPECT_TRUE(f.edit->TextIsBlank());
  f.other->setFocus();
  QTest::qWait(20);
  EXPECT_EQ(errors.count(), 2);
}

// In 2024, keypad plus steps 28 February to 29 February and then to 1 March. Keypad minus steps
// back and selects the whole text, and T writes today. Keypad plus on no date starts from today,
// giving tomorrow.
TEST_F(DateEditTest, DateKeys) {
  Form f;
  f.edit->SetDateValue(QDate(2024, 2, 28));
  QSignalSpy changes(f.edit, &TCustomComboEdit::Change);
  QTest::keyClick(f.edit, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 2, 29));
  QTest::keyClick(f.edit, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 3, 1));
  QTest::keyClick(f.edit, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 2, 29));
  EXPECT_EQ(f.edit->selectedText(), f.edit->text());
  QTest::keyClick(f.edit, Qt::Key_Plus);  // typed "+" is dropped
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 2, 29));
  QTest::keyClick(f.edit, Qt::Key_T);
  EXPECT_EQ(f.edit->DateValue(), QDate::currentDate());
  EXPECT_EQ(changes.count(), 0);  // dates written from a key are formatting
  f.edit->SetDateValue(QDate());
  QTest::keyClick(f.edit, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(f.edit->DateValue(), QDate::currentDate().addDays(1));
  // Past the last day of 9999 there is no date.
  f.edit->SetDateValue(QDate(9999, 12, 31));
  QTest::keyClick(f.edit, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_TRUE(f.edit->TextIsBlank());
}

// Two timers answer one dialog. At 50 ms, PageDown moves its calendar a month on from the 15 March
// it opened with. At 150 ms, Return accepts, so the edit ends at 15 April. The dialog title is
// checked in Russian.
TEST_F(DateEditTest, AltDownRunsTheDialog) {
  Form f;
  f.edit->SetDateValue(QDate(2024, 3, 15));
  QDate shown;
  AnswerDialogWith(Qt::Key_PageDown, &shown);  // next month
  QTimer::singleShot(150, [] {
    auto* dialog = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Выбор даты"));
    QTest::keyClick(dialog->Calendar, Qt::Key_Return);
  });
  QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(shown, QDate(2024, 3, 15));
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 4, 15));
  // Escape leaves the date.
  AnswerDialogWith(Qt::Key_Escape);
  QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 4, 15));
  // OnAcceptDate may refuse.
  f.edit->SetOnAcceptDate([](QDate&, bool& action) { action = false; });
  AnswerDialogWith(Qt::Key_Return);
  // Here the dialog opens from a click on the button rather than Alt+Down. The handler clears
  // action, so although Return accepts in the dialog, the edit keeps 15 April.
  QTest::mouseClick(f.edit->Button(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 4, 15));
}

// Alt+Down drops a TPopupCalendar just below the edit with their right edges aligned. While it is
// open the edit is read-only, and keys sent to the edit move the popup's date: PageDown a month,
// Right a day, giving 16 April. No Change is emitted until Return closes the popup and writes the
// date.
TEST_F(DateEditTest, PopupCalendarDropsDownAndAccepts) {
  Form f;
  f.edit->SetCalendarStyle(TCalendarStyle::csPopup);
  f.edit->SetDateValue(QDate(2024, 3, 15));
  QSignalSpy changes(f.edit, &TCustomComboEdit::Change);
  QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(f.edit->PopupVisible());
  TPopupCalendar* popup = f.edit->PopupCalendar();
  const QPoint editBottom = f.edit->mapToGlobal(QPoint(0, f.edit->height()));
  EXPECT_EQ(popup->geometry().top(), editBottom.y());
  EXPECT_EQ(popup->geometry().right(), f.edit->mapToGlobal(QPoint(f.edit->width() - 1, 0)).x());
  EXPECT_EQ(popup->Date(), QDate(2024, 3, 15));
  EXPECT_EQ(popup->TitleLabel()->text(), QString::fromUtf8("Март, 2024"));
  EXPECT_TRUE(f.edit->isReadOnly());
  QTest::keyClick(f.edit, Qt::Key_PageDown);
  QTest::keyClick(f.edit, Qt::Key_Right);
  EXPECT_EQ(popup->Date(), QDate(2024, 4, 16));
  EXPECT_EQ(changes.count(), 0);
  QTest::keyClick(f.edit, Qt::Key_Return);
  EXPECT_FALSE(f.edit->PopupVisible());
  EXPECT_FALSE(f.edit->isReadOnly());
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 4, 16));
  EXPECT_EQ(changes.count(), 1);
  // A click on a day cell closes it with that day; Escape closes without.
  QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
  TLocCalendar* cal = popup->Calendar();
  // CellDay reads the day the popup grid shows in that cell, so the expected date follows the
  // grid's layout for April 2024.
  const QPoint cell = cal->CellRect(2, 2).center();
  const int day = cal->CellDay(2, 2);
  QTest::mouseClick(cal, Qt::LeftButton, {}, cell);
  EXPECT_FALSE(f.edit->PopupVisible());
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 4, day));
  QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
  // Ctrl+PageUp moves the popup's date. Escape then closes it, and the edit keeps the clicked day.
  QTest::keyClick(f.edit, Qt::Key_PageUp, Qt::ControlModifier);
  QTest::keyClick(f.edit, Qt::Key_Escape);
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 4, day));
}

// The window is placed 90 pixels above the screen bottom so the calendar cannot fit below the
// edit. It opens above instead, its bottom row just over the edit's top.
TEST_F(DateEditTest, PopupOpensAboveWithoutRoomBelow) {
  const QRect screen = QApplication::primaryScreen()->geometry();
  Form f(QPoint(10, screen.bottom() - 90));
  f.edit->SetCalendarStyle(TCalendarStyle::csPopup);
  QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(f.edit->PopupVisible());
  const QPoint editTop = f.edit->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(f.edit->PopupCalendar()->geometry().bottom() + 1, editTop.y());
  EXPECT_GE(f.edit->PopupCalendar()->geometry().left(), 0);  // kept on the screen
  // A press elsewhere closes it without accepting.
  QTest::mouseClick(f.other, Qt::LeftButton);
  EXPECT_FALSE(f.edit->PopupVisible());
}

// A plain combo edit starts with the custom glyph kind and, once shown, a 21-pixel button. The
// ellipsis glyph is a 15 by 4 image with black dots on row 1 over white, with row 0 staying white.
TEST_F(DateEditTest, ComboEditGlyphKinds) {
  TCustomComboEdit e;
  EXPECT_EQ(e.GlyphKind(), TGlyphKind::gkCustom);
  e.show();
  EXPECT_EQ(e.ButtonWidth(), 21);
  e.SetGlyphKind(TGlyphKind::gkEllipsis);
  const QImage dots = e.Glyph();
  ASSERT_EQ(dots.size(), QSize(15, 4));  // button width - 6, 4 high
  // Gap (15 - 6) / 2 held to 3; first dot at (15 - 6 - 6) / 2 = 1, then every 5.
  for (int x : {1, 2, 6, 7, 11, 12}) EXPECT_EQ(dots.pixel(x, 1), qRgb(0, 0, 0)) << x;
  for (int x : {0, 3, 5, 8, 10, 13}) EXPECT_EQ(dots.pixel(x, 1), qRgb(255, 255, 255)) << x;
  EXPECT_EQ(dots.pixel(1, 0), qRgb(255, 255, 255));
  // A date edit uses the default glyph kind, with two glyphs held in a 28 by 12 image.
  TDateEdit d;
  EXPECT_EQ(d.GlyphKind(), TGlyphKind::gkDefault);
  EXPECT_EQ(d.NumGlyphs(), 2);
  EXPECT_EQ(d.Glyph().size(), QSize(28, 12));
  // A button click emits ButtonClick. In read-only mode neither the click nor Alt+Down emits it;
  // once SetAlwaysEnable is set, Alt+Down does again.
  QSignalSpy clicks(&e, &TCustomComboEdit::ButtonClick);
  QTest::mouseClick(e.Button(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(clicks.count(), 1);
  e.SetReadOnly(true);
  QTest::mouseClick(e.Button(), Qt::LeftButton, {}, QPoint(3, 3));
  QTest::keyClick(&e, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 1);
  e.SetAlwaysEnable(true);
  QTest::keyClick(&e, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(clicks.count(), 2);
}

// With direct input off, typed digits and T leave the date unchanged, but the dialog still works.
// Right moves its calendar a day from 5 March, and Return, sent at 150 ms to the modal widget
// itself, accepts 6 March.
TEST_F(DateEditTest, DirectInputOffLeavesOnlyTheButton) {
  Form f;
  f.edit->SetDirectInput(false);
  f.edit->SetDateValue(QDate(2024, 3, 5));
  QTest::keyClicks(f.edit, "1");
  QTest::keyClick(f.edit, Qt::Key_T);
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 3, 5));
  AnswerDialogWith(Qt::Key_Right);
  QTimer::singleShot(150,
                     [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return); });
  QTest::keyClick(f.edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(f.edit->DateValue(), QDate(2024, 3, 6));
}

}  // namespace
