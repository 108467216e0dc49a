// The grouped sums of a pass's sheets (see pass_profile_sums.h).
#include "pass_profile_sums.h"

#include <QStringList>

#include "domain/common.h"
#include "domain/report_parameters.h"
#include "firebird/fb_statement.h"

namespace kelmo {

namespace {

// Grouped first, then named: the profiles' table is looked up once a group.
// A sheet is found by its report and joined with its case, which it may lack.
// %1: the inner columns, %2: the reports, %3: the grouping columns.
const QString kSheetSums = QStringLiteral(
    "select g.*, p.name from (select %1 from mtl m left join stacion s on s.id_ill=m.id_ill "
    "where m.repn in %2 group by %3) g left join profil p on p.tip_prof=g.profil_bed");

// A column of the inner select: its expression and name.
struct Column {
  // Emitted into the statement as written; Named puts it before the column's name, separated by a
  // space.
  const char* expression;
  const char* name;
};

// What the sheets are grouped by, in the row's order; each key whose read
// does not group by it is a constant instead. The DOPFOND of a sheet
// without its case is none.
constexpr Column kReportKeys[] = {
    {"m.repn", "repn"},
    {"m.oplat", "oplat"},
    {"iif(s.id_ill is null, null, coalesce(s.dopfond,0))", "dopfond"},
};
// same_report is 1 only when the case belongs to the sheet's own report; a sheet without its case
// has a null s.repn, so it gets 0. GroupOf reads it into CaseOfReport.
constexpr Column kInsurerKeys[] = {
    {"s.polis", "polis"},
    {"iif(s.repn=m.repn, 1, 0)", "same_report"},
};
constexpr Column kProfileKeys[] = {
    {"m.profil_bed", "profil_bed"},
    {"s.socium", "socium"},
};

// The sums every read has.
constexpr Column kSums[] = {
    {"sum(m.kd)", "kd"},
    {"sum(m.kdoms)", "kdoms"},
    {"sum(m.ocncost)", "ocncost"},
    {"sum(m.dopcost)", "dopcost"},
    {"count(*)", "sheets"},
    {"sum(iif(m.mtl_onco_status = 1, m.kdoms, 0))", "kd_onco"},
    {"sum(m.ocncost-coalesce(m.onech_cost,0)-coalesce(m.mod_ffoms_cost,0)-"
     "coalesce(m.mod_tfoms_cost,0)-coalesce(m.mod_train_cost,0))",
     "withoutonech"},
    {"sum(iif(m.mtl_onco_status = 1, m.ocncost, 0))", "cost_onco"},
    {"sum(m.onech_cost)", "onech_cost"},
};
// The out-of-region invoices' cost, by insurer only.
constexpr Column kInsurerSums[] = {
    {"sum(m.ocncost-coalesce(m.onech_cost,0)-coalesce(m.mod_ffoms_cost,0)-"
     "coalesce(m.mod_tfoms_cost,0))",
     "withoutonech_kt"},
};
// The additional tariffs: FF and TF with their bed days over the sheets that
// carry either, the same over the children among them (a sheet's case is
// read anyway), and the training tariff over every sheet.
const QString kTariffSheet = QStringLiteral("(m.mod_ffoms_cost>0 or m.mod_tfoms_cost>0)");
// Built on kTariffSheet, so a child sheet also counts in the overall FF and TF sums; the child
// columns are a subset, not a complement.
const QString kChildTariffSheet = QStringLiteral("(%1 and s.vozrast<18)").arg(kTariffSheet);
constexpr Column kTariffValues[] = {
    {"m.mod_kd", "mod_kd"},
    {"m.mod_ffoms_cost", "ffoms"},
    {"m.mod_tfoms_cost", "tfoms"},
};
// Unlike the other tariff columns it has no sheet condition, so every sheet of a group
// contributes.
const QString kTrainingSum = QStringLiteral("sum(m.mod_train_cost) train");

// Always yields seven columns in a fixed order (mod_kd, ffoms, tfoms, the three child_ ones,
// train). When not asked each is "null <name>", so GroupOf finds the later columns at the same
// positions either way.
QStringList TariffColumns(bool asked) {
  QStringList columns;
  for (const QString& prefix : {QString(), QStringLiteral("child_")})
    for (const Column& value : kTariffValues)
      columns << (asked ? QStringLiteral("sum(iif(%1, %2, null)) ")
                              .arg(prefix.isEmpty() ? kTariffSheet : kChildTariffSheet,
                                   QString::fromLatin1(value.expression))
                        : QStringLiteral("null ")) +
                     prefix + QString::fromLatin1(value.name);
  columns << (asked ? kTrainingSum : QStringLiteral("null train"));
  return columns;
}

// An unasked column stays in the select as a constant under its name, which keeps the column count
// fixed for RowReader.
QString Named(const Column& column, bool asked, const char* instead) {
  return QString::fromLatin1(asked ? column.expression : instead) + QLatin1Char(' ') +
         QString::fromLatin1(column.name);
}

// The group-by list uses column positions: each asked key adds columns.size() right after it is
// appended. For example, with ByProfile but not ByInsurer, the keys sit at 1 to 7, polis and
// same_report are nulls at 4 and 5, and the grouping is "1, 2, 3, 6, 7". The inner select has 24
// columns, and p.name comes last in the outer one.
QString SheetSumsStatement(const QList<int>& reports, SheetGrouping grouping) {
  QStringList columns;
  QStringList groupedBy;
  auto keys = [&](const auto& list, bool asked) {
    for (const Column& key : list) {
      columns << Named(key, asked, "null");
      if (asked) groupedBy << QString::number(columns.size());
    }
  };
  auto sums = [&](const auto& list, bool asked) {
    for (const Column& sum : list) columns << Named(sum, asked, "null");
  };
  keys(kReportKeys, true);
  keys(kInsurerKeys, grouping.ByInsurer);
  keys(kProfileKeys, grouping.ByProfile);
  sums(kSums, true);
  sums(kInsurerSums, grouping.ByInsurer);
  columns << TariffColumns(grouping.Tariffs);
  return kSheetSums.arg(columns.join(QStringLiteral(", ")), ReportParameterList(reports),
                        groupedBy.join(QStringLiteral(", ")));
}

// Reads the columns of a row of the statement in their order.
class RowReader {
 public:
  // Purely positional: the order of reads must match the column order built by SheetSumsStatement,
  // and the reader holds a reference to the row, which must outlive it.
  explicit RowReader(const FbRow& row) : row_(row) {}
  QVariant Next() { return row_.Value(next_++); }
  qint64 Count() { return Next().toLongLong(); }
  Money Amount() { return Money::OfField(Next()); }

