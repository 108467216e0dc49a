// The pieces of a register's rows that the reception's registers and the
// budget's share: the sums of a bed profile, the social statuses counted
// apart, the patient's short name and a concomitant diagnosis as a register
// shows it.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "domain/money.h"

namespace kelmo {

class FbQuery;

// The social statuses that a bed-profile register counts in its own column
// ("00", "05" to "10").
bool CountedSocium(const QString& socium);

// The sums of one bed profile (or of the whole register) over treatment
// sheets: bed days, bed days paid by the insurance, base and concomitant
// costs, sheets, and sheets of a counted social status.
struct ProfileSums {
  qint64 Kd = 0;
  qint64 KdOms = 0;
  Money OcnCost;
  Money DopCost;
  qint64 CaseCount = 0;
  qint64 SociumCount = 0;

  // Adds the current row of a query with the columns KD, KDOMS, OCNCOST,
  // DOPCOST and SOCIUM.
  void Add(const FbQuery& row);
  void Add(qint64 kd, qint64 kdOms, Money ocnCost, Money dopCost, const QString& socium);
  void Add(const ProfileSums& other);
  Money Total() const { return OcnCost + DopCost; }
};

// "Surname I.O.": the first 15 characters of the surname, trimmed, and the
// first letters of the trimmed name and patronymic.
QString RegisterPatientName(const QString& family, const QString& name, const QString& father);

// A concomitant diagnosis of a register's block: its code and its standard
// of care followed by the stage text ("(12)"). All of it is empty unless the
// diagnosis, a standard other than "0" and a stage are all given.
struct ConcomitantTexts {
  QString Diagnosis;
  QString Standard;
};
ConcomitantTexts ConcomitantDiagnosis(const QString& diagnosis, const QString& standard,
                                      const QString& stageMask);

// The same pieces on a fetched row's UTF-8 bytes, for a walk that writes
// its cells without making QStrings: each gives exactly the UTF-8 of its
// QString form for a text of characters of the basic plane (every text of
// the database's one-byte character set), counting characters where the
// QString form counts its units. No allocation beyond `out`.
//
// TrimText's text: without the characters below code 33 at either end.
std::string_view TrimmedUtf8(std::string_view text);
// QString::left: the first `count` characters.
std::string_view LeftUtf8(std::string_view text, size_t count);
// QString::size: the number of characters.
size_t Utf8Length(std::string_view text);
// RegisterPatientName's text appended to `out`.
void AppendRegisterPatientName(std::string& out, std::string_view family, std::string_view name,
                               std::string_view father);

}  // namespace kelmo
