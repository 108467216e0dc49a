// The protocol viewer's text box: lines of a code page 1251 file kept as read,
// editing (typing, line ends, removal across lines, paste), the selection,
// and printing onto as many pages as the lines take.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPrinter>
#include <QStringConverter>
#include <QTemporaryDir>

#include "documents/un_corr_text.h"
#include "qt_test_application.h"

using namespace kelmo;

namespace {

QByteArray Cp1251(const QString& text) {
  QStringEncoder encode("windows-1251");
  return encode(text);
}

void Press(ProtocolText& box, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = QString()) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(&box, &event);
}

TEST(ProtocolTextTest, SplitsTheBytesAtEveryKindOfLineEnd) {
  struct Case {
    QByteArray bytes;
    QStringList lines;
  };
  const Case cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b", ""}},
      {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
      {Cp1251("Акт №1\r\nЛПУ: Больница."), {"Акт №1", "ЛПУ: Больница."}},
  };
  for (const Case& c : cases) {
    ProtocolText box;
    box.SetCp1251(c.bytes);
    QStringList shown;
    for (qsizetype i = 0; i < box.LineCount(); ++i) shown << box.Line(i);
    EXPECT_EQ(shown, c.lines) << c.bytes.toStdString();
    EXPECT_EQ(box.toPlainText(), c.lines.join('\n'));
  }
}

TEST(ProtocolTextTest, TypingLineEndsAndRemovalChangeTheShownText) {
  ProtocolText box;
  box.SetCp1251(Cp1251("Акт\r\nстрока\r\nконец"));
  box.MoveCursor({1, 3});
  Press(box, Qt::Key_X, Qt::NoModifier, "ж");
  EXPECT_EQ(box.Line(1), QString("стржока"));
  Press(box, Qt::Key_Return);
  EXPECT_EQ(box.toPlainText(), QString("Акт\nстрж\nока\nконец"));
  EXPECT_EQ(box.Cursor(), (ProtocolText::Place{2, 0}));
  Press(box, Qt::Key_Backspace);  // joins the lines again
  EXPECT_EQ(box.toPlainText(), QString("Акт\nстржока\nконец"));
  box.MoveCursor({0, 3});
  Press(box, Qt::Key_Delete);  // the line end after "Акт"
  EXPECT_EQ(box.toPlainText(), QString("Актстржока\nконец"));
  // A selection over two lines, removed by typing over it.
  box.MoveCursor({0, 1});
  box.MoveCursor({1, 2}, true);
  EXPECT_EQ(box.SelectedText(), QString("ктстржока\nко"));
  Press(box, Qt::Key_Y, Qt::NoModifier, "!");
  EXPECT_EQ(box.toPlainText(), QString("А!нец"));
  // Pasting text of several lines, whatever their line ends.
  box.InsertText("1\r\n2\r3\n");
  EXPECT_EQ(box.toPlainText(), QString("А!1\n2\n3\nнец"));
  EXPECT_EQ(box.Cursor(), (ProtocolText::Place{3, 0}));
}

TEST(ProtocolTextTest, SelectAllAndCopyTakeTheWholeText) {
  ProtocolText box;
  box.SetCp1251(Cp1251("первая\r\nвторая\r\n"));
  Press(box, Qt::Key_A, Qt::ControlModifier);
  Press(box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QString("первая\nвторая\n"));
  box.clear();
  EXPECT_TRUE(box.toPlainText().isEmpty());
  EXPECT_EQ(box.LineCount(), 1);
}

TEST(ProtocolTextTest, PrintsEveryLineOnAsManyPagesAsItTakes) {
  QTemporaryDir dir;
  const auto pages = [&](const QByteArray& text) {
    ProtocolText box;
    box.SetCp1251(text);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath("printed.pdf");
    printer.setOutputFileName(path);
    box.print(&printer);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(file.readAll().count("/Type /Page\n"));
  };
  QByteArray many;
  for (int i = 0; i < 300; ++i) many += "line " + QByteArray::number(i) + "\r\n";
  const int manyPages = pages(many);
  EXPECT_EQ(pages("one line\r\n"), 1);
  EXPECT_GE(manyPages, 3);
  // A line longer than the page is carried on, not cut: 300 such lines take
  // more pages than 300 short ones.
  EXPECT_GT(pages(many.replace("line", QByteArray(400, 'x'))), manyPages);
}

}  // namespace
