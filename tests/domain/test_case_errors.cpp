// Case errors, the run log, the version banner and the record hash.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlField>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "domain/case_errors.h"
#include "domain/clear_params.h"
#include "domain/record_hash.h"

using namespace kelmo;

namespace {

// Reads the log as UTF-8 and drops one trailing newline, so a file holding "a\nb\n" gives {"a",
// "b"} rather than a third empty line. A file that fails to open is recorded as a failure and
// yields a single empty line.
QStringList ReadLines(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(f.readAll());
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

// Each field takes its type from its value's meta type, so a QDate and a text of the same date
// reach CheckRecordHash as different field types. QVariantMap walks its keys in sorted order, so
// the record's fields are alphabetical, not in the order written.
QSqlRecord Record(const QVariantMap& fields) {
  QSqlRecord r;
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    QSqlField f(it.key(), it.value().metaType());
    f.setValue(it.value());
    r.append(f);
  }
  return r;
}

}  // namespace

// Each call adds one rMEK to `errors` and appends its text to `rowText`. The second entry keeps
// only its own text, not the grown row text, together with its basis code, case id and kind.
TEST(CaseErrors, AddCaseErrorGrowsTheRowText) {
  QList<rMEK> errors;
  QString rowText;
  AddCaseError(errors, rowText, "Ошибка 1. ", 52, 1001, rowText, 1);
  AddCaseError(errors, rowText, "Ошибка 2. ", 53, 1001, rowText, 3);
  EXPECT_EQ(rowText, "Ошибка 1. Ошибка 2. ");
  ASSERT_EQ(errors.size(), 2);
  EXPECT_EQ(errors[1].Text, "Ошибка 2. ");
  EXPECT_EQ(errors[1].BasisCode, 53);
  EXPECT_EQ(errors[1].CaseId, 1001);
  EXPECT_EQ(errors[1].Kind, 3);
}

// Save returns the path it wrote, or an empty string when it wrote nothing. Once saved, the log is
// emptied, so the save at t2 writes no file.
TEST(CaseErrors, LogIsWrittenOnlyWhenLinesWereAdded) {
  QTemporaryDir tmp;
  RunLog log;
  const QDateTime t1(QDate(2013, 3, 15), QTime(14, 5, 7));
  // Day.month.year and the time with underscores: 15 March 2013 14:05:07 gives
  // "log_file_15.03.2013 14_05_07.txt".
  EXPECT_EQ(LogFileName(t1), "log_file_15.03.2013 14_05_07.txt");
  EXPECT_TRUE(log.Save(tmp.path(), "", t1).isEmpty());
  log.AddLine("первая", false);
  log.AddLine("вторая", false);
  const QString first = log.Save(tmp.path(), "", t1);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(ReadLines(first), (QStringList{"первая", "вторая"}));
  const QDateTime t2 = t1.addSecs(1);
  EXPECT_TRUE(log.Save(tmp.path(), "", t2).isEmpty());
  EXPECT_FALSE(QFile::exists(QDir(tmp.path()).filePath(LogFileName(t2))));
  log.AddLine("старая", false);
  // A line added with `true` discards the lines before it, so only "новая" is written.
  log.AddLine("новая", true);
  EXPECT_EQ(ReadLines(log.Save("", tmp.path(), t2)), QStringList{"новая"});  // empty folder: exe's
  log.AddLine("потеряна", false);
  // The folder does not exist, so nothing is written and the path is empty, yet the pending line
  // is dropped and the log is no longer active.
  EXPECT_TRUE(log.Save(tmp.path() + "/no/such", "", t2).isEmpty());
  EXPECT_FALSE(log.Active());  // discarded all the same
}

// The first argument is the current "program/database" pair and the second the received file's.
// With the third argument true, a block for the received file's versions comes first, and a
// 52-dash rule frames each block.
TEST(CaseErrors, VersionBanner) {
  const QString rule(52, '-');
  EXPECT_EQ(VersionBannerLines("2.5.3/118", "2.4.0/117", false),
            (QStringList{rule, "Текущие рассчёты осуществлялись на версиях: ",
                         "Программы Kelmo: 2.5.3", "Базы данных: 118", rule}));
  EXPECT_EQ(VersionBannerLines("2.5.3/118", "2.4.0/117", true),
            (QStringList{rule, "Версии, при которых рассчитывался принимаемый файл: ",
                         "Программы Kelmo: 2.4.0", "Базы данных: 117", rule,
                         "Текущие рассчёты осуществлялись на версиях: ", "Программы Kelmo: 2.5.3",
                         "Базы данных: 118", rule}));
  // With no slash, the whole text is taken as the database version and the program part stays
  // empty.
  const QStringList noSlash = VersionBannerLines("118", "", false);
  EXPECT_EQ(noSlash[2], "Программы Kelmo: ");
  EXPECT_EQ(noSlash[3], "Базы данных: 118");

  QTemporaryDir tmp;
  const QString act = tmp.path() + "/act.txt";
  {
    QFile f(act);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringEncoder("windows-1251")
                .encode(QStringLiteral("Акт первичного технологического контроля\r\nстрока\r\n")));
  }
  // The banner goes in after the act's first line. That gives 8 lines: the header, five banner
  // lines, "строка", and the empty piece left by the final CR LF.
  WriteVersionBanner(act, 1, "2.5.3/118", "", false);
  QFile f(act);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const QStringList lines =
      QStringDecoder("windows-1251").decode(bytes).operator QString().split("\r\n");
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], "Акт первичного технологического контроля");
  EXPECT_EQ(lines[1], rule);
  EXPECT_EQ(lines[3], "Программы Kelmo: 2.5.3");
  EXPECT_EQ(lines[6], "строка");
  EXPECT_EQ(lines[7], "");
  EXPECT_THROW(WriteVersionBanner(tmp.path() + "/none.txt", 1, "a/b", "", false),
               std::runtime_error);
}

