// The package identification over registry folders built by code, with the
// data-file choice dialog answered by a script.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "domain/package_lists.h"
#include "domain/run_state.h"
#include "interact/scripted_interaction.h"
#include "package_test_support.h"
#include "qt_test_application.h"
#include "shell/data_file_dialog.h"
#include "shell/package_identification.h"
#include "small_file_system.h"

namespace kelmo {
namespace {

using test::FilesBelow;
using test::PackageXmlBytes;
using test::SlSpec;
using test::WriteBytes;
using test::WriteZip;

// Runs the package identification over registry folders that each test builds from zip archives,
// with a script answering messages and the data-file dialog. Each test checks the global package
// lists, the run state, and the files unpacked below the folder's temp subfolder. The fixture
// makes a registry folder inside a temporary root beside a sentinel file, registers two
// institutions in a fake database, and asks to receive January 2024. Two parameterised suites,
// over folder layouts and hostile packages, use the same path and assert what is refused, which
// message appears, and what remains on disk.
QString S(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// A main file with a round-the-clock case and a day-hospital case.
QByteArray MainHead(const char* nschet, std::vector<SlSpec> cases = {{"1001001"}}) {
  // Each main file here has CODE 7 and DSCHET 2024-02-05; only NSCHET and the cases vary, and the
  // default is one case.
  return PackageXmlBytes(QStringLiteral("7"), S(nschet), QStringLiteral("2024-02-05"), cases);
}

class PackageIdentificationTest : public ::testing::Test {
 protected:
  // Run state and package lists are global and are cleared first; the pay kind starts at code 1
  // unless a test sets another.
  void SetUp() override {
    ResetRunState();
    ResetPackageLists();
    TheRunState().PayKind = PayKindOfCode(1);
    reg = root.filePath(QStringLiteral("reg"));
    QDir().mkpath(reg);
    // The sentinel beside reg lets ExpectOutsideUntouched show that nothing was written next to
    // the registry folder.
    WriteBytes(root.filePath(QStringLiteral("outside.txt")), "keep");
    // Mcod 450001 maps to LPU 10, which equals CurrentLpu, and its name's trailing space is
    // trimmed wherever it is shown. 450002 is used only by the two-sender layout.
    db.lpus.insert(450001, {450001, 10, S("ГБ №1 ")});
    db.lpus.insert(450002, {450002, 11, S("ГБ №2")});
    input.Folder = reg;
    input.WhoDetail = WhoDetail(1);
    // Receive mode for January 2024: only packages named _2401 take part, as the other-month
    // packages show.
    input.Mode = RegistryMode::Receive;
    input.Year = 2024;
    input.Month = 1;
    input.CurrentLpu = 10;
  }

  QString P(const QString& name) const { return reg + u'/' + name; }
  // Each archive unpacks into a folder under temp named exactly as the archive, letter case
  // included.
  QString Temp(const QString& sub = {}) const {
    return sub.isEmpty() ? P(QStringLiteral("temp")) : P(QStringLiteral("temp/") + sub);
  }

  // Runs mode 0; returns whether the folder was refused.
  bool Identify(int mode = 0) {
    ScopedInteraction scope(script);
    PackageIdentification identification(db, dialog);
    // xmlMode and confirmed are written through the references, so each test reads them from the
    // fixture after the call.
    return identification.IdentifyPackages(input, mode, xmlMode, confirmed);
  }

  // Returns message texts in call order; the script keeps every call across repeated Identify
  // runs.
  QStringList Messages() const {
    QStringList out;
    for (const auto& c : script.CallsOf(ScriptedInteraction::Kind::Message)) out.append(c.text);
    return out;
  }

  // Files below the root, leaving out reg and the link test's elsewhere folder, must be the
  // sentinel alone.
  void ExpectOutsideUntouched() const {
    QStringList outside = FilesBelow(root.path());
    outside.removeIf([](const QString& n) {
      return n.startsWith(QStringLiteral("reg/")) || n.startsWith(QStringLiteral("elsewhere"));
    });
    EXPECT_EQ(outside, QStringList{QStringLiteral("outside.txt")});
  }

  QTemporaryDir root;
  QString reg;
  test::FakePackageDatabase db;
  TF_XML_load dialog;
  ScriptedInteraction script;
  IdentificationInput input;
  // Both outputs start true, so a false after a run shows the identification cleared them.
  bool xmlMode = true;
  bool confirmed = true;
};

TEST_F(PackageIdentificationTest, InstitutionPackagesAreUnpackedReadAndConfirmed) {
  // The insurer's package: a round-the-clock and a day case, the oncology pair
  // and the reference files; a stray entry stays in the archive.
  WriteZip(P(QStringLiteral("HS45001M450001_2401001.zip")),
           {{QStringLiteral("HS45001M450001_2401001.XML"),
             MainHead("11", {{"1001001"}, {"дс12345678901234"}, {"0"}})},
            {QStringLiteral("LS45001M450001_2401001.XML"), "<PERS_LIST/>"},
            {QStringLiteral("CS45001M450001_2401001.xml"),
             PackageXmlBytes(QStringLiteral("8"), QStringLiteral("  "),
                             QStringLiteral("2024-02-06"), {{"2002002"}})},
            {QStringLiteral("LCS45001M450001_2401001.XML"), "<PERS_LIST/>"},
            {QStringLiteral("EMP_LIST_450001.XML"), "<E/>"},
            {QStringLiteral("HOLDING.XML"), "<H/>"},
            {QStringLiteral("junk.txt"), "x"}});
  // The fund's H and T packages.
  WriteZip(P(QStringLiteral("HT45M450001_2401002.ZIP")),
           {{QStringLiteral("HT45M450001_2401002.XML"), MainHead("22")},
            {QStringLiteral("LT45M450001_2401002.XML"), "<PERS_LIST/>"}});
  // The fund's T package holds one flagged case without a type code.
  WriteZip(P(QStringLiteral("TT45M450001_2401003.zip")),
           {{QStringLiteral("TT45M450001_2401003.XML"), MainHead("33", {{nullptr, true}})},
            {QStringLiteral("LT45M450001_2401003.XML"), "<PERS_LIST/>"}});
  // Another month: not this reception's.
  WriteZip(P(QStringLiteral("HT45M450001_2402004.zip")),
           {{QStringLiteral("HT45M450001_2402004.XML"), MainHead("44")}});
  // A package whose main file has no invoice head is refused on its own.
  WriteZip(P(QStringLiteral("HS45002M450001_2401005.zip")),
           {{QStringLiteral("HS45002M450001_2401005.XML"),
             PackageXmlBytes({}, {}, {}, {{"1001001"}}, false)}});

  // The handler sets this to prove the dialog opened at all.
  bool dialogSeen = false;
  script.modalHandlers.push_back([&](QDialog& d) {
    auto& f = static_cast<TF_XML_load&>(d);
    dialogSeen = true;
    EXPECT_EQ(f.Label6->text(), S("ГБ №1"));
    // One line per addressee: the insurer's name, then the fund's name for out-of-region care.
    EXPECT_EQ(f.Label5->text(), S("Бервинта-Кредо\nТФОМС (иногородние)"));
    // With pay kind code 1, the first radio button is the only one enabled and it starts checked.
    EXPECT_TRUE(f.RadioButton1->isEnabled() && f.RadioButton1->isChecked());
    EXPECT_FALSE(f.RadioButton2->isEnabled());
    EXPECT_FALSE(f.RadioButton3->isEnabled());
    EXPECT_TRUE(f.CheckBox3->isChecked());
    EXPECT_TRUE(f.CheckBox6->isChecked());
    EXPECT_FALSE(f.CheckBox4->isChecked() || f.CheckBox5->isChecked());
    // Unchecking CheckBox6 drops the day-hospital reports, as the report-list checks below show.
    f.CheckBox6->setChecked(false);
    return true;
  });

  EXPECT_FALSE(Identify());
  EXPECT_TRUE(dialogSeen);
  EXPECT_TRUE(xmlMode);
  EXPECT_TRUE(confirmed);
  // Only the headless package is refused, with this one message; the folder's other packages go
  // on.
  EXPECT_EQ(Messages(), QStringList{S("Не определён счёт пакета: HS45002M450001_2401005.zip. "
                                      "Файл HS45002M450001_2401005.XML: в счёте (SCHET) нет CODE, "
                                      "NSCHET, DSCHET")});

  const PackageLists& lists = ThePackageLists();
  ASSERT_EQ(lists.SenderList.size(), 1);
  const rSender& sender = lists.SenderList[0];
  EXPECT_EQ(sender.Code, QStringLiteral("M450001"));
  EXPECT_EQ(sender.Kind, PartyKind::Institution);
  EXPECT_EQ(sender.Number, 450001);
  EXPECT_EQ(sender.LpuId, 10);
  // Two addressees result: the other-month package is passed over and the refused one adds none.
  ASSERT_EQ(sender.Adresats.size(), 2);
  const rAdresat& smo = sender.Adresats[0];
  EXPECT_EQ(smo.Code, QStringLiteral("S45001"));
  EXPECT_EQ(smo.Kind, PartyKind::Insurer);
  // The code S45001 gives Number 1.
  EXPECT_EQ(smo.Number, 1);
  ASSERT_EQ(smo.Files.size(), 1);
  const rFile& h = smo.Files[0];
  EXPECT_EQ(h.HName, QStringLiteral("HS45001M450001_2401001"));
  EXPECT_EQ(h.LName, QStringLiteral("LS45001M450001_2401001"));
  EXPECT_EQ(h.LcName, QStringLiteral("LCS45001M450001_2401001"));
  EXPECT_EQ(h.CName, QStringLiteral("CS45001M450001_2401001"));
  // The oncology file's head is read after the main file's.
  EXPECT_EQ(h.Code, 8);
  // The oncology file's two-space NSCHET reads as "0", and its CODE 8 and 6 February date replace
  // the main file's 7 and 5 February.
  EXPECT_EQ(h.NSchet, QStringLiteral("0"));
  EXPECT_EQ(h.DSchet, QDate(2024, 2, 6));
  const rAdresat& fund = sender.Adresats[1];
  EXPECT_EQ(fund.Code, QStringLiteral("T45"));
  EXPECT_EQ(fund.Kind, PartyKind::Fund);
  // "ОМС основная" drops the T package and its extracted files.
  ASSERT_EQ(fund.Files.size(), 1);
  EXPECT_EQ(fund.Files[0].SourceName, QStringLiteral("HT45M450001_2401002.ZIP"));
  EXPECT_EQ(fund.Files[0].NSchet, QStringLiteral("22"));

  // Unchecking the day hospital left the round-the-clock reports.
  ASSERT_EQ(lists.ReportLists[Population::Local].size(), 1);
  EXPECT_EQ(lists.ReportLists[Population::Local][0].TipStac, 1);
  // The report built from the received packages carries Repn 0.
  EXPECT_EQ(lists.ReportLists[Population::Local][0].Repn, 0);
  ASSERT_EQ(lists.ReportLists[Population::OutOfRegion].size(), 1);
  EXPECT_EQ(lists.ReportLists[Population::OutOfRegion][0].TipStac, 1);
  EXPECT_EQ(lists.ReportCount(Population::Local), 1);
  EXPECT_EQ(lists.ReportCount(Population::OutOfRegion), 1);
  // The pay kind stays at code 1, and DBF registries remain allowed.
  EXPECT_EQ(Code(TheRunState().PayKind), 1);
  EXPECT_EQ(lists.PayFolderWord, S("ОМС"));
  EXPECT_TRUE(lists.HasRoundTheClock);
  EXPECT_FALSE(lists.HasDayHospital);
  EXPECT_TRUE(lists.DbfRegistryAllowed);

  // The insurer's archive unpacks every entry except junk.txt, and the fund's H archive unpacks
  // both of its files. The next two checks show the T archive's folder and the refused archive's
  // folder removed.
  EXPECT_EQ(FilesBelow(Temp()),
            (QStringList{QStringLiteral("HS45001M450001_2401001.zip/CS45001M450001_2401001.xml"),
                         QStringLiteral("HS45001M450001_2401001.zip/EMP_LIST_450001.XML"),
                         QStringLiteral("HS45001M450001_2401001.zip/HOLDING.XML"),
                         QStringLiteral("HS45001M450001_2401001.zip/HS45001M450001_2401001.XML"),
                         QStringLiteral("HS45001M450001_2401001.zip/LCS45001M450001_2401001.XML"),
                         QStringLiteral("HS45001M450001_2401001.zip/LS45001M450001_2401001.XML"),
                         QStringLiteral("HT45M450001_2401002.ZIP/HT45M450001_2401002.XML"),
                         QStringLiteral("HT45M450001_2401002.ZIP/LT45M450001_2401002.XML")}));
  EXPECT_FALSE(QDir(Temp(QStringLiteral("TT45M450001_2401003.zip"))).exists());
  EXPECT_FALSE(QDir(Temp(QStringLiteral("HS45002M450001_2401005.zip"))).exists());
  ExpectOutsideUntouched();
}

TEST_F(PackageIdentificationTest, HighTechChoiceKeepsTheTPackageAndDeletesTheHFiles) {
  // Pay kind code 6 leaves the third radio button as the only one enabled and checked.
  TheRunState().PayKind = PayKindOfCode(6);
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("HT45M450001_2401001.XML"), MainHead("1")},
            {QStringLiteral("LT45M450001_2401001.XML"), "<P/>"},
            {QStringLiteral("CT45M450001_2401001.XML"), MainHead("1c")},
            {QStringLiteral("LCT45M450001_2401001.XML"), "<P/>"},
            {QStringLiteral("HOLDING.XML"), "<H/>"}});
  // The T head's DSCHET carries a time of day, which reads as the date alone.
  WriteZip(P(QStringLiteral("TT45M450001_2401002.zip")),
           {{QStringLiteral("TT45M450001_2401002.XML"),
             PackageXmlBytes(QStringLiteral("5"), QStringLiteral("T-2"),
                             QStringLiteral("2024-02-07 10:00:00"), {{nullptr, true}})},
            {QStringLiteral("LT45M450001_2401002.XML"), "<P/>"}});
  script.modalHandlers.push_back([](QDialog& d) {
    auto& f = static_cast<TF_XML_load&>(d);
    EXPECT_TRUE(f.RadioButton3->isEnabled() && f.RadioButton3->isChecked());
    EXPECT_FALSE(f.RadioButton1->isEnabled());
    EXPECT_TRUE(f.CheckBox3->isChecked());
    EXPECT_FALSE(f.CheckBox4->isEnabled());
    return true;
  });
  EXPECT_FALSE(Identify());
  EXPECT_TRUE(confirmed);
  // The fund is the only addressee and keeps only the T package, with its head's code, number and
  // date.
  const rAdresat& fund = ThePackageLists().SenderList[0].Adresats[0];
  ASSERT_EQ(fund.Files.size(), 1);
  EXPECT_EQ(fund.Files[0].SourceName, QStringLiteral("TT45M450001_2401002.zip"));
  EXPECT_EQ(fund.Files[0].NSchet, QStringLiteral("T-2"));
  EXPECT_EQ(fund.Files[0].Code, 5);
  EXPECT_EQ(fund.Files[0].DSchet, QDate(2024, 2, 7));
  EXPECT_EQ(Code(TheRunState().PayKind), 6);
  EXPECT_EQ(ThePackageLists().PayFolderWord, S("ВМП"));
  // The H package's extracted files are gone; the reference file keeps its
  // folder.
  EXPECT_EQ(FilesBelow(Temp()),
            (QStringList{QStringLiteral("HT45M450001_2401001.zip/HOLDING.XML"),
                         QStringLiteral("TT45M450001_2401002.zip/LT45M450001_2401002.XML"),
                         QStringLiteral("TT45M450001_2401002.zip/TT45M450001_2401002.XML")}));
  // The T package's case goes to the out-of-region list, leaving the local list empty.
  ASSERT_EQ(ThePackageLists().ReportLists[Population::OutOfRegion].size(), 1);
  EXPECT_TRUE(ThePackageLists().ReportLists[Population::Local].isEmpty());
}

