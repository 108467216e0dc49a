// The three document sets of a formation over a fixture registry database:
// a local report and an out-of-region report with several insurers (one of
// them unknown, with a code that is not a number), cases of DOPFOND 0 and 1,
// one-channel costs and the three additional tariffs. Every invoice is read
// back through the workbook layer (cells, fonts, merges, borders) and
// through LibreOffice, and the files each set leaves are named exactly.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <optional>

#include "documents/document_workbook.h"
#include "domain/package_lists.h"
#include "domain/reception_state.h"
#include "firebird/fb_query.h"
#include "firebird/fb_statement.h"
#include "reception/formation/document_sets.h"
#include "reception_fixture.h"
#include "recording_run_user.h"
#include "workbook/workbook.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

constexpr int kLocal = 7101;
constexpr int kOutOfRegion = 7102;

// The report of a sheet's case: the sheet's own, or none (the sheet lacks
// its case).
constexpr int kOwnReport = -1;
constexpr int kNoCase = 0;

struct Sheet {
  int id;
  int repn;
  const char* polis;
  int dopfond;
  int age;
  int kdoms;
  const char* ocncost;
  const char* dopcost;
  const char* onech;
  const char* ff;
  const char* tf;
  const char* train;
  int modKd;
  int onco;
  int oplat = 1;
  int caseRepn = kOwnReport;
  const char* socium = nullptr;
};

// A text column's value; none is NULL.
QVariant TextValue(const char* text) {
  return text ? QVariant(QString(text)) : QVariant();
}

// Inserts the sheets and their cases.
void InsertSheets(FbQuery& q, const std::vector<Sheet>& sheets) {
  for (const Sheet& s : sheets) {
    if (s.caseRepn != kNoCase) {
      q.setSql(
          "insert into stacion (id_ill, repn, polis, dopfond, vozrast, socium, mcod) "
          "values (:id, :repn, :polis, :dopfond, :age, :socium, '450001')");
      q.setParam("id", s.id);
      q.setParam("repn", s.caseRepn == kOwnReport ? s.repn : s.caseRepn);
      q.setParam("polis", TextValue(s.polis));
      q.setParam("dopfond", s.dopfond);
      q.setParam("age", s.age);
      q.setParam("socium", TextValue(s.socium));
      q.ExecSQL();
    }
    q.setSql(
        "insert into mtl (id, id_ill, repn, oplat, kdoms, ocncost, dopcost, onech_cost, "
        "mod_ffoms_cost, mod_tfoms_cost, mod_train_cost, mod_kd, mtl_onco_status) values "
        "(:id, :id, :repn, :oplat, :kdoms, cast(:ocn as numeric(18,4)), cast(:dop as "
        "numeric(18,4)), cast(:onech as numeric(18,4)), cast(:ff as numeric(18,4)), "
        "cast(:tf as numeric(18,4)), cast(:train as numeric(18,4)), :modkd, :onco)");
    q.setParam("id", s.id);
    q.setParam("repn", s.repn);
    q.setParam("oplat", s.oplat);
    q.setParam("kdoms", s.kdoms);
    q.setParam("ocn", TextValue(s.ocncost));
    q.setParam("dop", TextValue(s.dopcost));
    q.setParam("onech", TextValue(s.onech));
    q.setParam("ff", TextValue(s.ff));
    q.setParam("tf", TextValue(s.tf));
    q.setParam("train", TextValue(s.train));
    q.setParam("modkd", s.modKd);
    q.setParam("onco", s.onco);
    q.ExecSQL();
  }
}

// The local report: two insurers' cases of DOPFOND 0 (one a child with
// oncology) and one of DOPFOND 1. The out-of-region report: three insurers
// with sums of half a kopeck, one of them unknown, and one case of DOPFOND 1
// with the federal additional tariff.
const std::vector<Sheet> kSheets = {
    {71011, kLocal, "2778", 0, 40, 10, "12000", "500", "1000", "300", "200", "100", 10, 0},
    {71012, kLocal, "2779", 0, 10, 5, "6000.125", "0", "0", "0", "150", "0", 5, 1},
    {71013, kLocal, "2778", 1, 50, 3, "3000", "0", "0", "0", "0", "0", 0, 0},
    {71021, kOutOfRegion, "2778", 0, 30, 7, "1000.005", "0", "200", "0", "0", "0", 0, 0},
    {71022, kOutOfRegion, "2779", 0, 30, 4, "2000.005", "0", "0", "0", "0", "0", 0, 1},
    {71023, kOutOfRegion, "X12", 0, 30, 2, "0.005", "0", "0", "0", "0", "0", 0, 0},
    {71024, kOutOfRegion, "2778", 1, 30, 1, "500", "0", "0", "50", "0", "0", 1, 0},
    // A second out-of-region report of its own.
    {71031, kOutOfRegion + 1, "2779", 0, 30, 2, "900", "0", "0", "70", "30", "0", 2, 0},
};

// The sheets and their cases in the database while it lives.
class InsertedSheets {
 public:
  InsertedSheets(FbDatabase& db, std::vector<Sheet> sheets) : db_(db), sheets_(std::move(sheets)) {
    FbTransaction tr(db_);
    FbQuery q(db_, &tr);
    InsertSheets(q, sheets_);
    tr.Commit();
  }
  ~InsertedSheets() {
    FbTransaction tr(db_);
    for (const Sheet& s : sheets_) {
      FbExecute(db_, &tr, QString("delete from mtl where id = %1").arg(s.id));
      FbExecute(db_, &tr, QString("delete from stacion where id_ill = %1").arg(s.id));
    }
    tr.Commit();
  }
  InsertedSheets(const InsertedSheets&) = delete;
  InsertedSheets& operator=(const InsertedSheets&) = delete;

 private:
  FbDatabase& db_;
  std::vector<Sheet> sheets_;
};

