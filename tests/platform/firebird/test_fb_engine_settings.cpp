// The embedded engine's page cache: the program's attachment bounds it, also
// when the machine's firebird.conf asks for a cache many times bigger. The
// engine reads its configuration once a process, so this file runs alone:
// it points the engine at a configuration folder of its own (the installed
// engine's messages and character sets, a firebird.conf that asks for 20,000
// pages) before anything else talks to the engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "firebird/fb_database.h"
#include "firebird/fb_query.h"

using namespace kelmo;

namespace {

// The folder of the installed engine's `kind` ("msgdir", "intldir",
// "confdir"), as its fb_config says; empty when there is none.
QString InstalledFolder(const char* kind) {
  QProcess config;
  config.start(QStringLiteral("fb_config"), {QStringLiteral("--") + QLatin1String(kind)});
  if (!config.waitForFinished(10000) || config.exitCode() != 0) return {};
  return QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
}

bool WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

int PageBuffers(FbDatabase& db) {
  FbQuery q(db);
  q.setSql("select mon$page_buffers from mon$database");
  q.Open();
  return q.FieldByName("mon$page_buffers").toInt();
}

TEST(FbEngineSettingsTest, TheProgramsAttachmentBoundsThePageCache) {
  static int argc = 1;
  static char name[] = "test_fb_engine_settings";
  static char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  const QString messages = InstalledFolder("msgdir"), intl = InstalledFolder("intldir"),
                conf = InstalledFolder("confdir");
  if (messages.isEmpty() || intl.isEmpty() || conf.isEmpty())
    GTEST_SKIP() << "no fb_config of an installed Firebird";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // The engine loads the character sets' module only from under its own
  // folder, and not through a link: it is copied.
  QDir().mkpath(root.filePath("intl"));
  ASSERT_TRUE(QFile::copy(intl + "/libfbintl.so", root.filePath("intl/libfbintl.so")));
  ASSERT_TRUE(QFile::copy(intl + "/fbintl.conf", root.filePath("intl/fbintl.conf")));
  ASSERT_TRUE(QFile::copy(messages + "/firebird.msg", root.filePath("firebird.msg")));
  ASSERT_TRUE(QFile::copy(conf + "/plugins.conf", root.filePath("plugins.conf")));
  ASSERT_TRUE(WriteFile(root.filePath("firebird.conf"), "DefaultDbCachePages = 20000\n"));
  qputenv("FIREBIRD", QFile::encodeName(root.path()));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(WriteFile(dir.filePath("010_schema.sql"), "CREATE TABLE T (ID INTEGER);\n"));
  FbDatabase db("test_engine_settings");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(dir.path());
  db.Open();
  EXPECT_EQ(PageBuffers(db), FbDatabase::kEmbeddedPageBuffers);
  db.Close();
}

}  // namespace
