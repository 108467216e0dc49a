// The sanctions a payer's reception records in the acts database (a private
// PostgreSQL server reached through ODBC) travel in the packages the payer
// forms of those reports, and their receivers read them back: an
// institution's registry with МЭК findings is received and formed by insurer
// 2778, whose package the fund receives and forms again, and by the fund
// (its out-of-region cases), whose package the institution receives. Each
// case of a formed package carries OPLATA, SANK_IT and one SANK per row the
// acts database holds for it under the report's end date; the acts
// database counts each case's sum once, also where a package's sanctions
// and the fund's own meet; the fund's cross-check line comes exactly when
// its checks sanctioned a local case of the run.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include "acts_server.h"
#include "domain/common.h"
#include "domain/reception_state.h"
#include "firebird/fb_query.h"
#include "fund_forming_fixture.h"
#include "insurer_split_fixture.h"
#include "reception_fixture.h"
#include "reception_harness.h"

using namespace kelmo;
using namespace kelmo::test;

namespace {

// The program of the party `who` (kelmo.ini's Who_Detail) with the acts
// database.
struct PayerHarness : ReceptionHarness {
  PayerHarness(const char* who, const ActsServer& acts)
      : ReceptionHarness(RegistryDatabaseFile::Path(), QString(),
                         QStringLiteral("Who_Detail=") + QString::fromLatin1(who)) {
    forms.DM->AktEnabled = who != QLatin1String("1");
    if (forms.DM->AktEnabled) forms.DM->con1.setConnectionString(acts.ConnectionString());
  }
};

// An amount as the export and the acts database write it, made one text.
QString Amount(const QString& text) {
  return text.isEmpty() ? text : MoneyStr(Money::FromString(text).value_or(Money()));
}

// Receives the package `zip`; the report number of the pass `pass`.
int Receive(ReceptionHarness& h, const QString& zip, Population pass) {
  EXPECT_TRUE(QFile::copy(zip, QDir(h.registry).filePath(QFileInfo(zip).fileName())));
  h.script.modalHandlers.push_back([](QDialog&) { return true; });  // the data-file choice
  h.Choose();
  h.Press();
  EXPECT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << h.Act().join('\n').toStdString();
  return TheReceptionState().ReportNumber[pass];
}

int& Copies() {
  static int n = 0;
  return n;
}

// Forms the report `repn` (in a program of its own, as a payer forms from
// the reports it accepted), and copies the package of the folder `folder`
// into `into`.
QString Form(ReceptionHarness& h, int repn, const QString& folder, const QTemporaryDir& into) {
  FundAcceptsOnly(h, {repn});
  h.Choose(3, 2024, 1);
  h.SelectLpu(1);
  h.script.modalHandlers.push_back([](QDialog&) { return true; });  // "Продолжить"
  h.Press();
  EXPECT_EQ(TheReceptionState().LastStop, ReceptionStop::None) << h.Act().join('\n').toStdString();
  // The parties share this test's database: later receptions must not take
  // these cases for cases paid already.
  FundAcceptsOnly(h, {});
  const QString zip = OnlyZip(QDir(TheReceptionState().FormedPackageFolder).filePath(folder));
  if (zip.isEmpty()) return zip;
  // A folder of its own: a later package may take the same name.
  const QString folderOfCopy = into.filePath(QString::number(++Copies()));
  QDir().mkpath(folderOfCopy);
  const QString copy = QDir(folderOfCopy).filePath(QFileInfo(zip).fileName());
  EXPECT_TRUE(QFile::copy(zip, copy));
  return copy;
}

// A case of a report in the registry database.
struct StoredCase {
  int IdIll = 0;
  QString SumMek;  // empty when null
  int ErrorRows = 0;
};

// The cases of the report by their history number.
QMap<QString, StoredCase> StoredCases(ReceptionHarness& h, int repn) {
  FbQuery q(h.W().ibdb);
  q.setSql(
      "select trim(s.nomib), s.id_ill, cast(s.sum_mek as varchar(30)), (select count(*) from "
      "mek_cases k where k.id_ill = s.id_ill) from stacion s where s.repn = :repn");
  q.setParam("repn", repn);
  q.Open();
  QMap<QString, StoredCase> cases;
  for (int i = 0; i < q.RecordCount(); ++i)
    cases[q.Value(i, 0).toString()] = {q.Value(i, 1).toInt(), Amount(q.Value(i, 2).toString()),
                                       q.Value(i, 3).toInt()};
  return cases;
}

// The acts database's rows of the report, by case id: "S_SUM/S_OSN/S_COM/
// S_IST" in the order stored; every one under the report's end date.
QMap<int, QStringList> ActsRows(const ActsServer& acts, int repn) {
  EXPECT_EQ(
      acts.Rows(
          QStringLiteral("select distinct date_report from sank where id_report = %1").arg(repn)),
      QStringList{"2024-03-31 00:00:00"});
  QMap<int, QStringList> rows;
  for (const QString& row :
       acts.Rows(QStringLiteral("select idcase, s_sum, s_osn, s_com, s_ist from sank where "
                                "id_report = %1 order by id")
                     .arg(repn))) {
    const QStringList v = row.split('|');
    rows[v[0].toInt()] << QStringList{Amount(v[1]), v[2], v[3], v[4]}.join('/');
  }
  return rows;
}

// What the package says of each case, by its history number: "OPLATA|
// SANK_IT|SUMP|SUM_M|" and its SANK elements as "S_SUM/S_OSN/S_COM/S_IST"
// joined by ";" ("-" for an element that is not there).
QMap<QString, QString> ExportedCases(const QString& zip) {
  const QStringList lines = PythonOnPackage(
      zip,
      "import xml.etree.ElementTree as ET\n"
      "for n in z.namelist():\n"
      "    if n.upper().startswith('L') or not n.lower().endswith('.xml'): continue\n"
      "    for zsl in ET.fromstring(z.read(n)).iter('Z_SL'):\n"
      "        if len(zsl) == 0: continue\n"
      "        t = lambda e, name: e.findtext(name) if e.find(name) is not None else '-'\n"
      "        sank = ';'.join('/'.join(t(s, x) for x in ('S_SUM', 'S_OSN', 'S_COM', 'S_IST'))\n"
      "                        for s in zsl.findall('SANK'))\n"
      "        print('|'.join([t(zsl, x) for x in ('NHISTORY', 'OPLATA', 'SANK_IT', 'SUMP', "
      "'SUM_M')] + [sank]))\n");
  EXPECT_FALSE(lines.isEmpty()) << zip.toStdString();

  QMap<QString, QString> cases;
  for (const QString& line : lines) {
    QStringList v = line.split('|');
    QStringList sank = v[5].isEmpty() ? QStringList() : v[5].split(';');
    for (QString& s : sank) {
      QStringList parts = s.split('/');
      parts[0] = Amount(parts[0]);
      s = parts.join('/');
    }
    cases[v[0]] = QStringList{v[1], v[2] == "-" ? v[2] : Amount(v[2]), Amount(v[3]), Amount(v[4]),
                              sank.join(';')}
                      .join('|');
  }
  return cases;
}

// The payer's package of the report `repn` carries each case's sanctions as
// the acts database holds them: a sanctioned case OPLATA 2, its МЭК sum as
// SANK_IT and a SANK per row, which add up to no more than SANK_IT, and
// what is accepted is the claim less SANK_IT, never below 0; a case without
// sanctions OPLATA 1 and none. Returns the sanctioned cases' history numbers.
QStringList ExpectPackageCarriesTheActsRows(ReceptionHarness& h, const ActsServer& acts, int repn,
                                            const QString& zip) {
  const QMap<QString, StoredCase> stored = StoredCases(h, repn);
  const QMap<int, QStringList> rows = ActsRows(acts, repn);
  const QMap<QString, QString> exported = ExportedCases(zip);
  EXPECT_EQ(exported.keys(), stored.keys());
  QStringList sanctioned;
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    SCOPED_TRACE("NHISTORY " + it.key().toStdString());
    const QStringList sank = rows.value(it->IdIll);
    const QStringList e = exported.value(it.key()).split('|');
    EXPECT_EQ(e.size(), 5);
    if (e.size() != 5) continue;
    const Money claim = *Money::FromString(e[3]);
    if (sank.isEmpty()) {
      EXPECT_EQ(e[0], "1");
      EXPECT_EQ(e[1], "-");
      EXPECT_EQ(e[2], MoneyStr(claim));
      EXPECT_EQ(e[4], "");
      continue;
    }
    sanctioned << it.key();
    EXPECT_EQ(e[0], "2");
    EXPECT_EQ(e[1], it->SumMek);
    EXPECT_EQ(e[4], sank.join(';'));
    Money sum;
    for (const QString& s : sank) sum += *Money::FromString(s.section('/', 0, 0));
    EXPECT_LE(sum, *Money::FromString(e[1]));
    const Money accepted = claim - *Money::FromString(e[1]);
    EXPECT_EQ(e[2], MoneyStr(accepted > Money() ? accepted : Money()));
  }
  return sanctioned;
}