class DocumentSets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    db_ = new FbDatabase("document_sets");
    db_->setDatabaseName(RegistryDatabaseFile::Path());
    db_->Open();
    FbTransaction tr(*db_);
    FbQuery q(*db_, &tr);
    InsertSheets(q, kSheets);
    q.setSql("insert into company (comp_code, comp_name) values ('2779', 'АО «Тальви-Мед»')");
    q.ExecSQL();
    tr.Commit();
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
  }

  void SetUp() override {
    PackageLists& lists = ThePackageLists();
    lists.ReportLists[Population::Local] = {rRepn{kLocal, 1, {}, {}, {}}};
    lists.ReportLists[Population::OutOfRegion] = {rRepn{kOutOfRegion, 1, {}, {}, {}}};
    lists.PayFolderWord = "ОМС";
    lists.HasRoundTheClock = true;
    lists.HasDayHospital = false;
    state_.ReportNumberCopy[Population::Local] = kLocal;
    state_.ReportNumberCopy[Population::OutOfRegion] = kOutOfRegion;
    state_.XmlPackageMode = false;
    in_.RegistryFolder = folder_.path();
    in_.Receiving = false;
    in_.PeriodStart = QDate(2024, 3, 1);
    in_.PeriodEnd = QDate(2024, 3, 31);
    in_.TemplateFolder = KELMO_SOURCE_DIR "/templates";
    in_.Lpu.FName = "ГБУ «Областная клиническая больница»";
    in_.Lpu.Adr = "г. Толвен, ул. Мира, 1";
    in_.Lpu.PhoneGlv = "22-33-44";
    in_.Lpu.PC = "40602810000000000001";
    in_.Lpu.Bank = "Отделение Толвен";
    in_.Lpu.Inn = "4501000001";
    in_.Lpu.Kpp = "450101001";
    in_.Lpu.BikBank = "043735001";
    in_.Lpu.GlVr = "Петров Пётр Петрович";
    in_.Lpu.GlBx = "Сидорова Анна";
    in_.Lpu.ModPc = "40101810000000000002";
    in_.Lpu.ModRecPay = "УФК по Толвенской области";
    in_.Lpu.ModBank = "ГРКЦ";
    in_.Lpu.ModBikBank = "043735002";
    in_.Lpu.ModKbk = "39520202000000000151";
  }

  // One set, or with none the out-of-region and the closing set as a
  // formation writes them.
  void Write(std::optional<DocumentSet> set = std::nullopt) {
    FbTransaction tr(*db_);
    ReceptionContext ctx(state_, *db_, tr, in_, &user_);
    try {
      if (set)
        WriteDocumentSet(ctx, *set);
      else
        WriteOutOfRegionAndClosingSets(ctx);
    } catch (const std::exception&) {
      // The connection keeps one transaction: a stopped set leaves it to the
      // next one rolled back.
      tr.Rollback();
      throw;
    }
    tr.Commit();
  }

  QStringList Files() const {
    QStringList names;
    QDirIterator it(folder_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QDir(folder_.path()).relativeFilePath(it.next());
    names.sort();
    return names;
  }

  std::unique_ptr<workbook::Workbook> Open(const QString& name) const {
    return workbook::Workbook::Open(QDir(folder_.path()).filePath(name).toStdString());
  }

  static FbDatabase* db_;
  ReceptionState state_;
  ReceptionInputs in_;
  RecordingRunUser user_;
  QTemporaryDir folder_;
};

FbDatabase* DocumentSets::db_ = nullptr;

std::string T(workbook::Worksheet& s, const char* cell) {
  const auto ref = workbook::ParseCell(cell);
  return s.Text(ref.row, ref.column);
}

std::string Sides(workbook::Worksheet& s, const char* cell) {
  const auto ref = workbook::ParseCell(cell);
  const auto& b = s.BorderAt(ref.row, ref.column);
  auto one = [](const workbook::BorderEdge& e) { return e.style.empty() ? '.' : 'T'; };
  return {one(b.left), one(b.top), one(b.right), one(b.bottom)};
}

void ExpectHeader(workbook::Worksheet& s, const std::string& careKind) {
  EXPECT_EQ(T(s, "B3"), "ГБУ «Областная клиническая больница» (" + careKind + ")");
  EXPECT_EQ(T(s, "B4"), "г. Толвен, ул. Мира, 1, тел. 22-33-44");
  EXPECT_EQ(T(s, "B6"), "4501000001 / 450101001");
  EXPECT_EQ(T(s, "B9"), "ТФ ОМС Толвенской области");
  EXPECT_EQ(T(s, "B10"), "г. Курган, ул. Гоголя, 56, тел. ");
  EXPECT_EQ(T(s, "B11"), "40404810000000000001 Отделение Курган");
  EXPECT_EQ(T(s, "B12"), "4501000000 / 450101001");
  EXPECT_EQ(T(s, "B13"), "043735001");
  // The template's look: bold captions, the requisites merged across the
  // table's width, the table's heading framed.
  EXPECT_TRUE(s.FontAt(3, 1).bold);
  EXPECT_TRUE(s.FontAt(15, 1).bold);
  const auto merges = s.Merges();
  EXPECT_TRUE(std::any_of(merges.begin(), merges.end(), [](const workbook::CellRange& r) {
    return r.first == workbook::CellRef{3, 2} && r.last.row == 3 && r.last.column >= 8;
  }));
  EXPECT_EQ(Sides(s, "A15"), "TTTT");
}

}  // namespace

