// The embedded engine's search for ICU at its first attachment in a process:
// it asks the loader for the ICU the process holds and no other, so that
// the loader never searches its library cache for an ICU version (each such
// search showing in LD_DEBUG=libs as "find library=libicu..."), and the
// engine still has its ICU: a collation of its own compares as ICU does.
// The search happens once a process, so the attachment runs in a child
// process of this program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "firebird/engine_icu.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"

using namespace kelmo;

namespace {

QCoreApplication& App() {
  static int argc = 1;
  static char name[] = "test_fb_engine_icu";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

// The first attachment of the child: a database made and opened, and ICU's
// case-blind comparison of Cyrillic text.
TEST(FbEngineIcuTest, DISABLED_FirstAttachmentOfAProcess) {
  App();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile schema(dir.filePath("010_schema.sql"));
  ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
  schema.write("CREATE TABLE T (ID INTEGER);\n");
  schema.close();
  FbDatabase db("test_engine_icu");
  db.setDatabaseName(dir.filePath("reg.fdb"));
  db.setScriptFolder(dir.path());
  db.Open();
  FbQuery q(db);
  q.setSql(
      "select case when _utf8 'Ёлка' collate unicode_ci = _utf8 'ёЛКА' then 1 else 0 end "
      "as same_text from rdb$database");
  q.Open();
  EXPECT_EQ(q.FieldByName("same_text").toInt(), 1);
  q.Close();
  db.Close();
}

TEST(FbEngineIcuTest, TheFirstAttachmentLooksForNoOtherIcuThanTheHeldOne) {
  App();
  if (HeldIcuVersion().isEmpty()) GTEST_SKIP() << "this process holds no ICU library";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
  QProcess child;
  child.setProcessEnvironment(environment);
  child.start(
      QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
      {QStringLiteral("--gtest_also_run_disabled_tests"),
       QStringLiteral("--gtest_filter=FbEngineIcuTest.DISABLED_FirstAttachmentOfAProcess")});
  ASSERT_TRUE(child.waitForFinished(120000));
  const QByteArray output = child.readAllStandardOutput();
  const QByteArray loader = child.readAllStandardError();
  ASSERT_EQ(child.exitCode(), 0) << output.constData();
  // The loader searched for the held ICU's libraries as the process started,
  // and for nothing else of ICU: without the answer the engine asked it for
  // some 460 names (libicuuc.so.5, .so.5_2, .so.52, .so.4, ... up to .so.72).
  QStringList others;
  const QRegularExpression search(QStringLiteral("find library=libicu[a-z0-9]*\\.so\\.([^ ]*) "));
  for (auto match = search.globalMatch(QString::fromLocal8Bit(loader)); match.hasNext();) {
    const QString version = match.next().captured(1);
    if (version != HeldIcuVersion()) others << version;
  }
  EXPECT_TRUE(others.isEmpty()) << others.size() << " searches, the first for "
                                << others.value(0).toStdString();
}

}  // namespace
