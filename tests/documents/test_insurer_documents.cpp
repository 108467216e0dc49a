// One insurer's invoices and bill at the end of a formation, written from the
// program's templates over a registry database of a fixture formation with
// two insurers, several local reports and both DOPFOND passes, read back
// through the workbook layer; the amount in words; the insurer choice; and
// what missing templates and unwritable folders give.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <limits>

#include "../reception/registry_fixture.h"
#include "documents/amount_in_words.h"
#include "documents/document_workbook.h"
#include "documents/insurer_documents.h"
#include "firebird/fb_database.h"
#include "recording_run_user.h"
#include "workbook/cell_address.h"
#include "workbook/excel_application.h"
#include "workbook/workbook.h"

using namespace kelmo;
using workbook::Worksheet;

namespace {

// Costs and counts for one MTL sheet. Each field goes to the like-named column. The defaults are a
// base cost of 1000, 10 bed days, payment kind 1 and every tariff part zero. Formation's
// designated initializers override only the fields they name.
struct SheetFixture {
  double ocn = 1000;
  double dop = 0;
  double onech = 0;
  double ffoms = 0, tfoms = 0, train = 0;
  int modKd = 0;
  // Bed days written to KDOMS. The tests sum these per invoice: for example, C16 of the main
  // invoice is 10 + 6 = 16, for cases 1 and 2.
  int kdoms = 10;
  // Written to MTL_ONCO_STATUS. Case 2 sets it to 1, and its 6 days and 500.00 become the "в том
  // числе онкология" line of the main invoice.
  int onco = 0;
  // Written to OPLAT. The expected invoices count only sheets of kind 1, so case 3's sheet, with
  // kind 6 and a cost of 9999, appears in none of them.
  int oplat = 1;
};

class InsurerDocumentsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, not in this list's order. db comes before tr and
  // services, and user and lists come before services, so both initializers read members that
  // already exist. registry is set in the body because it needs dir's path.
  InsurerDocumentsTest() : tr(db.Db()), services(db.Db(), tr, user, lists) {
    registry = QDir(dir.path()).filePath(QStringLiteral("Регистр"));
    // The documents are expected under registry/temp/<code>, and the bill under registry/temp
    // itself.
    QDir().mkpath(registry);
    templates = QStringLiteral(KELMO_SOURCE_DIR "/templates");
    // Emptying DORER leaves exactly the two payers below. Their IDs 3 and 2 are the DorerId values
    // ChooseInsurer gives for 2778 and 2779 in the InsurerChoice test.
    db.Exec(QStringLiteral("delete from DORER"));
    Payer(3, "Филиал «Бервинта»", "4501000003");
    Payer(2, "Филиал «Тальви»", "4501000002");
  }

  // Inserts one payer row. Only the ID, name and INN differ between the two payers. The INN and
  // KPP come back as "4501000003 / 450101001" in B12, and the account and bank as "40701 ГРКЦ" in
  // B11.
  void Payer(int id, const char* name, const char* inn) {
    db.Insert(QStringLiteral("DORER"), {{QStringLiteral("ID"), id},
                                        {QStringLiteral("FNAME"), QString::fromUtf8(name)},
                                        {QStringLiteral("INDX"), QStringLiteral("640000")},
                                        {QStringLiteral("ADDRESS"), QStringLiteral("г. Толвен")},
                                        {QStringLiteral("PHONE"), QStringLiteral("11-22")},
                                        {QStringLiteral("INN"), QString::fromUtf8(inn)},
                                        {QStringLiteral("KPP"), QStringLiteral("450101001")},
                                        {QStringLiteral("BANK"), QStringLiteral("ГРКЦ")},
                                        {QStringLiteral("P_C"), QStringLiteral("40701")},
                                        {QStringLiteral("BIKBANK"), QStringLiteral("043735001")}});
  }

  // Inserts one STACION row for the case and one MTL row per sheet. All rows share the case's
  // REPN, so the sheets land in the same local report and DOPFOND pass as their case.
  void Case(int id, int repn, const QString& polis, int dopfond, int vozrast,
            const QList<SheetFixture>& sheets) {
    db.Insert(QStringLiteral("STACION"), {{QStringLiteral("ID_ILL"), id},
                                          {QStringLiteral("REPN"), repn},
                                          {QStringLiteral("FAMILY"), QStringLiteral("Иванов")},
                                          {QStringLiteral("POLIS"), polis},
                                          {QStringLiteral("DOPFOND"), dopfond},
                                          {QStringLiteral("VOZRAST"), vozrast},
                                          {QStringLiteral("MCOD"), QStringLiteral("450001")}});
    // nom is increased before use, so NOM_MTL counts from 1. The MTL ID id * 10 + nom (case 7's
    // sheet gets 71) stays unique only while a case has fewer than 10 sheets.
    int nom = 0;
    for (const SheetFixture& s : sheets) {
      ++nom;
      db.Insert(QStringLiteral("MTL"), {{QStringLiteral("ID"), id * 10 + nom},
                                        {QStringLiteral("ID_ILL"), id},
                                        {QStringLiteral("REPN"), repn},
                                        {QStringLiteral("NOM_MTL"), nom},
                                        {QStringLiteral("OPLAT"), s.oplat},
                                        {QStringLiteral("KDOMS"), s.kdoms},
                                        {QStringLiteral("OCNCOST"), s.ocn},
                                        {QStringLiteral("DOPCOST"), s.dop},
                                        {QStringLiteral("ONECH_COST"), s.onech},
                                        {QStringLiteral("MOD_FFOMS_COST"), s.ffoms},
                                        {QStringLiteral("MOD_TFOMS_COST"), s.tfoms},
                                        {QStringLiteral("MOD_TRAIN_COST"), s.train},
                                        {QStringLiteral("MOD_KD"), s.modKd},
                                        {QStringLiteral("MTL_ONCO_STATUS"), s.onco}});
    }
  }