// The acts database counts the sum of each case of the report once: its
// rows' S_SUM add up to its МЭК sum, and they are as many as the case's
// error rows where the checks alone sanctioned it.
void ExpectEachSumCountedOnce(ReceptionHarness& h, const ActsServer& acts, int repn,
                              bool checksAlone) {
  const QMap<int, QStringList> rows = ActsRows(acts, repn);
  for (const StoredCase& c : StoredCases(h, repn)) {
    SCOPED_TRACE(c.IdIll);
    const QStringList sank = rows.value(c.IdIll);
    if (sank.isEmpty()) continue;
    Money sum;
    for (const QString& s : sank) sum += *Money::FromString(s.section('/', 0, 0));
    EXPECT_EQ(MoneyStr(sum), c.SumMek);
    if (checksAlone) EXPECT_EQ(sank.size(), c.ErrorRows);
  }
}

// The fund's cross-check lines of the act.
QStringList CrossCheckLines(ReceptionHarness& h) {
  return h.Act().filter(QStringLiteral("Несовпадение санкций МЭК в СМО и в ТФОМС"));
}

// The payer `who` receives `zip` into the pass `pass` and, in a program of
// its own, forms the report into the package of the folder `folder`: the
// acts database counts each case's sum once (the checks alone sanctioned
// them where `checksAlone`), the act tells no cross-check line, and the
// package carries the sanctions of the case `sanctioned` alone. The report's
// number, and the package's copy in `into`.
std::pair<int, QString> ReceiveAndForm(const char* who, const ActsServer& acts, const QString& zip,
                                       Population pass, const QString& folder,
                                       const QTemporaryDir& into, bool checksAlone,
                                       const QString& sanctioned) {
  int repn = 0;
  {
    PayerHarness payer(who, acts);
    repn = Receive(payer, zip, pass);
    EXPECT_GT(repn, 0);
    ExpectEachSumCountedOnce(payer, acts, repn, checksAlone);
    EXPECT_EQ(CrossCheckLines(payer), QStringList());
  }
  PayerHarness former(who, acts);
  const QString formed = Form(former, repn, folder, into);
  EXPECT_FALSE(formed.isEmpty());
  if (!formed.isEmpty())
    EXPECT_EQ(ExpectPackageCarriesTheActsRows(former, acts, repn, formed), QStringList{sanctioned});
  return {repn, formed};
}

}  // namespace

