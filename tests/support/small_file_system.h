// A small file system for a test: a child run of this test program inside
// user and mount namespaces of its own, with a tmpfs of the given size
// mounted on a folder, so that a disk is full (or nearly) where the test
// wants it. Only the child sees the mount: the child does the work and the
// checks that need the files, and reports through its exit status and its
// output. Needs nothing but the kernel's unprivileged namespaces (util-linux
// `unshare`); where they are refused the test says so and skips.
#pragma once

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelmo::test {

// The environment variable that names the small file system's folder in the
// child.
inline constexpr char kSmallFileSystemFolder[] = "KELMO_SMALL_FS_FOLDER";

inline bool SmallFileSystemsAvailable() {
  static const bool available =
      QProcess::execute(QStringLiteral("unshare"),
                        {QStringLiteral("-Urm"), QStringLiteral("true")}) == 0;
  return available;
}

struct ChildRun {
  int ExitCode = -1;
  QString Output;
};

// Runs the test `testName` of this program (a DISABLED_ one, which reads the
// folder from kSmallFileSystemFolder) with `folder` a tmpfs of `sizeKb`
// kilobytes; `env` adds to the environment.
inline ChildRun RunOnSmallFileSystem(const QString& folder, int sizeKb, const QString& testName,
                                     const QProcessEnvironment& env = {}) {
  QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
  for (const QString& key : env.keys()) all.insert(key, env.value(key));
  all.insert(QString::fromLatin1(kSmallFileSystemFolder), folder);
  QProcess child;
  child.setProcessEnvironment(all);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStringLiteral("unshare"),
              {QStringLiteral("-Urm"), QStringLiteral("--propagation"), QStringLiteral("private"),
               QStringLiteral("sh"), QStringLiteral("-c"),
               QStringLiteral("mount -t tmpfs -o size=%1k tmpfs \"$0\" && exec \"$@\"").arg(sizeKb),
               folder, QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
               QStringLiteral("--gtest_also_run_disabled_tests"),
               QStringLiteral("--gtest_filter=") + testName});
  ChildRun run;
  if (!child.waitForFinished(600000)) {
    child.kill();
    child.waitForFinished();
  }
  run.Output = QString::fromUtf8(child.readAll());
  run.ExitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
  return run;
}

// Runs the child test `testName` on a small file system of `sizeKb`
// kilobytes mounted on a fresh temporary folder and expects it to pass.
inline void ExpectPassesOnSmallFileSystem(int sizeKb, const QString& testName) {
  QTemporaryDir dir;
  const ChildRun child = RunOnSmallFileSystem(dir.path(), sizeKb, testName);
  EXPECT_EQ(child.ExitCode, 0) << child.Output.toStdString();
  EXPECT_TRUE(child.Output.contains(QStringLiteral("[  PASSED  ] 1 test")))
      << child.Output.toStdString();
}

}  // namespace kelmo::test

// In a test: skips when this machine gives no small file systems.
#define KELMO_SMALL_FILE_SYSTEM_OR_SKIP()                                                   \
  if (!::kelmo::test::SmallFileSystemsAvailable())                                          \
  GTEST_SKIP() << "no unprivileged user and mount namespaces here (unshare -Urm refused): " \
                  "the full-disk cases cannot run"