  // Local reports 10 and 11 (round the clock) and 12 (day care at the
  // polyclinic); cases of insurers 2778 and 2779 in both DOPFOND passes.
  void Formation() {
    // These codes are written as POLIS, and Inputs filters on s.polis with the same code, so each
    // insurer's run sees only its own cases.
    const QString berv = QStringLiteral("2778"), talv = QStringLiteral("2779");
    // 2778, report 10, pass 0: one adult with both additional tariffs and a
    // one-channel part, one child with the federal tariff and oncology.
    Case(1, 10, berv, 0, 40,
         {{.ocn = 1000.5,
           .dop = 200.25,
           .onech = 100,
           .ffoms = 30,
           .tfoms = 12.5,
           .train = 5,
           .modKd = 4,
           .kdoms = 10}});
    // A child case of 12 years. Its federal tariff of 20 over 3 days becomes the children's line
    // of the FF invoice (C17 3, I17 20), and its 500 becomes the oncology line.
    Case(2, 10, berv, 0, 12, {{.ocn = 500, .ffoms = 20, .modKd = 3, .kdoms = 6, .onco = 1}});
    // A sheet of another payment kind counts nowhere.
    Case(3, 10, berv, 0, 40, {{.ocn = 9999, .oplat = 6}});
    // 2778, report 10, pass 1.
    Case(4, 10, berv, 1, 50, {{.ocn = 700, .kdoms = 7}});
    // 2778, report 11 (the same in-patient type), pass 0 only.
    Case(5, 11, berv, 0, 30, {{.ocn = 300.015, .kdoms = 3}});
    // 2778, report 12 (day care), pass 0.
    Case(6, 12, berv, 0, 30, {{.ocn = 120, .kdoms = 2}});
    // 2779: report 10 pass 0 with a federal tariff, report 11 nothing.
    Case(7, 10, talv, 0, 60, {{.ocn = 400, .ffoms = 8, .modKd = 1, .kdoms = 4}});
  }

  // Builds one insurer's inputs. The run uses package mode, OMS and stationary type 1 for March
  // 2026, and PeriodEnd appears as "31.03.2026" in the headers. Reports 10 and 11 are round the
  // clock and 12 is day care. The requisites are shared by both insurers, so only the payer part
  // differs between their documents.
  InsurerDocumentInputs Inputs(const QString& code) {
    InsurerDocumentInputs in;
    // The filter is an SQL fragment of the same form ChooseInsurer parses in the InsurerChoice
    // test, where "2778" gives DORER 3 and the short name used in file names.
    in.CaseFilter = QStringLiteral(" and (s.polis='") + code + QStringLiteral("')");
    in.RegistryFolder = registry;
    // In package mode this folder is expected never to be created. Without a package, the
    // documents go here and the test must create it first.
    in.CurrentFolder = QDir(registry).filePath(QStringLiteral("Отчет по стационару/") + code);
    in.TemplateFolder = templates;
    in.PayKind = PayKind::Oms;
    in.PayWord = QStringLiteral("ОМС");
    in.StacType = 1;
    in.PeriodStart = QDate(2026, 3, 1);
    in.PeriodEnd = QDate(2026, 3, 31);
    in.XmlPackageMode = true;
    in.Reports[Population::Local] = {rRepn{.Repn = 10, .TipStac = 1},
                                     rRepn{.Repn = 11, .TipStac = 1},
                                     rRepn{.Repn = 12, .TipStac = 2}};
    in.CostPhaseReportNumber = 10;
    InstitutionRequisites& l = in.Lpu;
    // The spaces around the name are expected to be gone: B3 starts with the bare name, and A1 of
    // the Modern form holds it alone.
    l.FName = QStringLiteral(" ГБУ «Больница №1» ");
    l.Adr = QStringLiteral("ул. Мира, 1");
    l.PhoneGlv = QStringLiteral("22-33");
    l.PC = QStringLiteral("40602");
    l.Bank = QStringLiteral("Банк");
    l.Inn = QStringLiteral("4500000001");
    l.Kpp = QStringLiteral("450001001");
    l.BikBank = QStringLiteral("043735002");
    // The full name is expected back as surname and initials: "/Петров П.П./" in the invoices and
    // "Петров П.П." in the Modern form and the bill.
    l.GlVr = QStringLiteral("Петров Пётр Петрович");
    l.GlBx = QStringLiteral("Сидорова А.А.");
    // The Mod* requisites are what the FF invoice shows: B5 "40101 УФК … ГРКЦ Толвен", B7
    // 043735000 and KBK 39511. The TF invoice shows the institution's own PC, Bank and BikBank
    // instead.
    l.ModPc = QStringLiteral("40101");
    l.ModRecPay = QStringLiteral("УФК по Толвенской области");
    l.ModBank = QStringLiteral("ГРКЦ Толвен");
    l.ModBikBank = QStringLiteral("043735000");
    l.ModKbk = QStringLiteral("39511");
    return in;
  }

