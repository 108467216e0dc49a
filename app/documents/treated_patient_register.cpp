// The treated-patient register of a document set (see
// treated_patient_register.h).
#include "treated_patient_register.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <charconv>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "document_header.h"
#include "domain/common.h"
#include "domain/money.h"
#include "domain/run_user.h"
#include "domain/run_user_relay.h"
#include "excel_range.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "firebird/fb_statement.h"
#include "treated_patient_blocks.h"
#include "workbook/cell_address.h"

namespace kelmo {

namespace {

using namespace treated_patient;

const QString kPhaseCaption = QStringLiteral("Формирование реестра пролеченных больных...");

const QString kReportCondition = QStringLiteral(
    "where ((s.REPN = :repn1) or (s.REPN = :repn2) or (s.REPN = :repn3) or (s.REPN = :repn4))");

const QString kNameOrder = QStringLiteral(" order by s.FAMILY, s.NAME, s.FATHER, s.ID_ILL");

// The condition on MCOD of the flat layout leaves out the cases that carry
// none.
const QString kMcodCondition = QStringLiteral(" and ((s.MCOD=:mcod)or(s.MCOD<>:mcod))");
const QString kFlatCases = CaseSheets(kReportCondition + kMcodCondition, kNameOrder);
const QString kFlatCaseCount =
    QStringLiteral("select count(*) from stacion s ") + kReportCondition + kMcodCondition;

// The insurers of a report: all of an out-of-region report's, the one of
// an insurer's register.
const QString kInsurersSelect = QStringLiteral(
    "select distinct s.POLIS, c.COMP_NAME from stacion s left JOIN company c on "
    "(c.COMP_CODE=s.POLIS) left join mtl m on m.id_ill=s.id_ill ");
const QString kInsurersOrder = QStringLiteral(" and (m.oplat=:oplat) order by s.POLIS");
const QString kInsurers = kInsurersSelect + kReportCondition + kInsurersOrder;
const QString kOwnInsurer =
    kInsurersSelect + kReportCondition + QStringLiteral(" and (s.POLIS=:own)") + kInsurersOrder;

// The cases of one insurer; a case without a policy code is listed under
// the insurer row that has none, not lost.
const QString kPolisCondition = QStringLiteral(" and (s.POLIS is not distinct from :polis)");
const QString kInsurerCases = CaseSheets(kReportCondition + kPolisCondition, kNameOrder);
// The cases of an insurer's register, which leaves out those without MCOD
// as the flat layout does.
const QString kOwnCases =
    CaseSheets(kReportCondition + kPolisCondition + kMcodCondition, kNameOrder);
const QString kOwnCaseCount = QStringLiteral("select count(*) from stacion s ") + kReportCondition +
                              kPolisCondition + kMcodCondition;

// The same of one report (the out-of-region and insurer layouts write a
// report at a time): the engine reads the insurer's cases alone from the
// index of reports, policy codes and names, in the order of names, rather
// than walking the names of every case of the database once for each
// insurer. Given the plan, as the engine would rather sort the report's
// cases: within one report and policy code the index keeps the order of
// the index of names.
const QString kOneReportCondition = QStringLiteral("where (s.REPN = :repn1)") + kPolisCondition;
const QString kInsurerNameOrder = QStringLiteral(
    " plan (s order IX_STACION_REPN_POLIS_NAME) order by s.REPN, s.POLIS, s.FAMILY, s.NAME, "
    "s.FATHER, s.ID_ILL");
const QString kInsurerCasesOfReport = CaseSheets(kOneReportCondition, kInsurerNameOrder);
const QString kOwnCasesOfReport =
    CaseSheets(kOneReportCondition + kMcodCondition, kInsurerNameOrder);
const QString kOwnCaseCountOfReport =
    QStringLiteral("select count(*) from stacion s ") + kOneReportCondition + kMcodCondition +
    QStringLiteral(" plan (s index (IX_STACION_REPN_POLIS_NAME))");
// The report numbers of such a register are its report's and three times
// 0, which the statements of the reports also take: cases of a report 0.
const QString kCasesOfReportZero =
    QStringLiteral("select first 1 1 from stacion s where s.REPN = 0");

// The children's line; its payment kind is the compulsory insurance's
// whatever the run's.
const QString kChildren = QStringLiteral(
    "select sum(iif(s.dopfond=1,m.ocncost,0)) cost_ncz, sum(m.kd) kd,sum(m.kdoms) "
    "kdoms,sum(m.kdmes) kdmes,sum(m.kdsvmes) kdsvmes, sum(m.kdnot) kdnot,sum(m.ocncost) "
    "ocncost,sum(m.ocncostpomes) ocncostpomes, sum(m.ocncostsvmes) "
    "ocncostsvmes,sum(m.mod_ffoms_cost+m.mod_tfoms_cost) modern, sum(m.mod_ffoms_cost) "
    "ffoms,sum(m.mod_tfoms_cost) tfoms from mtl m join stacion s on s.id_ill=m.id_ill where "
    "((m.repn=:repn1) or (m.repn=:repn2) or (m.repn=:repn3) or (m.repn=:repn4)) and m.oplat=1 "
    "and s.vozrast<18");
// The sheets the children's line reads from, whatever the patient's age:
// when the walk of a register of the compulsory insurance met every one of
// them, the walk's own sums of the children's sheets are the statement's.
const QString kChildrenSheets = QStringLiteral(
    "select count(*) from mtl m where ((m.repn=:repn1) or (m.repn=:repn2) or (m.repn=:repn3) or "
    "(m.repn=:repn4)) and m.oplat=1");

class RegisterWriter {
 public:
  RegisterWriter(const RegisterInputs& in, RegisterVariant variant,
                 workbook::ExcelApplication& excel)
      : in_(in), variant_(variant), excel_(excel), names_(in.Db, in.Tr) {}

