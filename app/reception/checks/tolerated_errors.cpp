// The walks of the tolerated errors and of the entry errors of a pass.
#include "reception/checks/tolerated_errors.h"

#include <stdexcept>

#include "domain/common.h"
#include "firebird/fb_query.h"
#include "reception/checks/blocking_errors_section.h"
#include "reception/checks/case_sanctions.h"
#include "reception/checks/case_sheet_kinds.h"
#include "reception/checks/rule_checks.h"
#include "reception/checks/tolerated_rules.h"
#include "reception/preliminary/doubles_overlaps.h"
#include "workbook/excel_application.h"
#include "workbook/worksheet.h"

namespace kelmo {
namespace {

// Dash-rule lengths of a findings section: kRuleLength frames the head and closes the listed
// cases, and kShortRuleLength follows the total line.
constexpr int kRuleLength = 115;
constexpr int kShortRuleLength = 49;

// The bed profile's and the speciality's names of one treatment sheet.
const QStringList kSheetNamesStatement{
    QStringLiteral("select p.bed_name, sp.specname from mtl m"),
    QStringLiteral("join stacion s on s.id_ill=m.id_ill"),
    QStringLiteral("join reports r on r.repn=s.repn"),
    QStringLiteral("left join profil_bed p on p.bed_id=m.profil_bed and p.id_mp=m.pr_fed and "
                   "p.old_bed=m.profile and (r.date_beg between p.datebeg and "
                   "coalesce(p.dateend, '31.12.9999'))"),
    QStringLiteral("left join spr_speciality sp on sp.code_spec=m.prvs and (r.date_beg between "
                   "sp.datebeg and coalesce(sp.dateend, '31.12.9999'))"),
    QStringLiteral("where m.id_ill=:id_ill and m.nom_mtl=:nom_mtl"),
};

// Any pass other than Population::Local takes the out-of-region word, so the titles, the
// nothing-found lines and the all-sections line differ only by this word.
QString PopulationWord(Population pass) {
  return pass == Population::Local ? QStringLiteral("местному") : QStringLiteral("иногороднему");
}

// A count of a one-row query.
int Count(FbQuery& q) {
  // Reads the first column of the first row and closes the query, so the same query can be
  // reparameterised and reopened for the next case; no row gives 0.
  q.Open();
  const int n = q.Eof() ? 0 : q.Value(0, 0).toInt();
  q.Close();
  return n;
}

// Both queries are prepared once before the loop and only reparameterised per row. Each row whose
// case has a sheet of the checked kind gets the tolerated rules; the section's total becomes the
// pass's NonBlockingErrorsSum.
void ToleratedWalk(const ReceptionContext& ctx, Population pass, const CheckRowSpool& rows,
                   int year) {
  ReceptionState& state = ctx.State;
  ctx.BeginPhase(
      QStringLiteral("Проверка допустимых ошибок ") + PassWord(pass) + QStringLiteral("..."),
      rows.Count());
  CaseSheetKinds sheets(ctx);
  FbQuery names(ctx.Db, &ctx.Tr);
  names.setSql(kSheetNamesStatement);
  FbQuery ageMonths(ctx.Db, &ctx.Tr);
  ageMonths.setSql(QStringLiteral("select s.vozrastm from stacion s where s.id_ill=:id"));
  FindingsSection section(ctx.Act(), FindingsSectionKind::Tolerated, pass);
  // StepRecord sits in the loop's increment, so a row left by continue (no sheet of the kind, or
  // an unreadable value) still advances the progress.
  for (CheckRowSpool::Walk walk(rows); !walk.Eof(); walk.Next(), ctx.StepRecord()) {
    const CheckRow& row = walk.Row();
    const int idIll = row.Int(QStringLiteral("ID_ILL"));
    state.CurrentPatientName = TrimText(row.Text(QStringLiteral("FAMILY")));
    // A fresh context per row; the callbacks set below capture the row, idIll and the queries by
    // reference, so they are valid only during this iteration's CheckToleratedRules call.
    ToleratedContext tc;
    tc.Pass = pass;
    tc.WhoDetail = ctx.WhoDetail;
    tc.MonthIndex = ctx.MonthIndex;
    tc.Year = year;
    tc.LpuId = ctx.LpuId;
    tc.RegistrySource = state.RegistrySource;
    tc.ProfilesLicensedTwice = state.ProfilesLicensedTwice;
    tc.HasKindOneSheet = sheets.HasKindOneSheet(idIll);
    if (!sheets.HasSheetOfKind(idIll)) continue;
    tc.AgeMonths = [&] {
      ageMonths.setParam(QStringLiteral("id"), idIll);
      return Count(ageMonths);
    };
    // The overlap check gets the patient's names, birth date and stay dates, and writes its
    // message and refusal straight into the text and flag it is handed.
    tc.OverlapWithDatabase = [&](QString& text, bool& refused) {
      CheckedStay stay{idIll,
                       row.Text(QStringLiteral("FAMILY")),
                       row.Text(QStringLiteral("NAME")),
                       row.Text(QStringLiteral("FATHER")),
                       row.Value(QStringLiteral("DR")).toDateTime(),
                       row.Value(QStringLiteral("DIN_STAC")).toDateTime(),
                       row.Value(QStringLiteral("DOUT_STAC")).toDateTime()};
      CheckOverlapWithDatabase(ctx, pass, stay, text, refused);
    };
    // Both names come from one statement run on demand; each call reopens it, so a row needing
    // both names runs it twice. No matching sheet row gives an empty name.
    auto sheetName = [&](const char* column) {
      names.setParam(QStringLiteral("id_ill"), idIll);
      names.setParam(QStringLiteral("nom_mtl"), row.Int(QStringLiteral("NOMMTL")));
      names.Open();
      const QString name =
          names.Eof() ? QString() : names.FieldByName(QString::fromLatin1(column)).toString();
      names.Close();
      return name;
    };
    tc.BedName = [&] { return sheetName("BED_NAME"); };
    tc.DoctorFieldName = [&] { return sheetName("SPECNAME"); };
    // CaseId is set before the rules run because CaseError passes it with each case error.
    ToleratedFindings found;
    found.CaseId = idIll;
    try {
      CheckToleratedRules(row, tc, found);
    } catch (const ConversionError&) {
      // A value that cannot be read passes the row over.
      continue;
    }
    // Only the escort's-age rule sets StoresSanctions, and the sanctions are stored even when the
    // case is refused and therefore not listed below.
    if (found.StoresSanctions)
      StoreCaseSanctions(ctx.Db, ctx.Tr, ctx.Acts, found.SanctionsToStore,
                         ToleratedSanctionTarget(row),
                         SanctionParty{ctx.WhoDetail, ctx.Receiving, ctx.PayKind});
    // A case with any refusing finding is left out even if it also has tolerated ones; a listed
    // case carries no amount text and a default Money.
    if (!found.Refused && found.Tolerated)
      section.List(row.Text(QStringLiteral("NOMIB")), row.Text(QStringLiteral("FAMILY")), QString(),
                   Money(), found.Text);
  }
  state.Pass[pass].NonBlockingErrorsSum = section.End();
}

// The institution's treated-patient register, open for the entry-error walk
// of a reception of a DBF registry's local pass.
class RegisterWorkbook {
 public:
  // Opens only for a receiving run of the local pass outside XML-package mode, with an Excel
  // application and the institution's sreestr file found; otherwise sheet_ stays null and IsOpen
  // is false.
  explicit RegisterWorkbook(const ReceptionContext& ctx, Population pass) {
    if (pass != Population::Local || !ctx.Receiving || ctx.State.XmlPackageMode || !ctx.Excel)
      return;
    path_ = ctx.FindInstitutionWorkbook(QStringLiteral("sreestr%1.xls").arg(Number(ctx.StacType)));
    if (path_.isEmpty()) return;
    excel_ = ctx.Excel;
    sheet_ = &excel_->Open(path_.toStdString()).ActiveSheet();
  }
  // Closes every workbook of the application only when this object set excel_; errors are
  // swallowed because a destructor must not throw.
  ~RegisterWorkbook() {
    if (!excel_) return;
    try {
      excel_->CloseAll();
    } catch (const std::exception&) {
    }
  }
  RegisterWorkbook(const RegisterWorkbook&) = delete;
  RegisterWorkbook& operator=(const RegisterWorkbook&) = delete;

