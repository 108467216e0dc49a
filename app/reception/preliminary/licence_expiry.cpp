// Licences of bed profiles that end soon, and the identification table.
#include "reception/preliminary/licence_expiry.h"

#include "domain/common.h"
#include "firebird/fb_database.h"
#include "firebird/fb_query.h"
#include "reception/preliminary/reception_checks.h"

namespace kelmo {

namespace {

// The reception date is bound as a parameter; the 30 days are counted in
// whole days between the two dates.
const QStringList kLicencesSql = {
    QStringLiteral("select p.NAME, pl.DATE_END"),
    QStringLiteral("from PASS_LPU pl, PROFIL p"),
    QStringLiteral("where"),
    QStringLiteral("  (pl.MZ in (:mz1,:mz2)) and"),
    QStringLiteral("  (pl.PROF_CODE=p.TIP_PROF) and"),
    QStringLiteral("  (pl.LPU_CODE=:lpu) and"),
    QStringLiteral("  (pl.TIP_STAC=:tip_stac) and"),
    QStringLiteral("  (cast(pl.DATE_END as date)>=cast(:d_priem as date)) and"),
    QStringLiteral("  (cast(pl.DATE_BEG as date)<=cast(:d_priem as date)) and"),
    QStringLiteral(
        "  (datediff(day from cast(:d_priem as date) to cast(pl.DATE_END as date))<=30)"),
    QStringLiteral("order by pl.DATE_END, p.NAME"),
};

// The rule line drawn under the table's head and under every row; the widths of its three dashed
// segments are those the header gives the table's columns (8, 27 and 59).
const QString kIdentRule = QStringLiteral(
    "|--------|---------------------------|-------------------------------------------------------"
    "----|");

// Right-aligns by padding on the left with spaces up to `width`, e.g. "12" at width 8 becomes six
// spaces then "12". A text as long as the width or longer comes back whole and uncut, so that row
// runs wider than the rule.
QString Cell(const QString& text, int width) {
  return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

}  // namespace

// Binds all five parameters, reads every row into the list in the statement's order (end date,
// then name), and closes the query before returning, so the list does not depend on the query. The
// 30-day window counts whole days: with the reception on the 1st of a 31-day month, an end on the
// 31st (30 days) is kept and one on the 1st of the next month (31 days) is not.
QList<ExpiringLicence> FindExpiringLicences(FbDatabase& db, FbTransaction* tr, int lpuId,
                                            int tipStac, const QDate& receptionDate,
                                            PassportKinds kinds) {
  FbQuery qLic(db, tr);
  qLic.setSql(kLicencesSql);
  // Both kinds go into the `in` list; with the defaults these are 1 and 3.
  qLic.setParam(QStringLiteral("mz1"), kinds.first);
  qLic.setParam(QStringLiteral("mz2"), kinds.second);
  qLic.setParam(QStringLiteral("lpu"), lpuId);
  qLic.setParam(QStringLiteral("tip_stac"), tipStac);
  qLic.setParam(QStringLiteral("d_priem"), receptionDate);
  qLic.Open();
  QList<ExpiringLicence> licences;
  // One licence per row, the profile's name trimmed; an empty result gives an empty list.
  for (qLic.First(); !qLic.Eof(); qLic.Next())
    licences.append({TrimText(qLic.FieldByName(QStringLiteral("NAME")).toString()),
                     qLic.FieldByName(QStringLiteral("DATE_END")).toDate()});
  qLic.Close();
  return licences;
}

QString LicenceLine(const ExpiringLicence& licence) {
  return licence.Name + QStringLiteral(". Окончание лицензии: ") +
         licence.DateEnd.toString(QStringLiteral("dd.MM.yyyy"));
}

QStringList ExpiringLicenceActLines(const QList<ExpiringLicence>& licences) {
  QStringList lines;
  // No licences means no lines at all, not even the head line, so the act is left unchanged.
  if (licences.isEmpty()) return lines;
  lines << QStringLiteral("Обнаружены заканчивающиеся лицензии:");
  for (const ExpiringLicence& licence : licences) lines << LicenceLine(licence);
  return lines;
}

QString ExpiringLicenceMessage(const QList<ExpiringLicence>& licences) {
  QString text;
  // Every line, the last one included, ends with CR; an empty list gives an empty text.
  for (const ExpiringLicence& licence : licences) text += LicenceLine(licence) + QLatin1Char('\r');
  return text;
}

QString ExpiringLicenceCaption() {
  return QStringLiteral("Внимание, обнаружены заканчивающиеся лицензии...");
}

QStringList IdentTableHeadLines() {
  return {
      QString(),
      QStringLiteral("Дальнейший формирование/прием отчета не возможен, в связи с тем, что "
                     "обнаружены записи "),
      QStringLiteral("не прошедшие идентификацию в ТФ ОМС:"),
      kIdentRule,
      QStringLiteral("| № И.Б. |           ФИО             |                          Причина    "
                     "                      |"),
      kIdentRule,
  };
}

QStringList IdentTableRowLines(const QString& number, const QString& name, const QString& reason) {
  // Each text is trimmed before it is padded, so stray spaces in the registry do not shift the
  // alignment; the rule follows each row, which closes the table after any row.
  return {QLatin1Char('|') + Cell(TrimText(number), 8) + QLatin1Char('|') +
              Cell(TrimText(name), 27) + QLatin1Char('|') + Cell(TrimText(reason), 59) +
              QLatin1Char('|'),
          kIdentRule};
}

// --- The run's entry points ---

void CheckExpiringLicences(const ReceptionContext& ctx) {
  // The default passport kinds (1 and 3) are used here; the trimmed names and end dates come back
  // ordered by end date.
  const QList<ExpiringLicence> licences =
      FindExpiringLicences(ctx.Db, &ctx.Tr, ctx.LpuId, Number(ctx.StacType), ctx.ReceptionDate);
  // With nothing ending soon the act, the message box and the beep are all skipped.
  if (licences.isEmpty()) return;
  ctx.Act().WriteLines(ExpiringLicenceActLines(licences));
  ctx.User().Message(ExpiringLicenceCaption(), ExpiringLicenceMessage(licences),
                     RunMessageIcon::Information);
  ctx.User().Beep();
}

void WriteIdentTableHead(ActFile& act, bool& begun) {
  act.WriteLines(IdentTableHeadLines());
  // The caller keeps `begun` to write the head only once, before the first failing row.
  begun = true;
}

void WriteIdentTableRow(ActFile& act, const QString& number, const QString& name,
                        const QString& reason) {
  act.WriteLines(IdentTableRowLines(number, name, reason));
}

}  // namespace kelmo
