// Month calendar grid.
#include "xt_calendar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "xt_date_text.h"

namespace {

// One pixel is left between neighbouring cells, both horizontally and vertically. CellRect,
// CellAt, resizeEvent and the painted lines all step by the cell size plus this width.
constexpr int kGridLineWidth = 1;

// Colours come from the application palette, not the widget's own. The only widget-palette colours
// are the Base background and, when flat, the parent's Window colour.
QColor Pal(QPalette::ColorRole role) {
  return QApplication::palette().color(role);
}

}  // namespace

TXtCalendar::TXtCalendar(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  calendarDate_ = QDate::currentDate();
  // The default size gives 24 by 18 pixel cells: seven columns and seven rows (the header row plus
  // six week rows) and six one-pixel gaps each way.
  resize(7 * 24 + 6, 7 * 18 + 6);
  Refresh(false);
}

// Row 0 is the header row, so it gets 0, as does any cell before day 1 or after the month's last
// day. Example: with monthOffset_ = -2, cell (0,2) gives 0 - 2 + 7 = day 5.
int TXtCalendar::CellDay(int col, int row) const {
  if (row < 1 || row > 6 || col < 0 || col > 6) return 0;
  const int day = col + monthOffset_ + 7 * (row - 1);
  return day >= 1 && day <= calendarDate_.daysInMonth() ? day : 0;
}

QDate TXtCalendar::CellDate(int col, int row) const {
  const int day = CellDay(col, row);
  return day == 0 ? QDate() : QDate(calendarDate_.year(), calendarDate_.month(), day);
}

bool TXtCalendar::DateWithinLimits(const QDate& date) const {
  // A no-date value always passes, and a no-date limit is not checked.
  if (XtDateText::IsNoDate(date)) return true;
  if (!XtDateText::IsNoDate(minDate_) && date < minDate_) return false;
  if (!XtDateText::IsNoDate(maxDate_) && date > maxDate_) return false;
  return true;
}

bool TXtCalendar::IsWeekendColumn(int col) const {
  // The weekend bit index is the weekday counted from 0 for Sunday, the same count HeaderText
  // uses.
  return weekends_.test((static_cast<int>(startOfWeek_) + col) % 7);
}

QString TXtCalendar::HeaderText(int col) const {
  const int weekday = (static_cast<int>(startOfWeek_) + col) % 7;  // 0 Sunday
  // ShortDayName is given 1 to 6 for Monday to Saturday and 7 for Sunday, which is Qt's dayOfWeek
  // numbering.
  return XtDateText::ShortDayName(weekday == 0 ? 7 : weekday);
}

void TXtCalendar::Refresh(bool dayOnly) {
  updating_ = true;
  const QDate first(calendarDate_.year(), calendarDate_.month(), 1);
  // Qt's dayOfWeek gives Monday 1 to Sunday 7; mod 7 plus 1 turns it into Sunday 1 to Saturday 7.
  const int weekday = first.dayOfWeek() % 7 + 1;  // 1 Sunday ... 7 Saturday
  const int a = (weekday - static_cast<int>(startOfWeek_) + 7) % 7;
  // monthOffset_ is 1 minus the column of day 1, and a == 0 means that column is 6. Example: week
  // from Sunday (0) and day 1 on a Wednesday gives weekday 4, a = 4 and offset -2, so day 1 sits
  // at column 3 of row 1.
  monthOffset_ = a == 0 ? -5 : 2 - a;
  // k is never negative, since the offset is at most 1. It is at most 31 + 5 = 36, so the day
  // always lands within rows 1 to 6.
  const int k = calendarDate_.day() - monthOffset_;
  col_ = k % 7;
  row_ = k / 7 + 1;
  updating_ = false;
  // repaint draws at once; update only schedules a paint.
  if (dayOnly)
    repaint();
  else
    update();
}

void TXtCalendar::SetCalendarDate(const QDate& date) {
  QDate d = date;
  // The minimum is checked before the maximum. A date that is not a valid value after clamping is
  // dropped without a Change signal. An unchanged date still refreshes and emits Change.
  if (!XtDateText::IsNoDate(minDate_) && d < minDate_)
    d = minDate_;
  else if (!XtDateText::IsNoDate(maxDate_) && d > maxDate_)
    d = maxDate_;
  if (!XtDateText::IsValidDateValue(d)) return;
  calendarDate_ = d;
  Refresh(false);
  emit Change();
}