  // An insurer's document path under registry/temp/<code>. An empty name gives the folder itself,
  // which the tests create, lock or remove.
  QString Doc(const QString& code, const QString& name) const {
    return QDir(registry).filePath(QStringLiteral("temp/") + code + QLatin1Char('/') + name);
  }

  // Lists files only, not subfolders, and sorts them so the comparisons with the expected lists do
  // not depend on the order the file system returns.
  static QStringList Sorted(const QDir& folder) {
    QStringList names = folder.entryList(QDir::Files);
    names.sort();
    return names;
  }

  // An insurer folder that does not exist gives an empty list, which lets the tests check for
  // "nothing written" without creating the folder.
  QStringList Files(const QString& code) const {
    return Sorted(QDir(QDir(registry).filePath(QStringLiteral("temp/") + code)));
  }

  // Opens the file through the workbook layer and returns its active sheet, so every check reads
  // the saved file, not the writer's in-memory state.
  Worksheet& Read(const QString& path) { return reader.Open(path.toStdString()).ActiveSheet(); }

  // Turns an A1-style address into row and column and returns the cell as text. Numbers are
  // compared as text too, for example "1533.25" and "500.00".
  static std::string Cell(Worksheet& s, const char* address) {
    const auto c = workbook::ParseCell(address);
    return s.Text(c.row, c.column);
  }

  // A template folder with every template but `missing`.
  QString TemplatesWithout(const QString& missing) {
    // Each missing name gets its own folder, so one test can build several reduced template sets
    // without them mixing.
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("templates-") + missing);
    QDir().mkpath(folder);
    // Copies every file except the one named, so only that template is absent.
    for (const QString& name : QDir(templates).entryList(QDir::Files))
      if (name != missing) QFile::copy(QDir(templates).filePath(name), QDir(folder).filePath(name));
    return folder;
  }

  // Fixture members. The constructor depends on their order, so keep db before tr and services,
  // and user and lists before services.
  test::RegistryFixture db;
  FbTransaction tr;
  // Holds the registry and any reduced template folders; all of it is deleted when the fixture is
  // destroyed.
  QTemporaryDir dir;
  QString registry, templates;
  // Collects the messages and captions shown to the user, which the tests compare as lists.
  test::RecordingRunUser user;
  PackageLists lists;
  InsurerDocumentServices services;
  workbook::ExcelApplication reader;
};

}  // namespace

// Roubles are written in words and kopecks as two digits. The cases show rounding to whole
// kopecks, half to even: 0.005 gives 00, 0.015 gives 02, and 999999999.995 gives one billion.
// Feminine forms appear for thousands ("одна тысяча", "двадцать одна тысяча") and masculine forms
// for roubles and millions. The kopeck word follows the number: 21 копейка, 02 копейки, 11 and 12
// копеек.
TEST(AmountInWords, RoublesInWordsKopecksInDigits) {
  const struct {
    const char* value;
    const char* words;
  } cases[] = {
      {"0", "00 копеек"},
      {"0.005", "00 копеек"},
      {"0.015", "02 копейки"},
      {"0.03", "03 копейки"},
      {"0.11", "11 копеек"},
      {"0.12", "12 копеек"},
      {"0.21", "21 копейка"},
      {"0.5", "50 копеек"},
      {"0.995", "один рубль 00 копеек"},
      {"1", "один рубль 00 копеек"},
      {"2", "два рубля 00 копеек"},
      {"21", "двадцать один рубль 00 копеек"},
      {"111", "сто одиннадцать рублей 00 копеек"},
      {"1234.56", "одна тысяча двести тридцать четыре рубля 56 копеек"},
      {"5000", "пять тысяч рублей 00 копеек"},
      {"21000", "двадцать одна тысяча рублей 00 копеек"},
      {"12019.999", "двенадцать тысяч двадцать рублей 00 копеек"},
      {"1000000", "один миллион рублей 00 копеек"},
      {"1000000.99", "один миллион рублей 99 копеек"},
      {"2002013.04", "два миллиона две тысячи тринадцать рублей 04 копейки"},
      {"999999999.994",
       "девятьсот девяносто девять миллионов девятьсот девяносто девять тысяч "
       "девятьсот девяносто девять рублей 99 копеек"},
      {"-0.004", "00 копеек"},
      // The billions and trillions, an empty group between them leaving no
      // trace.
      {"999999999.995", "один миллиард рублей 00 копеек"},
      {"1000000000.00", "один миллиард рублей 00 копеек"},
      {"1000000001", "один миллиард один рубль 00 копеек"},
      {"1418729087.01",
       "один миллиард четыреста восемнадцать миллионов семьсот двадцать девять тысяч "
       "восемьдесят семь рублей 01 копейка"},
      {"2147483648.00",
       "два миллиарда сто сорок семь миллионов четыреста восемьдесят три тысячи "
       "шестьсот сорок восемь рублей 00 копеек"},
      {"5011000000", "пять миллиардов одиннадцать миллионов рублей 00 копеек"},
      {"21000000000.05", "двадцать один миллиард рублей 05 копеек"},
      {"999999999999.99",
       "девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
       "девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 99 копеек"},
      {"1000000000000", "один триллион рублей 00 копеек"},
      {"3004000000000.12", "три триллиона четыре миллиарда рублей 12 копеек"},
  };
  // Every case string parses, so dereferencing FromString's result is expected to hold a value.
  for (const auto& c : cases)
    EXPECT_EQ(AmountInWords(*Money::FromString(c.value)), QString::fromUtf8(c.words)) << c.value;
  // The words come from the exact amount: sums of many small amounts carry
  // no drift into the kopecks.
  Money tenths, sevens;
  for (int i = 0; i < 3; ++i) tenths += *Money::FromString("0.1");
  // A thousand times 0.07 must come to exactly 70 roubles, with no kopeck lost or gained.
  for (int i = 0; i < 1000; ++i) sevens += *Money::FromString("0.07");
  EXPECT_EQ(AmountInWords(tenths), QStringLiteral("30 копеек"));
  EXPECT_EQ(AmountInWords(sevens), QStringLiteral("семьдесят рублей 00 копеек"));
  // The largest amount Money holds.
  EXPECT_EQ(AmountInWords(Money::FromUnits(std::numeric_limits<std::int64_t>::max())),
            QStringLiteral("девятьсот двадцать два триллиона триста тридцать семь миллиардов "
                           "двести три миллиона шестьсот восемьдесят пять тысяч четыреста "
                           "семьдесят семь рублей 58 копеек"));
  // Below zero: no words, never a text that reads as another amount.
  for (const char* negative : {"-0.006", "-0.01", "-5", "-1000000000"})
    EXPECT_EQ(AmountInWords(*Money::FromString(negative)), QString()) << negative;
  // The most negative amount also gives an empty text rather than overflowing into a positive one.
  EXPECT_EQ(AmountInWords(Money::FromUnits(std::numeric_limits<std::int64_t>::min())), QString());
}

