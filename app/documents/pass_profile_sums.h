// The sums of the treatment sheets of a pass's reports, grouped by the
// engine in one walk for every document of a set that sums them: by the
// sheet's report and payment kind and by its case's DOPFOND, and as asked by
// bed profile and social status (the bed-profile registers, the local
// invoices), by the case's policy code (the out-of-region invoices, an
// insurer's register), with the sums of the additional tariffs. Each
// document takes the groups of the sheets it counts (see the filters below),
// so that a set reads its sheets once rather than once a document (the
// local set walked the local reports' sheets three times: one-channel, local
// and additional-tariff invoices; the out-of-region set its reports' four
// times: the invoices of either DOPFOND, the additional tariffs, the
// register). A sheet counts by its own report, with its case or without.
//
// Cost: one statement over the reports' sheets, each found by its report
// and joined with its case, grouped by the engine: a few hundred rows
// however many sheets the registry holds (they grow with the profiles,
// social statuses and insurers of the pass, not with its sheets).
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "domain/domain_codes.h"
#include "domain/money.h"
#include "register_rows.h"

namespace kelmo {

class FbDatabase;
class FbTransaction;

// What a read groups the sheets by, beyond their report, payment kind and
// their case's DOPFOND, and what it sums besides the sums every read has.
struct SheetGrouping {
  // By bed profile (with its name) and social status.
  bool ByProfile = true;
  // By the case's policy code, and whether the case is of the sheet's own
  // report; with the cost less only the one-channel part and the additional
  // tariffs.
  bool ByInsurer = false;
  // With the sums of the additional tariffs.
  bool Tariffs = false;
};

// The additional tariffs of some sheets: FF and TF with their bed days
// (MOD_KD) over the sheets that carry either, the same over those of them
// whose patient is a child, and the training tariff over every sheet.
struct AdditionalTariffSums {
  qint64 BedDays = 0;
  Money Ff;
  Money Tf;
  qint64 ChildBedDays = 0;
  Money ChildFf;
  Money ChildTf;
  Money Training;
};

// The sums of some sheets. A read without profiles counts no social status.
struct SheetSums {
  // The register's: bed days, bed days paid, cost, concomitant cost, sheets
  // and those of a counted social status.
  ProfileSums Profile;
  // The invoices': bed days and cost of oncology, and the cost less the
  // one-channel part, the additional tariffs and the training tariff.
  qint64 OncoBedDays = 0;
  Money OncoCost;
  Money WithoutOneChannel;
  // By insurer only: the cost less the one-channel part and the additional
  // tariffs, the training tariff kept (the out-of-region invoices').
  Money WithoutOneChannelKeepingTraining;
  // The one-channel part of the cost.
  Money OneChannelCost;
  // With the tariffs only.
  AdditionalTariffSums Tariffs;

  void Add(const SheetSums& other);
};

// The sheets of one report, payment kind, DOPFOND of the case (and of one
// bed profile and social status, or one policy code, when read so).
struct ProfileGroup {
  int Repn = 0;
  // The sheets' payment kind (OPLAT); none when not given.
  std::optional<int> Oplat;
  // Whether the sheets' case is in the registry; a sheet without one counts
  // in the one-channel and additional-tariff sums only.
  bool HasCase = true;
  // The case's DOPFOND, 0 when it has none.
  int Dopfond = 0;
  // By profile: the bed profile's code (none for sheets without one), its
  // name from the profiles' table, trimmed, and the case's social status.
  std::optional<qint64> Profile;
  QString ProfileName;
  QString Socium;
  // By insurer: the case's policy code (null when it has none), and whether
  // the case is of the sheet's own report.
  QVariant Polis;
  bool CaseOfReport = false;
  SheetSums Sums;
};

struct PassProfileSums {
  // The distinct reports read, in their order.
  QList<int> Reports;
  SheetGrouping Grouping;
  std::vector<ProfileGroup> Groups;
};

// `reports` are taken as given (none: report 0).
PassProfileSums ReadPassProfileSums(FbDatabase& db, FbTransaction& tr, const QList<int>& reports,
                                    SheetGrouping grouping);

// Whether `sums` hold every one of `reports` and group at least as `asked`.
bool SumsHold(const PassProfileSums& sums, const QList<int>& reports, SheetGrouping asked);
// `set` when it holds what is asked (SumsHold), otherwise the sums read
// into `own`.
const PassProfileSums& SumsFor(FbDatabase& db, FbTransaction& tr,
                               const std::optional<PassProfileSums>& set, const QList<int>& reports,
                               SheetGrouping asked, std::optional<PassProfileSums>& own);

// The sums of the groups of `reports` that `counts` takes.
SheetSums SumOf(const PassProfileSums& sums, const QList<int>& reports,
                const std::function<bool(const ProfileGroup&)>& counts);

// The sheets the bed-profile registers and the local invoices count: of the
// payment kind, with their case.
bool CountsForPayKind(const ProfileGroup& group, kelmo::PayKind payKind);
// The sheets the one-channel invoices count: of payment kind 1.
bool CountsForOneChannel(const ProfileGroup& group);

// The sums of the groups of `reports` that `counts` takes, by the case's
// policy code (read by insurer), found by an insurer's code as the engine
// compares codes: trailing blanks do not count, a missing code is a code of
// its own.
class SumsByInsurer {
 public:
  SumsByInsurer(const PassProfileSums& sums, const QList<int>& reports,
                const std::function<bool(const ProfileGroup&)>& counts);
  // The sums of the cases with the code `polis`; zeros when there are none.
  SheetSums Of(const QVariant& polis) const;

 private:
  static std::optional<QString> Key(const QVariant& polis);
  std::map<std::optional<QString>, SheetSums> sums_;
};

// The reports once each, in their order.
QList<int> DistinctReports(const QList<int>& reports);

}  // namespace kelmo
