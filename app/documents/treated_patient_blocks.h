// The blocks of the treated-patient register: its case statement, and what
// the walk of that statement makes of its rows on the walk's second thread
// (rows_ahead.h): every text of each sheet's block, trimmed UTF-8 straight
// from the fetched row, the amounts from their scaled integers, the
// sheet's figures and the sums of the line for children, so that the
// thread that writes the cells has only to put the texts in their places.
//
// Errors: the statement's DatabaseError, raised by ForEachCase.
// Cost: the walk's (rows_ahead.h); what it makes is held a batch of whole
// cases at a time (about a hundred cases, a few kilobytes of text each).
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "domain/money.h"
#include "firebird/fb_decimal.h"
#include "register_common.h"

namespace kelmo {

class FbDatabase;
class FbStatement;
class FbTransaction;

namespace treated_patient {

// A case with each of its treatment sheets of the payment kind, in one
// statement over the cases that `condition` keeps, in `order`: the cases in
// name order (the case id parting namesakes), which the engine reads from
// an index of names as it goes rather than sorting every sheet before the
// first row; a case's sheets follow it (the walk puts them in order of
// their number). A case without such sheets gives no row, as it writes
// nothing. The sheet's report and the patient's age come last, for the
// line for children.
QString CaseSheets(const QString& condition, const QString& order);

// Columns of the register, 1 to 19 (A to S).
enum Column { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S };

// The cells of a sheet's block, rows from its first, in the order they are
// written (the order in which the sheet lists their texts).
struct CellPlace {
  int Row;
  int Column;
};
constexpr std::array<CellPlace, 33> kBlockCells = {{
    {0, A}, {0, B}, {0, C}, {0, D}, {0, N},                                  // the case
    {1, A}, {1, E}, {1, F}, {1, G}, {1, H}, {1, I}, {1, J}, {1, K},          // the sheet
    {1, L}, {1, M}, {1, N}, {1, O}, {1, P}, {1, Q}, {1, R}, {1, S},          // its costs
    {2, A}, {2, N}, {3, A},                                                  // documents
    {3, E}, {3, F}, {3, N}, {4, E}, {4, F}, {4, N}, {5, E}, {5, F}, {5, N},  // concomitant
}};

// The sums of a case, an insurer group or a register.
struct Sums {
  qint64 Days[5] = {};  // KD, KDOMS, KDMES, KDSVMES, KDNOT
  Money Ocn, Dop, Full, PoMes, SvMes, Ncz, Modern, Ffoms, Dorer;
};

// The values of one treatment sheet.
struct SheetValues {
  qint64 Days[5] = {};
  Money Ocn, Dop, Full, PoMes, SvMes, Ncz, Modern, Ffoms, Dorer;

  void AddTo(Sums& s) const {
    for (int i = 0; i < 5; ++i) s.Days[i] += Days[i];
    s.Ocn += Ocn;
    s.Dop += Dop;
    s.Full += Full;
    s.PoMes += PoMes;
    s.SvMes += SvMes;
    s.Ncz += Ncz;
    if (Modern > Money()) s.Modern += Modern;
    if (Ffoms > Money()) s.Ffoms += Ffoms;
    if (Dorer > Money()) s.Dorer += Dorer;
  }
};

// The sums of the line for children as its statement adds them up: over
// the sheets of the reports (by the sheet's report) of patients under 18;
// and how many sheets of the reports the walks met.
struct ChildrenSums {
  qint64 Days[5] = {};
  Money CostNcz, OcnCost, PoMes, SvMes, Modern, Ffoms, Tfoms;
  qint64 SheetsOfReports = 0;
};

// A text of a made batch: where it lies in the batch's text.
struct TextSpan {
  quint32 At = 0;
  quint32 Size = 0;
};

// One sheet's block as the walk's second thread makes it.
struct MadeSheet {
  std::array<TextSpan, kBlockCells.size()> Texts;
  SheetValues Values;
  int Number = 0;  // NOM_MTL
  bool Numbered = false;
};

struct MadeCase {
  TextSpan Name;  // "Surname I.O."
  quint32 FirstSheet = 0;
  quint32 SheetCount = 0;
};

// Whole cases, each with its sheets in order of their number and every
// text of their blocks.
struct MadeCases {
  std::string Text;
  std::vector<MadeSheet> Sheets;
  std::vector<MadeCase> Cases;

  std::string_view At(TextSpan span) const {
    return std::string_view(Text).substr(span.At, span.Size);
  }
};

// The names of the bed profiles and treatment results as their cells show
// them (trimmed, eight characters), read once for a register rather than
// looked up for each of its sheets by the engine.
class ReferenceNames {
  using Names = std::unordered_map<qint64, std::string>;

 public:
  ReferenceNames(FbDatabase& db, FbTransaction& tr)
      : profiles_(Read(db, tr, QStringLiteral("select TIP_PROF, NAME from Profil"))),
        results_(Read(db, tr, QStringLiteral("select MYKEY, NAME from Res_lecen"))) {}
  // The name of a code, empty for none or an unknown one.
  std::string_view Profile(const std::optional<FbDecimal>& code) const {
    return Find(profiles_, code);
  }
  std::string_view Result(const std::optional<FbDecimal>& code) const {
    return Find(results_, code);
  }

 private:
  static Names Read(FbDatabase& db, FbTransaction& tr, const QString& sql);
  static std::string_view Find(const Names& names, const std::optional<FbDecimal>& code) {
    if (!code) return {};
    const auto found = names.find(code->Value);
    return found == names.end() ? std::string_view() : std::string_view(found->second);
  }

  Names profiles_, results_;
};

// What a register's layout changes in its blocks.
struct BlockLayout {
  // The out-of-region layout rounds a sheet's costs to kopecks.
  bool RoundToKopecks = false;
  // The flat layout marks a policy of 16 characters as a single number.
  bool MarksSingleNumbers = false;
  // The closing and insurer layouts show the DOPFOND 1 cost in the last
  // column, the others the regional modernisation part.
  bool ShowsNczCost = false;
};

BlockLayout LayoutOf(RegisterVariant variant);

// Runs a case statement whose parameters are set and hands every whole case
// to `onCase` on this thread, while the walk's threads fetch and make the
// next ones; `children` receives the children's sums of the sheets of the
// reports `repn` that the walk meets.
void ForEachCase(FbStatement& statement, const ReferenceNames& names, BlockLayout layout,
                 const std::array<int, 4>& repn, ChildrenSums& children,
                 const std::function<void(const MadeCases&, const MadeCase&)>& onCase);

}  // namespace treated_patient
}  // namespace kelmo