 private:
  const FbRow& row_;
  int next_ = 0;
};

// The reads follow SheetSumsStatement exactly: seven keys, nine sums, the insurer's cost, seven
// tariff values, then the profile name. Adding or reordering a column there means changing this
// too.
ProfileGroup GroupOf(const FbRow& row) {
  RowReader r(row);
  ProfileGroup g;
  g.Repn = r.Next().toInt();
  const QVariant oplat = r.Next();
  if (!oplat.isNull()) g.Oplat = oplat.toInt();
  // A null DOPFOND marks a sheet without its case. Dopfond then reads as 0, so HasCase is needed
  // to tell it apart from a case of DOPFOND 0.
  const QVariant dopfond = r.Next();
  g.HasCase = !dopfond.isNull();
  g.Dopfond = dopfond.toInt();
  g.Polis = r.Next();
  // When the read is not by insurer this column is null, and toInt gives 0, so CaseOfReport is
  // false for every group.
  g.CaseOfReport = r.Next().toInt() == 1;
  const QVariant profile = r.Next();
  if (!profile.isNull()) g.Profile = profile.toLongLong();
  g.Socium = r.Next().toString();
  SheetSums& s = g.Sums;
  s.Profile.Kd = r.Count();
  s.Profile.KdOms = r.Count();
  s.Profile.OcnCost = r.Amount();
  s.Profile.DopCost = r.Amount();
  s.Profile.CaseCount = r.Count();
  if (CountedSocium(g.Socium)) s.Profile.SociumCount = s.Profile.CaseCount;
  s.OncoBedDays = r.Count();
  s.WithoutOneChannel = r.Amount();
  s.OncoCost = r.Amount();
  s.OneChannelCost = r.Amount();
  s.WithoutOneChannelKeepingTraining = r.Amount();
  AdditionalTariffSums& t = s.Tariffs;
  t.BedDays = r.Count();
  t.Ff = r.Amount();
  t.Tf = r.Amount();
  t.ChildBedDays = r.Count();
  t.ChildFf = r.Amount();
  t.ChildTf = r.Amount();
  t.Training = r.Amount();
  g.ProfileName = TrimText(r.Next().toString());
  return g;
}

}  // namespace

void SheetSums::Add(const SheetSums& other) {
  Profile.Add(other.Profile);
  OncoBedDays += other.OncoBedDays;
  OncoCost += other.OncoCost;
  WithoutOneChannel += other.WithoutOneChannel;
  WithoutOneChannelKeepingTraining += other.WithoutOneChannelKeepingTraining;
  OneChannelCost += other.OneChannelCost;
  Tariffs.BedDays += other.Tariffs.BedDays;
  Tariffs.Ff += other.Tariffs.Ff;
  Tariffs.Tf += other.Tariffs.Tf;
  Tariffs.ChildBedDays += other.Tariffs.ChildBedDays;
  Tariffs.ChildFf += other.Tariffs.ChildFf;
  Tariffs.ChildTf += other.Tariffs.ChildTf;
  Tariffs.Training += other.Tariffs.Training;
}

// Keeps the first occurrence of each number, in order; for example [5, 3, 5] gives [5, 3]. It is
// quadratic, which is fine for a pass's few reports.
QList<int> DistinctReports(const QList<int>& reports) {
  QList<int> distinct;
  for (const int number : reports)
    if (!distinct.contains(number)) distinct << number;
  return distinct;
}

PassProfileSums ReadPassProfileSums(FbDatabase& db, FbTransaction& tr, const QList<int>& reports,
                                    SheetGrouping grouping) {
  // Keeps the reports and grouping that were read, so that SumsHold can later decide whether these
  // groups can serve another document.
  PassProfileSums sums{reports, grouping, {}};
  FbStatement q(db, &tr);
  q.Prepare(SheetSumsStatement(reports, grouping));
  SetReportParameters(q, reports);
  q.ExecRows([&](const FbRow& row) { sums.Groups.push_back(GroupOf(row)); });
  return sums;
}

// A read grouped more finely than asked still serves, because callers only add groups together.
// For example, sums read by profile only cannot serve a request ByInsurer, and any report missing
// from the read also fails.
bool SumsHold(const PassProfileSums& sums, const QList<int>& reports, SheetGrouping asked) {
  for (const int number : reports)
    if (!sums.Reports.contains(number)) return false;
  const SheetGrouping& read = sums.Grouping;
  return (read.ByProfile || !asked.ByProfile) && (read.ByInsurer || !asked.ByInsurer) &&
         (read.Tariffs || !asked.Tariffs);
}

// The result refers either into `set` or into `own`, so both must outlive its use; `own` is
// overwritten only when `set` cannot serve.
const PassProfileSums& SumsFor(FbDatabase& db, FbTransaction& tr,
                               const std::optional<PassProfileSums>& set, const QList<int>& reports,
                               SheetGrouping asked, std::optional<PassProfileSums>& own) {
  if (set && SumsHold(*set, reports, asked)) return *set;
  own = ReadPassProfileSums(db, tr, DistinctReports(reports), asked);
  return *own;
}

// Duplicate numbers in `reports` do not double a sum, since the loop walks the groups and only
// tests membership.
SheetSums SumOf(const PassProfileSums& sums, const QList<int>& reports,
                const std::function<bool(const ProfileGroup&)>& counts) {
  SheetSums total;
  for (const ProfileGroup& group : sums.Groups)
    if (reports.contains(group.Repn) && counts(group)) total.Add(group.Sums);
  return total;
}

// Groups whose codes share a Key are merged. If the sums were not read by insurer, every Polis is
// null and all the counted groups fall under the single null key.
SumsByInsurer::SumsByInsurer(const PassProfileSums& sums, const QList<int>& reports,
                             const std::function<bool(const ProfileGroup&)>& counts) {
  for (const ProfileGroup& group : sums.Groups)
    if (reports.contains(group.Repn) && counts(group)) sums_[Key(group.Polis)].Add(group.Sums);
}

SheetSums SumsByInsurer::Of(const QVariant& polis) const {
  const auto found = sums_.find(Key(polis));
  return found == sums_.end() ? SheetSums() : found->second;
}

// Only trailing blanks are removed, not leading ones or other whitespace, so "2778  " and "2778"
// share a key. Null maps to nullopt, a key apart from every string.
std::optional<QString> SumsByInsurer::Key(const QVariant& polis) {
  if (polis.isNull()) return std::nullopt;
  QString code = polis.toString();
  qsizetype end = code.size();
  while (end > 0 && code.at(end - 1) == QLatin1Char(' ')) --end;
  code.truncate(end);
  return code;
}

// A group with no Oplat (nullopt) never compares equal, so it is never counted here.
bool CountsForPayKind(const ProfileGroup& group, kelmo::PayKind payKind) {
  return group.HasCase && group.Oplat == Code(payKind);
}

// Unlike CountsForPayKind, this does not require HasCase, so sheets without their case still count
// toward the one-channel sums.
bool CountsForOneChannel(const ProfileGroup& group) {
  return group.Oplat == Code(kelmo::PayKind::Oms);
}

}  // namespace kelmo