TEST_F(DocumentSets, LocalSetWritesItsInvoicesUnderTheRegistryNames) {
  Write(DocumentSet::Local);
  EXPECT_EQ(Files(),
            (QStringList{"Profils1.xlsx", "Profils1_NCZ.xlsx", "Sfakt1.xlsx", "Sfakt1_FF.xlsx",
                         "Sfakt1_NSZ.xlsx", "Sfakt1_ON.xlsx", "Sfakt1_TF.xlsx", "Sfakt1_TR.xlsx",
                         "Sfakti1_ON.xlsx", "Sreestr1.xlsx"}));
  EXPECT_TRUE(user_.messages.isEmpty()) << user_.messages.join('\n').toStdString();

  // The local invoice of DOPFOND 0: 16250.125 + 500 rounds half to even.
  auto book = Open("Sfakt1.xlsx");
  auto& s = book->Sheet(0);
  ExpectHeader(s, "стационарная медицинская помощь");
  EXPECT_EQ(T(s, "A16"), "Оказанная медицинская помощь с 01.03.2024 по 31.03.2024");
  EXPECT_EQ(T(s, "B16"), "к/дн.");
  EXPECT_EQ(T(s, "C16"), "15");
  EXPECT_EQ(T(s, "E16"), "16750.12");
  EXPECT_EQ(T(s, "H16"), "16750.12");
  EXPECT_EQ(T(s, "A17"), "Всего");
  EXPECT_EQ(T(s, "C17"), "15");
  EXPECT_EQ(T(s, "H17"), "16750.12");
  EXPECT_EQ(T(s, "A18"), "в том числе онкология:");
  EXPECT_EQ(T(s, "C18"), "5");
  EXPECT_EQ(T(s, "H18"), "6000.12");
  EXPECT_EQ(Sides(s, "A16"), "TTTT");
  EXPECT_EQ(Sides(s, "H17"), "TTTT");
  EXPECT_EQ(T(s, "A19"), "Руководитель");
  EXPECT_EQ(T(s, "B19"), "/Петров П.П./");
  EXPECT_EQ(T(s, "E19"), "Главный бухгалтер");
  EXPECT_EQ(T(s, "F19"), "/Сидорова А./");
  EXPECT_EQ(T(s, "A21"), "М.П.");
  // DOPFOND 1 has its own file.
  auto nsz = Open("Sfakt1_NSZ.xlsx");
  EXPECT_EQ(T(nsz->Sheet(0), "H17"), "3000.00");
  EXPECT_EQ(T(nsz->Sheet(0), "C17"), "3");

  // The bed-profile registers total what the invoices bill before the
  // one-channel part: the sheets without a bed profile in a row of their own.
  const std::pair<const char*, std::vector<std::pair<const char*, std::string>>> registers[] = {
      {"Profils1.xlsx",
       {{"A8", "Итого:"},
        {"C7", "15"},
        {"C8", "15"},
        {"D8", "18500.12"},
        {"E8", "18000.12"},
        {"F8", "500.00"},
        {"G8", "2"}}},
      {"Profils1_NCZ.xlsx", {{"C8", "3"}, {"D8", "3000.00"}, {"G8", "1"}}}};
  for (const auto& [name, cells] : registers) {
    auto profiles = Open(name);
    for (const auto& [cell, text] : cells)
      EXPECT_EQ(T(profiles->Sheet(0), cell), text) << name << " " << cell;
  }

  // The one-channel invoices: sums as numbers, payment kind 1 only.
  auto on = Open("Sfakt1_ON.xlsx");
  EXPECT_EQ(on->Sheet(0).Value(16, 3).number, 18);
  EXPECT_EQ(on->Sheet(0).Value(17, 8).number, 1000);
  EXPECT_EQ(T(on->Sheet(0), "A17"), "Всего");
  auto oni = Open("Sfakti1_ON.xlsx");
  auto& o = oni->Sheet(0);
  EXPECT_EQ(T(o, "B3"),
            "ГБУ «Областная клиническая больница» (стационарная медицинская помощь, иногородние)");
  // Every insurer has its line (the cases of DOPFOND 1 too), by code as text.
  EXPECT_EQ(T(o, "A16"), "Страховая компания «Бервинта» с 01.03.2024 по 31.03.2024");
  EXPECT_EQ(T(o, "E16"), "200.00");
  EXPECT_EQ(T(o, "C16"), "8");
  EXPECT_EQ(T(o, "A17"), "АО «Тальви-Мед» с 01.03.2024 по 31.03.2024");
  // A code that no table names is written as it is, not as an insurer.
  EXPECT_EQ(T(o, "A18"), "X12 с 01.03.2024 по 31.03.2024");
  EXPECT_EQ(T(o, "A19"), "Всего");
  EXPECT_EQ(o.Value(19, 8).number, 200);
  EXPECT_EQ(T(o, "B21"), "/Петров П.П./");

  // The additional tariffs: amounts as the fields give them.
  auto ff = Open("Sfakt1_FF.xlsx");
  auto& f = ff->Sheet(0);
  EXPECT_TRUE(
      T(f, "A16").starts_with("Оплата медицинской помощи по дополнительному тарифу на "
                              "поэтапный переход"));
  EXPECT_TRUE(T(f, "A16").ends_with("( бюджет ФФ ОМС). За период с 01.03.2024 по 31.03.2024"));
  EXPECT_EQ(T(f, "C16"), "15");
  EXPECT_EQ(f.Value(16, 5).number, 10);
  EXPECT_EQ(T(f, "I16"), "300");
  EXPECT_EQ(T(f, "A17"), "в том числе дети:");
  EXPECT_EQ(T(f, "C17"), "5");
  EXPECT_EQ(T(f, "I17"), "0");
  EXPECT_EQ(T(f, "A18"), "Всего");
  EXPECT_EQ(T(f, "I18"), "300");
  EXPECT_EQ(T(f, "G20"), "/Сидорова А./");
  EXPECT_EQ(Sides(f, "I18"), "TTTT");
  auto tf = Open("Sfakt1_TF.xlsx");
  EXPECT_EQ(tf->Sheet(0).Value(16, 5).number, 11);
  EXPECT_EQ(T(tf->Sheet(0), "I16"), "350");
  EXPECT_EQ(T(tf->Sheet(0), "I17"), "150");
  auto tr = Open("Sfakt1_TR.xlsx");
  EXPECT_EQ(tr->Sheet(0).Value(16, 5).number, 12);
  EXPECT_EQ(T(tr->Sheet(0), "C16"), "18");
  EXPECT_EQ(T(tr->Sheet(0), "I17"), "100");
  EXPECT_EQ(T(tr->Sheet(0), "G19"), "/Сидорова А./");
}

