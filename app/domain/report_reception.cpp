// Marking reports received and removing what broken runs left (see
// report_reception.h).
#include "report_reception.h"

#include <algorithm>

#include "case_removal.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"

namespace kelmo {

namespace {

// Joins the numbers with ", ", so {3, 5, 9} gives "3, 5, 9"; an empty list gives an empty text.
QString NumberList(const QList<int>& numbers) {
  QStringList texts;
  for (int n : numbers) texts << QString::number(n);
  return texts.join(QStringLiteral(", "));
}

// The cases of a report are its STACION rows; a number with no rows gives 0.
int CasesOf(FbDatabase& db, FbTransaction& tr, int repn) {
  FbQuery q(db, &tr);
  q.setSql(QStringLiteral("select count(*) from stacion where repn = :repn"));
  q.setParam(QStringLiteral("repn"), repn);
  q.Open();
  return q.Value(0, 0).toInt();
}

}  // namespace

// Firebird's CURRENT_CONNECTION is read through RDB$DATABASE, which has a single row, so the
// result always has one value.
qint64 ThisConnection(FbDatabase& db, FbTransaction& tr) {
  FbQuery q(db, &tr);
  q.setSql(QStringLiteral("select current_connection from rdb$database"));
  q.Open();
  return q.Value(0, 0).toLongLong();
}

// The filter on CURRENT_CONNECTION means only rows this connection wrote are marked, so runs of
// other connections keep theirs.
void MarkReportsReceived(FbDatabase& db, FbTransaction& tr) {
  FbQuery q(db, &tr);
  q.setSql(QStringLiteral(
      "update reports set reception_run = null where reception_run = current_connection"));
  q.ExecSQL();
}

// The filter matches only rows not yet marked received, so after MarkReportsReceived this
// statement changes nothing.
void NameRunActInReports(FbDatabase& db, FbTransaction& tr, const QString& act) {
  FbQuery q(db, &tr);
  q.setSql(QStringLiteral(
      "update reports set file_osh = :act where reception_run = current_connection"));
  q.setParam(QStringLiteral("act"), act);
  q.ExecSQL();
}

// Orphan numbers come first, then the report rows' numbers in their order; nothing removes
// duplicates.
QList<int> BrokenRunLeftovers::Numbers() const {
  QList<int> numbers = OrphanNumbers;
  for (const LeftoverReport& r : Reports) numbers << r.Repn;
  return numbers;
}

BrokenRunLeftovers FindBrokenRunLeftovers(FbDatabase& db, FbTransaction& tr) {
  BrokenRunLeftovers found;
  // A report of this connection is left over too: no run of this
  // connection is going on while another starts.
  FbQuery reports(db, &tr);
  // The MCOD subquery is null when the institution has no LPU_MCOD row, which reads as 0 below. A
  // row whose connection still appears in MON$ATTACHMENTS and is not this one is left alone.
  reports.setSql(QStringLiteral(
      "select r.repn, r.lpu, (select first 1 m.mcod from lpu_mcod m where m.lpu_id = r.lpu) "
      "mcod, r.date_beg, r.date_end, r.tip_stac, r.inogor, r.file_osh, r.package_folder "
      "from reports r "
      "where r.reception_run is not null and (r.reception_run = current_connection or not exists "
      "(select 1 from mon$attachments a where a.mon$attachment_id = r.reception_run)) "
      "order by r.repn"));
  reports.Open();
  for (int row = 0; row < reports.RecordCount(); ++row) {
    LeftoverReport r;
    r.Repn = reports.Value(row, 0).toInt();
    r.Lpu = reports.Value(row, 1).toInt();
    r.Mcod = reports.Value(row, 2).toInt();
    r.DateBeg = reports.Value(row, 3).toDate();
    r.DateEnd = reports.Value(row, 4).toDate();
    r.TipStac = reports.Value(row, 5).toInt();
    // Only an INOGOR value of "1" after trimming counts as out of region; anything else, null
    // included, counts as local.
    r.OutOfRegion = reports.Value(row, 6).toString().trimmed() == QLatin1String("1");
    r.Act = reports.Value(row, 7).toString().trimmed();
    r.PackageFolder = reports.Value(row, 8).toString();
    found.Reports << r;
  }
  // The case counts are taken only after every report row has been read, with one count query per
  // report.
  for (LeftoverReport& r : found.Reports) r.Cases = CasesOf(db, tr, r.Repn);
  FbQuery orphans(db, &tr);
  orphans.setSql(QStringLiteral("select repn from orphan_report_numbers"));
  orphans.Open();
  for (int row = 0; row < orphans.RecordCount(); ++row) {
    const int repn = orphans.Value(row, 0).toInt();
    found.OrphanNumbers << repn;
    // OrphanCases is one total over all orphan numbers; the per-number counts are not kept.
    found.OrphanCases += CasesOf(db, tr, repn);
  }
  return found;
}

// An empty list returns before any statement runs. Cases go first, then the rows of XML_FILES,
// then those of REPORTS; each table's delete is set up once and run for every number.
void RemoveReports(FbDatabase& db, FbTransaction& tr, const QList<int>& reports) {
  if (reports.isEmpty()) return;
  RemoveCases(db, tr, CaseSet{reports, {}});
  for (const char* table : {"xml_files", "reports"}) {
    FbQuery q(db, &tr);
    q.setSql(QStringLiteral("delete from %1 where repn = :repn").arg(QLatin1String(table)));
    for (int repn : reports) {
      q.setParam(QStringLiteral("repn"), repn);
      q.ExecSQL();
    }
  }
}

void RemoveBrokenRunLeftovers(FbDatabase& db, FbTransaction& tr,
                              const BrokenRunLeftovers& leftovers) {
  RemoveReports(db, tr, leftovers.Numbers());
}

QStringList DescribeBrokenRunLeftovers(const BrokenRunLeftovers& leftovers) {
  QStringList lines;
  const QString date = QStringLiteral("dd.MM.yyyy");
  // When the institution has no MCOD (0), its LPU id is shown in its place.
  for (const LeftoverReport& r : leftovers.Reports)
    lines << QStringLiteral(
                 "Удалены данные прерванного приёма: отчёт %1 (ЛПУ %2, %3-%4, тип "
                 "стационара %5, %6), случаев: %7")
                 .arg(r.Repn)
                 .arg(r.Mcod != 0 ? r.Mcod : r.Lpu)
                 .arg(r.DateBeg.toString(date), r.DateEnd.toString(date))
                 .arg(r.TipStac)
                 .arg(r.OutOfRegion ? QStringLiteral("иногородние") : QStringLiteral("местные"))
                 .arg(r.Cases);
  // All orphan numbers share a single line, written only when there are any.
  if (!leftovers.OrphanNumbers.isEmpty())
    lines << QStringLiteral("Удалены случаи без отчёта (номера отчётов %1): %2")
                 .arg(NumberList(leftovers.OrphanNumbers))
                 .arg(leftovers.OrphanCases);
  return lines;
}

// The search is linear, and acts keep the order of first appearance. For reports 3, 4 and 5 naming
// acts A, B and A, the result is (A, [3, 5]), (B, [4]). Reports with an empty act are skipped.
QList<QPair<QString, QList<int>>> ActsOfLeftoverReports(const QList<LeftoverReport>& reports) {
  QList<QPair<QString, QList<int>>> acts;
  for (const LeftoverReport& r : reports) {
    if (r.Act.isEmpty()) continue;
    auto same =
        std::find_if(acts.begin(), acts.end(), [&r](const auto& a) { return a.first == r.Act; });
    if (same == acts.end())
      acts.append({r.Act, {r.Repn}});
    else
      same->second << r.Repn;
  }
  return acts;
}

QString BrokenActLine(const QList<int>& reports) {
  return QStringLiteral(
             "Работа прервана: приём не закончен, его данные удалены при следующем приёме "
             "(отчёт %1)")
      .arg(NumberList(reports));
}

}  // namespace kelmo
