// The date dialog and the drop-down calendar.
#include "xt_date_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "xt_control_strings.h"
#include "xt_date_text.h"

namespace {

using XtControlStrings::XtLoadStr;

// Builds one arrow button at a fixed position inside parent, which owns it through Qt's object
// tree. Its glyph comes from the named resource bitmap and its tooltip from the string resource,
// passed through ShortHint.
TXtTimerSpeedButton* MakeNavButton(QWidget* parent, const QRect& geometry, const char* bitmap,
                                   int hint) {
  auto* b = new TXtTimerSpeedButton(parent);
  b->setGeometry(geometry);
  b->SetGlyph(XtControlStrings::XtResourceBitmap(QString::fromLatin1(bitmap)));
  b->setToolTip(XtControlStrings::ShortHint(XtLoadStr(hint)));
  return b;
}

// Replaces tooltips with caller hints in the fixed order previous year, previous month, next
// month, next year. It stops after four entries or at the list's end, and an empty entry keeps the
// button's current tooltip; for example, {"", "Back"} changes only the previous-month button.
void ApplyHints(const QStringList& hints, QWidget* prevYear, QWidget* prevMonth, QWidget* nextMonth,
                QWidget* nextYear) {
  QWidget* buttons[] = {prevYear, prevMonth, nextMonth, nextYear};
  for (int i = 0; i < 4 && i < hints.size(); ++i)
    if (!hints.at(i).isEmpty()) buttons[i]->setToolTip(XtControlStrings::ShortHint(hints.at(i)));
}

// The text Qt gives its own standard button of that kind, in the language of
// the program's Qt translations.
QString StandardButtonText(QDialogButtonBox::StandardButton which) {
  // A throwaway box holding only this button; only the text is copied out before the box goes
  // away.
  const QDialogButtonBox box(which);
  return box.button(which)->text();
}

}  // namespace

// The platform's general UI font; both the dialog and the popup use it, so their text matches.
QFont XtMessageFont() {
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont);
}

// The month name and four-digit year, with the comma kept as written; MMMM gives the capitalised
// standalone long month name.
QString CalendarTitle(const QDate& date) {
  return XtDateText::FormatDate(QStringLiteral("MMMM, YYYY"), date);
}

// Enables each arrow only when moving that way can still reach a month inside the calendar's
// bounds, comparing by year and month only, never by day. A bound that IsNoDate treats as empty
// leaves both arrows on its side enabled.
void UpdateNavigationButtons(const TXtCalendar& calendar, QWidget* prevYear, QWidget* prevMonth,
                             QWidget* nextMonth, QWidget* nextYear) {
  const QDate shown = calendar.CalendarDate();
  const QDate min = calendar.MinDate(), max = calendar.MaxDate();
  if (!XtDateText::IsNoDate(min)) {
    // Example: min 2023-11-10. Shown January 2024: both back arrows are on. Shown December 2023:
    // the years are equal, so previous-year turns off, while previous-month stays on because 11 <
    // 12.
    prevYear->setEnabled(min.year() < shown.year());
    prevMonth->setEnabled(min.year() < shown.year() ||
                          (min.year() == shown.year() && min.month() < shown.month()));
  } else {
    prevYear->setEnabled(true);
    prevMonth->setEnabled(true);
  }
  if (!XtDateText::IsNoDate(max)) {
    // Mirror of the minimum case: with max 2024-02-01 and March 2024 shown, both forward arrows
    // are off.
    nextYear->setEnabled(max.year() > shown.year());
    nextMonth->setEnabled(max.year() > shown.year() ||
                          (max.year() == shown.year() && max.month() > shown.month()));
  } else {
    nextYear->setEnabled(true);
    nextMonth->setEnabled(true);
  }
}

// ---------------------------------------------------------------------------
// TSelectDateDlg

