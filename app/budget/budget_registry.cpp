// The budget registry's files, structure and doubles (before loading), the
// institution's workbooks, and the run context's helpers.
#include <QDir>
#include <QFileInfo>

#include "budget_context.h"
#include "domain/common.h"
#include "domain/institution_fixes.h"
#include "domain/run_user.h"
#include "firebird/fb_query.h"
#include "oem_text.h"
#include "reception/loading/registry_dbf_set.h"
#include "reception/preliminary/doubles_overlaps.h"
#include "reception/preliminary/institution_workbooks.h"
#include "reception/preliminary/licence_expiry.h"
#include "reception/preliminary/registry_inputs.h"
#include "workbook/excel_application.h"
#include "workbook/workbook.h"
#include "workbook/worksheet.h"

namespace kelmo {

// Builds an unopened query whose database is the registry folder, so table names such as
// stacion.dbf resolve to files there. The caller owns the returned query and must bind any
// parameters and call Open itself.
std::unique_ptr<dbfsql::TXtQuery> BudgetContext::DbfQuery(const QStringList& lines) const {
  auto q = std::make_unique<dbfsql::TXtQuery>();
  q->SetDatabaseName(In.RegistryFolder);
  q->SetSQL(lines);
  return q;
}

// Looks the name up in the registry folder. An empty result means the file was not found, and
// CheckFiles treats it that way.
QString BudgetContext::FindFile(const QString& name) const {
  return FindRegistryInput(In.RegistryFolder, name);
}

// An empty result means the workbook was not found; ReadRegisterVersion and
// CheckInstitutionWorkbooks both report it as a missing file.
QString BudgetContext::FindWorkbook(const QString& xlsName) const {
  return FindInstitutionWorkbook(In.RegistryFolder, xlsName);
}

// The message names the patient, the offending text in quotes, and only the file-name part of the
// workbook path, because QFileInfo::fileName drops the directories. It is converted with
// toStdString so the Cyrillic text reaches runtime_error as UTF-8.
RegisterAmountError::RegisterAmountError(const QString& workbook, const QString& patient,
                                         const QString& text)
    : std::runtime_error((QStringLiteral("Сумма больного ") + patient +
                          QStringLiteral(" в реестре пролеченных больных ") +
                          QFileInfo(workbook).fileName() +
                          QStringLiteral(" не является числом: \"") + text + QLatin1Char('"'))
                             .toStdString()) {}

// There are three outcomes. Text that is blank after trimming gives nullopt, meaning no amount
// rather than an error. Parseable text gives the Money value. Anything else throws. For example, "
// 12.50 " is parsed as "12.50", while " abc " throws with "abc" in the message, since the trimmed
// text is what is reported.
std::optional<Money> RegisterAmount(const QString& text, const QString& workbook,
                                    const QString& patient) {
  const QString trimmed = TrimText(text);
  if (trimmed.isEmpty()) return std::nullopt;
  const std::optional<Money> amount = Money::FromString(trimmed);
  if (!amount) throw RegisterAmountError(workbook, patient, trimmed);
  return amount;
}

// Forwards to the run user's phase progress; Step below advances it by one record. Both are const
// because only Svc.User changes.
void BudgetContext::BeginPhase(const QString& caption, int count) const {
  Svc.User.BeginPhase(caption, count);
}

void BudgetContext::Step() const {
  Svc.User.StepRecord();
}

// Returns the body of a WHERE clause. Every line except the last ends in "and", so callers can
// append more lines. With false, 11 not-null lines are produced; with true, father and dr are
// added, giving 13. The last line closes a two-line OR group: a stay is in the period by out_stac
// when res_lecen is not 6, and by dz when it is 6. Both bounds are inclusive. The caller must bind
// tip_stac, ps and pp. PaymentKindMissing rewrites the last line and so depends on this layout.
QStringList BudgetContext::StayConditions(bool withFatherAndBirth) {
  QStringList lines{QStringLiteral("  (s.tip_stac=:tip_stac) and ")};
  QStringList fields{QStringLiteral("family"), QStringLiteral("name")};
  if (withFatherAndBirth) fields << QStringLiteral("father");
  fields << QStringLiteral("pol");
  if (withFatherAndBirth) fields << QStringLiteral("dr");
  fields << QStringList{QStringLiteral("obl"),      QStringLiteral("nomib"),
                        QStringLiteral("socium"),   QStringLiteral("in_stac"),
                        QStringLiteral("out_stac"), QStringLiteral("dz"),
                        QStringLiteral("pol_obl"),  QStringLiteral("num_karta")};
  for (const QString& f : fields) lines << QStringLiteral("  (s.%1 is not null) and").arg(f);
  lines << QStringLiteral("  (((s.out_stac>=:ps) and (s.out_stac<=:pp) and (s.res_lecen<>6)) or")
        << QStringLiteral("  ((s.dz>=:ps) and (s.dz<=:pp) and (s.res_lecen=6))) ");
  return lines;
}

// Binds exactly the three parameters that StayConditions uses. Queries built on kStrictPeriod have
// no tip_stac, so they bind only ps and pp themselves.
void BudgetContext::SetPeriodParams(dbfsql::TQuery& q) const {
  q.SetParam(QStringLiteral("tip_stac"), In.StacType);
  q.SetParam(QStringLiteral("ps"), In.PeriodStart);
  q.SetParam(QStringLiteral("pp"), In.PeriodEnd);
}

namespace {

// Invalid or NULL field values become an empty string, so blank DBF fields print as empty table
// cells.
QString Text(const QVariant& v) {
  return v.isValid() && !v.isNull() ? v.toString() : QString();
}
// An invalid date gives an empty string. Otherwise day 5 of month 3 prints as "05.03." followed by
// the four-digit year. Duplicate matching compares these strings, so two invalid dates count as
// equal.
QString DateText(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

// Used only to make the field comparisons in ListDuplicateStays ignore case.
QString Upper(const QString& s) {
  return s.toUpper();
}

}  // namespace

// Resets the flag first, so a clean run clears a result left by an earlier call. The query groups
// PASS_LPU rows with MZ 2 or 3 for this institution and in-patient type by profile name and UR_B;
// any group with more than one row means a profile is licensed twice.
void CheckLicences(BudgetContext& c) {
  c.St.ProfilesLicensedTwice = false;
  FbQuery q(c.Svc.Db, &c.Svc.Tr);
  q.setSql(QStringList{
      QStringLiteral("SELECT P.Name, PL.UR_B, CAST(COUNT(P.name) AS INTEGER) as CN"),
      QStringLiteral("from PASS_LPU pl, PROFIL p"), QStringLiteral("where"),
      QStringLiteral("  (pl.MZ in (2,3)) and"), QStringLiteral("  (pl.PROF_CODE=p.TIP_PROF) and"),
      QStringLiteral("  (pl.LPU_CODE=:lpu) and"), QStringLiteral("  (pl.TIP_STAC=:ts)"),
      QStringLiteral("group by P.Name, PL.UR_B"),
      QStringLiteral("having (CAST(COUNT(P.name) AS INTEGER)>1)")});
  q.setParam(QStringLiteral("lpu"), c.In.Lpu.Id);
  q.setParam(QStringLiteral("ts"), c.In.StacType);
  // Runs inside the service transaction, the same one later handed to FindExpiringLicences.
  q.Open();
  // A doubly licensed profile ends the check here, so the expiry check below does not run in that
  // case.
  if (q.RecordCount() > 0) {
    c.St.ProfilesLicensedTwice = true;
    return;
  }
  // The passport kinds {2, 3} match the MZ filter of the query above. Expiry is judged against the
  // reception date.
  const QList<ExpiringLicence> expiring = FindExpiringLicences(
      c.Svc.Db, &c.Svc.Tr, c.In.Lpu.Id, c.In.StacType, c.In.ReceptionDate, PassportKinds{2, 3});
  // When nothing is expiring, nothing is written to the act and no message is shown.
  if (expiring.isEmpty()) return;
  c.Act().WriteLines(ExpiringLicenceActLines(expiring));
  c.Svc.User.Message(ExpiringLicenceCaption(), ExpiringLicenceMessage(expiring),
                     RunMessageIcon::Information);
  c.Svc.User.Beep();
}

// Each missing file gets its own act line; the loop does not stop at the first one. MissingFile is
// only ever set here, never cleared, so a flag already raised by an earlier check also makes this
// return false.
bool CheckFiles(BudgetContext& c) {
  struct Required {
    const char* file;
    const char* line;
  };
  // File names are plain Latin-1, but the message lines hold Cyrillic, so they are decoded with
  // fromUtf8 when written.
  static const Required kFiles[] = {{"mtl.dbf", "Отсутствует файл mtl.dbf."},
                                    {"stacion.dbf", "Отсутствует файл stacion.dbf."},
                                    {"operat.dbf", "Отсутствует файл operat.dbf."},
                                    {"otpusk.dbf", "Отсутствует файл otpusk.dbf."}};
  for (const Required& r : kFiles)
    if (c.FindFile(QString::fromLatin1(r.file)).isEmpty()) {
      c.Act().WriteLine(QString::fromUtf8(r.line));
      c.St.MissingFile = true;
    }
  // mtlusl.dbf is required only when the institution is priced by services.
  if (BudgetPricedByServices(c.In.Lpu.Id) && c.FindFile(QStringLiteral("mtlusl.dbf")).isEmpty()) {
    c.Act().WriteLine(QStringLiteral("Отсутствует файл mtlusl.dbf"));
    c.St.MissingFile = true;
  }
  return !c.St.MissingFile;
}

// The file name follows the in-patient type, for example type 2 gives sreestr2.xls. When it is
// missing, both MissingFile and RegisterMissing are raised and Excel is never opened.
void ReadRegisterVersion(BudgetContext& c) {
  const QString name = QStringLiteral("sreestr%1.xls").arg(c.In.StacType);
  const QString path = c.FindWorkbook(name);
  if (path.isEmpty()) {
    c.Act().WriteLine(QStringLiteral("Отсутствует файл ") + name);
    c.St.MissingFile = true;
    c.St.RegisterMissing = true;
    return;
  }
  workbook::Worksheet& sheet = c.Excel->Open(path.toStdString()).ActiveSheet();
  // Scans column 2 from row 7 down to the sheet's last row, capped at 9999. The first cell
  // containing the marker word is stored whole. If none is found, RegisterVersion keeps its
  // previous value.
  for (int row = 7; row <= 9999 && row <= sheet.LastRow(); ++row) {
    const QString text = QString::fromStdString(sheet.Text(row, 2));
    if (text.contains(QStringLiteral("Версия"))) {
      c.St.RegisterVersion = text;
      break;
    }
  }
  // Closes the workbook once the scan ends, whether or not a version line was found.
  c.Excel->CloseAll();
}

// REANIM is checked first, so a file missing it returns 1 even when OPLAT or OTDELENIE are also
// absent. The result is 2 when only those two are missing, and 0 when all three fields exist.
int CheckMtlStructure(BudgetContext& c) {
  const QStringList fields = DbfFieldNames(c.In.RegistryFolder, QStringLiteral("mtl.dbf"));
  if (!MissingFields(fields, {QStringLiteral("REANIM")}).isEmpty()) return 1;
  if (!MissingFields(fields, {QStringLiteral("OPLAT"), QStringLiteral("OTDELENIE")}).isEmpty())
    return 2;
  return 0;
}

bool PaymentKindMissing(BudgetContext& c) {
  QStringList sql{QStringLiteral("Select s.* from stacion.dbf s"), QStringLiteral("Where ")};
  QStringList cond = BudgetContext::StayConditions();
  // The replacement keeps the original closing OR line and only appends "and", so the subquery on
  // mtl.dbf can follow it.
  cond.last() = QStringLiteral("  ((s.dz>=:ps) and (s.dz<=:pp) and (s.res_lecen=6))) and");
  sql << cond
      << QStringList{QStringLiteral("  (id in "), QStringLiteral("     (select id"),
                     QStringLiteral("      from mtl.dbf "),
                     QStringLiteral("      where oplat is null or oplat<1)"),
                     QStringLiteral("   )")};
  auto q = c.DbfQuery(sql);
  c.SetPeriodParams(*q);
  q->Open();
  // No matching stay means every payment kind is filled in; nothing is written and false is
  // returned.
  if (q->IsEmpty()) return false;
  const QString rule = RuleLine(QLatin1Char('-'), 75);
  c.Act().WriteLines(
      {QString(), QStringLiteral("Формирование и прием отчета не возможен, в связи с тем, что"),
       QStringLiteral("не у всех больных заполнен вид оплаты в mtl.dbf."), QString(), rule,
       TableRow({{QStringLiteral("Ист.бол."), 15},
                 {QStringLiteral("Фамилия"), 20},
                 {QStringLiteral("Имя"), 15},
                 {QStringLiteral("Отчество"), 20}})});
  // Each patient row is preceded by a rule line. The history column shows nomib and num_karta
  // joined with a slash.
  for (q->First(); !q->Eof(); q->Next())
    c.Act().WriteLines(
        {rule, TableRow({{Text(q->FieldByName(QStringLiteral("NOMIB"))) + QLatin1Char('/') +
                              Text(q->FieldByName(QStringLiteral("NUM_KARTA"))),
                          15},
                         {Text(q->FieldByName(QStringLiteral("FAMILY"))), 20},
                         {Text(q->FieldByName(QStringLiteral("NAME"))), 15},
                         {Text(q->FieldByName(QStringLiteral("FATHER"))), 20}})});
  c.Act().WriteLines({rule, QString(), QStringLiteral("Подпись экономиста:")});
  return true;
}

namespace {

// Counts run over all of stacion.dbf, with no period or type filter. Fewer distinct ids than rows
// means some id repeats; the ids themselves are not listed.
void CheckDoubledIds(BudgetContext& c) {
  auto all = c.DbfQuery({QStringLiteral("Select id"), QStringLiteral("from stacion.dbf"),
                         QStringLiteral("order by id")});
  auto distinct =
      c.DbfQuery({QStringLiteral("Select distinct id"), QStringLiteral("from stacion.dbf")});
  all->Open();
  distinct->Open();
  if (distinct->RecordCount() < all->RecordCount()) {
    c.Act().WriteLines({QStringLiteral("В Н И М А Н И Е !"),
                        QStringLiteral("Обнаружены двойные ID."),
                        QStringLiteral("Прием отчета Н Е В О З М О Ж Е Н даже если ошибки будут не "
                                       "найдены и суммы предоставленные ЛПУ и посчитанные в ZEVU "
                                       "сойдутся.")});
    // IntakeAccepted is only ever cleared in these checks, never set back to true.
    c.St.IntakeAccepted = false;
  }
}

// Uses StayConditions(true), so only rows with father and dr filled in are counted. For example,
// rows (12,1,d1), (12,1,d1) and (13,1,d2) give 3 rows but 2 distinct triples, and the groups query
// returns 12/1.
void CheckDoubledNomib(BudgetContext& c) {
  const QStringList where =
      QStringList{QStringLiteral("Where ")} + BudgetContext::StayConditions(true);
  auto all = c.DbfQuery(
      QStringList{QStringLiteral("Select s.nomib, s.num_karta, s.in_stac from stacion.dbf s")} +
      where);
  auto distinct =
      c.DbfQuery(QStringList{QStringLiteral(
                     "Select distinct s.nomib, s.num_karta, s.in_stac from stacion.dbf s")} +
                 where);
  auto groups = c.DbfQuery(
      QStringList{
          QStringLiteral("Select s.nomib,s.num_karta, s.in_stac, CAST(count(*) AS INTEGER) cnt"),
          QStringLiteral("from stacion.dbf s")} +
      where +
      QStringList{QStringLiteral("group by s.nomib,s.num_karta, s.in_stac"),
                  QStringLiteral("having count(*) > 1")});
  // All three queries are bound and opened up front, even though groups is read only when
  // duplicates exist.
  for (auto* q : {all.get(), distinct.get(), groups.get()}) {
    c.SetPeriodParams(*q);
    q->Open();
  }
  // With no duplicate triple, nothing is written and IntakeAccepted is left as it was.
  if (distinct->RecordCount() >= all->RecordCount()) return;
  c.St.IntakeAccepted = false;
  // The message tense follows In.Receiving: intake is refused now, or will be refused.
  c.Act().WriteLine(
      c.In.Receiving ? QStringLiteral("В Н И М А Н И Е !  Обнаружены записи с одинаковым номером "
                                      "истории болезни. Прием отчета Н Е В О З М О Ж Е Н.")
                     : QStringLiteral("В Н И М А Н И Е !  Обнаружены записи с одинаковым номером "
                                      "истории болезни. Прием отчета будет Н Е В О З М О Ж Е Н."));
  QStringList pairs;
  for (groups->First(); !groups->Eof(); groups->Next())
    pairs << Text(groups->FieldByName(QStringLiteral("nomib"))) + QLatin1Char('/') +
                 Text(groups->FieldByName(QStringLiteral("num_karta")));
  c.Act().WriteLine(QStringLiteral("Номера историй болезни: ") + pairs.join(QStringLiteral(", ")) +
                    QLatin1Char('.'));
}

// Unlike StayConditions, both bounds are strict, so a stay ending exactly on ps or pp is left out.
// There is no tip_stac condition, so every in-patient type is read and the type filter is applied
// in code.
const QStringList kStrictPeriod = {
    QStringLiteral("where  "),
    QStringLiteral("  (((out_stac>:ps) and (out_stac<:pp) and (res_lecen<>6)) or"),
    QStringLiteral("  ((dz>:ps) and (dz<:pp) and (res_lecen=6)))")};

// ListDuplicateStays: rows of one patient and stay recorded twice.
void ListDuplicateStays(BudgetContext& c) {
  auto all = c.DbfQuery(
      QStringList{QStringLiteral("select NOMIB, NUM_KARTA, ID, FAMILY, NAME, FATHER, DOKUMENT, "
                                 "SERIA, NUMBER, IN_STAC, OUT_STAC, TIP_STAC"),
                  QStringLiteral("from Stacion.dbf")} +
      kStrictPeriod);
  // The distinct query omits NOMIB, ID and TIP_STAC. Rows for the same person and dates under
  // different history numbers or types therefore collapse to one, and the row counts differ.
  auto distinct = c.DbfQuery(
      QStringList{QStringLiteral("select distinct NUM_KARTA, FAMILY, NAME, FATHER, DOKUMENT, "
                                 "SERIA, NUMBER, IN_STAC, OUT_STAC"),
                  QStringLiteral("from Stacion.dbf")} +
      kStrictPeriod);
  for (auto* q : {all.get(), distinct.get()}) {
    q->SetParam(QStringLiteral("ps"), c.In.PeriodStart);
    q->SetParam(QStringLiteral("pp"), c.In.PeriodEnd);
    q->Open();
  }
  // Records whether the table header has been written; it also decides whether the closing "none
  // found" line appears.
  bool listed = false;
  if (all->RecordCount() != distinct->RecordCount()) {
    struct Entry {
      QString family, name, father, seria, number, in, out;
      int dokument = 0;
      int count = 0;
      bool ofType = false;
    };
    std::vector<Entry> entries;
    for (distinct->First(); !distinct->Eof(); distinct->Next()) {
      // Distinct rows with a blank family name are skipped, so their repeats are never counted.
      if (TrimText(Text(distinct->FieldByName(QStringLiteral("FAMILY")))).isEmpty()) continue;
      // NUM_KARTA is selected but not stored. Two distinct rows differing only in it therefore
      // give identical entries, and the break below sends every match to the first of them.
      entries.push_back({Text(distinct->FieldByName(QStringLiteral("FAMILY"))),
                         Text(distinct->FieldByName(QStringLiteral("NAME"))),
                         Text(distinct->FieldByName(QStringLiteral("FATHER"))),
                         Text(distinct->FieldByName(QStringLiteral("SERIA"))),
                         Text(distinct->FieldByName(QStringLiteral("NUMBER"))),
                         DateText(distinct->FieldAsDate(QStringLiteral("IN_STAC"))),
                         DateText(distinct->FieldAsDate(QStringLiteral("OUT_STAC"))),
                         distinct->FieldByName(QStringLiteral("DOKUMENT")).toInt()});
    }
    for (all->First(); !all->Eof(); all->Next()) {
      const QString family = Upper(Text(all->FieldByName(QStringLiteral("FAMILY"))));
      const QString name = Upper(Text(all->FieldByName(QStringLiteral("NAME"))));
      const QString father = Upper(Text(all->FieldByName(QStringLiteral("FATHER"))));
      const QString seria = Upper(Text(all->FieldByName(QStringLiteral("SERIA"))));
      const QString number = Upper(Text(all->FieldByName(QStringLiteral("NUMBER"))));
      const int dokument = all->FieldByName(QStringLiteral("DOKUMENT")).toInt();
      const QString in = DateText(all->FieldAsDate(QStringLiteral("IN_STAC")));
      const QString out = DateText(all->FieldAsDate(QStringLiteral("OUT_STAC")));
      // Matching ignores case on the text fields and compares the dates as formatted strings. A
      // row counts toward the first equal entry only.
      for (Entry& e : entries) {
        if (Upper(e.family) != family || Upper(e.name) != name || Upper(e.father) != father ||
            Upper(e.seria) != seria || Upper(e.number) != number || e.dokument != dokument ||
            e.in != in || e.out != out)
          continue;
        ++e.count;
        // An entry is flagged once any of its rows has the chosen in-patient type.
        if (all->FieldByName(QStringLiteral("TIP_STAC")).toInt() == c.In.StacType) e.ofType = true;
        break;
      }
    }
    const QString rule = RuleLine(QLatin1Char('-'), 109);
    for (const Entry& e : entries) {
      // Lists only entries seen at least twice with at least one row of the chosen type. For
      // example, three rows of types 1, 1 and 2 with StacType 2 give count 3 and ofType true, so
      // the entry is listed. If the counts differed but no entry qualifies, the "none found" line
      // is written.
      if (e.count <= 1 || !e.ofType) continue;
      if (!listed) {
        c.Act().WriteLine(QStringLiteral("Обнаружены двойные записи в базе:"));
        c.St.IntakeAccepted = false;
        c.Act().WriteLines({rule,
                            TableRow({{QStringLiteral("Фамилия"), 20},
                                      {QStringLiteral("Имя"), 15},
                                      {QStringLiteral("Отчество"), 15},
                                      {QStringLiteral("Вид документа"), 15},
                                      {QStringLiteral("Серия"), 5},
                                      {QStringLiteral("Номер док."), 10},
                                      {QStringLiteral("Дата пост."), 10},
                                      {QStringLiteral("Дата вып."), 10}}),
                            rule});
        listed = true;
      }
      c.Act().WriteLine(TableRow({{e.family, 20},
                                  {e.name, 15},
                                  {e.father, 15},
                                  {QString::number(e.dokument), 15},
                                  {e.seria, 5},
                                  {e.number, 10},
                                  {e.in, 10},
                                  {e.out, 10}}));
    }
    if (listed) c.Act().WriteLine(rule);
  }
  if (!listed) c.Act().WriteLine(QStringLiteral("Двойных записей в базе не обнаружено."));
}

// ListOverlappingStays: stays of one patient whose dates overlap, listed
// when one of them has the chosen in-patient type; names in page 866 are
// shown converted.
void ListOverlappingStays(BudgetContext& c) {
  // Sorting by person, birth date and stay dates puts each patient's stays next to each other in
  // date order before they are passed to CollectOverlappingStays.
  auto q = c.DbfQuery(
      QStringList{QStringLiteral("select NOMIB, NUM_KARTA, FAMILY, NAME, FATHER, DR, TIP_STAC, "
                                 "IN_STAC, OUT_STAC"),
                  QStringLiteral("from Stacion.dbf")} +
      kStrictPeriod +
      QStringList{QStringLiteral("order by family, name, father, dr, in_stac, out_stac")});
  q->SetParam(QStringLiteral("ps"), c.In.PeriodStart);
  q->SetParam(QStringLiteral("pp"), c.In.PeriodEnd);
  q->Open();
  std::vector<OverlapStay> ordered;
  for (q->First(); !q->Eof(); q->Next()) {
    OverlapStay s;
    s.Nomib = Text(q->FieldByName(QStringLiteral("NOMIB"))) + QLatin1Char('/') +
              Text(q->FieldByName(QStringLiteral("NUM_KARTA")));
    s.Family = Text(q->FieldByName(QStringLiteral("FAMILY")));
    s.Name = Text(q->FieldByName(QStringLiteral("NAME")));
    s.Father = Text(q->FieldByName(QStringLiteral("FATHER")));
    // The birth date is kept as display text. The stay dates stay as QDate values and are
    // formatted only when printed.
    s.Dr = DateText(q->FieldAsDate(QStringLiteral("DR")));
    s.TipStac = q->FieldByName(QStringLiteral("TIP_STAC")).toInt();
    s.InStac = q->FieldAsDate(QStringLiteral("IN_STAC"));
    s.OutStac = q->FieldAsDate(QStringLiteral("OUT_STAC"));
    ordered.push_back(std::move(s));
  }
  std::vector<OverlapStay> list = CollectOverlappingStays(ordered);
  // A false result means no overlap group involves the chosen type. Only the notice is written,
  // and IntakeAccepted is untouched.
  if (!MarkOverlapGroups(list, c.In.StacType)) {
    c.Act().WriteLine(
        QStringLiteral("В базе не обнаружено случаев госпитализации с перекрытием "
                       "сроков по выбранному типу стационара."));
    return;
  }
  c.Act().WriteLine(
      QStringLiteral("В базе обнаружены случаи госпитализации с перекрытием сроков лечения:"));
  c.St.IntakeAccepted = false;
  const QString rule = RuleLine(QLatin1Char('-'), 107);
  c.Act().WriteLines({rule, TableRow({{QStringLiteral("Ист.бол."), 15},
                                      {QStringLiteral("Фамилия"), 20},
                                      {QStringLiteral("Имя"), 15},
                                      {QStringLiteral("Отчество"), 15},
                                      {QStringLiteral("Дата рожд."), 10},
                                      {QStringLiteral("ТС"), 3},
                                      {QStringLiteral("Дата пост."), 10},
                                      {QStringLiteral("Дата вып."), 10}})});
  // Only stays marked by MarkOverlapGroups are printed. Name fields pass through the code-page
  // conversion; the other columns print as stored.
  for (const OverlapStay& s : list) {
    if (!s.Marked) continue;
    c.Act().WriteLines({rule, TableRow({{s.Nomib, 15},
                                        {OemToAnsiIfNeeded(s.Family), 20},
                                        {OemToAnsiIfNeeded(s.Name), 15},
                                        {OemToAnsiIfNeeded(s.Father), 15},
                                        {s.Dr, 10},
                                        {QString::number(s.TipStac), 3},
                                        {DateText(s.InStac), 10},
                                        {DateText(s.OutStac), 10}})});
  }
  c.Act().WriteLine(rule);
}

}  // namespace

// Runs the four checks in a fixed order. Each writes its own section of the act and may clear
// IntakeAccepted, and none stops the ones after it.
void CheckDoubles(BudgetContext& c) {
  CheckDoubledIds(c);
  CheckDoubledNomib(c);
  ListDuplicateStays(c);
  ListOverlappingStays(c);
}

// Counts stays of the chosen type in the period that pass StayConditions without the father and
// birth-date requirements.
int CountPeriodStays(BudgetContext& c) {
  auto q = c.DbfQuery(
      QStringList{QStringLiteral("Select s.* from stacion.dbf s"), QStringLiteral("Where ")} +
      BudgetContext::StayConditions());
  c.SetPeriodParams(*q);
  q->Open();
  return q->RecordCount();
}

// The line ")  and oplat=2" closes the id subquery and then filters mtl.dbf. The count is of mtl
// rows, so a stay with two such rows counts twice.
int CountBudgetSheets(BudgetContext& c) {
  auto q =
      c.DbfQuery(QStringList{QStringLiteral("select *"), QStringLiteral("from mtl.dbf"),
                             QStringLiteral("where id in"), QStringLiteral(" (Select id"),
                             QStringLiteral("  from stacion.dbf s"), QStringLiteral("Where ")} +
                 BudgetContext::StayConditions() + QStringList{QStringLiteral(")  and oplat=2")});
  c.SetPeriodParams(*q);
  q->Open();
  return q->RecordCount();
}

// Returns 1 when sfakt or sreestr is missing; both are checked, so both can be reported, and
// MissingFile is set. A missing profils workbook is reported but does not stop the check.
int CheckInstitutionWorkbooks(BudgetContext& c) {
  const int n = c.In.StacType;
  const QString sfakt = QStringLiteral("sfakt%1.xls").arg(n);
  const QString sreestr = QStringLiteral("sreestr%1.xls").arg(n);
  const QString profils = QStringLiteral("profils%1.xls").arg(n);
  bool missing = false;
  for (const QString& name : {sfakt, sreestr})
    if (c.FindWorkbook(name).isEmpty()) {
      c.Act().WriteLine(QStringLiteral("Отсутствует файл ") + name);
      missing = true;
    }
  if (c.FindWorkbook(profils).isEmpty())
    c.Act().WriteLine(QStringLiteral("Отсутствует файл ") + profils);
  if (missing) {
    c.St.MissingFile = true;
    return 1;
  }
  workbook::Worksheet& sheet = c.Excel->Open(c.FindWorkbook(sfakt).toStdString()).ActiveSheet();
  // The total row is read from row 17: the label in column 1, bed days in column 3 and the sum in
  // column 9. Upper-casing the label makes the search for the marker word ignore case.
  const QString head = TrimText(QString::fromStdString(sheet.Text(17, 1))).toUpper();
  const QString days = TrimText(QString::fromStdString(sheet.Text(17, 3)));
  const QString sum = TrimText(QString::fromStdString(sheet.Text(17, 9)));
  bool daysOk = false;
  // Bed days must parse as a whole number. "120" gives 120, while "120,5" leaves daysOk false and
  // the result becomes 2.
  const int bedDays = days.toInt(&daysOk);
  // The sum as the decimal the cell shows, exactly.
  const std::optional<Money> amount = Money::FromField(sum);
  // The workbook is closed before validation, so it is closed on both the success and the
  // malformed path.
  c.Excel->CloseAll();
  // A total that is not a number is as malformed as a missing one.
  if (!head.contains(QStringLiteral("ВСЕГО")) || days.isEmpty() || sum.isEmpty() || !daysOk ||
      !amount)
    return 2;
  // State is updated only on success; a return of 2 leaves the earlier bed days and units
  // unchanged.
  c.St.LpuInvoiceBedDays = bedDays;
  c.St.LpuInvoiceUnits = amount->units();
  return 0;
}

}  // namespace kelmo
