// The protocol viewer's text box: a code page 1251 text shown in a fixed font
// without wrapping, scrollable both ways, in which the user may select, copy
// and change the text (changes are shown and printed, never saved). An act
// of a big registry holds hundreds of thousands of lines: the box keeps the
// file's bytes once, as read, with the start of each line, and decodes only
// the lines it draws, copies or prints; a line the user changes is kept
// apart as text. A general text document would hold every character twice
// over and a record for each line, several times the file.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;
class QPrinter;

namespace kelmo {

class ProtocolText : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit ProtocolText(QWidget* parent = nullptr);

  // Shows `bytes`, a code page 1251 text whose lines end with CR LF, LF or
  // CR; the box keeps them as they are.
  void SetCp1251(QByteArray bytes);
  void setPlainText(const QString& text);
  void clear();
  // The text as shown, lines joined with LF.
  QString toPlainText() const;
  qsizetype LineCount() const { return static_cast<qsizetype>(lines_.size()); }
  QString Line(qsizetype index) const;

  // A place in the text: a line and a character of it.
  struct Place {
    qsizetype Line = 0;
    qsizetype Column = 0;
    friend bool operator==(const Place&, const Place&) = default;
    friend auto operator<=>(const Place&, const Place&) = default;
  };
  Place Cursor() const { return cursor_; }
  // Moves the cursor (kept within the text); `select` keeps the other end
  // of the selection where it was.
  void MoveCursor(Place to, bool select = false);
  void SelectAll();
  QString SelectedText() const;
  // Replaces the selection (or inserts at the cursor) with `text`, whose
  // line ends may be CR LF, LF or CR.
  void InsertText(const QString& text);
  void Copy() const;
  void Cut();
  void Paste();

  // Prints the text in the box's font, lines too long for the page carried
  // on to the next printed line, as many pages as it takes.
  void print(QPrinter* printer) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Cut, copy, paste and select all, as the keys do.
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // A line: its bytes in the file, or (Edited >= 0) the changed text in
  // edits_.
  struct Span {
    std::int64_t Start = 0;
    std::int32_t Length = 0;
    std::int32_t Edited = -1;
  };

  qsizetype LineLength(qsizetype index) const;
  void SetLine(qsizetype index, const QString& text);
  void RemoveSelection();
  bool HasSelection() const { return anchor_ != cursor_; }
  Place Clamped(Place place) const;
  // The place a character further on (or back), across a line end.
  Place Neighbour(Place place, bool forward) const;
  Place PlaceAt(const QPoint& point) const;
  int LineHeight() const;
  int VisibleLines() const;
  int TextX(qsizetype line, qsizetype column) const;
  void UpdateScrollBars();
  void EnsureCursorVisible();
  void TextChanged();

  QByteArray bytes_;
  std::vector<Span> lines_;
  std::vector<QString> edits_;
  qsizetype widestLine_ = 0;  // characters of the longest line shown so far
  Place cursor_;
  Place anchor_;
  bool focused_ = false;
};

}  // namespace kelmo