TEST_F(PackageIdentificationTest, CancelledOrEmptiedChoiceReceivesNothing) {
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("HT45M450001_2401001.XML"), MainHead("1")}});
  // Cancelling leaves xmlMode set but confirmed false, and no message is shown.
  script.modalHandlers.push_back([](QDialog&) { return false; });
  EXPECT_FALSE(Identify());
  EXPECT_TRUE(xmlMode);
  EXPECT_FALSE(confirmed);
  EXPECT_TRUE(Messages().isEmpty());

  script.modalHandlers.push_back([](QDialog& d) {
    // Unchecking CheckBox3 and pressing OK leaves nothing chosen, so nothing is confirmed and the
    // user is told there is no data.
    static_cast<TF_XML_load&>(d).CheckBox3->setChecked(false);
    return true;
  });
  EXPECT_FALSE(Identify());
  EXPECT_FALSE(confirmed);
  // Messages spans both runs, so this one-item list also shows the cancelled run said nothing.
  EXPECT_EQ(Messages(), QStringList{S("Отсутствуют данные для формирования/приёма реестров")});
}

// A package of oncology cases alone holds only the oncology pair; its head
// is that pair's main file.
TEST_F(PackageIdentificationTest, PackageOfOncologyCasesAloneIsReadFromItsOncologyFile) {
  WriteZip(P(QStringLiteral("HS45001M450001_2401001.zip")),
           {{QStringLiteral("CS45001M450001_2401001.XML"),
             PackageXmlBytes(QStringLiteral("8"), QStringLiteral("7"), QStringLiteral("2024-02-06"),
                             {{"1001001"}})},
            {QStringLiteral("LCS45001M450001_2401001.XML"), "<PERS_LIST/>"}});
  script.modalHandlers.push_back([](QDialog&) { return true; });
  EXPECT_FALSE(Identify());
  EXPECT_TRUE(xmlMode);
  EXPECT_TRUE(confirmed);
  const rFile& file = ThePackageLists().SenderList[0].Adresats[0].Files[0];
  // The archive holds no H file, so HName stays empty and the head, NSCHET 7, comes from the C
  // file.
  EXPECT_TRUE(file.HName.isEmpty());
  EXPECT_EQ(file.CName, QStringLiteral("CS45001M450001_2401001"));
  EXPECT_EQ(file.NSchet, QStringLiteral("7"));
  EXPECT_EQ(ThePackageLists().ReportLists[Population::Local].size(), 1);
}

