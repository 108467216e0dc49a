// The split by insurer at the end of a formation: the package folder's name
// and the removal of what the run leaves behind, the order of the progress
// window's steps and of the main window's minimising, and a formation from
// the reception button of a registry with cases of both regional insurers
// and of an out-of-region one, which ends with each addressee's documents
// and zip package in the dated package folder and, for a registry of DBF
// tables, each insurer's copy of the tables pruned to its cases in the
// formation's archive.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include "dbf/dbf_dataset.h"
#include "documents/insurer_documents.h"
#include "domain/common.h"
#include "domain/folder_archive.h"
#include "domain/package_lists.h"
#include "domain/reception_state.h"
#include "domain/run_state.h"
#include "firebird/fb_query.h"
#include "insurer_split_fixture.h"
#include "reception/formation/insurer_split.h"
#include "reception/formation/package_folder_record.h"
#include "reception_fixture.h"
#include "reception_harness.h"
#include "recording_user.h"
#include "registry_fixture.h"
#include "workbook/workbook.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Every record of a table, deleted ones included (a packed table has none),
// as its ID, and for STACION its ID and POLIS ("1:2778").
QStringList PhysicalRecords(const QString& folder, const char* table) {
  dbf::TDbfDataSet ds;
  ds.SetDatabaseName(folder.toStdString());
  ds.SetTableName(table);
  ds.SetUseDeleted(true);
  ds.Open();
  const bool stacion = QString::fromLatin1(table) == "stacion.dbf";
  QStringList records;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QString record = QString::number(ds.GetFieldData("ID").integer);
    if (stacion) record += ":" + QString::fromStdString(ds.GetFieldData("POLIS").text);
    records << record;
  }
  ds.Close();
  return records;
}

// What a file holds; empty when it cannot be read.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(InsurerSplit, PackageFolderTakesTheFirstFreeName) {
  QTemporaryDir dir;
  const QDir registry(dir.path());
  EXPECT_EQ(FreePackageFolder(dir.path(), "ОМС", "январь", "2024"),
            registry.filePath("ОМС_январь2024"));
  registry.mkpath("ОМС_январь2024");
  registry.mkpath("ОМС_январь2024_1");
  // A file of a name takes it as a folder does.
  Touch(registry.filePath("ОМС_январь2024_2"));
  EXPECT_EQ(FreePackageFolder(dir.path(), "ОМС", "январь", "2024"),
            registry.filePath("ОМС_январь2024_3"));
  EXPECT_EQ(FreePackageFolder(dir.path(), "ВМП", "январь", "2024"),
            registry.filePath("ВМП_январь2024"));
}

