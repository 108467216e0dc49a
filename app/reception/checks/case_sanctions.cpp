// The sanctions of a check row in the acts database and the registry.
#include "reception/checks/case_sanctions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

#include "documents/document_header.h"
#include "domain/common.h"
#include "firebird/database_error.h"
#include "firebird/fb_query.h"
#include "shell/acts_connection.h"

namespace kelmo {
namespace {

// Rolls the acts database's transaction back unless committed.
class ActsTransaction {
 public:
  // A null connection makes the object inert: no transaction is started, and both Commit and the
  // destructor do nothing. A failed start is raised as the connection's failure, built from the
  // database's last error.
  explicit ActsTransaction(ActsConnection* acts) : acts_(acts) {
    if (acts_ && !acts_->Database().transaction())
      throw acts_->Failure(QStringLiteral("не удалось начать транзакцию"),
                           acts_->Database().lastError());
  }
  // Any exit before Commit rolls back every sp_set_sank call made since the start, including an
  // exception from a later registry write.
  ~ActsTransaction() {
    if (acts_ && !committed_) acts_->Database().rollback();
  }
  // Copying is deleted so that only one object commits or rolls back a given transaction.
  ActsTransaction(const ActsTransaction&) = delete;
  ActsTransaction& operator=(const ActsTransaction&) = delete;
  void Commit() {
    if (!acts_) return;
    // committed_ is set only after a successful commit, so a failed commit still ends with the
    // destructor's rollback.
    if (!acts_->Database().commit())
      throw acts_->Failure(QStringLiteral("не удалось сохранить санкции"),
                           acts_->Database().lastError());
    committed_ = true;
  }

