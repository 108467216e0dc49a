// The removal of cases with everything loaded for them.
#include "case_removal.h"

#include "firebird/fb_statement.h"

namespace kelmo {
namespace {

// Children before their parents; every delete goes through an index on the
// row's owner. The block's own variables are written :"NAME": a plain
// :name would be taken for a parameter of the statement.
const char* const kRemoveCase =
    "execute block (CASE_ID integer = :case_id) as\n"
    "  declare ONCO_ID integer;\n"
    "  declare SERVICE_ID integer;\n"
    "  declare SHEET_ID integer;\n"
    "begin\n"
    "  for select id_onco from oncology where id_ill = :\"CASE_ID\" into :\"ONCO_ID\" do\n"
    "  begin\n"
    "    for select id_onc_usl from onco_uslug where id_onco = :\"ONCO_ID\" into :\"SERVICE_ID\" "
    "do\n"
    "      delete from onco_medicals where id_onc_usl = :\"SERVICE_ID\";\n"
    "    delete from onco_uslug where id_onco = :\"ONCO_ID\";\n"
    "    delete from onco_diagnostic where id_onco = :\"ONCO_ID\";\n"
    "    delete from onco_decline where id_onco = :\"ONCO_ID\";\n"
    "  end\n"
    "  delete from oncology where id_ill = :\"CASE_ID\";\n"
    "  delete from consilium where id_ill = :\"CASE_ID\";\n"
    "  delete from onco_direct where id_ill = :\"CASE_ID\";\n"
    "  for select id from mtl where id_ill = :\"CASE_ID\" into :\"SHEET_ID\" do\n"
    "  begin\n"
    "    delete from diags where mtl_id = :\"SHEET_ID\";\n"
    "    delete from lekar where mtl_id = :\"SHEET_ID\";\n"
    "  end\n"
    "  delete from operat where id_ill = :\"CASE_ID\";\n"
    "  delete from mtlusl where id_ill = :\"CASE_ID\";\n"
    "  delete from parents where id_ill = :\"CASE_ID\";\n"
    "  delete from stacion where id_ill = :\"CASE_ID\";\n"
    "  delete from mtl where id_ill = :\"CASE_ID\";\n"
    "end";

}  // namespace

CaseRemoval::CaseRemoval(FbDatabase& db, FbTransaction& tr)
    : statement_(std::make_unique<FbStatement>(db, &tr)) {}

CaseRemoval::~CaseRemoval() = default;

void CaseRemoval::Remove(const QList<int>& idIlls) {
  if (idIlls.isEmpty()) return;
  if (statement_->Text().isEmpty()) statement_->Prepare(QString::fromLatin1(kRemoveCase));
  for (int idIll : idIlls) {
    statement_->Set(QStringLiteral("case_id"), idIll);
    statement_->Exec();
  }
}

void RemoveCases(FbDatabase& db, FbTransaction& tr, const QList<int>& idIlls) {
  CaseRemoval(db, tr).Remove(idIlls);
}

}  // namespace kelmo
