// The reception's process-wide run variables.
#include "reception_state.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <stdexcept>

#include "application_state.h"
#include "own_file.h"

namespace kelmo {

// Clears OperAnalysisOpen before anything can throw, so a failed open leaves the flag false. It is
// set true only once the new QFile is stored in OperAnalysisFile.
void ReceptionState::OpenOperAnalysis(const QString& registryFolder) {
  OperAnalysisOpen = false;
  const QString path = QDir(registryFolder).filePath(QStringLiteral("AnalizOperat.txt"));
  try {
    FileHandle handle = CreateScratchFile(path);
    auto file = std::make_unique<QFile>(path);
    // The descriptor stays with the handle until this open succeeds, so a failed open leaves the
    // closing to the handle. After Release the QFile, opened with AutoCloseHandle, closes it.
    if (!file->open(handle.Get(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
      throw OwnFileError(file->errorString());
    handle.Release();
    // Move-assigning replaces and destroys any QFile that an earlier run left here.
    OperAnalysisFile = std::move(file);
  } catch (const OwnFileError& e) {
    // Every OwnFileError, whether from creating the file or from opening it, becomes the single
    // runtime_error form the header documents, naming the path and the cause.
    throw std::runtime_error(
        (QStringLiteral("Не удалось создать файл ") + path + QStringLiteral(": ") + e.Cause())
            .toStdString());
  }
  OperAnalysisOpen = true;
}

void ReceptionState::ZeroPassTotals() {
  CalcSum = Money();
  LpuInvoiceSum = Money();
  LpuInvoiceBedDays = 0;
}

// Assigning {} resets every PassTotals of both populations to its defaults. ReportNumber and
// ReportNumberCopy are not touched.
void ReceptionState::ZeroRunTotals() {
  ZeroPassTotals();
  Pass = {};
}

// Only the exact text "2014" selects the shorter statement. Any other text, empty included, gets
// the longer one.
QString CostUpdateStatement(const QString& yearText) {
  if (yearText == QLatin1String("2014")) {
    return QStringList{
        QStringLiteral("update mtl set KD = :p_KD, KDFMTL=:p_KDFMTL, OCNCOST = :p_Ocncost, "
                       "DOPCOST = :p_dopcost,"),
        QStringLiteral("COP1COST= :p_cop1cost, COP2COST= :p_cop2cost, COP3COST= :p_cop3cost, "
                       "PR_OMS = :p_OMS,"),
        QStringLiteral(
            "KDOMS = :p_KDOMS, KDMES = :p_KDMES, KDSvMES = :p_KDSvMES, KDNOT = :p_KDNOT,"),
        QStringLiteral("OCNCOSTPOMES = :p_OCNCOSTPOMES, OCNCOSTSVMES = :p_OCNCOSTSVMES, "
                       "COSTINTENSIV = :p_COSTINTENSIV,"),
        QStringLiteral("APP_COST = :p_APP_COST, mod_ffoms_cost = :p_FFOMS_COST, mod_tfoms_cost = "
                       ":p_TFOMS_COST,"),
        QStringLiteral("mod_kd = :p_MOD_KD, MOD_TRAIN_COST = :p_MOD_TRAIN_COST, KSG_ID=:p_ksg_id,"),
        QStringLiteral("ONECH_COST=:p_onech_cost"),
        QStringLiteral("where id = :p_id")}
        .join(QLatin1Char('\r'));
  }
  // This form also binds :UR, :KF, :comment, :KF_COM and :p_baseCost, so its caller must set those
  // too. The pieces are joined by CR, which alone separates tokens such as ":p_baseCost" and
  // "where".
  return QStringList{
      QStringLiteral("update mtl set KD = :p_KD, KDFMTL=:p_KDFMTL, OCNCOST = :p_Ocncost, DOPCOST "
                     "= :p_dopcost,"),
      QStringLiteral("COP1COST= :p_cop1cost, COP2COST= :p_cop2cost, COP3COST= :p_cop3cost, "
                     "PR_OMS = :p_OMS,"),
      QStringLiteral("KDOMS = :p_KDOMS, KDMES = :p_KDMES, KDSvMES = :p_KDSvMES, KDNOT = :p_KDNOT,"),
      QStringLiteral("OCNCOSTPOMES = :p_OCNCOSTPOMES, OCNCOSTSVMES = :p_OCNCOSTSVMES, "
                     "COSTINTENSIV = :p_COSTINTENSIV,"),
      QStringLiteral("APP_COST = :p_APP_COST, mod_ffoms_cost = :p_FFOMS_COST, mod_tfoms_cost = "
                     ":p_TFOMS_COST,"),
      QStringLiteral("mod_kd = :p_MOD_KD, MOD_TRAIN_COST = :p_MOD_TRAIN_COST, KSG_ID=:p_ksg_id,"),
      QStringLiteral("ONECH_COST=:p_onech_cost, UR_COST=:UR, KF_COST=:KF,"),
      QStringLiteral("CALC_COMMENT=:comment, CALC_KF=:KF_COM, ksg_base_cost = :p_baseCost"),
      QStringLiteral("where id = :p_id")}
      .join(QLatin1Char('\r'));
}

// Returns a reference into the single application state, not a copy.
ReceptionState& TheReceptionState() {
  return TheApplicationState().Reception;
}

}  // namespace kelmo
