// The XML export of one population: the walk over the case query with its
// pairs of documents, the heads and the sums that close each case.
#include "xml_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "domain/common.h"
#include "domain/report_parameters.h"
#include "export_package.h"
#include "firebird/fb_database.h"
#include "firebird/fb_statement.h"
#include "xml_export_cases.h"
#include "xml_export_documents.h"
#include "xml_export_sanctions.h"
#include "xmlload/xml_tags.h"

namespace kelmo {
namespace {

// Writes one population's cases as XML pairs, each a person list and a main list, with ordinary
// and oncology cases in separate pairs. Run reads the reports' totals and every detail table into
// maps keyed by owner first. It then runs the case query range by range, and Row opens a case when
// Sid changes and a sheet when Mid changes. Sum elements are filled when their sheet or case
// closes. A case reaches the main document only then, and a pair's files close when the next pair
// opens or the walk ends. A case that cannot be written stops the walk and leaves the result
// unwritten.
const QString kTotals = QStringLiteral(
    "select r.tip_stac, sum(m.ocncost) ocn, sum(coalesce(m.cost_sf,0)) cost_sf, sum(m.kdoms) "
    "kdoms, sum(coalesce(s.sum_mek,0)) SUM_MEK from stacion s\rjoin mtl m on m.id_ill=s.id_ill\r"
    "join reports r on r.repn=s.repn\rwhere r.repn in %1 and ((s.polis=:smo and 0=:inogor) or "
    "(1=:inogor and s.pol_obl<>'1137'))\rgroup by r.tip_stac");

// The federal bed profile of a case: pr_oms mapped through fed_to_tfoms and valid on the out_stac
// date, where an empty dateend counts as open.
const QString kBedProfile = QStringLiteral(
    "select pb.id_mp from profil_bed pb\rjoin fed_to_tfoms ft on ft.kod_new=pb.id_mp\r"
    "where pb.bed_id=:profil_bed and ft.kod_old=:pr_oms\r and cast(:out_stac as date) between "
    "pb.datebeg and coalesce(pb.dateend, cast('31.12.9999' as timestamp))");

// Used only for a case row that names no insurer of its own.
const QString kInsurerOfTerritory =
    QStringLiteral("select smo.terr_okato, smo.smocod, smo.ogrn from smo where smo.o_terr=:terr");

// The detail statements: the owner's key in the first column (or the first
// two), the values after it; `%1` is the population's filter.
struct DetailStatement {
  // The ExportDetails map these rows go into.
  DetailRows ExportDetails::*Rows;
  // 1 or 2; with 2, the first two columns are combined by DetailKey.
  int KeyColumns;
  const char* Text;
};

// Two statements fill Diagnoses: statuses 12 and 13 joined straight to stacion, 22 and 23 joined
// through mtl. Rows are appended in each statement's order by, so that order is the order of the
// lists.
const DetailStatement kDetails[] = {
    {&ExportDetails::Diagnoses, 2,
     "select d.mtl_id, d.status, d.mes, d.diag from diags d\rjoin stacion s on "
     "s.id_ill=d.mtl_id\rwhere d.status in (12, 13) and %1\rorder by d.id"},
    {&ExportDetails::Diagnoses, 2,
     "select d.mtl_id, d.status, d.mes, d.diag from diags d\rjoin mtl m on m.id=d.mtl_id\r"
     "join stacion s on s.id_ill=m.id_ill\rwhere d.status in (22, 23) and %1\rorder by d.id"},
    {&ExportDetails::Drugs, 1,
     "select l.mtl_id, l.mnn, l.tnn, l.forma, l.doz_ed, l.doz_val, l.kol_ed, l.kol_val, l.dbeg, "
     "l.dend from lekar l\rjoin mtl m on m.id=l.mtl_id\rjoin stacion s on s.id_ill=m.id_ill\r"
     "where %1\rorder by l.id"},
    {&ExportDetails::Referrals, 2,
     "select od.id_ill, od.nom_mtl, od.napr_mo, od.dir_type, od.method, "
     "od.uslug_to, od.date_dir from onco_direct od\rjoin stacion s on s.id_ill=od.id_ill\r"
     "where %1\rorder by od.id"},
    {&ExportDetails::Consultations, 2,
     "select c.id_ill, c.nom_mtl, c.pr_cons, c.dt_cons from consilium c\rjoin stacion s on "
     "s.id_ill=c.id_ill\rwhere %1\rorder by c.dt_cons, c.id"},
    {&ExportDetails::OncoDiagnostics, 1,
     "select g.id_onco, g.diag_type, g.id_g_s, g.id_g_t, g.id_mark, g.id_m_r, g.rec_rslt, "
     "g.diag_date from onco_diagnostic g\rjoin oncology onc on onc.id_onco=g.id_onco\r"
     "join stacion s on s.id_ill=onc.id_ill\rwhere %1\rorder by g.id"},
    {&ExportDetails::OncoDeclines, 1,
     "select dc.id_onco, dc.id_dec, dc.date_dec from onco_decline dc\rjoin oncology onc on "
     "onc.id_onco=dc.id_onco\rjoin stacion s on s.id_ill=onc.id_ill\rwhere %1\rorder by dc.id"},
    {&ExportDetails::OncoServices, 1,
     "select u.id_onco, u.id_onc_usl, u.id_u_type, u.id_surgery, u.id_t_line, u.id_t_cycle, "
     "u.id_r_type, u.reflex from onco_uslug u\rjoin oncology onc on onc.id_onco=u.id_onco\r"
     "join stacion s on s.id_ill=onc.id_ill\rwhere %1\rorder by u.id_onc_usl"},
    {&ExportDetails::OncoDrugs, 1,
     "select md.id_onc_usl, md.code_drug, md.code_schem, md.date_inj from onco_medicals md\r"
     "join onco_uslug u on u.id_onc_usl=md.id_onc_usl\rjoin oncology onc on "
     "onc.id_onco=u.id_onco\rjoin stacion s on s.id_ill=onc.id_ill\rwhere %1\r"
     "order by md.code_drug, md.code_schem, md.date_inj"},
};

// What a sheet claims in a payer's export (its SUM_M). A sheet of a DBF
// registry carries no claim of its own (its invoice is compared only in its
// total): the exchange carries the cost the reception calculated, so that a
// receiver whose calculation agrees finds the sums equal, and the accepted
// sum (SUMP) never exceeds the claim; the head's SUMMAV, the calculated
// total, is then such a registry's claims added up.
Money SheetClaim(const CaseRow& row) {
  // With CostSf null and Ocncost 1500 the claim is 1500; with CostSf 1200 it is 1200, whatever
  // Ocncost is.
  const QVariant& claimed = row[Col::CostSf];
  return row.Amount(claimed.isNull() ? Col::Ocncost : Col::CostSf);
}

// The pair of documents being written: ordinary or oncology.
struct Pair {
  bool Oncology = false;
  QString PersonName;
  QString MainName;
  // Persons gets the PERS_LIST root and Main the ZL_LIST root; OpenPair creates both and SavePair
  // closes both.
  std::unique_ptr<ExportDocument> Persons;
  std::unique_ptr<ExportDocument> Main;
};

// Holds references to its inputs and services, so it lives within one WriteXmlExport call. Run is
// for one call only, since the walk state is never reset.
class Exporter {
 public:
  Exporter(const XmlExportInputs& in, const XmlExportServices& sv) : in_(in), sv_(sv) {}
  XmlExportResult Run();

