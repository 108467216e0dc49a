// The checks of the loaded report: the blocking pass, which lists and
// removes the stays with errors that make the registry unacceptable, and the
// passes of tolerated errors and of errors of data entry.
#include <QHash>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

#include "budget_context.h"
#include "domain/case_data.h"
#include "domain/case_removal.h"
#include "domain/common.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "workbook/excel_application.h"
#include "workbook/workbook.h"
#include "workbook/worksheet.h"

namespace kelmo {

namespace {

// One row of SP_PROVERKI_B.
class CheckRow {
 public:
  // Holds a reference to the query and reads whatever record it is on now, so each row must be
  // read before q.Next() moves the cursor; the loops build a fresh CheckRow per record.
  CheckRow(const FbQuery& q) : q_(q) {}
  QString S(const char* f) const { return q_.FieldByName(QString::fromLatin1(f)).toString(); }
  // A flag column fires only on the exact text "1"; "0", an empty text or a null value count as no
  // error.
  bool Osh(const char* f) const { return S(f) == QLatin1String("1"); }
  int I(const char* f) const { return q_.FieldByName(QString::fromLatin1(f)).toInt(); }
  QString T(const char* f) const { return TrimText(S(f)); }
  QDate D(const char* f) const { return q_.FieldByName(QString::fromLatin1(f)).toDate(); }
  // A null NOMIB gives an empty text; otherwise 15 significant digits print a whole number without
  // a decimal part, e.g. 12345.0 becomes "12345", which Register::Amount then compares as text.
  QString Nomib() const {
    const QVariant v = q_.FieldByName(QStringLiteral("NOMIB"));
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
  }

