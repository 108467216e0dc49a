// The sums of a pass's sheets by bed profile (see pass_profile_sums.h).
#include "pass_profile_sums.h"

#include "domain/common.h"
#include "domain/report_parameters.h"
#include "firebird/fb_statement.h"

namespace kelmo {

namespace {

// Grouped first, then named: the profiles' table is looked up once a group.
const QString kProfileSums = QStringLiteral(
    "select g.profil_bed, p.name, g.kd, g.kdoms, g.ocncost, g.dopcost, g.sheets, g.socium, "
    "g.polis, g.dopfond, g.kd_onco, g.withoutonech, g.cost_onco from (select m.profil_bed, "
    "coalesce(s.dopfond,0) dopfond, s.socium, %2 polis, sum(m.kd) kd, sum(m.kdoms) kdoms, "
    "sum(m.ocncost) ocncost, sum(m.dopcost) dopcost, count(*) sheets, "
    "sum(iif(m.mtl_onco_status = 1, m.kdoms, 0)) kd_onco, "
    "sum(m.ocncost-coalesce(m.onech_cost,0)-coalesce(m.mod_ffoms_cost,0)-"
    "coalesce(m.mod_tfoms_cost,0)-coalesce(m.mod_train_cost,0)) withoutonech, "
    "sum(iif(m.mtl_onco_status = 1, m.ocncost, 0)) cost_onco from MTL m "
    "join stacion s on s.id_ill=m.id_ill where m.repn in %1 and (m.oplat=:oplat) "
    "group by 1, 2, 3%3) g left join profil p on p.tip_prof=g.profil_bed");

}  // namespace

QList<int> DistinctReports(const QList<int>& reports) {
  QList<int> distinct;
  for (const int number : reports)
    if (!distinct.contains(number)) distinct << number;
  return distinct;
}

PassProfileSums ReadPassProfileSums(FbDatabase& db, FbTransaction& tr, const QList<int>& reports,
                                    kelmo::PayKind payKind, bool byInsurer) {
  PassProfileSums sums{reports, payKind, byInsurer, {}};
  FbStatement q(db, &tr);
  q.Prepare(kProfileSums.arg(ReportParameterList(reports),
                             byInsurer ? QStringLiteral("s.polis") : QStringLiteral("null"),
                             byInsurer ? QStringLiteral(", 4") : QString()));
  SetReportParameters(q, reports);
  q.Set(QStringLiteral("oplat"), Code(payKind));
  q.ExecRows([&](const FbRow& row) {
    ProfileGroup g;
    const QVariant code = row.Value(0);
    if (!code.isNull()) g.Profile = code.toLongLong();
    g.ProfileName = TrimText(row.Value(1).toString());
    g.Sums.Kd = row.Value(2).toLongLong();
    g.Sums.KdOms = row.Value(3).toLongLong();
    g.Sums.OcnCost = Money::OfField(row.Value(4));
    g.Sums.DopCost = Money::OfField(row.Value(5));
    g.Sums.CaseCount = row.Value(6).toLongLong();
    g.Socium = row.Value(7).toString();
    if (CountedSocium(g.Socium)) g.Sums.SociumCount = g.Sums.CaseCount;
    g.Polis = row.Value(8).toString();
    g.Dopfond = row.Value(9).toInt();
    g.OncoBedDays = row.Value(10).toLongLong();
    g.WithoutOneChannel = Money::OfField(row.Value(11));
    g.OncoCost = Money::OfField(row.Value(12));
    sums.Groups.push_back(std::move(g));
  });
  return sums;
}

}  // namespace kelmo
