// The money of a registry followed from the database to every page, to the
// kopeck: on registries whose every sheet carries a standard of care with a
// round tariff in force, the stored case costs, the report rows' sums, the
// act's sums, the invoice workbooks' totals and the XML export's totals are
// one amount; the act's invoice line is the institution's own claim (its
// workbook for DBF tables, its sheets for a package).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "domain/common.h"
#include "domain/package_lists.h"
#include "domain/reception_state.h"
#include "domain/run_versions.h"
#include "firebird/fb_query.h"
#include "fund_forming_fixture.h"
#include "insurer_split_fixture.h"
#include "reception_fixture.h"
#include "reception_harness.h"
#include "workbook/workbook.h"
#include "xml_package_builder.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// Every KSG of the seeds at the tariff `tariff` of every level but K, which
// has `levelK`, from the run's database.
void SetTariffs(ReceptionHarness& h, const QString& tariff, const QString& levelK) {
  FbQuery q(h.W().ibdb, &h.W().ibtr);
  q.setSql(
      "update spr_ksg_cost set r_ur = :tariff, g_ur = :tariff, k_ur = :k, n_ur = :tariff, "
      "f_ur = :tariff");
  q.setParam("tariff", tariff);
  q.setParam("k", levelK);
  q.ExecSQL();
  h.W().ibtr.Commit();
}

// At a round tariff (the amounts a double would write as "1e+05").
void RoundTariffs(ReceptionHarness& h) {
  SetTariffs(h, "100000", "1000000");
}

// An amount the database answers as text, exactly.
Money Amount(ReceptionHarness& h, const QString& sql, int repn) {
  FbQuery q(h.W().ibdb);
  q.setSql("select cast((" + sql + ") as varchar(40)) from rdb$database");
  q.setParam("repn", repn);
  q.Open();
  const QString text = q.Value(0, 0).toString();
  return text.isEmpty() ? Money() : *Money::FromString(text);
}

int Count(ReceptionHarness& h, const QString& sql, int repn) {
  FbQuery q(h.W().ibdb);
  q.setSql(sql);
  q.setParam("repn", repn);
  q.Open();
  return q.Value(0, 0).toInt();
}

// The amount of an act line "<label><amount> р.".
std::optional<Money> ActAmount(const QStringList& act, const QString& label, int occurrence = 0) {
  for (const QString& line : act) {
    if (!line.startsWith(label) || !line.endsWith(" р.")) continue;
    if (occurrence-- > 0) continue;
    return Money::FromString(line.mid(label.size()).chopped(3));
  }
  return std::nullopt;
}

// The money of a workbook's cell, as the sheet shows it.
Money CellAmount(const QString& book, int row, int column) {
  auto workbook = workbook::Workbook::Open(book.toStdString());
  return *Money::FromString(QString::fromStdString(workbook->Sheet(0).Text(row, column)));
}

// The SUMMAV of the main file of a zip package.
Money ExportTotal(const QString& package) {
  const QStringList lines =
      PythonOnPackage(package,
                      "import re\n"
                      "for n in z.namelist():\n"
                      "    m = re.search(rb'<SUMMAV>([^<]*)</SUMMAV>', z.read(n))\n"
                      "    if m: print(m.group(1).decode())\n");
  EXPECT_EQ(lines.size(), 1) << package.toStdString();
  return lines.isEmpty() ? Money() : *Money::FromString(lines[0]);
}

const QString kCalc = QStringLiteral("      Сумма по расчетам: ");
const QString kInvoice = QStringLiteral("         Сумма по счету: ");

}  // namespace

