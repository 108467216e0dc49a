// The three documents of a formed budget report, written from the budget's
// templates into the registry folder: the summary register, the register of
// bed profiles and the register of treated patients.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "budget_context.h"
#include "documents/document_header.h"
#include "documents/document_workbook.h"
#include "documents/excel_range.h"
#include "documents/register_rows.h"
#include "domain/case_data.h"
#include "domain/common.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "workbook/excel_application.h"
#include "workbook/workbook.h"
#include "workbook/worksheet.h"

namespace kelmo {

namespace {

// An amount of a field as the registers write it, without trailing zeros.
Money Amount(const QVariant& field) {
  return Money::OfField(field);
}

class Document {
 public:
  // The phase opens with a count of 0, so its caption shows even when the template turns out to be
  // missing. The register functions open the phase again once they know their row count.
  Document(BudgetContext& c, workbook::ExcelApplication& excel, const QString& caption,
           const QString& templateName, const QString& output) {
    c.BeginPhase(caption, 0);
    // The output name is resolved against the registry folder before the template check; for
    // example, StacType 3 gives "Sfakt3.xlsx" there for the summary register.
    output_ = QDir(c.In.RegistryFolder).filePath(output);
    const QString templ = TemplatePath(c.In.TemplateFolder, templateName);
    // The template is checked before the old document goes: a missing
    // template keeps the earlier document and is reported.
    if (!TemplatePresent(templ)) {
      c.Act().WriteLine(QStringLiteral("Не найден шаблон ") + templ +
                        QStringLiteral(", документ ") + output +
                        QStringLiteral(" не сформирован."));
      return;
    }
    // The earlier output is deleted only after the template has been found. The workbook is then
    // opened from the template, not from the old file.
    RemoveOldOutput(output_);
    book_.emplace(excel, templ);
    excel.SetVisible(false);
  }
  // book_ stays empty when the template was missing. Sheet, Text, Integer and Save dereference it
  // directly, so callers must stop when this is false, as each register function does right after
  // constructing.
  bool Open() const { return book_.has_value(); }
  workbook::Worksheet& Sheet() { return book_->Sheet(); }
  void Text(int r, int col, const QString& t) { book_->Text(r, col, t); }
  void Integer(int r, int col, qint64 v) { book_->Integer(r, col, v); }
  void Save() { book_->Save(output_); }

 private:
  QString output_;
  std::optional<DocumentWorkbook> book_;
};

// The template's patient blocks as the template holds them, kept apart
// before any patient is written: a patient's next sheet copies its block
// "A7:P12" and the next patient the block "A8:S13" from here. Copied from
// the document itself they would carry the values of the patient written
// into those rows first.
class TemplateBlocks {
 public:
  // Copies rows 7–13, columns A–S of the document's sheet into a new workbook at the same address.
  // Because of that, the block addresses later given to CopyTo name the same cells here as in the
  // template. It must be built before the first patient row is written.
  explicit TemplateBlocks(workbook::Worksheet& sheet) : book_(workbook::Workbook::Create()) {
    sheet.CopyRange(kKept, book_->ActiveSheet(), kKept.first.row, kKept.first.column);
  }
  // Copies the kept block (an address inside A7:S13) to (row, column) of
  // `target`, with its values, formats and merges.
  void CopyTo(const char* block, workbook::Worksheet& target, int row, int column) {
    book_->ActiveSheet().CopyRange(workbook::ParseRange(block), target, row, column);
  }

