// The shared life cycle and head of the documents: template tests and stops,
// saving without half-written files, read-only outputs and unwritable
// folders, signature short names and the texts of amounts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "documents/document_header.h"
#include "documents/document_workbook.h"
#include "small_file_system.h"
#include "workbook/workbook.h"

using namespace kelmo;

namespace {

// A template of one sheet with captions in A3 and A15.
QString MakeTemplate(const QDir& dir, const QString& name = "t.xlsx") {
  // Builds a one-sheet workbook with texts in A3 and A15 and saves it, so later tests have a
  // template that passes a check for A15 but fails one for A16.
  auto book = workbook::Workbook::Create();
  book->Sheet(0).SetText(3, 1, "Поставщик:");
  book->Sheet(0).SetText(15, 1, "Наименование");
  const QString path = dir.filePath(name);
  book->SaveAs(path.toStdString());
  return path;
}

// Returns the file's whole contents, compared before and after a save to show the template's bytes
// are untouched.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Runs f and returns the kind of the DocumentStop it throws, copying the stop's text into text
// when one is given; other exception types are not caught here and leave StopOf.
DocumentStopKind StopOf(const std::function<void()>& f, QString* text = nullptr) {
  try {
    f();
  } catch (const DocumentStop& stop) {
    if (text) *text = stop.Text();
    return stop.Kind();
  }
  // Reached only when f returned normally: the test is marked failed, and ExcelUnavailable is
  // returned just so the function has a value.
  ADD_FAILURE() << "no stop";
  return DocumentStopKind::ExcelUnavailable;
}

}  // namespace

TEST(DocumentHeader, SignatureShortNamesUseTheWordsPresent) {
  // Runs of spaces are collapsed and edges trimmed; only the first two words after the surname
  // become initials (four words give "Оглы М.А."), and a name already shortened or a lone surname
  // comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"Иванов Иван Иванович", "Иванов И.И."}, {"  Петрова   Анна  Сергеевна ", "Петрова А.С."},
      {"Сидоров Пётр", "Сидоров П."},          {"Сидоров", "Сидоров"},
      {"Иванов И.И.", "Иванов И.И."},          {"", ""},
      {"Оглы Мамед Али Гусейн", "Оглы М.А."},
  };
  for (const auto& [full, expected] : cases)
    EXPECT_EQ(SignatureShortName(QString::fromUtf8(full)), QString::fromUtf8(expected)) << full;
}

TEST(DocumentHeader, AmountsRoundToKopecksHalfToEvenAndFieldTextsKeepTheirDecimals) {
  // Money counts ten-thousandths of a rouble (FromUnits(15002500) is 1500.25); MoneyStr keeps two
  // decimals rounding half to even: 1234.5650 becomes 1234.56, 1234.5750 becomes 1234.58, and 40
  // units (0.004) become 0.00.
  EXPECT_EQ(MoneyStr(Money::FromUnits(12345650)), "1234.56");
  EXPECT_EQ(MoneyStr(Money::FromUnits(12345750)), "1234.58");
  EXPECT_EQ(MoneyStr(Money::FromUnits(40)), "0.00");
  EXPECT_EQ(MoneyText(Money::FromRoubles(1500)), "1500");
  EXPECT_EQ(MoneyText(Money::FromUnits(15002500)), "1500.25");
  // MoneyText drops trailing zeros and the point when nothing follows; INT64_MIN checks the sign
  // is handled without negating past the range.
  const std::pair<std::int64_t, const char*> texts[] = {
      {0, "0"},
      {1, "0.0001"},
      {10, "0.001"},
      {-500, "-0.05"},
      {-15002500, "-1500.25"},
      {123456789, "12345.6789"},
      {INT64_MIN, "-922337203685477.5808"},
  };
  for (const auto& [units, text] : texts) {
    EXPECT_EQ(MoneyText(Money::FromUnits(units)), text) << units;
    std::string appended = "x";
    AppendMoneyText(appended, Money::FromUnits(units));
    // AppendMoneyText must add after what the string already holds, leaving the leading "x" in
    // place.
    EXPECT_EQ(appended, std::string("x") + text);
  }
}