// The demonstration registry received: every case costed; the stored costs,
// the report row's sum, the pass total, the act's sums and its insurer table
// agree; the act's invoice is the hospital's workbook.
TEST(MoneyReconciliation, DbfRegistryReceived) {
  ReceptionHarness h;
  ASSERT_NO_FATAL_FAILURE(h.CopyDemonstrationRegistry());
  RoundTariffs(h);
  h.Choose();
  h.Press();
  const ReceptionState& state = TheReceptionState();
  ASSERT_EQ(state.LastStop, ReceptionStop::None);
  const int repn = state.ReportNumber[Population::Local];
  EXPECT_EQ(
      Count(h, "select count(distinct id_ill) from mtl where repn=:repn and ocncost > 0", repn), 4);
  const Money stored = Amount(h, "select sum(ocncost) from mtl where repn=:repn", repn);
  EXPECT_EQ(Amount(h, "select sum_dbf from reports where repn=:repn", repn), stored);
  EXPECT_EQ(state.Pass[Population::Local].CalcTotal, stored.RoundToKopecks());
  const QStringList act = h.ActWithoutBanner();
  EXPECT_EQ(ActAmount(act, kCalc), stored.RoundToKopecks());
  EXPECT_EQ(ActAmount(act, kCalc, 2), stored.RoundToKopecks());  // the base tariff's
  const Money workbook = CellAmount(QDir(h.registry).filePath("sfakt1.xlsx"), 17, 8);
  EXPECT_EQ(workbook, Money::FromUnits(987655000));
  EXPECT_EQ(ActAmount(act, kInvoice), workbook);
  EXPECT_EQ(Amount(h, "select sum_sf from reports where repn=:repn", repn), workbook);
}

// The demonstration registry formed by its hospital: the stored costs are
// the formation's invoice, each insurer's invoice bills its cases less their
// МЭК sums, and its export's total is its invoice's.
TEST(MoneyReconciliation, DbfRegistryFormed) {
  ReceptionHarness h;
  ASSERT_NO_FATAL_FAILURE(h.CopyDemonstrationRegistry());
  RoundTariffs(h);
  h.Choose(3, 2024, 1);
  h.Press();
  const ReceptionState& state = TheReceptionState();
  ASSERT_EQ(state.LastStop, ReceptionStop::None);
  const int repn = ThePackageLists().ReportLists[Population::Local].value(0).Repn;
  const Money stored = Amount(h, "select sum(ocncost) from mtl where repn=:repn", repn);
  EXPECT_EQ(
      Count(h, "select count(distinct id_ill) from mtl where repn=:repn and ocncost > 0", repn), 4);
  EXPECT_EQ(state.Pass[Population::Local].CalcTotal, stored.RoundToKopecks());
  const QDir package(QDir(h.registry).filePath("ОМС_март2024"));
  EXPECT_EQ(CellAmount(package.filePath("Sfakt(ОМС).xlsx"), 17, 8), stored);
  Money billed;
  for (const auto& [insurer, word] : {std::pair{"2778", "Бервин"}, std::pair{"2779", "ЗНТ"}}) {
    SCOPED_TRACE(insurer);
    const Money costs = Amount(h,
                               QString("select sum(m.ocncost) from mtl m join stacion s on "
                                       "s.id_ill=m.id_ill where s.repn=:repn and "
                                       "trim(s.polis)='%1'")
                                   .arg(insurer),
                               repn);
    const Money invoice =
        CellAmount(package.filePath(QString("%1/Sfakt1(ОМС)_%2.xlsx").arg(insurer, word)), 17, 8);
    EXPECT_EQ(invoice, costs);
    EXPECT_EQ(ExportTotal(OnlyZip(package.filePath(insurer))), costs);
    billed += invoice;
  }
  EXPECT_EQ(billed, stored);
}