 private:
  bool ChooseAddressee();
  void RemoveReceivedDocuments() const;
  void Bind(FbStatement& s) const;
  void ReadTotals();
  void ReadDetails();
  std::vector<CaseRange> CaseRanges() const;
  void Row(const CaseRow& row);
  // False when the case cannot be written (the message was shown).
  bool OpenCase(const CaseRow& row);
  void OpenPair(bool oncology, const CaseRow& row);
  void SavePair();
  void CloseSheet();
  void CloseCase();
  std::optional<QString> PersonKey(const CaseRow& row);
  std::optional<CaseInsurer> InsurerOf(const CaseRow& row);
  QString BedProfile(const CaseRow& row);

  const XmlExportInputs& in_;
  const XmlExportServices& sv_;
  XmlExportResult result_;
  const rSender* sender_ = nullptr;
  // Decided by the first row's Xmlrep; until then it is XmlPackage.
  RegistrySourceKind source_ = RegistrySourceKind::XmlPackage;
  ExportDetails details_;
  // Built in Run once details_ is filled; Row and OpenCase dereference it.
  std::optional<CaseElementContext> context_;

  // Totals of the reports for SCHET.
  Money total_;
  // Sums of bed days, kept as text, by stay type 1 to 4.
  std::map<int, QString> bedDays_;
  int year_ = 0;
  int month_ = 0;