TEST(DocumentHeader, RequisitesAndSignatureCells) {
  auto book = workbook::Workbook::Create();
  auto& sheet = book->Sheet(0);
  InstitutionRequisites lpu;
  lpu.FName = " ГБУ «Больница» ";
  lpu.Adr = "ул. Мира, 1";
  lpu.PhoneGlv = "22-33-44";
  lpu.PC = "40602";
  lpu.Bank = "Банк";
  lpu.Inn = "3700000001";
  lpu.Kpp = "370001001";
  lpu.BikBank = "044525000";
  lpu.GlVr = "Иванов Иван Иванович";
  lpu.GlBx = "";
  FundRequisites fund{"г. Толвен", "11-11", "40101", "ГРКЦ", "3700000002", "370002002", "0445"};
  // Institution lines go to column 2, rows 3 to 7, and fund lines to rows 9 to 13; the name is
  // trimmed and followed by the care kind in parentheses, and " / " joins INN and KPP.
  WriteRequisitesHeader(sheet, lpu, fund,
                        {CareKindOfStacType(2), "ТФ ОМС Толвенской области", " / "});
  EXPECT_EQ(sheet.Text(3, 2), "ГБУ «Больница» (дневной стационар при поликлинике)");
  EXPECT_EQ(sheet.Text(4, 2), "ул. Мира, 1, тел. 22-33-44");
  EXPECT_EQ(sheet.Text(5, 2), "40602 Банк");
  EXPECT_EQ(sheet.Text(6, 2), "3700000001 / 370001001");
  EXPECT_EQ(sheet.Text(7, 2), "044525000");
  EXPECT_EQ(sheet.Text(9, 2), "ТФ ОМС Толвенской области");
  EXPECT_EQ(sheet.Text(10, 2), "г. Толвен, тел. 11-11");
  EXPECT_EQ(sheet.Text(11, 2), "40101 ГРКЦ");
  EXPECT_EQ(sheet.Text(12, 2), "3700000002 / 370002002");
  EXPECT_EQ(sheet.Text(13, 2), "0445");
  // The five cells take, in order, the head's caption, the head's short name between slashes, the
  // accountant's caption, the accountant's name (empty GlBx gives "//") and the stamp mark.
  WriteSignatureBlock(sheet, {{19, 1}, {19, 2}, {19, 5}, {19, 6}, {21, 1}}, lpu);
  EXPECT_EQ(sheet.Text(19, 1), "Руководитель");
  EXPECT_EQ(sheet.Text(19, 2), "/Иванов И.И./");
  EXPECT_EQ(sheet.Text(19, 5), "Главный бухгалтер");
  EXPECT_EQ(sheet.Text(19, 6), "//");
  EXPECT_EQ(sheet.Text(21, 1), "М.П.");
  EXPECT_EQ(PeriodText("с ", QDate(2024, 3, 1), QDate(2024, 3, 31)), "с 01.03.2024 по 31.03.2024");
}

TEST(DocumentWorkbook, TemplateFolderAndTemplateStops) {
  QTemporaryDir dir;
  QString text;
  // A folder given only as spaces counts as missing.
  EXPECT_EQ(StopOf([] { RequireTemplateFolder(" "); }, &text),
            DocumentStopKind::TemplateFolderMissing);
  EXPECT_EQ(text, "Не найден путь к файлам шаблонам! Прдолжение невозможно.");
  // The folder and the name are joined with "/" even when the folder is empty.
  EXPECT_EQ(TemplatePath("", "sfakt_on.xlsx"), "/sfakt_on.xlsx");
  EXPECT_EQ(StopOf([&] { RequireTemplate(TemplatePath(dir.path(), "sfakt.xlsx")); }, &text),
            DocumentStopKind::TemplateMissing);
  EXPECT_EQ(text, "Не найден файл-шаблон " + dir.filePath("sfakt.xlsx"));
  // A folder or a link under the template's name is not a template.
  QDir(dir.path()).mkdir("folder.xlsx");
  // TemplatePresent accepts only a regular file: a directory, or a symbolic link even to a real
  // template, is refused.
  EXPECT_FALSE(TemplatePresent(dir.filePath("folder.xlsx")));
  const QString real = MakeTemplate(QDir(dir.path()));
  QFile::link(real, dir.filePath("link.xlsx"));
  EXPECT_TRUE(TemplatePresent(real));
  EXPECT_FALSE(TemplatePresent(dir.filePath("link.xlsx")));
}