// A code is taken from the filter text. When the filter names several codes, the one found first
// in the table's order wins, so "2779 or 2778" gives 2778. An unknown code gives a choice of zeros
// with an empty label. An out-of-region run ignores the filter and always gets the label
// "Иногородние" with code 0. The known code 2989 has DORER 5 but no short name.
TEST(InsurerChoice, FirstCodeOfTheFilterInTheTablesOrder) {
  const struct {
    const char* filter;
    bool outOfRegion;
    int code, dorer;
    const char *shortName, *label;
  } cases[] = {
      {" and (s.polis='2778')", false, 2778, 3, "Бервин", "2778"},
      {" and (s.polis='2779')", false, 2779, 2, "ЗНТ", "2779"},
      {" and (s.polis='2989')", false, 2989, 5, "", "2989"},
      {" and (s.polis='2779' or s.polis='2778')", false, 2778, 3, "Бервин", "2778"},
      {" and (s.polis='66004')", false, 0, 0, "", ""},
      {" and (s.pol_obl<>1137)", true, 0, 0, "", "Иногородние"},
      {" and (s.polis='2778')", true, 0, 0, "", "Иногородние"},
  };
  for (const auto& c : cases) {
    const InsurerChoice choice = ChooseInsurer(QString::fromUtf8(c.filter), c.outOfRegion);
    EXPECT_EQ(choice.Code, c.code) << c.filter;
    EXPECT_EQ(choice.DorerId, c.dorer) << c.filter;
    EXPECT_EQ(choice.ShortName, QString::fromUtf8(c.shortName)) << c.filter;
    EXPECT_EQ(choice.ExportLabel, QString::fromUtf8(c.label)) << c.filter;
    EXPECT_EQ(choice.OutOfRegion, c.outOfRegion);
  }
  // A filter with no code still gives a printable code of "0".
  EXPECT_EQ(ChooseInsurer(QStringLiteral("x"), false).CodeText(), QStringLiteral("0"));
}

// The wording depends on the stationary type number: 1 is round the clock, 2 is polyclinic day
// care, 3 is care at home. With the second flag set, the Main document reads "стационарная
// медицинская помощь". With the first and third flags set, every document kind gets the same
// combined wording, which depends only on the second flag.
TEST(InsurerCareKind, ByDocumentTypeAndPackage) {
  using D = CareKindDocument;
  EXPECT_EQ(InsurerCareKind(D::OneChannel, 1, false, false, false), "круглосуточный стационар");
  EXPECT_EQ(InsurerCareKind(D::Main, 1, false, true, false), "стационарная медицинская помощь");
  EXPECT_EQ(InsurerCareKind(D::Main, 3, false, false, false), "дневной стационар на дому");
  EXPECT_EQ(InsurerCareKind(D::Bill, 3, false, false, false), "стационар на дому");
  EXPECT_EQ(InsurerCareKind(D::Bill, 2, true, false, false), "дневной стационар при поликлинике");
  EXPECT_EQ(InsurerCareKind(D::OneChannel, 2, true, true, false), "Круглосуточный стационар");
  EXPECT_EQ(InsurerCareKind(D::Main, 2, true, true, false), "стационарная медицинская помощь");
  for (const D d : {D::OneChannel, D::Main, D::Bill}) {
    EXPECT_EQ(InsurerCareKind(d, 1, true, true, true), "Круглосуточный и дневные стационары");
    EXPECT_EQ(InsurerCareKind(d, 1, true, false, true), "Дневные стационары");
  }
  EXPECT_EQ(ReportCareKind(4), "дневной стационар при стационаре");
}

