// The archive folders of formed reports and the folder helpers under them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

#include "domain/folder_archive.h"
#include "recording_run_user.h"
#include "small_file_system.h"

using namespace kelmo;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file and link below a folder, relative, sorted.
QStringList Tree(const QString& folder) {
  QStringList names;
  std::function<void(const QString&)> walk = [&](const QString& dir) {
    for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot)) {
      if (e.isDir() && !e.isSymLink())
        walk(e.filePath());
      else
        names << QDir(folder).relativeFilePath(e.filePath());
    }
  };
  walk(folder);
  names.sort();
  return names;
}

}  // namespace

TEST(FolderTree, CopyKeepsOrReplacesAndFollowsNoLink) {
  QTemporaryDir dir, outside;
  const QDir d(dir.path());
  Write(d.filePath("src/a.txt"), "new a");
  Write(d.filePath("src/sub/b.txt"), "new b");
  Write(QDir(outside.path()).filePath("secret.txt"), "secret");
  QFile::link(QDir(outside.path()).filePath("secret.txt"), d.filePath("src/link.txt"));
  Write(d.filePath("dst/a.txt"), "old a");
  // A link at the destination is no copy: replaced, never written through.
  QDir().mkpath(d.filePath("dst/sub"));
  QFile::link(QDir(outside.path()).filePath("secret.txt"), d.filePath("dst/sub/b.txt"));

  // Kept: an existing file counts as copied.
  EXPECT_TRUE(CopyFolderTree(d.filePath("src"), d.filePath("dst"), true, false));
  EXPECT_EQ(Read(d.filePath("dst/a.txt")), "old a");
  EXPECT_EQ(Read(d.filePath("dst/sub/b.txt")), "new b");
  EXPECT_FALSE(QFileInfo(d.filePath("dst/sub/b.txt")).isSymLink());
  EXPECT_EQ(Read(QDir(outside.path()).filePath("secret.txt")), "secret");
  EXPECT_EQ(Tree(d.filePath("dst")), QStringList({"a.txt", "sub/b.txt"}));
  // Replaced.
  EXPECT_TRUE(CopyFolderTree(d.filePath("src"), d.filePath("dst"), true, true));
  EXPECT_EQ(Read(d.filePath("dst/a.txt")), "new a");
  // A destination that cannot take a file fails; stopping at it or not.
  QDir().mkpath(d.filePath("blocked/a.txt/inner"));
  EXPECT_FALSE(CopyFolderTree(d.filePath("src"), d.filePath("blocked"), false, true));
  EXPECT_EQ(Read(d.filePath("blocked/sub/b.txt")), "new b");
  EXPECT_FALSE(CopyFolderTree(d.filePath("missing"), d.filePath("dst"), true, true));
}