TSelectDateDlg::TSelectDateDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(XtLoadStr(XtControlStrings::kDateDialogTitle));
  setFont(XtMessageFont());
  // The client area is fixed at 222x158, and every child below is placed in absolute pixels inside
  // it: a 22-pixel top panel, a 25-pixel button strip and the calendar in between. Changing the
  // size means changing those geometries too.
  setFixedSize(222, 158);
  QPalette pal = palette();
  // The window background takes the button colour so the panels around the white calendar match
  // the buttons.
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);

  topPanel_ = new QFrame(this);
  // topPanel_ is held through a base pointer, so the cast is needed to reach the frame style of
  // the QFrame created on the line above.
  static_cast<QFrame*>(topPanel_)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  topPanel_->setGeometry(0, 0, 222, 22);
  TitleLabel = new QLabel(topPanel_);
  // The title spans x 35 to 186, between the left arrows, which end at 34, and the right arrows,
  // which start at 188.
  TitleLabel->setGeometry(35, 4, 152, 14);
  TitleLabel->setAlignment(Qt::AlignCenter);
  QFont bold = font();
  bold.setBold(true);
  TitleLabel->setFont(bold);
  QPalette blue = TitleLabel->palette();
  blue.setColor(QPalette::WindowText, Qt::blue);
  TitleLabel->setPalette(blue);
  // The 16-pixel buttons at x 3 and 18 overlap by one pixel, as do those at 188 and 203; the last
  // one ends at 219, inside the 222 width.
  prevYear_ =
      MakeNavButton(topPanel_, QRect(3, 3, 16, 16), "PREV2", XtControlStrings::kHintPrevYear);
  prevMonth_ =
      MakeNavButton(topPanel_, QRect(18, 3, 16, 16), "PREV1", XtControlStrings::kHintPrevMonth);
  nextMonth_ =
      MakeNavButton(topPanel_, QRect(188, 3, 16, 16), "NEXT1", XtControlStrings::kHintNextMonth);
  nextYear_ =
      MakeNavButton(topPanel_, QRect(203, 3, 16, 16), "NEXT2", XtControlStrings::kHintNextYear);

  auto* bottom = new QWidget(this);
  // The strip covers the last 25 pixels, y 133 to 157.
  bottom->setGeometry(0, 158 - 25, 222, 25);
  // Qt's own Ok and Cancel texts are used, so the captions follow the application's Qt
  // translation.
  auto* ok = new QPushButton(StandardButtonText(QDialogButtonBox::Ok), bottom);
  ok->setGeometry(0, 0, 111, 25);
  ok->setObjectName(QStringLiteral("OkButton"));
  auto* cancel = new QPushButton(StandardButtonText(QDialogButtonBox::Cancel), bottom);
  cancel->setGeometry(111, 0, 111, 25);
  cancel->setObjectName(QStringLiteral("CancelButton"));
  // With NoFocus the keyboard focus stays on the calendar, so Return, Tab and the page keys keep
  // reaching FormKeyDown through the calendar's filter.
  ok->setFocusPolicy(Qt::NoFocus);
  cancel->setFocusPolicy(Qt::NoFocus);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* client = new QFrame(this);
  client->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // 158 - 22 - 25 = 111 pixels high, starting just under the top panel.
  client->setGeometry(0, 22, 222, 158 - 22 - 25);
  Calendar = new TXtCalendar(client);
  // contentsRect leaves out the sunken frame, so the calendar sits inside the border.
  Calendar->setGeometry(client->contentsRect());
  QPalette white = Calendar->palette();
  white.setColor(QPalette::Base, Qt::white);
  Calendar->setPalette(white);
  Calendar->SetUseCurrentDate(false);

  connect(prevYear_, &TXtSpeedButton::Click, this, &TSelectDateDlg::PrevYearBtnClick);
  connect(prevMonth_, &TXtSpeedButton::Click, this, &TSelectDateDlg::PrevMonthBtnClick);
  connect(nextMonth_, &TXtSpeedButton::Click, this, &TSelectDateDlg::NextMonthBtnClick);
  connect(nextYear_, &TXtSpeedButton::Click, this, &TSelectDateDlg::NextYearBtnClick);
  // Every calendar Change refreshes the title text and the arrow states.
  connect(Calendar, &TXtCalendar::Change, this, &TSelectDateDlg::CalendarChange);
  connect(Calendar, &TXtCalendar::DblClick, this, &TSelectDateDlg::CalendarDblClick);
  // The form sees keys first.
  Calendar->installEventFilter(this);
  // The dialog itself is filtered as well, so keys that arrive at it are handled the same way; the
  // label and panel filters catch double-clicks.
  installEventFilter(this);
  TitleLabel->installEventFilter(this);
  topPanel_->installEventFilter(this);
  Calendar->setFocus();
  // Sets the title and arrow states for the date shown before any SetDate call.
  CalendarChange();
}

TSelectDateDlg::~TSelectDateDlg() = default;

void TSelectDateDlg::SetDate(const QDate& date) {
  // A null or invalid date, or the 30.12.1899 zero date, opens the calendar on today.
  const QDate d = XtDateText::IsNoDate(date) ? QDate::currentDate() : date;
  Calendar->SetCalendarDate(d.isValid() ? d : QDate::currentDate());
  // Refreshes the title and arrows for the new month.
  CalendarChange();
}