  workbook::Worksheet& Sheet() { return excel_.ActiveSheet(); }
  workbook::ExcelApplication& Excel() { return excel_; }
  int Row() const { return row_; }
  void SetRow(int row) { row_ = row; }
  // A fresh block lies at the current row (the template's, or a copy).
  void BlockReady() { blockReady_ = true; }
  const Sums& Total() const { return total_; }

  void Put(int row, int column, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Sheet().SetText(row, column, std::string_view(utf8.constData(), utf8.size()));
  }
  void PutMoney(int row, int column, Money value) {
    text_.clear();
    AppendMoneyText(text_, value);
    Sheet().SetText(row, column, text_);
  }
  // An amount that is not above zero leaves its cell empty.
  void PutPositive(int row, int column, Money value) {
    if (value > Money()) PutMoney(row, column, value);
  }
  void PutCount(int row, int column, qint64 count) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    Sheet().SetText(row, column, std::string_view(digits, static_cast<size_t>(end - digits)));
  }

  // Walks a case statement whose parameters are set, writing each case;
  // `group` also receives the sums; each case is a step of the phase when
  // `steps`.
  void WriteCases(FbStatement& cases, const std::array<int, 4>& repn, Sums* group, bool steps) {
    ForEachCase(cases, names_, LayoutOf(variant_), repn, children_,
                [&](const MadeCases& made, const MadeCase& c) {
                  WriteCase(made, c, group);
                  if (steps) in_.User.StepRecord();
                });
  }

  // The register's total rows from `first` (the flat layout's and the
  // insurer's R + 1, the out-of-region layout's R - 2): three, and the line
  // for children except in an insurer's register.
  void WriteTotals(int first, const QString& caption, const std::array<int, 4>& repn) {
    const int r = first;
    Put(r, C, caption);
    for (int i = 0; i < 5; ++i) PutCount(r, G + i, total_.Days[i]);
    PutMoney(r, N, total_.Full);
    Put(r + 1, C, QStringLiteral("в т.ч. по основн."));
    PutMoney(r + 1, N, total_.Ocn);
    PutMoney(r + 1, O, total_.PoMes);
    PutMoney(r + 1, P, total_.SvMes);
    PutMoney(r + 1, Q, total_.Modern);
    PutMoney(r + 1, R, total_.Ffoms);
    PutPositive(r + 1, S, total_.Ncz);
    Put(r + 2, C,
        variant_ == RegisterVariant::OutOfRegion ? QStringLiteral("в т.ч. по сопутств.")
                                                 : QStringLiteral(" в т.ч. по сопутств."));
    PutMoney(r + 2, N, total_.Dop);
    if (variant_ != RegisterVariant::Insurer) WriteChildren(r + 3, repn);
  }

