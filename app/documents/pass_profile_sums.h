// The sums of a pass's treatment sheets of one payment kind by bed profile,
// DOPFOND and social status (and by policy code when an insurer's register
// asks for it): what the bed-profile registers list and, summed over the
// profiles, what the local invoices bill. A document set reads them once for
// both: a few hundred rows however many sheets the registry holds.
//
// Cost: one statement over the pass's sheets, grouped by the engine.
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <vector>

#include "domain/domain_codes.h"
#include "domain/money.h"
#include "register_rows.h"

namespace kelmo {

class FbDatabase;
class FbTransaction;

// The sheets of one bed profile, DOPFOND value, social status (and policy
// code) with the payment kind asked for.
struct ProfileGroup {
  // The bed profile's code; none for sheets without one.
  std::optional<qint64> Profile;
  // The profile's name from the profiles' table, trimmed.
  QString ProfileName;
  int Dopfond = 0;
  QString Socium;
  // Only when read by insurer.
  QString Polis;
  // The register's sums (the sheets of a counted social status all count).
  ProfileSums Sums;
  // The invoice's: bed days of oncology, the cost less the one-channel part
  // and the additional tariffs, the cost of oncology.
  qint64 OncoBedDays = 0;
  Money WithoutOneChannel;
  Money OncoCost;
};

struct PassProfileSums {
  // The distinct reports and the payment kind they were read for.
  QList<int> Reports;
  kelmo::PayKind PayKind = PayKind::Oms;
  bool ByInsurer = false;
  std::vector<ProfileGroup> Groups;
};

// `reports` are taken as given (none: report 0).
PassProfileSums ReadPassProfileSums(FbDatabase& db, FbTransaction& tr, const QList<int>& reports,
                                    kelmo::PayKind payKind, bool byInsurer);

// The reports once each, in their order.
QList<int> DistinctReports(const QList<int>& reports);

}  // namespace kelmo
