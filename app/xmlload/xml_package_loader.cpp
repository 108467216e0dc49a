// The loading run of the XML packages of one population.
#include "xml_package_loader.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "domain/case_data.h"
#include "domain/common.h"
#include "domain/date_arithmetic.h"
#include "domain/holiday_calendar.h"
#include "domain/oncology_status.h"
#include "domain/report_reception.h"
#include "firebird/database_error.h"
#include "firebird/fb_database.h"
#include "firebird/fb_statement.h"
#include "package_persons.h"
#include "reference_files.h"
#include "sheet_rows.h"
#include "xml_tags.h"

namespace kelmo {
namespace {

// The column list of the case row in stacion, with no values clause; Prepare passes it through
// InsertWithValues before preparing it, and WriteCase then sets one parameter by each column's
// name, so a column added here needs its own Set there.
const QString kStacionInsert = QStringLiteral(
    "insert into stacion (id_ill, family, name, father, pol, dr, D_SERIA, D_NOMBER, repn, hash, "
    "obl,RESP, RAION, PUNCT, STRIT, HOUSE, COURP, FLAT, G_S, NOMIB, DOKUMENT, POLIS, POL_OBL, "
    "SOCIUM, KATEGOR, PODR, IN_STAC, OUT_STAC, NAPR_DIAG, PROF_DIAG, FIRST, RW_RESULT, "
    "AIDS_RESULT, TRAVMA,BL1_START, BL1_END, BL1_FIRST, BL1_POVOD, BL1_POL, BL1_VOZR, NAPRAVLEN, "
    "VOZRAST, Stac_diagS,Kod_MESS,SRES_LECHEN,SISHOD_LECE,DISE_TIME,IN_STAC_T,OUT_STAC_T,"
    "PRIK_START,PRIK_FINISH,SOOTVTSTV,DATA_ZAPOL,KOD_LPU,NUM_KARTA,VOZRASTM,DATE_CONS,CONSENT,"
    "F_PLACEW,F_STREET,F_NPUNKT,F_OKSM,F_DELEGAT,F_STATUS,F_DOCS,VOV,DATE_N,DATE_E,VPOLIS,MCOD,"
    "PENSION,SERIA,NUMBER,SNILS,OKATOG,OKATOP,RSLT,ISHOD,IDCASE,NOVOR,VNOV_D,VNOV_M,SPRAV_DATE,"
    "SUM_MEK,SUM_MEE,SUM_EKMP,DOPFOND,PR_NOV,DZ,EXPERT,MR,DOST, KL_REG, KL_RAY, KL_G, KL_PUNKT, "
    "KL_STREET,MTLCOSTMTL, P_PER, TAL_D, TAL_P, TAL_NUM, NAPR_DATE, ONCO_SLUCH)");

// The parent's row of a case, written in WriteCase only for a person with a parent's surname
// (FamP); it carries the same id_ill and repn as the case row it belongs to.
const QString kParentsInsert = QStringLiteral(
    "insert into Parents (id_ill, repn, family, name, father, DR, pol, seria, number, doc_s, "
    "doc_n, adr, obl, dost)\rvalues (:id_ill, :repn, :family, :name, :father, :DR, :pol, :seria, "
    ":number, :doc_s, :doc_n, :adr, :obl,:dost)");

// One row for each insurer entry (rSMOf) of each report of the pass, written by Bookkeeping once
// every case is in; mcod takes the entry's SmoCode and lpu_mcod the sender's number.
const QString kXmlFilesInsert = QStringLiteral(
    "insert into xml_files ( repn, smo_mcod, num, code, nschet, dschet, date_beg, lpu_mcod) "
    "values( :repn, :mcod, :num, :code, :nschet, :dschet, :dbeg, :lpu_mcod)");

// Written when the report's number is taken, before any of its cases (which
// then never stand without their report, committed or not), and again with
// the loaded sums at the end of the pass.
const QString kReportsInsert =
    QStringLiteral(
        "update or insert into REPORTS (REPN, LPU, OPLAT, TIP_STAC, INOGOR, DATE_BEG, DATE_END, "
        "DATE_PR, SEE1, SEE2, SEE3, FILE_OSH, SUM_SF, XMLREP, WHO_PRIN, RECEPTION_RUN) values "
        "(:REPN, :LPU, :OPLAT, :TIP_STAC, :INOGOR, :DATE_BEG, :DATE_END, :DATE_PR, 0, 0, 0, "
        ":FILE_OSH, :SUM_SF, :XMLREP, :WHO_PRIN, ") +
    QLatin1String(kReceivingByThisRun) + QStringLiteral(") matching (REPN)");

// The log's head of one case: the file it is read from between two rules.
QStringList CaseLogHead(const QString& title) {
  const QString rule = QStringLiteral("============================");
  return {rule, title, rule};
}

// An empty text is bound as a null parameter, not as an empty string, so the column stays null.
QVariant NullIfEmpty(const QString& text) {
  return text.isEmpty() ? QVariant() : QVariant(text);
}

// An invalid date is bound as null; a valid one is bound as midnight of that day, for the
// timestamp columns.
QVariant AsTimestamp(const QDate& date) {
  return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant();
}

// Money of a required text: four decimals; raises XmlValueError.
Money MoneyOf(const QString& text) {
  // The text is trimmed and a decimal comma becomes a point, so "12,50" and "12.50" give the same
  // sum; the error message quotes the text as it was given.
  QString t = TrimmedXml(text);
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  const std::optional<Money> value = Money::FromString(t);
  if (!value) throw XmlValueError(("'" + text + "' не является денежной суммой").toStdString());
  return *value;
}

// A file of the package folder by its base name: "<base>.xml" in any case
// of the extension.
QString PackageFile(const QString& folder, const QString& base) {
  // The three spellings are tried in this order and the first that exists as a file wins.
  for (const char* ext : {".xml", ".XML", ".Xml"}) {
    const QString path = folder + QLatin1Char('/') + base + QLatin1String(ext);
    if (QFileInfo(path).isFile()) return path;
  }
  // When no spelling exists, the lower-case path is still returned, so the failure comes where the
  // file is opened and names that path.
  return folder + QLatin1Char('/') + base + QStringLiteral(".xml");
}

// Which case a ZAP element is, for a message: the file, N_ZAP, IDCASE and
// NHISTORY as far as they are there.
QString CaseOfZap(const XmlNode& zap, const QString& file) {
  // Each part is added only when its element is there with text, cut to 64 characters; with no
  // NHISTORY the result reads like "случай (файл H.xml, N_ZAP 5, IDCASE 17)".
  QString text = QStringLiteral("файл ") + file;
  const auto add = [&text](const XmlNode* node, const char* label) {
    if (node != nullptr && !node->FullText().trimmed().isEmpty())
      text += QStringLiteral(", ") + QLatin1String(label) + QLatin1Char(' ') +
              node->FullText().trimmed().left(64);
  };
  add(zap.First("N_ZAP"), "N_ZAP");
  if (const XmlNode* zsl = zap.First(xml_tag::Z_SL)) {
    add(zsl->First("IDCASE"), "IDCASE");
    add(zsl->First("NHISTORY"), "NHISTORY");
  }
  return QStringLiteral("случай (") + text + QLatin1Char(')');
}

// The first and the last day of the month before the month of `end`.
std::pair<QDate, QDate> PreviousMonth(const QDate& end) {
  // For an end in March this gives the first of February and, through MonthDayCount for that year,
  // the last day of February; LoadZap uses the pair as its second period window.
  const QDate first = AddMonths(QDate(end.year(), end.month(), 1), -1);
  return {first,
          QDate(first.year(), first.month(), xt::MonthDayCount(first.year(), first.month()))};
}

}  // namespace

namespace {

// A database failed under the load (see Cause::DatabaseFailed); the
// message is its error.
class DatabaseFailedUnderLoad : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Runs one pass: Run takes the report numbers and commits the report rows, CheckPackages reads
// every file, LoadPackages writes the cases pair by pair, and Bookkeeping and SendSanctions
// finish; any refusal undoes the pass through TakeBack.
class Loader {
 public:
  // Every statement and sheets_ share the services' database and transaction, so the per-case
  // savepoint covers every row a case writes; the tag reader's messages go to the run log without
  // being shown.
  Loader(const XmlLoadInputs& in, const XmlLoadServices& sv)
      : in_(in),
        sv_(sv),
        tags_([this](const QString& line) { sv_.Run.Log.AddLine(line, false); }),
        calendar_(sv.Db, &sv.Tr),
        stacion_(sv.Db, &sv.Tr),
        parents_(sv.Db, &sv.Tr),
        smoByTerritory_(sv.Db, &sv.Tr),
        smoByCode_(sv.Db, &sv.Tr),
        getIdIll_(sv.Db, &sv.Tr),
        mtlcnt_(sv.Db, &sv.Tr),
        savepoint_(sv.Db, &sv.Tr),
        release_(sv.Db, &sv.Tr),
        undo_(sv.Db, &sv.Tr),
        sheets_(sv.Db, sv.Tr, sv.User, tags_, calendar_) {}