// The fund receives an institution's registry as its insurer formed it (the
// insurer's code first) or as the institution wrote it (the institution's
// first): either way the institution is the sender, its report belongs to
// it, and the insurer is the addressee of a local package.
TEST_F(PackageIdentificationTest, FundSeesTheInstitutionAsSenderWhoeverNamedThePackage) {
  input.WhoDetail = WhoDetail(2);
  for (const char* name : {"HS45001M450001_2401001", "HM450001S45001_2401001"}) {
    SCOPED_TRACE(name);
    const QString base = QString::fromUtf8(name);
    // Clearing reg, temp included, before each pass leaves exactly one package per run.
    QDir(reg).removeRecursively();
    QDir().mkpath(reg);
    WriteZip(P(base + QStringLiteral(".zip")), {{base + QStringLiteral(".XML"), MainHead("1")}});
    script.modalHandlers.push_back([](QDialog&) { return true; });
    EXPECT_FALSE(Identify());
    EXPECT_TRUE(confirmed);
    ASSERT_EQ(ThePackageLists().SenderList.size(), 1);
    const rSender& sender = ThePackageLists().SenderList[0];
    EXPECT_EQ(sender.Code, QStringLiteral("M450001"));
    // Both name orders look up LPU 10 from M450001.
    EXPECT_EQ(sender.LpuId, 10);
    ASSERT_EQ(sender.Adresats.size(), 1);
    EXPECT_EQ(sender.Adresats[0].Code, QStringLiteral("S45001"));
    EXPECT_EQ(sender.Adresats[0].Kind, PartyKind::Insurer);
    EXPECT_EQ(sender.Adresats[0].Number, 1);
    // The insurer's package holds one local report in either naming.
    EXPECT_EQ(ThePackageLists().ReportLists[Population::Local].size(), 1);
  }
}