TEST(InsurerSplit, TempBecomesThePackageFolderAndTheLeftoversGo) {
  QTemporaryDir dir, outside;
  const QDir registry(dir.path());
  registry.mkpath("ОМС_январь2024");
  for (const char* name :
       {"temp/EMP_LIST_450001.XML", "temp/DEP_LIST_450001.XML", "temp/HOLDING.XML",
        "temp/2778/Sreestr1(ОМС)_Бервин.xlsx", "temp/EMP_LIST_450002.XML",
        "Отчет по стационару/Стационар/Тальви/mtl.dbf"})
    Touch(registry.filePath(name));
  // A link below the split-report folder to a file outside it: the link goes,
  // the file stays.
  Touch(QDir(outside.path()).filePath("keep.dbf"));
  ASSERT_TRUE(QFile::link(QDir(outside.path()).filePath("keep.dbf"),
                          registry.filePath("Отчет по стационару/Стационар/link.dbf")));
  TheRunState().ProtocolPath = registry.filePath("temp/ОМС_0504_0800.txt");

  const QString package = MoveTempToPackageFolder(dir.path(), "ОМС", "январь", "2024", 450001);
  EXPECT_EQ(package, registry.filePath("ОМС_январь2024_1"));
  EXPECT_FALSE(QFileInfo::exists(registry.filePath("temp")));
  QStringList left;
  QDirIterator it(package, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) left << QDir(package).relativeFilePath(it.next());
  left.sort();
  EXPECT_EQ(left, QStringList({"2778/Sreestr1(ОМС)_Бервин.xlsx", "EMP_LIST_450002.XML"}));
  // The split report is left to its own removal (a DBF registry's archive
  // takes it first).
  EXPECT_TRUE(QFileInfo::exists(registry.filePath("Отчет по стационару/Стационар/Тальви/mtl.dbf")));
  RemoveSplitReportFolder(dir.path());
  EXPECT_FALSE(QFileInfo::exists(registry.filePath("Отчет по стационару")));
  EXPECT_TRUE(QFileInfo::exists(QDir(outside.path()).filePath("keep.dbf")));
  // The act of a package run moved with "temp".
  EXPECT_EQ(TheRunState().ProtocolPath, QDir(package).filePath("ОМС_0504_0800.txt"));

  // Without a sender the reference files stay; without "temp" nothing moves.
  Touch(registry.filePath("temp/HOLDING.XML"));
  EXPECT_EQ(MoveTempToPackageFolder(dir.path(), "ОМС", "январь", "2024", std::nullopt),
            registry.filePath("ОМС_январь2024_2"));
  EXPECT_TRUE(QFileInfo::exists(registry.filePath("ОМС_январь2024_2/HOLDING.XML")));
  EXPECT_EQ(MoveTempToPackageFolder(dir.path(), "ОМС", "январь", "2024", std::nullopt), "");
  EXPECT_FALSE(QFileInfo::exists(registry.filePath("ОМС_январь2024_3")));
}

TEST(InsurerSplit, StepsOfTheProgressWindowAndTheMainWindow) {
  RegistryFixture db;
  FbTransaction tr(db.Db());
  for (const bool minimise : {true, false}) {
    SCOPED_TRACE(minimise);
    // The second round has an out-of-region report as well.
    const bool outOfRegion = !minimise;
    // A run that started on a package: by the split every registry is
    // handled as a package, and this one has no DBF copies to prune.
    ReceptionState state;
    state.XmlPackageMode = true;
    state.DbfRegistry = false;
    RecordingUser user;
    QTemporaryDir dir;
    ReceptionInputs in;
    in.RegistryFolder = dir.path();
    in.Receiving = false;
    in.MonthIndex = 0;
    in.YearText = "2024";
    in.MinimiseDuringRun = minimise;
    ReceptionContext ctx(state, db.Db(), tr, in, &user);
    ResetPackageLists();
    ThePackageLists().PayFolderWord = "ОМС";
    if (outOfRegion) ThePackageLists().ReportLists[Population::OutOfRegion].append({999, 1});
    QDir(dir.path()).mkpath("temp");
    Touch(QDir(dir.path()).filePath("onechcost.dat"));
    // Nothing is read, deleted or packed in an insurer's folder (this table
    // would not open), and the split-report folder goes.
    Touch(QDir(dir.path()).filePath("Отчет по стационару/Стационар/Бервинта/stacion.dbf"));
    SplitByInsurer(ctx);
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("Отчет по стационару")));
    QStringList expected = {"progress", "phase Выборка данных...",
                            "phase Выборка для Бервинта Кредо...",
                            "phase Выборка для ООО \"Зентариямедицина\"..."};
    if (outOfRegion) expected.append("phase Выборка данных по иногородним...");
    expected.append("end of progress");
    if (minimise) {
      expected.prepend("minimise");
      expected.append("restore");
    }
    // The documents' own phases ("Формирование ...") come between.
    QStringList calls = user.calls;
    calls.removeIf([](const QString& c) { return c.startsWith("phase Формирование"); });
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath("ОМС_январь2024")).isDir());
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("onechcost.dat")));
  }
}

