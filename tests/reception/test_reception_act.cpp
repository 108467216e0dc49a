// The act's pieces without a window: the time in its name, the table cells,
// the stop block, the copy out of "temp" that never loses the act, the
// required files by period and the identification's reasons.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "domain/act_file.h"
#include "domain/reception_state.h"
#include "reception/frame/reception_run.h"
#include "reception/loading/registry_dbf_set.h"
#include "reception/preliminary/preliminary_checks.h"
#include "reception_fixture.h"

using namespace kelmo;

TEST(ReceptionAct, TimeTextOfTheActName) {
  EXPECT_EQ(ReceptionTimeTextOf("09:42:10"), "0942");
  EXPECT_EQ(ReceptionTimeTextOf("7:05:00"), "0705");
  EXPECT_EQ(LongTimeText(QTime(7, 5, 0)), "7:05:00");
  EXPECT_EQ(ReceptionTimeTextOf(LongTimeText(QTime(7, 5, 0))), "0705");
  EXPECT_EQ(ActPrefix(StacType::RoundTheClock), "Кр");
  EXPECT_EQ(ActPrefix(StacType::DayAtHospital), "ДнСт");
  EXPECT_EQ(StacTypeLine(StacType::DayAtPolyclinic), "Тип стационара: дневной при поликлинике.");
}

TEST(ReceptionAct, CellsRulesAndStopBlock) {
  EXPECT_EQ(RightAligned("ab", 5), "   ab");
  EXPECT_EQ(RightAligned("abcdef", 3), "abcdef");  // a longer value is written whole
  EXPECT_EQ(TableRow({{"1", 2}, {"xy", 3}}), "| 1| xy|");
  EXPECT_EQ(StopSeparator(), QString(65, '='));
  EXPECT_EQ(StopBlock({"a", "b"}),
            (QStringList{"", "a", "b", "", QString(65, '='), "", "Подпись экономиста:"}));
}

// The act stands under its name only once it is whole: while it is written
// (and after a kill) nothing is there, closing puts it there, discarding
// leaves nothing; a closed act takes the lines of a run broken after it.
TEST(ReceptionAct, FileIsCodePage1251WithCrLfAndAppearsWhole) {
  QTemporaryDir dir;
  const QString path = dir.filePath("act.txt");
  const auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  };
  ActFile act;
  act.Create(path);
  act.WriteLine("Акт");
  act.WriteLine();
  EXPECT_FALSE(QFile::exists(path));
  act.Close();
  EXPECT_EQ(bytes(path), QByteArray("\xC0\xEA\xF2\r\n\r\n"));
  EXPECT_THROW(act.WriteLine("x"), ActFileError);
  AppendToClosedAct(path, {"", "Работа прервана"});
  EXPECT_EQ(bytes(path), QByteArray("\xC0\xEA\xF2\r\n\r\n\r\n\xD0\xE0\xE1\xEE\xF2\xE0 "
                                    "\xEF\xF0\xE5\xF0\xE2\xE0\xED\xE0\r\n"));
  // The room kept for a broken run's lines goes back at the end of the run.
  ReleaseActRoom(path);
  EXPECT_EQ(QFileInfo(path).size(), 26);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_LE(st.st_blocks * 512, 4096);

  const QString dropped = dir.filePath("dropped.txt");
  act.Create(dropped);
  act.WriteLine("half");
  act.Discard();
  EXPECT_FALSE(QFile::exists(dropped));
  EXPECT_FALSE(act.IsOpen());
  try {
    act.Create(dir.filePath("no/such/folder/act.txt"));
    ADD_FAILURE() << "created";
  } catch (const ActFileError& e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
        "Не удалось создать файл " + dir.filePath("no/such/folder/act.txt") + ": "))
        << e.what();
  }
}