// An institution with attached population bills its local cases of payment
// kind 1 whose MCOD is set: the local set the base-tariff part, the closing
// set the cost less the additional tariffs, each with the concomitant costs,
// both DOPFOND values apart.
TEST_F(DocumentSets, AttachedPopulationInvoicesOfBothDopfondValues) {
  in_.StacType = StacType::DayAtPolyclinic;
  in_.Lpu.Attach = 1;
  in_.Lpu.Mcod = "450001 ";
  struct Expected {
    DocumentSet set;
    const char* dopfond0;
    const char* dopfond1;
  };
  // The base-tariff part is the cost less the additional tariffs and the
  // one-channel part: (10400 + 5850.125) + 500 in the local set, (11400 +
  // 5850.125) + 500 in the closing set; half a kopeck to the even kopeck.
  for (const Expected& e : {Expected{DocumentSet::Local, "16750.12", "3000.00"},
                            Expected{DocumentSet::Closing, "17750.12", "3000.00"}}) {
    Write(e.set);
    auto book = Open("Sfakt2.xlsx");
    auto& s = book->Sheet(0);
    EXPECT_EQ(T(s, "C16"), "15");
    EXPECT_EQ(T(s, "E16"), e.dopfond0);
    EXPECT_EQ(T(s, "H17"), e.dopfond0);
    EXPECT_EQ(T(s, "C18"), "5");
    EXPECT_EQ(T(s, "H18"), "6000.12");
    auto nsz = Open("Sfakt2_NSZ.xlsx");
    EXPECT_EQ(T(nsz->Sheet(0), "C17"), "3");
    EXPECT_EQ(T(nsz->Sheet(0), "H17"), e.dopfond1);
  }
}

