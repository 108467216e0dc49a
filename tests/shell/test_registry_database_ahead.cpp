// The registry database opened ahead of the main window: only an embedded
// database that exists and that kelmo.ini names is opened, and it is handed
// only to the window's connection to that database. A first start and a
// server's database are left to the window, and nothing is ever created
// ahead.
#include <gtest/gtest.h>

#include <QFile>

#include "firebird/fb_database.h"
#include "shell/registry_database_ahead.h"
#include "shell_test_support.h"

using namespace kelmo;

namespace {

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

TEST(RegistryDatabaseAhead, OpensOnlyTheEmbeddedDatabaseKelmoIniNames) {
  struct Case {
    const char* what;
    const char* ibdbase;  // nullptr: no kelmo.ini; "@": the other database's path
    bool databaseMade;
    bool windowNamesKelmoFdb;
    bool handed;
  };
  const Case cases[] = {
      {"a later start", "", true, true, true},
      {"a first start: no kelmo.ini", nullptr, false, true, false},
      {"kelmo.ini but no database yet", "", false, true, false},
      {"a server's database", "localhost:/srv/kelmo.fdb", true, true, false},
      {"kelmo.ini names another database", "@", true, true, false},
      {"the window opens another database", "", true, false, false},
  };
  for (const Case& c : cases) {
    test::TempStart start;
    const QString scripts = start.File("scripts");
    QDir().mkpath(scripts);
    WriteFile(scripts + "/010_schema.sql", "CREATE TABLE T (ID INTEGER);\n");
    const QString kelmoFdb = start.File("kelmo.fdb");
    const QString other = start.File("other.fdb");
    if (c.databaseMade) {
      for (const QString& path : {kelmoFdb, other}) {
        FbDatabase made("test_made");
        made.setDatabaseName(path);
        made.setScriptFolder(scripts);
        made.Open();
      }
    }
    if (c.ibdbase) {
      const QByteArray name = QByteArray(c.ibdbase) == "@" ? other.toUtf8() : QByteArray(c.ibdbase);
      WriteFile(start.File("kelmo.ini"), "[Options]\r\nIBDBase=" + name + "\r\n");
    }

    RegistryDatabaseAhead ahead(start.dir.path(), scripts);
    FbDatabase window("test_window");
    window.setDatabaseName(c.windowNamesKelmoFdb ? kelmoFdb : other);
    window.setScriptFolder(scripts);
    EXPECT_EQ(ahead.HandTo(window), c.handed) << c.what;
    EXPECT_EQ(window.Connected(), c.handed) << c.what;
    // Nothing is made ahead: a missing database is the window's to make.
    EXPECT_EQ(QFile::exists(kelmoFdb), c.databaseMade) << c.what;
    // Handed once.
    FbDatabase again("test_again");
    again.setDatabaseName(kelmoFdb);
    again.setScriptFolder(scripts);
    EXPECT_FALSE(ahead.HandTo(again)) << c.what;
  }
}

}  // namespace