// A held act (a formation's through its split) stays under its temporary
// name when closed and takes its own only when published, with the lines of
// a stop after its summary. What a killed run left under the temporary name
// is ended by the next run's clean-up and put under its name, or a free one
// beside it when another act took the name; an act already under its name
// gets the line at its end.
TEST(ReceptionAct, HeldAndBrokenActsTakeTheirNamesOnlyEnded) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Кр0405_0942.txt");
  const QString part = path + ".part";
  EXPECT_EQ(ActTempName(path), part);
  const auto lines = [](const QString& file) { return test::ReadActLines(file); };
  ActFile act;
  act.Create(path);
  act.WriteLine("Акт");
  act.HoldName();
  act.Close();
  EXPECT_TRUE(act.Held());
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QFile::exists(part));
  act.Publish(path, {"", "Работа прервана: стоп"});
  EXPECT_FALSE(act.Held());
  EXPECT_FALSE(QFile::exists(part));
  EXPECT_EQ(lines(path), (QStringList{"Акт", "", "Работа прервана: стоп"}));

  const auto killed = [](const QString& file, const QByteArray& bytes) {
    QFile f(ActTempName(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  const QStringList end{"", "Работа прервана: приём не закончен"};
  // Killed: the temporary file ended and named.
  const QString second = dir.filePath("Кр0405_0950.txt");
  killed(second, "\xC0\xEA\xF2\r\n");
  EXPECT_EQ(EndActOfBrokenRun(second, end), second);
  EXPECT_FALSE(QFile::exists(ActTempName(second)));
  EXPECT_EQ(lines(second), (QStringList{"Акт"} + end));
  // Its name taken meanwhile: the other act stays, this one goes beside it.
  killed(path, "\xC0\xEA\xF2\r\n");
  EXPECT_EQ(EndActOfBrokenRun(path, end), dir.filePath("Кр0405_0942_1.txt"));
  EXPECT_EQ(lines(path), (QStringList{"Акт", "", "Работа прервана: стоп"}));
  // Already under its name: the line at its end.
  EXPECT_EQ(EndActOfBrokenRun(second, {"x"}), second);
  EXPECT_EQ(lines(second).last(), "x");
  EXPECT_TRUE(EndActOfBrokenRun(dir.filePath("none.txt"), end).isEmpty());
}

TEST(ReceptionAct, PackageActIsNeverLost) {
  QTemporaryDir dir;
  const QString temp = dir.filePath("temp");
  QDir().mkpath(temp);
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
  };
  // A free name: copied, the temporary act removed.
  write(QDir(temp).filePath("ОМС_0504_0942.txt"), "one");
  EXPECT_EQ(
      CopyActOutOfTemp(QDir(temp).filePath("ОМС_0504_0942.txt"), dir.path(), "ОМС_0504_0942.txt"),
      dir.filePath("ОМС_0504_0942.txt"));
  EXPECT_FALSE(QFile::exists(QDir(temp).filePath("ОМС_0504_0942.txt")));
  // The name taken (twice): the next free name, the old acts untouched.
  write(dir.filePath("ОМС_0504_0942_1.txt"), "old");
  write(QDir(temp).filePath("ОМС_0504_0942.txt"), "two");
  const QString copy =
      CopyActOutOfTemp(QDir(temp).filePath("ОМС_0504_0942.txt"), dir.path(), "ОМС_0504_0942.txt");
  EXPECT_EQ(copy, dir.filePath("ОМС_0504_0942_2.txt"));
  QFile first(dir.filePath("ОМС_0504_0942.txt"));
  first.open(QIODevice::ReadOnly);
  EXPECT_EQ(first.readAll(), "one");
  // A copy that cannot be made leaves the act where it is.
  write(QDir(temp).filePath("ОМС_0504_0943.txt"), "three");
  EXPECT_TRUE(CopyActOutOfTemp(QDir(temp).filePath("ОМС_0504_0943.txt"),
                               dir.filePath("missing-folder"), "ОМС_0504_0943.txt")
                  .isEmpty());
  EXPECT_TRUE(QFile::exists(QDir(temp).filePath("ОМС_0504_0943.txt")));
  // A link lying under the name, even one to nowhere, is passed over: the
  // act is not written through it.
  const QString elsewhere = dir.filePath("elsewhere.txt");
  ASSERT_TRUE(QFile::link(elsewhere, dir.filePath("ОМС_0504_0944.txt")));
  write(QDir(temp).filePath("ОМС_0504_0944.txt"), "four");
  EXPECT_EQ(
      CopyActOutOfTemp(QDir(temp).filePath("ОМС_0504_0944.txt"), dir.path(), "ОМС_0504_0944.txt"),
      dir.filePath("ОМС_0504_0944_1.txt"));
  EXPECT_FALSE(QFileInfo::exists(elsewhere));
}

TEST(ReceptionAct, RequiredFilesByPeriod) {
  struct Case {
    QDate start;
    QStringList required;
  };
  for (const Case& c :
       {Case{QDate(2009, 3, 1), {"mtl.dbf", "stacion.dbf", "operat.dbf"}},
        Case{QDate(2009, 4, 1), {"mtl.dbf", "stacion.dbf", "operat.dbf", "parents.dbf"}},
        Case{QDate(2010, 3, 1),
             {"mtl.dbf", "stacion.dbf", "operat.dbf", "parents.dbf", "mtlusl.dbf"}},
        Case{QDate(2010, 5, 1),
             {"mtl.dbf", "stacion.dbf", "operat.dbf", "parents.dbf", "mtlusl.dbf"}},
        Case{QDate(2010, 6, 1), {"mtl.dbf", "stacion.dbf", "operat.dbf", "parents.dbf"}}}) {
    QStringList required;
    for (const RequiredFile& f : RequiredRegistryFiles())
      if (RequiredFor(f, c.start)) required << f.File;
    EXPECT_EQ(required, c.required) << c.start.toString().toStdString();
  }
  EXPECT_EQ(MissingFields({"ID", "append", "VR_SPEC"}, MtlRequiredFields()), QStringList{"APP_KD"});
}

TEST(ReceptionAct, IdentificationReasons) {
  const QDate in(2024, 3, 1);
  const QString good = test::RecordHash(7, "450001", "45001", "", "1", in);
  const auto fields = [&](const QString& polObl, const QString& mcod, const QString& hash) {
    QVariantMap m{{"id", qlonglong(7)},
                  {"polis", "45001"},
                  {"number", "1"},
                  {"pol_obl", polObl},
                  {"in_stac", in.toString(Qt::ISODate)}};
    if (!mcod.isEmpty()) m.insert("mcod", mcod);
    if (!hash.isEmpty()) m.insert("hash", hash);
    return m;
  };
  struct Case {
    int type;
    QVariantMap row;
    QString reason;
  };
  const QString noMcod = "Запись не имеет кода прикрипления (МКОД)";
  const QString noHash = "Запись не проходила страховую идентификацию в ТФ ОМС";
  const QString badHash = "Неверная контрольная сумма записи. Необходима идентификация.";
  for (const Case& c : {
           Case{1, fields("1137", "450001", good), ""},
           Case{1, fields("1137", "450001", ""), noHash},
           Case{1, fields("1137", "450001", QString(32, 'F')), badHash},
           Case{2, fields("1137", "", ""), noMcod},  // before the missing hash
           Case{2, fields("4500", "", ""), noHash},  // out-of-region: no attachment code
           Case{1, fields("1137", "450001", good.toLower()), badHash},
       }) {
    EXPECT_EQ(IdentificationReason(c.type, c.row), c.reason);
  }
  EXPECT_EQ(ShortPatientName(" ИВАНОВ ", "ИВАН", "ИВАНОВИЧ"), "ИВАНОВ И.И.");
  EXPECT_EQ(ShortPatientName("ИВАНОВ", "ИВАН", ""), "ИВАНОВ И..");
}

TEST(ReceptionAct, CostUpdateStatementByYear) {
  const QStringList other = CostUpdateStatement("2024").split('\r');
  ASSERT_EQ(other.size(), 9);
  EXPECT_EQ(other[6], "ONECH_COST=:p_onech_cost, UR_COST=:UR, KF_COST=:KF,");
  EXPECT_EQ(other[7], "CALC_COMMENT=:comment, CALC_KF=:KF_COM, ksg_base_cost = :p_baseCost");
  EXPECT_EQ(other[8], "where id = :p_id");
  const QString y2014 = CostUpdateStatement("2014");
  for (const char* gone : {"UR_COST", "KF_COST", "CALC_COMMENT", "CALC_KF", "ksg_base_cost"})
    EXPECT_FALSE(y2014.contains(gone)) << gone;
  EXPECT_TRUE(y2014.contains("ONECH_COST=:p_onech_cost\rwhere id = :p_id"));
}