  int Run(int repn);

 private:
  // A person file and the main file it names; an addressee gives one ordinary pair and, when its
  // oncology person file is named, a second pair with oncology set.
  struct Pair {
    const rAdresat* addressee = nullptr;
    const rFile* file = nullptr;
    bool oncology = false;
    // Read whole in CheckPackages and kept; LoadZap looks each ZAP's ID_PAC up in it.
    PersonFile persons;
    QString personPath;
    QString mainName;
    QString mainPath;
  };
  // The package of one addressee of the pass: its index among the sender's
  // addressees and its file pairs.
  struct Package {
    // The addressee's position among the sender's Adresats, handed to the reference-file check and
    // load.
    int index = 0;
    QString name;
    std::vector<Pair> pairs;
  };

  // Prepares every per-case statement; Run calls it only after the report rows are committed.
  void Prepare();
  // Reads every file of the pass's packages whole before anything is
  // written; the person files are kept for the loading.
  std::vector<Package> CheckPackages();
  // Refuses the main file when no ZGLV element is found in it; ZAP elements are streamed but not
  // looked at.
  void CheckMainFile(const Pair& pair);
  // Loads each package's pairs and then its reference files, resetting the IDCASE set per package.
  void LoadPackages(std::vector<Package>& packages);
  // Streams one main file, loading each ZAP as a case and committing as time allows.
  void LoadPair(Pair& pair);
  // Sends the pass's sanctions out of the registry once every case is in.
  void SendSanctions();
  // Removes what the load wrote for the pass's reports and forgets its cases.
  void TakeBack(qsizetype patientsBefore);
  // Builds the refusal Run throws, naming the package and file being read and the current patient.
  XmlPackageRefused Refusal(XmlPackageRefused::Cause cause, const std::exception& error) const;
  // Picks the case's report and decides whether the case belongs to this pass before writing it.
  void LoadZap(const XmlNode& zap, const Pair& pair);
  // Writes one case and its sheets under a savepoint: all its rows are kept or none.
  void WriteCase(const XmlNode& zap, const XmlNode& zsl, const rPers& person, rRepn& report,
                 const Pair& pair, const QStringList& insurer, int uslOk, const QDate& out);
  // Reads SANK_IT and the SANK elements into the case's pending sanctions; `carries` says whether
  // any SANK was seen.
  void GatherSanctions(const XmlNode& zsl, const Pair& pair, const rRepn& report, int uslOk,
                       bool& carries, QVariant& sumMek);
  // The insurer's four fields for the patient, cached by key kind and key; `key` is set to the
  // code looked up.
  QStringList Insurer(const XmlNode& pacient, QString& key);
  QVariant Outcome(const char* table, int code, const QDate& out);
  // Writes the xml_files rows and the report rows with their sums.
  void Bookkeeping();
  // The pass's report rows, with their sums once `loaded`.
  void WriteReportRows(bool loaded);
  // Commits when `force` is set or enough time has passed since the last commit.
  void Commit(bool force);
  // Adds a line to the act about a case that was skipped; the load goes on.
  void Problem(const QString& text, const QString& nomib, const QString& family);
  // Does nothing when no note handler was given, so the lines are dropped.
  void Note(const QString& line) const {
    if (sv_.Note) sv_.Note(line);
  }
  // A failure that stops the reception: shown, then the act's line.
  XmlLoadStopped Stopped(const QString& text, const QString& family) const;

