// The fund and the insurers forming: the package lists built from the
// reports in the registry database, and the dialog's answer applied to them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "domain/package_lists.h"
#include "domain/run_state.h"
#include "interact/scripted_interaction.h"
#include "package_test_support.h"
#include "qt_test_application.h"
#include "shell/data_file_dialog.h"
#include "shell/package_identification.h"

namespace kelmo {
namespace {

// Checks how package lists are formed from the report rows a fake registry database returns, and
// how the data-file dialog's answer then prunes them. Each test fills the database with rows,
// scripts the dialog, runs one identification, and reads the global package lists, run state and
// recorded queries. The result shows which senders, addressees, file names and report lists came
// out. The fixture clears that global state before every test, so nothing carries over between
// tests.
QString S(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Builds one report row for sender 450001 with a padded name. A zero num gets a null invoice date
// and any other num gets 1 February 2024. onco marks that the row's package needs its oncology
// pair.
FormingReportRow Row(int repn, int tipStac, int num, const char* nschet, int code,
                     bool onco = false) {
  FormingReportRow r;
  r.Mcod = 450001;
  r.Name = S(" ГБ №1 ");
  r.TipStac = tipStac;
  r.Repn = repn;
  r.Num = num;
  r.NSchet = QString::fromUtf8(nschet);
  r.Code = code;
  r.DSchet = num == 0 ? QDate() : QDate(2024, 2, 1);
  r.NeedOncoFile = onco;
  return r;
}

// A test sets WhoDetail and the rows, then calls Identify; xmlMode and confirmed are outputs that
// call writes.
class PackageFormingTest : public ::testing::Test {
 protected:
  // Run state and package lists are global, so both are cleared before the input asks to form
  // January 2024 for LPU 10 with PayKind::Oms.
  void SetUp() override {
    ResetRunState();
    ResetPackageLists();
    input.Folder = dir.path();
    input.Mode = RegistryMode::Form;
    input.Year = 2024;
    input.Month = 1;
    input.CurrentLpu = 10;
    input.PayListKind = PayKind::Oms;
  }

  // For the scope's lifetime the script answers this call's messages and modal dialogs; the call
  // runs mode 0 and returns true when the run is refused.
  bool Identify() {
    ScopedInteraction scope(script);
    PackageIdentification identification(db, dialog);
    return identification.IdentifyPackages(input, 0, xmlMode, confirmed);
  }

  QTemporaryDir dir;
  test::FakePackageDatabase db;
  TF_XML_load dialog;
  ScriptedInteraction script;
  IdentificationInput input;
  bool xmlMode = false;
  bool confirmed = false;
};

TEST_F(PackageFormingTest, FundFormsFromTheDatabaseAndDropsEveryUncheckedType) {
  // With WhoDetail(2) the query below goes to SmoCode 45 with Inog 1, and the addressees come out
  // as the fund.
  input.WhoDetail = WhoDetail(2);
  // Rows 101 and 102 share package 1 with code 3, and row 103 appears in packages 0 and 2. That
  // gives three addressees, in the order their packages first appear.
  db.rows = {Row(101, 1, 1, " 12 ", 3, true), Row(102, 4, 1, "12", 3), Row(103, 4, 0, "0", 0),
             Row(103, 4, 2, "14", 4)};
  script.modalHandlers.push_back([](QDialog& d) {
    auto& f = static_cast<TF_XML_load&>(d);
    EXPECT_EQ(f.Label6->text(), S("ГБ №1"));
    // The label has one line per addressee, three here.
    EXPECT_EQ(f.Label5->text(), S("ТТФОМС\nТТФОМС\nТТФОМС"));
    EXPECT_TRUE(f.RadioButton1->isEnabled() && f.RadioButton1->isChecked());
    EXPECT_FALSE(f.RadioButton2->isEnabled() || f.RadioButton3->isEnabled());
    EXPECT_TRUE(f.CheckBox3->isChecked() && f.CheckBox6->isChecked());
    EXPECT_FALSE(f.CheckBox4->isEnabled() || f.CheckBox5->isEnabled());
    // This unchecked box is the dialog's answer; the checks below show it removing every TipStac 4
    // row and keeping only row 101.
    f.CheckBox6->setChecked(false);
    return true;
  });
  // False means the run was not refused; xmlMode and confirmed both come back set.
  EXPECT_FALSE(Identify());
  EXPECT_TRUE(xmlMode);
  EXPECT_TRUE(confirmed);

  ASSERT_EQ(db.queries.size(), 1);
  // MonthStart is the first day of the input's Year and Month, and Lpu is its CurrentLpu.
  EXPECT_EQ(db.queries[0].SmoCode, 45);
  EXPECT_EQ(db.queries[0].Inog, 1);
  EXPECT_EQ(db.queries[0].Lpu, 10);
  EXPECT_EQ(db.queries[0].Oplat, 1);
  EXPECT_EQ(db.queries[0].MonthStart, QDate(2024, 1, 1));

  const PackageLists& lists = ThePackageLists();
  EXPECT_EQ(lists.AddresseeSmoCode, 45);
  const rSender& sender = lists.SenderList[0];
  EXPECT_EQ(sender.Code, QStringLiteral("M450001"));
  EXPECT_EQ(sender.Number, 450001);
  EXPECT_EQ(sender.Name, S("ГБ №1"));
  // Two reports sharing package 1 make one addressee with two types.
  ASSERT_EQ(sender.Adresats.size(), 3);
  const rAdresat& first = sender.Adresats[0];
  EXPECT_EQ(first.Kind, PartyKind::Fund);
  EXPECT_EQ(first.Number, 3);
  // StacTypes is indexed by TipStac minus one, so types 1 and 4 of rows 101 and 102 set entries 0
  // and 3.
  EXPECT_TRUE(first.StacTypes[0] && first.StacTypes[3]);
  ASSERT_EQ(first.Files.size(), 1);
  const rFile& f = first.Files[0];
  // The name joins the H prefix, addressee T45, sender M450001, year 24, month 01 and package
  // number 1. The L, LC and C names swap only the prefix, and the source name adds .xml.
  EXPECT_EQ(f.HName, QStringLiteral("HT45M450001_24011"));
  EXPECT_EQ(f.SourceName, QStringLiteral("HT45M450001_24011.xml"));
  EXPECT_EQ(f.LName, QStringLiteral("LT45M450001_24011"));
  EXPECT_EQ(f.LcName, QStringLiteral("LCT45M450001_24011"));
  EXPECT_EQ(f.CName, QStringLiteral("CT45M450001_24011"));
  EXPECT_EQ(f.NSchet, QStringLiteral("12"));
  // Package 0 comes from row 103, which has no oncology case, so its C name stays empty.
  EXPECT_EQ(sender.Adresats[1].Files[0].HName, QStringLiteral("HT45M450001_24010"));
  EXPECT_TRUE(sender.Adresats[1].Files[0].CName.isEmpty());

  // Every report of the unchecked type went, not only the first.
  EXPECT_TRUE(lists.ReportLists[Population::Local].isEmpty());
  ASSERT_EQ(lists.ReportLists[Population::OutOfRegion].size(), 1);
  // The kept row 101 is out-of-region and has one Smos entry with its package number, trimmed
  // invoice number and code.
  const rRepn& r = lists.ReportLists[Population::OutOfRegion][0];
  EXPECT_EQ(r.Repn, 101);
  EXPECT_EQ(r.TipStac, 1);
  ASSERT_EQ(r.Smos.size(), 1);
  EXPECT_EQ(r.Smos[0].SmoCode, 45);
  EXPECT_EQ(r.Smos[0].Num, 1);
  EXPECT_EQ(r.Smos[0].NSchet, QStringLiteral("12"));
  EXPECT_EQ(r.Smos[0].Code, 3);
  EXPECT_EQ(lists.ReportCount(Population::OutOfRegion), 1);
  // PayKind::Oms gives pay kind code 1 and the folder word ОМС; once the type-4 rows are gone only
  // round-the-clock care remains.
  EXPECT_EQ(Code(TheRunState().PayKind), 1);
  EXPECT_EQ(lists.PayFolderWord, S("ОМС"));
  EXPECT_TRUE(lists.HasRoundTheClock);
  EXPECT_FALSE(lists.HasDayHospital);
}

TEST_F(PackageFormingTest, InsurerFormsHighTechCareUnderTheTLetter) {
  // WhoDetail(2779) gives addressee SmoCode 45002 and Inog 0. PayKind::Vmp leaves only the third
  // radio button enabled and checked.
  input.WhoDetail = WhoDetail(2779);
  input.PayListKind = PayKind::Vmp;
  // Both rows belong to report 201 but to packages 5 and 6, which makes one report with two Smos
  // entries and two addressees.
  db.rows = {Row(201, 1, 5, "7", 9), Row(201, 1, 6, "8", 9)};
  script.modalHandlers.push_back([](QDialog& d) {
    auto& f = static_cast<TF_XML_load&>(d);
    EXPECT_TRUE(f.RadioButton3->isEnabled() && f.RadioButton3->isChecked());
    EXPECT_FALSE(f.RadioButton1->isEnabled() || f.RadioButton2->isEnabled());
    return true;
  });
  EXPECT_FALSE(Identify());
  EXPECT_TRUE(confirmed);
  const PackageLists& lists = ThePackageLists();
  EXPECT_EQ(lists.AddresseeSmoCode, 45002);
  EXPECT_EQ(db.queries[0].Inog, 0);
  const rSender& sender = lists.SenderList[0];
  ASSERT_EQ(sender.Adresats.size(), 2);
  EXPECT_EQ(sender.Adresats[0].Kind, PartyKind::Insurer);
  // Number is 2 even though both rows carry Code 9.
  EXPECT_EQ(sender.Adresats[0].Number, 2);
  EXPECT_EQ(sender.Adresats[0].Name, S("ЗНТ"));
  // The database's packages stay whatever the choice.
  EXPECT_EQ(sender.Adresats[0].Files[0].HName, QStringLiteral("TS45002M450001_24015"));
  ASSERT_EQ(lists.ReportLists[Population::Local].size(), 1);
  EXPECT_EQ(lists.ReportLists[Population::Local][0].Smos.size(), 2);
  EXPECT_TRUE(lists.ReportLists[Population::OutOfRegion].isEmpty());
  // Vmp maps to pay kind code 6 and the folder word ВМП.
  EXPECT_EQ(Code(TheRunState().PayKind), 6);
  EXPECT_EQ(lists.PayFolderWord, S("ВМП"));
}

// Two reports of one package: the package needs its oncology pair when
// either report has an oncology case, whichever of them comes first.
TEST_F(PackageFormingTest, APackageNeedsItsOncologyPairWhenAnyOfItsReportsHasOncology) {
  input.WhoDetail = WhoDetail(2778);
  const struct {
    const char* name;
    bool firstOnco, secondOnco, named;
  } cases[] = {{"neither", false, false, false},
               {"the first", true, false, true},
               {"the second", false, true, true},
               {"both", true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lists are global, so each pass clears them before it runs again.
    ResetPackageLists();
    db.rows = {Row(301, 1, 101, "5", 2, c.firstOnco), Row(302, 2, 101, "5", 2, c.secondOnco)};
    // A fresh handler answers OK to this pass's dialog.
    script.modalHandlers.push_back([](QDialog&) { return true; });
    EXPECT_FALSE(Identify());
    const rSender& sender = ThePackageLists().SenderList[0];
    ASSERT_EQ(sender.Adresats.size(), 1);
    EXPECT_TRUE(sender.Adresats[0].StacTypes[0] && sender.Adresats[0].StacTypes[1]);
    ASSERT_EQ(sender.Adresats[0].Files.size(), 1);
    const rFile& f = sender.Adresats[0].Files[0];
    // Package 101 of January 2024 gives the suffix _2401101; the LC and C names appear only in the
    // cases marked named.
    EXPECT_EQ(f.HName, QStringLiteral("HS45001M450001_2401101"));
    EXPECT_EQ(f.LcName, c.named ? QStringLiteral("LCS45001M450001_2401101") : QString());
    EXPECT_EQ(f.CName, c.named ? QStringLiteral("CS45001M450001_2401101") : QString());
  }
}

TEST_F(PackageFormingTest, NothingToFormIsRefused) {
  input.WhoDetail = WhoDetail(2778);
  // No rows are set, so the query returns nothing. The run is refused with one message, the dialog
  // never opens, and both outputs come back false.
  EXPECT_TRUE(Identify());
  EXPECT_FALSE(xmlMode);
  EXPECT_FALSE(confirmed);
  ASSERT_EQ(script.CallsOf(ScriptedInteraction::Kind::Message).size(), 1);
  EXPECT_EQ(script.CallsOf(ScriptedInteraction::Kind::Message)[0].text,
            S("Не найдены данные для выгрузки.\rВнимательно проверьте указанные параметры."));
  // The query was still made, to the addressee WhoDetail(2778) selects.
  EXPECT_EQ(db.queries[0].SmoCode, 45001);
  EXPECT_TRUE(script.CallsOf(ScriptedInteraction::Kind::Modal).empty());
}

}  // namespace
}  // namespace kelmo
