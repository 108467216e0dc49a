// The walk of the check procedure's rows for one pass.
#include "reception/checks/rule_checks.h"

#include <QSet>
#include <QSqlField>
#include <QSqlRecord>
#include <optional>
#include <stdexcept>

#include "domain/application_state.h"
#include "domain/case_removal.h"
#include "domain/common.h"
#include "domain/run_state.h"
#include "domain/run_versions.h"
#include "firebird/fb_query.h"
#include "firebird/fb_statement.h"
#include "reception/checks/blocking_errors_section.h"
#include "reception/checks/case_sanctions.h"
#include "reception/checks/case_sheet_kinds.h"
#include "reception/checks/check_row_spool.h"
#include "reception/checks/check_rules.h"
#include "reception/preliminary/doubles_overlaps.h"

namespace kelmo {
namespace {

// The detail row of one treatment sheet: what the rules read beyond the
// check procedure's columns.
const QStringList kDetailStatement{
    QStringLiteral("select r.xmlrep, r.date_end, s.tal_d, s.tal_num, s.tal_p, s.p_per, "
                   "s.onco_sluch, p.bed_name, sp.specname, coalesce(m.c_zab, 0) c_zab, "
                   "m.mtl_onco_status,"),
    QStringLiteral("iif(((r.oplat <> 6) and (select sum(m1.mtl_onco_status) from mtl m1 "
                   "where m1.id_ill=s.id_ill and m1.oplat<>6) > 0), 1, 0) isNeedOncoFile"),
    QStringLiteral("from STACION s"),
    QStringLiteral("join reports r on r.repn=s.repn"),
    QStringLiteral("left JOIN MTL m on s.id_ill=m.id_ill"),
    QStringLiteral("left JOIN PROFIL_BED p on p.bed_id=m.profil_bed and p.id_mp=m.pr_fed and "
                   "p.old_bed=m.profile and (r.date_beg between p.datebeg and "
                   "coalesce(p.dateend, '31.12.9999'))"),
    QStringLiteral("left join spr_speciality sp on sp.code_spec = m.prvs and (r.date_beg "
                   "between sp.datebeg and coalesce(sp.dateend, '31.12.9999'))"),
    QStringLiteral("where s.id_ill = :id_ill and m.nom_mtl = :nom_mtl"),
};

QVariantHash RowValues(const FbQuery& q) {
  QVariantHash values;
  if (q.Eof()) return values;
  const QStringList names = q.FieldNames();
  for (int i = 0; i < names.size(); ++i) values.insert(names[i].toUpper(), q.Value(q.RecNo(), i));
  return values;
}

int CountOf(FbQuery& q) {
  q.Open();
  const int count = q.Eof() ? 0 : q.Value(0, 0).toInt();
  q.Close();
  return count;
}

// The central segment's person register rows of a row's patient (a
// newborn: of its representative), oldest first. A patient is found by the
// name and birth date of the register's person, a newborn by those of the
// representative: one statement each, prepared once for the walk, so that
// each finds its rows through its own index of the register (a statement
// that asked both with OR read every person of the register once for every
// out-of-region case).
class RegisterPersons {
 public:
  explicit RegisterPersons(FbDatabase& central) : patient_(central), newborn_(central) {
    patient_.setSql(QStringList{QStringLiteral("select p.* from pacient p"),
                                QStringLiteral("where p.fam=upper(:fam) and p.im=upper(:im) and "
                                               "coalesce(p.ot,'')=upper(:ot) and p.dr=:dr"),
                                QStringLiteral("order by p.date_edit")});
    newborn_.setSql(QStringList{
        QStringLiteral("select p.* from pacient p"),
        QStringLiteral("where p.fam_p=upper(:fam) and p.im_p=upper(:im) and p.ot_p=upper(:ot) "
                       "and p.dr_p=:dr"),
        QStringLiteral("order by p.date_edit")});
  }

  QList<RegisterPerson> Of(const CheckRow& row) {
    const bool newborn = row.Text(QStringLiteral("NOVOR")).trimmed() != QLatin1String("0");
    FbQuery& q = newborn ? newborn_ : patient_;
    q.setParam(QStringLiteral("fam"),
               row.Text(newborn ? QStringLiteral("PR_FAM") : QStringLiteral("FAMILY")).trimmed());
    q.setParam(QStringLiteral("im"),
               row.Text(newborn ? QStringLiteral("PR_IM") : QStringLiteral("NAME")).trimmed());
    q.setParam(QStringLiteral("ot"),
               row.Text(newborn ? QStringLiteral("PR_OT") : QStringLiteral("FATHER")).trimmed());
    q.setParam(QStringLiteral("dr"),
               row.Value(newborn ? QStringLiteral("PR_DR") : QStringLiteral("DR")));
    q.Open();
    QList<RegisterPerson> persons;
    for (q.First(); !q.Eof(); q.Next()) {
      auto text = [&q](const char* name) {
        return q.FieldByName(QString::fromLatin1(name)).toString();
      };
      auto day = [&q](const char* name) {
        return q.FieldByName(QString::fromLatin1(name)).toDate();
      };
      persons.append({text("TERR_OMS"), text("SPOLIS"), text("NPOLIS"), text("DOCSER"),
                      text("DOCNUM"), text("ANSWER"), day("DATE_1"), day("DATE_2"),
                      day("DATE_EDIT")});
    }
    q.Close();
    return persons;
  }