// A layout of the registry folder and what the identification makes of it.
struct Layout {
  // Also gives the test its name, through the instantiation's name generator.
  const char* name;
  // Passed to WhoDetail.
  int who;
  RegistryMode mode;
  // Passed to PayKindOfCode before the run.
  int payKind;
  // File name -> entries ("" as the entry list writes a corrupt archive).
  std::vector<std::pair<const char*, std::vector<const char*>>> packages;
  // The value Identify is expected to return.
  bool refused;
  const char* message;  // null: no message
  // The xmlMode value expected after the run.
  bool xml;
  // The DbfRegistryAllowed value expected after the run.
  bool dbfAllowed;
  // When set, Identify must throw and its return is not read.
  bool raises;
};

class PackageLayoutTest : public PackageIdentificationTest,
                          public ::testing::WithParamInterface<Layout> {};

TEST_P(PackageLayoutTest, RefusesOrIgnoresAsItShould) {
  const Layout& l = GetParam();
  input.WhoDetail = WhoDetail(l.who);
  input.Mode = l.mode;
  TheRunState().PayKind = PayKindOfCode(l.payKind);
  for (const auto& [file, entries] : l.packages) {
    const QString name = QString::fromUtf8(file);
    // The bytes begin with a zip local header signature but hold no archive.
    if (entries.empty()) {
      WriteBytes(P(name), "PK\x03\x04 this is no archive");
      continue;
    }
    QMap<QString, QByteArray> content;
    // A leading "!" writes an entry that is no XML.
    for (const char* e : entries) {
      const QString entry = QString::fromUtf8(e);
      if (entry.startsWith(u'!')) {
        content.insert(entry.mid(1), QByteArray("not xml <"));
      } else {
        // Every other entry gets the same main file, with NSCHET 1 and one case.
        content.insert(entry, MainHead("1", {{"1001001"}}));
      }
    }
    WriteZip(P(name), content);
  }
  // Answers OK if the dialog opens.
  script.modalHandlers.push_back([](QDialog&) { return true; });
  // Stays false when Identify throws, so such a layout must expect refused as false.
  bool refused = false;
  if (l.raises) {
    EXPECT_ANY_THROW(Identify());
  } else {
    refused = Identify();
  }
  EXPECT_EQ(refused, l.refused);
  EXPECT_EQ(xmlMode, l.xml);
  EXPECT_EQ(ThePackageLists().DbfRegistryAllowed, l.dbfAllowed);
  const QStringList messages = Messages();
  if (l.message == nullptr) {
    // The joined texts make a failure show every message that appeared.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  } else {
    // The fixed start; a cause from the reader may follow.
    EXPECT_TRUE(messages.value(0).startsWith(S(l.message))) << messages.value(0).toStdString();
  }
  // The temp folder exists after every layout, refused or not.
  EXPECT_TRUE(QDir(Temp()).exists());
  // A refusal or an exception leaves temp empty.
  if (l.refused || l.raises) {
    EXPECT_TRUE(FilesBelow(Temp()).isEmpty()) << FilesBelow(Temp()).join(u'|').toStdString();
  }
  ExpectOutsideUntouched();
}