// Reached by a double-click on the title or the top panel; jumps back to today.
void TSelectDateDlg::TopPanelDblClick() {
  SetDate(QDate::currentDate());
}
// The four arrow handlers step the calendar by one year or one month.
void TSelectDateDlg::PrevYearBtnClick() {
  Calendar->MoveYear(-1);
}
void TSelectDateDlg::NextYearBtnClick() {
  Calendar->MoveYear(1);
}
void TSelectDateDlg::PrevMonthBtnClick() {
  Calendar->MoveMonth(-1);
}
void TSelectDateDlg::NextMonthBtnClick() {
  Calendar->MoveMonth(1);
}

// Called on every calendar Change and after SetDate, so the title and arrows always match the
// month shown.
void TSelectDateDlg::CalendarChange() {
  TitleLabel->setText(CalendarTitle(Calendar->CalendarDate()));
  UpdateNavigationButtons(*Calendar, prevYear_, prevMonth_, nextMonth_, nextYear_);
}

// A double-click on the calendar confirms the dialog, like pressing Ok.
void TSelectDateDlg::CalendarDblClick() {
  accept();
}

// Returns true when the key is consumed, which stops it in the event filter. Tab and Shift+Tab
// page through months instead of moving focus, the page keys move a month (a year with Ctrl),
// Return and Enter accept, and Escape rejects.
bool TSelectDateDlg::FormKeyDown(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_Tab:
      if (event->modifiers() & Qt::ShiftModifier)
        Calendar->MoveMonth(-1);
      else
        Calendar->MoveMonth(1);
      return true;
    // Qt reports Shift+Tab as Key_Backtab, so this case also goes back a month.
    case Qt::Key_Backtab:
      Calendar->MoveMonth(-1);
      return true;
    case Qt::Key_PageUp:
      if (ctrl)
        Calendar->MoveYear(-1);
      else
        Calendar->MoveMonth(-1);
      return true;
    case Qt::Key_PageDown:
      if (ctrl)
        Calendar->MoveYear(1);
      else
        Calendar->MoveMonth(1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      accept();
      return true;
    case Qt::Key_Escape:
      reject();
      return true;
    // Any other key goes on to the calendar's own handling.
    default:
      return false;
  }
}