TEST_F(DocumentSets, OutOfRegionAndClosingSetsLeaveThePackageNames) {
  Write(DocumentSet::Local);
  state_.XmlPackageMode = true;
  user_.phases.clear();
  Write(DocumentSet::OutOfRegion);
  Write(DocumentSet::Closing);
  const QStringList files = Files();
  // As a formation writes them, the closing set's treated-patient register
  // made beside the out-of-region set: the same documents, the same phases.
  const QStringList phases = user_.phases;
  user_.phases.clear();
  Write();
  EXPECT_EQ(user_.phases, phases);
  EXPECT_EQ(Files(), files);
  // Each set ends with its registers: the bed-profile and the treated-patient
  // register of the package, and those of the out-of-region report.
  EXPECT_EQ(
      Files(),
      (QStringList{
          "Sfakt1_TR.xlsx", "Sfakti1_FF.xlsx", "temp/Profils(ОМС).xlsx", "temp/Sfakt(ОМС).xlsx",
          "temp/Sfakt(ОМС)_ON.xlsx", "temp/Sfakt_NSZ(ОМС).xlsx", "temp/Sreestr(ОМС).xlsx",
          "temp/Иногородние/Profilsi(ОМС).xlsx", "temp/Иногородние/Profilsi_NCZ(ОМС).xlsx",
          "temp/Иногородние/Sfakti(ОМС)_ON.xlsx", "temp/Иногородние/Sfakti1(ОМС).xlsx",
          "temp/Иногородние/Sfakti1_NSZ(ОМС).xlsx", "temp/Иногородние/Sreestri1(ОМС).xlsx"}));
  EXPECT_TRUE(user_.messages.isEmpty()) << user_.messages.join('\n').toStdString();

  // The out-of-region invoice: one line per insurer, its total rounded after
  // each line, the oncology line the sum of the lines'.
  auto book = Open("temp/Иногородние/Sfakti1(ОМС).xlsx");
  auto& s = book->Sheet(0);
  EXPECT_EQ(T(s, "A1"), "СЧЕТ № _____ от \"31.03.2024 \"");
  EXPECT_TRUE(s.FontAt(1, 1).bold);
  ExpectHeader(s, "стационарная медицинская помощь");
  const char* lines[][4] = {
      {"A16", "Страховая компания «Бервинта» с 01.03.2024 по 31.03.2024", "C16", "7"},
      {"A17", "АО «Тальви-Мед» с 01.03.2024 по 31.03.2024", "C17", "4"},
      {"A18", "X12 с 01.03.2024 по 31.03.2024", "C18", "2"},
  };
  for (const auto& l : lines) {
    EXPECT_EQ(T(s, l[0]), l[1]);
    EXPECT_EQ(T(s, l[2]), l[3]);
  }
  EXPECT_EQ(T(s, "H16"), "800.00");
  EXPECT_EQ(T(s, "E17"), "2000.00");
  EXPECT_EQ(T(s, "H18"), "0.00");
  EXPECT_EQ(T(s, "A19"), "Всего");
  EXPECT_EQ(T(s, "C19"), "13");
  EXPECT_EQ(T(s, "H19"), "2800.00");
  EXPECT_EQ(T(s, "A20"), "в том числе онкология:");
  EXPECT_EQ(T(s, "C20"), "4");
  EXPECT_EQ(T(s, "H20"), "2000.00");
  EXPECT_EQ(Sides(s, "H19"), "TTTT");
  EXPECT_EQ(Sides(s, "A20"), "....");
  EXPECT_EQ(T(s, "A22"), "Руководитель");
  EXPECT_EQ(T(s, "F22"), "Главный бухгалтер");
  EXPECT_EQ(T(s, "H22"), "/Сидорова А./");
  EXPECT_EQ(T(s, "A24"), "М.П.");
  auto nsz = Open("temp/Иногородние/Sfakti1_NSZ(ОМС).xlsx");
  EXPECT_EQ(T(nsz->Sheet(0), "H17"), "450.00");

  // The out-of-region FF invoice: the additional tariffs' account.
  auto ff = Open("Sfakti1_FF.xlsx");
  auto& f = ff->Sheet(0);
  EXPECT_EQ(T(f, "A1"), "СЧЕТ № _____ от \"31.03.2024 \"");
  EXPECT_EQ(T(f, "B5"), "40101810000000000002 УФК по Толвенской области ГРКЦ");
  EXPECT_EQ(T(f, "B7"), "043735002");
  EXPECT_EQ(T(f, "A8"), "КБК");
  EXPECT_EQ(T(f, "B8"), "39520202000000000151");
  EXPECT_EQ(f.Value(16, 5).number, 13);
  EXPECT_EQ(T(f, "I18"), "50");
  EXPECT_EQ(T(f, "I20"), "/Сидорова А./");

  // The closing set's local invoice: the package's caption.
  auto local = Open("temp/Sfakt(ОМС).xlsx");
  EXPECT_EQ(T(local->Sheet(0), "B3"),
            "ГБУ «Областная клиническая больница» (стационарная медицинская помощь)");
  EXPECT_EQ(T(local->Sheet(0), "H17"), "16750.12");

  // LibreOffice reads every invoice: the totals as the cells hold them.
  QTemporaryDir lo;
  QStringList copies, names;
  int n = 0;
  for (const QString& name : Files()) {
    // The registers have their own layout, read in the documents' tests.
    if (!QFileInfo(name).fileName().startsWith(QStringLiteral("Sfakt"))) continue;
    names << name;
    const QString copy = lo.filePath(QString("f%1.xlsx").arg(++n));
    ASSERT_TRUE(QFile::copy(QDir(folder_.path()).filePath(name), copy));
    copies << copy;
  }
  QProcess soffice;
  soffice.setWorkingDirectory(lo.path());
  soffice.start("soffice",
                QStringList{"-env:UserInstallation=file://" + lo.filePath("profile"), "--headless",
                            "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir",
                            lo.filePath("csv")} +
                    copies);
  ASSERT_TRUE(soffice.waitForFinished(240000));
  QStringList csv;
  for (int i = 1; i <= n; ++i) {
    QFile f(lo.filePath(QString("csv/f%1.csv").arg(i)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    csv << QString::fromUtf8(f.readAll());
  }
  auto csvOf = [&](const QString& name) { return csv[names.indexOf(name)]; };
  EXPECT_TRUE(csvOf("temp/Sfakt(ОМС).xlsx").contains("Всего,,15,,,,,16750.12"))
      << csvOf("temp/Sfakt(ОМС).xlsx").toStdString();
  EXPECT_TRUE(csvOf("temp/Иногородние/Sfakti1(ОМС).xlsx").contains("Всего,,13,,,,,2800.00"));
  EXPECT_TRUE(csvOf("temp/Иногородние/Sfakti1(ОМС).xlsx")
                  .contains("X12 с 01.03.2024 по 31.03.2024,к/дн.,2,,0.00,,,0.00"));
  EXPECT_TRUE(csvOf("Sfakt1_TR.xlsx").contains("Всего,,18,,,,,,100"));
  EXPECT_TRUE(csvOf("temp/Sfakt(ОМС)_ON.xlsx").contains("Всего,,18,,1000,,,1000"));

  // An independent reader opens every invoice: the title's font, the
  // requisites' merges and readable column widths.
  QProcess python;
  python.start(
      "/usr/bin/python3",
      QStringList{"-c",
                  "import sys, openpyxl\n"
                  "for p in sys.argv[1:]:\n"
                  "    ws = openpyxl.load_workbook(p).active\n"
                  "    wide = ws.column_dimensions['A'].width >= 40\n"
                  "    merged = any(str(r).startswith('B3:') for r in ws.merged_cells.ranges)\n"
                  "    print(ws['A1'].font.b, merged, wide, ws['A15'].border.left.style)\n"} +
          copies);
  ASSERT_TRUE(python.waitForFinished(60000));
  const QStringList read =
      QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(read.size(), copies.size()) << python.readAllStandardError().toStdString();
  for (const QString& line : read) EXPECT_EQ(line, "True True True thin");
}

TEST_F(DocumentSets, StopsOfTheTemplates) {
  struct Case {
    const char* name;
    std::function<void(const QString& folder)> prepare;
    DocumentStopKind stop;
  };
  const Case cases[] = {
      {"no template folder", [this](const QString&) { in_.TemplateFolder.clear(); },
       DocumentStopKind::TemplateMissing},  // "/sfakt_on.xlsx" is looked for first
      {"one-channel template missing",
       [](const QString& f) { QFile::remove(QDir(f).filePath("sfakt_on.xlsx")); },
       DocumentStopKind::TemplateMissing},
      {"additional-tariff template missing",
       [](const QString& f) { QFile::remove(QDir(f).filePath("sfaktM.xlsx")); },
       DocumentStopKind::TemplateMissing},
      {"damaged invoice template",
       [](const QString& f) {
         QFile t(QDir(f).filePath("sfakt.xlsx"));
         t.open(QIODevice::WriteOnly | QIODevice::Truncate);
         t.write(
             "PK\x03\x04"
             "damaged");
       },
       DocumentStopKind::ExcelUnavailable},
      {"invoice template without the table's rows",
       [](const QString& f) {
         auto book = workbook::Workbook::Create();
         book->Sheet(0).SetText(3, 1, "Поставщик:");
         book->SaveAs(QDir(f).filePath("sfakt.xlsx").toStdString());
       },
       DocumentStopKind::ExcelUnavailable},
  };
  for (const Case& c : cases) {
    QTemporaryDir templates;
    for (const char* t : {"sfakt.xlsx", "sfakt_on.xlsx", "sfaktM.xlsx"})
      QFile::copy(QString(KELMO_SOURCE_DIR "/templates/") + t, templates.filePath(t));
    in_.TemplateFolder = templates.path();
    c.prepare(templates.path());
    try {
      Write(DocumentSet::Local);
      ADD_FAILURE() << c.name << ": no stop";
    } catch (const DocumentStop& stop) {
      EXPECT_EQ(stop.Kind(), c.stop) << c.name << ": " << stop.Text().toStdString();
    }
  }
  // With the template folder empty the local invoices stop on the folder.
  state_.ReportNumberCopy[Population::Local] = 0;
  in_.TemplateFolder.clear();
  try {
    Write(DocumentSet::Local);
    ADD_FAILURE() << "no stop";
  } catch (const DocumentStop& stop) {
    EXPECT_EQ(stop.Kind(), DocumentStopKind::TemplateFolderMissing);
    EXPECT_EQ(stop.Text(), "Не найден путь к файлам шаблонам! Прдолжение невозможно.");
  }
  // The out-of-region set goes on without templates and says nothing.
  EXPECT_NO_THROW(Write(DocumentSet::OutOfRegion));
}

// The sets stopped before the closing set's treated-patient register's turn
// (its invoice template damaged): the register, begun beside the
// out-of-region set, is not written, and its earlier file stays.
TEST_F(DocumentSets, AStopBeforeTheClosingRegistersTurnLeavesItsEarlierFile) {
  state_.XmlPackageMode = true;
  QTemporaryDir templates;
  for (const QString& t : QDir(KELMO_SOURCE_DIR "/templates").entryList(QDir::Files))
    QFile::copy(QString(KELMO_SOURCE_DIR "/templates/") + t, templates.filePath(t));
  {
    QFile damaged(templates.filePath("sfakt.xlsx"));
    damaged.open(QIODevice::WriteOnly | QIODevice::Truncate);
    damaged.write(
        "PK\x03\x04"
        "damaged");
  }
  in_.TemplateFolder = templates.path();
  const QString earlier = QDir(folder_.path()).filePath("temp/Sreestr(ОМС).xlsx");
  QDir().mkpath(QFileInfo(earlier).path());
  {
    QFile f(earlier);
    f.open(QIODevice::WriteOnly);
    f.write("earlier");
  }
  EXPECT_THROW(Write(), DocumentStop);
  QFile f(earlier);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "earlier");
  EXPECT_FALSE(
      user_.phases.contains(QStringLiteral("Формирование реестра пролеченных больных...")));
}

TEST_F(DocumentSets, ReadOnlyOutOfRegionInvoiceIsToldAndTheSetGoesOn) {
  state_.XmlPackageMode = true;
  const QString folder = QDir(folder_.path()).filePath("temp/Иногородние");
  QDir().mkpath(folder);
  const QString name = QDir(folder).filePath("Sfakti1(ОМС).xlsx");
  {
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write("earlier");
  }
  QFile::setPermissions(name, QFile::ReadOwner);
  Write(DocumentSet::OutOfRegion);
  ASSERT_EQ(user_.messages.size(), 1);
  EXPECT_TRUE(user_.messages[0].contains(name)) << user_.messages[0].toStdString();
  QFile f(name);
  f.open(QIODevice::ReadOnly);
  EXPECT_EQ(f.readAll(), "earlier");
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("Sfakti1_NSZ(ОМС).xlsx")));
  EXPECT_TRUE(QFile::exists(QDir(folder_.path()).filePath("Sfakti1_FF.xlsx")));
}