  // Held by reference: the inputs and services given to LoadXmlPackage must outlive the Loader,
  // which that function keeps local.
  const XmlLoadInputs& in_;
  const XmlLoadServices& sv_;
  TagReader tags_;
  RegistryHolidayCalendar calendar_;
  // Prepared once in Prepare and executed once per case with new parameters.
  FbStatement stacion_, parents_, smoByTerritory_, smoByCode_, getIdIll_, mtlcnt_;
  // Set, released and rolled back around each case in WriteCase; the savepoint has one fixed name,
  // so only one case is open at a time.
  FbStatement savepoint_, release_, undo_;
  SheetRows sheets_;
  // ps_ and pe_ are the pass's period; qs_ and qe_ are the first and last day of the month before
  // pe_'s month, set in Run.
  QDate ps_, pe_, qs_, qe_;
  // Started only after the checks, so Commit(false) measures loading time alone.
  QElapsedTimer sinceCommit_;
  // The sanctions of the pass's cases, sent out of the registry once every
  // case is loaded; those of the case being loaded join them when its rows
  // are written.
  QList<SankCall> pendingActs_;
  // The case-entry program's rows of the pass's cases, sent by SendSanctions after every case is
  // in and dropped by TakeBack on refusal.
  QList<CaseEntrySanctions> pendingEntries_;
  // The acts-database calls of the case being written; cleared at the start of each case and moved
  // into pendingActs_ only once the case's rows are kept.
  QList<SankCall> caseActs_;
  // The case-entry row of the case being written, handled like caseActs_; left empty when the
  // case-entry program takes no rows.
  std::optional<CaseEntrySanctions> caseEntry_;
  // The package and the file being read (named when the load is refused).
  QString package_;
  // Updated as each file is read or loaded, so a refusal names the file it came from.
  QString file_;
  // The registry database's connection the load began on: a later loss of
  // it is the database's failure, not the case's being read.
  std::uint64_t connection_ = 0;
  // The IDCASE of the cases of the current package loaded so far.
  QSet<int> caseNumbers_;
  // The insurer rows found, by the kind of key and the key.
  std::map<std::pair<bool, QString>, QStringList> insurers_;
};

// Each statement is prepared once for the Loader; the two insurer lookups differ only in the
// column matched against :key.
void Loader::Prepare() {
  stacion_.Prepare(InsertWithValues(kStacionInsert));
  parents_.Prepare(kParentsInsert);
  smoByTerritory_.Prepare(QStringLiteral(
      "select first 1 s.o_cod comp_code, s.o_terr terr_code, s.smocod comp_okato, s.terr_okato "
      "from smo s\rwhere s.terr_okato = :key"));
  smoByCode_.Prepare(QStringLiteral(
      "select first 1 s.o_cod comp_code, s.o_terr terr_code, s.smocod comp_okato, s.terr_okato "
      "from smo s\rwhere s.smocod = :key"));
  // Run once per case in WriteCase; its RID_ILL becomes the case's id_ill and the state's current
  // case id.
  getIdIll_.Prepare(QStringLiteral("select RID_ILL from GETID_ILL"));
  mtlcnt_.Prepare(QStringLiteral("update stacion s set s.mtlcnt=:cnt where s.id_ill=:id_ill"));
  savepoint_.Prepare(QStringLiteral("SAVEPOINT KELMO_XML_CASE"));
  // ONLY releases this savepoint alone, leaving any set later in place.
  release_.Prepare(QStringLiteral("RELEASE SAVEPOINT KELMO_XML_CASE ONLY"));
  undo_.Prepare(QStringLiteral("ROLLBACK TO SAVEPOINT KELMO_XML_CASE"));
  sheets_.Prepare();
}

// With CommitEveryMs of 5000, cases loaded in the first 4.9 seconds stay uncommitted and the next
// one after that commits them all; a failing commit becomes DatabaseFailedUnderLoad so Run reports
// the database, not the case being read.
void Loader::Commit(bool force) {
  if (!force && sinceCommit_.elapsed() < in_.CommitEveryMs) return;
  try {
    sv_.Tr.Commit();
  } catch (const DatabaseError& error) {
    throw DatabaseFailedUnderLoad(error.what());
  }
  sinceCommit_.restart();
}

// The act lists these; a problem never stops the load.
void Loader::Problem(const QString& text, const QString& nomib, const QString& family) {
  sv_.State.XmlLoadErrors.append({text, nomib, family});
}

// Shows the box at once and returns the exception for the caller to throw; its text names the
// patient's family given here, which may be empty.
XmlLoadStopped Loader::Stopped(const QString& text, const QString& family) const {
  // The box names the package and the file, as the act will.
  sv_.User.Message(
      QString(),
      XmlPackageRefused(XmlPackageRefused::Cause::Stopped, package_, file_, text, family).Message(),
      RunMessageIcon::None);
  return XmlLoadStopped(QStringLiteral("Ошибка при загрузке XML на пациенте ") + family +
                        QStringLiteral(": ") + text);
}

// Returns the number of the last report taken, or the repn it was given when the pass has no
// reports.
int Loader::Run(int repn) {
  ReceptionState& state = sv_.State;
  PackageLists& lists = sv_.Lists;
  // The errors, the pass's invoice total and the institution's sum start empty for every run,
  // whether or not anything loads.
  state.XmlLoadErrors.clear();
  state.Pass[in_.Pass].InvoiceTotal = Money();
  state.LpuInvoiceSum = Money();
  ps_ = in_.PeriodStart;
  pe_ = in_.PeriodEnd;
  std::tie(qs_, qe_) = PreviousMonth(pe_);

  QList<rRepn>& reports = lists.ReportLists[in_.Pass];
  // With no reports nothing is written and no statement is prepared.
  if (reports.isEmpty()) return repn;
  // Remembered so that a connection lost later under this run is told apart from a loss before it
  // began.
  connection_ = sv_.Db.ConnectionNumber();
  FbStatement getRepn(sv_.Db, &sv_.Tr);
  getRepn.Prepare(QStringLiteral("select RREPN from GETREPN"));
  // Each report takes its own number from GETREPN in turn.
  for (rRepn& report : reports) {
    getRepn.Exec();
    report.Repn = getRepn.Value(QStringLiteral("RREPN")).toInt();
    repn = report.Repn;
  }
  // The first write has a null DATE_PR and SUM_SF; Bookkeeping later rewrites the same rows by
  // REPN with the loaded sums.
  WriteReportRows(false);
  // The report rows stand committed before any of their cases.
  sv_.Tr.Commit();
  // The statements are prepared only after the commit, so the report rows stand even if preparing
  // fails.
  Prepare();
  // TakeBack trims the patient list back to this size, dropping only this pass's patients.
  const qsizetype patientsBefore = lists.XmlPatients.size();
  std::vector<Package> packages;
  try {
    // Every file is read and checked before the first case row, so a broken file refuses the pass
    // with no case written.
    packages = CheckPackages();
    sinceCommit_.start();
    LoadPackages(packages);
    // The checks, the costs and a later formation's oncology files read the
    // sheets' oncology status.
    for (const rRepn& report : reports) SetOncologyStatus(sv_.Db, sv_.Tr, report.Repn);
    // The file rows and the final report sums come before the sanctions leave the registry; the
    // forced commit is the last step.
    Bookkeeping();
    SendSanctions();
    Commit(true);
  } catch (const XmlFileRefused& error) {
    TakeBack(patientsBefore);
    throw Refusal(XmlPackageRefused::Cause::FileRefused, error);
  } catch (const XmlLoadStopped& error) {
    TakeBack(patientsBefore);
    throw Refusal(XmlPackageRefused::Cause::Stopped, error);
  } catch (const DatabaseFailedUnderLoad& error) {
    TakeBack(patientsBefore);
    throw Refusal(XmlPackageRefused::Cause::DatabaseFailed, error);
  } catch (const std::exception& error) {
    // A loss counts against the database only when one was recorded and its number is at least the
    // connection the run began on; with no recorded loss the cause is Failed.
    const bool lost = sv_.Db.LostConnection() != 0 && sv_.Db.LostConnection() >= connection_;
    TakeBack(patientsBefore);
    throw Refusal(
        lost ? XmlPackageRefused::Cause::DatabaseFailed : XmlPackageRefused::Cause::Failed, error);
  }
  // Set only when the patient list holds at least one entry.
  if (!lists.XmlPatients.isEmpty()) state.PassHasData = true;
  return repn;
}

XmlPackageRefused Loader::Refusal(XmlPackageRefused::Cause cause,
                                  const std::exception& error) const {
  // A database error's own message is preferred to what(); any other exception gives what() as
  // text.
  const auto* database = dynamic_cast<const DatabaseError*>(&error);
  return XmlPackageRefused(cause, package_, file_,
                           database ? database->message() : QString::fromUtf8(error.what()),
                           sv_.State.CurrentPatientName);
}

// Both pending sanction lists are dropped first, so nothing of the refused pass leaves the
// registry.
void Loader::TakeBack(qsizetype patientsBefore) {
  pendingActs_.clear();
  pendingEntries_.clear();
  PackageLists& lists = sv_.Lists;
  QList<int> reports;
  for (const rRepn& report : lists.ReportLists[in_.Pass]) reports << report.Repn;
  // The cases committed so far go with everything loaded for them and their
  // report rows; if even that fails (the connection is lost), the report
  // rows still say they are being received and a later run removes them as
  // a broken run's leftovers.
  try {
    sv_.Tr.Rollback();
    RemoveReports(sv_.Db, sv_.Tr, reports);
    sv_.Tr.Commit();
  } catch (const std::exception&) {
    try {
      sv_.Tr.Rollback();
    } catch (const std::exception&) {
    }
  }
  while (lists.XmlPatients.size() > patientsBefore) lists.XmlPatients.removeLast();
}

// Both kinds of sanctions are sent only after every case is in and the lists are cleared only when
// both succeed, so after a failure TakeBack drops them.
void Loader::SendSanctions() {
  // The case-entry program's tables first: the acts database's transaction
  // is the last step that can fail.
  try {
    for (const CaseEntrySanctions& entry : pendingEntries_) sv_.CaseEntry(entry);
  } catch (const std::exception& error) {
    // A case-entry failure is thrown as a stop with no patient named.
    throw Stopped(QString::fromUtf8(error.what()), QString());
  }
  // The acts database's failure is its own, not a patient's; its message
  // names it.
  try {
    if (!pendingActs_.isEmpty()) sv_.ActsSanctions(pendingActs_);
  } catch (const std::exception& error) {
    throw DatabaseFailedUnderLoad(error.what());
  }
  pendingEntries_.clear();
  pendingActs_.clear();
}

// Uses only the first sender and only each addressee's first file; `package_` and `file_` follow
// what is being read so a refusal names it.
std::vector<Loader::Package> Loader::CheckPackages() {
  std::vector<Package> packages;
  const PackageLists& lists = sv_.Lists;
  if (lists.SenderList.isEmpty()) return packages;
  const rSender& sender = lists.SenderList.first();
  for (int index = 0; index < sender.Adresats.size(); ++index) {
    const rAdresat& a = sender.Adresats[index];
    const bool fund = a.Kind == PartyKind::Fund;
    // The fund's package is read only in the out-of-region pass and every other addressee's only
    // in the other passes; an addressee without files is passed over.
    if (fund != (in_.Pass == Population::OutOfRegion) || a.Files.isEmpty()) continue;
    const rFile& file = a.Files.first();
    Package package;
    package.index = index;
    package.name = file.SourceName;
    package_ = package.name;
    const QString folder = in_.RegistryFolder + QStringLiteral("/temp/") + file.SourceName;
    for (const bool oncology : {false, true}) {
      // The ordinary pair reads LName; the oncology pair reads LcName, except for a source name
      // starting with 'T', which then has no oncology pair.
      const QString personName =
          !oncology ? file.LName
                    : (file.SourceName.startsWith(QLatin1Char('T')) ? QString() : file.LcName);
      if (personName.isEmpty()) continue;
      Pair pair;
      pair.addressee = &a;
      pair.file = &file;
      pair.oncology = oncology;
      pair.personPath = PackageFile(folder, personName);
      file_ = pair.personPath;
      // Each person's values follow the head of the person file.
      pair.persons = ReadPersonFile(
          pair.personPath, tags_,
          [this](const QString& fam) { sv_.State.CurrentPatientName = fam; },
          [this] {
            for (const QString& line :
                 CaseLogHead(QStringLiteral("Чтение данных случая из файла L.")))
              sv_.Run.Log.AddLine(line, false);
          });
      // The main file's name comes from the person file's head, so the person file must be read
      // first.
      pair.mainName = pair.persons.MainFileName;
      pair.mainPath = PackageFile(folder, pair.mainName);
      file_ = pair.mainPath;
      CheckMainFile(pair);
      package.pairs.push_back(std::move(pair));
    }
    file_ = folder;
    // The addressee's reference files are checked after both pairs, with file_ naming the package
    // folder.
    CheckReferenceFiles(in_, lists, index);
    packages.push_back(std::move(package));
  }
  // Cleared so no later message names the last person read.
  sv_.State.CurrentPatientName.clear();
  return packages;
}

void Loader::CheckMainFile(const Pair& pair) {
  bool head = false;
  // Only the presence of ZGLV is checked; the ZAP elements are streamed through unread.
  StreamXmlFile(pair.mainPath, {xml_tag::ZGLV, xml_tag::ZAP}, [&head](XmlNode&& node) {
    if (node.Name == QLatin1String(xml_tag::ZGLV)) head = true;
  });
  if (!head)
    throw XmlFileRefused(pair.mainPath,
                         QStringLiteral("нет обязательного элемента ZGLV (заголовка файла)"));
}

// The IDCASE set restarts with each package, so the duplicate note compares cases only within one
// package.
void Loader::LoadPackages(std::vector<Package>& packages) {
  for (Package& package : packages) {
    package_ = package.name;
    caseNumbers_.clear();
    for (Pair& pair : package.pairs) {
      // Each ID_PAC given to several persons gets one note per pair; its cases use the first
      // person's values.
      for (const QString& key : pair.persons.Doubled)
        Note(QStringLiteral("Файл ") + QFileInfo(pair.personPath).fileName() +
             QStringLiteral(": ID_PAC \"") + key +
             QStringLiteral("\" указан у нескольких пациентов; случаи с ним загружены с данными "
                            "первого из них."));
      file_ = pair.mainPath;
      LoadPair(pair);
    }
    // The addressee's reference files, then its package folder goes.
    file_ = in_.RegistryFolder + QStringLiteral("/temp/") + package.name;
    // Loaded after both pairs of the package.
    LoadReferenceFiles(in_, sv_, tags_, package.index);
  }
}

void Loader::LoadPair(Pair& pair) {
  ReceptionState& state = sv_.State;
  RunState& run = sv_.Run;
  QString label;
  if (in_.Pass == Population::OutOfRegion)
    label = QStringLiteral("иногор.");
  else if (pair.addressee->Number == 1)
    label = QStringLiteral("Бервинта");
  else if (pair.addressee->Number == 2)
    label = QStringLiteral("ЗНТ");
  else
    label = QStringLiteral("???");
  // The phase counts the persons of the file, while StepRecord below advances it once for each
  // ZAP.
  sv_.User.BeginPhase(QStringLiteral("Загрузка данных (") + label + QStringLiteral(")..."),
                      static_cast<int>(pair.persons.Persons.size()));
  state.RegistrySource = pair.persons.Source;
  // Sheet rows need the main file's name and its oncology flag before any case of the file is
  // written.
  sheets_.BeginFile(pair.mainName, pair.oncology);
  StreamXmlFile(pair.mainPath, {xml_tag::ZGLV, xml_tag::ZAP}, [&](XmlNode&& node) {
    // EXPR_VER is kept only when the header gives a non-empty one; otherwise the run keeps the
    // earlier value.
    if (node.Name == QLatin1String(xml_tag::ZGLV)) {
      const XmlNode* ver = node.First("EXPR_VER");
      if (ver != nullptr && !ver->FullText().isEmpty()) run.PackageExprVer = ver->FullText();
      return;
    }
    for (const QString& line : CaseLogHead(QStringLiteral("Чтение данных случая из файла H.")))
      run.Log.AddLine(line, false);
    try {
      LoadZap(node, pair);
    } catch (const XmlValueError& error) {
      // A value that stops the load names the case it belongs to.
      throw XmlValueError(
          (CaseOfZap(node, pair.mainName) + QStringLiteral(": ") + QString::fromUtf8(error.what()))
              .toStdString());
    }
    sv_.User.StepRecord();
    // Cases are committed in time-based batches; an earlier committed case is removed by TakeBack
    // on refusal through RemoveReports.
    Commit(false);
  });
}

QStringList Loader::Insurer(const XmlNode& pacient, QString& key) {
  // SMO_OK is required; its value selects the lookup below.
  const QString smoOk = RequiredText(pacient, "SMO_OK");
  const bool home = smoOk == QLatin1String("37000");
  // With SMO_OK of 37000 the key is SMO, looked up by smocod; any other SMO_OK is itself the key,
  // looked up by terr_okato.
  key = home ? RequiredText(pacient, "SMO") : smoOk;
  if (key.isEmpty()) {
    const XmlNode* id = pacient.First("ID_PAC");
    sv_.User.Message(QString(), id != nullptr ? id->FullText() : QString(), RunMessageIcon::None);
    // The ID_PAC shown in the box just before lets the user find the case; the error stops the
    // load.
    throw XmlValueError("Не указан код страховой медицинской организации пациента");
  }
  // The insurer table does not change while a package loads.
  const auto cacheKey = std::make_pair(home, key);
  // The key kind is part of the cache key, so the same text met as SMO and as SMO_OK is looked up
  // separately.
  if (const auto found = insurers_.find(cacheKey); found != insurers_.end()) return found->second;
  FbStatement& q = home ? smoByCode_ : smoByTerritory_;
  q.Set(QStringLiteral("key"), key);
  q.Exec();
  // comp_okato, terr_okato, comp_code, terr_code; all empty without a row.
  auto text = [&q](const char* column) {
    const QVariant v = q.Value(QString::fromLatin1(column));
    return v.isNull() ? QString() : v.toString();
  };
  return insurers_[cacheKey] = {text("COMP_OKATO"), text("TERR_OKATO"), text("COMP_CODE"),
                                text("TERR_CODE")};
}

// The insurer is read before the person is looked up, so a case whose SMO code is missing stops
// the load even when its person is absent.
void Loader::LoadZap(const XmlNode& zap, const Pair& pair) {
  ReceptionState& state = sv_.State;
  PackageLists& lists = sv_.Lists;
  const XmlNode& pacient = RequiredChild(zap, xml_tag::PACIENT);
  QString key;
  const QStringList insurer = Insurer(pacient, key);
  const QString idPac = TrimmedXml(RequiredText(pacient, "ID_PAC"));
  // The person is found by the trimmed ID_PAC.
  const rPers* person = pair.persons.Find(idPac);
  // A missing person skips only its own case, and the act says so.
  if (person == nullptr) {
    const XmlNode* zsl = zap.First(xml_tag::Z_SL);
    const XmlNode* history = zsl != nullptr ? zsl->First("NHISTORY") : nullptr;
    Problem(QStringLiteral("Случай не загружен: пациента ID_PAC \"") + idPac +
                QStringLiteral("\" нет в файле ") + QFileInfo(pair.personPath).fileName(),
            history != nullptr ? TrimmedXml(history->FullText()) : QString(), QString());
    return;
  }
  state.CurrentPatientName = person->Fam;
  const XmlNode& zsl = RequiredChild(zap, xml_tag::Z_SL);
  tags_.Int(zsl, "VIDPOM");
  const int uslOk = tags_.Int(zsl, "USL_OK");
  // The report is the pass's one whose TipStac matches the case's conditions; without one the case
  // is skipped at the end.
  const int type = InPatientTypeOfConditions(uslOk);
  QList<rRepn>& reports = lists.ReportLists[in_.Pass];
  rRepn* report = nullptr;
  for (rRepn& r : reports) {
    if (r.TipStac == type) {
      report = &r;
      break;
    }
  }
  if (report != nullptr) {
    // The insurer entry is keyed by 45 on the out-of-region pass and by the insurer key as a
    // number otherwise.
    const int code = in_.Pass == Population::OutOfRegion ? 45 : XmlInteger(key);
    const bool listed = std::any_of(report->Smos.cbegin(), report->Smos.cend(),
                                    [code](const rSMOf& s) { return s.SmoCode == code; });
    // An entry is added the first time its code meets the report, even for a case later left out
    // by period or payment kind; Bookkeeping writes one file row per entry.
    if (!listed) {
      rSMOf entry;
      entry.SmoCode = code;
      entry.Num = PackageNumberOfName(pair.mainName);
      entry.NSchet = pair.file->NSchet;
      entry.Code = pair.file->Code;
      entry.DSchet = pair.file->DSchet;
      report->Smos.append(entry);
    }
  }
  const QDate out = XmlDate(RequiredText(zsl, "DATE_Z_2"));
  const int rslt = tags_.Int(zsl, "RSLT");
  const int prNov = tags_.Int(zap, "PR_NOV");
  QString formName;
  const int vidpom = tags_.Int(zsl, "VIDPOM");
  // A care form the table does not hold matches no payment kind.
  const PayKind kind = PayKindOfCareForm(vidpom, &formName);
  // The box is shown only from year 2018 and a month index of 6 or more; a case of another payment
  // kind is skipped below whether or not it is shown.
  if (kind != in_.PayKind && in_.YearText.toInt() >= 2018 && in_.MonthIndex >= 6) {
    sv_.User.Message(QString(),
                     QStringLiteral("Форма оказания МП \"") + formName + QLatin1Char('(') +
                         QString::number(vidpom) + QStringLiteral(")\"") +
                         QStringLiteral(" случая с пациентом ") + person->Fam +
                         QStringLiteral(" (IDCASE ") + tags_.Text(zsl, "IDCASE") +
                         QStringLiteral(") не совпадает с выбранным видом оплаты \"") +
                         in_.PayKindName + QLatin1Char('(') + QString::number(Code(in_.PayKind)) +
                         QStringLiteral(")\"") + QStringLiteral(". Случай будет пропущен."),
                     RunMessageIcon::None);
  }
  // Example: a discharge in the month before the period counts only with RSLT 105 or 205; with
  // PR_NOV 1 any discharge up to the period's end counts, however early.
  const bool inPeriod = (ps_ <= out && out <= pe_) ||
                        (qs_ <= out && out <= qe_ && (rslt == 105 || rslt == 205)) ||
                        (prNov == 1 && out <= pe_);
  if (report == nullptr || !inPeriod || kind != in_.PayKind) return;
  WriteCase(zap, zsl, *person, *report, pair, insurer, uslOk, out);
}

QVariant Loader::Outcome(const char* table, int code, const QDate& out) {
  return sheets_.Outcome(table, code, out);
}

// Both outputs are reset first, so a case outside the conditions below carries no sanctions and a
// null SUM_MEK.
void Loader::GatherSanctions(const XmlNode& zsl, const Pair& pair, const rRepn& report, int uslOk,
                             bool& carries, QVariant& sumMek) {
  carries = false;
  sumMek = QVariant();
  const bool institution = in_.WhoDetail.IsInstitution();
  // Sanctions are read only while receiving and only for an institution or a fund.
  if (!in_.Receiving || !(institution || in_.WhoDetail.IsFund())) return;
  const XmlNode* sankIt = zsl.First("SANK_IT");
  Money total;
  if (sankIt != nullptr) {
    // SUM_MEK is SANK_IT alone and is null without it; a SANK_IT that is not money stops the load.
    total = MoneyOf(sankIt->FullText());
    sumMek = total.ToField();
  }
  // The case-entry program takes rows only for an institution with a case-entry path and a
  // handler.
  const bool caseEntry = institution && !in_.KvillonPath.isEmpty() && sv_.CaseEntry;
  const bool acts = in_.ActsEnabled && sv_.ActsSanctions;
  if (!acts && !caseEntry) return;
  // The case-entry program's case row is reset even without sanctions.
  const int caseNumber = tags_.Int(zsl, "IDCASE");
  CaseEntrySanctions entry;
  entry.CaseNumber = caseNumber;
  entry.ReportDate = QDate(pe_.year(), pe_.month(), 1);
  for (const XmlNode* sank : zsl.All(xml_tag::SANK)) {
    SankCall s;
    s.SSum = MoneyOf(RequiredText(*sank, "S_SUM"));
    s.SOsn = tags_.Int(*sank, "S_OSN");
    s.SCom = tags_.Text(*sank, "S_COM");
    s.SIst = tags_.Int(*sank, "S_IST");
    s.STip = tags_.Int(*sank, "S_TIP");
    s.SCode = tags_.Text(*sank, "S_CODE");
    s.UslOk = uslOk;
    s.IdReport = report.Repn;
    s.DateReport = pe_;
    // The case's id_ill, set by WriteCase before it calls here.
    s.IdCase = sv_.State.CurrentCaseId;
    s.CaseNumber = caseNumber;
    s.Mcod = sv_.Lists.SenderList.isEmpty() ? 0 : sv_.Lists.SenderList.first().Number;
    // Each sanction carries the case's SANK_IT total, the default Money when there is none.
    s.Sumv = total;
    // A fund addressee gives 45; another gives 45000 plus its number, so number 2 gives 45002.
    s.Smo = pair.addressee->Kind == PartyKind::Fund ? 45 : 45000 + pair.addressee->Number;
    s.IdAkt = -1;
    carries = true;
    entry.Sanctions.append(s);
    // The acts database takes every sanction of a package as a МЭК.
    s.STip = 1;
    // The acts copy is made after the entry took the sanction, so the case-entry row keeps the
    // S_TIP read from the file.
    if (acts) caseActs_.append(s);
  }
  // The case-entry program's tables keep every SANK of the case.
  if (caseEntry) caseEntry_ = entry;
}

// A skipped case writes no rows and leaves the load going; a refused row undoes the case and goes
// on; any other failure undoes the case and leaves the pass.
void Loader::WriteCase(const XmlNode& zap, const XmlNode& zsl, const rPers& person, rRepn& report,
                       const Pair& pair, const QStringList& insurer, int uslOk, const QDate& out) {
  ReceptionState& state = sv_.State;
  PackageLists& lists = sv_.Lists;
  const XmlNode& pacient = RequiredChild(zap, xml_tag::PACIENT);
  const QString nomib = tags_.Text(zsl, "NHISTORY");
  // The family is upper-case for the case row, the problems and the notes; the sheets still get
  // the family as read.
  const QString family = person.Fam.isEmpty() ? QString() : person.Fam.toUpper();
  // An unknown insurer writes nothing for the case; the act names it.
  if (insurer[0].isEmpty()) {
    Problem(QStringLiteral("Неизвестная СМО;"), nomib, family);
    return;
  }
  // The sheet ids are checked before anything is written.
  QString sheetProblem;
  // Pairs of sheet number and SL; a problem found here skips the case before an id is taken.
  const std::vector<std::pair<int, const XmlNode*>> sheets = OrderedSheets(zap, sheetProblem);
  if (!sheetProblem.isEmpty()) {
    Problem(sheetProblem, nomib, family);
    return;
  }
  const int caseNumber = tags_.Int(zsl, "IDCASE");

  getIdIll_.Exec();
  const int idIll = getIdIll_.Value(QStringLiteral("RID_ILL")).toInt();
  state.CurrentCaseId = idIll;
  // What the act says of the case's values, once the case is in.
  QStringList notes;
  // A case the package gives twice is loaded twice (each may be paid), and
  // the sanctions the case-entry program keeps by IDCASE meet: the act says
  // so.
  if (caseNumbers_.contains(caseNumber))
    notes.append(nomib + QLatin1Char(' ') + family + QStringLiteral(": IDCASE ") +
                 QString::number(caseNumber) + QStringLiteral(" уже был в пакете ") + package_ +
                 QStringLiteral(", случай загружен ещё раз."));
  // The case's sanctions start empty, so nothing of a case undone before stays behind.
  caseActs_.clear();
  caseEntry_.reset();
  savepoint_.Exec();
  try {
    tags_.Text(zsl, "LPU");
    FbStatement& s = stacion_;
    auto set = [&s](const char* name, const QVariant& value) {
      s.Set(QString::fromLatin1(name), value);
    };
    // Group A.
    const QDate in = XmlDate(RequiredText(zsl, "DATE_Z_1"));
    set("id_ill", idIll);
    set("repn", report.Repn);
    set("PR_NOV", tags_.Int(zap, "PR_NOV"));
    set("IDCASE", caseNumber);
    set("family", NullIfEmpty(family));
    set("name", NullIfEmpty(person.Im.toUpper()));
    set("father", NullIfEmpty(person.Ot.toUpper()));
    set("pol", person.W);
    // A blank birth date is no date, nor is one of 1900 or earlier (the
    // blank's stand-in): the row and the ages stay null.
    const bool born = person.Dr.isValid() && person.Dr > QDate(1900, 1, 1);
    // A date of 1900-01-01 or earlier is named in the notes; a date that did not parse leaves no
    // note.
    if (person.Dr.isValid() && !born)
      notes.append(nomib + QLatin1Char(' ') + family + QStringLiteral(": дата рождения ") +
                   ShortDateText(person.Dr) +
                   QStringLiteral(" не принята, в базу записана пустая дата (возраст не "
                                  "определён)."));
    set("dr", born ? AsTimestamp(person.Dr) : QVariant());
    set("D_SERIA", person.DocSer);
    set("D_NOMBER", person.DocNum);
    // These columns get an empty text, not null.
    for (const char* blank : {"hash", "RESP", "RAION", "PUNCT", "STRIT", "HOUSE", "COURP", "FLAT",
                              "SOCIUM", "PROF_DIAG", "IN_STAC_T", "OUT_STAC_T"})
      set(blank, QString());
    // OBL is a number column: an empty text is stored as null.
    set("obl", QVariant());
    set("G_S", QVariant());
    set("NOMIB", nomib);
    set("DOKUMENT", 0);
    set("POLIS", insurer[2]);
    set("POL_OBL", insurer[3]);
    set("KATEGOR", 0);
    set("PODR", tags_.IntOrNull(zsl, "PODR"));
    set("IN_STAC", AsTimestamp(in));
    set("OUT_STAC", AsTimestamp(out));
    set("NAPR_DIAG", AdmissionDiagnosis(zsl.First("DS0")));
    for (const char* null :
         {"FIRST",   "RW_RESULT", "AIDS_RESULT", "TRAVMA",  "BL1_START", "BL1_END",  "DATA_ZAPOL",
          "KOD_LPU", "NUM_KARTA", "DATE_CONS",   "CONSENT", "F_PLACEW",  "F_STREET", "F_NPUNKT",
          "F_OKSM",  "F_DELEGAT", "F_STATUS",    "VOV",     "DATE_N",    "DATE_E"})
      set(null, QVariant());
    for (const char* blank : {"BL1_FIRST", "BL1_POVOD", "BL1_POL", "BL1_VOZR"})
      set(blank, QVariant());
    set("NAPRAVLEN", tags_.Int(zsl, "NPR_MO"));
    // NAPR_DATE is null when NPR_DATE is missing or empty; a text that is given must be a date.
    const QString nprDate = tags_.Text(zsl, "NPR_DATE");
    set("NAPR_DATE", nprDate.isEmpty() ? QVariant() : AsTimestamp(XmlDate(nprDate)));
    set("VOZRAST", born ? QVariant(AgeInYears(person.Dr, in)) : QVariant());
    set("Stac_diagS", tags_.Text(zsl, "DS1"));
    const XmlNode* mes1 = zsl.First("CODE_MES1");
    set("Kod_MESS", mes1 == nullptr ? QVariant() : NullIfEmpty(TrimmedXml(mes1->FullText())));
    // ISHOD and RSLT are written twice: mapped through SheetRows::Outcome for the code valid on
    // discharge, and raw as ISHOD and RSLT in group B.
    const int ishod = tags_.Int(zsl, "ISHOD");
    const int rslt = tags_.Int(zsl, "RSLT");
    set("SRES_LECHEN", Outcome("ishod_fed", ishod, out));
    set("SISHOD_LECE", Outcome("result_fed", rslt, out));
    set("SOOTVTSTV", 1);
    set("VOZRASTM",
        born ? QVariant(static_cast<int>(std::abs(person.Dr.daysTo(out)) / 30.4375)) : QVariant());
    set("F_DOCS", person.DocType.isEmpty() ? 0 : XmlInteger(person.DocType));
    set("VPOLIS", XmlInteger(RequiredText(pacient, "VPOLIS")));
    set("MCOD", tags_.Text(pacient, "MCOD"));
    set("NOVOR", tags_.Text(pacient, "NOVOR"));
    set("PRIK_START", tags_.Text(pacient, "PR_DATE_1"));
    set("PRIK_FINISH", tags_.Text(pacient, "PR_DATE_2"));
    set("VNOV_D", tags_.IntOrNull(pacient, "VNOV_D"));
    set("PENSION", QStringLiteral("0"));
    set("SERIA", tags_.Text(pacient, "SPOLIS"));
    set("NUMBER", tags_.Text(pacient, "NPOLIS"));
    // Group B: a failure from here on stops the reception.
    QVariant sumMek;
    bool carries = false;
    // Everything but a database error thrown in this group becomes a stop naming the patient; the
    // row has not run yet.
    try {
      set("MR", NullIfEmpty(person.Mr));
      set("DOST", NullIfEmpty(person.Dost));
      set("P_PER", tags_.Int(zsl, "P_PER"));
      for (const char* tal : {"TAL_D", "TAL_P"}) {
        const QString text = tags_.Text(zsl, tal);
        set(tal, text.isEmpty() ? QVariant() : AsTimestamp(XmlDate(text)));
      }
      const XmlNode* talNum = zsl.First("TAL_NUM");
      set("TAL_NUM", talNum == nullptr ? QVariant() : QVariant(TrimmedXml(talNum->FullText())));
      set("SNILS", person.Snils);
      set("OKATOG", person.OkatoG);
      const QString& k = person.KladrG;
      set("KL_REG", k.size() >= 2 ? QVariant(k.mid(0, 2)) : QVariant());
      set("KL_RAY", k.size() >= 5 ? QVariant(k.mid(2, 3)) : QVariant());
      set("KL_G", k.size() >= 8 ? QVariant(k.mid(5, 3)) : QVariant());
      set("KL_PUNKT", k.size() >= 11 ? QVariant(k.mid(8, 3)) : QVariant());
      set("KL_STREET", k.size() >= 15 ? QVariant(k.mid(11, 4)) : QVariant());
      set("OKATOP", NullIfEmpty(person.OkatoP));
      set("RSLT", rslt);
      set("ISHOD", ishod);
      set("VNOV_M", tags_.IntOrNull(zsl, "VNOV_M"));
      set("DISE_TIME", tags_.IntOrNull(zsl, "DISE_TIME"));
      const XmlNode* ref = zsl.First("REF_COST_DATE");
      set("SPRAV_DATE", ref == nullptr ? QVariant() : AsTimestamp(XmlDate(ref->FullText())));
      set("EXPERT", QVariant());
      set("ONCO_SLUCH", pair.oncology ? QVariant(1) : QVariant());
      state.CurrentPatientName = family;
      const bool fromDbf = pair.persons.Source == RegistrySourceKind::XmlFromDbf;
      set("DOPFOND", fromDbf ? QVariant(tags_.Int(zsl, "DOPFOND")) : QVariant());
      const XmlNode* dz = zsl.First("DZ");
      set("DZ", fromDbf && dz != nullptr ? AsTimestamp(XmlDate(dz->FullText())) : QVariant());
      GatherSanctions(zsl, pair, report, uslOk, carries, sumMek);
      set("SUM_MEK", sumMek);
      set("SUM_MEE", QVariant());
      set("SUM_EKMP", QVariant());
      set("EXPERT", carries ? QVariant(4) : QVariant());
      set("MTLCOSTMTL", carries ? (sumMek.isNull() ? Money().ToField() : sumMek) : QVariant());
    } catch (const DatabaseError&) {
      // A database error passes unchanged to the last handler: the case is undone and the pass
      // refused, not the case alone.
      throw;
    } catch (const std::exception& error) {
      throw Stopped(QString::fromUtf8(error.what()), family);
    }
    // The database refusing the case row refuses only this case: the handler below undoes it and
    // the load goes on.
    try {
      stacion_.Exec();
    } catch (const DatabaseError& error) {
      throw CaseRefused(QString::fromUtf8(error.what()).toStdString());
    }
    // Only a person with a parent's surname gets a parent row; its refusal refuses the case as
    // well.
    if (!person.FamP.isEmpty()) {
      FbStatement& p = parents_;
      p.Set(QStringLiteral("id_ill"), idIll);
      p.Set(QStringLiteral("repn"), report.Repn);
      p.Set(QStringLiteral("family"), TrimmedXml(person.FamP).toUpper());
      p.Set(QStringLiteral("name"), TrimmedXml(person.ImP).toUpper());
      p.Set(QStringLiteral("father"), TrimmedXml(person.OtP).toUpper());
      // A parent without a valid birth date is written with 1900-01-01.
      p.Set(QStringLiteral("DR"),
            AsTimestamp(person.DrP.isValid() ? person.DrP : QDate(1900, 1, 1)));
      p.Set(QStringLiteral("pol"), person.WP);
      p.Set(QStringLiteral("seria"), tags_.Text(pacient, "SPOLIS"));
      p.Set(QStringLiteral("number"), tags_.Text(pacient, "NPOLIS"));
      p.Set(QStringLiteral("doc_s"), person.DocSer);
      p.Set(QStringLiteral("doc_n"), person.DocNum);
      p.Set(QStringLiteral("adr"), QString());
      // OBL gets "1137" on the local pass and an empty text on the others.
      p.Set(QStringLiteral("obl"),
            in_.Pass == Population::Local ? QStringLiteral("1137") : QString());
      p.Set(QStringLiteral("dost"), NullIfEmpty(person.DostP));
      try {
        p.Exec();
      } catch (const DatabaseError& error) {
        throw CaseRefused(QString::fromUtf8(error.what()).toStdString());
      }
    }
    // A local value: sheetCase points at it while the sheets load, and it is copied into the
    // patient list only after the savepoint is released.
    oPacient patient;
    patient.RidIll = idIll;
    patient.Key = person.IdPac;
    patient.NHistory = nomib;
    SheetCase sheetCase;
    sheetCase.IdIll = idIll;
    sheetCase.Report = &report;
    sheetCase.Patient = &patient;
    sheetCase.Out = out;
    sheetCase.Oncology = pair.oncology;
    sheetCase.CarriesSanctions = carries;
    sheetCase.Surname = person.Fam;
    // The sender's LpuId chooses whose holidays count the bed days; 0 when there is no sender.
    sheetCase.Lpu = lists.SenderList.isEmpty() ? 0 : lists.SenderList.first().LpuId;
    sheetCase.Vidpom = RequiredText(zsl, "VIDPOM");
    sheetCase.Nomib = nomib;
    // Sheets load in the order OrderedSheets gave, each with its number; a refusal in any of them
    // undoes the whole case.
    for (const auto& [number, sl] : sheets) sheets_.Load(*sl, number, sheetCase, in_);
    // MTLCNT is the count of the case's SL elements.
    mtlcnt_.Set(QStringLiteral("cnt"), static_cast<int>(sheets.size()));
    mtlcnt_.Set(QStringLiteral("id_ill"), idIll);
    mtlcnt_.Exec();
    // Released before the case joins the patient list and the report sums, so a case undone adds
    // to neither.
    release_.Exec();
    lists.XmlPatients.append(patient);
    sheets_.AddTotals(sheetCase);
    // The sheets' notes join the case's; all of them are written only for a case that is kept.
    notes += sheetCase.Notes;
  } catch (const CaseRefused& error) {
    // The savepoint is rolled back then released, so the next case can set it again.
    try {
      undo_.Exec();
      release_.Exec();
    } catch (const std::exception&) {
      // The case's rows cannot be taken back: the database failed under
      // them (its disk full, its connection lost), not the case. Its first
      // error is the cause; the rollback's own ("Unable to find savepoint")
      // says nothing of it.
      throw DatabaseFailedUnderLoad(error.what());
    }
    // The act names the refused case; its notes and sanctions are dropped.
    Problem(QStringLiteral("Случай не загружен: ") + QString::fromUtf8(error.what()), nomib,
            family);
    return;
  } catch (...) {
    // Whole or not at all: the case's rows go before the error leaves.
    try {
      undo_.Exec();
      release_.Exec();
    } catch (const std::exception&) {
    }
    throw;
  }
  // Recorded only for a kept case, so a later case with the same IDCASE is noted only after one
  // was loaded.
  caseNumbers_.insert(caseNumber);
  // The case's sanctions leave the registry with the whole pass's.
  pendingActs_ += caseActs_;
  if (caseEntry_) pendingEntries_.append(*caseEntry_);
  // Notes go out only for a kept case, after its sanctions joined the pass's.
  for (const QString& line : notes) Note(line);
}

// Runs once every case is in: one xml_files row for each insurer entry of each report, then the
// report rows with their sums.
void Loader::Bookkeeping() {
  PackageLists& lists = sv_.Lists;
  const rSender* sender = lists.SenderList.isEmpty() ? nullptr : &lists.SenderList.first();
  // The source is the one the last loaded pair set in LoadPair; DBF-sourced packages write DSCHET
  // as null.
  const bool fromDbf = sv_.State.RegistrySource == RegistrySourceKind::XmlFromDbf;
  FbStatement files(sv_.Db, &sv_.Tr);
  files.Prepare(kXmlFilesInsert);
  // MonthIndex counts from 0, so index 0 gives month 1, day 1.
  const QDate monthStart(in_.YearText.toInt(), in_.MonthIndex + 1, 1);
  for (const rRepn& report : lists.ReportLists[in_.Pass]) {
    for (const rSMOf& smo : report.Smos) {
      files.Set(QStringLiteral("repn"), report.Repn);
      files.Set(QStringLiteral("mcod"), smo.SmoCode);
      files.Set(QStringLiteral("num"), smo.Num);
      files.Set(QStringLiteral("code"), smo.Code);
      files.Set(QStringLiteral("nschet"), smo.NSchet);
      files.Set(QStringLiteral("dschet"), fromDbf ? QVariant() : AsTimestamp(smo.DSchet));
      files.Set(QStringLiteral("dbeg"), AsTimestamp(monthStart));
      files.Set(QStringLiteral("lpu_mcod"), sender ? sender->Number : 0);
      files.Exec();
    }
  }
  WriteReportRows(true);
}

// The statement is "update or insert" matching REPN, so the second call rewrites the rows the
// first wrote.
void Loader::WriteReportRows(bool loaded) {
  const PackageLists& lists = sv_.Lists;
  const rSender* sender = lists.SenderList.isEmpty() ? nullptr : &lists.SenderList.first();
  FbStatement reportRow(sv_.Db, &sv_.Tr);
  // Prepared anew for each call; Run calls this twice.
  reportRow.Prepare(kReportsInsert);
  for (const rRepn& report : lists.ReportLists[in_.Pass]) {
    reportRow.Set(QStringLiteral("REPN"), report.Repn);
    reportRow.Set(QStringLiteral("LPU"), sender ? sender->LpuId : 0);
    reportRow.Set(QStringLiteral("OPLAT"), Code(in_.PayKind));
    reportRow.Set(QStringLiteral("TIP_STAC"), static_cast<int>(report.TipStac));
    reportRow.Set(QStringLiteral("INOGOR"),
                  in_.Pass == Population::Local ? QStringLiteral("0") : QStringLiteral("1"));
    reportRow.Set(QStringLiteral("DATE_BEG"), AsTimestamp(in_.PeriodStart));
    reportRow.Set(QStringLiteral("DATE_END"), AsTimestamp(in_.PeriodEnd));
    // Before loading, DATE_PR and SUM_SF are typed nulls so the parameters keep their types; after
    // it they get the present moment and the report's invoice sum.
    reportRow.Set(QStringLiteral("DATE_PR"), loaded ? QVariant(QDateTime::currentDateTime())
                                                    : QVariant(QMetaType(QMetaType::QDateTime)));
    reportRow.Set(QStringLiteral("FILE_OSH"), sv_.Run.ProtocolPath);
    reportRow.Set(QStringLiteral("SUM_SF"),
                  loaded ? report.SumInvoice.ToField() : QVariant(QMetaType(QMetaType::Double)));
    reportRow.Set(QStringLiteral("XMLREP"),
                  sv_.State.RegistrySource == RegistrySourceKind::XmlPackage ? 1 : 0);
    // The computer's name is cut to 16 characters and upper-cased.
    reportRow.Set(QStringLiteral("WHO_PRIN"), in_.ComputerName.left(16).toUpper());
    reportRow.Exec();
  }
}

}  // namespace

// The act's line tells that no case of the package stays; only the file's name, without folder, is
// shown.
QString XmlPackageRefused::ActLine() const {
  return QStringLiteral("Пакет ") + Package + QStringLiteral(" не принят (файл ") +
         QFileInfo(File).fileName() +
         QStringLiteral("): ни один случай пакета не загружен, загруженные до ошибки удалены.");
}

// The patient line comes first only when a patient is named; parts are joined with carriage
// returns.
QString XmlPackageRefused::Message() const {
  const QString patient =
      Patient.isEmpty()
          ? QString()
          : QStringLiteral("Ошибка при загрузке XML на пациенте ") + Patient + QLatin1Char('\r');
  return patient + Reason + QLatin1Char('\r') + ActLine();
}

// A new Loader for each call, so the insurer cache and the prepared statements last for one pass
// only.
int LoadXmlPackage(const XmlLoadInputs& in, const XmlLoadServices& services, int repn) {
  Loader loader(in, services);
  return loader.Run(repn);
}

}  // namespace kelmo
