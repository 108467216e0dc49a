// Preliminary checks of a registry and the selection of each pass's cases.
#include "reception/preliminary/preliminary_checks.h"

#include <QSqlField>
#include <QSqlRecord>

#include "domain/common.h"
#include "domain/institution_fixes.h"
#include "domain/package_lists.h"
#include "domain/record_hash.h"
#include "firebird/fb_query.h"
#include "reception/loading/registry_dbf_set.h"
#include "reception/preliminary/reception_checks.h"

namespace kelmo {

namespace {

// Set once, when the program's statics are initialised, from the home region's policy code;
// IdentificationReason compares each record's trimmed pol_obl with it.
const QString kHomeRegion = QString::fromLatin1(TheHomeRegion().PolicyRegionCode);

// Discharge within the period for a stay that did not end in death, death
// within it otherwise; `tail` goes before the closing parenthesis.
QStringList PeriodCondition(const QString& tail = QString()) {
  // The second line closes the outer group with ")" or, with a tail, with " " + tail; with "%bm )"
  // the tail's macro text, e.g. "or (s.repeat_upl=1)", joins the two period branches as a third
  // alternative inside the same parentheses.
  return {QStringLiteral("(((s.out_stac>=:ps) and (s.out_stac<=:pp) and (s.res_lecen<>6)) or"),
          QStringLiteral("((s.dz>=:ps) and (s.dz<=:pp) and (s.res_lecen=6))") +
              (tail.isEmpty() ? QStringLiteral(")") : QStringLiteral(" ") + tail)};
}

// Each line ends with "and", so the condition that follows these lines in the statement completes
// it, e.g. "(s.family is not null) and".
QStringList NotNull(const QStringList& fields) {
  QStringList lines;
  for (const QString& f : fields)
    lines << QStringLiteral("(s.") + f + QStringLiteral(" is not null) and");
  return lines;
}

const QStringList kFilledFields = {"family", "name",    "pol",      "obl", "nomib",
                                   "socium", "in_stac", "out_stac", "dz",  "pol_obl"};

// Starts with the in-patient type, then requires every listed field to be filled; withRegion false
// leaves out obl and pol_obl, and `extra` fields are appended after the standard ones.
QStringList FilledCondition(const QStringList& extra = {}, bool withRegion = true) {
  QStringList fields;
  for (const QString& f : kFilledFields)
    if (withRegion || (f != QLatin1String("obl") && f != QLatin1String("pol_obl"))) fields << f;
  fields << extra;
  return QStringList{QStringLiteral("(s.tip_stac=:tip_stac) and")} + NotNull(fields);
}

// Every statement built from FilledCondition and PeriodCondition uses these three parameters, so
// each such query must call this before it opens.
void SetPeriodParams(dbfsql::TQuery& q, const ReceptionContext& ctx) {
  q.SetParam(QStringLiteral("tip_stac"), Number(ctx.StacType));
  q.SetParam(QStringLiteral("ps"), ctx.PeriodStart);
  q.SetParam(QStringLiteral("pp"), ctx.PeriodEnd);
}

// An invalid variant becomes an empty text rather than a conversion of nothing.
QString Text(const QVariant& v) {
  return v.isValid() ? v.toString() : QString();
}

// The frame restores the main window before a stop's lines; this check
// writes its own, so it does so itself.
void RestoreMainWindow(const ReceptionContext& ctx) {
  ctx.User().RestoreWindow();
}

}  // namespace

// The %uslovie macro chooses the comparison with '1137'; the rows kept are filled, in-period cases
// that have a sheet in mtl.dbf whose oplat is null or below 1.
QStringList OplNullSql() {
  return QStringList{QStringLiteral("Select s.* from stacion.dbf s"), QStringLiteral("where")} +
         FilledCondition() + PeriodCondition() +
         QStringList{QStringLiteral("and"), QStringLiteral("(s.pol_obl %uslovie '1137') and"),
                     QStringLiteral("id in (select id"), QStringLiteral("from mtl.dbf"),
                     QStringLiteral("where oplat is null or oplat<1)")};
}

// Counts every id row; compared with DistinctIdSql's count, the difference shows repeated ids.
QStringList DoubleIdSql() {
  return {QStringLiteral("Select id"), QStringLiteral("from stacion.dbf"),
          QStringLiteral("order by id")};
}

// Only the count of its rows is used. Ordered by its own column, the
// engine takes the distinct values in the order the table gives them rather
// than keeping a structure of every value seen.
QStringList DistinctIdSql() {
  return {QStringLiteral("Select distinct id"), QStringLiteral("from stacion.dbf"),
          QStringLiteral("order by id")};
}

// The same filled, in-period records with and without distinct; more plain rows than distinct ones
// means some case-history number is repeated.
QStringList NomibSql(bool distinct) {
  return QStringList{distinct ? QStringLiteral("Select distinct s.nomib from stacion.dbf s")
                              : QStringLiteral("Select s.nomib from stacion.dbf s"),
                     QStringLiteral("where")} +
         FilledCondition(
             {QStringLiteral("father"), QStringLiteral("dr"), QStringLiteral("num_karta")}) +
         PeriodCondition();
}

// Lists each case-history number that occurs more than once among those records, with its count.
QStringList DoubleNomibSql() {
  return QStringList{QStringLiteral("Select s.nomib, CAST(count(*) AS INTEGER) cnt"),
                     QStringLiteral("from stacion.dbf s"), QStringLiteral("where")} +
         FilledCondition(
             {QStringLiteral("father"), QStringLiteral("dr"), QStringLiteral("num_karta")}) +
         PeriodCondition() +
         QStringList{QStringLiteral("group by s.nomib"),
                     QStringLiteral("having CAST(count(*) AS INTEGER) > 1")};
}

// The region test wants both pol_obl and obl filled or a pol_obl other than '1137', which is why
// FilledCondition leaves the two out; only sheets whose oplat equals the bound kind and is 1, 6 or
// 7 join.
QStringList CheckIdentSql() {
  return QStringList{QStringLiteral("Select distinct s.id,s.polis,s.mcod,s.hash,family,name,"
                                    "father,nomib,seria,number, s.pol_obl, s.in_stac from "
                                    "stacion.dbf s"),
                     QStringLiteral("join mtl.dbf m on m.id=s.id"), QStringLiteral("where")} +
         FilledCondition({}, false) +
         QStringList{QStringLiteral("( ((s.pol_obl is not null) and (s.obl is not null)) or "
                                    "(s.pol_obl<>'1137') ) and")} +
         PeriodCondition() +
         QStringList{QStringLiteral("and (m.oplat=:oplat and m.oplat in (1,6,7))")};
}

// Two macros must be set before opening: %bm (the repeat condition or empty) and %uslovie ("=" or
// "<>").
QStringList StacionSelectionSql() {
  return QStringList{QStringLiteral("Select s.* from stacion.dbf s"), QStringLiteral("where")} +
         FilledCondition() + PeriodCondition(QStringLiteral("%bm )")) +
         QStringList{QStringLiteral("and"),
                     QStringLiteral("(s.pol_obl %uslovie '1137') and (s.id in (select m.id from "
                                    "mtl.dbf m where m.oplat=:oplat group by m.id) )")};
}

// The sheets of mtl.dbf whose case passes the same filters as StacionSelectionSql, where the
// sheet's own oplat equals the bound kind.
QStringList MtlSelectionSql() {
  return QStringList{QStringLiteral("select *"), QStringLiteral("from mtl.dbf"),
                     QStringLiteral("where id in"),
                     QStringLiteral("(select s.id from stacion.dbf s"), QStringLiteral("where")} +
         FilledCondition() + PeriodCondition(QStringLiteral("%m_bm)")) +
         QStringList{QStringLiteral("and"), QStringLiteral("(s.pol_obl %uslovie '1137')"),
                     QStringLiteral(")  and (oplat=:oplat)")};
}

// Groups the institution's licences of passport kinds 1 and 3 by profile name and age; a name and
// age present more than once marks the profiles as licensed twice.
void CheckLicensedProfiles(const ReceptionContext& ctx) {
  FbQuery LicPROV(ctx.Db, &ctx.Tr);
  LicPROV.setSql(QStringList{
      QStringLiteral("SELECT P.Name, PL.VOZRAST, CAST(COUNT(P.name) AS INTEGER) as CN"),
      QStringLiteral("from PASS_LPU pl, PROFIL p"), QStringLiteral("where"),
      QStringLiteral("  (pl.MZ in (1,3)) and"), QStringLiteral("  (pl.PROF_CODE=p.TIP_PROF) and"),
      QStringLiteral("  (pl.LPU_CODE=:lpu) and"), QStringLiteral("  (pl.TIP_STAC=:tip_stac)"),
      QStringLiteral("group by P.Name, PL.VOZRAST"),
      QStringLiteral("having (CAST(COUNT(P.name) AS INTEGER)>1)")});
  LicPROV.setParam(QStringLiteral("lpu"), ctx.LpuId);
  LicPROV.setParam(QStringLiteral("tip_stac"), Number(ctx.StacType));
  LicPROV.Open();
  // Any returned row sets the flag; only the count is read.
  ctx.State.ProfilesLicensedTwice = LicPROV.RecordCount() > 0;
  LicPROV.Close();
  // The expiring-licence check runs only when no profile is licensed twice.
  if (!ctx.State.ProfilesLicensedTwice) CheckExpiringLicences(ctx);
}

// Family in full, then the first letters of name and patronymic, each followed by a dot; an empty
// patronymic leaves two dots in a row, e.g. "Family N..".
QString ShortPatientName(const QString& family, const QString& name, const QString& father) {
  return TrimText(family) + QLatin1Char(' ') + TrimText(name).left(1) + QLatin1Char('.') +
         TrimText(father).left(1) + QLatin1Char('.');
}

// Checked in a fixed order, and the first reason found is returned: a missing attachment code
// (only for in-patient types above 1 and the home region), then an empty hash, then a failing
// checksum.
QString IdentificationReason(int stacType, const QVariantMap& fields) {
  const auto text = [&](const char* name) { return TrimText(Text(fields.value(name))); };
  if (stacType > 1 && text("pol_obl") == kHomeRegion && text("mcod").isEmpty())
    return QStringLiteral("Запись не имеет кода прикрипления (МКОД)");
  if (text("hash").isEmpty())
    return QStringLiteral("Запись не проходила страховую идентификацию в ТФ ОМС");
  QSqlRecord record;
  // The record handed to CheckRecordHash holds these seven fields, in this order, under these
  // names.
  for (const char* name : {"id", "mcod", "polis", "seria", "number", "in_stac", "hash"}) {
    QVariant value = fields.value(name);
    // The engine gives dates as ISO text; the checksum was made of the date.
    if (QLatin1String(name) == QLatin1String("in_stac") && value.isValid())
      value = QDate::fromString(value.toString(), Qt::ISODate);
    // The field's type is taken from the value itself, so in_stac goes in as a date once
    // converted.
    QSqlField field(QString::fromLatin1(name), value.metaType());
    field.setValue(value);
    record.append(field);
  }
  if (!CheckRecordHash(record))
    return QStringLiteral("Неверная контрольная сумма записи. Необходима идентификация.");
  // Empty means the record passed.
  return QString();
}

namespace {

// The registry of the payment kind and the required files.
bool RequiredFilesPresent(const ReceptionContext& ctx) {
  // When the registry of the chosen payment kind is not allowed, one line is written and no file
  // is looked for.
  ActFile& act = ctx.Act();
  if (!ThePackageLists().DbfRegistryAllowed) {
    act.WriteLine(QStringLiteral("Не найден файл реестра с выбранным видом оплаты."));
    return false;
  }
  bool present = true;
  // Every missing file is listed before returning, not only the first; files not required for the
  // period start are skipped.
  for (const RequiredFile& file : RequiredRegistryFiles()) {
    if (!RequiredFor(file, ctx.PeriodStart)) continue;
    if (ctx.FindRegistryFile(file.File).isEmpty()) {
      act.WriteLine(QStringLiteral("Отсутствует файл ") + file.File + QLatin1Char('.'));
      present = false;
    }
  }
  return present;
}

// Treatment sheets without a payment kind. True when the run stops.
bool PaymentKindMissing(const ReceptionContext& ctx) {
  // The %uslovie macro is set to "=", so only records whose pol_obl equals '1137' are checked
  // here.
  auto qOplNull = ctx.DbfQuery(OplNullSql());
  SetPeriodParams(*qOplNull, ctx);
  qOplNull->MacroParam(QStringLiteral("uslovie")).value = QStringLiteral("=");
  qOplNull->Open();
  if (qOplNull->IsEmpty()) return false;
  // The window is restored before the first line of this block.
  RestoreMainWindow(ctx);
  ActFile& act = ctx.Act();
  const QString rule = RuleLine(QLatin1Char('-'), 75);
  act.WriteLines(
      {QString(), QStringLiteral("Формирование и прием отчета не возможен, в связи с тем, что"),
       QStringLiteral("не у всех больных заполнен вид оплаты в mtl.dbf."), QString(), rule,
       TableRow({{QStringLiteral("Ист.бол."), 15},
                 {QStringLiteral("Фамилия"), 20},
                 {QStringLiteral("Имя"), 15},
                 {QStringLiteral("Отчество"), 20}})});
  // Each patient's row is preceded by a rule; the closing rule and the economist's signature line
  // follow the last row.
  for (qOplNull->First(); !qOplNull->Eof(); qOplNull->Next()) {
    act.WriteLine(rule);
    act.WriteLine(TableRow({{Text(qOplNull->FieldByName("Nomib")), 15},
                            {Text(qOplNull->FieldByName("Family")), 20},
                            {Text(qOplNull->FieldByName("Name")), 15},
                            {Text(qOplNull->FieldByName("Father")), 20}}));
  }
  act.WriteLines({rule, QString(), QStringLiteral("Подпись экономиста:")});
  // True makes CheckDbfRegistry return PaymentKindMissing.
  return true;
}

// Doubled identifiers (a warning only).
void CheckDoubledIds(const ReceptionContext& ctx) {
  // The total row count against the distinct count: ids 1, 2, 2 give 3 rows against 2, so a
  // doubled id is reported.
  auto qID1 = ctx.DbfQuery(DoubleIdSql());
  auto qID2 = ctx.DbfQuery(DistinctIdSql());
  // Only the row counts are needed, so both queries are opened forward only.
  for (auto* q : {qID1.get(), qID2.get()}) {
    q->SetUniDirectional(true);
    q->Open();
  }
  // Only a warning line is written; the run is not stopped here.
  if (qID1->RecordCount() > qID2->RecordCount())
    ctx.Act().WriteLines(
        {QStringLiteral("В Н И М А Н И Е !"), QStringLiteral("Обнаружены двойные ID."),
         QStringLiteral("Прием отчета Н Е В О З М О Ж Е Н даже если ошибки будут не найдены и "
                        "суммы предоставленные ЛПУ и посчитанные в ТФ ОМС сойдутся.")});
}

// Doubled case-history numbers (a warning only).
void CheckDoubledCaseNumbers(const ReceptionContext& ctx) {
  auto qMTL2 = ctx.DbfQuery(NomibSql(true));
  auto qMTL1 = ctx.DbfQuery(NomibSql(false));
  SetPeriodParams(*qMTL2, ctx);
  SetPeriodParams(*qMTL1, ctx);
  for (auto* q : {qMTL2.get(), qMTL1.get()}) {
    q->SetUniDirectional(true);
    q->Open();
  }
  // Equal counts mean no repeated number, and nothing is written.
  if (qMTL1->RecordCount() <= qMTL2->RecordCount()) return;
  ActFile& act = ctx.Act();
  // The wording depends on ctx.Receiving: the reception is impossible now, or will be.
  act.WriteLine(ctx.Receiving
                    ? QStringLiteral("В Н И М А Н И Е !  Обнаружены записи с одинаковым номером "
                                     "истории болезни. Прием отчета Н Е В О З М О Ж Е Н.")
                    : QStringLiteral("В Н И М А Н И Е !  Обнаружены записи с одинаковым номером "
                                     "истории болезни. Прием отчета будет Н Е В О З М О Ж Е Н."));
  // A third query names the numbers: each repeated one, joined with ", " and ended with a dot.
  auto qMTL3 = ctx.DbfQuery(DoubleNomibSql());
  SetPeriodParams(*qMTL3, ctx);
  qMTL3->Open();
  QString line = QStringLiteral("Номера историй болезни: ");
  bool first = true;
  for (qMTL3->First(); !qMTL3->Eof(); qMTL3->Next()) {
    if (!first) line += QStringLiteral(", ");
    line += Text(qMTL3->FieldByName("nomib"));
    first = false;
  }
  act.WriteLine(line + QLatin1Char('.'));
}

// The insurance identification. True when the run stops.
bool IdentificationFailed(const ReceptionContext& ctx) {
  auto chekIdent = ctx.DbfQuery(CheckIdentSql());
  SetPeriodParams(*chekIdent, ctx);
  // Only sheets of the run's payment kind take part.
  chekIdent->SetParam(QStringLiteral("oplat"), Code(ctx.PayKind));
  chekIdent->SetUniDirectional(true);
  chekIdent->Open();
  bool begun = false;
  for (chekIdent->First(); !chekIdent->Eof(); chekIdent->Next()) {
    QVariantMap fields;
    for (const char* name :
         {"id", "polis", "mcod", "hash", "seria", "number", "pol_obl", "in_stac"})
      fields.insert(name, chekIdent->FieldByName(name));
    const QString reason = IdentificationReason(Number(ctx.StacType), fields);
    if (reason.isEmpty()) continue;
    // The head is written lazily on the first failing record, so a registry where every record
    // passes writes nothing.
    if (!begun) WriteIdentTableHead(ctx.Act(), begun);
    WriteIdentTableRow(ctx.Act(), TrimText(Text(chekIdent->FieldByName("nomib"))),
                       ShortPatientName(Text(chekIdent->FieldByName("family")),
                                        Text(chekIdent->FieldByName("name")),
                                        Text(chekIdent->FieldByName("father"))),
                       reason);
  }
  // A blank line closes the table; `begun` doubles as the result, true when any record failed.
  if (begun) ctx.Act().WriteLine();
  return begun;
}

}  // namespace

// The order matters: the missing register is only noted at this point and returned after the
// structure and payment-kind stops, so those take precedence; the doubled-id, case-number,
// double-record and overlap checks only write lines; identification is last.
ReceptionStop CheckDbfRegistry(const ReceptionContext& ctx) {
  if (!RequiredFilesPresent(ctx)) return ReceptionStop::FilesMissing;
  bool registerMissing = false;
  if (ctx.Receiving) {
    // The register's name carries the in-patient type's number, e.g. type 2 gives "sreestr2.xls".
    const QString name = QStringLiteral("sreestr%1.xls").arg(Number(ctx.StacType));
    if (ctx.FindInstitutionWorkbook(name).isEmpty()) {
      ctx.Act().WriteLine(QStringLiteral("Отсутствует файл ") + name);
      registerMissing = true;
    }
  }
  // Any required field absent from mtl.dbf stops the run; the missing names are not written here.
  if (!MissingFields(DbfFieldNames(ctx.WorkFolder, QStringLiteral("mtl.dbf")), MtlRequiredFields())
           .isEmpty())
    return ReceptionStop::MtlStructure;
  if (!MissingFields(DbfFieldNames(ctx.WorkFolder, QStringLiteral("stacion.dbf")),
                     StacionRequiredFields())
           .isEmpty())
    return ReceptionStop::StacionStructure;
  if (PaymentKindMissing(ctx)) return ReceptionStop::PaymentKindMissing;
  // Reported only after the structure and payment-kind checks have passed.
  if (registerMissing) return ReceptionStop::RegisterMissing;
  CheckDoubledIds(ctx);
  CheckDoubledCaseNumbers(ctx);
  CheckDoubleRecords(ctx);
  CheckOverlappingStays(ctx);
  if (IdentificationFailed(ctx)) return ReceptionStop::Identification;
  return ReceptionStop::None;
}

PassSelection SelectPassCases(const ReceptionContext& ctx, Population population) {
  PassSelection sel;
  // Local cases have pol_obl equal to '1137', out-of-region cases have any other value.
  const QString uslovie =
      population == Population::Local ? QStringLiteral("=") : QStringLiteral("<>");
  const QStringList mtlFields = DbfFieldNames(ctx.WorkFolder, QStringLiteral("mtl.dbf"));
  const QStringList stacFields = DbfFieldNames(ctx.WorkFolder, QStringLiteral("stacion.dbf"));

  // When the registry needs it, every sheet of mtl.dbf, without a condition, is recoded to oplat 7
  // and vid_pom 5 before the cases are selected.
  if (RegistryNeedsRehabilitationRecoding(ctx.YearText, ctx.MonthIndex, ctx.LpuId)) {
    auto tMTL = ctx.DbfQuery({QStringLiteral("update mtl.dbf m set m.oplat=7, m.vid_pom=5")});
    tMTL->ExecSQL();
  }
  // Cases whose first sheet is rehabilitation care are rehabilitation cases.
  // A registry without the fields has nothing to correct.
  if (stacFields.contains(QStringLiteral("OPLAT")) &&
      mtlFields.contains(QStringLiteral("VID_POM"))) {
    // Runs after that recoding, so after it each case whose first sheet (nom_mtl=1) exists has
    // vid_pom 5 there and gets oplat 7.
    auto fix =
        ctx.DbfQuery({QStringLiteral("update stacion.dbf s set s.oplat=7 where (select "
                                     "m.vid_pom from mtl.dbf m where m.nom_mtl=1 and "
                                     "m.id=s.id)=5")});
    fix->ExecSQL();
  }
  // Field names are compared in upper case, as contains is case-sensitive; a registry without
  // REPEAT_UPL gets no repeat condition.
  sel.RepeatCondition = stacFields.contains(QStringLiteral("REPEAT_UPL"))
                            ? QStringLiteral("or (s.repeat_upl=1)")
                            : QString();

  // This query stays open in the returned selection, forward only, for the loading to walk.
  sel.qStacion = ctx.DbfQuery(StacionSelectionSql());
  SetPeriodParams(*sel.qStacion, ctx);
  sel.qStacion->SetParam(QStringLiteral("oplat"), Code(ctx.PayKind));
  sel.qStacion->MacroParam(QStringLiteral("bm")).value = sel.RepeatCondition;
  sel.qStacion->MacroParam(QStringLiteral("uslovie")).value = uslovie;
  sel.qStacion->SetUniDirectional(true);
  sel.qStacion->Open();

  // The sheets' query is opened only to see whether it has a row, then closed.
  auto qMtlOpl = ctx.DbfQuery(MtlSelectionSql());
  SetPeriodParams(*qMtlOpl, ctx);
  qMtlOpl->SetParam(QStringLiteral("oplat"), Code(ctx.PayKind));
  qMtlOpl->MacroParam(QStringLiteral("uslovie")).value = uslovie;
  qMtlOpl->MacroParam(QStringLiteral("m_bm")).value = sel.RepeatCondition;
  qMtlOpl->SetUniDirectional(true);
  qMtlOpl->Open();
  // The result's HasCases reports this sheets test, not whether qStacion found rows.
  sel.HasSheets = !qMtlOpl->IsEmpty();
  qMtlOpl->Close();
  if (!sel.HasSheets)
    ctx.Act().WriteLine(population == Population::Local
                            ? QStringLiteral("В базе не найден ни один больной по местному "
                                             "населению, относящийся к выбранному периоду.")
                            : QStringLiteral("В базе не найден ни один больной по иногороднему "
                                             "населению, относящийся к выбранному периоду."));
  return sel;
}

}  // namespace kelmo