bool TSelectDateDlg::eventFilter(QObject* watched, QEvent* event) {
  // Keys are handled only when aimed at the calendar or the dialog itself.
  if (event->type() == QEvent::KeyPress && (watched == Calendar || watched == this)) {
    if (FormKeyDown(static_cast<QKeyEvent*>(event))) return true;
  }
  // Double-clicks on the title or the panel are swallowed after jumping to today.
  if (event->type() == QEvent::MouseButtonDblClick &&
      (watched == TitleLabel || watched == topPanel_)) {
    TopPanelDblClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Creates the dialog on the active window and keeps the resource title unless a non-empty one is
// given. It sets the bounds, then centres the dialog on the primary screen; for a 1920x1080 screen
// at 0,0, the centre 959,539 minus 111,79 puts it at 848,460.
std::unique_ptr<TSelectDateDlg> MakeDateDialog(const QString& title, const QDate& maxDate,
                                               const QDate& minDate) {
  auto dialog = std::make_unique<TSelectDateDlg>(QApplication::activeWindow());
  if (!title.isEmpty()) dialog->setWindowTitle(title);
  dialog->Calendar->SetMinDate(minDate);
  dialog->Calendar->SetMaxDate(maxDate);
  if (QScreen* screen = QApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    dialog->move(s.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
  }
  return dialog;
}

// Runs the dialog modally. On cancel it returns false and leaves date as it was; on Ok it writes
// the chosen date and returns true.
bool RunDateDialog(QWidget* edit, QDate& date, const QString& title, const QDate& maxDate,
                   const QDate& minDate, const QStringList& hints, const QColor& weekendColor,
                   TDaysOfWeek weekends, TDayOfWeekName startOfWeek) {
  auto dialog = MakeDateDialog(title, maxDate, minDate);
  if (edit != nullptr) {
    // Without a screen for the edit, an 800x600 area is assumed.
    const QRect s = edit->screen() ? edit->screen()->geometry() : QRect(0, 0, 800, 600);
    const QPoint client = edit->mapToGlobal(QPoint(0, 0));
    const int dh = dialog->frameGeometry().height(), dw = dialog->frameGeometry().width();
    // The dialog goes below the edit, overlapping its bottom pixel, or above it if it would pass
    // the screen bottom. Example: edit at y 700, height 21, frame 180, screen bottom 767: 720 +
    // 180 > 768, so top = 700 - 180 + 1 = 521. If that is negative, it goes back below.
    int top = client.y() + edit->height() - 1;
    if (top + dh > s.bottom() + 1) top = client.y() - dh + 1;
    if (top < 0) top = client.y() + edit->height() - 1;
    // The right edges of the dialog and the edit line up; past the screen's right edge it is
    // pushed to s.width() - dw, and a negative left falls back to the edit's left or 0.
    int left = client.x() + edit->width() - dw;
    if (left + dw > s.right() + 1) left = s.width() - dw;
    if (left < 0) left = client.x() > 0 ? client.x() : 0;
    dialog->move(left, top);
  }
  dialog->SetDate(date);
  dialog->Calendar->SetStartOfWeek(startOfWeek);
  dialog->Calendar->SetWeekends(weekends);
  dialog->Calendar->SetWeekendColor(weekendColor);
  ApplyHints(hints, dialog->PrevYearBtn(), dialog->PrevMonthBtn(), dialog->NextMonthBtn(),
             dialog->NextYearBtn());
  // exec blocks until the dialog closes.
  if (dialog->exec() != QDialog::Accepted) return false;
  date = dialog->Date();
  return true;
}

// ---------------------------------------------------------------------------
// TPopupCalendar

TPopupCalendar::TPopupCalendar(TCustomComboEdit* editor) : TPopupWindow(editor) {
  // Base size before MakePopupCalendar scales it for the screen's DPI.
  resize(187, 124);
  setMinimumSize(180, 120);
  setFont(XtMessageFont());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Button));
  setPalette(pal);
  setAutoFillBackground(true);
  // A four-digit-year default, replaced by the format MakePopupCalendar passes.
  dateFormat_ = XtDateText::DefaultDateFormat(true);

  // Laid out from contentsRect to keep clear of any frame. The header row is 18 pixels, with
  // 14-pixel buttons at -1 so they hug the corners, and the title runs from 29 to pw - 29.
  const QRect client = contentsRect();
  auto* top = new QWidget(this);
  top->setGeometry(client.left(), client.top(), client.width(), 18);
  const int pw = top->width();
  prevYear_ = MakeNavButton(top, QRect(-1, -1, 14, 14), "PREV2", XtControlStrings::kHintPrevYear);
  prevMonth_ = MakeNavButton(top, QRect(12, -1, 14, 14), "PREV1", XtControlStrings::kHintPrevMonth);
  nextMonth_ =
      MakeNavButton(top, QRect(pw - 26, -1, 14, 14), "NEXT1", XtControlStrings::kHintNextMonth);
  nextYear_ =
      MakeNavButton(top, QRect(pw - 13, -1, 14, 14), "NEXT2", XtControlStrings::kHintNextYear);
  title_ = new QLabel(top);
  title_->setGeometry(29, 1, pw - 58, 14);
  title_->setAlignment(Qt::AlignCenter);
  calendar_ = new TLocCalendar(this);
  calendar_->setGeometry(client.left(), client.top() + 18, client.width(), client.height() - 18);

  // The arrows move the calendar directly; its Change then goes to CalendarChange.
  connect(prevYear_, &TXtSpeedButton::Click, this, [this] { calendar_->MoveYear(-1); });
  connect(prevMonth_, &TXtSpeedButton::Click, this, [this] { calendar_->MoveMonth(-1); });
  connect(nextMonth_, &TXtSpeedButton::Click, this, [this] { calendar_->MoveMonth(1); });
  connect(nextYear_, &TXtSpeedButton::Click, this, [this] { calendar_->MoveYear(1); });
  connect(calendar_, &TXtCalendar::Change, this, &TPopupCalendar::CalendarChange);
  // These filters give click-to-close on days and double-click-for-today on the title.
  calendar_->installEventFilter(this);
  title_->installEventFilter(this);
  CalendarChange();
}

QDate TPopupCalendar::Date() const {
  return calendar_->CalendarDate();
}

// The text written back to the combo edit; it is empty for an empty date, because FormatDate
// returns empty then.
QString TPopupCalendar::GetValue() const {
  return XtDateText::FormatDate(dateFormat_, calendar_->CalendarDate());
}

// Text that is empty, made only of separators and spaces (an untouched mask), unreadable, or the
// zero date opens the calendar on today.
void TPopupCalendar::SetValue(const QString& value) {
  bool onlySeparators = true;
  for (QChar c : value)
    if (c != XtDateText::kDateSeparator && c != QLatin1Char(' ')) onlySeparators = false;
  QDate date;
  if (value.isEmpty() || onlySeparators || !XtDateText::TryTextToDate(dateFormat_, value, date) ||
      XtDateText::IsNoDate(date))
    date = QDate::currentDate();
  calendar_->SetCalendarDate(date);
  CalendarChange();
}

void TPopupCalendar::CalendarChange() {
  title_->setText(CalendarTitle(calendar_->CalendarDate()));
  UpdateNavigationButtons(*calendar_, prevYear_, prevMonth_, nextMonth_, nextYear_);
}

// The page keys move a month, or a year with Ctrl, and are accepted. Any other key is sent to the
// calendar as a copy, and the original's acceptance mirrors the copy's, so the caller can tell
// whether the calendar used it.
void TPopupCalendar::HandleKey(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (event->key() == Qt::Key_PageUp) {
    if (ctrl)
      calendar_->MoveYear(-1);
    else
      calendar_->MoveMonth(-1);
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_PageDown) {
    if (ctrl)
      calendar_->MoveYear(1);
    else
      calendar_->MoveMonth(1);
    event->accept();
    return;
  }
  QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text());
  QCoreApplication::sendEvent(calendar_, &copy);
  event->setAccepted(copy.isAccepted());
}

