// The protocol viewer's text box.
#include "un_corr_text.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <algorithm>

#include "bytes/code_pages.h"

namespace kelmo {
namespace {

// Draws and edits a plain text held as code page 1251 bytes plus a table of line spans, without
// wrapping. The vertical scroll bar counts lines and the horizontal one counts pixels. SetCp1251
// indexes the line ends once. Line decodes one span on demand, or returns its replacement from
// edits_, and painting, selection, the clipboard and printing all read through Line. Edits replace
// whole lines through SetLine and splice lines_; TextChanged then clamps cursor_ and anchor_ and
// resizes the scroll bars. lines_ always holds at least one line, which Clamped relies on. kMargin
// is the pixel gap left of the text.
constexpr int kMargin = 4;

// `text` split at its line ends (CR LF, LF or CR).
QStringList SplitLines(const QString& text) {
  // CR LF pairs are merged first, so that one break does not become two; "a\r\nb\rc" becomes
  // "a\nb\nc" and splits into three lines, and an empty text still yields one empty part.
  QString unified = text;
  unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return unified.split(QLatin1Char('\n'));
}

// Characters a double click selects as one word: letters, digits and underscore, so "id_ill" is
// taken whole.
bool IsWordCharacter(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

}  // namespace

ProtocolText::ProtocolText(QWidget* parent) : QAbstractScrollArea(parent) {
  // A fixed pitch matters because PlaceAt's first guess and the horizontal scroll range both
  // assume every character is as wide as 'M'.
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  setFont(font);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // clear leaves one empty line, so the cursor always has a line to stand on.
  clear();
}

// Indexes line ends without decoding. A CR LF pair ends a line once, a lone CR or LF ends one
// each, and the bytes after the last end always form a line. For example "a\r\nb\n" gives "a" at
// (0,1), "b" at (3,1) and an empty last line at (5,0).
void ProtocolText::SetCp1251(QByteArray bytes) {
  bytes_ = std::move(bytes);
  lines_.clear();
  // Earlier edits go together with the bytes they replaced.
  edits_.clear();
  widestLine_ = 0;
  const char* data = bytes_.constData();
  const std::int64_t size = bytes_.size();
  std::int64_t start = 0;
  const auto add = [&](std::int64_t end) {
    // The length is capped so that it fits Span's 32-bit field.
    const auto length = static_cast<std::int32_t>(std::min<std::int64_t>(end - start, INT32_MAX));
    lines_.push_back({start, length, -1});
    widestLine_ = std::max<qsizetype>(widestLine_, length);
  };
  for (std::int64_t i = 0; i < size; ++i) {
    if (data[i] != '\r' && data[i] != '\n') continue;
    add(i);
    // Skips the LF of a CR LF pair so that it does not end a second, empty line.
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  add(size);
  lines_.shrink_to_fit();
  // Both ends return to the text's start; TextChanged then sets the scroll ranges from the new
  // widestLine_.
  cursor_ = anchor_ = {};
  TextChanged();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
}

// SetCp1251({}) resets all state, and its one empty line is dropped. Each given line is then
// stored as an edit, since no bytes stand behind it.
void ProtocolText::setPlainText(const QString& text) {
  SetCp1251({});
  lines_.clear();
  for (const QString& line : SplitLines(text)) {
    lines_.push_back({0, 0, -1});
    SetLine(LineCount() - 1, line);
  }
  TextChanged();
}

void ProtocolText::clear() {
  SetCp1251({});
}

// Length counts characters for either kind of span: a 1251 byte is one character, and SetLine
// stores the edit's size.
qsizetype ProtocolText::LineLength(qsizetype index) const {
  return lines_[static_cast<std::size_t>(index)].Length;
}

QString ProtocolText::Line(qsizetype index) const {
  const Span& span = lines_[static_cast<std::size_t>(index)];
  // An edited line comes from edits_ without reading the bytes.
  if (span.Edited >= 0) return edits_[static_cast<std::size_t>(span.Edited)];
  QString text(span.Length, Qt::Uninitialized);
  // Code page 1251 is one byte a character: a line decodes byte by byte.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes_.constData() + span.Start);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  for (std::int32_t i = 0; i < span.Length; ++i)
    out[i] = bytes::ToUnicode(bytes::CodePage::Cp1251, data[i]);
  return text;
}

QString ProtocolText::toPlainText() const {
  QString text;
  for (qsizetype i = 0; i < LineCount(); ++i) {
    if (i > 0) text += QLatin1Char('\n');
    text += Line(i);
  }
  return text;
}

// Reuses the span's slot in edits_ if it already has one, and appends a slot otherwise.
// widestLine_ only grows, so the horizontal range can stay wider than the text after a long line
// is shortened or removed.
void ProtocolText::SetLine(qsizetype index, const QString& text) {
  Span& span = lines_[static_cast<std::size_t>(index)];
  if (span.Edited < 0) {
    span.Edited = static_cast<std::int32_t>(edits_.size());
    edits_.push_back(text);
  } else {
    edits_[static_cast<std::size_t>(span.Edited)] = text;
  }
  span.Length = static_cast<std::int32_t>(text.size());
  widestLine_ = std::max(widestLine_, text.size());
}

// Pulls the line into 0..LineCount()-1 first, then the column into that line's length; {-1, 9}
// over a first line of 4 characters becomes {0, 4}.
ProtocolText::Place ProtocolText::Clamped(Place place) const {
  place.Line = std::clamp<qsizetype>(place.Line, 0, LineCount() - 1);
  place.Column = std::clamp<qsizetype>(place.Column, 0, LineLength(place.Line));
  return place;
}

// At a line end a forward step crosses to column 0 of the next line. At the very start or end of
// the text the place comes back unchanged.
ProtocolText::Place ProtocolText::Neighbour(Place place, bool forward) const {
  if (forward) {
    if (place.Column < LineLength(place.Line)) return {place.Line, place.Column + 1};
    if (place.Line + 1 < LineCount()) return {place.Line + 1, 0};
  } else {
    if (place.Column > 0) return {place.Line, place.Column - 1};
    if (place.Line > 0) return {place.Line - 1, LineLength(place.Line - 1)};
  }
  return place;
}

void ProtocolText::MoveCursor(Place to, bool select) {
  cursor_ = Clamped(to);
  // Without select the anchor follows the cursor, so the selection collapses.
  if (!select) anchor_ = cursor_;
  EnsureCursorVisible();
  viewport()->update();
}

void ProtocolText::SelectAll() {
  // The anchor goes to the start and the cursor to the end; the view is not scrolled.
  anchor_ = {};
  cursor_ = {LineCount() - 1, LineLength(LineCount() - 1)};
  viewport()->update();
}

QString ProtocolText::SelectedText() const {
  // Places compare by line and then by column, so min and max order the ends whichever way the
  // selection was made. Over the lines "abcd" and "xyz", {0,2} to {1,1} gives "cd\nx".
  const Place from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
  QString text;
  for (qsizetype i = from.Line; i <= to.Line; ++i) {
    const QString line = Line(i);
    const qsizetype begin = i == from.Line ? from.Column : 0;
    const qsizetype end = i == to.Line ? to.Column : line.size();
    text += line.mid(begin, end - begin);
    if (i < to.Line) text += QLatin1Char('\n');
  }
  return text;
}

// Joins the head of the first selected line to the tail of the last and erases the lines after the
// first, up to and including the last. Scroll bars and repaint are left to the caller's
// TextChanged.
void ProtocolText::RemoveSelection() {
  if (!HasSelection()) return;
  const Place from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
  const QString joined = Line(from.Line).left(from.Column) + Line(to.Line).mid(to.Column);
  SetLine(from.Line, joined);
  lines_.erase(lines_.begin() + from.Line + 1, lines_.begin() + to.Line + 1);
  cursor_ = anchor_ = from;
}

void ProtocolText::InsertText(const QString& text) {
  RemoveSelection();
  // Any text yields at least one part; one part means no line break was inserted.
  const QStringList parts = SplitLines(text);
  const QString line = Line(cursor_.Line);
  const QString head = line.left(cursor_.Column), tail = line.mid(cursor_.Column);
  if (parts.size() == 1) {
    SetLine(cursor_.Line, head + parts.front() + tail);
    cursor_.Column += parts.front().size();
  } else {
    // With several parts, the first ends the current line and the others become new lines, the old
    // tail appended to the last. "X\nY" at column 2 of "abcd" gives "abX" and "Ycd", with the
    // cursor at {line+1, 1}.
    SetLine(cursor_.Line, head + parts.front());
    // These empty spans become edits in the SetLine calls that follow.
    lines_.insert(lines_.begin() + cursor_.Line + 1, parts.size() - 1, Span{});
    for (qsizetype k = 1; k < parts.size(); ++k)
      SetLine(cursor_.Line + k, parts[k] + (k + 1 == parts.size() ? tail : QString()));
    cursor_ = {cursor_.Line + parts.size() - 1, parts.back().size()};
  }
  anchor_ = cursor_;
  TextChanged();
  EnsureCursorVisible();
}

void ProtocolText::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void ProtocolText::Cut() {
  // Copy runs first, because RemoveSelection deletes what SelectedText reads.
  Copy();
  RemoveSelection();
  TextChanged();
}

void ProtocolText::Paste() {
  const QString text = QApplication::clipboard()->text();
  // An empty clipboard changes nothing and keeps the selection.
  if (!text.isEmpty()) InsertText(text);
}

int ProtocolText::LineHeight() const {
  // Never below 1, because VisibleLines and PlaceAt divide by it.
  return std::max(1, fontMetrics().lineSpacing());
}

int ProtocolText::VisibleLines() const {
  // Whole lines that fit, at least one, so that paging always moves.
  return std::max(1, viewport()->height() / LineHeight());
}

int ProtocolText::TextX(qsizetype line, qsizetype column) const {
  // Viewport x of a boundary: the margin, minus the scroll, plus the width of the line's first
  // `column` characters.
  return kMargin - horizontalScrollBar()->value() +
         fontMetrics().horizontalAdvance(Line(line).left(column));
}

ProtocolText::Place ProtocolText::PlaceAt(const QPoint& point) const {
  Place place;
  // The row is the top line's index plus the point's row; y above the viewport counts as the top
  // row.
  place.Line = verticalScrollBar()->value() + std::max(0, point.y()) / LineHeight();
  place.Line = std::clamp<qsizetype>(place.Line, 0, LineCount() - 1);
  // The font is of fixed pitch; the steps below correct the first guess for
  // one that is not.
  const QString line = Line(place.Line);
  const int width = std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M')));
  const int x = point.x() - kMargin + horizontalScrollBar()->value();
  // A first guess rounded to the nearest boundary: with 'M' 8 pixels wide, x = 13 gives (13 + 4) /
  // 8 = 2.
  qsizetype column = std::clamp<qsizetype>((x + width / 2) / width, 0, line.size());
  const QFontMetrics metrics = fontMetrics();
  // The pixel middle of character c; a point left of it lies before c.
  const auto middleOf = [&](qsizetype c) {
    return (metrics.horizontalAdvance(line.left(c)) + metrics.horizontalAdvance(line.left(c + 1))) /
           2;
  };
  while (column > 0 && middleOf(column - 1) > x) --column;
  while (column < line.size() && middleOf(column) <= x) ++column;
  place.Column = column;
  return place;
}

void ProtocolText::UpdateScrollBars() {
  const int visible = VisibleLines();
  // The range is in lines: with 10 lines and 4 visible it is 0..6, so the last page shows the last
  // line at the bottom.
  verticalScrollBar()->setRange(0, static_cast<int>(std::max<qsizetype>(0, LineCount() - visible)));
  verticalScrollBar()->setPageStep(visible);
  verticalScrollBar()->setSingleStep(1);
  const int width = fontMetrics().horizontalAdvance(QLatin1Char('M'));
  // Computed in 64 bits so a very long line does not overflow int before it is clamped.
  const qint64 textWidth = static_cast<qint64>(widestLine_) * width + 2 * kMargin;
  horizontalScrollBar()->setRange(
      0, static_cast<int>(std::clamp<qint64>(textWidth - viewport()->width(), 0, INT32_MAX)));
  horizontalScrollBar()->setPageStep(viewport()->width());
  horizontalScrollBar()->setSingleStep(std::max(1, width));
}

void ProtocolText::EnsureCursorVisible() {
  QScrollBar* v = verticalScrollBar();
  if (cursor_.Line < v->value()) v->setValue(static_cast<int>(cursor_.Line));
  // Scrolls just enough for the cursor's line to become the bottom visible line.
  if (cursor_.Line >= v->value() + VisibleLines())
    v->setValue(static_cast<int>(cursor_.Line - VisibleLines() + 1));
  QScrollBar* h = horizontalScrollBar();
  // Adding back the scroll value makes x a position in the whole text rather than in the viewport.
  const int x = TextX(cursor_.Line, cursor_.Column) + h->value();
  const int width = fontMetrics().horizontalAdvance(QLatin1Char('M'));
  if (x - kMargin < h->value()) h->setValue(x - kMargin);
  // Scrolls so one character's width stays visible beyond the caret.
  if (x + width > h->value() + viewport()->width())
    h->setValue(x + 2 * width - viewport()->width());
}

// Runs after any change to lines_; both ends are clamped, since their lines may be gone.
void ProtocolText::TextChanged() {
  cursor_ = Clamped(cursor_);
  anchor_ = Clamped(anchor_);
  UpdateScrollBars();
  viewport()->update();
}

void ProtocolText::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.setFont(font());
  const QFontMetrics metrics = fontMetrics();
  const int height = LineHeight();
  const qsizetype first = verticalScrollBar()->value();
  // One row more than fits, so that a partly shown bottom row is drawn too.
  const qsizetype last = std::min(LineCount(), first + VisibleLines() + 1);
  const Place from = std::min(anchor_, cursor_), to = std::max(anchor_, cursor_);
  const int left = kMargin - horizontalScrollBar()->value();
  for (qsizetype i = first; i < last; ++i) {
    const int top = static_cast<int>(i - first) * height;
    const QString line = Line(i);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(left, top + metrics.ascent(), line);
    // A selected row is drawn twice: plain first, then a highlight rectangle with the same text
    // clipped to it in the highlighted colour.
    if (!HasSelection() || i < from.Line || i > to.Line) continue;
    const qsizetype begin = i == from.Line ? from.Column : 0;
    const int x0 = left + metrics.horizontalAdvance(line.left(begin));
    // A row whose selection goes on past its end gets one more average character width, showing
    // the line break as selected.
    const int x1 = i == to.Line
                       ? left + metrics.horizontalAdvance(line.left(to.Column))
                       : left + metrics.horizontalAdvance(line) + metrics.averageCharWidth();
    const QRect selected(x0, top, x1 - x0, height);
    painter.fillRect(selected, palette().color(QPalette::Highlight));
    painter.save();
    painter.setClipRect(selected);
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(left, top + metrics.ascent(), line);
    painter.restore();
  }
  // The caret is a one-pixel bar drawn only while the box has focus.
  if (focused_ && cursor_.Line >= first && cursor_.Line < last) {
    const int x = TextX(cursor_.Line, cursor_.Column);
    const int top = static_cast<int>(cursor_.Line - first) * height;
    painter.fillRect(QRect(x, top, 1, height), palette().color(QPalette::Text));
  }
}

void ProtocolText::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void ProtocolText::scrollContentsBy(int, int) {
  // paintEvent reads the scroll values itself, so a repaint is all a scroll needs.
  viewport()->update();
}

void ProtocolText::focusInEvent(QFocusEvent* event) {
  focused_ = true;
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void ProtocolText::focusOutEvent(QFocusEvent* event) {
  focused_ = false;
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

void ProtocolText::keyPressEvent(QKeyEvent* event) {
  // The shortcuts are checked first, so that Ctrl+C and the like never reach text insertion.
  if (event->matches(QKeySequence::SelectAll)) return SelectAll();
  if (event->matches(QKeySequence::Copy)) return Copy();
  if (event->matches(QKeySequence::Cut)) return Cut();
  if (event->matches(QKeySequence::Paste)) return Paste();
  const bool select = event->modifiers() & Qt::ShiftModifier;
  const bool whole = event->modifiers() & Qt::ControlModifier;
  Place to = cursor_;
  switch (event->key()) {
    case Qt::Key_Left:
      return MoveCursor(Neighbour(to, false), select);
    case Qt::Key_Right:
      return MoveCursor(Neighbour(to, true), select);
    case Qt::Key_Up:
      return MoveCursor({to.Line - 1, to.Column}, select);
    case Qt::Key_Down:
      return MoveCursor({to.Line + 1, to.Column}, select);
    case Qt::Key_PageUp:
      return MoveCursor({to.Line - VisibleLines(), to.Column}, select);
    case Qt::Key_PageDown:
      return MoveCursor({to.Line + VisibleLines(), to.Column}, select);
    case Qt::Key_Home:
      return MoveCursor(whole ? Place{} : Place{to.Line, 0}, select);
    case Qt::Key_End:
      return MoveCursor(whole ? Place{LineCount() - 1, LineLength(LineCount() - 1)}
                              : Place{to.Line, LineLength(to.Line)},
                        select);
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      // Without a selection the character before (or after) the cursor, a
      // line end included, is removed.
      if (!HasSelection()) cursor_ = Neighbour(cursor_, event->key() == Qt::Key_Delete);
      // The one-character step leaves cursor and anchor apart, so RemoveSelection deletes just
      // that character, joining lines at a line end. At a text edge Neighbour returns the same
      // place and nothing is removed.
      RemoveSelection();
      TextChanged();
      return EnsureCursorVisible();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return InsertText(QStringLiteral("\n"));
    default:
      break;
  }
  const QString text = event->text();
  // Only printable text typed without Ctrl is inserted; other keys go to the base class.
  if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier))
    return InsertText(text);
  QAbstractScrollArea::keyPressEvent(event);
}

void ProtocolText::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  // With Shift, the click extends the selection from the current anchor.
  MoveCursor(PlaceAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ProtocolText::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) MoveCursor(PlaceAt(event->position().toPoint()), true);
}

void ProtocolText::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const Place at = PlaceAt(event->position().toPoint());
  const QString line = Line(at.Line);
  // Widens both ways from the clicked boundary over word characters; a click with no word
  // character on either side selects nothing.
  qsizetype begin = at.Column, end = at.Column;
  while (begin > 0 && IsWordCharacter(line.at(begin - 1))) --begin;
  while (end < line.size() && IsWordCharacter(line.at(end))) ++end;
  anchor_ = {at.Line, begin};
  cursor_ = {at.Line, end};
  viewport()->update();
}

