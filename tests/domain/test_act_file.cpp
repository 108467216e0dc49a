// The act file's names in a folder that may hold anything: its temporary
// name, the free names of acts of one minute, links, second names of other
// files and FIFOs under them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <functional>

#include "domain/act_file.h"
#include "domain/case_errors.h"

using namespace kelmo;

namespace {

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

// A link lying under the act's temporary name is replaced, never written
// through: the file it points to keeps its bytes, and the act is whole under
// its own name.
TEST(ActFile, LinkUnderTheTemporaryNameIsNotWrittenThrough) {
  QTemporaryDir dir;
  const QString outside = dir.filePath("outside.txt");
  {
    QFile f(outside);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  const QString path = dir.filePath("Кр0405_0942.txt");
  ASSERT_TRUE(QFile::link(outside, ActTempName(path)));
  ActFile act;
  act.Create(path);
  act.WriteLine("Акт");
  act.Close();
  EXPECT_EQ(Read(outside), "keep");
  EXPECT_EQ(Read(path), "\xC0\xEA\xF2\r\n");
  EXPECT_FALSE(QFile::exists(ActTempName(path)));
}

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

QByteArray ActText(const QString& line) {
  return QStringEncoder("windows-1251").encode(line) + "\r\n";
}

// The act's last line.
QString LastLine(const QString& path) {
  QStringList lines =
      QStringDecoder("windows-1251").decode(Read(path)).operator QString().split("\r\n");
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines.value(lines.size() - 1);
}

bool MakeFifo(const QString& path) {
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool IsFifo(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Puts a second name of `file` under `name`, replacing what lies there, as
// `ln -f` does.
bool HardLinkOver(const QString& file, const QString& name) {
  const QString made = name + ".new";
  return ::link(QFile::encodeName(file).constData(), QFile::encodeName(made).constData()) == 0 &&
         ::rename(QFile::encodeName(made).constData(), QFile::encodeName(name).constData()) == 0;
}

// A symbolic link to `target` under `name`, replacing what lies there.
bool SymLinkOver(const QString& target, const QString& name) {
  const QString made = name + ".new";
  return QFile::link(target, made) &&
         ::rename(QFile::encodeName(made).constData(), QFile::encodeName(name).constData()) == 0;
}

}  // namespace

// Acts are named by the minute: a second act of the minute takes the next
// free name, and one whose name was taken while it was written (another
// act, a link planted there) goes under the next free one when closed.
// Nothing under a name is ever replaced.
TEST(ActFile, NoActReplacesAnother) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Кр0405_0942.txt");
  ActFile first;
  first.Create(path);
  first.WriteLine("первый");
  first.Close();
  ActFile second;
  second.Create(path);
  EXPECT_EQ(second.FileName(), dir.filePath("Кр0405_0942_1.txt"));
  second.WriteLine("второй");
  second.Close();
  EXPECT_EQ(second.FileName(), dir.filePath("Кр0405_0942_1.txt"));
  EXPECT_EQ(Read(path), ActText("первый"));
  EXPECT_EQ(Read(second.FileName()), ActText("второй"));

  // Taken while written: by a file, then by a link to one outside.
  const QString third = dir.filePath("Кр0405_0943.txt");
  const QString outside = dir.filePath("outside.txt");
  Write(outside, "keep");
  ActFile act;
  act.Create(third);
  EXPECT_EQ(act.FileName(), third);
  act.WriteLine("третий");
  Write(third, "planted");
  ASSERT_TRUE(QFile::link(outside, dir.filePath("Кр0405_0943_1.txt")));
  act.Close();
  EXPECT_EQ(act.FileName(), dir.filePath("Кр0405_0943_2.txt"));
  EXPECT_EQ(Read(act.FileName()), ActText("третий"));
  EXPECT_EQ(Read(third), "planted");
  EXPECT_EQ(Read(outside), "keep");

  // A held act (a formation's) whose name was taken meanwhile.
  const QString fourth = dir.filePath("Кр0405_0944.txt");
  ActFile held;
  held.Create(fourth);
  held.WriteLine("четвёртый");
  held.HoldName();
  held.Close();
  Write(fourth, "another run");
  held.Publish(fourth, {"конец"});
  EXPECT_EQ(held.FileName(), dir.filePath("Кр0405_0944_1.txt"));
  EXPECT_EQ(Read(held.FileName()), ActText("четвёртый") + ActText("конец"));
  EXPECT_EQ(Read(fourth), "another run");

  // A move (out of "temp", into the archive) takes a free name the same way.
  const QString moved = dir.filePath("moved.txt");
  Write(moved, "moved");
  EXPECT_EQ(MoveActToFreeName(moved, path), dir.filePath("Кр0405_0942_2.txt"));
  EXPECT_EQ(Read(path), ActText("первый"));
  EXPECT_FALSE(QFile::exists(moved));
}

// What lies under the act's names, put there before the run or while it
// goes on: nothing outside the folder is written through a link, no file of
// other names is written into, and a FIFO never keeps the act waiting.
TEST(ActFile, LinksAndSpecialFilesUnderItsNames) {
  QTemporaryDir dir, elsewhere;
  const QString outside = QDir(elsewhere.path()).filePath("outside.txt");
  Write(outside, "keep");
  const auto unchanged = [&] {
    EXPECT_EQ(Read(outside), "keep");
    EXPECT_EQ(QFileInfo(outside).size(), 4);
  };

  // Before the run: a FIFO under the act's name and one under the next
  // name's temporary one, a second name of the outside file under the
  // next: each passed over.
  const QString path = dir.filePath("Кр0405_0950.txt");
  ASSERT_TRUE(MakeFifo(path));
  ASSERT_TRUE(MakeFifo(ActTempName(dir.filePath("Кр0405_0950_1.txt"))));
  ASSERT_TRUE(HardLinkOver(outside, ActTempName(dir.filePath("Кр0405_0950_2.txt"))));
  {
    ActFile act;
    act.Create(path);
    EXPECT_EQ(act.FileName(), dir.filePath("Кр0405_0950_3.txt"));
    act.WriteLine("акт");
    act.Close();
    EXPECT_EQ(Read(act.FileName()), ActText("акт"));
  }
  EXPECT_TRUE(IsFifo(path));
  unchanged();

  // While a held act waits for its split: a link to the outside file put
  // under its temporary name. The act is whole under its name, the link
  // stays as it was put, and the lines after it and the banner went
  // nowhere else.
  const struct {
    const char* what;
    std::function<bool(const QString&)> plant;
  } planted[] = {
      {"a link", [&](const QString& part) { return SymLinkOver(outside, part); }},
      {"a second name of another file",
       [&](const QString& part) { return HardLinkOver(outside, part); }},
  };
  int minute = 51;
  for (const auto& p : planted) {
    const QString act = dir.filePath(QStringLiteral("Кр0405_09%1.txt").arg(minute++));
    ActFile held;
    held.Create(act);
    held.WriteLine("акт");
    held.HoldName();
    held.Close();
    ASSERT_TRUE(p.plant(ActTempName(act))) << p.what;
    held.Publish(act, {"Работа прервана"});
    EXPECT_EQ(held.FileName(), act) << p.what;
    EXPECT_EQ(Read(act), ActText("акт") + ActText("Работа прервана")) << p.what;
    WriteVersionBanner(act, 1, "2.5.3/118", "", false);
    AppendToClosedAct(act, {"ещё"});
    EXPECT_EQ(LastLine(act), "ещё") << p.what;
    unchanged();
  }

  // While lines are written: the act's own file given a second name
  // outside. The act goes on in a copy of its own; the other name keeps
  // what it held then.
  {
    const QString act = dir.filePath("Кр0405_0953.txt");
    const QString second = QDir(elsewhere.path()).filePath("second.txt");
    ActFile open;
    open.Create(act);
    open.WriteLine("первая");
    ASSERT_EQ(::link(QFile::encodeName(ActTempName(act)).constData(),
                     QFile::encodeName(second).constData()),
              0);
    open.WriteLine("вторая");
    open.Close();
    EXPECT_EQ(Read(act), ActText("первая") + ActText("вторая"));
    EXPECT_EQ(Read(second), ActText("первая"));
    // A closed act's lines and banner do not go into a file of two names
    // either.
    ASSERT_EQ(
        ::link(QFile::encodeName(act).constData(), QFile::encodeName(second + "2").constData()), 0);
    AppendToClosedAct(act, {"третья"});
    WriteVersionBanner(act, 1, "2.5.3/118", "", false);
    EXPECT_EQ(Read(second + "2"), ActText("первая") + ActText("вторая"));
    EXPECT_EQ(LastLine(act), "третья");
  }

  // A closed act's name taken by a FIFO or a link: its later lines and its
  // banner are refused naming it, without waiting and without writing
  // through.
  for (const bool fifo : {true, false}) {
    const QString act = dir.filePath(fifo ? "fifo.txt" : "link.txt");
    if (fifo)
      ASSERT_TRUE(MakeFifo(act));
    else
      ASSERT_TRUE(QFile::link(outside, act));
    try {
      AppendToClosedAct(act, {"x"});
      ADD_FAILURE() << "appended";
    } catch (const ActFileError& e) {
      EXPECT_TRUE(
          QString::fromUtf8(e.what()).startsWith("Не удалось записать в файл " + act + ": "))
          << e.what();
    }
    EXPECT_THROW(WriteVersionBanner(act, 1, "2.5.3/118", "", false), std::runtime_error);
    ReleaseActRoom(act);
    unchanged();
  }
}