bool TPopupCalendar::eventFilter(QObject* watched, QEvent* event) {
  // Acts on release, not press: a plain left click on a day cell closes the popup with
  // CloseUp(true). Row 0 and cells whose CellDay is 0 are ignored, as are clicks with Shift, Ctrl
  // or Alt.
  if (watched == calendar_ && event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    const bool shifts =
        me->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const QPoint cell = calendar_->CellAt(me->position().toPoint());
    if (me->button() == Qt::LeftButton && !shifts && cell.y() > 0 &&
        calendar_->CellDay(cell.x(), cell.y()) != 0) {
      emit CloseUp(true);
      return true;
    }
  }
  // A double-click on the title jumps to today and is swallowed.
  if (watched == title_ && event->type() == QEvent::MouseButtonDblClick) {
    calendar_->SetCalendarDate(QDate::currentDate());
    return true;
  }
  return TPopupWindow::eventFilter(watched, event);
}

std::unique_ptr<TPopupCalendar> MakePopupCalendar(TCustomComboEdit* edit,
                                                  Qt::LayoutDirection direction,
                                                  const QDate& maxDate, const QDate& minDate,
                                                  const QString& dateFormat) {
  auto popup = std::make_unique<TPopupCalendar>(edit);
  popup->dateFormat_ = dateFormat;
  // Scales by the ratio to 96 dpi; at 144 dpi, 187x124 becomes 281x186 after qRound.
  const qreal dpi = edit->logicalDpiY();
  if (dpi != 96 && dpi > 0) {
    // Scaled by the screen's ratio to 96 pixels per inch.
    popup->resize(qRound(popup->width() * dpi / 96.0), qRound(popup->height() * dpi / 96.0));
    // Bounds, font and direction are set here only when the DPI differs from 96;
    // ConfigurePopupCalendar sets the bounds again in every case.
    popup->Calendar()->SetMinDate(minDate);
    popup->Calendar()->SetMaxDate(maxDate);
    popup->setFont(XtMessageFont());
    popup->setLayoutDirection(direction);
  }
  return popup;
}

// Copies the caller's calendar settings onto the popup; hints override the arrow tooltips as in
// ApplyHints.
void ConfigurePopupCalendar(TPopupCalendar& popup, TDayOfWeekName startOfWeek, TDaysOfWeek weekends,
                            const QDate& maxDate, const QDate& minDate, bool fourDigitYear,
                            const QStringList& hints, const QColor& weekendColor) {
  popup.Calendar()->SetMinDate(minDate);
  popup.Calendar()->SetMaxDate(maxDate);
  popup.SetFourDigitYear(fourDigitYear);
  popup.Calendar()->SetStartOfWeek(startOfWeek);
  popup.Calendar()->SetWeekendColor(weekendColor);
  popup.Calendar()->SetWeekends(weekends);
  ApplyHints(hints, popup.PrevYearBtn(), popup.PrevMonthBtn(), popup.NextMonthBtn(),
             popup.NextYearBtn());
}