void ProtocolText::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* cut = menu.addAction(QStringLiteral("Вырезать"), this, [this] { Cut(); });
  QAction* copy = menu.addAction(QStringLiteral("Копировать"), this, [this] { Copy(); });
  menu.addAction(QStringLiteral("Вставить"), this, [this] { Paste(); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Выделить все"), this, [this] { SelectAll(); });
  // Cut and Copy are offered only when there is a selection.
  cut->setEnabled(HasSelection());
  copy->setEnabled(HasSelection());
  menu.exec(event->globalPos());
}

// Fills pages top down, starting a new page after perPage lines. Each text line is cut into pieces
// that fit the page width, and the do-while still prints an empty line as one empty piece.
void ProtocolText::print(QPrinter* printer) const {
  QPainter painter(printer);
  if (!painter.isActive()) return;
  painter.setFont(font());
  const QFontMetrics metrics = painter.fontMetrics();
  const int width = std::max(1, painter.viewport().width());
  const int height = std::max(1, painter.viewport().height());
  const int lineHeight = std::max(1, metrics.lineSpacing());
  const int perPage = std::max(1, height / lineHeight);
  int onPage = 0;
  const auto printLine = [&](const QString& piece) {
    if (onPage == perPage) {
      printer->newPage();
      onPage = 0;
    }
    painter.drawText(0, onPage * lineHeight + metrics.ascent(), piece);
    ++onPage;
  };
  for (qsizetype i = 0; i < LineCount(); ++i) {
    const QString line = Line(i);
    qsizetype start = 0;
    do {
      // The longest piece that fits the page's width, at least a character.
      qsizetype low = 1, high = line.size() - start;
      while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(line.mid(start, middle)) <= width)
          low = middle;
        else
          high = middle - 1;
      }
      printLine(line.mid(start, std::max<qsizetype>(low, 0)));
      start += std::max<qsizetype>(low, 1);
    } while (start < line.size());
  }
}

}  // namespace kelmo