namespace {

// A package of the regional hospital for March 2024 named `name`, of two
// cases insured by `smo`, each sheet on a standard of care in force; the
// second case's claim is round.
void WritePackage(ReceptionHarness& h, const QString& name, const QString& smo) {
  XCase first = CaseOnADemonstrationStandard();
  first.smo = smo;
  XCase second = first;
  second.idPac = "P2";
  second.idcase = 2;
  second.nhistory = "102";
  second.sheets[0].sumM = "100000.00";
  XPerson p2;
  p2.idPac = "P2";
  p2.fam = "Сидорова";
  p2.w = 2;
  WriteZipPackage(QDir(h.registry).filePath(name + ".zip"),
                  {{name + ".XML", MainFileBytes({first, second})},
                   {"L" + name.mid(1) + ".XML", PersonFileBytes(name, {XPerson{}, p2})}});
  FbQuery q(h.W().ibdb, &h.W().ibtr);
  q.setSql("update or insert into lpu_mcod (lpu_id, mcod) values (1, '450001') matching (lpu_id)");
  q.ExecSQL();
  h.W().ibtr.Commit();
}

// A package received: in each pass the stored costs of its reports are the
// pass's total and the act's, and the sheets' claims are its invoice, the
// report rows' and the act's; together the claims are the package's.
void ExpectPackageReconciled(ReceptionHarness& h) {
  const ReceptionState& state = TheReceptionState();
  ASSERT_EQ(state.LastStop, ReceptionStop::None);
  const QStringList act = h.ActWithoutBanner();
  Money claimed;
  int costed = 0;
  for (const Population pass : kPopulations) {
    SCOPED_TRACE(static_cast<int>(pass));
    Money stored, invoice;
    for (const rRepn& report : ThePackageLists().ReportLists[pass]) {
      stored += Amount(h, "select sum(ocncost) from mtl where repn=:repn", report.Repn);
      invoice += Amount(h, "select sum_sf from reports where repn=:repn", report.Repn);
      costed += Count(h, "select count(*) from mtl where repn=:repn and ocncost > 0", report.Repn);
    }
    const int occurrence = pass == Population::Local ? 0 : 1;
    EXPECT_EQ(state.Pass[pass].CalcTotal, stored.RoundToKopecks());
    EXPECT_EQ(ActAmount(act, kCalc, occurrence), stored.RoundToKopecks());
    EXPECT_EQ(state.Pass[pass].InvoiceTotal, invoice);
    EXPECT_EQ(ActAmount(act, kInvoice, occurrence), invoice.RoundToKopecks());
    claimed += invoice;
  }
  EXPECT_EQ(costed, 2);
  EXPECT_EQ(claimed, Money::FromUnits(1150005000));
}

}  // namespace

TEST(MoneyReconciliation, PackageReceivedByTheFundOrAnInsurer) {
  const struct {
    const char* party;
    const char* package;
  } roads[] = {{"Who_Detail=2", "HM450001T45_2403001"},
               {"Who_Detail=2778", "HM450001S45001_2403001"}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.party);
    ReceptionHarness h(RegistryDatabaseFile::Path(), QString(), road.party);
    RoundTariffs(h);
    WritePackage(h, road.package, "45001");
    h.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data-file choice
    h.Choose();
    h.Press();
    ExpectPackageReconciled(h);
  }
}