TEST_F(DocumentSets, EachOutOfRegionReportHasItsOwnInvoices) {
  state_.XmlPackageMode = true;
  ThePackageLists().ReportLists[Population::OutOfRegion] << rRepn{kOutOfRegion + 1, 1, {}, {}, {}};
  Write(DocumentSet::OutOfRegion);
  const QString second = QString("Sfakti1_FF_%1.xlsx").arg(kOutOfRegion + 1);
  EXPECT_TRUE(Files().contains("Sfakti1_FF.xlsx"));
  EXPECT_TRUE(Files().contains(second));
  EXPECT_TRUE(Files().contains(QString("Sfakti1_TF_%1.xlsx").arg(kOutOfRegion + 1)));
  EXPECT_EQ(T(Open("Sfakti1_FF.xlsx")->Sheet(0), "I18"), "50");
  EXPECT_EQ(T(Open(second)->Sheet(0), "I18"), "70");
  // Its invoice too keeps a name of its own beside the first report's.
  EXPECT_TRUE(QFile::exists(QDir(folder_.path()).filePath("temp/Иногородние/Sfakti1(ОМС).xlsx")));
  EXPECT_TRUE(QFile::exists(
      QDir(folder_.path())
          .filePath(QString("temp/Иногородние/Sfakti1_%1(ОМС).xlsx").arg(kOutOfRegion + 1))));
}