TEST(FolderTree, DeleteTakesReadOnlyFilesAndLeavesLinkTargets) {
  QTemporaryDir dir, outside;
  const QDir d(dir.path());
  const QString target = QDir(outside.path()).filePath("keep.dbf");
  Write(target, "outside");
  QFile(target).setPermissions(QFileDevice::ReadOwner);
  Write(d.filePath("split/Кругл/Бервинта/stacion.dbf"), "x");
  QFile(d.filePath("split/Кругл/Бервинта/stacion.dbf")).setPermissions(QFileDevice::ReadOwner);
  QFile::link(target, d.filePath("split/Кругл/keep.dbf"));
  QFile::link(outside.path(), d.filePath("split/outside"));
  QStringList failures;
  DeleteFolderTree(d.filePath("split"), failures);
  EXPECT_TRUE(failures.isEmpty()) << failures.join(' ').toStdString();
  EXPECT_FALSE(QFileInfo::exists(d.filePath("split")));
  EXPECT_EQ(Read(target), "outside");
  EXPECT_EQ(QFile(target).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
}

TEST(FolderArchive, FormationFromTablesPutsItsFilesAway) {
  QTemporaryDir dir;
  const QDir d(dir.path());
  for (const char* name :
       {"stacion.dbf", "MTL.DBF", "operat.dbf", "sfakt1.xls", "Sfakt1.xlsx", "Sreestr1.xlsx",
        "sfakti1_FF.xls", "Profils1_NCZ.xlsx", "sfakt2.xls", "Sfakt1_ON.xlsx", "Кр0504_0947.txt"})
    Write(d.filePath(name), name);
  Write(d.filePath("Отчет по стационару/Кругл/Бервинта/stacion.dbf"), "copy");
  Write(d.filePath("ОМС/Sfakt1.xlsx"), "earlier run");
  const QString act = d.filePath("Кр0504_0947.txt");

  const ArchiveResult r = ArchiveOmsFiles(dir.path(), 1, "ОМС", act);
  EXPECT_TRUE(r.Failures.isEmpty()) << r.Failures.join(' ').toStdString();
  EXPECT_TRUE(r.Undeleted.isEmpty());
  EXPECT_EQ(r.ProtocolPath, d.filePath("ОМС/Кр0504_0947.txt"));
  EXPECT_EQ(Tree(d.filePath("ОМС")),
            QStringList({"MTL.DBF", "Profils1_NCZ.xlsx", "Sfakt1.xlsx", "Sreestr1.xlsx",
                         "operat.dbf", "sfakt1.xls", "sfakti1_FF.xls", "stacion.dbf",
                         "Кр0504_0947.txt", "Кругл/Бервинта/stacion.dbf"}));
  // An earlier run's document is replaced without a question.
  EXPECT_EQ(Read(d.filePath("ОМС/Sfakt1.xlsx")), "Sfakt1.xlsx");
  // The tables stay; another type's documents and the one-channel invoice
  // stay; the split-report folder is gone.
  EXPECT_EQ(Tree(dir.path()).filter(QRegularExpression("^[^/]*$")),
            QStringList({"MTL.DBF", "Sfakt1_ON.xlsx", "operat.dbf", "sfakt2.xls", "stacion.dbf"}));
  EXPECT_FALSE(QFileInfo::exists(d.filePath("Отчет по стационару")));
}

// On a disk too small for the archive's copies: what could not be copied
// stays where it was, each failure is told with its cause, and nothing
// stands half-copied under an archive's name.
TEST(FolderArchive, DISABLED_ChildOnAFullDisk) {
  const QString disk = qEnvironmentVariable(test::kSmallFileSystemFolder);
  if (disk.isEmpty()) GTEST_SKIP() << "run by FullDiskLeavesNoHalfCopyAndSaysWhy";
  const QDir d(disk);
  const QByteArray big(200 * 1024, 'x');
  for (const char* name : {"stacion.dbf", "Sfakt1.xlsx", "Sreestr1.xlsx",
                           "Отчет по стационару/Кругл/Бервинта/stacion.dbf"})
    Write(d.filePath(name), big);
  const QString act = d.filePath("Кр0504_0947.txt");
  Write(act, "act");

  const ArchiveResult r = ArchiveOmsFiles(disk, 1, "ОМС", act);
  ASSERT_FALSE(r.Failures.isEmpty());
  for (const QString& failure : r.Failures)
    EXPECT_TRUE(failure.contains("No space left on device")) << failure.toStdString();
  // Whatever stands in the archive is whole; what failed is where it was.
  QStringList inArchive = Tree(d.filePath("ОМС"));
  for (const QString& name : inArchive)
    EXPECT_EQ(Read(d.filePath("ОМС/" + name)).size(), name.endsWith(".txt") ? 3 : big.size())
        << name.toStdString();
  for (const QString& failure : r.Failures) {
    const QString path = failure.section(": ", 0, 0).section(" (", 0, 0);
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  }
  EXPECT_EQ(ArchiveFailureLines(r), QStringList{"Не удалось переместить в архив:"} + r.Failures);
  test::RecordingRunUser user;
  ReportArchiveFailures(r, user);
  ASSERT_FALSE(user.messages.isEmpty());
  EXPECT_TRUE(user.messages[0].contains("No space left on device"))
      << user.messages[0].toStdString();
}

TEST(FolderArchive, FullDiskLeavesNoHalfCopyAndSaysWhy) {
  KELMO_SMALL_FILE_SYSTEM_OR_SKIP();
  QTemporaryDir dir;
  // Room for the registry's files and for one more of them, not for all the
  // archive's copies.
  const test::ChildRun child = test::RunOnSmallFileSystem(
      dir.path(), 1024, QStringLiteral("FolderArchive.DISABLED_ChildOnAFullDisk"));
  EXPECT_EQ(child.ExitCode, 0) << child.Output.toStdString();
  EXPECT_TRUE(child.Output.contains(QStringLiteral("[  PASSED  ] 1 test")))
      << child.Output.toStdString();
}

TEST(FolderArchive, LinkInTheArchivesPlaceTakesNothingOut) {
  QTemporaryDir dir, outside;
  const QDir d(dir.path());
  Write(d.filePath("sreestr1.xls"), "register");
  Write(d.filePath("КрБ0504_0947.txt"), "act");
  QFile::link(outside.path(), d.filePath("Бюджет"));
  const ArchiveResult r = ArchiveBudgetFiles(dir.path(), 1, d.filePath("КрБ0504_0947.txt"));
  EXPECT_EQ(r.Failures, QStringList{d.filePath("Бюджет") + ": папка архива не создана"});
  EXPECT_EQ(r.ProtocolPath, d.filePath("КрБ0504_0947.txt"));
  EXPECT_TRUE(QDir(outside.path()).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(d.filePath("sreestr1.xls")));
}

// A link at the reception's archive folder, or at a folder inside it:
// nothing is copied through it, and the split report, not archived, is not
// deleted.
TEST(FolderArchive, LinkAtTheOmsArchiveTakesNothingOutAndDeletesNothing) {
  for (const bool inside : {false, true}) {
    QTemporaryDir dir, outside;
    const QDir d(dir.path());
    Write(d.filePath("sreestr1.xls"), "register");
    Write(d.filePath("Кр0504_0947.txt"), "act");
    Write(d.filePath("Отчет по стационару/Кругл/Бервинта/stacion.dbf"), "copy");
    if (inside) {
      QDir().mkpath(d.filePath("ОМС"));
      QFile::link(outside.path(), d.filePath("ОМС/Кругл"));
    } else {
      QFile::link(outside.path(), d.filePath("ОМС"));
    }
    const ArchiveResult r = ArchiveOmsFiles(dir.path(), 1, "ОМС", d.filePath("Кр0504_0947.txt"));
    EXPECT_FALSE(r.Failures.isEmpty()) << inside;
    EXPECT_TRUE(QDir(outside.path()).isEmpty()) << inside;
    EXPECT_EQ(Read(d.filePath("Отчет по стационару/Кругл/Бервинта/stacion.dbf")), "copy") << inside;
    if (!inside) {
      EXPECT_EQ(r.Failures, QStringList{d.filePath("ОМС") + ": папка архива не создана"});
      EXPECT_EQ(r.ProtocolPath, d.filePath("Кр0504_0947.txt"));
      EXPECT_EQ(Read(d.filePath("sreestr1.xls")), "register");
    }
  }
}

// The archive keeps every act: an earlier formation's act of the same minute
// keeps its name, the new one takes a free one beside it.
TEST(FolderArchive, ActTakesAFreeNameInTheArchive) {
  QTemporaryDir dir;
  const QDir d(dir.path());
  Write(d.filePath("ОМС/Кр0504_0947.txt"), "earlier");
  Write(d.filePath("Кр0504_0947.txt"), "this");
  const ArchiveResult r = ArchiveOmsFiles(dir.path(), 1, "ОМС", d.filePath("Кр0504_0947.txt"));
  EXPECT_TRUE(r.Failures.isEmpty()) << r.Failures.join(' ').toStdString();
  EXPECT_EQ(r.ProtocolPath, d.filePath("ОМС/Кр0504_0947_1.txt"));
  EXPECT_EQ(Read(d.filePath("ОМС/Кр0504_0947.txt")), "earlier");
  EXPECT_EQ(Read(r.ProtocolPath), "this");
  EXPECT_FALSE(QFileInfo::exists(d.filePath("Кр0504_0947.txt")));
}

TEST(FolderArchive, WhatWasLeftIsTold) {
  test::RecordingRunUser user;
  ReportArchiveFailures({"act.txt", {"/r/sfakt1.xls", "/r/act.txt"}, {"/r/split/a.dbf"}}, user);
  EXPECT_EQ(user.captions, QStringList({"Архивирование", ""}));
  EXPECT_EQ(user.messages,
            QStringList({"Не удалось переместить в архив:\n/r/sfakt1.xls\n/r/act.txt",
                         "Could NOT delete /r/split/a.dbf"}));
  test::RecordingRunUser quiet;
  ReportArchiveFailures({"act.txt", {}, {}}, quiet);
  EXPECT_TRUE(quiet.messages.isEmpty());
}