TEST(DocumentWorkbook, DamagedOrUnsuitableTemplateStopsNamingTheFile) {
  QTemporaryDir dir;
  workbook::ExcelApplication app;
  const QString damaged = dir.filePath("damaged.xlsx");
  {
    QFile f(damaged);
    f.open(QIODevice::WriteOnly);
    // Starts with the zip signature but holds no workbook, so the failure comes from reading the
    // contents rather than from the file type.
    f.write("PK\x03\x04 not really a workbook");
  }
  QString text;
  EXPECT_EQ(StopOf([&] { DocumentWorkbook d(app, damaged); }, &text),
            DocumentStopKind::ExcelUnavailable);
  EXPECT_TRUE(text.startsWith("Выгрузка в Excel не возможна!\n")) << text.toStdString();
  EXPECT_TRUE(text.contains(damaged)) << text.toStdString();
  const QString plain = MakeTemplate(QDir(dir.path()));
  // Required cells are checked after opening; the template has no text in A16, so the stop names
  // the file and that cell.
  EXPECT_EQ(StopOf(
                [&] {
                  DocumentWorkbook d(app, plain, {{3, 1}, {16, 1}});
                },
                &text),
            DocumentStopKind::ExcelUnavailable);
  EXPECT_TRUE(text.contains(plain + ": шаблон не содержит строк документа (ячейка A16)"))
      << text.toStdString();
  // A constructor that stops must not leave its workbook open in app.
  EXPECT_EQ(app.WorkbookCount(), 0u);
  EXPECT_NO_THROW(DocumentWorkbook d(app, plain, {{3, 1}, {15, 1}}));
  EXPECT_EQ(app.WorkbookCount(), 0u);  // closed with the document
}

TEST(DocumentWorkbook, SavingReplacesWholeOrLeavesTheOldFile) {
  QTemporaryDir dir;
  const QDir d(dir.path());
  const QString templ = MakeTemplate(d);
  const QByteArray templateBytes = ReadAll(templ);
  workbook::ExcelApplication app;
  const QString out = d.filePath("Sfakt1.xlsx");
  {
    // The document's destructor at the end of this block closes its workbook.
    DocumentWorkbook doc(app, templ);
    doc.Text(16, 1, "первый");
    doc.Save(out);
  }
  EXPECT_EQ(ReadAll(templ), templateBytes);  // the template is never written
  EXPECT_EQ(workbook::Workbook::Open(out.toStdString())->Sheet(0).Text(16, 1), "первый");

  struct Case {
    const char* name;
    std::function<QString()> prepare;  // returns the output name
    const char* reason;
  };
  // The FIFO case below creates its pipe inside this folder.
  d.mkdir("fifo");
  // Cases run in order and share state: the second restores write permission taken by the first,
  // and its lock file stays for the later cases and the final listing.
  const Case cases[] = {
      {"read-only output",
       [&] {
         QFile::setPermissions(out, QFile::ReadOwner | QFile::ReadGroup);
         return out;
       },
       "файл доступен только для чтения"},
      {"output open in a spreadsheet program",
       [&] {
         QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner);
         QFile lock(d.filePath(".~lock.Sfakt1.xlsx#"));
         lock.open(QIODevice::WriteOnly);
         return out;
       },
       "файл открыт в другой программе"},
      {"missing folder", [&] { return d.filePath("nowhere/Sfakt1.xlsx"); }, "нет папки"},
      {"a FIFO under the name",
       [&] {
         ::mkfifo(QFile::encodeName(d.filePath("fifo/Sfakt1.xlsx")).constData(), 0600);
         return d.filePath("fifo/Sfakt1.xlsx");
       },
       "это не обычный файл"},
      {"unwritable folder",
       [&] {
         d.mkdir("locked");
         QFile::setPermissions(d.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner);
         return d.filePath("locked/Sfakt1.xlsx");
       },
       "нет доступа на запись в папку"},
  };
  // Each case opens a fresh document; Save must throw DocumentSaveError whose text names the
  // target and the case's reason.
  for (const Case& c : cases) {
    const QString target = c.prepare();
    DocumentWorkbook doc(app, templ);
    doc.Text(16, 1, "второй");
    try {
      doc.Save(target);
      ADD_FAILURE() << c.name << ": saved";
    } catch (const DocumentSaveError& e) {
      const QString what = QString::fromUtf8(e.what());
      EXPECT_TRUE(what.contains(target)) << c.name << ": " << e.what();
      EXPECT_TRUE(what.contains(QString::fromUtf8(c.reason))) << c.name << ": " << e.what();
    }
  }
  // Gives the folder back its write permission so the temporary directory can be removed.
  QFile::setPermissions(d.filePath("locked"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The old file stands unchanged and nothing half-written is left beside it.
  EXPECT_EQ(workbook::Workbook::Open(out.toStdString())->Sheet(0).Text(16, 1), "первый");
  // Only files are listed, so the subfolders do not appear; the sorted names show no scratch or
  // partial file beside the output and template.
  EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden),
            (QStringList{".~lock.Sfakt1.xlsx#", "Sfakt1.xlsx", "t.xlsx"}));
}