  bool IsOpen() const { return sheet_ != nullptr; }
  // The case's amount text and its value; a text that is no number is an
  // error naming the workbook.
  QString AmountText(const QString& nomib, const QString& family, Money& amount) const {
    // The amount is reset first, so a case not found, or found with blank amount text, leaves a
    // default Money while that text is returned as read.
    amount = Money();
    const QString text = RegisterAmountText(
        [this](int row, int column) { return QString::fromStdString(sheet_->Text(row, column)); },
        sheet_->LastRow(), nomib, family);
    if (TrimText(text).isEmpty()) return text;
    const std::optional<Money> read = SectionAmount(text);
    // The runtime_error leaves EntryErrorWalk and ends the walk; the workbook still closes through
    // the destructor.
    if (!read)
      throw std::runtime_error((QStringLiteral("Сумма случая в файле ") + path_ +
                                QStringLiteral(" не является числом: ") + text)
                                   .toStdString());
    amount = *read;
    return text;
  }

 private:
  // excel_ is set only once a register path was found; sheet_ points into the application's open
  // workbook and is never deleted here.
  QString path_;
  workbook::ExcelApplication* excel_ = nullptr;
  const workbook::Worksheet* sheet_ = nullptr;
};

// Has to run after ToleratedWalk, because the all-sections line written at its end adds the
// NonBlockingErrorsSum that walk sets.
void EntryErrorWalk(const ReceptionContext& ctx, Population pass, const CheckRowSpool& rows) {
  ctx.BeginPhase(
      QStringLiteral("Проверка допустимых ошибок ") + PassWord(pass) + QStringLiteral("..."),
      rows.Count());
  CaseSheetKinds sheets(ctx);
  const RegisterWorkbook book(ctx, pass);
  FindingsSection section(ctx.Act(), FindingsSectionKind::EntryErrors, pass);
  for (CheckRowSpool::Walk walk(rows); !walk.Eof(); walk.Next(), ctx.StepRecord()) {
    const CheckRow& row = walk.Row();
    if (!sheets.HasSheetOfKind(row.Int(QStringLiteral("ID_ILL")))) continue;
    const QString finding = EntryErrorOf(row);
    if (finding.isEmpty()) continue;
    Money amount;
    const QString amountText =
        book.IsOpen() ? book.AmountText(row.Text(QStringLiteral("NOMIB")),
                                        TrimText(row.Text(QStringLiteral("FAMILY"))), amount)
                      : QString();
    section.List(row.Text(QStringLiteral("NOMIB")), row.Text(QStringLiteral("FAMILY")), amountText,
                 amount, finding);
  }
  PassTotals& totals = ctx.State.Pass[pass];
  totals.EntryErrorsSum = section.End();
  // Written only in receiving mode; the blocking total is whatever the pass's totals already hold,
  // added to the two totals set by the walks.
  if (ctx.Receiving)
    ctx.Act().WriteLine(AllSectionsLine(
        pass, totals.BlockingErrorsSum + totals.NonBlockingErrorsSum + totals.EntryErrorsSum));
}

}  // namespace

SanctionTarget ToleratedSanctionTarget(const CheckRow& row) {
  SanctionTarget target;
  target.IdIll = row.Int(QStringLiteral("ID_ILL"));
  target.MtlOncoStatus = row.Int(QStringLiteral("MTL_ONCO_STATUS"));
  target.SmoCode = row.Text(QStringLiteral("H_SMOCOD"));
  target.Repn = row.Int(QStringLiteral("REPN"));
  target.LpuMcod = row.Int(QStringLiteral("LPU_MCOD"));
  target.DateRep = row.Date(QStringLiteral("DATE_REP"));
  target.StacTypeNumber = row.Int(QStringLiteral("P_TS"));
  target.Amount = Money();
  target.FirstStoreOfCase = false;
  return target;
}

FindingsSection::FindingsSection(ActFile& act, FindingsSectionKind kind, Population pass)
    : act_(act), kind_(kind), pass_(pass) {}

QString FindingsSection::Title(FindingsSectionKind kind, Population pass) {
  if (kind == FindingsSectionKind::Tolerated)
    return QStringLiteral(
               "Обнаружены ошибки, которые не повлияют на прием реестра пролеченных больных по ") +
           PopulationWord(pass) + QStringLiteral(" населению:");
  return QStringLiteral(
             "Обнаружены ошибки, допущенные при формировании базы пролеченных больных по ") +
         PopulationWord(pass) + QStringLiteral(" населению по программе \"Квиллон\":");
}

QString FindingsSection::NothingFound(FindingsSectionKind kind, Population pass) {
  if (kind == FindingsSectionKind::Tolerated)
    return QStringLiteral("Ошибки, которые не влияют на прием реестра пролеченных больных по ") +
           PopulationWord(pass) + QStringLiteral(" населению не обнаружены.");
  return QStringLiteral("Ошибки, допущенные при формировании базы пролеченных больных по ") +
         PopulationWord(pass) +
         QStringLiteral(" населению по программе \"Квиллон\" не обнаружены.");
}

void FindingsSection::List(const QString& nomib, const QString& family, const QString& amountText,
                           Money amount, const QString& findings) {
  // The head is written lazily on the first listed case, so an empty section produces only the
  // nothing-found line at End.
  if (!started_) {
    started_ = true;
    act_.WriteLines({Title(kind_, pass_), RuleLine(QLatin1Char('-'), kRuleLength),
                     BlockingErrorsSection::Head(), RuleLine(QLatin1Char('-'), kRuleLength)});
  }
  act_.WriteLines(
      BlockingErrorsSection::TextLines(nomib, TrimText(family), TrimText(amountText), findings));
  sum_ += amount;
}

Money FindingsSection::End() {
  // Example: a section that listed two cases ends with a rule of 115 dashes, the total line, then
  // a rule of 49 dashes.
  if (started_)
    act_.WriteLines({RuleLine(QLatin1Char('-'), kRuleLength),
                     BlockingErrorsSection::TotalLine(sum_),
                     RuleLine(QLatin1Char('-'), kShortRuleLength)});
  else
    act_.WriteLine(NothingFound(kind_, pass_));
  return sum_;
}

QString AllSectionsLine(Population pass, Money sum) {
  return QStringLiteral("Всего по некорректным данным по ") + PopulationWord(pass) +
         QStringLiteral(" населению: ") + MoneyText(sum);
}

QString RegisterAmountText(const std::function<QString(int row, int column)>& cell, int lastRow,
                           const QString& nomib, const QString& family) {
  // Rows 7 to lastRow inclusive; a trimmed caption containing ИТОГО in any letter case ends the
  // search with an empty result, even if a matching row follows.
  for (int r = 7; r <= lastRow; ++r) {
    QString caption;
    try {
      caption = cell(r, 3);
    } catch (const std::exception&) {
      // An unreadable caption counts as no total.
    }
    if (TrimText(caption).toUpper().contains(QStringLiteral("ИТОГО"))) return QString();
    // Only the caption read is guarded; an exception from reading the number or amount cell
    // propagates to the caller.
    const QString number = TrimText(cell(r, 2));
    // The trimmed number must equal nomib exactly, while the untrimmed caption need only contain
    // the trimmed family somewhere in it.
    if (number.isEmpty() || number != nomib || !caption.contains(TrimText(family))) continue;
    const QString amount = cell(r, 14);
    // A matching row whose amount cell is empty does not end the search, so a later matching row
    // may still supply the amount.
    if (!amount.isEmpty()) return amount;
  }
  return QString();
}

void RunToleratedErrors(const ReceptionContext& ctx, Population pass,
                        const CheckRowSpool* checkRows) {
  // The four-report limit is checked first, so an oversized pass fails before the check procedure
  // runs.
  const QList<int> reports = PassReports(ThePackageLists(), pass);
  if (reports.size() > 4)
    throw std::runtime_error(
        QStringLiteral("Проверка ошибок принимает не более четырёх отчётов прохода, а их %1.")
            .arg(reports.size())
            .toStdString());
  bool yearOk = false;
  // A year that is not a number throws ConversionError out of the whole run, unlike the per-row
  // conversion errors the tolerated walk catches; the year gates the escort's-age rule from 2017.
  const int year = ctx.YearText.trimmed().toInt(&yearOk);
  if (!yearOk) throw ConversionError(QStringLiteral("'%1' не является годом").arg(ctx.YearText));
  // When no spool is given, the procedure runs here and own keeps its spool alive until both walks
  // have finished.
  std::unique_ptr<CheckRowSpool> own;
  if (!checkRows) {
    own = OpenCheckProcedure(ctx, reports);
    checkRows = own.get();
  }
  // Tolerated first, because the entry walk's all-sections line reads the NonBlockingErrorsSum set
  // here.
  ToleratedWalk(ctx, pass, *checkRows, year);
  EntryErrorWalk(ctx, pass, *checkRows);
}

}  // namespace kelmo
