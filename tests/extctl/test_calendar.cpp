// Calendar grid, the date dialog and their buttons, driven by real events.
#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include "extctl/xt_calendar.h"
#include "extctl/xt_control_strings.h"
#include "extctl/xt_date_dialog.h"
#include "test_app.h"

namespace {

class CalendarTest : public ::testing::Test {
 protected:
  // Each test gets a fresh calendar, shown, under a US English locale, so that any Russian text
  // the calendar shows comes from its own strings and not from the locale.
  void SetUp() override {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Room for seven columns of 30 pixels and seven rows of 20 pixels plus 6, which comes to 216
    // by 146; the cell and pixel checks below rely on cells of this size.
    cal.resize(7 * 30 + 6, 7 * 20 + 6);
    // The calendar is shown so that mouse clicks, key presses and grab() reach a widget that has
    // been laid out.
    cal.show();
  }
  TXtCalendar cal;
};

TEST_F(CalendarTest, FirstOfTheMonthStandsUnderItsWeekDay) {
  // Monday comes first by default, so Sunday 1 September sits in column 6 of row 1; row 0 holds no
  // days, and cells outside the month read 0.
  cal.SetCalendarDate(QDate(2024, 9, 10));  // 1 September 2024 is a Sunday
  EXPECT_EQ(cal.CellDay(6, 1), 1);
  EXPECT_EQ(cal.CellDay(5, 1), 0);
  EXPECT_EQ(cal.CellDay(0, 2), 2);
  EXPECT_EQ(cal.CellDay(0, 0), 0);
  cal.SetCalendarDate(QDate(2024, 7, 10));  // 1 July 2024 is a Monday
  EXPECT_EQ(cal.CellDay(0, 1), 1);
  // 10 July is the Wednesday of the second week, and as the chosen date it is also the current
  // cell.
  EXPECT_EQ(cal.CellDate(2, 2), QDate(2024, 7, 10));
  EXPECT_EQ(cal.CurrentCol(), 2);
  EXPECT_EQ(cal.CurrentRow(), 2);
  // The day names are Russian under the tests' English locale.
  EXPECT_EQ(cal.HeaderText(0), QString::fromUtf8("Пн"));
  EXPECT_EQ(cal.HeaderText(6), QString::fromUtf8("Вс"));
  // With Sunday first the days shift one column to the right, and only the Sunday column, now
  // column 0, counts as weekend; Saturday's column 6 does not.
  cal.SetStartOfWeek(TDayOfWeekName::Sun);
  EXPECT_EQ(cal.HeaderText(0), QString::fromUtf8("Вс"));
  EXPECT_EQ(cal.CellDay(1, 1), 1);
  EXPECT_TRUE(cal.IsWeekendColumn(0));
  EXPECT_FALSE(cal.IsWeekendColumn(6));
}

TEST_F(CalendarTest, MonthAndYearSteps) {
  cal.SetCalendarDate(QDate(2024, 1, 31));
  // Month steps clamp the day to the new month's length: 31 January plus one month gives 29
  // February in 2024 and 28 February in 2023.
  cal.MoveMonth(1);
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 2, 29));
  cal.SetCalendarDate(QDate(2023, 1, 31));
  cal.MoveMonth(1);
  EXPECT_EQ(cal.CalendarDate(), QDate(2023, 2, 28));
  cal.SetCalendarDate(QDate(2024, 3, 31));
  cal.MoveMonth(-1);
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 2, 29));
  cal.SetCalendarDate(QDate(2024, 2, 29));
  cal.MoveYear(1);
  EXPECT_EQ(cal.CalendarDate(), QDate(2025, 2, 28));
  // A day of 0 and a month of 13 are out of range and leave the date unchanged.
  cal.SetDay(0);
  cal.SetMonth(13);
  EXPECT_EQ(cal.CalendarDate(), QDate(2025, 2, 28));
  // The calendar ends with the year 9999.
  cal.SetCalendarDate(QDate(9999, 12, 31));
  // At the last day of 9999, a month step, a year step and the Right key all leave the date where
  // it is.
  cal.MoveMonth(1);
  cal.MoveYear(1);
  QTest::keyClick(&cal, Qt::Key_Right);
  EXPECT_EQ(cal.CalendarDate(), QDate(9999, 12, 31));
}