 private:
  const FbQuery& q_;
};

enum class Pass { Blocking, Tolerated };

// Messages are concatenated with no separator, in the order the rules run. One row can set both
// Blocking and Tolerated, and the callers decide what that means.
struct Verdict {
  QString Text;
  bool Blocking = false;
  bool Tolerated = false;
  void Add(bool fires, const QString& message, bool blocking) {
    if (!fires) return;
    Text += message;
    (blocking ? Blocking : Tolerated) = true;
  }
};

// What a rule needs beyond the row.
struct RowFacts {
  int StacType = 1;
  bool LicensedTwice = false;
  bool SheetKind1 = false;
  bool StayHasVmtl1 = false;
  int LeaveCrossings = 0;
  int ReportYear = 0;
};

// Gives the character at a zero-based position, or an empty text when the code is too short, e.g.
// Digit("3012145", 3) is "2" and Digit("301", 3) is "".
QString Digit(const QString& code, int index) {
  return code.size() > index ? code.mid(index, 1) : QString();
}

// A code of zero or below is never flagged. Type 1 accepts 3000000–5999999, type 2 accepts
// 7000000–7999999 and type 3 accepts 6000000–6999999; every other type accepts 8000000–8999999. So
// 4100123 passes for type 1 but is flagged for type 2.
bool MesOutsideType(int kod, int type) {
  if (kod <= 0) return false;
  switch (type) {
    case 1:
      return !(kod > 2999999 && kod < 6000000);
    case 2:
      return !(kod > 6999999 && kod < 8000000);
    case 3:
      return !(kod > 5999999 && kod < 7000000);
    default:
      return !(kod > 7999999 && kod < 9000000);
  }
}

// The rules of a row in their order; the tolerated pass evaluates its own
// additions and leaves out the rules on card and leaves.
Verdict Evaluate(const CheckRow& r, const RowFacts& f, Pass pass) {
  Verdict v;
  // Sheets not paid under OPLAT 2 get an empty verdict, which is neither blocking nor tolerated
  // and has no text, so the callers never list them.
  if (r.I("OPLAT") != 2) return v;
  const int kod = r.I("KOD_MES");
  const QString kodText = QString::number(kod);
  // KOD_MES 0 means the row has no standard, so the kFirst rules and the main-disease standard
  // rules below are skipped.
  const bool withMes = kod != 0;
  struct Simple {
    const char* column;
    const char* message;
  };
  static const Simple kFirst[] = {
      {"OSH2", "Невозм.зн.поля STAN_OBSL."}, {"OSH3", "Невозм.зн.поля STAN_LECEN."},
      {"OSH4", "Невозм.зн.поля KASH_MES."},  {"OSH7", "Невозм.зн.поля KURACIA."},
      {"OSH8", "Невозм.зн.поля EXTREN."},    {"OSH10", "Невозм.зн.поля INTERRUPT."}};
  if (withMes)
    for (const Simple& s : kFirst) v.Add(r.Osh(s.column), QString::fromUtf8(s.message), true);
  static const Simple kSecond[] = {{"OSH5", "Невозм.зн.поля RES_LECHEN."},
                                   {"OSH6", "Невозм.зн.поля ISHOD_LECE."},
                                   {"OSH11", "Отс.проф.в МТЛ."},
                                   {"OSH12", "Отс.диаг.в МТЛ."},
                                   {"OSH13", "Отс.интен.тер.в МТЛ."},
                                   {"OSH14", "Отс.зак.сл.в МТЛ."},
                                   {"OSH15", "Отс.рез.леч.в МТЛ."},
                                   {"OSH16", "Отс.исх.леч.в МТЛ."},
                                   {"OSH17", "Невозм.зн.поля DOKUMENT."},
                                   {"OSH18", "Невозм.зн.поля POL."},
                                   {"OSH19", "Отс.дата рожд."}};
  for (const Simple& s : kSecond) v.Add(r.Osh(s.column), QString::fromUtf8(s.message), true);
  // Fires only in the tolerated pass but marks the row blocking, so a row with OSH27 is kept out
  // of the tolerated section.
  if (pass == Pass::Tolerated) v.Add(r.Osh("OSH27"), QStringLiteral("Не зап.ни один док."), true);
  v.Add(r.Osh("OSH22_3"), QStringLiteral("Несоот.нозол. и пола по соп.заб.№1."), true);
  v.Add(r.Osh("OSH23_3"), QStringLiteral("Несоот.нозол. и пола по соп.заб.№2."), true);
  v.Add(r.Osh("OSH24_3"), QStringLiteral("Несоот.нозол. и пола по соп.заб.№3."), true);
  v.Add(MesOutsideType(kod, f.StacType),
        QStringLiteral("Несоот.кода МЭСа типу стац.(") + kodText + QLatin1Char(')'), true);
  // A missing licence is not reported when the profiles are licensed twice.
  v.Add(!f.LicensedTwice && r.Osh("OSH32"), QStringLiteral("Отс.лиц."), true);
  v.Add(r.Osh("OSH33"), QStringLiteral("Кол-во соп.заб.прев.допуст.кол-во."), true);
  const QString nozolog = r.T("NOZOLOG");
  const QString diag = r.T("STAC_DIAG");
  if (withMes) {
    v.Add(nozolog.isEmpty(),
          QStringLiteral("Несущ.МЭС.по осн.заб.(") + kodText + QStringLiteral(")."), true);
    // The bed-level mismatch is checked only in the tolerated pass. The standard's first digit
    // selects the column (3 → UR_R, 4 → UR_G, 5 → UR_K), and the rule fires only on "-" there,
    // with OSH32 exactly "0" and a nozology present.
    if (pass == Pass::Tolerated) {
      const QString d1 = Digit(kodText, 0);
      const bool level = (d1 == QLatin1String("3") && r.S("UR_R") == QLatin1String("-")) ||
                         (d1 == QLatin1String("4") && r.S("UR_G") == QLatin1String("-")) ||
                         (d1 == QLatin1String("5") && r.S("UR_K") == QLatin1String("-"));
      v.Add(
          level && r.S("OSH32") == QLatin1String("0") && !nozolog.isEmpty(),
          QStringLiteral("Несоот.ур.проф.койки МЭСу по осн.заб.(") + kodText + QStringLiteral(")."),
          false);
    }
    // The standard's fourth digit is compared as text with VOZ, e.g. code 3012145 needs VOZ "2". A
    // code shorter than four digits gives "", which differs from any non-empty VOZ.
    v.Add(Digit(kodText, 3) != r.S("VOZ") && !nozolog.isEmpty(),
          QStringLiteral("Несоот.возр.МЭСу по осн.заб.(") + kodText + QStringLiteral(", ") + diag +
              QStringLiteral(")."),
          false);
    // The main diagnosis must be in the standard's nozology list; this is blocking, while the age
    // mismatch above is only tolerated.
    v.Add(!nozolog.isEmpty() && !MkbInList(diag, nozolog),
          QStringLiteral("Несоот.диаг.МЭСу по осн.заб.(") + kodText + QStringLiteral(", ") + diag +
              QStringLiteral(")."),
          true);
  }
  // The accompanying diseases 1 to 3 use the same rules on suffixed columns (MES_ACC1, ACCOMP1,
  // NOZOLOG1, …). A slot is skipped when its code is 0 or its diagnosis is empty.
  for (int n = 1; n <= 3; ++n) {
    const QByteArray sfx = QByteArray::number(n);
    const int acc = r.I(("MES_ACC" + sfx).constData());
    const QString accomp = r.T(("ACCOMP" + sfx).constData());
    if (acc == 0 || accomp.isEmpty()) continue;
    const QString accText = QString::number(acc);
    const QString noz = r.T(("NOZOLOG" + sfx).constData());
    const QString num = QString::number(n);
    v.Add(noz.isEmpty(),
          QStringLiteral("Несущ.МЭС.по соп.заб.№") + num + QLatin1Char('(') + accText +
              QStringLiteral(")."),
          true);
    // Unlike the main disease, the level rule for an accompanying disease runs in both passes; it
    // is tolerated, so in the blocking pass it only adds text.
    const QString d1 = Digit(accText, 0);
    const bool level =
        (d1 == QLatin1String("3") && r.S(("UR_R" + sfx).constData()) == QLatin1String("-")) ||
        (d1 == QLatin1String("4") && r.S(("UR_G" + sfx).constData()) == QLatin1String("-")) ||
        (d1 == QLatin1String("5") && r.S(("UR_K" + sfx).constData()) == QLatin1String("-"));
    v.Add(level && r.S("OSH32") == QLatin1String("0") && !noz.isEmpty(),
          QStringLiteral("Несоот.ур.проф.койки МЭСу по соп.заб.№") + num + QLatin1Char('(') +
              accText + QStringLiteral(")."),
          false);
    v.Add(Digit(accText, 3) != r.S(("VOZ" + sfx).constData()) && !noz.isEmpty(),
          QStringLiteral("Несоот.возр.МЭСу по соп.заб.№") + num + QLatin1Char('(') + accText +
              QStringLiteral(", ") + accomp + QStringLiteral(")."),
          false);
    v.Add(!noz.isEmpty() && !MkbInList(accomp, noz),
          QStringLiteral("Несоот.диаг.МЭСу по соп.заб.№") + num + QLatin1Char('(') + accText +
              QStringLiteral(", ") + accomp + QStringLiteral(")."),
          true);
  }
  // The mismatches of result and outcome against the last sheet are not reported when any check
  // row of the stay has VMTL 1 (see FactsOf).
  v.Add(r.Osh("OSH34") && !f.StayHasVmtl1,
        QStringLiteral("Несоот.рез.леч.по стац.карте и посл.МТЛ."), true);
  v.Add(r.Osh("OSH35") && !f.StayHasVmtl1,
        QStringLiteral("Несоот.исх.леч.по стац.карте и посл.МТЛ."), true);
  v.Add(r.Osh("OSH39"), QStringLiteral("Нет кода МЭС по реанимации"), false);
  v.Add(r.Osh("OSH40"),
        QStringLiteral("Срок интенсивной терапии > срока по МЭС интенсивной терапии"), false);
  v.Add(r.T("RAION").isEmpty(), QStringLiteral("Не зап.поле RAION."), true);
  const QDate dr = r.D("DR");
  // The century is year / 100, so a year in the 1900s gives 19; an invalid date gives 0. Either
  // case fires both birth-date rules below, and so does century 18.
  const int century = dr.isValid() ? dr.year() / 100 : 0;
  v.Add(!dr.isValid() || century == 18,
        QStringLiteral("Не введена или не корректная дата рождения."), true);
  v.Add(century != 19 && century != 20, QStringLiteral("Год рожд.долж.нач.на 19 или 20."), true);
  // The discharge year compared as a number with the report's year and the
  // year before it.
  const int outYear = r.D("DOUT_STAC").isValid() ? r.D("DOUT_STAC").year() : 0;
  v.Add(outYear != f.ReportYear && outYear != f.ReportYear - 1,
        QStringLiteral("Год даты вып.из стац.дол.быть текущ.или предыд."), true);
  struct Name {
    const char* column;
    const char* chars;
    const char* single;
  };
  static const Name kNames[] = {
      {"FAMILY", "В фамилии бол.есть недоп.символы(",
       "Фамилия не может состоять из одного символа("},
      {"NAME", "В имени бол.есть недоп.символы(", "Имя не может состоять из одного символа("},
      {"FATHER", "В отчестве бол.есть недоп.символы(",
       "Отчество не может состоять из одного символа("}};
  // All forbidden-character messages for the three name fields come before any single-character
  // message, because these are two separate loops; both kinds are only tolerated.
  for (const Name& n : kNames) {
    const QString forbidden = ForbiddenNameChars(r.T(n.column));
    v.Add(!forbidden.isEmpty(), QString::fromUtf8(n.chars) + forbidden + QStringLiteral(")."),
          false);
  }
  for (const Name& n : kNames)
    v.Add(r.T(n.column).size() == 1,
          QString::fromUtf8(n.single) + r.T(n.column) + QStringLiteral(")."), false);
  // The date mismatch and the broken chain of sheets are not reported when the stay's first sheet
  // in the report is of kind 1 (SheetKind1).
  v.Add(r.Osh("OSH36") && !f.SheetKind1, QStringLiteral("Несоот.дат по стац.карте и МТЛ."), true);
  const QDate start = r.D("STARTD"), finish = r.D("FINISH");
  // Compared only when both dates are valid, so a missing date never fires this rule.
  v.Add(start.isValid() && finish.isValid() && start > finish,
        QStringLiteral("Дата окончания лечения по МТЛ меньше даты начала лечения."), true);
  v.Add(r.Osh("OSH38") && !f.SheetKind1,
        QStringLiteral("Послед.день предыдущ.МТЛ не явл.перв.днем следующ.МТЛ."), true);
  // The ERR columns are read as integers equal to 1, unlike the OSH text flags. These rules and
  // the leave-overlap rule run only in the blocking pass.
  if (pass == Pass::Blocking) {
    static const Simple kErr[] = {{"ERR1", "Невозм.зн.поля NUM_KARTA"},
                                  {"ERR2", "Невозм.зн.поля NOM_MTL"},
                                  {"ERR3", "Отсут.дата нач.леч.отпуска"},
                                  {"ERR4", "Отсут.дата оконч.леч.отпуска"},
                                  {"ERR5", "Несоот.дат по МТЛ и леч.отпуску"},
                                  {"ERR7", "Несущ.шифр МКБ по осн.забол."},
                                  {"ERR8", "Не оплач.по бюдж.диаг по осн. забол."},
                                  {"ERR9", "Несоот.нозол. и возр.по осн.заб.по бюд."}};
    for (const Simple& s : kErr) v.Add(r.I(s.column) == 1, QString::fromUtf8(s.message), true);
    v.Add(f.LeaveCrossings > 0, QStringLiteral("Перекрытие сроков леч.отпуска."), true);
  }
  return v;
}

// A listed section of the act: its head, the stays listed and the sum of
// their amounts in the institution's register `workbook`.
class Section {
 public:
  // The head and the column header are not written here but on the first listed stay (Open), so an
  // empty section prints only the `none` line from Close.
  Section(BudgetContext& c, QString head, QString workbook)
      : c_(c), head_(std::move(head)), workbook_(std::move(workbook)) {}