TEST(SanctionsInPackages, RecordedSanctionsTravelAndAreCountedOnce) {
  ActsServer acts;
  QTemporaryDir packages;
  QMap<QString, QString> packageOf;  // the institution's packages by folder
  ASSERT_NO_FATAL_FAILURE(InstitutionFormsForThePayers(packageOf, packages, {}));

  // Insurer 2778 receives its package: the checks' sanctions of case 101,
  // its sum with the first; then forms the report.
  const QString insurersPackage = ReceiveAndForm("2778", acts, packageOf["2778"], Population::Local,
                                                 "2778", packages, true, "101")
                                      .second;
  ASSERT_FALSE(insurersPackage.isEmpty());

  // The fund receives the insurer's package: it reads the insurer's
  // sanctions back, and its own checks sanction case 101 again, without the
  // sum the package's carry; its act tells the mismatch.
  {
    SCOPED_TRACE("the fund, local");
    PayerHarness fund("2", acts);
    const int repn = Receive(fund, insurersPackage, Population::Local);
    ASSERT_GT(repn, 0);
    ExpectEachSumCountedOnce(fund, acts, repn, false);
    const QMap<QString, StoredCase> stored = StoredCases(fund, repn);
    EXPECT_EQ(acts.Rows(QStringLiteral("select string_agg(concat_ws('/', s_sum::numeric(15, 2), "
                                       "s_osn, s_com, s_ist), ';' order by id) from sank where "
                                       "id_report = %1 and s_ist = 1")
                            .arg(repn)),
              QStringList{ExportedCases(insurersPackage).value("101").section('|', 4)});
    EXPECT_EQ(acts.Rows(QStringLiteral("select count(*), sum(s_sum) from sank where id_report = "
                                       "%1 and idcase = %2 and s_ist = 2")
                            .arg(repn)
                            .arg(stored.value("101").IdIll)),
              QStringList{QStringLiteral("%1|0.00").arg(stored.value("101").ErrorRows)});
    EXPECT_EQ(CrossCheckLines(fund),
              QStringList{QStringLiteral("Несовпадение санкций МЭК в СМО и в ТФОМС. Запись в "
                                         "базе актов: IDCASE = %1, ID_REPORT = %2. ПРИЁМ "
                                         "ОТЧЁТА НЕВОЗМОЖЕН.")
                              .arg(stored.value("101").IdIll)
                              .arg(repn)});
  }

  // The fund receives the out-of-region cases and forms them; its checks
  // sanction only an out-of-region case: no cross-check line. The
  // institution reads the fund's sanctions back as its cases' МЭК sums.
  const QString fundsPackage =
      ReceiveAndForm("2", acts, packageOf["Иногородние"], Population::OutOfRegion, "Иногородние",
                     packages, true, "103")
          .second;
  ASSERT_FALSE(fundsPackage.isEmpty());
  {
    SCOPED_TRACE("the institution");
    PayerHarness institution("1", acts);
    const int repn = Receive(institution, fundsPackage, Population::OutOfRegion);
    ASSERT_GT(repn, 0);
    const QMap<QString, StoredCase> stored = StoredCases(institution, repn);
    const QMap<QString, QString> exported = ExportedCases(fundsPackage);
    ASSERT_EQ(stored.keys(), (QStringList{"103", "104"}));
    EXPECT_EQ(stored.value("103").SumMek, exported.value("103").section('|', 1, 1));
    EXPECT_EQ(stored.value("104").SumMek, "");
  }

  // The fund's package received by the fund again carries the sanctions
  // with their sum, and the checks sanction case 103 again: the acts
  // database and the next package count its sum once.
  const int repn = ReceiveAndForm("2", acts, fundsPackage, Population::OutOfRegion, "Иногородние",
                                  packages, false, "103")
                       .first;
  PayerHarness fund("2", acts);
  const StoredCase sanctioned = StoredCases(fund, repn).value("103");
  EXPECT_EQ(
      acts.Rows(QStringLiteral("select count(*) from sank where id_report = %1 and idcase = %2")
                    .arg(repn)
                    .arg(sanctioned.IdIll)),
      QStringList{QString::number(2 * sanctioned.ErrorRows)});
}