 private:
  // Writes one case's blocks (one a sheet) and its total rows.
  void WriteCase(const MadeCases& made, const MadeCase& c, Sums* group) {
    workbook::Worksheet& sheet = Sheet();
    Sums caseSums;
    for (quint32 index = 0; index < c.SheetCount; ++index) {
      if (index > 0) row_ += 6;
      if (!blockReady_) CopyRangeToCell(excel_, QStringLiteral("A8:S13"), row_, A);
      blockReady_ = false;
      const MadeSheet& block = made.Sheets[c.FirstSheet + index];
      for (size_t k = 0; k < kBlockCells.size(); ++k)
        sheet.SetText(row_ + kBlockCells[k].Row, kBlockCells[k].Column, made.At(block.Texts[k]));
      block.Values.AddTo(caseSums);
      block.Values.AddTo(total_);
      if (group) block.Values.AddTo(*group);
    }
    const bool caseTotal = c.SheetCount > 1;
    if (caseTotal) WriteCaseTotal(made.At(c.Name), caseSums);
    row_ += caseTotal ? 9 : 6;
    // The rows above are final (the out-of-region layout still writes its
    // insurer's name four rows up) and leave memory, so that a register of
    // any size is held in bounded memory. The template's rows down to its
    // case block, which every case copies, stay.
    constexpr int kTemplateRows = 13, kRowsStillWritten = 8;
    if (row_ - kRowsStillWritten > kTemplateRows)
      sheet.WriteOutRows(kTemplateRows + 1, row_ - kRowsStillWritten);
  }

  void WriteCaseTotal(std::string_view name, const Sums& s) {
    const int r = row_;
    workbook::Worksheet& sheet = Sheet();
    Put(r + 6, B, QStringLiteral("ИТОГО"));
    sheet.SetText(r + 6, C, name);
    for (int i = 0; i < 5; ++i) sheet.SetNumber(r + 6, G + i, static_cast<double>(s.Days[i]));
    PutMoney(r + 6, N, s.Full);
    Put(r + 7, C, QStringLiteral("в т.ч. по основн."));
    PutMoney(r + 7, N, s.Ocn);
    PutMoney(r + 7, O, s.PoMes);
    PutMoney(r + 7, P, s.SvMes);
    PutPositive(r + 7, S, s.Ncz);
    Put(r + 8, C, QStringLiteral("в т.ч. по сопутств."));
    PutMoney(r + 8, N, s.Dop);
    workbook::FontChange font;
    font.size = 8;
    font.italic = true;
    sheet.SetFont(workbook::MakeRange(r + 6, A, r + 8, S), font);
    GridCells(excel_, r + 6, A, r + 8, S);
  }

  // The children's sums: the walks' own when they met every sheet the
  // statement reads (a register of the compulsory insurance whose walks
  // took in every sheet of its reports), else the statement's.
  ChildrenSums Children(const std::array<int, 4>& repn) {
    if (in_.PayKind == PayKind::Oms) {
      FbQuery sheets(in_.Db, &in_.Tr);
      sheets.setSql(kChildrenSheets);
      for (size_t k = 0; k < repn.size(); ++k)
        sheets.setParam(QStringLiteral("repn%1").arg(k + 1), repn[k]);
      sheets.Open();
      if (sheets.Value(0, 0).toLongLong() == children_.SheetsOfReports) return children_;
    }
    FbQuery children(in_.Db, &in_.Tr);
    children.setSql(kChildren);
    for (size_t k = 0; k < repn.size(); ++k)
      children.setParam(QStringLiteral("repn%1").arg(k + 1), repn[k]);
    children.Open();
    auto money = [&children](const char* name) {
      return Money::OfField(children.FieldByName(QString::fromLatin1(name)));
    };
    ChildrenSums sums;
    static const char* const kDays[] = {"KD", "KDOMS", "KDMES", "KDSVMES", "KDNOT"};
    for (int i = 0; i < 5; ++i)
      sums.Days[i] = children.FieldByName(QString::fromLatin1(kDays[i])).toLongLong();
    sums.CostNcz = money("COST_NCZ");
    sums.OcnCost = money("OCNCOST");
    sums.PoMes = money("OCNCOSTPOMES");
    sums.SvMes = money("OCNCOSTSVMES");
    sums.Modern = money("MODERN");
    sums.Ffoms = money("FFOMS");
    sums.Tfoms = money("TFOMS");
    return sums;
  }