  // The stay's lines, then its amount added to the sum: an amount that is no
  // number raises RegisterAmountError with the stay already listed.
  void ListStay(const QString& nomib, const QString& family, const QString& amount,
                const QString& errors) {
    Open();
    const QStringList pieces = ColumnPieces(errors, kTextWidth);
    c_.Act().WriteLine(QLatin1Char('|') + RightAligned(nomib, 15) + QLatin1Char('|') +
                       RightAligned(family, 20) + QLatin1Char('|') +
                       RightAligned(TrimText(amount), 10) + QLatin1Char('|') +
                       Piece(pieces.first()));
    Continue(pieces.mid(1));
    // An empty amount gives nothing and leaves the sum unchanged; a non-numeric amount throws only
    // after the stay's lines are already in the act.
    if (const std::optional<Money> a = RegisterAmount(amount, workbook_, nomib)) sum_ += *a;
  }
  // A further sheet of a stay already listed.
  void ListNextSheet(const QString& errors) {
    // "Следующий МТЛ:" has 14 characters, and 51 spaces bring it to the 65-character error column,
    // so the closing bar lines up with the rows above.
    c_.Act().WriteLine(Blank() + QStringLiteral("Следующий МТЛ:") + QString(51, QLatin1Char(' ')) +
                       QLatin1Char('|'));
    if (!errors.isEmpty()) Continue(ColumnPieces(errors, kTextWidth));
  }
  // Writes the total (or `none` when nothing was listed); returns the sum.
  Money Close(const QString& none) {
    // Nothing was listed, so no header was written either; only the `none` line appears and the
    // result is a zero Money.
    if (!opened_) {
      c_.Act().WriteLine(none);
      return Money();
    }
    // The label is 36 characters wide, the 15-character and 20-character columns plus the bar
    // between them, so the total sits under the Сумма column. The closing rule of 49 is exactly
    // the width of Blank().
    c_.Act().WriteLines({RuleLine(QLatin1Char('-'), 115),
                         QLatin1Char('|') + RightAligned(QStringLiteral("ИТОГО СУММА "), 36) +
                             QLatin1Char('|') + RightAligned(MoneyText(sum_), 10) +
                             QLatin1Char('|'),
                         RuleLine(QLatin1Char('-'), 49)});
    return sum_;
  }
  bool Opened() const { return opened_; }

