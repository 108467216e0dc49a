// The fund forming ("Сформировать" with the party the fund) from the reports
// already in the registry database: an institution's formation of a registry
// with cases of both regional insurers and of an out-of-region one leaves
// its reports there, the fund's marks accept them, and the fund's formation
// reads them back without loading anything, ends with the split by insurer
// and moves its working folder to the dated package folder.
#include <gtest/gtest.h>

#include <QDirIterator>

#include "domain/package_lists.h"
#include "domain/reception_state.h"
#include "fund_forming_fixture.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The files below a folder, relative to it, sorted.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

}  // namespace

// The fund's reports are the out-of-region ones: its package lists hold
// the out-of-region report only, so the split writes the fund's package of
// the out-of-region case in "Иногородние" and nothing for the two regional
// insurers, whose cases stand in the local report the fund does not form.
TEST(FundForming, FundFormsTheOutOfRegionReportOfTheDatabase) {
  PerPopulation<int> repn{};
  InstitutionFormsAndFundAccepts([](ReceptionHarness& h) { BuildThreeInsurerRegistry(h); }, repn);
  ASSERT_GT(repn[Population::OutOfRegion], 0);

  FundHarness fund;
  int dialogs = 0;
  fund.script.modalHandlers.push_back([&dialogs](QDialog&) {
    ++dialogs;
    return true;  // "Продолжить"
  });
  Touch(QDir(fund.registry).filePath("onechcost.dat"));
  fund.Press();
  ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
  EXPECT_EQ(dialogs, 1);
  const PackageLists& lists = ThePackageLists();
  EXPECT_TRUE(lists.ReportLists[Population::Local].isEmpty());
  ASSERT_EQ(lists.ReportLists[Population::OutOfRegion].size(), 1);
  EXPECT_EQ(lists.ReportLists[Population::OutOfRegion][0].Repn, repn[Population::OutOfRegion]);

  // "temp" became the package folder, with the act; the leftovers are gone.
  const QDir registry(fund.registry);
  const QDir package(registry.filePath("ОМС_март2024"));
  ASSERT_TRUE(QFileInfo(package.path()).isDir());
  for (const char* gone : {"temp", "Отчет по стационару", "onechcost.dat"})
    EXPECT_FALSE(QFileInfo::exists(registry.filePath(gone))) << gone;
  EXPECT_EQ(QFileInfo(TheRunState().ProtocolPath).dir(), package);

  // The fund's package of its one out-of-region case, named from the fund as
  // the sender's addressee "T45"; nothing for the regional insurers (their
  // folders stay empty).
  const QString zip = OnlyZip(package.filePath("Иногородние"));
  const QString base = QFileInfo(zip).completeBaseName();
  EXPECT_TRUE(base.startsWith("HT45M450001_24031")) << base.toStdString();
  EXPECT_EQ(UnzipTest(zip), 0);
  EXPECT_EQ(CasesOfEntries(zip), QStringList({"L" + base.mid(1) + ".xml:0", base + ".xml:1"}));
  const QString act = QFileInfo(TheRunState().ProtocolPath).fileName();
  QStringList expected = {act, "Иногородние/" + QFileInfo(zip).fileName()};
  expected.sort();
  EXPECT_EQ(FilesBelow(package.path()), expected);
  EXPECT_EQ(Uploaded(fund), 1);
}

// The demonstration registry holds cases of the two regional insurers only:
// the fund finds no out-of-region report of it to form, is told so, and
// nothing runs.
TEST(FundForming, DemonstrationRegistryHoldsNothingForTheFund) {
  PerPopulation<int> repn{};
  InstitutionFormsAndFundAccepts(
      [](ReceptionHarness& h) {
        const QDir demo(KELMO_SOURCE_DIR "/examples/dbf-registry");
        for (const QString& name : demo.entryList(QDir::Files))
          ASSERT_TRUE(QFile::copy(demo.filePath(name), QDir(h.registry).filePath(name)));
      },
      repn);
  ASSERT_GT(repn[Population::Local], 0);
  ASSERT_EQ(repn[Population::OutOfRegion], 0);

  FundHarness fund;
  fund.Press();
  const auto messages = fund.script.CallsOf(ScriptedInteraction::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text,
            "Не найдены данные для выгрузки.\rВнимательно проверьте указанные параметры.");
  EXPECT_TRUE(fund.script.CallsOf(ScriptedInteraction::Kind::Modal).empty());
  EXPECT_FALSE(QFileInfo::exists(QDir(fund.registry).filePath("ОМС_март2024")));
}

