// A case's sheets as the check walks ask them (see case_sheet_kinds.h).
#include "reception/checks/case_sheet_kinds.h"

#include "domain/domain_codes.h"
#include "reception/frame/reception_context.h"

namespace kelmo {

// The payment-kind code is bound once here; only the case id changes between reads. coalesce turns
// the sums of a case with no sheets into 0 rather than null.
CaseSheetKinds::CaseSheetKinds(const ReceptionContext& ctx) : query_(ctx.Db, &ctx.Tr) {
  query_.setSql(QStringLiteral(
      "select cast(coalesce(sum(iif(oplat=:oplat, 1, 0)), 0) as integer) of_kind, "
      "cast(coalesce(sum(iif(vidmtl=1, 1, 0)), 0) as integer) kind_one from mtl where "
      "id_ill=:p_id_ill"));
  query_.setParam(QStringLiteral("oplat"), Code(ctx.PayKind));
}

const CaseSheetKinds::Answers& CaseSheetKinds::Of(int idIll) {
  // Repeated asks for the same case are answered from the cache. The first call always queries,
  // because idIll_ starts empty.
  if (idIll_ == idIll) return answers_;
  query_.setParam(QStringLiteral("p_id_ill"), idIll);
  query_.Open();
  // An empty result counts as having neither kind of sheet.
  answers_.OfKind = !query_.Eof() && query_.Value(0, 0).toInt() > 0;
  answers_.KindOne = !query_.Eof() && query_.Value(0, 1).toInt() > 0;
  query_.Close();
  idIll_ = idIll;
  return answers_;
}

}  // namespace kelmo