namespace {

// The EXPR_VER of the main file of a zip package.
QString ExportVersion(const QString& package) {
  const QStringList lines =
      PythonOnPackage(package,
                      "import re\n"
                      "for n in z.namelist():\n"
                      "    m = re.search(rb'<EXPR_VER>([^<]*)</EXPR_VER>', z.read(n))\n"
                      "    if m: print(m.group(1).decode())\n");
  EXPECT_EQ(lines.size(), 1) << package.toStdString();
  return lines.value(0);
}

// An invoice's "Всего" row: its bed days (column C) and its amount (H).
struct InvoiceTotal {
  QString BedDays;
  Money Amount;
};

InvoiceTotal InvoiceTotalOf(const QString& book) {
  auto workbook = workbook::Workbook::Open(book.toStdString());
  const workbook::Worksheet& sheet = workbook->Sheet(0);
  for (int row = 16; row <= sheet.LastRow(); ++row)
    if (sheet.Text(row, 1) == "Всего")
      return {QString::fromStdString(sheet.Text(row, 3)),
              *Money::FromString(QString::fromStdString(sheet.Text(row, 8)))};
  ADD_FAILURE() << "no total in " << book.toStdString();
  return {};
}

// The text after an act line's label (its `occurrence`-th, from 0).
QString ActValue(const QStringList& act, const QString& label, int occurrence) {
  for (const QString& line : act)
    if (line.startsWith(label) && occurrence-- == 0) return line.mid(label.size());
  return {};
}

// The payers cost at a tariff of their own, below the one the institution
// formed with: what the reports claim is not what a payer calculates.
void PayersTariffs(ReceptionHarness& h) {
  SetTariffs(h, "90000.25", "900000.25");
}

// What a payer's export says of its cases, added up: their claims (SUM_M of
// Z_SL), their МЭК sanctions (SANK_IT) and what it accepts (SUMP); and how
// many cases, or sheets (SL), it accepts more of than they claim.
struct ExportedSums {
  Money Claimed, Sanctions, Accepted;
  int AcceptedAboveClaim = 0;
};

ExportedSums ExportedSumsOf(const QString& package) {
  const QStringList rows = PythonOnPackage(package,
                                           "import xml.etree.ElementTree as ET\n"
                                           "for n in z.namelist():\n"
                                           "    if not n.lower().endswith('.xml'): continue\n"
                                           "    root = ET.fromstring(z.read(n))\n"
                                           "    for e in root.iter():\n"
                                           "        if e.tag not in ('Z_SL', 'SL'): continue\n"
                                           "        print(e.tag + '|' + '|'.join(e.findtext(t) "
                                           "or '0' for t in ('SUM_M', 'SANK_IT', 'SUMP')))\n");
  EXPECT_FALSE(rows.isEmpty()) << package.toStdString();
  ExportedSums sums;
  for (const QString& row : rows) {
    const QStringList values = row.split('|');
    const auto amount = [&values](int i) {
      return Money::FromString(values.value(i)).value_or(Money());
    };
    if (amount(3) > amount(1)) ++sums.AcceptedAboveClaim;
    if (values[0] != "Z_SL") continue;
    sums.Claimed += amount(1);
    sums.Sanctions += amount(2);
    sums.Accepted += amount(3);
  }
  return sums;
}

const QString kWithMek = QStringLiteral("         Сумма с учётом МЭК: ");

}  // namespace