// Runs the full formation for both insurers against one shared set of services, then reads the
// saved files back cell by cell.
TEST_F(InsurerDocumentsTest, TwoInsurersGetTheirInvoicesInTheirOwnFolders) {
  Formation();
  // Left by an earlier run: the invoice of a pass that has no cases now,
  // and a file that is no invoice of this run.
  QDir().mkpath(Doc("2778", QString()));
  for (const char* name : {"Sfakt_NSZ2(ОМС)_Бервин.xlsx", "keep.xlsx"}) {
    QFile f(Doc("2778", QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  WriteInsurerDocuments(Inputs(QStringLiteral("2778")), services);
  WriteInsurerDocuments(Inputs(QStringLiteral("2779")), services);
  // Any message shown during either run fails the test and is printed, one per line.
  EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join(QLatin1Char('\n')).toStdString();

  // Report 10 in both passes, report 11 (the same type: its own name),
  // report 12; no pass-1 invoice of 11 and 12; FF, TF and the Modern form;
  // the bed-profile registers of both passes and a treated-patient register
  // per report.
  EXPECT_EQ(Files(QStringLiteral("2778")),
            QStringList({"Modern1_FF.xlsx", "Profils(ОМС)_Бервин.xlsx",
                         "Profils_NCZ(ОМС)_Бервин.xlsx", "Sfakt(ОМС)_Бервин_ON.xlsx",
                         "Sfakt1(ОМС)_Бервин.xlsx", "Sfakt1_11(ОМС)_Бервин.xlsx", "Sfakt1_FF.xlsx",
                         "Sfakt1_TF.xlsx", "Sfakt2(ОМС)_Бервин.xlsx", "Sfakt_NSZ1(ОМС)_Бервин.xlsx",
                         "Sreestr1(ОМС)_Бервин.xlsx", "Sreestr1_11(ОМС)_Бервин.xlsx",
                         "Sreestr2(ОМС)_Бервин.xlsx", "keep.xlsx"}));
  // 2779 has only report 10, pass 0, with a federal tariff. So it gets no one-channel, TF, pass-1
  // or report-11 files, only the main invoice, the registers and FF.
  EXPECT_EQ(Files(QStringLiteral("2779")),
            QStringList({"Profils(ОМС)_ЗНТ.xlsx", "Sfakt1(ОМС)_ЗНТ.xlsx", "Sfakt1_FF.xlsx",
                         "Sreestr1(ОМС)_ЗНТ.xlsx"}))
      << Files(QStringLiteral("2779")).join(QLatin1Char(' ')).toStdString();
  // The bill of insurer 2778 lies in "temp" itself.
  EXPECT_TRUE(QFileInfo::exists(QDir(registry).filePath(QStringLiteral("temp/Счет(ОМС).xlsx"))));
  // Nothing in the current folder of a run without a package.
  EXPECT_FALSE(QFileInfo::exists(Inputs(QStringLiteral("2778")).CurrentFolder));

  // Main invoice of report 10, pass 0.
  Worksheet& s = Read(Doc("2778", QStringLiteral("Sfakt1(ОМС)_Бервин.xlsx")));
  EXPECT_EQ(Cell(s, "A1"), "СЧЕТ-ФАКТУРА № ____ от \" 31.03.2026 \"");
  // B3 joins the trimmed institution name and the care kind of type 1 with ModRecPay and the KBK,
  // one per line.
  EXPECT_EQ(Cell(s, "B3"),
            "ГБУ «Больница №1» (круглосуточный стационар)\nУФК по Толвенской области\nКБК 39511");
  EXPECT_EQ(Cell(s, "B4"), "ул. Мира, 1, тел. 22-33");
  EXPECT_EQ(Cell(s, "B5"), "40602 Банк");
  EXPECT_EQ(Cell(s, "B6"), "4500000001 / 450001001");
  EXPECT_EQ(Cell(s, "A6"), "Грузоотправитель и его адрес");
  EXPECT_EQ(Cell(s, "A7"), "Грузополучатель и его адрес");
  EXPECT_EQ(Cell(s, "A8"), "К платежно-расчетному документу №");
  EXPECT_EQ(Cell(s, "B9"), "Филиал «Бервинта»");
  EXPECT_EQ(Cell(s, "B10"), "г. Толвен, тел. 11-22");
  EXPECT_EQ(Cell(s, "B11"), "40701 ГРКЦ");
  EXPECT_EQ(Cell(s, "B12"), "4501000003 / 450101001");
  EXPECT_EQ(Cell(s, "B13"), "043735001");
  EXPECT_EQ(Cell(s, "A16"), "Оказанная медицинская помощь с 01.03.2026 по 31.03.2026");
  EXPECT_EQ(Cell(s, "B16"), "к/дн.");
  // Cases 1 and 2: 16 bed days; 1000.5 - 100 - 30 - 12.5 - 5 + 200.25 and
  // 500 - 20; the oncology line is case 2's.
  EXPECT_EQ(Cell(s, "C16"), "16");
  EXPECT_EQ(Cell(s, "E16"), "1533.25");
  EXPECT_EQ(Cell(s, "H16"), "1533.25");
  EXPECT_EQ(Cell(s, "A17"), "Всего");
  EXPECT_EQ(Cell(s, "C17"), "16");
  // The total line repeats 16 days and 1533.25, as the only line above it holds them all.
  EXPECT_EQ(Cell(s, "H17"), "1533.25");
  EXPECT_EQ(Cell(s, "A18"), "в том числе онкология:");
  EXPECT_EQ(Cell(s, "C18"), "6");
  // The oncology line shows case 2's 500.00 and 6 days, while case 2 adds only 500 - 20 = 480 to
  // the line above.
  EXPECT_EQ(Cell(s, "H18"), "500.00");
  EXPECT_EQ(Cell(s, "A19"), "Руководитель");
  EXPECT_EQ(Cell(s, "B19"), "/Петров П.П./");
  EXPECT_EQ(Cell(s, "F19"), "Главный бухгалтер");
  EXPECT_EQ(Cell(s, "H19"), "/Сидорова А.А./");
  EXPECT_EQ(Cell(s, "A21"), "М.П.");

  Worksheet& nsz = Read(Doc("2778", QStringLiteral("Sfakt_NSZ1(ОМС)_Бервин.xlsx")));
  // The pass-1 invoice holds case 4 alone: 700.
  EXPECT_EQ(Cell(nsz, "H17"), "700.00");
  Worksheet& r11 = Read(Doc("2778", QStringLiteral("Sfakt1_11(ОМС)_Бервин.xlsx")));
  // 300.015 rounds half to even at the kopeck, 1.5 kopecks becoming 2, and is shown as 300.02.
  EXPECT_EQ(Cell(r11, "H17"), "300.02");
  Worksheet& r12 = Read(Doc("2778", QStringLiteral("Sfakt2(ОМС)_Бервин.xlsx")));
  // Report 12 is of type 2, so it is counted in patient days and described as polyclinic day care.
  EXPECT_EQ(Cell(r12, "B16"), "п/дн.");
  EXPECT_EQ(Cell(r12, "B3").rfind("ГБУ «Больница №1» (дневной стационар при поликлинике)", 0), 0u);

  Worksheet& on = Read(Doc("2778", QStringLiteral("Sfakt(ОМС)_Бервин_ON.xlsx")));
  EXPECT_EQ(Cell(on, "B3").rfind("ГБУ «Больница №1» (круглосуточный стационар)\n", 0), 0u);
  // Every sheet of payment kind 1 of 2778's reports, whatever its DOPFOND;
  // 2779 had no one-channel part, so no such invoice.
  EXPECT_EQ(Cell(on, "C16"), "28");
  // 28 = 10 + 6 + 7 + 3 + 2, the days of cases 1, 2, 4, 5 and 6. The 100 is case 1's one-channel
  // part alone. Case 3's sheet of kind 6 is left out.
  EXPECT_EQ(Cell(on, "H17"), "100");
  // This form's accountant signature sits in F19, not H19 as on the main invoice.
  EXPECT_EQ(Cell(on, "F19"), "/Сидорова А.А./");

  // FF: cases 1 and 2 (7 additional days, 50), the child case 2 (3, 20).
  Worksheet& ff = Read(Doc("2778", QStringLiteral("Sfakt1_FF.xlsx")));
  EXPECT_EQ(Cell(ff, "B5"), "40101 УФК по Толвенской области ГРКЦ Толвен");
  EXPECT_EQ(Cell(ff, "B7"), "043735000");
  EXPECT_EQ(Cell(ff, "A8"), "КБК");
  EXPECT_EQ(Cell(ff, "B8"), "39511");
  EXPECT_EQ(Cell(ff, "A9"), "");
  EXPECT_EQ(Cell(ff, "A10"), "Покупатель");
  EXPECT_EQ(Cell(ff, "B10"), "Филиал «Бервинта»");
  EXPECT_EQ(Cell(ff, "B12"), "4501000003 / 450101001");
  EXPECT_EQ(Cell(ff, "A16").rfind("Оплата медицинской помощи по дополнительному тарифу на "
                                  "поэтапный переход к оказанию",
                                  0),
            0u);
  // Adult line: 7 additional days = 4 + 3 and 50 = 30 + 20 from cases 1 and 2. Child line: case
  // 2's 3 days and 20. I18 repeats the 50.
  EXPECT_EQ(Cell(ff, "C16"), "7");
  EXPECT_EQ(Cell(ff, "E16"), "4");
  EXPECT_EQ(Cell(ff, "I16"), "50");
  EXPECT_EQ(Cell(ff, "C17"), "3");
  EXPECT_EQ(Cell(ff, "E17"), "20");
  EXPECT_EQ(Cell(ff, "I17"), "20");
  EXPECT_EQ(Cell(ff, "I18"), "50");
  EXPECT_EQ(Cell(ff, "I20"), "/Сидорова А.А./");
  Worksheet& tf = Read(Doc("2778", QStringLiteral("Sfakt1_TF.xlsx")));
  EXPECT_EQ(Cell(tf, "B5"), "40602 Банк");
  EXPECT_EQ(Cell(tf, "B7"), "043735002");
  EXPECT_EQ(Cell(tf, "B9"), "Филиал «Бервинта»");
  EXPECT_EQ(Cell(tf, "A12"), "Р/счет №");
  EXPECT_EQ(Cell(tf, "B13"), "043735001");
  EXPECT_EQ(Cell(tf, "E16"), "5");
  // Only case 1 has a territorial tariff, so the TF total is its 12.5.
  EXPECT_EQ(Cell(tf, "I16"), "12.5");
  EXPECT_EQ(Cell(tf, "E17"), "0");  // the child has no territorial tariff
  Worksheet& modern = Read(Doc("2778", QStringLiteral("Modern1_FF.xlsx")));
  EXPECT_EQ(Cell(modern, "A1"), "ГБУ «Больница №1»");
  // The institution's INN and KPP here are joined with a backslash, not the slash used in the
  // invoices.
  EXPECT_EQ(Cell(modern, "A7"), "ИНН 4500000001 \\ КПП 450001001");
  EXPECT_EQ(Cell(modern, "F7"), "Сч. №40101");
  // The payer's INDX and ADDRESS from DORER.
  EXPECT_EQ(Cell(modern, "A18"), "Адрес: 640000, г. Толвен");
  EXPECT_EQ(Cell(modern, "E21"), "к/дн");
  EXPECT_EQ(Cell(modern, "H21"), "50");
  EXPECT_EQ(Cell(modern, "H22"), "20");
  EXPECT_EQ(Cell(modern, "A26"), "Всего наименований 1 на сумму 50 рублей");
  // AmountInWords of the 50 in H21.
  EXPECT_EQ(Cell(modern, "A27"), "пятьдесят рублей 00 копеек");
  EXPECT_EQ(Cell(modern, "E29"), "Петров П.П.");
  EXPECT_EQ(Cell(modern, "G31"), "Сидорова А.А.");

  // The bill repeats the last insurer line read: report 12's pass 1 had
  // none, so report 12's pass 0.
  Worksheet& bill = Read(QDir(registry).filePath(QStringLiteral("temp/Счет(ОМС).xlsx")));
  EXPECT_EQ(Cell(bill, "A13"), "СЧЕТ № ___ от \" 31.03.2026 \"");
  EXPECT_EQ(Cell(bill, "A15"), "Вид оказанной медицинской помощи: стационарная медицинская помощь");
  EXPECT_EQ(Cell(bill, "A16"), "Плательщик: Филиал «Бервинта»");
  EXPECT_EQ(Cell(bill, "B21"), "с 01.03.2026г. по 31.03.2026г.");
  EXPECT_EQ(Cell(bill, "F20"), "2");
  EXPECT_EQ(Cell(bill, "H20"), "120.00");
  EXPECT_EQ(Cell(bill, "H23"), "120.00");
  EXPECT_EQ(Cell(bill, "A25"), "Всего наименований 1, на сумму 120.00");
  EXPECT_EQ(Cell(bill, "A26"), "сто двадцать рублей 00 копеек");
  EXPECT_EQ(Cell(bill, "A28"), "Руководитель учреждения__________________(Петров П.П.)");

  // 2779 bills its own payer; its FF never replaced 2778's.
  Worksheet& ff79 = Read(Doc("2779", QStringLiteral("Sfakt1_FF.xlsx")));
  EXPECT_EQ(Cell(ff79, "B10"), "Филиал «Тальви»");
  // Case 7's federal tariff of 8.
  EXPECT_EQ(Cell(ff79, "I16"), "8");
  EXPECT_EQ(Cell(ff79, "C17"), "");  // no child: the children's cells stay empty
  EXPECT_EQ(Cell(ff79, "I17"), "");
}

// Without a package, every document goes into the insurer's current folder under a short name that
// carries no insurer name. Report suffixes such as _11 and _12 and the _NSZ pass marker keep the
// names apart, and the bill is written as Счет1. The temp folder is left empty.
TEST_F(InsurerDocumentsTest, WithoutAPackageEveryReportAndPassHasItsOwnFile) {
  Formation();
  InsurerDocumentInputs in = Inputs(QStringLiteral("2778"));
  in.XmlPackageMode = false;
  QDir().mkpath(in.CurrentFolder);
  WriteInsurerDocuments(in, services);
  // The registers too: the bed-profile registers of both passes and a
  // treated-patient register per report, each under a name of its own.
  // The additional-tariff invoices, under their plain names, beside them.
  const QStringList tariffs = {"Modern1_FF.xlsx", "Sfakt1_FF.xlsx", "Sfakt1_TF.xlsx"};
  EXPECT_EQ(Sorted(QDir(in.CurrentFolder)),
            QStringList({"Modern1_FF.xlsx", "Profils1.xlsx", "Profils1_NCZ.xlsx", "Sfakt1.xlsx",
                         "Sfakt1_11.xlsx", "Sfakt1_12.xlsx", "Sfakt1_FF.xlsx", "Sfakt1_NSZ.xlsx",
                         "Sfakt1_ON.xlsx", "Sfakt1_TF.xlsx", "Sreestr1.xlsx", "Sreestr1_11.xlsx",
                         "Sreestr1_12.xlsx", "Счет1.xlsx"}));
  EXPECT_TRUE(Files(QStringLiteral("2778")).isEmpty());
  // Without the insurer's own folder they all go to the document folder,
  // never to the process's current folder.
  in.CurrentFolder.clear();
  WriteInsurerDocuments(in, services);
  // The 3 tariff invoices and 11 other files are the same 14 names as above, now written to
  // temp/2778.
  EXPECT_EQ(Files(QStringLiteral("2778")).size(), tariffs.size() + 11);
  // A relative name would land in the process's current folder, so its absence shows nothing was
  // written there.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Sfakt1.xlsx")));
}

TEST_F(InsurerDocumentsTest, OutOfRegionPatientsAndOtherModesWriteNoInvoice) {
  Formation();
  InsurerDocumentInputs in = Inputs(QStringLiteral("2778"));
  // An out-of-region filter and flag. The test expects not even the temp folder to be created.
  in.CaseFilter = QStringLiteral(" and (s.pol_obl<>1137)");
  in.OutOfRegion = true;
  WriteInsurerDocuments(in, services);
  EXPECT_FALSE(QFileInfo::exists(QDir(registry).filePath(QStringLiteral("temp"))));

  // Not forming: only the bill is filled, with nothing to bill, and not
  // saved; the registers are written in every mode.
  in = Inputs(QStringLiteral("2778"));
  in.Forming = false;
  WriteInsurerDocuments(in, services);
  EXPECT_TRUE(Files(QStringLiteral("2778")).filter(QStringLiteral("Sfakt")).isEmpty());
  // One treated-patient register per local report: 10, 11 and 12.
  EXPECT_EQ(Files(QStringLiteral("2778")).filter(QStringLiteral("Sreestr")).size(), 3);
  EXPECT_FALSE(QFileInfo::exists(QDir(registry).filePath(QStringLiteral("temp/Счет(ОМС).xlsx"))));
}

TEST_F(InsurerDocumentsTest, MissingTemplatesAreToldOrSkipped) {
  Formation();
  // No sfaktM: told once per invoice, both skipped; the rest is written.
  InsurerDocumentInputs in = Inputs(QStringLiteral("2778"));
  // A template set without sfaktM. Two identical messages, both captioned "Ошибка", are expected.
  // Sfakt1_FF is missing, while Modern1_FF and the pass-1 invoice are still written.
  in.TemplateFolder = TemplatesWithout(QStringLiteral("sfaktM.xlsx"));
  WriteInsurerDocuments(in, services);
  const QString missing =
      QStringLiteral("Не найден файл-шаблон ") + QDir(in.TemplateFolder).filePath("sfaktM.xlsx");
  EXPECT_EQ(user.messages, QStringList({missing, missing}));
  EXPECT_EQ(user.captions, QStringList({"Ошибка", "Ошибка"}));
  QStringList files = Files(QStringLiteral("2778"));
  EXPECT_FALSE(files.contains(QStringLiteral("Sfakt1_FF.xlsx")));
  EXPECT_TRUE(files.contains(QStringLiteral("Modern1_FF.xlsx")));
  EXPECT_TRUE(files.contains(QStringLiteral("Sfakt_NSZ1(ОМС)_Бервин.xlsx")));

  // No Modern or Bill: skipped silently.
  user.messages.clear();
  // The folder and bill of the previous run are removed so the checks below see only this run's
  // files.
  QDir(Doc("2778", QString())).removeRecursively();
  in.TemplateFolder = TemplatesWithout(QStringLiteral("Modern.xlsx"));
  // Bill is removed from the same reduced copy, so both Modern and Bill are absent and no message
  // is expected.
  QFile::remove(QDir(in.TemplateFolder).filePath(QStringLiteral("Bill.xlsx")));
  QFile::remove(QDir(registry).filePath(QStringLiteral("temp/Счет(ОМС).xlsx")));
  WriteInsurerDocuments(in, services);
  EXPECT_TRUE(user.messages.isEmpty());
  files = Files(QStringLiteral("2778"));
  EXPECT_FALSE(files.contains(QStringLiteral("Modern1_FF.xlsx")));
  EXPECT_TRUE(files.contains(QStringLiteral("Sfakt1_FF.xlsx")));
  EXPECT_FALSE(QFileInfo::exists(QDir(registry).filePath(QStringLiteral("temp/Счет(ОМС).xlsx"))));

  // No sfakt_on: told, and the operation ends there.
  user.messages.clear();
  QDir(Doc("2778", QString())).removeRecursively();
  // Without sfakt_on, one message is expected and the insurer folder stays empty, so the run stops
  // before saving anything there.
  in.TemplateFolder = TemplatesWithout(QStringLiteral("sfakt_on.xlsx"));
  WriteInsurerDocuments(in, services);
  EXPECT_EQ(user.messages, QStringList({QStringLiteral("Не найден файл-шаблон ") +
                                        QDir(in.TemplateFolder).filePath("sfakt_on.xlsx")}));
  EXPECT_TRUE(Files(QStringLiteral("2778")).isEmpty());
}

TEST_F(InsurerDocumentsTest, AnUnwritableFolderIsAnErrorNamingTheFile) {
  Formation();
  const QString folder = Doc("2778", QString());
  QDir().mkpath(folder);
  // Owner read and execute only, so saving into the insurer folder fails. The error is expected to
  // name the one-channel invoice's file.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  try {
    WriteInsurerDocuments(Inputs(QStringLiteral("2778")), services);
    ADD_FAILURE() << "no error";
  } catch (const DocumentSaveError& error) {
    EXPECT_NE(QString::fromUtf8(error.what()).indexOf(QStringLiteral("Sfakt(ОМС)_Бервин_ON.xlsx")),
              -1)
        << error.what();
  }
  // Write access is restored so the second half can run and the temporary folder can be removed.
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // A run without a package whose insurer folder is missing.
  InsurerDocumentInputs in = Inputs(QStringLiteral("2778"));
  in.XmlPackageMode = false;
  // Unlike a cleared CurrentFolder, which falls back to the document folder, a set but uncreated
  // folder is expected to raise DocumentSaveError.
  EXPECT_THROW(WriteInsurerDocuments(in, services), DocumentSaveError);
}