// A payer's package carries every report under its name: insurer 2778
// receives a report without an oncology case and then one with one, both of
// one package, and forms them: the package holds both pairs, each with its
// case, whichever report came first.
TEST(FundForming, AnInsurerFormsTwoReportsOfOnePackageWhenOnlyTheSecondHasOncology) {
  const QString party = QStringLiteral("Who_Detail=2778");
  QList<int> reports;
  for (const int id : {41, 42}) {
    SCOPED_TRACE(id);
    ReceptionHarness payer(RegistryDatabaseFile::Path(), QString(), party);
    BuildRegistry(payer.registry, {SplitCase(id, "2778")}, false);
    WriteLocalWorkbooks(payer.registry, 1, 12345.50, 10);
    payer.Choose();
    payer.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None)
        << payer.Act().join('\n').toStdString();
    const int repn = TheReceptionState().ReportNumber[Population::Local];
    ASSERT_GT(repn, 0);
    reports << repn;
  }
  {
    ReceptionHarness payer(RegistryDatabaseFile::Path(), QString(), party);
    FbQuery q(payer.W().ibdb, &payer.W().ibtr);
    // The second report's case is an oncology case, and both reports are
    // of the package the insurer numbered 101.
    q.setSql("update mtl set mtl_onco_status = 1 where repn = :repn");
    q.setParam("repn", reports[1]);
    q.ExecSQL();
    q.setSql("update stacion set onco_sluch = 1 where repn = :repn");
    q.setParam("repn", reports[1]);
    q.ExecSQL();
    q.setSql("delete from xml_files where repn in (:a, :b)");
    q.setParam("a", reports[0]);
    q.setParam("b", reports[1]);
    q.ExecSQL();
    for (const int repn : reports) {
      q.setSql(
          "insert into xml_files (repn, smo_mcod, num, dschet, nschet, code, date_beg, lpu_mcod) "
          "values (:repn, 45001, 101, '2024-04-02', '7', 7, '2024-03-01', 450001)");
      q.setParam("repn", repn);
      q.ExecSQL();
    }
    payer.W().ibtr.Commit();
  }

  ReceptionHarness former(RegistryDatabaseFile::Path(), QString(), party);
  FundAcceptsOnly(former, reports);
  former.Choose(3, 2024, 1);
  former.SelectLpu(1);
  former.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data-file choice
  former.Press();
  const QStringList act = former.Act();
  // The parties share this test's database: later receptions must not take
  // these cases for cases paid already.
  FundAcceptsOnly(former, {});
  ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << act.join('\n').toStdString();
  const QString zip =
      OnlyZip(QDir(TheReceptionState().FormedPackageFolder).filePath(QStringLiteral("2778")));
  ASSERT_FALSE(zip.isEmpty()) << act.join('\n').toStdString();
  const QString base = QFileInfo(zip).completeBaseName();
  EXPECT_EQ(base, QStringLiteral("HS45001M450001_2403101"));
  EXPECT_EQ(CasesOfEntries(zip),
            QStringList({"L" + base.mid(1) + ".xml:0", base + ".xml:1",
                         "LC" + base.mid(1) + ".xml:0", "C" + base.mid(1) + ".xml:1"}));
}

// A hospital's code of the result of a stay without a federal counterpart
// (ISHOD_LECE 7 of the out-of-region case) leaves its package's RSLT empty,
// its ISHOD carried: the fund's formation of the report it accepted names
// the case and the code in its act, as the institution's formation of the
// registry does (DbfLoading.FormationNamesCasesWhoseResultTravelsEmpty).
TEST(FundForming, FormationNamesAHospitalCodeWithoutFederalCounterpart) {
  const QString named =
      "Случай ID=3 (ГОСТЕВА ИВАН ИВАНОВИЧ, история болезни 103): ISHOD_LECE 7 не имеет "
      "федерального кода RSLT на 10.03.2024, в пакете RSLT не заполнен.";
  PerPopulation<int> repn{};
  InstitutionFormsAndFundAccepts(
      [](ReceptionHarness& h) {
        AddOutOfRegionInsurer(h);
        RegistryCase local;
        local.polis = "2778";
        RegistryCase other;
        other.id = 3;
        other.nomib = "103";
        other.family = "ГОСТЕВА";
        other.polObl = "4500";
        other.polis = "66004";
        other.moreStacion = {{"ISHOD_LECE", 7}};
        BuildRegistry(h.registry, {local, other});
      },
      repn);
  ASSERT_GT(repn[Population::OutOfRegion], 0);

  FundHarness fund;
  fund.script.modalHandlers.push_back([](QDialog&) { return true; });  // "Продолжить"
  fund.Press();
  ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
  EXPECT_EQ(fund.Act().filter("не имеет федерального кода"), QStringList{named});
}