// On a disk that fills while the workbook is written: the error names the
// workbook once, by its own name (not the scratch one it was written under),
// with the system's cause; nothing is left beside the template.
TEST(DocumentWorkbook, DISABLED_ChildSavesOnAFullDisk) {
  // The variable is set only when the parent test starts this one on a small file system; run on
  // its own it skips.
  const QString disk = qEnvironmentVariable(test::kSmallFileSystemFolder);
  if (disk.isEmpty()) GTEST_SKIP() << "run by AFullDiskNamesTheWorkbookOnce";
  const QDir d(disk);
  const QString templ = MakeTemplate(d);
  workbook::ExcelApplication app;
  DocumentWorkbook doc(app, templ);
  // Texts that do not compress, more of them than the disk holds.
  quint32 x = 12345;
  // A linear congruential sequence fills 4000 rows with 96 characters from '!' onward, so
  // compression cannot shrink the sheet to fit the disk.
  for (int row = 16; row < 16 + 4000; ++row) {
    std::string text;
    for (int i = 0; i < 96; ++i)
      text += static_cast<char>('!' + (x = x * 1103515245u + 12345u) % 90);
    doc.Text(row, 1, QString::fromLatin1(text));
  }
  const QString out = d.filePath("Sfakt1.xlsx");
  try {
    doc.Save(out);
    FAIL() << "saved on a full disk";
  } catch (const DocumentSaveError& e) {
    // The whole message is compared, so the output path appears once and no scratch name is in it;
    // the cause is strerror(ENOSPC) in the local encoding.
    EXPECT_EQ(QString::fromUtf8(e.what()), "Не удалось сохранить книгу " + out + ": " +
                                               QString::fromLocal8Bit(std::strerror(ENOSPC)));
  }
  // After the failure only the template remains on the disk.
  EXPECT_EQ(d.entryList(QDir::Files | QDir::Hidden), QStringList{"t.xlsx"});
}

TEST(DocumentWorkbook, AFullDiskNamesTheWorkbookOnce) {
  KELMO_SMALL_FILE_SYSTEM_OR_SKIP();
  QTemporaryDir dir;
  const QString disk = QDir(dir.path()).filePath(QStringLiteral("disk"));
  QDir().mkpath(disk);
  // Runs the disabled child test in a separate process on a 256-sized small file system mounted at
  // disk.
  const test::ChildRun child = test::RunOnSmallFileSystem(
      disk, 256, QStringLiteral("DocumentWorkbook.DISABLED_ChildSavesOnAFullDisk"));
  EXPECT_EQ(child.ExitCode, 0) << child.Output.toStdString();
  // A skipped child also exits 0, so the passed-count line proves the child really ran.
  EXPECT_TRUE(child.Output.contains(QStringLiteral("[  PASSED  ] 1 test")))
      << child.Output.toStdString();
}