 private:
  static constexpr int kTextWidth = 65;

  void Open() {
    if (opened_) return;
    opened_ = true;
    // 115 = 1 + 15 + 1 + 20 + 1 + 10 + 1 + 65 + 1, the full width of a listed row.
    const QString rule = RuleLine(QLatin1Char('-'), 115);
    // "Ошибка:" (7 characters) plus 58 spaces fills the 65-character error column.
    c_.Act().WriteLines({head_, rule,
                         QLatin1Char('|') + RightAligned(QStringLiteral("Ист.бол."), 15) +
                             QLatin1Char('|') + RightAligned(QStringLiteral("Фамилия"), 20) +
                             QLatin1Char('|') + RightAligned(QStringLiteral("Сумма"), 10) +
                             QStringLiteral("|Ошибка:") + QString(58, QLatin1Char(' ')) +
                             QLatin1Char('|'),
                         rule});
  }
  // This gives the first three columns empty, 49 characters in all, as the prefix of continuation
  // lines.
  static QString Blank() {
    return QLatin1Char('|') + QString(15, QLatin1Char(' ')) + QLatin1Char('|') +
           QString(20, QLatin1Char(' ')) + QLatin1Char('|') + QString(10, QLatin1Char(' ')) +
           QLatin1Char('|');
  }
  static QString Piece(const QString& piece) {
    return piece.leftJustified(kTextWidth, QLatin1Char(' ')) + QLatin1Char('|');
  }
  void Continue(const QStringList& pieces) {
    for (const QString& piece : pieces) c_.Act().WriteLine(Blank() + Piece(piece));
  }