// The demonstration registry formed by its institution from the button:
// each regional insurer's folder holds its registers and its package (the
// person and main files of its cases and its treated-patient register), the
// working folder is the dated package folder, the reports are marked
// uploaded; a second formation takes the next name.
TEST(InsurerSplit, DemonstrationRegistryEndsInThePackageFolder) {
  ReceptionHarness h;
  h.CopyDemonstrationRegistry();
  Touch(QDir(h.registry).filePath("onechcost.dat"));
  // What an earlier formation left in the split report is not taken for
  // this registry's copies: a table this registry lacks goes (this one
  // would not open), and a link in place of an insurer's folder is not
  // followed out of the registry folder.
  const QString split = QDir(h.registry).filePath("Отчет по стационару/Стационар");
  Touch(QDir(split).filePath("Бервинта/mtlusl.dbf"));
  QTemporaryDir outside;
  Touch(QDir(outside.path()).filePath("stacion.dbf"), "kept");
  ASSERT_TRUE(QFile::link(outside.path(), QDir(split).filePath("Тальви")));
  // The treatment sheets' table is a link to a regular file elsewhere: it is
  // formed as the file itself would be, and the file is left as it was.
  QTemporaryDir tables;
  const QString linkedMtl = QDir(tables.path()).filePath("mtl.dbf");
  ASSERT_TRUE(QFile::rename(QDir(h.registry).filePath("mtl.dbf"), linkedMtl));
  ASSERT_TRUE(QFile::link(linkedMtl, QDir(h.registry).filePath("mtl.dbf")));
  const QByteArray mtlBytes = Contents(linkedMtl);
  const int uploaded = Uploaded(h);
  h.Choose(3, 2024, 1);
  h.Press();
  ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
  {
    QFile kept(QDir(outside.path()).filePath("stacion.dbf"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList({"stacion.dbf"}));
  }
  const QDir registry(h.registry);
  const QDir package(registry.filePath("ОМС_март2024"));
  ASSERT_TRUE(QFileInfo(package.path()).isDir());
  // Its reports received, nothing of the record of the move stays among the
  // packages.
  EXPECT_FALSE(QFileInfo::exists(package.filePath(QString::fromLatin1(kPackageFolderNote))));
  for (const char* gone : {"temp", "Отчет по стационару", "onechcost.dat"})
    EXPECT_FALSE(QFileInfo::exists(registry.filePath(gone))) << gone;

  // A formation from DBF tables puts what it received away under its payment
  // kind: the tables copied, the institution's workbooks and the act moved,
  // the split-report folder taken in; both reports name the act's new place.
  const QDir archive(registry.filePath("ОМС"));
  const QString act = TheRunState().ProtocolPath;
  EXPECT_EQ(QFileInfo(act).absolutePath(), archive.absolutePath());
  EXPECT_TRUE(QFileInfo(act).isFile());
  for (const char* kept : {"stacion.dbf", "mtl.dbf", "operat.dbf", "parents.dbf"}) {
    EXPECT_TRUE(IsPlainFile(archive.filePath(kept))) << kept;
    EXPECT_TRUE(QFileInfo::exists(registry.filePath(kept))) << kept;
  }
  EXPECT_TRUE(QFileInfo(registry.filePath("mtl.dbf")).isSymLink());
  EXPECT_EQ(Contents(linkedMtl), mtlBytes);
  EXPECT_EQ(Contents(archive.filePath("mtl.dbf")), mtlBytes);
  for (const char* moved : {"sfakt1.xlsx", "sreestr1.xlsx", "profils1.xlsx"}) {
    EXPECT_TRUE(QFileInfo::exists(archive.filePath(moved))) << moved;
    EXPECT_FALSE(QFileInfo::exists(registry.filePath(moved))) << moved;
  }
  // Each insurer's copy of the tables holds its own cases and their rows
  // only, packed: 2778 has cases 1 and 3 (case 3 with two treatment sheets
  // and the registry's one operation), 2779 cases 2 and 4; the registry has
  // no services table and an empty parents table.
  struct InsurerTables {
    const char* folder;
    QStringList stacion, mtl, operat;
  };
  for (const InsurerTables& t :
       {InsurerTables{"Бервинта", {"1:2778", "3:2778"}, {"1", "3", "3"}, {"3"}},
        InsurerTables{"Тальви", {"2:2779", "4:2779"}, {"2", "4"}, {}}}) {
    SCOPED_TRACE(t.folder);
    const QString folder =
        archive.filePath(StacFolderWordOf(StacType::RoundTheClock) + "/" + t.folder);
    EXPECT_EQ(PhysicalRecords(folder, "stacion.dbf"), t.stacion);
    EXPECT_EQ(PhysicalRecords(folder, "mtl.dbf"), t.mtl);
    EXPECT_EQ(PhysicalRecords(folder, "operat.dbf"), t.operat);
    EXPECT_EQ(PhysicalRecords(folder, "parents.dbf"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("mtlusl.dbf")));
  }
  {
    FbQuery q(h.W().ibdb, &h.W().ibtr);
    q.setSql("select distinct FILE_OSH from REPORTS where REPN in (:local, :outer)");
    q.setParam("local", TheReceptionState().ReportNumber[Population::Local]);
    q.setParam("outer", TheReceptionState().ReportNumber[Population::OutOfRegion]);
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.Value(0, 0).toString(), act);
  }

  // Insurer 2779: both its cases are costed; its registers and its package.
  const QString zip2779 = OnlyZip(package.filePath("2779"));
  const QString base2779 = QFileInfo(zip2779).completeBaseName();
  EXPECT_TRUE(base2779.startsWith("HM450001S45002_24031")) << base2779.toStdString();
  for (const char* name : {"2779/Profils(ОМС)_ЗНТ.xlsx", "2779/Sreestr1(ОМС)_ЗНТ.xlsx"})
    EXPECT_TRUE(QFileInfo::exists(package.filePath(name))) << name;
  EXPECT_EQ(UnzipTest(zip2779), 0);
  EXPECT_EQ(PackageEntries(zip2779), QStringList({"L" + base2779.mid(1) + ".xml", base2779 + ".xml",
                                                  "Sreestr1(ОМС)_ЗНТ.xlsx"}));
  EXPECT_EQ(CasesOfEntries(zip2779),
            QStringList({"L" + base2779.mid(1) + ".xml:0", base2779 + ".xml:2"}));
  // Its invoice bills its two cases.
  const int localRepn = ThePackageLists().ReportLists[Population::Local].value(0).Repn;
  FbQuery costs(h.W().ibdb, &h.W().ibtr);
  costs.setSql(
      "select cast(sum(m.ocncost) as varchar(40)) from mtl m join stacion s on "
      "s.id_ill=m.id_ill where s.repn=:repn and trim(s.polis)='2779'");
  costs.setParam("repn", localRepn);
  costs.Open();
  const std::optional<Money> costs2779 = Money::FromString(costs.Value(0, 0).toString());
  ASSERT_TRUE(costs2779.has_value());
  auto sfakt =
      workbook::Workbook::Open(package.filePath("2779/Sfakt1(ОМС)_ЗНТ.xlsx").toStdString());
  EXPECT_EQ(sfakt->Sheet(0).Text(17, 1), "Всего");
  EXPECT_EQ(QString::fromStdString(sfakt->Sheet(0).Text(17, 8)), MoneyStr(*costs2779));
  auto sreestr =
      workbook::Workbook::Open(package.filePath("2779/Sreestr1(ОМС)_ЗНТ.xlsx").toStdString());
  EXPECT_EQ(sreestr->Sheet(0).Text(3, 1),
            "Областная больница (круглосуточный стационар, местное население)");
  EXPECT_EQ(sreestr->Sheet(0).Text(8, 3), "КУЗНЕЦОВА О.И.");
  EXPECT_EQ(sreestr->Sheet(0).Text(14, 3), "ПЕТРОВА М.С.");
  // Every case is costed, the one with a МЭК finding too (its МЭК sum is its
  // cost, as the tables claim no cost of their own), and each insurer has
  // its invoice and registers.
  {
    FbQuery q(h.W().ibdb, &h.W().ibtr);
    q.setSql(
        "select cast(sum(m.ocncost) as varchar(40)), count(distinct iif(m.ocncost > 0, "
        "m.id_ill, null)), cast(sum(iif(s.expert = 4, s.sum_mek, 0)) as varchar(40)), "
        "cast(sum(iif(s.expert = 4, m.ocncost, 0)) as varchar(40)) from mtl m join stacion s on "
        "s.id_ill=m.id_ill where s.repn=:repn");
    q.setParam("repn", localRepn);
    q.Open();
    EXPECT_EQ(q.Value(0, 0).toString(), "114377.7600");
    EXPECT_EQ(q.Value(0, 1).toInt(), 4);
    EXPECT_NE(q.Value(0, 2).toString(), "0.0000");
    EXPECT_EQ(q.Value(0, 2).toString(), q.Value(0, 3).toString());
  }
  for (const char* name : {"2778/Sfakt1(ОМС)_Бервин.xlsx", "2778/Sreestr1(ОМС)_Бервин.xlsx",
                           "2778/Profils(ОМС)_Бервин.xlsx", "2779/Sfakt1(ОМС)_ЗНТ.xlsx"})
    EXPECT_TRUE(QFileInfo::exists(package.filePath(name))) << name;
  // Insurer 2778: its package holds its two cases' documents.
  const QString zip2778 = OnlyZip(package.filePath("2778"));
  EXPECT_EQ(UnzipTest(zip2778), 0);
  const QStringList cases2778 = CasesOfEntries(zip2778);
  ASSERT_EQ(cases2778.size(), 2);
  EXPECT_TRUE(cases2778[1].startsWith("HM450001S45001_24031") && cases2778[1].endsWith(":2"));
  // The packed XML files are gone from the insurers' folders.
  EXPECT_TRUE(QDir(package.filePath("2778")).entryList({"*.xml"}, QDir::Files).isEmpty());
  EXPECT_EQ(Uploaded(h), uploaded + 1);

  // The export of insurer 2778 again, into another registry folder, where a
  // folder stands under its package's name: the packing fails, its report
  // is not marked uploaded and the XML files stay; once the package can be
  // written the report is marked.
  const int repn = ThePackageLists().ReportLists[Population::Local].value(0).Repn;
  auto uploadedMark = [&h, repn] {
    FbQuery q(h.W().ibdb, &h.W().ibtr);
    q.setSql("select uploaded from reports where repn=:repn");
    q.setParam("repn", repn);
    q.Open();
    return q.Value(0, 0).toInt();
  };
  {
    FbQuery q(h.W().ibdb, &h.W().ibtr);
    q.setSql("update reports set uploaded=0 where repn=:repn");
    q.setParam("repn", repn);
    q.ExecSQL();
  }
  QTemporaryDir other;
  const QString blocked = QDir(other.path()).filePath("temp/2778/" + QFileInfo(zip2778).fileName());
  ASSERT_TRUE(QDir().mkpath(blocked));
  InsurerDocumentInputs again;
  again.CaseFilter = " and (s.polis='2778')";
  again.RegistryFolder = other.path();
  again.XmlPackageMode = true;
  again.WhoDetail = WhoDetail(1);
  again.Reports = ThePackageLists().ReportLists;
  RecordingUser user;
  const InsurerDocumentServices services(h.W().ibdb, h.W().ibtr, user, ThePackageLists());
  EXPECT_THROW(WriteInsurerDocuments(again, services), std::exception);
  EXPECT_EQ(uploadedMark(), 0);
  EXPECT_TRUE(QFileInfo::exists(
      QDir(other.path()).filePath("temp/2778/" + QFileInfo(zip2778).completeBaseName() + ".xml")));
  ASSERT_TRUE(QDir(blocked).removeRecursively());
  WriteInsurerDocuments(again, services);
  EXPECT_EQ(UnzipTest(blocked), 0);
  EXPECT_EQ(uploadedMark(), 1);

  h.Press();
  EXPECT_TRUE(QFileInfo(registry.filePath("ОМС_март2024_1/2779")).isDir());
  EXPECT_EQ(Uploaded(h), uploaded + 2);
}