// A payer's formation from the reports an institution formed: the fund
// forms the out-of-region report, an insurer the local one. Its act names
// the program's and the database's versions, as its export's head and an
// institution's act do, and the act's sums and bed days of each pass are
// the pass's invoice (and, for the fund's out-of-region report, its export).
TEST(MoneyReconciliation, PayersFormationActAgreesWithItsDocuments) {
  PerPopulation<int> repn{};
  InstitutionForms(
      [](ReceptionHarness& h) {
        RoundTariffs(h);
        BuildThreeInsurerRegistry(h, "450001", "3010101");
      },
      repn);
  ASSERT_GT(repn[Population::Local], 0);
  ASSERT_GT(repn[Population::OutOfRegion], 0);
  const struct {
    const char* party;
    Population pass;       // the pass the party forms
    const char* invoice;   // its invoice below the package folder
    const char* exported;  // the folder of the export that carries the pass's sum, if any
  } roads[] = {
      {"Who_Detail=2", Population::OutOfRegion, "Иногородние/Sfakti1(ОМС).xlsx", "Иногородние"},
      {"Who_Detail=2778", Population::Local, "Sfakt(ОМС).xlsx", nullptr}};
  for (const auto& road : roads) {
    SCOPED_TRACE(road.party);
    ReceptionHarness payer(RegistryDatabaseFile::Path(), QString(), road.party);
    FundAcceptsOnly(payer, {repn[Population::Local], repn[Population::OutOfRegion]});
    payer.Choose(3, 2024, 1);
    payer.SelectLpu(1);
    payer.script.modalHandlers.push_back([](QDialog&) { return true; });  // "Продолжить"
    payer.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
    const QStringList act = payer.Act();
    SCOPED_TRACE(act.join('\n').toStdString());

    FbQuery version(payer.W().ibdb);
    version.setSql("select database_version() from rdb$database");
    version.Open();
    const QString versions =
        TheRunState().ProgramVersion + "/" + DatabaseVersionOf(version.Value(0, 0).toString());
    ASSERT_FALSE(TheRunState().ProgramVersion.isEmpty());
    EXPECT_EQ(act.mid(1, 5), VersionBannerLines(versions, QString(), false));

    const QDir package(TheReceptionState().FormedPackageFolder);
    const InvoiceTotal invoice = InvoiceTotalOf(package.filePath(road.invoice));
    const int occurrence = road.pass == Population::Local ? 0 : 1;
    EXPECT_GT(invoice.Amount, Money());
    EXPECT_EQ(ActAmount(act, kCalc, occurrence), invoice.Amount);
    EXPECT_EQ(ActAmount(act, kCalc, occurrence + 2), invoice.Amount);  // the base tariff's
    EXPECT_EQ(ActValue(act, QStringLiteral(" Койко-дней по расчетам: "), occurrence),
              invoice.BedDays);
    const QString zip = road.exported ? OnlyZip(package.filePath(QString::fromUtf8(road.exported)))
                                      : OnlyZip(package.filePath("2778"));
    EXPECT_EQ(ExportVersion(zip), versions);
    if (road.exported) EXPECT_EQ(ExportTotal(zip), invoice.Amount);
    // Reports formed in this database claim the cost they calculated, which
    // the invoice bills: the sum with МЭК is that less the sanctions the
    // export names, never a debt.
    const Money sanctions = ExportedSumsOf(zip).Sanctions;
    EXPECT_GT(sanctions, Money());
    EXPECT_EQ(ActAmount(act, kWithMek, occurrence), invoice.Amount - sanctions);
  }
}