void TXtCalendar::ChangeDate(int year, int month, int day, bool dayOnly) {
  calendarDate_ = QDate(year, month, day);
  // Any date picked here turns off following the current date. SetCalendarDate leaves that flag as
  // it is.
  useCurrentDate_ = false;
  Refresh(dayOnly);
  emit Change();
}

void TXtCalendar::SetYear(int year) {
  if (year < 1 || year > 9999) return;
  int month = Month(), day = Day();
  if (!XtDateText::IsNoDate(minDate_)) {
    if (year < minDate_.year()) year = minDate_.year();
    if (year == minDate_.year()) {
      if (month < minDate_.month()) month = minDate_.month();
      if (month == minDate_.month() && day < minDate_.day()) day = minDate_.day();
    }
  }
  if (!XtDateText::IsNoDate(maxDate_)) {
    if (year > maxDate_.year()) year = maxDate_.year();
    if (year == maxDate_.year()) {
      if (month > maxDate_.month()) month = maxDate_.month();
      if (month == maxDate_.month() && day > maxDate_.day()) day = maxDate_.day();
    }
  }
  // Only a new year goes further. If clamping brings the year back to the current one, month and
  // day are left untouched.
  if (year == Year()) return;
  const int length = QDate(year, month, 1).daysInMonth();
  // The day is cut to the target month's length, so Feb 29 2024 moved to 2023 becomes Feb 28.
  ChangeDate(year, month, day > length ? length : day, false);
}

void TXtCalendar::SetMonth(int month) {
  if (month < 1 || month > 12 || month == Month()) return;
  const int year = Year();
  int day = Day();
  if (!XtDateText::IsNoDate(minDate_) && year == minDate_.year()) {
    if (month < minDate_.month()) month = minDate_.month();
    if (month == minDate_.month() && day < minDate_.day()) day = minDate_.day();
  }
  if (!XtDateText::IsNoDate(maxDate_) && year == maxDate_.year()) {
    if (month > maxDate_.month()) month = maxDate_.month();
    if (month == maxDate_.month() && day > maxDate_.day()) day = maxDate_.day();
  }
  // Example: Jan 31 moved to month 2 of 2023 gives Feb 28.
  const int length = QDate(year, month, 1).daysInMonth();
  if (day > length) day = length;
  if (month == Month() && day == Day()) return;
  ChangeDate(year, month, day, false);
}

void TXtCalendar::SetDay(int day) {
  // Days outside the current month, and the current day itself, are ignored. A day beyond a limit
  // is replaced by that limit's day.
  if (day < 1 || day > calendarDate_.daysInMonth() || day == Day()) return;
  const QDate d(Year(), Month(), day);
  if (!XtDateText::IsNoDate(minDate_) && d < minDate_)
    day = minDate_.day();
  else if (!XtDateText::IsNoDate(maxDate_) && d > maxDate_)
    day = maxDate_.day();
  ChangeDate(Year(), Month(), day, true);
}

void TXtCalendar::MoveMonth(int delta) {
  const int keep = Day();
  // Starting from the first or last day and adding delta days steps into the previous or next
  // month for a delta of ±1. Example: Mar 31 with -1 starts at Mar 1, lands in February, and the
  // kept day 31 is cut to 28 or 29.
  QDate d =
      delta <= 0 ? QDate(Year(), Month(), 1) : QDate(Year(), Month(), calendarDate_.daysInMonth());
  d = d.addDays(delta);
  const int length = d.daysInMonth();
  SetCalendarDate(QDate(d.year(), d.month(), keep < length ? keep : length));
}

void TXtCalendar::MoveYear(int delta) {
  // Feb 29 is first set to Feb 28 and drawn. The year step then starts from Feb 28, and the date
  // stays Feb 28 even if SetYear keeps the year.
  if (Month() == 2 && Day() == 29) {
    calendarDate_ = QDate(Year(), 2, 28);
    Refresh(true);
  }
  SetYear(Year() + delta);
}

void TXtCalendar::SetMinDate(const QDate& date) {
  if (date == minDate_) return;
  minDate_ = date;
  // The full Refresh after this redraws the cells that the new limit greys out, even when the date
  // itself stays.
  if (!XtDateText::IsNoDate(minDate_) && minDate_ > calendarDate_) SetCalendarDate(minDate_);
  Refresh(false);
}