  // The walk.
  bool stopped_ = false;
  // Stays true while no row has come, which lets Run tell an empty walk.
  bool first_ = true;
  // -1 stands for "none yet", so the first row always opens a case and a sheet.
  int previousCase_ = -1;
  int previousSheet_ = -1;
  std::optional<Pair> pair_;
  // The case number passed to BuildZap: it counts from 1 within each pair and restarts when a new
  // pair opens.
  int nZap_ = 0;
  // Numbers every service written in the export; it is never reset.
  int idserv_ = 0;
  // The case element being built; zsl_ and sl_ point inside it, and sl_ is null while the case has
  // no open sheet.
  XmlElement zap_;
  xmlNode* zsl_ = nullptr;
  xmlNode* sl_ = nullptr;
  // Handles to the empty sum elements that CloseSheet and CloseCase fill.
  CaseSums caseSums_;
  SheetSums sheetSums_;
  // Money gathered for the open case and sheet; sank_ is the case's MEK sanction sum.
  Money caseOcn_, caseSf_, sheetOcn_, sheetSf_, sheetOne_, sank_;
  // Per-case sets of written ids, because the case query's join repeats each operation and service
  // on many rows.
  std::unordered_set<int> operations_, services_;

  // Archive keys by sid, built from XmlPatients the first time they are needed.
  std::unordered_map<int, QString> keys_;
  // Caches: a territory without an insurer is stored too, so its query runs only once.
  std::map<QString, std::optional<CaseInsurer>> territories_;
  std::map<std::tuple<int, int, QDate>, QString> bedProfiles_;
};

bool Exporter::ChooseAddressee() {
  std::optional<rFile> file = ExportFileOf(sv_.Lists, in_.InsurerCode, in_.OutOfRegion);
  if (!file) return false;
  // The sender is the first of the list, which ExportFileOf has just checked is not empty.
  sender_ = &sv_.Lists.SenderList.first();
  result_.File = std::move(*file);
  return true;
}

void Exporter::RemoveReceivedDocuments() const {
  const QString folder = in_.RegistryFolder + QStringLiteral("/temp/") + result_.File.SourceName;
  // An empty SourceName is skipped so that the temp root itself is never cleaned.
  if (result_.File.SourceName.isEmpty() || !QDir(folder).exists()) return;
  const rFile& f = result_.File;
  for (const QString& name : {f.LName, f.HName, f.LcName, f.CName})
    if (!name.isEmpty()) QFile::remove(folder + QLatin1Char('/') + name + QStringLiteral(".xml"));
  // Fails, as it should, while other files remain.
  QDir().rmdir(folder);
}

void Exporter::Bind(FbStatement& s) const {
  // Parameters repn1, repn2 and so on follow the reports' order; MarkReportsUploaded uses the same
  // naming.
  for (int i = 0; i < in_.Reports.size(); ++i)
    s.Set(QStringLiteral("repn") + QString::number(i + 1), in_.Reports[i]);
  if (in_.Reports.isEmpty()) s.Set(QStringLiteral("repn1"), 0);
  // Out of the region smo is "0" and inogor 1, which selects the other branch of kTotals' where.
  s.Set(QStringLiteral("smo"), QString::number(in_.OutOfRegion ? 0 : in_.InsurerCode));
  s.Set(QStringLiteral("inogor"), in_.OutOfRegion ? 1 : 0);
}

void Exporter::ReadTotals() {
  FbStatement totals(sv_.Db, &sv_.Tr);
  totals.Prepare(kTotals.arg(ReportParameterList(in_.Reports)));
  Bind(totals);
  totals.ExecRows([this](const FbRow& q) {
    const int type = q.Value(0).toInt();
    // SUMMAV adds the ocn of every stay type, while bed days are kept only for types 1 to 4.
    total_ += Money::OfField(q.Value(1));
    if (type >= 1 && type <= 4) bedDays_[type] = ColumnText(q.Value(3));
  });
}

std::vector<CaseRange> Exporter::CaseRanges() const {
  FbStatement keys(sv_.Db, &sv_.Tr);
  keys.Prepare(CaseKeyQueryText(in_.Reports));
  Bind(keys);
  std::vector<CaseRange> ranges;
  keys.ExecRows([&](const FbRow& q) {
    // Each key row goes to AddCaseKey with CasesPerRange; Run binds every range's oc, first and
    // last to the case query.
    AddCaseKey(ranges, q.Value(0).toInt(), q.Value(1).toInt(), in_.CasesPerRange);
  });
  return ranges;
}

void Exporter::ReadDetails() {
  const QString filter =
      QStringLiteral("s.repn in ") + ReportParameterList(in_.Reports) + CasePopulation();
  for (const DetailStatement& d : kDetails) {
    FbStatement s(sv_.Db, &sv_.Tr);
    s.Prepare(QString::fromLatin1(d.Text).arg(filter));
    Bind(s);
    DetailRows& rows = details_.*(d.Rows);
    s.ExecRows([&](const FbRow& q) {
      // With two key columns the diags rows key on DetailKey(mtl_id, status) and keep mes and
      // diag; the values are the remaining columns in select order.
      const qint64 key = d.KeyColumns == 1 ? q.Value(0).toLongLong()
                                           : DetailKey(q.Value(0).toLongLong(), q.Value(1).toInt());
      DetailRow values;
      const int count = q.Count();
      values.reserve(count - d.KeyColumns);
      for (int i = d.KeyColumns; i < count; ++i) values.push_back(q.Value(i));
      rows[key].push_back(std::move(values));
    });
  }
}

std::optional<QString> Exporter::PersonKey(const CaseRow& row) {
  const int id = row.Int(Col::Sid);
  // A payer's export and a registry from DBF use the sid itself; otherwise the archive key is
  // required.
  if (in_.FormingForPayer || source_ == RegistrySourceKind::XmlFromDbf) return QString::number(id);
  if (keys_.empty())
    for (const oPacient& p : sv_.Lists.XmlPatients) keys_.emplace(p.RidIll, p.Key);
  const auto found = keys_.find(id);
  if (found != keys_.end()) return found->second;
  // A missing key stops the whole export, since Row sets stopped_ when OpenCase fails.
  sv_.User.Message(QString(), QStringLiteral("Запись не найдена в архиве: ") + QString::number(id),
                   RunMessageIcon::Information);
  return std::nullopt;
}

std::optional<CaseInsurer> Exporter::InsurerOf(const CaseRow& row) {
  // The row's own insurer code wins; the territory lookup below is only a fallback.
  if (const QString code = row.Trimmed(Col::SmoCod); !code.isEmpty())
    return CaseInsurer{row.Trimmed(Col::SmoOk), code, row.Trimmed(Col::SmoOgrn)};
  const QString terr = row.Trimmed(Col::PolObl);
  auto found = territories_.find(terr);
  if (found == territories_.end()) {
    FbStatement q(sv_.Db, &sv_.Tr);
    q.Prepare(kInsurerOfTerritory);
    q.Set(QStringLiteral("terr"), terr);
    q.Exec();
    std::optional<CaseInsurer> insurer;
    const QVariant okato = q.Value(QStringLiteral("TERR_OKATO"));
    const QVariant smocod = q.Value(QStringLiteral("SMOCOD"));
    // Either value present counts as a found insurer.
    if (!okato.isNull() || !smocod.isNull())
      insurer = CaseInsurer{TrimText(okato.toString()), TrimText(smocod.toString()),
                            TrimText(q.Value(QStringLiteral("OGRN")).toString())};
    found = territories_.emplace(terr, insurer).first;
  }
  if (!found->second)
    sv_.User.Message(QString(), QStringLiteral("Не определена территория страхования!"),
                     RunMessageIcon::Information);
  return found->second;
}

QString Exporter::BedProfile(const CaseRow& row) {
  // Keyed on profile, pr_oms and out_stac date, so each distinct combination is queried once.
  const auto key = std::make_tuple(row.Int(Col::ProfilBed), row.Int(Col::PrOms),
                                   row[Col::OutStac].toDateTime().date());
  if (const auto found = bedProfiles_.find(key); found != bedProfiles_.end()) return found->second;
  FbStatement q(sv_.Db, &sv_.Tr);
  q.Prepare(kBedProfile);
  q.Set(QStringLiteral("profil_bed"), std::get<0>(key));
  q.Set(QStringLiteral("pr_oms"), std::get<1>(key));
  q.Set(QStringLiteral("out_stac"), row[Col::OutStac]);
  q.Exec();
  return bedProfiles_[key] = ColumnText(q.Value(QStringLiteral("ID_MP")));
}

void Exporter::OpenPair(bool oncology, const CaseRow& row) {
  const rFile& f = result_.File;
  const QString personName = oncology ? f.LcName : f.LName;
  const QString mainName = oncology ? f.CName : f.HName;
  // A pair without its files' names would be written as ".xml": the export
  // stops before it saves anything, the pair before included.
  if (personName.isEmpty() || mainName.isEmpty())
    throw XmlExportError(
        QStringLiteral("Пакет ") + QFileInfo(result_.PackagePath).fileName() +
        QStringLiteral(" не выгружен: случай IDCASE ") + row.Trimmed(Col::Idcase) +
        QStringLiteral(" (") + row.Trimmed(Col::Family) +
        (oncology ? QStringLiteral(") относится к онко-случаям, а имена файлов онко-случаев "
                                   "пакета не заданы.")
                  : QStringLiteral(") относится к основным файлам, а их имена не заданы.")));
  // The previous pair is closed before the new one is made, and case numbering restarts.
  if (pair_) {
    SavePair();
    nZap_ = 0;
  }
  Pair& p = pair_.emplace();
  p.Oncology = oncology;
  p.PersonName = personName;
  p.MainName = mainName;
  const QString folder = result_.Folder + QLatin1Char('/');
  p.Persons = std::make_unique<ExportDocument>(folder + p.PersonName + ".xml", xml_tag::PERS_LIST);
  p.Main = std::make_unique<ExportDocument>(folder + p.MainName + ".xml", xml_tag::ZL_LIST);
  const QString today = in_.Today.toString(QStringLiteral("yyyy-MM-dd"));

  XmlElement head = NewXmlElement(xml_tag::ZGLV);
  AppendAlways(head.get(), "VERSION", QStringLiteral("3.1"));
  // Only the persons head of a DBF-derived registry carries DATA_FORMAT; FILENAME1 names the main
  // document of the pair.
  if (source_ == RegistrySourceKind::XmlFromDbf)
    AppendAlways(head.get(), "DATA_FORMAT", QStringLiteral("DBF"));
  AppendAlways(head.get(), "DATA", today);
  AppendAlways(head.get(), "FILENAME", p.PersonName);
  AppendAlways(head.get(), "FILENAME1", p.MainName);
  p.Persons->Write(std::move(head));

  head = NewXmlElement(xml_tag::ZGLV);
  AppendAlways(head.get(), "VERSION", QStringLiteral("3.1"));
  AppendAlways(head.get(), "DATA", today);
  AppendAlways(head.get(), "FILENAME", p.MainName);
  AppendAlways(head.get(), "EXPR_VER", in_.ExprVer);
  p.Main->Write(std::move(head));

  // Both pairs carry the totals of all cases of the reports.
  XmlElement schet = NewXmlElement(xml_tag::SCHET);
  xmlNode* s = schet.get();
  AppendAlways(s, "CODE", QString::number(f.Code));
  AppendAlways(s, "CODE_MO", row.Text(Col::LpuMcod));
  AppendAlways(s, "YEAR", QString::number(year_));
  AppendAlways(s, "MONTH", QString::number(month_));
  AppendAlways(s, "NSCHET", f.NSchet);
  // A package's own invoice date, and otherwise today.
  AppendAlways(s, "DSCHET",
               source_ == RegistrySourceKind::XmlPackage
                   ? f.DSchet.toString(QStringLiteral("yyyy-MM-dd"))
                   : today);
  AppendAlways(s, "SUMMAV", MoneyStr(total_));
  // With bedDays_ {1: "120", 3: "0"}, type 1 gets KOL_KD 120 and types 2, 3 and 4 get empty KOL_KD
  // elements.
  for (int type = 1; type <= 4; ++type) {
    const auto days = bedDays_.find(type);
    if (days != bedDays_.end() && days->second.toLongLong() > 0)
      AppendXmlElementTs(s, "KOL_KD", days->second, QString::number(type));
    else
      AppendAlways(s, "KOL_KD");
  }
  p.Main->Write(std::move(schet));
}

// Records both paths in result_.Documents and leaves pair_ empty, so OpenPair's check sees no
// pair.
void Exporter::SavePair() {
  pair_->Persons->Close();
  pair_->Main->Close();
  result_.Documents << pair_->Persons->Path() << pair_->Main->Path();
  pair_.reset();
}

void Exporter::CloseSheet() {
  if (sl_ == nullptr) return;
  // For a payer, SUMP becomes 0 when the case has any sanction at all; with none, it is the
  // sheet's ocn sum.
  if (in_.FormingForPayer) {
    SetXmlText(sheetSums_.SumM, MoneyStr(sheetSf_));
    SetXmlText(sheetSums_.SumvOne, MoneyStr(sheetOne_));
    SetXmlText(sheetSums_.Sump, sank_ > Money() ? QStringLiteral("0") : MoneyStr(sheetOcn_));
  } else {
    SetXmlText(sheetSums_.SumM, MoneyStr(sheetOcn_));
    SetXmlText(sheetSums_.SumvOne, MoneyStr(sheetOne_));
  }
  sl_ = nullptr;
}

void Exporter::CloseCase() {
  if (!zap_) return;
  if (in_.FormingForPayer) {
    SetXmlText(caseSums_.SumM, MoneyStr(caseSf_));
    // Sanctions above the case's cost leave nothing to accept, never a debt.
    const Money accepted = caseOcn_ - sank_;
    // caseOcn_ 1000 with sank_ 1200 gives -200, written as 0.
    SetXmlText(caseSums_.Sump, MoneyStr(accepted > Money() ? accepted : Money()));
  } else {
    SetXmlText(caseSums_.SumM, MoneyStr(caseOcn_));
  }
  // The case reaches the main document only here, after its sums are set.
  pair_->Main->Write(std::move(zap_));
  zsl_ = nullptr;
  ++result_.Cases;
}

bool Exporter::OpenCase(const CaseRow& row) {
  // The previous sheet and case are closed before a pair may open, so their sums are filled and
  // they land in the pair SavePair is about to close.
  CloseSheet();
  CloseCase();
  const bool oncology = row.Int(Col::IsOnco) == 1;
  // The rows come ordinary cases first: each pair is built at most once.
  if (!pair_ || (oncology && !pair_->Oncology)) OpenPair(oncology, row);
  const std::optional<QString> key = PersonKey(row);
  if (!key) return false;
  const std::optional<CaseInsurer> insurer = InsurerOf(row);
  if (!insurer) return false;
  // Case and sheet money restarts at zero, along with the sets of ids already written.
  caseOcn_ = caseSf_ = sheetOcn_ = sheetSf_ = sheetOne_ = sank_ = Money();
  operations_.clear();
  services_.clear();
  pair_->Persons->Write(BuildPers(row, *key, *context_));
  // zsl_ and caseSums_, used below and at close, come from this call.
  zap_ = BuildZap(row, ++nZap_, *key, *insurer, *context_, zsl_, caseSums_);
  if (in_.FormingForPayer) {
    sank_ = row.Amount(Col::SumMek);
    CaseSanctionInput s;
    s.IdIll = row.Int(Col::Sid);
    s.Repn = row.Int(Col::Repn);
    s.DateEnd = row[Col::DateEnd].toDateTime().date();
    s.SumMek = sank_;
    // The Sump handle is replaced by the one the sanction elements return.
    caseSums_.Sump = AppendSanctionElements(zsl_, s, in_, sv_);
  }
  AppendCaseTail(zsl_, row, *context_);
  return true;
}

void Exporter::Row(const CaseRow& row) {
  if (stopped_) return;
  if (first_) {
    first_ = false;
    source_ =
        row.Int(Col::Xmlrep) != 0 ? RegistrySourceKind::XmlPackage : RegistrySourceKind::XmlFromDbf;
    context_->Source = source_;
    // SCHET's YEAR and MONTH come from the first row's DateEnd.
    const QDate end = row[Col::DateEnd].toDateTime().date();
    year_ = end.year();
    month_ = end.month();
  }
  const int sid = row.Int(Col::Sid);
  if (sid != previousCase_) {
    previousCase_ = sid;
    // Resetting the sheet lets the new case's first Mid open a sheet.
    previousSheet_ = -1;
    if (!OpenCase(row)) {
      stopped_ = true;
      return;
    }
  }
  xmlNode* zap = zap_.get();
  const int mid = row.Int(Col::Mid);
  if (mid != previousSheet_) {
    previousSheet_ = mid;
    // Only a sheet with Vidmtl 0 starts an SL. Other sheets add into the current SL, or into zsl_
    // when the case has none yet.
    if (row.Int(Col::Vidmtl) == 0) {
      CloseSheet();
      sheetOcn_ = sheetSf_ = sheetOne_ = Money();
      sl_ = AppendSl(zap, row, *context_, sheetSums_);
    }
    // Amounts are added once per Mid, not per row, since a sheet's rows repeat per operation and
    // service.
    caseOcn_ += row.Amount(Col::Ocncost);
    sheetOcn_ += row.Amount(Col::Ocncost);
    const Money claim = SheetClaim(row);
    caseSf_ += claim;
    sheetSf_ += claim;
    sheetOne_ += row.Amount(Col::OnechCost);
    AppendDrugs(sl_ != nullptr ? sl_ : zsl_, row, *context_);
  }
  xmlNode* current = sl_ != nullptr ? sl_ : zsl_;
  if (const int op = row.Int(Col::OId); op != 0 && operations_.insert(op).second)
    AppendOperationUsl(current, row, ++idserv_);
  if (const int service = row.Int(Col::UId); service != 0 && services_.insert(service).second)
    AppendSheetServiceUsl(current, row, ++idserv_);
}

XmlExportResult Exporter::Run() {
  // Without package mode, reports or an addressee, the result comes back empty and unwritten.
  if (!in_.XmlPackageMode || in_.Reports.isEmpty() || !ChooseAddressee()) return result_;
  result_.Folder = in_.RegistryFolder + QStringLiteral("/temp/") + in_.ExportLabel;
  const rFile& f = result_.File;
  result_.PackagePath = ExportPackageFile(result_.Folder, f);
  RemoveReceivedDocuments();
  ReadTotals();
  ReadDetails();
  // The context is made only after ReadDetails has filled details_.
  context_.emplace(CaseElementContext{in_, source_, details_, {}});
  context_->BedProfile = [this](const CaseRow& row) { return BedProfile(row); };
  QDir().mkpath(result_.Folder);

  FbStatement cases(sv_.Db, &sv_.Tr);
  cases.Prepare(CaseQueryText(in_.Reports));
  Bind(cases);
  CaseRow row;
  // One prepared statement serves every range, rebound with that range's bounds.
  for (const CaseRange& range : CaseRanges()) {
    cases.Set(QStringLiteral("oc"), range.Onco);
    cases.Set(QStringLiteral("first"), range.First);
    cases.Set(QStringLiteral("last"), range.Last);
    cases.ExecRows([&](const FbRow& q) {
      row.Read(q);
      Row(row);
    });
    if (stopped_) break;
  }
  // With no rows, or after a stop, nothing is closed or saved and Written stays false.
  if (first_ || stopped_) return result_;
  CloseSheet();
  CloseCase();
  SavePair();
  result_.ReportsToMark = in_.Reports;
  result_.Written = true;
  return result_;
}

}  // namespace

std::optional<rFile> ExportFileOf(const PackageLists& lists, int insurerCode, bool outOfRegion) {
  if (lists.SenderList.isEmpty()) return std::nullopt;
  // An insurer of the region is the addressee of its number; another code
  // (2989, none) has no addressee, and nothing is exported for it.
  const Insurer* insurer = InsurerOfWhoDetail(insurerCode);
  // Out of the region the first Fund addressee with files is chosen; otherwise the one whose
  // number is the insurer's.
  for (const rAdresat& a : lists.SenderList.first().Adresats) {
    const bool fits =
        outOfRegion ? a.Kind == PartyKind::Fund : insurer != nullptr && a.Number == insurer->Number;
    if (fits && !a.Files.isEmpty()) return a.Files.first();
  }
  return std::nullopt;
}

XmlExportResult WriteXmlExport(const XmlExportInputs& in, const XmlExportServices& services) {
  Exporter exporter(in, services);
  return exporter.Run();
}

XmlExportInputs XmlExportInputsOf(const InsurerDocumentContext& ctx) {
  const InsurerDocumentInputs& call = ctx.In;
  XmlExportInputs in;
  in.RegistryFolder = call.RegistryFolder;
  in.XmlPackageMode = call.XmlPackageMode;
  in.OutOfRegion = call.OutOfRegion;
  in.InsurerCode = ctx.Insurer.Code;
  in.ExportLabel = ctx.Insurer.ExportLabel;
  // The reports come from the out-of-region population or the local one, as the call chooses.
  for (const rRepn& r :
       call.Reports[call.OutOfRegion ? Population::OutOfRegion : Population::Local])
    in.Reports << r.Repn;
  // A payer's export needs both forming and a fund or insurer as the detail party.
  in.FormingForPayer = call.Forming && call.WhoDetail.IsFundOrInsurer();
  in.ActsEnabled = static_cast<bool>(ctx.Services.Sanctions);
  in.YearText = call.YearText;
  in.MonthIndex = call.MonthIndex;
  in.ExprVer = call.ExprVer;
  // Today comes from the service when one is set, and from the system date otherwise.
  in.Today = ctx.Services.Today ? ctx.Services.Today() : QDate::currentDate();
  return in;
}

XmlExportResult WriteInsurerXmlExport(const InsurerDocumentContext& ctx) {
  const InsurerDocumentServices& s = ctx.Services;
  return WriteXmlExport(XmlExportInputsOf(ctx),
                        XmlExportServices{s.Db, s.Tr, s.User, s.Lists, s.Sanctions});
}

void MarkReportsUploaded(FbDatabase& db, FbTransaction& tr, const QList<int>& reports) {
  // An empty list updates nothing and prepares no statement.
  if (reports.isEmpty()) return;
  FbStatement mark(db, &tr);
  mark.Prepare(QStringLiteral("update reports r set r.uploaded=1 where r.repn in ") +
               ReportParameterList(reports));
  for (int i = 0; i < reports.size(); ++i)
    mark.Set(QStringLiteral("repn") + QString::number(i + 1), reports[i]);
  mark.Exec();
}

}  // namespace kelmo