 private:
  FbQuery patient_;
  FbQuery newborn_;
};

// The check procedure over the pass's reports, read a row at a time.
std::unique_ptr<FbQuery> StreamCheckProcedure(const ReceptionContext& ctx,
                                              const QList<int>& reports) {
  auto sp = std::make_unique<FbQuery>(ctx.Db, &ctx.Tr);
  sp->SetUniDirectional(true);
  sp->setSql(QStringLiteral("select * from SP_PROVERKI (:repn1 , :repn2, :repn3, :repn4)"));
  for (int i = 0; i < 4; ++i)
    sp->setParam(QStringLiteral("repn%1").arg(i + 1), i < reports.size() ? reports[i] : 0);
  sp->Open();
  return sp;
}

// The cases the walk refuses. Each is marked in the removal's set as it is
// refused, so that the checks of the rows after it no longer find it (the
// paid-earlier check passes the set over), as if it were gone; the walk
// passes over its later rows; and the set is removed in one go when the
// walk ends. The cases' sanction rows stay, as their sanctions stay in the
// acts database.
class RefusedCases {
 public:
  RefusedCases(FbDatabase& db, FbTransaction& tr) : db_(db), tr_(tr), mark_(db, &tr) {}
  // A walk that failed still removes what it refused, as the run goes on to
  // commit what it wrote.
  ~RefusedCases() {
    if (cases_.isEmpty()) return;
    try {
      RemoveAll();
    } catch (...) {
      // The walk's own failure is the one the run reports.
    }
  }
  RefusedCases(const RefusedCases&) = delete;
  RefusedCases& operator=(const RefusedCases&) = delete;

  void Add(int idIll) {
    if (set_.contains(idIll)) return;
    if (mark_.Text().isEmpty())
      mark_.Prepare(QStringLiteral(
          "update or insert into cases_to_remove (id_ill) values (:id) matching (id_ill)"));
    mark_.Set(QStringLiteral("id"), idIll);
    mark_.Exec();
    set_.insert(idIll);
    cases_.append(idIll);
  }
  bool Contains(int idIll) const { return set_.contains(idIll); }

  void RemoveAll() {
    RemoveCases(db_, tr_, CaseSet{{}, cases_, true});
    cases_.clear();
    set_.clear();
  }