namespace {

// The value text of a cell in the sheet's XML as the workbook writes it.
std::string SavedValue(workbook::Workbook& book, const std::string& cell) {
  // ToParts maps package part names to their contents; the first sheet's XML is searched as text.
  const auto parts = book.ToParts();
  const std::string& xml = parts.at("xl/worksheets/sheet1.xml");
  // The closing quote keeps "A1" from matching "A10".
  const size_t at = xml.find("r=\"" + cell + "\"");
  const size_t v = xml.find("<v>", at);
  // When the cell is absent, at is npos and the following find also returns npos, so one test
  // covers both misses.
  if (at == std::string::npos || v == std::string::npos) return {};
  return xml.substr(v + 3, xml.find("</v>", v) - v - 3);
}

}  // namespace

// An amount goes into a cell as its exact decimal, also sums of many amounts
// that doubles add with drift; the cell reads back as the same amount.
TEST(DocumentWorkbook, AmountsAreWrittenAsTheirExactDecimals) {
  const auto sum = [](const char* amount, int times) {
    Money total;
    for (int i = 0; i < times; ++i) total += *Money::FromString(amount);
    return total;
  };
  struct Case {
    Money amount;
    const char* saved;
  };
  // Each sum is exact in Money where doubles drift, e.g. three 0.1s as doubles give
  // 0.30000000000000004; whole results such as 70 are written without a point.
  const Case cases[] = {
      {sum("0.1", 3), "0.3"},       {sum("0.07", 1000), "70"},
      {sum("0.07", 3), "0.21"},     {sum("1234567.89", 7), "8641975.23"},
      {sum("-0.015", 3), "-0.045"}, {*Money::FromString("99999999999.9999"), "99999999999.9999"},
  };
  auto book = workbook::Workbook::Create();
  workbook::Worksheet& sheet = book->ActiveSheet();
  int row = 1;
  for (const Case& c : cases) {
    SetAmount(sheet, row, 1, c.amount);
    EXPECT_EQ(SavedValue(*book, "A" + std::to_string(row)), c.saved);
    EXPECT_EQ(CellAmount(sheet.Value(row, 1)), c.amount) << c.saved;
    ++row;
  }
}

TEST(DocumentWorkbook, CellAmountsReadTextsExactlyAndRefuseTheRest) {
  auto book = workbook::Workbook::Create();
  workbook::Worksheet& sheet = book->ActiveSheet();
  // CellAmount trims spaces, reads a comma as the point and rounds to four decimals half to even:
  // -0.00005 is -0.5 units and becomes 0, 0.00015 is 1.5 units and becomes 2; "1e3" is 1000
  // roubles.
  const struct {
    const char* text;
    std::optional<std::int64_t> units;
  } cases[] = {
      {" 1234,56 ", 12345600},  {"0.30000000000000004", 3000},
      {"-0.00005", 0},          {"0.00015", 2},
      {"1e3", 10000000},        {"", 0},
      {"12 345", std::nullopt}, {"abc", std::nullopt},
      {"1e300", std::nullopt},  {"999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    sheet.SetText(1, 1, c.text);
    const auto amount = CellAmount(sheet.Value(1, 1));
    // ASSERT ends the test on a mismatch, so *c.units below is read only when the case expects a
    // value.
    ASSERT_EQ(amount.has_value(), c.units.has_value()) << c.text;
    if (amount) EXPECT_EQ(amount->units(), *c.units) << c.text;
  }
  // A number cell is taken to the nearest amount, so the double's drift vanishes.
  sheet.SetNumber(1, 1, 0.1 + 0.2);  // a number cell: the nearest amount
  EXPECT_EQ(CellAmount(sheet.Value(1, 1)), *Money::FromString("0.3"));
  // 1e15 roubles is 1e19 units, past the int64 range, so no amount is returned.
  sheet.SetNumber(1, 1, 1e15);
  EXPECT_FALSE(CellAmount(sheet.Value(1, 1)));
}