  void WriteChildren(int r, const std::array<int, 4>& repn) {
    const ChildrenSums sums = Children(repn);
    const bool outOfRegion = variant_ == RegisterVariant::OutOfRegion;
    Put(r, C, QStringLiteral(" в т.ч. по детям"));
    for (int i = 0; i < 5; ++i)
      if (sums.Days[i] > 0) PutCount(r, G + i, sums.Days[i]);
    const Money ncz = sums.CostNcz;
    const Money ocn = sums.OcnCost - ncz;
    const Money poMes = sums.PoMes - ncz;
    if (outOfRegion)
      Put(r, N, MoneyStr(ocn));
    else if (ocn > Money())
      PutMoney(r, N, ocn);
    if (poMes > Money()) Put(r, O, outOfRegion ? MoneyStr(poMes) : MoneyText(poMes));
    PutPositive(r, P, sums.SvMes);
    PutPositive(r, Q, sums.Modern);
    PutPositive(r, R, sums.Ffoms);
    PutPositive(r, S, ncz > Money() ? ncz : sums.Tfoms);
  }

  const RegisterInputs& in_;
  RegisterVariant variant_;
  workbook::ExcelApplication& excel_;
  const ReferenceNames names_;
  int row_ = 8;
  bool blockReady_ = true;
  Sums total_;
  ChildrenSums children_;  // the walks' children's sums
  std::string text_;       // the text of the cell being written
};

std::unique_ptr<DocumentWorkbook> OpenTemplate(workbook::ExcelApplication& excel,
                                               const QString& templ, const RegisterInputs& in,
                                               const QString& careKind, RegisterVariant variant) {
  auto book = OpenRegisterTemplate(excel, templ, 13, S, QStringLiteral("блока A8:S13"));
  if (variant == RegisterVariant::OutOfRegion || variant == RegisterVariant::Insurer)
    excel.SetVisible(false);
  book->Text(1, A, RegisterPeriodTitle(QStringLiteral("Реестр пролеченных больных"), in));
  book->Text(3, A, RegisterHeading(in, careKind, variant));
  return book;
}

// Saves the register when its full cost (an insurer's: its main cost) is
// above zero.
bool SaveRegister(DocumentWorkbook& book, Money total, const QString& name) {
  if (!(total > Money())) return false;
  QDir().mkpath(QFileInfo(name).path());
  book.Save(name);
  return true;
}

// A flat register filled, not yet saved: its workbook (in the session of
// its inputs), the full cost that decides whether it is saved, and its name.
struct MadeRegister {
  std::unique_ptr<DocumentWorkbook> Book;
  Money Total;
  QString Name;
};

MadeRegister MakeFlat(const RegisterInputs& in, RegisterVariant variant, const QString& templ) {
  workbook::ExcelApplication& excel = in.Excel;
  MadeRegister made;
  made.Book = OpenTemplate(excel, templ, in, RegisterCareKind(in), variant);
  const std::array<int, 4> repn = RegisterReportNumbers(in.Reports);
  FbQuery count(in.Db, &in.Tr);
  count.setSql(kFlatCaseCount);
  FbStatement cases(in.Db, &in.Tr);
  cases.Prepare(kFlatCases);
  for (size_t k = 0; k < repn.size(); ++k) {
    count.setParam(QStringLiteral("repn%1").arg(k + 1), repn[k]);
    cases.Set(QStringLiteral("repn%1").arg(k + 1), repn[k]);
  }
  count.setParam(QStringLiteral("mcod"), in.LpuMcod);
  cases.Set(QStringLiteral("mcod"), in.LpuMcod);
  cases.Set(QStringLiteral("oplat"), Code(in.PayKind));
  count.Open();
  in.User.BeginPhase(kPhaseCaption, count.Value(0, 0).toInt());
  RegisterWriter writer(in, variant, excel);
  writer.WriteCases(cases, repn, nullptr, true);
  const int r = writer.Row();
  writer.WriteTotals(r + 1, QStringLiteral("Итого:"), repn);
  OutlineRange(excel, QStringLiteral("A%1").arg(r + 1), QStringLiteral("S%1").arg(r + 4));
  writer.Put(r + 6, B, in.ReportFooter);
  writer.Sheet().Select({8, A});
  const QString n = QString::number(Number(in.Stac));
  made.Name = RegisterFileName(in, variant, QStringLiteral("Sreestr"), QString(),
                               QStringLiteral("Sreestr") + n + QStringLiteral(".xlsx"));
  made.Total = writer.Total().Full;
  return made;
}

QStringList SaveFlat(MadeRegister& made) {
  QStringList saved;
  if (SaveRegister(*made.Book, made.Total, made.Name)) saved << made.Name;
  made.Book.reset();
  return saved;
}

// The flat register's earlier file, which goes before the register is
// written whether or not it is saved again.
QString FlatRegisterFile(const RegisterInputs& in) {
  return RegistryFolderFile(
      in, QStringLiteral("Sreestr") + QString::number(Number(in.Stac)) + QStringLiteral(".xlsx"));
}

// Whether the statements of one report read the cases the statements of
// the report numbers `repn` (a report's and three times 0) read: unless
// cases of a report 0 are there too.
bool OneReport(const RegisterInputs& in, const std::array<int, 4>& repn) {
  if (repn[0] == 0) return true;
  FbQuery zero(in.Db, &in.Tr);
  zero.setSql(kCasesOfReportZero);
  zero.Open();
  return zero.Eof();
}

QString OutOfRegionCareKind(int tipStac) {
  switch (tipStac) {
    case 2:
      return QStringLiteral("дневной стационар при поликлинике");
    case 3:
      return QStringLiteral("дневной стационар на дому");
    case 4:
      return QStringLiteral("дневной стационар при стационаре");
    default:
      return QStringLiteral("Круглосуточный стационар");
  }
}

// One out-of-region report's workbook, in a session of its own.
QString WriteOutOfRegionReport(const RegisterInputs& in, const QString& templ, const rRepn& report,
                               const QStringList& savedSoFar) {
  workbook::ExcelApplication excel;
  auto book = OpenTemplate(excel, templ, in, OutOfRegionCareKind(report.TipStac),
                           RegisterVariant::OutOfRegion);
  const std::array<int, 4> repn = {report.Repn, 0, 0, 0};
  FbQuery insurers(in.Db, &in.Tr);
  insurers.setSql(kInsurers);
  for (size_t k = 0; k < repn.size(); ++k)
    insurers.setParam(QStringLiteral("repn%1").arg(k + 1), repn[k]);
  insurers.setParam(QStringLiteral("oplat"), Code(in.PayKind));
  insurers.Open();
  in.User.BeginPhase(kPhaseCaption, insurers.RecordCount());
  FbStatement cases(in.Db, &in.Tr);
  cases.Prepare(OneReport(in, repn) ? kInsurerCasesOfReport : kInsurerCases);
  for (size_t k = 0; k < repn.size(); ++k) cases.Set(QStringLiteral("repn%1").arg(k + 1), repn[k]);
  cases.Set(QStringLiteral("oplat"), Code(in.PayKind));
  RegisterWriter writer(in, RegisterVariant::OutOfRegion, excel);
  for (insurers.First(); !insurers.Eof(); insurers.Next()) {
    workbook::Worksheet& sheet = writer.Sheet();
    const int nameRow = writer.Row() - 4;
    writer.Put(nameRow, B, TrimText(insurers.FieldByName(QStringLiteral("COMP_NAME")).toString()));
    workbook::FontChange font;
    font.bold = true;
    font.size = 8;
    font.italic = true;
    sheet.SetFont(workbook::MakeRange(nameRow, B, nameRow, B), font);
    const QVariant polis = insurers.FieldByName(QStringLiteral("POLIS"));
    cases.Set(QStringLiteral("polis"), polis.isNull() ? QVariant() : polis);
    Sums group;
    writer.WriteCases(cases, repn, &group, false);
    const int r = writer.Row();
    writer.Put(r + 1, C, QStringLiteral("Итого по страх. компании"));
    for (int i = 0; i < 5; ++i) writer.PutCount(r + 1, G + i, group.Days[i]);
    writer.PutMoney(r + 1, N, group.Full);
    writer.Put(r + 2, C, QStringLiteral("в т.ч. по основн."));
    writer.PutMoney(r + 2, N, group.Ocn);
    writer.PutMoney(r + 2, O, group.PoMes);
    writer.PutMoney(r + 2, P, group.SvMes);
    writer.PutMoney(r + 2, Q, group.Modern);
    writer.PutMoney(r + 2, R, group.Ffoms);
    writer.PutPositive(r + 2, S, group.Ncz);
    writer.Put(r + 3, C, QStringLiteral("в т.ч. по сопутств."));
    writer.PutMoney(r + 3, N, group.Dop);
    workbook::FontChange italic;
    italic.italic = true;
    sheet.SetFont(workbook::MakeRange(r + 1, A, r + 3, S), italic);
    OutlineRange(excel, QStringLiteral("A%1").arg(r + 1), QStringLiteral("S%1").arg(r + 3));
    writer.SetRow(r + 5);
    if (insurers.RecNo() < insurers.RecordCount() - 1) {
      CopyRangeToCell(excel, QStringLiteral("A5:S13"), writer.Row(), A);
      writer.BlockReady();
    }
    writer.SetRow(writer.Row() + 3);
    in.User.StepRecord();
  }
  const int r = writer.Row();
  writer.Put(r - 3, B, QStringLiteral("По всем страховым организациям"));
  workbook::FontChange bold;
  bold.bold = true;
  writer.Sheet().SetFont(workbook::MakeRange(r - 3, B, r - 3, B), bold);
  writer.WriteTotals(r - 2, QStringLiteral("Итого"), repn);
  OutlineRange(excel, QStringLiteral("A%1").arg(r - 2), QStringLiteral("S%1").arg(r + 1));
  writer.Put(r + 3, B, in.ReportFooter);
  writer.Sheet().Select({8, A});
  // Two reports of one in-patient type keep a workbook each.
  const QString stem = QStringLiteral("Sreestri") + QString::number(report.TipStac);
  QString name = RegisterFileName(in, RegisterVariant::OutOfRegion, stem, QString(), QString());
  if (savedSoFar.contains(name))
    name = RegisterFileName(in, RegisterVariant::OutOfRegion, stem,
                            QStringLiteral("_%1").arg(report.Repn), QString());
  const bool saved = SaveRegister(*book, writer.Total().Full, name);
  book.reset();
  excel.SetDisplayAlerts(false);
  excel.Quit();
  return saved ? name : QString();
}

// The insurer's register of one report: its insurer's row and cases.
void WriteInsurerReport(const RegisterInputs& in, const rRepn& report, DocumentWorkbook& book,
                        RegisterWriter& writer) {
  const std::array<int, 4> repn = {report.Repn, 0, 0, 0};
  const bool ownOnly = !in.Insurer.Code.isEmpty();
  FbQuery insurers(in.Db, &in.Tr);
  insurers.setSql(ownOnly ? kOwnInsurer : kInsurers);
  FbQuery count(in.Db, &in.Tr);
  const bool oneReport = OneReport(in, repn);
  count.setSql(oneReport ? kOwnCaseCountOfReport : kOwnCaseCount);
  FbStatement cases(in.Db, &in.Tr);
  cases.Prepare(oneReport ? kOwnCasesOfReport : kOwnCases);
  for (size_t k = 0; k < repn.size(); ++k) {
    const QString name = QStringLiteral("repn%1").arg(k + 1);
    insurers.setParam(name, repn[k]);
    count.setParam(name, repn[k]);
    cases.Set(name, repn[k]);
  }
  insurers.setParam(QStringLiteral("oplat"), Code(in.PayKind));
  if (ownOnly) insurers.setParam(QStringLiteral("own"), in.Insurer.Code);
  count.setParam(QStringLiteral("mcod"), in.LpuMcod);
  cases.Set(QStringLiteral("mcod"), in.LpuMcod);
  cases.Set(QStringLiteral("oplat"), Code(in.PayKind));
  insurers.Open();
  for (insurers.First(); !insurers.Eof(); insurers.Next()) {
    book.Text(4, A, TrimText(insurers.FieldByName(QStringLiteral("COMP_NAME")).toString()));
    workbook::FontChange bold;
    bold.bold = true;
    writer.Sheet().SetFont(workbook::MakeRange(4, A, 4, A), bold);
    const QVariant polis = insurers.FieldByName(QStringLiteral("POLIS"));
    count.setParam(QStringLiteral("polis"), polis);
    cases.Set(QStringLiteral("polis"), polis);
    count.Open();
    in.User.BeginPhase(kPhaseCaption, count.Value(0, 0).toInt());
    count.Close();
    writer.WriteCases(cases, repn, nullptr, true);
  }
  const int r = writer.Row();
  writer.WriteTotals(r + 1, QStringLiteral("Итого:"), repn);
  GridCells(writer.Excel(), r + 1, A, r + 3, S);
  writer.Put(r + 5, B, in.ReportFooter);
  writer.Sheet().Select({7, A});
}

// An insurer's registers: one workbook a report, each saved when its main
// cost is above zero; a second report of the same in-patient type adds
// "_<report number>" to its name.
QStringList WriteInsurerRegisters(const RegisterInputs& in) {
  QStringList saved;
  const QString templ =
      RegisterTemplate(in, RegisterVariant::Insurer, QStringLiteral("sreestr.xlsx"));
  const QString n = QString::number(Number(in.Stac));
  auto nameOf = [&in, &n](const rRepn& report, const QString& suffix) {
    return RegisterFileName(in, RegisterVariant::Insurer,
                            QStringLiteral("Sreestr") + QString::number(report.TipStac), suffix,
                            QStringLiteral("Sreestr") + n + suffix + QStringLiteral(".xlsx"));
  };
  // A report without cases of the insurer leaves no file of an earlier run.
  for (const rRepn& report : in.Reports) {
    RemoveOldOutput(nameOf(report, QString()));
    RemoveOldOutput(nameOf(report, QStringLiteral("_%1").arg(report.Repn)));
  }
  if (templ.isEmpty()) return saved;
  for (const rRepn& report : in.Reports) {
    workbook::ExcelApplication& excel = in.Excel;
    const auto book =
        OpenTemplate(excel, templ, in, RegisterCareKindOf(StacTypeOfNumber(report.TipStac)),
                     RegisterVariant::Insurer);
    RegisterWriter writer(in, RegisterVariant::Insurer, excel);
    WriteInsurerReport(in, report, *book, writer);
    QString name = nameOf(report, QString());
    if (saved.contains(name)) name = nameOf(report, QStringLiteral("_%1").arg(report.Repn));
    if (SaveRegister(*book, writer.Total().Ocn, name)) saved << name;
  }
  return saved;
}

}  // namespace