// The banner goes in at its line; the act's own bytes stay as they were,
// whatever its line ends, its encoding or its size (read a part at a time).
TEST(CaseErrors, VersionBannerKeepsTheActsBytes) {
  // `block` builds the banner's expected bytes in a given line end and encoding. The cases show
  // the banner following the act: CR LF acts get CR LF, "\n" acts get "\n", and an act in code
  // page 1251 gets a 1251 banner while a plain ASCII act gets UTF-8.
  const QStringList banner = VersionBannerLines("2.5.3/118", "", false);
  const auto block = [&](const QByteArray& eol, bool utf8) {
    QByteArray bytes;
    for (const QString& line : banner)
      bytes +=
          (utf8 ? line.toUtf8() : QByteArray(QStringEncoder("windows-1251").encode(line))) + eol;
    return bytes;
  };
  const QByteArray cp1251 = QStringEncoder("windows-1251").encode(QStringLiteral("Акт"));
  // 3 << 20 is 3145728 bytes of 'x' plus CR LF. Two of these make the act larger than one read
  // part, so the bytes after the banner must be copied across several reads.
  const QByteArray big = QByteArray(3 << 20, 'x') + "\r\n";
  struct Case {
    const char* what;
    QByteArray act;
    int at;
    QByteArray expected;
  } cases[] = {
      {"CR LF", "a\r\nb\r\n", 1, "a\r\n" + block("\r\n", true) + "b\r\n"},
      {"past the end, last line not ended", "a\nb", 5, "a\nb\n" + block("\n", true)},
      {"before a last line not ended", "a\nb", 1, "a\n" + block("\n", true) + "b\n"},
      {"code page 1251, an unmapped byte kept", cp1251 + "\x98\r\nb\r\n", 1,
       cp1251 + "\x98\r\n" + block("\r\n", false) + "b\r\n"},
      {"bigger than a part", "head\r\n" + big + big, 1,
       "head\r\n" + block("\r\n", true) + big + big},
  };
  QTemporaryDir tmp;
  const QString act = tmp.path() + "/act.txt";
  for (const Case& c : cases) {
    {
      QFile f(act);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(c.act);
    }
    WriteVersionBanner(act, c.at, "2.5.3/118", "", false);
    QFile f(act);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == c.expected) << c.what;
  }
}

// Md5Hex writes the digest in upper-case hex.
TEST(RecordHash, Md5AndFields) {
  EXPECT_EQ(Md5Hex(""), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(Md5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
  // The hashed text: 1001 + 450001 + 45 + "АБ" + 123456 + 01.03.2013, in code page 1251.
  const QByteArray text =
      QStringEncoder("windows-1251").encode(QStringLiteral("100145000145АБ12345601.03.2013"));
  const QString digest = Md5Hex(text);
  QVariantMap fields{{"id", 1001},    {"mcod", "450001"},   {"polis", "45"},
                     {"seria", "АБ"}, {"number", "123456"}, {"in_stac", QDate(2013, 3, 1)},
                     {"hash", digest}};
  // CheckRecordHash rebuilds the text from id, mcod, polis, seria, number and in_stac, and
  // compares its digest with the `hash` field.
  EXPECT_TRUE(CheckRecordHash(Record(fields)));
  // A date given as ISO text hashes the same as a QDate, so both reach the text as dd.MM.yyyy.
  fields["in_stac"] = "2013-03-01";  // as the DBF engine's SQL gives a date
  EXPECT_TRUE(CheckRecordHash(Record(fields)));
  fields["in_stac"] = QDate(2013, 3, 1);
  // The comparison is case-sensitive: the same digest in lower case fails.
  fields["hash"] = digest.toLower();
  EXPECT_FALSE(CheckRecordHash(Record(fields)));
  fields["hash"] = digest;
  fields["seria"] = "АВ";
  EXPECT_FALSE(CheckRecordHash(Record(fields)));
  // A missing field throws RecordFieldMissing naming the field, instead of returning false.
  fields.remove("polis");
  try {
    CheckRecordHash(Record(fields));
    FAIL() << "no error";
  } catch (const RecordFieldMissing& e) {
    EXPECT_STREQ(e.what(), "Поле 'polis' не найдено");
  }
  // A date-time contributes only its date, a double its shortest text, and a null field nothing.
  EXPECT_EQ(HashFieldText(QDateTime(QDate(2013, 3, 1), QTime(0, 0))), "01.03.2013");
  EXPECT_EQ(HashFieldText(12.5), "12.5");
  EXPECT_EQ(HashFieldText(QVariant()), "");
}

TEST(ClearParams, NamesOfAStatement) {
  EXPECT_EQ(StatementParams(
                "execute procedure NEW_ONCO_SL(:id_ill, :ds1_t, :stad, ':no', :ID_ILL) -- :x"),
            (QStringList{"id_ill", "ds1_t", "stad"}));
  EXPECT_EQ(StatementParams("select 1 from rdb$database /* :a */ where 2 = :b"), QStringList{"b"});
}