TEST_F(PackageIdentificationTest, PackageWithoutPersonFileOrOncologyPartner) {
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("HT45M450001_2401001.XML"), MainHead("1")},
            {QStringLiteral("CT45M450001_2401001.xml"), MainHead("2")}});
  // Mode 1 opens no dialog. With no L or LC file those names stay empty, and the C file's head
  // supplies NSCHET 2.
  EXPECT_FALSE(Identify(1));
  EXPECT_TRUE(xmlMode);
  const rFile& f = ThePackageLists().SenderList[0].Adresats[0].Files[0];
  EXPECT_TRUE(f.LName.isEmpty());
  EXPECT_TRUE(f.LcName.isEmpty());
  EXPECT_EQ(f.CName, QStringLiteral("CT45M450001_2401001"));
  EXPECT_EQ(f.NSchet, QStringLiteral("2"));
  EXPECT_TRUE(script.CallsOf(ScriptedInteraction::Kind::Modal).empty());
}

TEST_F(PackageIdentificationTest, FolderThatCannotBeWrittenIsRefused) {
  // Below a plain file nothing can be made, whoever runs the test.
  input.Folder = root.filePath(QStringLiteral("outside.txt/reg"));
  // True: the folder is refused, with one message naming the folder that could not be created.
  EXPECT_TRUE(Identify());
  EXPECT_FALSE(xmlMode);
  ASSERT_EQ(Messages().size(), 1);
  EXPECT_TRUE(Messages()[0].startsWith(S("Не удалось создать каталог ")));
  ExpectOutsideUntouched();
}

// A registry folder on a disk with less free room than a package run keeps
// free: the package is refused saying what is free and what it needs; the
// folder itself is not refused.
TEST_F(PackageIdentificationTest, DISABLED_ChildOnASmallDisk) {
  // The variable is set only in the child run, so running this test directly skips it.
  const QString folder = qEnvironmentVariable(test::kSmallFileSystemFolder);
  if (folder.isEmpty()) GTEST_SKIP() << "run by PackageWithoutRoomSaysWhatIsFreeAndNeeded";
  // Both input.Folder and reg point at the small file system, so P writes there too.
  input.Folder = reg = folder;
  const QByteArray main = MainHead("1");
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("HT45M450001_2401001.XML"), main}});
  EXPECT_FALSE(Identify(1));
  ASSERT_EQ(Messages().size(), 1);
  // The sizes in the text follow from the file system the parent test prepares and from the free
  // room a package run keeps.
  EXPECT_EQ(Messages()[0],
            S("Пакет HT45M450001_2401001.zip не принят: недостаточно места на диске: свободно "
              "20.0 МБ, пакету нужно 1 КБ и ещё 256.0 МБ должно остаться свободным"));
  // The refused package leaves nothing in temp.
  EXPECT_TRUE(FilesBelow(Temp()).isEmpty());
}

TEST_F(PackageIdentificationTest, PackageWithoutRoomSaysWhatIsFreeAndNeeded) {
  KELMO_SMALL_FILE_SYSTEM_OR_SKIP();
  const QString disk = root.filePath(QStringLiteral("disk"));
  QDir().mkpath(disk);
  // Runs the disabled test by its full name in a child process on a file system of 20 * 1024 made
  // at disk.
  const test::ChildRun child = test::RunOnSmallFileSystem(
      disk, 20 * 1024, QStringLiteral("PackageIdentificationTest.DISABLED_ChildOnASmallDisk"));
  EXPECT_EQ(child.ExitCode, 0) << child.Output.toStdString();
  // A skipped child reports 0 passed tests, so this check proves the child test actually ran.
  EXPECT_TRUE(child.Output.contains(QStringLiteral("[  PASSED  ] 1 test")))
      << child.Output.toStdString();
}

TEST_F(PackageIdentificationTest, TempAsALinkIsReplacedNotFollowed) {
  const QString elsewhere = root.filePath(QStringLiteral("elsewhere"));
  QDir().mkpath(elsewhere);
  WriteBytes(elsewhere + QStringLiteral("/precious.txt"), "x");
  // temp becomes a symbolic link to a folder outside reg before the run.
  ASSERT_TRUE(QFile::link(elsewhere, Temp()));
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("HT45M450001_2401001.XML"), MainHead("1")}});
  EXPECT_FALSE(Identify(1));
  // The link target keeps its file, and temp becomes a real folder holding the unpacked package.
  EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/precious.txt")));
  EXPECT_FALSE(QFileInfo(Temp()).isSymLink());
  EXPECT_EQ(FilesBelow(Temp()),
            QStringList{QStringLiteral("HT45M450001_2401001.zip/HT45M450001_2401001.XML")});
}

TEST_F(PackageIdentificationTest, NextIdentificationStartsAfresh) {
  TheRunState().PayKind = PayKindOfCode(6);
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("HT45M450001_2401001.XML"), MainHead("1")}});
  // With pay kind code 6 and only an H package, no dialog opens, xmlMode comes back false and DBF
  // registries are not allowed.
  EXPECT_FALSE(Identify());
  EXPECT_FALSE(xmlMode);
  EXPECT_FALSE(ThePackageLists().DbfRegistryAllowed);
  EXPECT_TRUE(script.CallsOf(ScriptedInteraction::Kind::Modal).empty());
  ASSERT_TRUE(QFile::remove(P(QStringLiteral("HT45M450001_2401001.zip"))));
  // The now-empty folder gives no senders, an empty temp and DBF allowed again, so nothing carries
  // over from the first run.
  EXPECT_FALSE(Identify());
  EXPECT_TRUE(ThePackageLists().DbfRegistryAllowed);
  EXPECT_TRUE(ThePackageLists().SenderList.isEmpty());
  EXPECT_TRUE(FilesBelow(Temp()).isEmpty());
}