QStringList WriteTreatedPatientRegister(const RegisterInputs& in, RegisterVariant variant) {
  in.User.BeginPhase(kPhaseCaption, 0);
  QStringList saved;
  if (in.TemplateFolder.isEmpty()) return saved;
  if (variant == RegisterVariant::Insurer) return WriteInsurerRegisters(in);
  const bool outOfRegion = variant == RegisterVariant::OutOfRegion;
  const QString n = QString::number(Number(in.Stac));
  if (!outOfRegion) {
    RemoveOldOutput(FlatRegisterFile(in));
    MadeRegister made =
        MakeFlat(in, variant, RegisterTemplate(in, variant, QStringLiteral("sreestr.xlsx")));
    return SaveFlat(made);
  }
  if (in.PackageFiles) in.PackageFiles->clear();
  RemoveOldOutput(RegistryFolderFile(in, QStringLiteral("Sreestri") + n + QStringLiteral(".xlsx")));
  const QString templ = RegisterTemplate(in, variant, QStringLiteral("sreestr.xlsx"));
  if (templ.isEmpty()) return saved;
  for (const rRepn& report : in.Reports) {
    const QString name = WriteOutOfRegionReport(in, templ, report, saved);
    if (name.isEmpty()) continue;
    saved << name;
    if (in.PackageFiles) in.PackageFiles->append(name);
  }
  return saved;
}

