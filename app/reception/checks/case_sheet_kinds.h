// What the check walks ask of a case's treatment sheets for each of its
// rows: whether it has a sheet of the run's payment kind (a case without one
// is not the run's) and one of kind 1 (VIDMTL). A walk reads a case's rows
// one after another and no sheet changes while it walks (the cases the
// checks refuse are removed when the walk has ended), so the answers are
// asked once a case, in one statement, and kept while the walk is on the
// case.
#pragma once

#include <optional>

#include "firebird/fb_query.h"

namespace kelmo {

struct ReceptionContext;

class CaseSheetKinds {
 public:
  explicit CaseSheetKinds(const ReceptionContext& ctx);
  bool HasSheetOfKind(int idIll) { return Of(idIll).OfKind; }
  bool HasKindOneSheet(int idIll) { return Of(idIll).KindOne; }

 private:
  struct Answers {
    bool OfKind = false;
    bool KindOne = false;
  };
  const Answers& Of(int idIll);

  FbQuery query_;
  // The case the answers are of; none before the first.
  std::optional<int> idIll_;
  Answers answers_;
};

}  // namespace kelmo