// A payer forms the reports it received, one case of them sanctioned (МЭК)
// and one not: its act's sum with МЭК is what the reports claimed less their
// sanctions, never a debt, as its reception's act said of the same reports.
// For a package that is what the payer's export says case by case (SUM_M
// less SANK_IT), the claims of the institution's formation and not the
// payer's costs; a registry received as DBF tables claims its invoice
// workbook's sum, and in its total only: the payer's export of it claims
// each case's calculated cost, and the receiver of that package, whose
// calculation agrees, finds the sums equal.
TEST(MoneyReconciliation, PayersFormationSumWithMekIsTheClaimLessItsSanctions) {
  QTemporaryDir packages;
  QMap<QString, QString> packageOf;  // the formed package's folder -> its copy
  ASSERT_NO_FATAL_FAILURE(InstitutionFormsForThePayers(packageOf, packages, RoundTariffs));
  const struct {
    const char* party;
    const char* package;  // the institution's package it receives; null: DBF tables
    Population pass;
    const char* exported;  // the folder of the payer's export
    const char* withMek;   // the claim less the sanctions
    const char* receiver;  // the party that receives the payer's package; null: none
  } roads[] = {
      {"Who_Detail=2", "Иногородние", Population::OutOfRegion, "Иногородние", "100000.00", nullptr},
      {"Who_Detail=2778", "2778", Population::Local, "2778", "100000.00", nullptr},
      // The workbook claims 250000.50; the sanction of a case of DBF tables
      // is its calculated cost.
      {"Who_Detail=2778", nullptr, Population::Local, "2778", "160000.25", "Who_Detail=2"}};
  for (const auto& road : roads) {
    SCOPED_TRACE(std::string(road.party) + ", " + (road.package ? road.package : "DBF tables"));
    const int occurrence = road.pass == Population::Local ? 0 : 1;
    int repn = 0;
    std::string received;  // the reception's sum with МЭК
    {
      ReceptionHarness payer(RegistryDatabaseFile::Path(), QString(), road.party);
      PayersTariffs(payer);
      if (road.package) {
        const QString zip = packageOf[QString::fromUtf8(road.package)];
        ASSERT_TRUE(QFile::copy(zip, QDir(payer.registry).filePath(QFileInfo(zip).fileName())));
        payer.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data files
      } else {
        BuildRegistry(payer.registry,
                      {PayersCase(5, "2778", "1137", false), PayersCase(6, "2778", "1137", true)},
                      false);
        WriteLocalWorkbooks(payer.registry, 1, 250000.50, 20);
      }
      payer.Choose();
      payer.Press();
      ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
      repn = TheReceptionState().ReportNumber[road.pass];
      received = ActValue(payer.Act(), kWithMek, occurrence).toStdString();
    }
    QTemporaryDir formed;
    QString formedPackage;  // a copy of the payer's package
    ExportedSums exported;
    {
      ReceptionHarness payer(RegistryDatabaseFile::Path(), QString(), road.party);
      FundAcceptsOnly(payer, {repn});
      payer.Choose(3, 2024, 1);
      payer.SelectLpu(1);
      payer.script.modalHandlers.push_back([](QDialog&) { return true; });  // "Продолжить"
      payer.Press();
      ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
      // The parties share this test's database: later receptions must not
      // take these cases for cases paid already.
      FundAcceptsOnly(payer, {});
      const QStringList act = payer.Act();
      SCOPED_TRACE(act.join('\n').toStdString());
      const std::string withMek = ActValue(act, kWithMek, occurrence).toStdString();
      EXPECT_EQ(withMek, std::string(road.withMek) + " р.");
      EXPECT_EQ(withMek, received);
      // The other population's: nothing claimed, nothing sanctioned.
      EXPECT_EQ(ActValue(act, kWithMek, 1 - occurrence).toStdString(), "0.00 р.");

      const QDir package(TheReceptionState().FormedPackageFolder);
      const QString zip = OnlyZip(package.filePath(QString::fromUtf8(road.exported)));
      exported = ExportedSumsOf(zip);
      EXPECT_GT(exported.Sanctions, Money());
      if (road.package) {
        EXPECT_EQ(ActAmount(act, kWithMek, occurrence), exported.Claimed - exported.Sanctions);
        // The claims are the institution's, not the payer's costs.
        EXPECT_NE(ActAmount(act, kCalc, occurrence), exported.Claimed);
      } else {
        // Its cases claim what the payer calculated, as the head's total
        // says, and no case or sheet is accepted above its claim.
        EXPECT_EQ(ActAmount(act, kCalc, occurrence), exported.Claimed);
        EXPECT_EQ(ExportTotal(zip), exported.Claimed);
        EXPECT_EQ(exported.Accepted, exported.Claimed - exported.Sanctions);
        EXPECT_EQ(exported.AcceptedAboveClaim, 0);
      }
      formedPackage = formed.filePath(QFileInfo(zip).fileName());
      ASSERT_TRUE(QFile::copy(zip, formedPackage));
    }
    if (!road.receiver) continue;
    ReceptionHarness receiver(RegistryDatabaseFile::Path(), QString(), road.receiver);
    PayersTariffs(receiver);
    ASSERT_TRUE(QFile::copy(formedPackage,
                            QDir(receiver.registry).filePath(QFileInfo(formedPackage).fileName())));
    receiver.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data files
    receiver.Choose();
    receiver.Press();
    ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
    FundAcceptsOnly(receiver, {});
    const QStringList act = receiver.Act();
    SCOPED_TRACE(act.join('\n').toStdString());
    EXPECT_EQ(ActAmount(act, kInvoice, occurrence), exported.Claimed);
    EXPECT_EQ(ActAmount(act, kCalc, occurrence), exported.Claimed);
    EXPECT_TRUE(act.contains("Суммы предоставленные ЛПУ и посчитанные ТФ ОМС сошлись."));
  }
}