TEST_F(CalendarTest, DaysBeforeTheMinimumCannotBeChosenAndPaintDisabled) {
  cal.SetCalendarDate(QDate(2024, 3, 20));
  cal.SetMinDate(QDate(2024, 3, 10));
  EXPECT_FALSE(cal.DateWithinLimits(QDate(2024, 3, 9)));
  // 1 March 2024 is a Friday: day 5 is in column 1 of row 2.
  ASSERT_EQ(cal.CellDay(1, 2), 5);
  // A click on day 5, which is below the minimum, is ignored. A click on day 12 selects it.
  QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(1, 2).center());
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 3, 20));
  ASSERT_EQ(cal.CellDay(1, 3), 12);
  QTest::mouseClick(&cal, Qt::LeftButton, {}, cal.CellRect(1, 3).center());
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 3, 12));
  // Left arrow walks back to the minimum and stops there.
  for (int i = 0; i < 5; ++i) QTest::keyClick(&cal, Qt::Key_Left);
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 3, 10));
  QTest::keyClick(&cal, Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 3, 11));

  // The grabbed image checks the painting: a pixel whose gray value is below 100 counts as dark
  // text.
  const QImage img = cal.grab().toImage();
  auto darkPixels = [&img](const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (qGray(img.pixel(x, y)) < 100) ++n;
    return n;
  };
  EXPECT_EQ(darkPixels(cal.CellRect(1, 2)), 0);  // day 5: face-coloured text on white
  EXPECT_GT(darkPixels(cal.CellRect(2, 3)), 0);  // day 13 in normal text
  // Sunday's column is red.
  const QRect sunday = cal.CellRect(6, 3);  // 17 March
  bool red = false;
  for (int y = sunday.top(); y <= sunday.bottom(); ++y)
    for (int x = sunday.left(); x <= sunday.right(); ++x)
      if (img.pixel(x, y) == qRgb(255, 0, 0)) red = true;
  EXPECT_TRUE(red);
}

TEST_F(CalendarTest, ClearingTheMaximumKeepsTheDate) {
  cal.SetCalendarDate(QDate(2024, 5, 20));
  // A maximum below the date pulls the date down. Clearing the maximum with an invalid date keeps
  // 1 May, and later dates are accepted again.
  cal.SetMaxDate(QDate(2024, 5, 1));
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 5, 1));
  cal.SetMaxDate(QDate());
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 5, 1));
  cal.SetCalendarDate(QDate(2030, 1, 1));
  EXPECT_EQ(cal.CalendarDate(), QDate(2030, 1, 1));
}

TEST_F(CalendarTest, ArrowKeysAndTodayKey) {
  // One of the five moves below leaves the date unchanged, and four Change signals are expected in
  // all.
  QSignalSpy changes(&cal, &TXtCalendar::Change);
  cal.SetCalendarDate(QDate(2024, 3, 1));
  QTest::keyClick(&cal, Qt::Key_Left);
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 2, 29));  // across the month start
  QTest::keyClick(&cal, Qt::Key_Down);
  // 29 February 2024 is a Thursday, and the day a week later falls in March, outside the shown
  // month, so Down does nothing.
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 2, 29));  // no day below
  QTest::keyClick(&cal, Qt::Key_Up);
  EXPECT_EQ(cal.CalendarDate(), QDate(2024, 2, 22));
  QTest::keyClick(&cal, Qt::Key_T);
  EXPECT_EQ(cal.CalendarDate(), QDate::currentDate());
  EXPECT_EQ(changes.count(), 4);
  // A read-only calendar ignores the arrow keys.
  cal.SetReadOnly(true);
  QTest::keyClick(&cal, Qt::Key_Right);
  EXPECT_EQ(cal.CalendarDate(), QDate::currentDate());
}