// The insurers' lines take every insurer's sums from one statement, matched
// to the insurer list by code as the database compares codes: a code with a
// trailing blank is the same insurer, and the cases without a code have a
// line of their own (the first: a missing code sorts first).
TEST_F(DocumentSets, InsurerLinesMatchTheListsCodes) {
  constexpr int kReport = kOutOfRegion + 2;
  const InsertedSheets sheets(
      *db_,
      {{71041, kReport, "2778", 0, 30, 3, "100", nullptr, "10", nullptr, nullptr, nullptr, 0, 0},
       {71042, kReport, "2778 ", 0, 30, 2, "50", nullptr, "5", nullptr, nullptr, nullptr, 0, 0},
       {71043, kReport, nullptr, 0, 30, 1, "20", nullptr, "2", nullptr, nullptr, nullptr, 0, 0}});
  ThePackageLists().ReportLists[Population::OutOfRegion] = {rRepn{kReport, 1, {}, {}, {}}};
  state_.ReportNumberCopy[Population::OutOfRegion] = kReport;
  Write(DocumentSet::Local);
  state_.XmlPackageMode = true;
  Write(DocumentSet::OutOfRegion);

  // The out-of-region invoice: the cost less the one-channel part.
  auto book = Open("temp/Иногородние/Sfakti1(ОМС).xlsx");
  auto& s = book->Sheet(0);
  // The cases without a code: the period alone.
  EXPECT_EQ(T(s, "A16"), "с 01.03.2024 по 31.03.2024");
  EXPECT_EQ(T(s, "C16"), "1");
  EXPECT_EQ(T(s, "H16"), "18.00");
  EXPECT_EQ(T(s, "A17"), "Страховая компания «Бервинта» с 01.03.2024 по 31.03.2024");
  EXPECT_EQ(T(s, "C17"), "5");
  EXPECT_EQ(T(s, "H17"), "135.00");
  EXPECT_EQ(T(s, "A18"), "Всего");
  EXPECT_EQ(T(s, "H18"), "153.00");

  // The one-channel invoice of the out-of-region cases.
  auto oni = Open("Sfakti1_ON.xlsx");
  auto& o = oni->Sheet(0);
  EXPECT_EQ(T(o, "A16"), "с 01.03.2024 по 31.03.2024");
  EXPECT_EQ(T(o, "C16"), "1");
  EXPECT_EQ(T(o, "E16"), "2.00");
  EXPECT_EQ(T(o, "A17"), "Страховая компания «Бервинта» с 01.03.2024 по 31.03.2024");
  EXPECT_EQ(T(o, "C17"), "5");
  EXPECT_EQ(T(o, "E17"), "15.00");
  EXPECT_EQ(o.Value(18, 8).number, 17);
}

// A set reads its pass's sheets once for all its invoices and its
// bed-profile register; each document still counts its own sheets: the
// local invoices and the register those of the run's payment kind with their
// case, of both local reports; the one-channel invoice those of payment kind
// 1, with their case or not; the additional tariffs every sheet of the
// report the set's costs started with, and no other report's.
TEST_F(DocumentSets, EachLocalInvoiceCountsItsOwnSheetsOfTheSetsOneRead) {
  constexpr int kFirst = 7201, kSecond = 7202, kOther = 7209;
  const InsertedSheets sheets(
      *db_,
      {
          // The first report: an adult of DOPFOND 0 with oncology, a child of
          // DOPFOND 1, a sheet of payment kind 2, a sheet without its case.
          {72011, kFirst, "2778", 0, 40, 10, "1000", "100", "50", "30", "20", "10", 10, 1, 1,
           kOwnReport, "05"},
          {72012, kFirst, "2779", 1, 10, 4, "400", "0", "0", "0", "40", "0", 4, 0, 1, kOwnReport,
           "05"},
          {72013, kFirst, "2778", 0, 30, 6, "600", "0", "60", "0", "0", "5", 0, 0, 2, kOwnReport,
           "05"},
          {72014, kFirst, "", 0, 0, 3, "300", "0", "30", "15", "0", "3", 3, 0, 1, kNoCase, "05"},
          // The second report: billed with the first, its tariffs not.
          {72021, kSecond, "2778", 0, 50, 5, "500", "50", "20", "10", "0", "2", 5, 0, 1, kOwnReport,
           "05"},
          // A sheet of another report whose case is of the first: not the set's.
          {72091, kOther, "2778", 0, 50, 8, "800", "0", "80", "40", "0", "4", 8, 0, 1, kFirst,
           "05"},
      });
  ThePackageLists().ReportLists[Population::Local] = {rRepn{kFirst, 1, {}, {}, {}},
                                                      rRepn{kSecond, 1, {}, {}, {}}};
  state_.ReportNumberCopy[Population::Local] = kFirst;
  state_.ReportNumberCopy[Population::OutOfRegion] = 0;
  struct Cell {
    const char* cell;
    std::string text;
  };
  const auto expect = [this](const char* file, const std::vector<Cell>& cells) {
    auto book = Open(file);
    ASSERT_TRUE(book) << file;
    for (const Cell& c : cells)
      EXPECT_EQ(T(book->Sheet(0), c.cell), c.text) << file << " " << c.cell;
  };
  // DOPFOND 0: (1000 - 50 - 30 - 20 - 10 + 100) + (500 - 20 - 10 - 2 + 50).
  const std::vector<Cell> dopfond0 = {
      {"C17", "15"}, {"H17", "1508.00"}, {"C18", "10"}, {"H18", "1000.00"}};
  const std::vector<Cell> dopfond1 = {{"C17", "4"}, {"H17", "360.00"}};
  // The registers: the sheets of payment kind 1 with their case.
  const std::vector<Cell> profiles = {{"C8", "15"}, {"D8", "1650.00"}, {"G8", "2"}, {"H8", "2"}};
  const auto oneChannel = [this](const char* file) {
    // Payment kind 1 over both reports, the sheet without its case too.
    auto on = Open(file);
    ASSERT_TRUE(on) << file;
    EXPECT_EQ(on->Sheet(0).Value(16, 3).number, 22) << file;
    EXPECT_EQ(on->Sheet(0).Value(17, 8).number, 100) << file;
  };

  Write(DocumentSet::Local);
  EXPECT_EQ(Files(), (QStringList{"Profils1.xlsx", "Profils1_NCZ.xlsx", "Sfakt1.xlsx",
                                  "Sfakt1_FF.xlsx", "Sfakt1_NSZ.xlsx", "Sfakt1_ON.xlsx",
                                  "Sfakt1_TF.xlsx", "Sfakt1_TR.xlsx", "Sreestr1.xlsx"}));
  expect("Sfakt1.xlsx", dopfond0);
  expect("Sfakt1_NSZ.xlsx", dopfond1);
  oneChannel("Sfakt1_ON.xlsx");
  // FF and TF of the first report's sheets that carry either, the child of
  // DOPFOND 1 apart; the training tariff over all its sheets.
  expect("Sfakt1_FF.xlsx", {{"C16", "17"}, {"I16", "45"}, {"C17", "4"}, {"I17", "0"}});
  expect("Sfakt1_TF.xlsx", {{"I16", "60"}, {"I17", "40"}});
  expect("Sfakt1_TR.xlsx", {{"C16", "23"}, {"I16", "18"}});
  expect("Profils1.xlsx", profiles);
  expect("Profils1_NCZ.xlsx", {{"D8", "400.00"}});

  state_.XmlPackageMode = true;
  Write(DocumentSet::Closing);
  expect("temp/Sfakt(ОМС).xlsx", dopfond0);
  expect("temp/Sfakt_NSZ(ОМС).xlsx", dopfond1);
  oneChannel("temp/Sfakt(ОМС)_ON.xlsx");
  expect("temp/Profils(ОМС).xlsx", profiles);
}