// An error of the DBF layer while an insurer's copy is pruned (here its
// treatment-sheet table could not be copied, a folder stands in its place)
// is not caught by the split: it ends the run, which says so in the act and
// in its error box, naming the folder under the table's name, and nothing
// is archived.
TEST(InsurerSplit, AnErrorOfTheInsurersCopyEndsTheRun) {
  ReceptionHarness h;
  h.CopyDemonstrationRegistry();
  const QDir registry(h.registry);
  ASSERT_TRUE(registry.mkpath("Отчет по стационару/Стационар/Тальви/mtl.dbf"));
  h.Choose(3, 2024, 1);
  h.Press();
  EXPECT_EQ(TheReceptionState().LastStop, ReceptionStop::Error);
  const QStringList lines = h.ActWithoutBanner();
  ASSERT_FALSE(lines.isEmpty());
  // The reason names the insurer's folder and the file under the table's
  // name.
  EXPECT_TRUE(lines.last().startsWith("Работа прервана из-за ошибки: ") &&
              lines.last().contains("Стационар/Тальви: ") &&
              lines.last().endsWith("Стационар/Тальви/mtl.dbf: это не обычный файл"))
      << lines.last().toStdString();
  const auto boxes = h.script.CallsOf(ScriptedInteraction::Kind::Message);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().icon, MessageIcon::Error);
  EXPECT_FALSE(QFileInfo::exists(registry.filePath("ОМС")));
  // The first insurer's copy was pruned before the error.
  EXPECT_EQ(
      PhysicalRecords(registry.filePath("Отчет по стационару/Стационар/Бервинта"), "stacion.dbf"),
      QStringList({"1:2778", "3:2778"}));
}