 private:
  FbDatabase& db_;
  FbTransaction& tr_;
  FbStatement mark_;
  QSet<int> set_;
  QList<int> cases_;
};

}  // namespace

std::unique_ptr<CheckRowSpool> OpenCheckProcedure(const ReceptionContext& ctx,
                                                  const QList<int>& reports) {
  std::unique_ptr<FbQuery> sp = StreamCheckProcedure(ctx, reports);
  auto rows = std::make_unique<CheckRowSpool>(*sp);
  for (; !sp->Eof(); sp->Next()) rows->Append(*sp);
  return rows;
}

std::unique_ptr<CheckRowSpool> RunRuleChecks(const ReceptionContext& ctx, Population pass) {
  const bool local = pass == Population::Local;
  ReceptionState& state = ctx.State;
  const QList<int> reports = PassReports(ThePackageLists(), pass);
  ctx.BeginPhase(local ? QStringLiteral("Проверка ошибок (мест.). Подготовка")
                       : QStringLiteral("Проверка ошибок (иног.). Подготовка"),
                 0);
  if (reports.isEmpty()) throw std::runtime_error("Проверка ошибок: у прохода нет отчётов.");
  if (reports.size() > 4)
    throw std::runtime_error(
        QStringLiteral("Проверка ошибок принимает не более четырёх отчётов прохода, а их %1.")
            .arg(reports.size())
            .toStdString());
  FbQuery count(ctx.Db, &ctx.Tr);
  count.setSql(QStringLiteral("SELECT CAST(COUNT(*) AS INTEGER) as CNT FROM mtl WHERE repn in ") +
               ReportListText(reports));
  ctx.BeginPhase(local ? QStringLiteral("Проверка ошибок (мест.)...")
                       : QStringLiteral("Проверка ошибок (иног.)..."),
                 CountOf(count));
  if (!ctx.WhoDetail.IsInstitution() && !ctx.Receiving) return nullptr;

  // The procedure's rows are all read before the first case is removed, so
  // that what it answers does not depend on the removals; the walks after
  // the checks read the same rows.
  std::unique_ptr<CheckRowSpool> rows = OpenCheckProcedure(ctx, reports);
  RunState& run = TheRunState();
  {
    // Without a row the run keeps the database's version it started with.
    const CheckRowSpool::Walk first(*rows);
    if (!first.Eof())
      run.CurrentExprVer = ExprVersionText(
          run.ProgramVersion,
          DatabaseVersionOf(first.Row().Value(QStringLiteral("VERSION_BASE")).toString()));
  }

  FbQuery detail(ctx.Db, &ctx.Tr);
  detail.setSql(kDetailStatement);
  CaseSheetKinds sheets(ctx);
  FbQuery services(ctx.Db, &ctx.Tr);
  services.setSql(QStringLiteral("select first 1 * from check_mtlusl(:p_id_ill,:p_nom_mtl)"));
  FbQuery onco(ctx.Db, &ctx.Tr);
  onco.setSql(
      QStringLiteral("select * from SP_PROVERKI_ONCO(:ID_ILL, :NOM_MTL, :OUT_STAC, "
                     ":STAC_DIAG, :ACC1, :ACC2, :ACC3, :MTL_ONCO_STATUS, :VOZRAST, :OPLAT)"));
  FbQuery ageMonths(ctx.Db, &ctx.Tr);
  ageMonths.setSql(QStringLiteral("select s.vozrastm from stacion s where s.id_ill=:id"));

  std::optional<RegisterPersons> registerPersons;
  RefusedCases refused(ctx.Db, ctx.Tr);
  BlockingErrorsSection section(ctx.Act(), pass, ctx.WhoDetail.IsFund(), state.XmlLoadErrors,
                                [&refused](int idIll) { refused.Add(idIll); });
  const SanctionParty party{ctx.WhoDetail, ctx.Receiving, ctx.PayKind};
  bool yearOk = false;
  const int year = ctx.YearText.trimmed().toInt(&yearOk);
  if (!yearOk) throw ConversionError(QStringLiteral("'%1' не является годом").arg(ctx.YearText));

  int checkCaseId = 0;
  bool firstStoreOfCase = true;
  bool lastRowRefused = false;
  for (CheckRowSpool::Walk walk(*rows); !walk.Eof(); walk.Next(), ctx.StepRecord()) {
    CheckRow row = walk.Row();
    const int idIll = row.Int(QStringLiteral("ID_ILL"));
    const int nomMtl = row.Int(QStringLiteral("NOMMTL"));
    // A refused case's later sheets are not checked: the case is gone.
    if (refused.Contains(idIll)) continue;
    detail.setParam(QStringLiteral("id_ill"), idIll);
    detail.setParam(QStringLiteral("nom_mtl"), nomMtl);
    detail.Open();
    row.Detail = RowValues(detail);
    detail.Close();
    if (idIll != checkCaseId) {
      firstStoreOfCase = true;
      checkCaseId = idIll;
    }
    state.RegistrySource = row.DetailValue(QStringLiteral("XMLREP")).toInt() == 0
                               ? RegistrySourceKind::XmlFromDbf
                               : RegistrySourceKind::XmlPackage;
    RuleContext rc;
    rc.Pass = pass;
    rc.PayKind = ctx.PayKind;
    rc.XmlPackageMode = state.XmlPackageMode;
    rc.RegistrySource = state.RegistrySource;
    rc.WhoDetail = ctx.WhoDetail;
    rc.MonthIndex = ctx.MonthIndex;
    rc.Year = year;
    rc.LpuId = ctx.LpuId;
    rc.BadDocumentCases = state.BadDocumentCases;
    rc.ProfilesLicensedTwice = state.ProfilesLicensedTwice;

    RowFindings found;
    found.CaseId = idIll;
    CheckGroupA(row, rc, found);
    if (local) state.CurrentPatientName = row.Text(QStringLiteral("FAMILY")).trimmed();

    rc.HasKindOneSheet = sheets.HasKindOneSheet(idIll);
    // A case without a sheet of the run's payment kind is not this run's.
    if (!sheets.HasSheetOfKind(idIll)) continue;

    rc.PaidEarlier = [&](RowFindings& f) {
      CheckedStay stay;
      stay.IdIll = idIll;
      stay.Family = row.Text(QStringLiteral("FAMILY"));
      stay.Name = row.Text(QStringLiteral("NAME"));
      stay.Father = row.Text(QStringLiteral("FATHER"));
      stay.Dr = row.Value(QStringLiteral("DR")).toDateTime();
      stay.InStac = row.Value(QStringLiteral("DIN_STAC")).toDateTime();
      stay.OutStac = row.Value(QStringLiteral("DOUT_STAC")).toDateTime();
      const qsizetype before = f.Sanctions.size();
      CheckPaidEarlier(ctx, pass, nomMtl, stay, row.Text(QStringLiteral("STAC_DIAG")), f.Text,
                       f.Sanctions);
      for (qsizetype i = before; i < f.Sanctions.size(); ++i)
        f.Items.append({FindingKind::Sanction, f.Sanctions[i].BasisCode, f.Sanctions[i].Text});
    };
    if (!local && ctx.Central && ctx.Central->Connected()) {
      if (!registerPersons) registerPersons.emplace(*ctx.Central);
      rc.Identify = [&](RowFindings& f) {
        state.CurrentPatientName = row.Text(QStringLiteral("FAMILY")).trimmed();
        IdentifyInsurance(row, registerPersons->Of(row), f);
      };
    }
    if (!local) {
      ageMonths.setParam(QStringLiteral("id"), idIll);
      ageMonths.Open();
      rc.AgeMonths = ageMonths.Eof() ? 0 : ageMonths.Value(0, 0).toInt();
      ageMonths.Close();
    }
    if (local && rc.HasKindOneSheet) {
      services.setParam(QStringLiteral("p_id_ill"), idIll);
      services.setParam(QStringLiteral("p_nom_mtl"), nomMtl);
      services.Open();
      if (!services.Eof())
        rc.FirstService = ServiceFinding{services.FieldByName(QStringLiteral("USLUG")).toString(),
                                         services.FieldByName(QStringLiteral("ERR")).toInt()};
      services.Close();
    }

    CheckGroupB(row, rc, found);
    CheckGroupC(row, rc, found);
    if (OncologyChecksApply(row, rc)) {
      onco.setParam(QStringLiteral("ID_ILL"), idIll);
      onco.setParam(QStringLiteral("NOM_MTL"), nomMtl);
      onco.setParam(QStringLiteral("OUT_STAC"), row.Value(QStringLiteral("DOUT_STAC")));
      for (const char* name : {"STAC_DIAG", "ACC1", "ACC2", "ACC3"})
        onco.setParam(QString::fromLatin1(name), row.Value(QString::fromLatin1(name)));
      onco.setParam(QStringLiteral("MTL_ONCO_STATUS"), row.Int(QStringLiteral("MTL_ONCO_STATUS")));
      onco.setParam(QStringLiteral("VOZRAST"), row.Value(QStringLiteral("P_VOZRAST")));
      onco.setParam(QStringLiteral("OPLAT"), row.Int(QStringLiteral("OPLAT")));
      onco.Open();
      CheckOncologyOutputs(row, RowValues(onco), found);
      onco.Close();
    }

    ListedRow listed;
    listed.IdIll = idIll;
    listed.Nomib = row.Text(QStringLiteral("NOMIB"));
    listed.Family = row.Text(QStringLiteral("FAMILY"));
    listed.SumMekMinusOne = row.Value(QStringLiteral("SUM_MEK")).toDouble() == -1;
    listed.NoInsurer = row.IsSet(QStringLiteral("OSH41"));
    listed.ErrorText = found.Text;
    listed.Refused = found.Refused;
    section.ListRow(listed);
    lastRowRefused = listed.Refused;

    // A refused row's sanctions are stored too: the case is gone from the
    // registry, but the acts database and the case's sanction rows keep them.
    if (!found.Sanctions.isEmpty() && StoresSanctions(party)) {
      SanctionTarget target;
      target.IdIll = idIll;
      target.MtlOncoStatus = row.Int(QStringLiteral("MTL_ONCO_STATUS"));
      target.SmoCode = row.Text(QStringLiteral("H_SMOCOD"));
      target.Repn = row.Int(QStringLiteral("REPN"));
      target.LpuMcod = row.Int(QStringLiteral("LPU_MCOD"));
      target.DateRep = row.Date(QStringLiteral("DATE_REP"));
      target.StacTypeNumber = row.Int(QStringLiteral("P_TS"));
      target.Amount =
          firstStoreOfCase ? Money::FromField(row.Value(QStringLiteral("COST_SF"))) : Money();
      target.FirstStoreOfCase = firstStoreOfCase;
      StoreCaseSanctions(ctx.Db, ctx.Tr, ctx.Acts, found.Sanctions, target, party);
      firstStoreOfCase = false;
    }
  }
  refused.RemoveAll();
  state.Pass[pass].BlockingErrorsSum = section.End(lastRowRefused);
  return rows;
}

}  // namespace kelmo