  BudgetContext& c_;
  QString head_;
  QString workbook_;
  bool opened_ = false;
  Money sum_;
};

// The register of treated patients, searched for a stay's amount.
class Register {
 public:
  // The register is opened only when receiving and an Excel application exists; its file is
  // "sreestr" plus the stationary type, e.g. type 2 looks for "sreestr2.xls". Otherwise sheet_
  // stays null and every Amount is empty.
  explicit Register(BudgetContext& c) {
    if (!c.In.Receiving || !c.Excel) return;
    const QString path = c.FindWorkbook(QStringLiteral("sreestr%1.xls").arg(c.In.StacType));
    if (path.isEmpty()) return;
    path_ = path;
    // The sheet belongs to the workbook that Excel holds open; ToleratedChecks later closes all
    // workbooks with CloseAll.
    sheet_ = &c.Excel->Open(path.toStdString()).ActiveSheet();
  }
  // The workbook searched; empty when none is.
  const QString& Path() const { return path_; }
  // The amount of the first matching row above the register's total row.
  QString Amount(const QString& nomib, const QString& family, int sheets, bool nonEmpty) const {
    if (!sheet_) return {};
    for (int row = 7; row <= sheet_->LastRow(); ++row) {
      const QString c2 = TrimText(Cell(row, 2));
      const QString c3 = Cell(row, 3);
      if (TrimText(c3).toUpper().contains(QStringLiteral("ИТОГО"))) break;
      if (c2.isEmpty()) continue;
      const bool match = sheets > 1
                             ? c2.toUpper().contains(QStringLiteral("ИТОГО")) && c3.contains(family)
                             : c3.contains(family) && c2 == nomib;
      if (!match) continue;
      const QString amount = Cell(row, 14);
      if (nonEmpty && TrimText(amount).isEmpty()) continue;
      return amount;
    }
    return {};
  }