// A registry with an out-of-region case: the fund's package in the folder
// "Иногородние" beside the insurers'.
TEST(InsurerSplit, OutOfRegionCasesGoToTheFundsPackage) {
  ReceptionHarness h;
  BuildThreeInsurerRegistry(h);
  h.Choose(3, 2024, 1);
  h.Press();
  ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
  const QDir package(QDir(h.registry).filePath("ОМС_март2024"));
  const QString fund = OnlyZip(package.filePath("Иногородние"));
  EXPECT_TRUE(QFileInfo(fund).fileName().startsWith("HM450001T45_24031")) << fund.toStdString();
  EXPECT_EQ(UnzipTest(fund), 0);
  const QStringList fundCases = CasesOfEntries(fund);
  ASSERT_EQ(fundCases.size(), 2);
  EXPECT_TRUE(fundCases[0].startsWith("LM450001T45_24031") && fundCases[0].endsWith(":0"));
  EXPECT_TRUE(fundCases[1].startsWith("HM450001T45_24031") && fundCases[1].endsWith(":1"));
  for (const char* insurer : {"2778", "2779"}) {
    SCOPED_TRACE(insurer);
    const QString zip = OnlyZip(package.filePath(insurer));
    EXPECT_EQ(UnzipTest(zip), 0);
    const QStringList cases = CasesOfEntries(zip);
    ASSERT_EQ(cases.size(), 2);
    EXPECT_TRUE(cases[1].endsWith(":1")) << cases.join(' ').toStdString();
  }
}