 private:
  ActsConnection* acts_;
  bool committed_ = false;
};

// An amount for the acts database: its text to the kopeck.
QVariant Amount(Money value) {
  return MoneyStr(value);
}

// The dates a report's sanctions are found under: its end date, and the
// first day of its month, under which earlier versions stored the checks'
// sanctions.
QList<QVariant> ReportDates(const QDate& dateEnd) {
  // Both values are at midnight and bind in this order to the two placeholders of "DATE_REPORT in
  // (?, ?)". For a report ending on the 31st of a month, sanctions under that day and under the
  // 1st of the same month both match.
  return {QDateTime(dateEnd, QTime(0, 0)),
          QDateTime(QDate(dateEnd.year(), dateEnd.month(), 1), QTime(0, 0))};
}

// Whether the acts database holds a sanction of the case for the report
// that carries a sum (its package's): the case's sum is counted there.
bool CaseSumCounted(ActsConnection& acts, int idCase, int repn, const QDate& dateEnd) {
  // Only sanctions with a nonzero S_SUM are counted. The binds follow the placeholders: case,
  // report, then the two dates. A failed prepare or exec, or a missing result row, is raised as
  // the connection's failure.
  QSqlQuery q(acts.Database());
  q.setForwardOnly(true);
  if (!q.prepare(QStringLiteral("select count(*) from sank s where s.IDCASE=? and s.ID_REPORT=? "
                                "and s.DATE_REPORT in (?, ?) and s.S_SUM<>0")))
    throw acts.Failure(QStringLiteral("sank"), q.lastError());
  q.addBindValue(idCase);
  q.addBindValue(repn);
  for (const QVariant& date : ReportDates(dateEnd)) q.addBindValue(date);
  if (!q.exec() || !q.next()) throw acts.Failure(QStringLiteral("sank"), q.lastError());
  return q.value(0).toInt() > 0;
}

}  // namespace

bool StoresSanctions(const SanctionParty& party) {
  // True exactly when one of the two holds. A fund or insurer stores only while receiving, and an
  // institution only while not receiving.
  return (!party.WhoDetail.IsInstitution() && party.Receiving) ||
         (party.WhoDetail.IsInstitution() && !party.Receiving);
}

int ConditionOfCare(int stacTypeNumber, PayKind payKind) {
  // Type 1 splits by payment kind: OMS gives 1, VMP 11, rehabilitation 12, and any other kind 10.
  // Types 2 to 4 give 22 to 24 whatever the kind. Every other type gives 0.
  switch (stacTypeNumber) {
    case 1:
      if (payKind == PayKind::Oms) return 1;
      if (payKind == PayKind::Vmp) return 11;
      if (payKind == PayKind::Rehabilitation) return 12;
      return 10;
    case 2:
      return 22;
    case 3:
      return 23;
    case 4:
      return 24;
    default:
      return 0;
  }
}

int InsurerOfRow(const QString& smoCode) {
  // An empty code reads as "0" and so yields 45. Spaces are trimmed before parsing: " 45002 "
  // gives 45002, "45010" gives 45, and "abc" throws with the untrimmed text in the message.
  const QString text = smoCode.isEmpty() ? QStringLiteral("0") : smoCode;
  bool ok = false;
  const int code = text.trimmed().toInt(&ok);
  if (!ok)
    throw ConversionError(QStringLiteral("'%1' не является кодом страховой компании").arg(text));
  return code == 45001 || code == 45002 ? code : 45;
}

QList<SankCall> SankCalls(const QList<rMEK>& sanctions, const SanctionTarget& target,
                          const SanctionParty& party) {
  QList<SankCall> calls;
  // Calls are built only for an МЭК-led list, one whose first sanction has kind 1, of a party that
  // is not an institution. Otherwise nothing goes to the acts database.
  if (sanctions.isEmpty() || party.WhoDetail.IsInstitution() || sanctions.first().Kind != 1)
    return calls;
  const int smo = InsurerOfRow(target.SmoCode);
  const int uslOk = ConditionOfCare(target.StacTypeNumber, party.PayKind);
  for (qsizetype i = 0; i < sanctions.size(); ++i) {
    const rMEK& entry = sanctions[i];
    SankCall call;
    call.UslOk = uslOk;
    call.IdReport = target.Repn;
    call.DateReport = target.DateRep;
    call.IdCase = entry.CaseId;
    call.Mcod = target.LpuMcod;
    call.Sumv = target.Amount.value_or(Money());
    call.STip = entry.Kind;
    call.Smo = smo;
    call.SOsn = entry.BasisCode;
    call.SCom = entry.Text;
    call.SIst = party.WhoDetail.IsFund() ? 2 : 1;
    // Only the first entry, when it is of kind 1, carries the case's amount as S_SUM. Sumv carries
    // it on every call. For three kind-1 sanctions on 1500.50, S_SUM is 1500.50, 0, 0, while Sumv
    // is 1500.50 on all three. A missing amount gives zero.
    call.SSum = entry.Kind == 1 && i == 0 ? target.Amount.value_or(Money()) : Money();
    if (entry.Kind == 1) call.IdAkt = -1;
    calls.append(call);
  }
  return calls;
}

void CallSetSankAll(ActsConnection& acts, const QList<SankCall>& calls) {
  // An empty list opens no transaction. If any call throws, the transaction object rolls back the
  // calls made before it.
  if (calls.isEmpty()) return;
  ActsTransaction actsTr(&acts);
  for (const SankCall& call : calls) CallSetSank(acts, call);
  actsTr.Commit();
}

void CallSetSank(ActsConnection& acts, const SankCall& call) {
  QSqlQuery q(acts.Database());
  // The binds are positional, so their order must match the procedure's fifteen parameters.
  // Amounts go as text through Amount, and the comment is cut to 250 characters.
  if (!q.prepare(QStringLiteral("{call sp_set_sank(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)}")))
    throw acts.Failure(QStringLiteral("sp_set_sank"), q.lastError());
  q.addBindValue(call.UslOk);
  q.addBindValue(call.IdReport);
  q.addBindValue(call.DateReport);
  q.addBindValue(call.IdCase);
  q.addBindValue(call.Mcod);
  q.addBindValue(call.Smo);
  q.addBindValue(Amount(call.SSum));
  q.addBindValue(Amount(call.Sumv));
  q.addBindValue(Amount(call.SPenalty));
  q.addBindValue(call.STip);
  q.addBindValue(call.SOsn);
  q.addBindValue(call.SCom.left(250));
  q.addBindValue(call.SIst);
  // A null IdAkt is bound as a typed null integer, not as an untyped invalid value.
  q.addBindValue(call.IdAkt.isNull() ? QVariant(QMetaType(QMetaType::Int)) : call.IdAkt);
  q.addBindValue(call.ParamGroup);
  if (!q.exec()) throw acts.Failure(QStringLiteral("sp_set_sank"), q.lastError());
}

void StoreCaseSanctions(FbDatabase& db, FbTransaction& tr, ActsConnection* acts,
                        const QList<rMEK>& sanctions, const SanctionTarget& target,
                        const SanctionParty& party) {
  if (sanctions.isEmpty() || !StoresSanctions(party)) return;
  QList<SankCall> calls = SankCalls(sanctions, target, party);
  // With no calls, or with a null acts, nullptr is passed, so no acts transaction is opened and
  // Commit at the end does nothing.
  ActsTransaction actsTr(calls.isEmpty() ? nullptr : acts);
  if (acts && !calls.isEmpty()) {
    // The acts database counts a case's sum once: a case whose sum a
    // sanction of the report carries already (its package's) gets these
    // with none.
    const bool withSum = std::any_of(calls.begin(), calls.end(),
                                     [](const SankCall& call) { return call.SSum != Money(); });
    // The acts database is queried only when some call carries a sum. If it already holds a
    // nonzero-sum sanction of this case and report under either date, every S_SUM is zeroed, so
    // the sum is counted once.
    if (withSum && CaseSumCounted(*acts, calls.first().IdCase, target.Repn, target.DateRep))
      for (SankCall& call : calls) call.SSum = Money();
    for (const SankCall& call : calls) CallSetSank(*acts, call);
  }
  // The mek_cases rows are written even without an acts connection, one for each sanction
  // including later non-МЭК ones, all with the case's MtlOncoStatus as ERROR_TYPE. They need
  // calls, so an institution or a non-МЭК-led list writes none.
  if (!calls.isEmpty()) {
    FbQuery ins(db, &tr);
    ins.setSql(
        QStringLiteral("insert into mek_cases (ID_ILL, ERROR_TYPE, ERROR_TEXT, REPN) "
                       "values (:id_ill, :error_type, :error_text, :repn)"));
    for (const rMEK& entry : sanctions) {
      ins.setParam(QStringLiteral("id_ill"), target.IdIll);
      ins.setParam(QStringLiteral("error_type"), target.MtlOncoStatus);
      ins.setParam(QStringLiteral("error_text"), entry.Text);
      ins.setParam(QStringLiteral("repn"), target.Repn);
      ins.ExecSQL();
    }
  }
  // The case's sums by the first sanction's kind; a later store of the same
  // case keeps the МЭК sum its first store set, and a МЭЭ or ЭКМП store
  // keeps the case's МЭК sum: a case with none is one without МЭК sanctions
  // to the sums, the search for differences and the export.
  const rMEK& first = sanctions.first();
  // A later МЭК-led store of the same case skips the update, which keeps the МЭК sum set by the
  // first store. For kind 1, sum_mek gets the amount, or null when none, and expert 4. For kind 2,
  // sum_mee is 0 and expert 1; for kind 3, sum_ekmp is 0 and expert 2. Any other kind sets nulls.
  if (target.FirstStoreOfCase || first.Kind != 1) {
    QVariant sumMek, sumMee, sumEkmp, expert;
    const QMetaType intType(QMetaType::Int);
    // Every sum starts as a typed null double, so only the column its kind names gets a value.
    sumMek = sumMee = sumEkmp = QVariant(QMetaType(QMetaType::Double));
    expert = QVariant(intType);
    switch (first.Kind) {
      case 1:
        if (target.Amount) sumMek = target.Amount->ToField();
        expert = 4;
        break;
      case 2:
        sumMee = 0.0;
        expert = 1;
        break;
      case 3:
        sumEkmp = 0.0;
        expert = 2;
        break;
      default:
        break;
    }
    FbQuery up(db, &tr);
    // The non-МЭК statement leaves sum_mek out, so a МЭЭ or ЭКМП store keeps the case's МЭК sum.
    up.setSql(first.Kind == 1
                  ? QStringLiteral("update stacion s set s.sum_mek=:sum_mek, s.sum_mee=:sum_mee, "
                                   "s.sum_ekmp=:sum_ekmp, s.expert=:expert where id_ill=:id_ill")
                  : QStringLiteral("update stacion s set s.sum_mee=:sum_mee, "
                                   "s.sum_ekmp=:sum_ekmp, s.expert=:expert where id_ill=:id_ill"));
    if (first.Kind == 1) up.setParam(QStringLiteral("sum_mek"), sumMek);
    up.setParam(QStringLiteral("sum_mee"), sumMee);
    up.setParam(QStringLiteral("sum_ekmp"), sumEkmp);
    up.setParam(QStringLiteral("expert"), expert);
    // The row is keyed by the first sanction's CaseId, not by target.IdIll.
    up.setParam(QStringLiteral("id_ill"), first.CaseId);
    up.ExecSQL();
  }
  // The acts transaction is committed last, after the registry writes in `tr` succeed. `tr` itself
  // is not committed here.
  actsTr.Commit();
}

QList<ActsSanction> ReadCaseSanctions(ActsConnection& acts, int idCase, const QDate& dateEnd,
                                      int repn) {
  QSqlQuery q(acts.Database());
  q.setForwardOnly(true);
  // Here the dates bind before the report number, matching this statement's placeholder order,
  // which differs from CaseSumCounted.
  if (!q.prepare(QStringLiteral(
          "select * from sank s where s.IDCASE=? and s.DATE_REPORT in (?, ?) and s.ID_REPORT=? "
          "and s.usl_ok in (1,11,12,22,23,24) and s.s_tip in (1,10,11,12)")))
    throw acts.Failure(QStringLiteral("sank"), q.lastError());
  q.addBindValue(idCase);
  for (const QVariant& date : ReportDates(dateEnd)) q.addBindValue(date);
  q.addBindValue(repn);
  if (!q.exec()) throw acts.Failure(QStringLiteral("sank"), q.lastError());
  const QSqlRecord record = q.record();
  // "select *" leaves column positions open, so each value is found by name. QSqlRecord::indexOf
  // matches names case-insensitively.
  auto column = [&record](const char* name) { return record.indexOf(QString::fromLatin1(name)); };
  // S_CODE is used when the table has it, otherwise the row's ID.
  const int code = column("s_code") >= 0 ? column("s_code") : column("id");
  QList<ActsSanction> rows;
  while (q.next()) {
    ActsSanction s;
    // Texts are trimmed and the sum is read by Money::OfField. Rows keep the order the query
    // returns them.
    s.Code = TrimText(q.value(code).toString());
    s.Sum = Money::OfField(q.value(column("s_sum")));
    s.Reason = TrimText(q.value(column("s_osn")).toString());
    s.Comment = TrimText(q.value(column("s_com")).toString());
    s.Source = TrimText(q.value(column("s_ist")).toString());
    rows << s;
  }
  return rows;
}

}  // namespace kelmo