void TXtCalendar::SetMaxDate(const QDate& date) {
  if (date == maxDate_) return;
  maxDate_ = date;
  if (!XtDateText::IsNoDate(maxDate_) && maxDate_ < calendarDate_) SetCalendarDate(maxDate_);
  Refresh(false);
}

void TXtCalendar::SetStartOfWeek(TDayOfWeekName day) {
  if (day == startOfWeek_) return;
  startOfWeek_ = day;
  Refresh(false);
}

void TXtCalendar::SetUseCurrentDate(bool on) {
  if (on == useCurrentDate_) return;
  useCurrentDate_ = on;
  // Turning the flag off keeps the date shown.
  if (on) SetCalendarDate(QDate::currentDate());
}

void TXtCalendar::SetWeekends(TDaysOfWeek days) {
  if (days == weekends_) return;
  weekends_ = days;
  Refresh(false);
}

void TXtCalendar::SetWeekendColor(const QColor& colour) {
  if (colour == weekendColor_) return;
  weekendColor_ = colour;
  update();
}

bool TXtCalendar::CanSelectCell(int col, int row) const {
  // readOnly_ is not applied while updating_ is set by Refresh.
  if (!updating_ && readOnly_) return false;
  const int day = CellDay(col, row);
  // Header cells, blank cells and dates beyond the limits cannot be selected.
  return day != 0 && DateWithinLimits(CellDate(col, row));
}

void TXtCalendar::SelectCell(int col, int row) {
  if (!CanSelectCell(col, row)) return;
  // SetDay's Refresh works out col_ and row_ again from the new date.
  col_ = col;
  row_ = row;
  // The grid's click: the current cell's day becomes the day.
  SetDay(CellDay(col, row));
}

QRect TXtCalendar::CellRect(int col, int row) const {
  return QRect(col * (colWidth_ + kGridLineWidth), row * (rowHeight_ + kGridLineWidth), colWidth_,
               rowHeight_);
}

QPoint TXtCalendar::CellAt(const QPoint& pt) const {
  if (colWidth_ <= 0 || rowHeight_ <= 0) return QPoint(-1, -1);
  const int col = pt.x() / (colWidth_ + kGridLineWidth);
  const int row = pt.y() / (rowHeight_ + kGridLineWidth);
  // Integer division rounds small negative coordinates to 0, hence the sign checks. Slack pixels
  // right of or below the grid give index 7 and are refused. A grid-line pixel counts as part of
  // the cell before it.
  if (col > 6 || row > 6 || pt.x() < 0 || pt.y() < 0) return QPoint(-1, -1);
  return QPoint(col, row);
}

void TXtCalendar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Pixels left over by the division stay unused at the right and bottom edges.
  colWidth_ = (width() - 6 * kGridLineWidth) / 7;
  rowHeight_ = (height() - 6 * kGridLineWidth) / 7;
}

void TXtCalendar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A NoFocus calendar, such as TLocCalendar, still takes clicks without taking the focus.
  if (focusPolicy() != Qt::NoFocus) setFocus(Qt::MouseFocusReason);
  const QPoint cell = CellAt(event->position().toPoint());
  if (cell.x() >= 0) SelectCell(cell.x(), cell.y());
}

void TXtCalendar::mouseDoubleClickEvent(QMouseEvent* event) {
  mousePressEvent(event);
  emit DblClick();
}

void TXtCalendar::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers shifts =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  const int key = event->key();
  // Left, Right and keypad minus or plus, with no Shift, Ctrl or Alt, move one day and may cross
  // into another month. Read-only calendars still accept the key but keep the date.
  if (shifts == Qt::NoModifier &&
      (key == Qt::Key_Left || key == Qt::Key_Right || (keypad && key == Qt::Key_Minus) ||
       (keypad && key == Qt::Key_Plus))) {
    const int step = key == Qt::Key_Left || key == Qt::Key_Minus ? -1 : 1;
    const QDate old = calendarDate_;
    const QDate next = calendarDate_.addDays(step);
    if (!readOnly_) {
      if (XtDateText::IsValidDateValue(next) && DateWithinLimits(next)) {
        calendarDate_ = next;
        useCurrentDate_ = false;
        // A step within the month repaints at once; a step into another month schedules a full
        // update.
        Refresh(next.month() == old.month());
        emit Change();
      }
    }
    event->accept();
    return;
  }
  const QString text = event->text();
  if (!text.isEmpty() && (text == QLatin1String("T") || text == QLatin1String("t"))) {
    // The date goes through SetCalendarDate, so today is clamped to the limits.
    SetCalendarDate(QDate::currentDate());
    event->accept();
    return;
  }
  switch (key) {
    case Qt::Key_Up:
      // Moves go through SelectCell: Up into the header row, or Home and End onto a blank cell of
      // the first or last row, do nothing.
      SelectCell(col_, row_ - 1);
      break;
    case Qt::Key_Down:
      SelectCell(col_, row_ + 1);
      break;
    case Qt::Key_Home:
      SelectCell(0, row_);
      break;
    case Qt::Key_End:
      SelectCell(6, row_);
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
}