 private:
  QString Cell(int row, int column) const {
    return QString::fromStdString(sheet_->Text(row, column));
  }
  QString path_;
  workbook::Worksheet* sheet_ = nullptr;
};

// A tolerated pass over the check rows: a failure ends it with its section
// closed on what was listed and a line saying why, and ends the run.
void WalkSection(BudgetContext& c, Section& section, const std::function<void()>& walk) {
  try {
    walk();
  } catch (const std::exception& e) {
    c.St.IntakeAccepted = false;
    if (section.Opened()) section.Close(QString());
    c.Act().WriteLine(QStringLiteral("Проверка допустимых ошибок прервана: ") +
                      QString::fromUtf8(e.what()));
    throw;
  }
}

// Both passes read the same stored procedure for this report number, stationary type and
// institution id.
FbQuery OpenChecks(BudgetContext& c) {
  FbQuery q(c.Svc.Db, &c.Svc.Tr);
  q.setSql(QStringLiteral("select * from SP_PROVERKI_B (:repn, :tip_stac, :lpu)"));
  q.setParam(QStringLiteral("repn"), c.St.ReportNumber);
  q.setParam(QStringLiteral("tip_stac"), c.In.StacType);
  q.setParam(QStringLiteral("lpu"), c.In.Lpu.Id);
  q.Open();
  return q;
}

int ScalarInt(BudgetContext& c, const QString& sql,
              const QList<std::pair<QString, QVariant>>& params) {
  FbQuery q(c.Svc.Db, &c.Svc.Tr);
  q.setSql(sql);
  for (const auto& [n, v] : params) q.setParam(n, v);
  q.Open();
  // No row gives 0, and a null value such as SUM over no rows also converts to 0 through
  // QVariant::toInt.
  return q.Eof() ? 0 : q.Value(0, 0).toInt();
}

bool HasBudgetSheets(BudgetContext& c, int idIll) {
  return ScalarInt(
             c, QStringLiteral("select count(*) from mtl where (id_ill=:p_id_ill) and (oplat=2)"),
             {{QStringLiteral("p_id_ill"), idIll}}) > 0;
}

// Each call runs up to two scalar queries and scans every record of the check query by index, so
// the work per row grows with the size of the report.
RowFacts FactsOf(BudgetContext& c, const FbQuery& q, int idIll, Pass pass) {
  RowFacts f;
  f.StacType = c.In.StacType;
  f.LicensedTwice = c.St.ProfilesLicensedTwice;
  f.ReportYear = c.In.PeriodEnd.year();
  // The stay's first sheet in the report is the one with the lowest ID; its VIDMTL of 1 suppresses
  // the date rules OSH36 and OSH38.
  f.SheetKind1 = ScalarInt(c,
                           QStringLiteral("select first 1 VIDMTL from MTL where REPN=:repn and "
                                          "ID_ILL=:id_ill order by ID"),
                           {{QStringLiteral("repn"), c.St.ReportNumber},
                            {QStringLiteral("id_ill"), idIll}}) == 1;
  for (int row = 0; row < q.RecordCount(); ++row)
    if (q.Value(row, QStringLiteral("ID_ILL")).toInt() == idIll &&
        q.Value(row, QStringLiteral("VMTL")).toInt() == 1)
      f.StayHasVmtl1 = true;
  // The sheet number passed is the current record's N_MTL, so overlaps are counted for this
  // sheet's leaves only.
  if (pass == Pass::Blocking)
    f.LeaveCrossings =
        ScalarInt(c, QStringLiteral("select SUM(ERR) from CROSS_OTPUSK(:p_id_ill,:p_num_mtl)"),
                  {{QStringLiteral("p_id_ill"), idIll},
                   {QStringLiteral("p_num_mtl"), q.FieldByName(QStringLiteral("N_MTL"))}});
  return f;
}

// Removes the blocking stays with every row they have in the report.
void DeleteStays(BudgetContext& c, const QList<int>& stays) {
  CaseSet set;
  set.Cases = stays;
  RemoveCases(c.Svc.Db, c.Svc.Tr, set);
}

}  // namespace

void BlockingChecks(BudgetContext& c) {
  FbQuery q = OpenChecks(c);
  c.BeginPhase(QStringLiteral("Проверка ошибок..."), q.RecordCount());
  // The register is opened before the section so the section can name the register's workbook in
  // RegisterAmountError.
  const Register reg(c);
  Section section(
      c,
      QStringLiteral(
          "Обнаружены ошибки, по которым прием реестра пролеченных больных не возможен:"),
      reg.Path());
  // Consecutive records with the same ID_ILL are treated as sheets of one stay; a blocking sheet
  // makes every later consecutive sheet of that stay blocking too.
  int previous = -1;
  bool previousBlocking = false;
  QList<int> blocking;
  try {
    for (q.First(); !q.Eof(); q.Next()) {
      const CheckRow r(q);
      const int idIll = r.I("ID_ILL");
      Verdict v;
      // Stays with no OPLAT 2 sheet in mtl keep an empty verdict and are never listed or removed.
      if (HasBudgetSheets(c, idIll))
        v = Evaluate(r, FactsOf(c, q, idIll, Pass::Blocking), Pass::Blocking);
      const bool sameStay = idIll == previous;
      bool rowBlocking = v.Blocking || (sameStay && previousBlocking);
      // A blocking row without text is not listed but is still collected for removal below; this
      // happens to a later sheet of an already blocking stay that fired nothing itself.
      if (rowBlocking && !v.Text.isEmpty()) {
        if (!section.Opened()) c.St.IntakeAccepted = false;
        if (sameStay && previousBlocking)
          section.ListNextSheet(v.Text);
        else
          section.ListStay(r.Nomib(), r.T("FAMILY"),
                           reg.Amount(r.Nomib(), r.T("FAMILY"), r.I("KOL"), false), v.Text);
      }
      // E.g. rows A (blocking), A (clean), B (clean): the second A row is blocking through its
      // predecessor, and B starts fresh with previousBlocking false.
      if (!sameStay) {
        previous = idIll;
        previousBlocking = rowBlocking;
      } else if (rowBlocking) {
        previousBlocking = true;
      }
      // Each blocking stay is collected once, however many of its rows are blocking.
      if (rowBlocking && !blocking.contains(idIll)) blocking << idIll;
      c.Step();
    }
  } catch (const std::exception& e) {
    // The stays found blocking so far go, as they would have at the end of
    // the pass: none of them stays behind with the report. A database that
    // fails here too leaves them to the removal of the broken run's report.
    try {
      // The empty catch keeps the original exception as the one rethrown below.
      DeleteStays(c, blocking);
    } catch (const std::exception&) {
    }
    // The rest of the report is unchecked: the registry cannot be accepted
    // and the act must not say that no errors were found.
    c.St.IntakeAccepted = false;
    // The sum of what was listed before the failure becomes the blocking total that the closing
    // line of ToleratedChecks would add.
    if (section.Opened()) c.St.BlockingErrorsSum = section.Close(QString());
    c.Act().WriteLine(QStringLiteral("Проверка ошибок прервана: ") + QString::fromUtf8(e.what()));
    throw;
  }
  // Removal runs once, after the whole walk, with every stay collected.
  DeleteStays(c, blocking);
  c.St.BlockingErrorsSum = section.Close(QStringLiteral(
      "Ошибки, по которым прием реестра пролеченных больных не возможен не обнаружены."));
}

void ToleratedChecks(BudgetContext& c) {
  FbQuery q = OpenChecks(c);
  // Each phase opens the register again, finding the same workbook as the blocking pass.
  const Register reg(c);
  c.BeginPhase(QStringLiteral("Проверка допустимых ошибок..."), q.RecordCount());
  Section tolerated(
      c,
      QStringLiteral(
          "Обнаружены ошибки, которые не повлияют на прием реестра пролеченных больных:"),
      reg.Path());
  WalkSection(c, tolerated, [&] {
    for (q.First(); !q.Eof(); q.Next()) {
      const CheckRow r(q);
      const int idIll = r.I("ID_ILL");
      if (HasBudgetSheets(c, idIll)) {
        const Verdict v = Evaluate(r, FactsOf(c, q, idIll, Pass::Tolerated), Pass::Tolerated);
        // A row is listed only when some tolerated rule fired and no blocking rule did. The amount
        // must be non-empty and is matched as a single sheet by case-history number.
        if (!v.Blocking && v.Tolerated)
          tolerated.ListStay(r.Nomib(), r.T("FAMILY"),
                             reg.Amount(r.Nomib(), r.T("FAMILY"), 1, true), v.Text);
      }
      c.Step();
    }
  });
  c.St.NonBlockingErrorsSum = tolerated.Close(QStringLiteral(
      "Ошибки, которые не влияют на прием реестра пролеченных больных не обнаружены."));

  // The same check query is walked again from its first record, with the progress restarted for
  // this pass.
  c.BeginPhase(QStringLiteral("Проверка допустимых ошибок..."), q.RecordCount());
  Section entry(c,
                QStringLiteral("Обнаружены ошибки, допущенные при формировании базы пролеченных "
                               "больных по программе \"Квиллон\":"),
                reg.Path());
  WalkSection(c, entry, [&] {
    for (q.First(); !q.Eof(); q.Next()) {
      const CheckRow r(q);
      if (HasBudgetSheets(c, r.I("ID_ILL"))) {
        QString text;
        // OSH1 takes precedence; a row with both flags lists only "Невозм.ном.МТЛ.".
        if (r.Osh("OSH1"))
          text = QStringLiteral("Невозм.ном.МТЛ.");
        else if (r.Osh("OSH37"))
          text = QStringLiteral("Наруш.нумер.МТЛов.");
        if (!text.isEmpty())
          entry.ListStay(r.Nomib(), r.T("FAMILY"), reg.Amount(r.Nomib(), r.T("FAMILY"), 1, true),
                         text);
      }
      c.Step();
    }
  });
  c.St.EntryErrorsSum = entry.Close(QStringLiteral(
      "Ошибки, допущенные при формировании базы пролеченных больных по программе \"Квиллон\" не "
      "обнаружены."));
  // The grand total of incorrect data is written only when receiving, as the sum of the three
  // section totals.
  if (c.In.Receiving)
    c.Act().WriteLine(
        QStringLiteral("Всего по некорректным данным : ") +
        MoneyText(c.St.BlockingErrorsSum + c.St.NonBlockingErrorsSum + c.St.EntryErrorsSum));
  if (c.Excel) c.Excel->CloseAll();
  // Commits what was done through c.Svc.Tr up to here.
  c.Svc.Tr.Commit();
}

}  // namespace kelmo