QStringList WriteTreatedPatientRegister(DocumentRun& run, DocumentSet set) {
  return WriteTreatedPatientRegister(RegisterInputsOf(run, set), RegisterVariantOf(set));
}

// What the thread of a register made ahead works with: a connection to the
// run's database of its own, its transaction, the user its calls wait for,
// its spreadsheet session; the register's inputs in that session; the
// register once made.
struct TreatedPatientRegisterAhead::Work {
  Work(FbDatabase& runDb, RunUser& runUser, RegisterVariant variant)
      : Db(runDb.connectionName() + QStringLiteral(" (register)")),
        User(runUser),
        Variant(variant) {
    // The out-of-region and the insurers' registers show one phase per
    // insurer and are written at their turn.
    if (variant != RegisterVariant::Local && variant != RegisterVariant::Closing)
      throw std::logic_error("only a flat register is made ahead of its turn");
    Db.setParams(runDb.params());
    Db.setDatabaseName(runDb.databaseName());
  }

  void Start(RegisterInputs in) {
    // The set reads its sums again while the register is made: the register
    // reads none, and keeps no pointer to them.
    in.PassSums = nullptr;
    In.emplace(std::move(in));
    // Nothing to make without a template folder: the register's turn only
    // begins its phase.
    if (In->TemplateFolder.isEmpty()) return;
    Thread = std::thread([this] { Make(); });
  }