TEST_F(PackageIdentificationTest, EntriesInFoldersLandFlatInThePackageFolder) {
  // One entry sits in a subfolder and two climb out with ../; all of them must land directly in
  // the package's folder.
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("in/HT45M450001_2401001.XML"), MainHead("1")},
            {QStringLiteral("../../LT45M450001_2401001.XML"), "<P/>"},
            {QStringLiteral("../../HOLDING.XML"), "<H/>"}});
  EXPECT_FALSE(Identify(1));
  EXPECT_TRUE(xmlMode);
  for (const QString& f : FilesBelow(Temp())) {
    // Exactly one slash: the package folder followed by the file name.
    EXPECT_TRUE(f.startsWith(QStringLiteral("HT45M450001_2401001.zip/")) && f.count(u'/') == 1)
        << f.toStdString();
  }
  EXPECT_TRUE(FilesBelow(Temp()).contains(
      QStringLiteral("HT45M450001_2401001.zip/HT45M450001_2401001.XML")));
  ExpectOutsideUntouched();
}

// A hostile or damaged package next to a good one, and what the
// identification makes of it.
struct HostileCase {
  // Also gives the test its name.
  const char* name;
  // Writes the hostile package named `file` into the registry folder.
  std::function<void(const QString& path, const QString& file)> make;
  // The start of the one message shown.
  const char* message;
  // The whole folder refused (else only the package is dropped).
  bool folderRefused;
  // A text the message holds besides its start (the cause); null: none.
  const char* cause = nullptr;
};

class HostilePackageTest : public PackageIdentificationTest,
                           public ::testing::WithParamInterface<HostileCase> {};