 private:
  // Rows 7 to 13 and columns 1 to 19 (A..S), wide enough for both "A7:P12" and "A8:S13".
  static inline const workbook::CellRange kKept = workbook::MakeRange(7, 1, 13, 19);
  std::unique_ptr<workbook::Workbook> book_;
};

// Writes one summary line at row 16 and a "ВСЕГО" line at row 17, both from a single sum over the
// report's mtl rows whose oplat is 2. Bed days go in column C and the cost in columns E and I.
void SummaryRegister(BudgetContext& c, workbook::ExcelApplication& excel) {
  const int n = c.In.StacType;
  Document d(c, excel, QStringLiteral("Формирование сводного реестра..."),
             QStringLiteral("budget_sfakt.xlsx"), QStringLiteral("Sfakt%1.xlsx").arg(n));
  if (!d.Open()) return;
  const LpuRequisites& l = c.In.Lpu;
  d.Text(1, 1, QStringLiteral("Сводный реестр № _____ от  ___________"));
  HeaderTexts texts;
  texts.CareKind = CareKindOfStacType(n);
  texts.FundTitle = QStringLiteral("VAZU Толвенской области");
  texts.InnSeparator = QStringLiteral("/");
  // The header is built from the institution's requisites, the fund requisites that
  // ReadFundRequisites returns for 4, and the texts set just above.
  WriteRequisitesHeader(d.Sheet(), l, ReadFundRequisites(c.Svc.Db, &c.Svc.Tr, 4), texts);
  d.Text(16, 1,
         PeriodText(QStringLiteral("Оказанная медицинская помощь с "), c.In.PeriodStart,
                    c.In.PeriodEnd));
  // SQL SUM over no matching rows yields NULL, and toInt on a null field gives 0, so an empty
  // report still writes 0 bed days.
  FbQuery sum(c.Svc.Db, &c.Svc.Tr);
  sum.setSql(
      QStringLiteral("select SUM(m.kdoms) AS KD,SUM(m.ocncost) AS COST,SUM(m.dopcost) AS DOP "
                     "from mtl m where m.repn=:p_REPN and m.oplat=2"));
  sum.setParam(QStringLiteral("p_REPN"), c.St.ReportNumber);
  sum.Open();
  const int bedDays = sum.FieldByName(QStringLiteral("KD")).toInt();
  // The printed cost is the estimated cost plus the additional cost. For example, COST 1200.50 and
  // DOP 300 give a Money sum of 1500.50 before MoneyText formats it.
  const QString total = MoneyText(Amount(sum.FieldByName(QStringLiteral("COST"))) +
                                  Amount(sum.FieldByName(QStringLiteral("DOP"))));
  d.Integer(16, 3, bedDays);
  // The line's cost stands in column E as in column I.
  d.Text(16, 5, total);
  d.Text(16, 9, total);
  d.Text(17, 1, QStringLiteral("ВСЕГО"));
  d.Integer(17, 3, bedDays);
  d.Text(17, 9, total);
  // The grid covers both written lines, A16:I17.
  GridRange(excel, QStringLiteral("A16"), QStringLiteral("I17"));
  WriteSignatureBlock(d.Sheet(), {{19, 1}, {19, 2}, {19, 5}, {19, 9}, {21, 1}, false}, l);
  d.Save();
}

// Writes one row per distinct pr_oms from row 7 down, then an "Итого:" row with the grand sums,
// gridded from A7 to column H of that row. With three profiles, the rows are 7, 8 and 9, the total
// is in row 10 and the grid is A7:H10. With none, the total lands in row 7.
void ProfileRegister(BudgetContext& c, workbook::ExcelApplication& excel) {
  const int n = c.In.StacType;
  Document d(c, excel, QStringLiteral("Формирование реестра профилей коек..."),
             QStringLiteral("budget_profils.xlsx"), QStringLiteral("Profils%1.xlsx").arg(n));
  if (!d.Open()) return;
  d.Text(1, 1,
         QStringLiteral("Реестр коек по профилю с ") + ShortDateText(c.In.PeriodStart) +
             QStringLiteral(" по ") + ShortDateText(c.In.PeriodEnd));
  d.Text(3, 1, c.In.Lpu.Name + QStringLiteral(" (") + CareKindOfStacType(n) + QLatin1Char(')'));
  FbQuery prof(c.Svc.Db, &c.Svc.Tr);
  prof.setSql(
      QStringLiteral("select distinct m.pr_oms, p.name from MTL m left JOIN STACION s on "
                     "s.id_ill = m.id_ill left JOIN profil p on (p.tip_prof=m.pr_oms) where "
                     "(s.repn=:repn) and (m.oplat=2) order by m.pr_oms"));
  prof.setParam(QStringLiteral("repn"), c.St.ReportNumber);
  prof.Open();
  // The phase is reopened with the profile count so that each c.Step() below advances it by one
  // profile.
  c.BeginPhase(QStringLiteral("Формирование реестра профилей коек..."), prof.RecordCount());
  ProfileSums grand;
  // Columns A–H take the title, Kd, KdOms, Total(), OcnCost, DopCost, the case count and the
  // socium count of one ProfileSums.
  auto write = [&](int r, const QString& title, const ProfileSums& t) {
    d.Text(r, 1, title);
    d.Integer(r, 2, t.Kd);
    d.Integer(r, 3, t.KdOms);
    d.Text(r, 4, MoneyStr(t.Total()));
    d.Text(r, 5, MoneyStr(t.OcnCost));
    d.Text(r, 6, MoneyStr(t.DopCost));
    d.Integer(r, 7, t.CaseCount);
    d.Integer(r, 8, t.SociumCount);
  };
  int r = 7;
  for (prof.First(); !prof.Eof(); prof.Next()) {
    // A fresh query per profile reads that profile's rows. t sums them, and grand adds each t, so
    // the total row equals the sum of the printed profile rows.
    FbQuery rows(c.Svc.Db, &c.Svc.Tr);
    rows.setSql(
        QStringLiteral("select m.kd, m.kdoms, m.ocncost, m.dopcost, s.socium from MTL m left "
                       "JOIN STACION s on (m.id_ill=s.id_ill) where (s.repn=:repn) and "
                       "(m.pr_oms=:pr_oms) and (m.oplat=2)"));
    rows.setParam(QStringLiteral("repn"), c.St.ReportNumber);
    rows.setParam(QStringLiteral("pr_oms"), prof.FieldByName(QStringLiteral("PR_OMS")));
    rows.Open();
    ProfileSums t;
    for (rows.First(); !rows.Eof(); rows.Next()) t.Add(rows);
    grand.Add(t);
    write(r++, TrimText(prof.FieldByName(QStringLiteral("NAME")).toString()), t);
    c.Step();
  }
  write(r, QStringLiteral("Итого:"), grand);
  GridRange(excel, QStringLiteral("A7"), QStringLiteral("H%1").arg(r));
  d.Save();
}

// Writes each patient's treatment sheets as six-row blocks from row 8 down. A patient with several
// sheets gets a three-row subtotal under the last block. The totals of all sheets come after the
// last patient.
void PatientRegister(BudgetContext& c, workbook::ExcelApplication& excel) {
  const int n = c.In.StacType;
  Document d(c, excel, QStringLiteral("Формирование реестра пролеченных больных..."),
             QStringLiteral("budget_sreestr.xlsx"), QStringLiteral("Sreestr%1.xlsx").arg(n));
  if (!d.Open()) return;
  d.Text(1, 1,
         QStringLiteral("Реестр пролеченных больных с ") + ShortDateText(c.In.PeriodStart) +
             QStringLiteral(" по ") + ShortDateText(c.In.PeriodEnd));
  d.Text(3, 1, c.In.Lpu.Name + QStringLiteral(" (") + CareKindOfStacType(n) + QLatin1Char(')'));
  // Taken after rows 1 and 3 are written; both lie outside the kept rows 7–13.
  TemplateBlocks blocks(d.Sheet());
  FbQuery cases(c.Svc.Db, &c.Svc.Tr);
  cases.setSql(QStringLiteral(
      "select distinct s.ID_ILL, s.FAMILY, s.NAME, s.FATHER, s.DR, s.NOMIB,s.NUM_KARTA, s.SERIA, "
      "s.NUMBER, s.D_SERIA, s.D_NOMBER from stacion s left join mtl m on s.id_ill=m.id_ill where "
      "(s.repn=:repn) and m.oplat=2 order by s.FAMILY, s.NAME, s.FATHER"));
  cases.setParam(QStringLiteral("repn"), c.St.ReportNumber);
  cases.Open();
  c.BeginPhase(QStringLiteral("Формирование реестра пролеченных больных..."), cases.RecordCount());
  // The order of these names fixes the Totals indices. days[0..4] go to columns G..K. money[0] is
  // OCNCOST and money[1] DOPCOST, printed together as the whole and apart as main and concomitant.
  // money[2] and money[3] go to columns O and P.
  static const char* const kDays[] = {"KD", "KDOMS", "KDMES", "KDSVMES", "KDNOT"};
  static const char* const kMoney[] = {"OCNCOST", "DOPCOST", "OCNCOSTPOMES", "OCNCOSTSVMES"};
  struct Totals {
    qint64 days[5] = {};
    Money money[4];
    // Adds the query's current record, so it must be called before the query moves on.
    void Add(const FbQuery& q) {
      for (int i = 0; i < 5; ++i)
        days[i] += q.FieldByName(QString::fromLatin1(kDays[i])).toLongLong();
      for (int i = 0; i < 4; ++i) money[i] += Amount(q.FieldByName(QString::fromLatin1(kMoney[i])));
    }
  } grand;
  int r = 8;
  for (cases.First(); !cases.Eof(); cases.Next()) {
    auto cf = [&](const char* f) { return cases.FieldByName(QString::fromLatin1(f)); };
    FbQuery sheets(c.Svc.Db, &c.Svc.Tr);
    sheets.setSql(QStringLiteral(
        "select m.STAC_DIAG, m.KOD_MES, m.KD, m.KDOMS, m.KDMES, m.KDSVMES, m.KDNOT, r.NAME as "
        "R_NAME, p.NAME as P_NAME, m.ACCOMP1, m.ACCOMP2, m.ACCOMP3, m.MES_ACC1, m.MES_ACC2, "
        "m.MES_ACC3, m.ACCOMP_L1, m.ACCOMP_L2, m.ACCOMP_L3, m.COP1COST, m.COP2COST, m.COP3COST, "
        "m.DOPCOST, m.OCNCOST, m.OCNCOSTPOMES, m.OCNCOSTSVMES from MTL m left join SPR_RES_LECH r "
        "on r.KOD=m.RES_LECHEN left join PROFIL p on p.TIP_PROF=m.PR_OMS where m.id_ill=:id_ill "
        "and m.repn=:repn and m.oplat=2 order by m.NOM_MTL"));
    sheets.setParam(QStringLiteral("id_ill"), cf("ID_ILL"));
    sheets.setParam(QStringLiteral("repn"), c.St.ReportNumber);
    sheets.Open();
    // A patient with no sheet rows writes nothing. The continue also skips the block copy and the
    // c.Step() at the end of the loop body.
    if (sheets.RecordCount() == 0) continue;
    const QString name = RegisterPatientName(cf("FAMILY").toString(), cf("NAME").toString(),
                                             cf("FATHER").toString());
    Totals caseTotals;
    int index = 0;
    for (sheets.First(); !sheets.Eof(); sheets.Next(), ++index) {
      auto sf = [&](const char* f) { return sheets.FieldByName(QString::fromLatin1(f)); };
      // The first sheet uses the block already at r. For the first patient that is the template's
      // own rows; for later patients it is the copy made at the end of the previous patient. Later
      // sheets move down six rows and copy a fresh "A7:P12" there.
      if (index > 0) {
        r += 6;
        blocks.CopyTo("A7:P12", d.Sheet(), r, 1);
      }
      d.Text(r, 1, cf("SERIA").toString());
      d.Text(r, 2, cf("NOMIB").toString());
      d.Text(r, 3, name);
      d.Text(r, 4, ShortDateText(cf("DR").toDate()));
      // Column N of the block's first row holds the sheet's OCNCOST plus DOPCOST. The next two
      // rows of N show OCNCOST and DOPCOST separately.
      d.Text(r, 14, MoneyText(Amount(sf("OCNCOST")) + Amount(sf("DOPCOST"))));
      d.Text(r + 1, 1, cf("NUMBER").toString());
      d.Text(r + 1, 5, sf("STAC_DIAG").toString());
      d.Text(r + 1, 6, sf("KOD_MES").toString());
      for (int i = 0; i < 5; ++i) d.Text(r + 1, 7 + i, sf(kDays[i]).toString());
      // Profile and result names are cut to their first eight characters.
      d.Text(r + 1, 12, sf("P_NAME").toString().left(8));
      d.Text(r + 1, 13, sf("R_NAME").toString().left(8));
      d.Text(r + 1, 14, MoneyText(Amount(sf("OCNCOST"))));
      d.Text(r + 1, 15, MoneyText(Amount(sf("OCNCOSTPOMES"))));
      d.Text(r + 1, 16, MoneyText(Amount(sf("OCNCOSTSVMES"))));
      d.Text(r + 2, 1, cf("D_SERIA").toString());
      d.Text(r + 2, 14, MoneyText(Amount(sf("DOPCOST"))));
      d.Text(r + 3, 1, cf("D_NOMBER").toString());
      // Rows r+3 to r+5 hold the three concomitant diagnoses. For example, i = 2 reads ACCOMP2,
      // MES_ACC2, ACCOMP_L2 and COP2COST and writes into row r+4.
      for (int i = 1; i <= 3; ++i) {
        const QByteArray k = QByteArray::number(i);
        const ConcomitantTexts accomp = ConcomitantDiagnosis(
            sf(("ACCOMP" + k).constData()).toString(), sf(("MES_ACC" + k).constData()).toString(),
            sf(("ACCOMP_L" + k).constData()).toString());
        d.Text(r + 2 + i, 5, accomp.Diagnosis);
        d.Text(r + 2 + i, 6, accomp.Standard);
        d.Text(r + 2 + i, 14, MoneyText(Amount(sf(("COP" + k + "COST").constData()))));
      }
      // Each sheet row goes into both the patient's totals and the grand totals.
      caseTotals.Add(sheets);
      grand.Add(sheets);
    }
    // index now counts the patient's sheets, and the subtotal is written only for two or more. It
    // fills rows r+6..r+8 below the last sheet's block, in 8-point italics with a grid over A:S.
    if (index > 1) {
      d.Text(r + 6, 2, QStringLiteral("ИТОГО"));
      d.Text(r + 6, 3, name);
      for (int i = 0; i < 5; ++i) d.Integer(r + 6, 7 + i, caseTotals.days[i]);
      d.Text(r + 6, 14, MoneyText(caseTotals.money[0] + caseTotals.money[1]));
      d.Text(r + 7, 3, QStringLiteral("в т.ч. по основн."));
      d.Text(r + 7, 14, MoneyText(caseTotals.money[0]));
      d.Text(r + 7, 15, MoneyText(caseTotals.money[2]));
      d.Text(r + 7, 16, MoneyText(caseTotals.money[3]));
      d.Text(r + 8, 3, QStringLiteral("в т.ч. по сопутств."));
      d.Text(r + 8, 14, MoneyText(caseTotals.money[1]));
      workbook::FontChange italic;
      italic.size = 8;
      italic.italic = true;
      d.Sheet().SetFont(
          workbook::ParseRange(QStringLiteral("A%1:S%2").arg(r + 6).arg(r + 8).toStdString()),
          italic);
      GridRange(excel, QStringLiteral("A%1").arg(r + 6), QStringLiteral("S%1").arg(r + 8));
    }
    // For example, a patient starting at row 8 with two sheets fills rows 8–13 and 14–19. The
    // subtotal goes in rows 20–22, and r becomes 23. With one sheet, r becomes 14.
    r += index > 1 ? 9 : 6;
    // The next patient's block is copied to the row that patient will start on, because the
    // first-sheet writes above expect its cells to be in place.
    if (cases.RecNo() < cases.RecordCount() - 1) blocks.CopyTo("A8:S13", d.Sheet(), r, 1);
    c.Step();
  }
  // The grand totals take rows r+1..r+3 after the last patient and are outlined over A:P. The
  // report footer goes three rows further down, in column B.
  d.Text(r + 1, 3, QStringLiteral("Итого:"));
  for (int i = 0; i < 5; ++i) d.Integer(r + 1, 7 + i, grand.days[i]);
  d.Text(r + 1, 14, MoneyText(grand.money[0] + grand.money[1]));
  d.Text(r + 2, 3, QStringLiteral("в т.ч. по основн."));
  d.Text(r + 2, 14, MoneyText(grand.money[0]));
  d.Text(r + 2, 15, MoneyText(grand.money[2]));
  d.Text(r + 2, 16, MoneyText(grand.money[3]));
  d.Text(r + 3, 3, QStringLiteral(" в т.ч. по сопутств."));
  d.Text(r + 3, 14, MoneyText(grand.money[1]));
  OutlineRange(excel, QStringLiteral("A%1").arg(r + 1), QStringLiteral("P%1").arg(r + 3));
  d.Text(r + 6, 2, c.In.ReportFooter);
  d.Save();
}

}  // namespace

// One hidden Excel instance serves all three registers in turn. A register whose template is
// missing returns early without stopping the others, and Quit runs after the last one.
void WriteDocuments(BudgetContext& c) {
  workbook::ExcelApplication excel;
  SummaryRegister(c, excel);
  ProfileRegister(c, excel);
  PatientRegister(c, excel);
  excel.Quit();
}

}  // namespace kelmo