// The out-of-region set reads its reports' sheets once for every report's
// invoices, additional tariffs and its bed-profile register: an insurer's
// line counts the sheets of its cases in their own report (the training
// tariff kept in the cost), the additional tariffs every sheet of the
// report, the register every sheet of the reports with its case. The
// one-channel invoice of the local and the closing set: the total over
// every sheet of the reports, the lines over the insurers' cases.
TEST_F(DocumentSets, EachOutOfRegionInvoiceCountsItsOwnSheetsOfTheSetsOneRead) {
  constexpr int kFirst = 7301, kSecond = 7302, kOther = 7309;
  const InsertedSheets sheets(
      *db_,
      {
          // An adult of DOPFOND 0 with the training tariff; a sheet
          // whose case lies in another report; a sheet without its
          // case; a child of DOPFOND 1.
          {73011, kFirst, "2778", 0, 40, 7, "700", "0", "70", "0", "0", "7", 0, 0, 1, kOwnReport},
          {73012, kFirst, "2779", 0, 40, 2, "200", "0", "20", "25", "0", "0", 2, 0, 1, kOther},
          {73013, kFirst, "", 0, 0, 1, "100", "0", "10", "5", "0", "0", 1, 0, 1, kNoCase},
          {73015, kFirst, "2778", 1, 5, 3, "300", "30", "0", "0", "10", "0", 3, 0, 1, kOwnReport},
          // A case of the first report whose sheet lies in another:
          // its insurer is listed, with nothing to bill.
          {73014, kOther, "2779", 0, 40, 9, "900", "0", "90", "0", "0", "0", 0, 0, 1, kFirst},
          // The second report.
          {73021, kSecond, "2778", 0, 40, 4, "400", "0", "40", "12", "0", "0", 4, 0, 1, kOwnReport},
      });
  ThePackageLists().ReportLists[Population::OutOfRegion] = {rRepn{kFirst, 1, {}, {}, {}},
                                                            rRepn{kSecond, 1, {}, {}, {}}};
  state_.ReportNumberCopy[Population::OutOfRegion] = kFirst;
  struct Cell {
    const char* cell;
    std::string text;
  };
  const auto expect = [this](const QString& file, const std::vector<Cell>& cells) {
    auto book = Open(file);
    ASSERT_TRUE(book) << file.toStdString();
    for (const Cell& c : cells)
      EXPECT_EQ(T(book->Sheet(0), c.cell), c.text) << file.toStdString() << " " << c.cell;
  };
  // Over both reports: payment kind 1, 70 + 20 + 10 + 40 in all; the lines
  // of the cases in their own report.
  const std::vector<Cell> oneChannel = {
      {"A16", "Страховая компания «Бервинта» с 01.03.2024 по 31.03.2024"},
      {"C16", "14"},
      {"E16", "110.00"},
      {"A17", "АО «Тальви-Мед» с 01.03.2024 по 31.03.2024"},
      {"C17", "0"},
      {"E17", "0.00"},
      {"A18", "Всего"}};

  Write(DocumentSet::Local);
  expect("Sfakti1_ON.xlsx", oneChannel);
  EXPECT_EQ(Open("Sfakti1_ON.xlsx")->Sheet(0).Value(18, 8).number, 140);
  state_.XmlPackageMode = true;
  Write(DocumentSet::OutOfRegion);
  const QString folder = "temp/Иногородние/";
  expect(folder + "Sfakti1(ОМС).xlsx",
         {{"A16", "Страховая компания «Бервинта» с 01.03.2024 по 31.03.2024"},
          {"C16", "7"},
          {"H16", "630.00"},
          {"A17", "АО «Тальви-Мед» с 01.03.2024 по 31.03.2024"},
          {"C17", "0"},
          {"H17", "0.00"},
          {"C18", "7"},
          {"H18", "630.00"}});
  expect(folder + "Sfakti1_NSZ(ОМС).xlsx", {{"C16", "3"}, {"H16", "320.00"}, {"H17", "320.00"}});
  expect(folder + QString("Sfakti1_%1(ОМС).xlsx").arg(kSecond), {{"C16", "4"}, {"H16", "348.00"}});
  expect("Sfakti1_FF.xlsx", {{"C16", "6"}, {"I16", "30"}, {"C17", "3"}, {"I17", "0"}});
  expect("Sfakti1_TF.xlsx", {{"I16", "10"}, {"I17", "10"}});
  expect(QString("Sfakti1_FF_%1.xlsx").arg(kSecond), {{"I16", "12"}});
  expect(folder + "Profilsi(ОМС).xlsx", {{"C8", "13"}, {"D8", "1300.00"}, {"G8", "3"}});
  expect(folder + "Profilsi_NCZ(ОМС).xlsx", {{"C8", "3"}, {"D8", "330.00"}});
  Write(DocumentSet::Closing);
  expect(folder + "Sfakti(ОМС)_ON.xlsx", oneChannel);
}
