// The act file's temporary name in a folder that may hold anything.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "domain/act_file.h"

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
