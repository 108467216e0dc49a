// Package identification for the fund and the insurers forming: the reports
// come from the registry database.
#include "package_identification.h"

#include <QDir>

#include "data_file_dialog.h"
#include "domain/common.h"
#include "domain/package_lists.h"
#include "domain/run_state.h"
#include "package_identification_parts.h"

namespace kelmo {

using namespace package_identification;

// Builds the single sender and its addressees from the rows of the forming query instead of from
// files. Returns true (refused) when the query finds no rows. It sets the run's payment kind from
// the main window's list first.
bool PackageIdentification::DatabaseBranch(const IdentificationInput& input, bool& XmlPackageMode) {
  PackageLists& lists = ThePackageLists();
  const PayKind payKind = input.PayListKind;
  TheRunState().PayKind = payKind;
  const QChar letter = payKind == PayKind::Vmp ? u'T' : u'H';
  for (int t = 1; t <= 4; ++t) SetBox(dialog_.InPatientTypeBox(t), false);

  // The fund forms the out-of-region reports (as party number 3), an insurer
  // its own insured's.
  const HomeRegion& region = TheHomeRegion();
  // The fund is the default: its exchange code, party number 3 and the out-of-region population.
  // An insurer entry replaces all four with its own code, its own number, its own name and the
  // local population.
  int smoCode = region.FundExchangeCode, number = 3;
  Population population = Population::OutOfRegion;
  QString name = QString::fromUtf8(region.FundSenderName);
  if (const Insurer* insurer = input.WhoDetail.InsurerEntry()) {
    smoCode = insurer->ExchangeCode;
    number = insurer->Number;
    name = QString::fromUtf8(insurer->SenderName);
    population = Population::Local;
  }
  const int inog = population == Population::OutOfRegion ? 1 : 0;
  lists.AddresseeSmoCode = smoCode;
  // The sender is appended before the query, so SenderList holds one empty sender even when the
  // query finds nothing.
  lists.SenderList.append(rSender());

  FormingReportQuery query;
  query.Lpu = input.CurrentLpu;
  query.Oplat = Code(payKind);
  query.MonthStart = QDate(input.Year, input.Month, 1);
  query.SmoCode = smoCode;
  query.Inog = inog;
  const QList<FormingReportRow> rows = database_.FormingReports(query);
  if (rows.isEmpty()) {
    ShowRefusal(QStringLiteral(
        "Не найдены данные для выгрузки.\rВнимательно проверьте указанные параметры."));
    return true;
  }
  rSender& sender = lists.SenderList.first();
  sender.Number = rows.first().Mcod;
  sender.Name = TrimText(rows.first().Name);
  // The sender comes from the first row; Mcod 1234, for example, gives the code "M1234".
  sender.Code = u'M' + QString::number(rows.first().Mcod);
  sender.Kind = PartyKind::Institution;
  sender.LpuId = input.CurrentLpu;

  QList<rRepn>& reports = lists.ReportLists[population];
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const FormingReportRow& row = rows[i];
    // For a fund with smoCode 50, Mcod 1234, month 3 and Num 2, the body is "T50M1234_" followed
    // by the year digits and "032". An insurer starts the body with 'S'. The package name prefixes
    // 'T' for VMP and 'H' otherwise.
    const QString body = QString(input.WhoDetail.IsFund() ? u'T' : u'S') +
                         QString::number(smoCode) + u'M' + QString::number(row.Mcod) + u'_' +
                         YearDigits(input.Year) + TwoDigits(input.Month) + QString::number(row.Num);
    const QString packageName = letter + body;
    // A new report starts only when Repn differs from the previous row's, so the rows must come
    // grouped by Repn. Each SMO entry goes into the last report.
    if (i == 0 || row.Repn != rows[i - 1].Repn) {
      rRepn report;
      report.Repn = row.Repn;
      report.TipStac = static_cast<std::uint8_t>(row.TipStac);
      reports.append(report);
    }
    rSMOf smo;
    smo.SmoCode = smoCode;
    smo.Num = row.Num;
    smo.DSchet = row.DSchet;
    smo.NSchet = TrimText(row.NSchet);
    smo.Code = row.Code;
    reports.last().Smos.append(smo);
    if (row.TipStac >= 1 && row.TipStac <= 4) SetBox(dialog_.InPatientTypeBox(row.TipStac), true);

    // Looks for an addressee that already holds a package of this name. Rows sharing Mcod and Num
    // therefore share one package.
    qsizetype at = -1;
    for (qsizetype j = 0; j < sender.Adresats.size() && at < 0; ++j) {
      for (const rFile& f : sender.Adresats[j].Files) {
        if (f.HName == packageName) at = j;
      }
    }
    // Each addressee made here holds exactly one package, which is why Files.first() below is that
    // package.
    if (at < 0) {
      rAdresat adresat;
      adresat.Kind = population == Population::OutOfRegion ? PartyKind::Fund : PartyKind::Insurer;
      adresat.Number = number;
      adresat.Name = name;
      rFile file;
      file.SourceName = packageName + QStringLiteral(".xml");
      file.LName = u'L' + body;
      file.HName = packageName;
      file.DSchet = row.DSchet;
      file.NSchet = TrimText(row.NSchet);
      file.Code = row.Code;
      adresat.Files.append(file);
      sender.Adresats.append(adresat);
      at = sender.Adresats.size() - 1;
    }
    // A package carries the cases of every report under its name: it needs
    // its oncology pair when any of them has an oncology case, whichever
    // report comes first.
    if (row.NeedOncoFile) {
      rFile& file = sender.Adresats[at].Files.first();
      file.LcName = QStringLiteral("LC") + body;
      file.CName = u'C' + body;
    }
    // StacTypes holds types 1 to 4 at indexes 0 to 3; a type outside that range marks nothing.
    if (row.TipStac >= 1 && row.TipStac <= 4) sender.Adresats[at].StacTypes[row.TipStac - 1] = true;
  }
  ShowPackageParties();
  const std::pair<QRadioButton*, PayKind> buttons[] = {
      {dialog_.RadioButton1, PayKind::Oms},
      {dialog_.RadioButton3, PayKind::Vmp},
      {dialog_.RadioButton2, PayKind::Rehabilitation}};
  // Only the button of the chosen payment kind is enabled and checked; the other two are disabled
  // and unchecked.
  for (const auto& [button, kind] : buttons) {
    button->setEnabled(kind == payKind);
    if (kind == payKind) {
      button->setChecked(true);
    } else {
      UncheckRadio(button);
    }
  }
  // Not refused, and in XML mode, so IdentifyPackages goes on to the data-file dialog in mode 0.
  XmlPackageMode = true;
  return false;
}

}  // namespace kelmo