void TXtCalendar::PaintCellExtra(QPainter&, const QRect&, int, int) {}

void TXtCalendar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // When flat, the background matches the parent's window colour, and the header uses the same
  // colour.
  const QColor back = Flat() && parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                               : palette().color(QPalette::Base);
  const QColor fixed = Flat() ? back : Pal(QPalette::Button);
  p.fillRect(rect(), back);
  // Grid lines: all of them in the grid, only the header's lower line when flat.
  p.setPen(Pal(QPalette::Dark));
  if (!Flat()) {
    for (int c = 1; c < 7; ++c) {
      // Gap pixel before column c: column c starts at c*(colWidth_+1), so this x is the one pixel
      // between it and column c-1.
      const int x = c * (colWidth_ + kGridLineWidth) - 1;
      p.drawLine(x, 0, x, height());
    }
    for (int r = 1; r < 7; ++r) {
      const int y = r * (rowHeight_ + kGridLineWidth) - 1;
      p.drawLine(0, y, width(), y);
    }
  } else {
    // In the flat style, the only line drawn is at y = rowHeight_, the gap pixel just under the
    // header row.
    const int y = rowHeight_;
    p.drawLine(0, y, width(), y);
  }
  for (int row = 0; row < 7; ++row) {
    for (int col = 0; col < 7; ++col) {
      const QRect r = CellRect(col, row);
      if (row == 0) {
        p.fillRect(r, fixed);
        p.setPen(IsWeekendColumn(col) ? weekendColor_ : Pal(QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, HeaderText(col));
        continue;
      }
      const int day = CellDay(col, row);
      const bool selected = col == col_ && row == row_;
      // The highlight is filled before the blank-cell check.
      if (selected) p.fillRect(r, Pal(QPalette::Highlight));
      if (day == 0) continue;
      const QString text = QString::number(day);
      // Dates beyond the limits win over selection and weekend colours. On a button-face
      // background they are drawn embossed: light text one pixel down-right, then dark text.
      // Otherwise they are drawn in the button-face colour.
      if (!DateWithinLimits(CellDate(col, row))) {
        const QColor face = Pal(QPalette::Button);
        if (back == face) {
          p.setPen(Pal(QPalette::Light));
          p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
          p.setPen(Pal(QPalette::Dark));
        } else {
          p.setPen(face);
        }
      } else if (selected) {
        p.setPen(Pal(QPalette::HighlightedText));
      } else if (IsWeekendColumn(col)) {
        p.setPen(weekendColor_);
      } else {
        p.setPen(Pal(QPalette::Text));
      }
      p.drawText(r, Qt::AlignCenter, text);
      // The hook runs only for day cells, after their text; header and blank cells never reach it.
      PaintCellExtra(p, r, col, row);
    }
  }
}

TLocCalendar::TLocCalendar(QWidget* parent) : TXtCalendar(parent) {
  // Disabled as a control but not for the mouse: it never takes the focus.
  setFocusPolicy(Qt::NoFocus);
  SetUseCurrentDate(false);
  // The calendar opens on today's date and does not follow the current date afterwards.
  SetCalendarDate(QDate::currentDate());
}

void TLocCalendar::PaintCellExtra(QPainter& p, const QRect& r, int col, int row) {
  // Blank cells give a null date, so only today's cell gets the sunken frame: dark top and left
  // edges, light bottom and right edges.
  if (CellDate(col, row) != QDate::currentDate()) return;
  p.setPen(Pal(QPalette::Dark));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(Pal(QPalette::Light));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}
