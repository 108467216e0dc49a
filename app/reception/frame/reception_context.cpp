// The run context's helpers: DBF queries over the working copy, file names,
// the user of the run.
#include "reception/frame/reception_context.h"

#include <QDir>
#include <QFileInfo>

#include "reception/preliminary/institution_workbooks.h"
#include "reception/preliminary/registry_inputs.h"
#include "shell/window_run_user.h"

namespace kelmo {

// Inputs are copied into the base; state, database and transaction are held by reference, so they
// must outlive the context.
ReceptionContext::ReceptionContext(ReceptionState& state, FbDatabase& db, FbTransaction& tr,
                                   const ReceptionInputs& inputs, RunUser* user)
    : ReceptionInputs(inputs), State(state), Db(db), Tr(tr), user_(user) {}

RunUser& ReceptionContext::User() const {
  if (user_) return *user_;
  // Function-local static, built on the first call and shared by every context made without a
  // user.
  static WindowRunUser withoutWindows;
  return withoutWindows;
}

std::unique_ptr<dbfsql::TXtQuery> ReceptionContext::DbfQuery(const QStringList& lines) const {
  auto query = std::make_unique<dbfsql::TXtQuery>();
  // The folder is the engine's database, so WorkFolder must be set before the statement runs; it
  // stays empty until then.
  query->SetDatabaseName(WorkFolder);
  query->SetSQL(lines);
  return query;
}

QString ReceptionContext::RegistryFile(const QString& name) const {
  // The name is joined to the folder; the file need not exist.
  return QDir(RegistryFolder).filePath(name);
}

QString ReceptionContext::WorkFile(const QString& name) const {
  return QDir(WorkFolder).filePath(name);
}

QString ReceptionContext::FindRegistryFile(const QString& name) const {
  // Case-insensitive lookup, unlike RegistryFile.
  return FindRegistryInput(RegistryFolder, name);
}

QString ReceptionContext::FindInstitutionWorkbook(const QString& xlsName) const {
  return kelmo::FindInstitutionWorkbook(RegistryFolder, xlsName);
}

void ReceptionContext::BeginPhase(const QString& caption, int recordCount) const {
  // Goes through User(), so a context without a user drives the shared fallback.
  User().BeginPhase(caption, recordCount);
}

void ReceptionContext::StepRecord() const {
  User().StepRecord();
}

}  // namespace kelmo