TEST_F(CalendarTest, DialogButtonsFollowTheLimits) {
  // The third argument acts as the minimum date, so March 2024 is the earliest month the dialog
  // allows.
  auto dialog = MakeDateDialog(QString(), QDate(), QDate(2024, 3, 10));
  dialog->SetDate(QDate(2024, 3, 20));
  dialog->show();
  EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Выбор даты"));
  EXPECT_EQ(dialog->TitleLabel->text(), QString::fromUtf8("Март, 2024"));
  EXPECT_FALSE(dialog->PrevMonthBtn()->isEnabled());
  EXPECT_FALSE(dialog->PrevYearBtn()->isEnabled());
  EXPECT_TRUE(dialog->NextMonthBtn()->isEnabled());
  // The loaded text ends with a bar (see the strings test below), and the tooltip holds only the
  // part before it.
  EXPECT_EQ(dialog->PrevMonthBtn()->toolTip(), QString::fromUtf8("Предыдущий месяц"));
  QTest::mouseClick(dialog->NextMonthBtn(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(dialog->Date(), QDate(2024, 4, 20));
  EXPECT_TRUE(dialog->PrevMonthBtn()->isEnabled());
  EXPECT_EQ(dialog->TitleLabel->text(), QString::fromUtf8("Апрель, 2024"));
  QTest::keyClick(dialog->Calendar, Qt::Key_Tab);
  EXPECT_EQ(dialog->Date(), QDate(2024, 5, 20));
  // After Tab moved the date to May, Backtab and PageUp together bring it back to March;
  // Ctrl+PageDown then moves it one year forward.
  QTest::keyClick(dialog->Calendar, Qt::Key_Backtab, Qt::ShiftModifier);
  QTest::keyClick(dialog->Calendar, Qt::Key_PageUp);
  EXPECT_EQ(dialog->Date(), QDate(2024, 3, 20));
  QTest::keyClick(dialog->Calendar, Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(dialog->Date(), QDate(2025, 3, 20));
  // A double click on the title jumps to today, and setting an invalid date also shows today.
  QTest::mouseDClick(dialog->TitleLabel, Qt::LeftButton);
  EXPECT_EQ(dialog->Date(), QDate::currentDate());
  dialog->SetDate(QDate());
  EXPECT_EQ(dialog->Date(), QDate::currentDate());
}

TEST_F(CalendarTest, RunDateDialogReturnsTheShownDateOnEnterOnly) {
  QDate date(2024, 6, 15);
  // RunDateDialog blocks in a modal loop, so the 50 ms timer drives the dialog from inside that
  // loop.
  QTimer::singleShot(50, [] {
    auto* dialog = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Calendar->StartOfWeek(), TDayOfWeekName::Sun);
    EXPECT_EQ(dialog->NextYearBtn()->toolTip(), "Forward");
    EXPECT_EQ(dialog->PrevYearBtn()->toolTip(), QString::fromUtf8("Предыдущий год"));
    QTest::keyClick(dialog->Calendar, Qt::Key_Right);
    QTest::keyClick(dialog->Calendar, Qt::Key_Enter);
  });
  // The fourth entry of the list, "Forward|", replaces only the next-year tooltip; the empty
  // entries keep the built-in texts. Enter accepts and writes the shown date back, so 15 June plus
  // Right becomes 16 June.
  EXPECT_TRUE(RunDateDialog(nullptr, date, "Pick", QDate(), QDate(), {"", "", "", "Forward|"},
                            Qt::red, TDaysOfWeek(1), TDayOfWeekName::Sun));
  EXPECT_EQ(date, QDate(2024, 6, 16));
  QTimer::singleShot(50, [] {
    auto* dialog = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog->Calendar, Qt::Key_Right);
    QTest::keyClick(dialog->Calendar, Qt::Key_Escape);
  });
  // Escape returns false and leaves date as it was, even though Right moved the shown day.
  EXPECT_FALSE(RunDateDialog(nullptr, date, QString(), QDate(), QDate(), {}, Qt::red,
                             TDaysOfWeek(1), TDayOfWeekName::Mon));
  EXPECT_EQ(date, QDate(2024, 6, 16));
  // A double click on a day closes with OK.
  QTimer::singleShot(50, [] {
    auto* dialog = qobject_cast<TSelectDateDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    TXtCalendar* c = dialog->Calendar;
    // Cell (0, 2) is a Monday in June 2024; only the month is checked because the exact day
    // depends on the layout.
    QTest::mouseDClick(c, Qt::LeftButton, {}, c->CellRect(0, 2).center());
  });
  EXPECT_TRUE(RunDateDialog(nullptr, date, QString(), QDate(), QDate(), {}, Qt::red, TDaysOfWeek(1),
                            TDayOfWeekName::Mon));
  EXPECT_EQ(date.month(), 6);
}

TEST(ControlStringsTest, TextsAndCursors) {
  using namespace XtControlStrings;
  // Some loaded texts end with a bar, and an identifier that has no text gives an empty string.
  EXPECT_EQ(XtLoadStr(61258), QString::fromUtf8("Предыдущий месяц|"));
  EXPECT_EQ(XtLoadStr(61262), QString::fromUtf8("Выбор даты"));
  EXPECT_TRUE(XtLoadStr(61236).isEmpty());
  EXPECT_TRUE(XtLoadStr(12345).isEmpty());
  EXPECT_EQ(XtScreenCursor(14000).shape(), Qt::PointingHandCursor);
  EXPECT_EQ(XtScreenCursor(14001).shape(), Qt::ClosedHandCursor);
  // Each named bitmap has a fixed size, and an unknown name gives a null image.
  EXPECT_EQ(XtResourceBitmap("DEDITBMP").size(), QSize(28, 12));
  EXPECT_EQ(XtResourceBitmap("PREV1").size(), QSize(8, 6));
  EXPECT_EQ(XtResourceBitmap("XTSPINUP").size(), QSize(6, 6));
  EXPECT_EQ(XtResourceBitmap("RSPINDOWN").size(), QSize(7, 4));
  EXPECT_TRUE(XtResourceBitmap("NOPE").isNull());
}

}  // namespace