// Ten nested entities: e0 holds 10 characters and each later one repeats the one before 10 times.
// The NSCHET reference to e9 would therefore stand for 10^10 characters, and the NestedEntities
// case expects the file refused for declaring entities.
QByteArray EntityBomb() {
  QByteArray dtd = "<!ENTITY e0 \"xxxxxxxxxx\">";
  for (int i = 1; i <= 9; ++i) {
    QByteArray refs;
    for (int k = 0; k < 10; ++k) refs += "&e" + QByteArray::number(i - 1) + ';';
    dtd += "<!ENTITY e" + QByteArray::number(i) + " \"" + refs + "\">";
  }
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE ZL_LIST [" + dtd +
         "]>\n<ZL_LIST><SCHET><CODE>1</CODE><NSCHET>&e9;</NSCHET><DSCHET>2024-02-05</DSCHET>"
         "</SCHET></ZL_LIST>";
}

TEST_P(HostilePackageTest, IsRefusedWithAMessageAndLeavesNothingBehind) {
  const HostileCase& c = GetParam();
  // The good package comes from the fund, the hostile one from an insurer,
  // both to the same institution.
  WriteZip(P(QStringLiteral("HT45M450001_2401001.zip")),
           {{QStringLiteral("HT45M450001_2401001.XML"), MainHead("1")}});
  const QString hostile = QStringLiteral("HS45001M450001_2401002.zip");
  // make receives the archive's full path and its name without the four-character .zip.
  c.make(P(hostile), hostile.left(hostile.size() - 4));
  input.WhoDetail = WhoDetail(1);
  bool refused = false;
  // No case may throw; every case must end in a message.
  EXPECT_NO_THROW(refused = Identify(1)) << c.name;
  EXPECT_EQ(refused, c.folderRefused) << c.name;
  // Exactly one message, whether one package or the whole folder is refused.
  ASSERT_EQ(Messages().size(), 1) << c.name;
  EXPECT_TRUE(Messages()[0].startsWith(S(c.message))) << Messages()[0].toStdString();
  if (c.cause != nullptr)
    EXPECT_TRUE(Messages()[0].contains(S(c.cause))) << Messages()[0].toStdString();
  QStringList left = FilesBelow(Temp());
  if (c.folderRefused) {
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
  } else {
    // Only the good package is unpacked and listed.
    EXPECT_EQ(left, QStringList{QStringLiteral("HT45M450001_2401001.zip/HT45M450001_2401001.XML")});
    ASSERT_EQ(ThePackageLists().SenderList.size(), 1);
    ASSERT_EQ(ThePackageLists().SenderList[0].Adresats.size(), 1);
    EXPECT_EQ(ThePackageLists().SenderList[0].Adresats[0].Files[0].SourceName,
              QStringLiteral("HT45M450001_2401001.zip"));
  }
  ExpectOutsideUntouched();
}

// Each case writes one hostile insurer package. Only Fifo and LinkToADevice refuse the whole
// folder; every other case drops that package alone.
INSTANTIATE_TEST_SUITE_P(
    Packages, HostilePackageTest,
    ::testing::Values(
        // A reference file that unpacks to a thousand times its packed size.
        HostileCase{"ZipBomb",
                    [](const QString& path, const QString& base) {
                      // The 30 << 20 spaces come to 31457280 bytes, the figure the message names.
                      WriteZip(path, {{base + QStringLiteral(".XML"), MainHead("2")},
                                      {QStringLiteral("HOLDING.XML"), QByteArray(30 << 20, ' ')}});
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: Entry \"HOLDING.XML\" would "
                    "unpack to 31457280 bytes",
                    false},
        // An entry whose folder climbs back onto the main file's name.
        HostileCase{"MainFileSubstitution",
                    [](const QString& path, const QString& base) {
                      // sub/../../../ resolves onto the main file's own name, so two entries would
                      // land on one file.
                      WriteZip(path,
                               {{base + QStringLiteral(".XML"), MainHead("2")},
                                {QStringLiteral("sub/../../../") + base + QStringLiteral(".XML"),
                                 MainHead("666")}});
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: Two entries of the archive land "
                    "on",
                    false},
        HostileCase{"NestedEntities",
                    [](const QString& path, const QString& base) {
                      WriteZip(path, {{base + QStringLiteral(".XML"), EntityBomb()}});
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: В файле ", false,
                    "HS45001M450001_2401002.XML объявлены сущности XML"},
        HostileCase{"DateThatIsNoDate",
                    [](const QString& path, const QString& base) {
                      // The message quotes month 13, day 45 as 45.13.2024.
                      WriteZip(path,
                               {{base + QStringLiteral(".XML"),
                                 PackageXmlBytes(QStringLiteral("7"), QStringLiteral("1"),
                                                 QStringLiteral("2024-13-45"), {{"1001001"}})}});
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: В файле ", false,
                    "HS45001M450001_2401002.XML: '45.13.2024' is not a valid date"},
        HostileCase{"CodeThatIsNoNumber",
                    [](const QString& path, const QString& base) {
                      WriteZip(path,
                               {{base + QStringLiteral(".XML"),
                                 PackageXmlBytes(QStringLiteral("семь"), QStringLiteral("1"),
                                                 QStringLiteral("2024-02-05"), {{"1001001"}})}});
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: В файле ", false,
                    "HS45001M450001_2401002.XML: 'семь' is not a valid integer value"},
        // The archive reads, but the main file's name is damaged in both of
        // its headers: no main file is found.
        HostileCase{"DamagedArchiveWithoutItsMainFile",
                    [](const QString& path, const QString& base) {
                      // The main file's name is then changed wherever the bytes hold it, with its
                      // last two characters becoming 0x7f, so the reader finds no entry of that
                      // name.
                      WriteZip(path, {{base + QStringLiteral(".XML"), MainHead("2")},
                                      {QStringLiteral("HOLDING.XML"), QByteArray("<HOLDING/>")}});
                      QFile f(path);
                      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                      QByteArray bytes = f.readAll();
                      f.close();
                      bytes.replace(
                          (base + QStringLiteral(".XML")).toLatin1(),
                          (base.left(base.size() - 2) + QStringLiteral("\x7f\x7f.XML")).toLatin1());
                      WriteBytes(path, bytes);
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: в архиве не найден основной "
                    "файл HS45001M450001_2401002.XML",
                    false},
        HostileCase{"NotAnArchive",
                    [](const QString& path, const QString&) {
                      // The bytes start with a zip local header signature but hold no archive.
                      WriteBytes(path, "PK\x03\x04 this is no archive");
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: архив не читается: ", false},
        // Local headers only, the main file's claiming nearly 2^63 bytes.
        HostileCase{"EntryClaimingMoreThanTheArchive",
                    [](const QString& path, const QString& base) {
                      WriteZip(path, {{base + QStringLiteral(".XML"), MainHead("2")}});
                      QFile f(path);
                      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                      QByteArray bytes = f.readAll();
                      f.close();
                      // Cutting at the central directory signature keeps only the local header and
                      // data.
                      bytes.truncate(bytes.indexOf(QByteArray("PK\x01\x02", 4)));
                      // Sizes to the Zip64 field, which says 2^63 - 16.
                      const QByteArray extra =
                          QByteArray::fromHex("010010000400000000000000f0ffffffffffff7f");
                      // Offset 18 of a local header holds the compressed and uncompressed sizes;
                      // all-ones there sends the reader to the Zip64 extra field.
                      bytes.replace(18, 8, QByteArray(8, '\xff'));
                      // Offset 28 holds the extra field length, set here to the 20 bytes inserted
                      // below.
                      bytes.replace(28, 2, QByteArray::fromHex("1400"));
                      // 30 is the fixed local header size, so the field goes right after the name,
                      // which is base plus .XML.
                      bytes.insert(30 + (base.size() + 4), extra);
                      WriteBytes(path, bytes);
                    },
                    "Пакет HS45001M450001_2401002.zip не принят: архив не читается: ", false},
        HostileCase{"MainFileCutShort",
                    [](const QString& path, const QString& base) {
                      QByteArray main = MainHead("2", {{"1001001"}, {"1001002"}});
                      // Cutting off the last 30 bytes of a two-case file leaves unclosed XML.
                      main.chop(30);
                      WriteZip(path, {{base + QStringLiteral(".XML"), main}});
                    },
                    "Не определён счёт пакета: HS45001M450001_2401002.zip. Файл "
                    "HS45001M450001_2401002.XML: файл не читается как XML: ",
                    false},
        HostileCase{"MainFileNotInItsDeclaredEncoding",
                    [](const QString& path, const QString& base) {
                      QByteArray main = MainHead("2");
                      main.replace("windows-1251", "UTF-8");
                      // The declaration now says UTF-8, but the NSCHET bytes 0xC0 0xC1 0xC2 are
                      // not valid UTF-8, so the cause names that encoding.
                      main.replace("<NSCHET>2", "<NSCHET>\xc0\xc1\xc2");
                      WriteZip(path, {{base + QStringLiteral(".XML"), main}});
                    },
                    "Не определён счёт пакета: HS45001M450001_2401002.zip. Файл "
                    "HS45001M450001_2401002.XML: файл не читается как XML: ",
                    false, "UTF-8"},
        HostileCase{"Fifo",
                    [](const QString& path, const QString&) {
                      // A named pipe takes the package's name, so the package is not a regular
                      // file.
                      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
                    },
                    "Файл HS45001M450001_2401002.zip назван как пакет, но не является обычным "
                    "файлом.",
                    true},
        HostileCase{"LinkToADevice",
                    [](const QString& path, const QString&) {
                      // A symbolic link at the package's name points to /dev/zero.
                      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
                    },
                    "Файл HS45001M450001_2401002.zip назван как пакет", true}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// Each of these texts is compared with the start of the first message.
const char kSeveral[] =
    "Каталог содержит несколько получателей.\nОставьте в каталоге только необходимые файлы и "
    "запустите приём отчётов повторно.";
const char kRepeated[] =
    "Каталог содержит несколько одинаковых получаетелей.\nОставьте в каталоге только "
    "необходимые файлы и запустите приём отчётов повторно.";
// Short names for the two modes the layout table uses.
constexpr RegistryMode kRecv = RegistryMode::Receive;
constexpr RegistryMode kForm = RegistryMode::Form;

// Unknown sender, foreign insurer, unknown addressee type, one-code names, two senders and a
// repeated fund addressee refuse the folder. A wrong month, another insurer's package and received
// names while forming are passed over silently. A corrupt archive or one without its main file
// drops that package and disallows DBF registries, while a main file that is not XML still leaves
// them allowed.
INSTANTIATE_TEST_SUITE_P(
    Folders, PackageLayoutTest,
    ::testing::Values(Layout{"Empty", 1, kRecv, 1, {}, false, nullptr, false, true, false},
                      Layout{"WrongMonth",
                             1,
                             kRecv,
                             1,
                             {{"HT45M450001_2312001.zip", {"HT45M450001_2312001.XML"}}},
                             false,
                             nullptr,
                             false,
                             true,
                             false},
                      Layout{"UnknownSender",
                             1,
                             kRecv,
                             1,
                             {{"HT45M450099_2401001.zip", {"HT45M450099_2401001.XML"}}},
                             true,
                             "Не определён источник: M450099",
                             false,
                             true,
                             false},
                      Layout{"ForeignInsurer",
                             1,
                             kRecv,
                             1,
                             {{"HS45003M450001_2401001.zip", {"HS45003M450001_2401001.XML"}}},
                             true,
                             "Не определён адресат: S45003",
                             false,
                             true,
                             false},
                      Layout{"UnknownAddresseeType",
                             1,
                             kRecv,
                             1,
                             {{"HX45M450001_2401001.zip", {"HX45M450001_2401001.XML"}}},
                             true,
                             "Не определён тип адресата: X45",
                             false,
                             true,
                             false},
                      Layout{"InsurerSeesOnlyItsOwnPackages",
                             2778,
                             kRecv,
                             1,
                             {{"HM450001S45002_2401001.zip", {"HM450001S45002_2401001.XML"}}},
                             false,
                             nullptr,
                             false,
                             true,
                             false},
                      Layout{"InstitutionFormingIgnoresReceivedNames",
                             1,
                             kForm,
                             1,
                             {{"HT45M450001_2401001.zip", {"HT45M450001_2401001.XML"}}},
                             false,
                             nullptr,
                             false,
                             true,
                             false},
                      Layout{"TwoSenders",
                             1,
                             kRecv,
                             1,
                             {{"HT45M450001_2401001.zip", {"HT45M450001_2401001.XML"}},
                              {"HT45M450002_2401002.zip", {"HT45M450002_2401002.XML"}}},
                             true,
                             kSeveral,
                             false,
                             true,
                             false},
                      Layout{"RepeatedAddressee",
                             2,
                             kRecv,
                             1,
                             {{"HM450001T45_2401001.zip", {"HM450001T45_2401001.XML"}},
                              {"HT45M450001_2401002.ZIP", {"HT45M450001_2401002.XML"}}},
                             true,
                             kRepeated,
                             false,
                             true,
                             false},
                      // A name with one code only names no second party.
                      Layout{"OneCodeOnly",
                             2,
                             kRecv,
                             1,
                             {{"HM450001_2401001.zip", {"HM450001_2401001.XML"}}},
                             true,
                             "Не определён тип адресата: ",
                             false,
                             true,
                             false},
                      Layout{"CorruptZip",
                             1,
                             kRecv,
                             1,
                             {{"HT45M450001_2401001.zip", {}}},
                             false,
                             "Пакет HT45M450001_2401001.zip не принят: архив не читается: ",
                             false,
                             false,
                             false},
                      Layout{"MainFileNotXml",
                             1,
                             kRecv,
                             1,
                             {{"HT45M450001_2401001.zip", {"!HT45M450001_2401001.XML"}},
                              {"HS45001M450001_2401002.zip", {"HS45001M450001_2401002.XML"}}},
                             false,
                             "Не определён счёт пакета: HT45M450001_2401001.zip. Файл "
                             "HT45M450001_2401001.XML: файл не читается как XML: ",
                             true,
                             true,
                             false},
                      // Refused by name, not passed over as if not sent.
                      Layout{"NoMainFile",
                             1,
                             kRecv,
                             1,
                             {{"HT45M450001_2401001.zip", {"LT45M450001_2401001.XML"}}},
                             false,
                             "Пакет HT45M450001_2401001.zip не принят: в архиве не найден "
                             "основной файл HT45M450001_2401001.XML",
                             false,
                             false,
                             false},
                      Layout{"NoPersonFileNorOncologyPair",
                             1,
                             kRecv,
                             1,
                             {{"HT45M450001_2401001.zip",
                               {"HT45M450001_2401001.XML", "CT45M450001_2401001.XML"}}},
                             false,
                             nullptr,
                             true,
                             true,
                             false},
                      Layout{"OnlyHPackagesForHighTech",
                             1,
                             kRecv,
                             6,
                             {{"HT45M450001_2401001.zip", {"HT45M450001_2401001.XML"}}},
                             false,
                             nullptr,
                             false,
                             false,
                             false}),
    [](const ::testing::TestParamInfo<Layout>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kelmo