  void Make() {
    try {
      Db.Open();
    } catch (const DatabaseError&) {
      // Without a connection of its own the register is written at its turn
      // over the run's, as it was before registers were made ahead.
      Connected.set_value(false);
      return;
    }
    Connected.set_value(true);
    try {
      const QString templ = RegisterTemplate(*In, Variant, QStringLiteral("sreestr.xlsx"));
      Made = MakeFlat(*In, Variant, templ);
      Tr.Commit();
      Relay.End(nullptr);
    } catch (...) {
      Relay.End(std::current_exception());
    }
  }

  void Join() {
    if (Thread.joinable()) Thread.join();
  }

  FbDatabase Db;
  FbTransaction Tr{Db};
  RunUserRelay Relay;
  workbook::ExcelApplication Excel;
  RunUser& User;  // the run's, on the caller's thread
  RegisterVariant Variant;
  std::function<QStringList()> Alone;  // the register written at its turn instead
  std::promise<bool> Connected;
  std::optional<RegisterInputs> In;
  std::optional<MadeRegister> Made;  // before Excel goes: its workbook is there
  std::thread Thread;
};

TreatedPatientRegisterAhead::TreatedPatientRegisterAhead(DocumentRun& run, DocumentSet set)
    : work_(std::make_unique<Work>(run.Db, run.User, RegisterVariantOf(set))) {
  Work& w = *work_;
  w.Alone = [&run, set] { return WriteTreatedPatientRegister(run, set); };
  w.Start(RegisterInputsOf(run, set, w.Db, w.Tr, w.Relay, w.Excel));
}

TreatedPatientRegisterAhead::TreatedPatientRegisterAhead(const RegisterInputs& in,
                                                         RegisterVariant variant)
    : work_(std::make_unique<Work>(in.Db, in.User, variant)) {
  Work& w = *work_;
  w.Alone = [in, variant] { return WriteTreatedPatientRegister(in, variant); };
  w.Start(RegisterInputsIn(in, w.Db, w.Tr, w.Relay, w.Excel));
}

TreatedPatientRegisterAhead::~TreatedPatientRegisterAhead() {
  work_->Relay.Stop();
  work_->Join();
}

QStringList TreatedPatientRegisterAhead::Finish() {
  Work& w = *work_;
  if (w.Thread.joinable() && !w.Connected.get_future().get()) {
    w.Join();
    return w.Alone();
  }
  w.User.BeginPhase(kPhaseCaption, 0);
  if (!w.Thread.joinable()) return {};
  RemoveOldOutput(FlatRegisterFile(*w.In));
  w.Relay.Relay(w.User);
  w.Join();
  return SaveFlat(*w.Made);
}

}  // namespace kelmo
