// A registry database of its own for a test: created in a temporary folder
// from db/registry, with helpers that insert reports, cases and sheets.
#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <atomic>
#include <initializer_list>
#include <utility>

#include "firebird/fb_database.h"
#include "firebird/fb_query.h"

namespace kelmo::test {

// Hands back the running QCoreApplication if one exists. Otherwise it builds one in a
// function-local static, with argc and argv also held in statics, because Qt needs both to stay
// valid for the whole life of the application object.
inline QCoreApplication& CoreApp() {
  static int argc = 1;
  static char name[] = "reception_tests";
  static char* argv[] = {name, nullptr};
  if (auto* app = QCoreApplication::instance()) return *app;
  static QCoreApplication app(argc, argv);
  return app;
}

// Midnight of the given day in local time. The reports, stays and sheets below are dated with it,
// so day counts between such values come out as whole days.
inline QDateTime Day(int y, int m, int d) {
  return QDateTime(QDate(y, m, d), QTime(0, 0));
}

// Each instance owns a temporary folder with its own copy of the template registry database and a
// connection under a unique name. Tests can therefore change rows freely without affecting one
// another.
class RegistryFixture {
 public:
  // By declaration order, dir_ is constructed before db_. That way its path exists by the time the
  // body builds the copy's file name.
  RegistryFixture() : db_(NextName()) {
    CoreApp();
    const QString path = dir_.path() + QStringLiteral("/registry.fdb");
    // The copy is given owner read and write permissions before the connection opens it, so it can
    // be written whatever permissions it came with.
    QFile::copy(TemplatePath(), path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    db_.setParams(FbDatabase::DefaultParams());
    db_.setDatabaseName(path);
    db_.Open();
  }
  // The connection is closed here, before the members are destroyed. db_ then goes before dir_, so
  // the temporary folder and its copy are removed only after the connection is gone.
  ~RegistryFixture() { db_.Close(); }

  FbDatabase& Db() { return db_; }

  // The records this connection has read so far (by scan and by index), of
  // every table or of the `tables` named; a statement's own reads are the
  // difference around it.
  qint64 RecordReads(const QStringList& tables = {}) {
    // Counts sequential and indexed record reads together. A statement's reads are then the
    // difference between two calls taken around it.
    const QString reads = QStringLiteral("r.mon$record_seq_reads + r.mon$record_idx_reads");
    FbQuery q(db_);
    // With no tables, the attachment's own statistics row gives the total. With tables, the
    // per-table rows are summed, and coalesce gives 0 when none match. The names are spliced in as
    // literals and compared after trim, so {"MTL", "STACION"} becomes in ('MTL', 'STACION') and
    // must match the stored upper-case names.
    if (tables.isEmpty())
      q.setSql(QStringLiteral("select %1 from mon$attachments a "
                              "join mon$record_stats r on r.mon$stat_id = a.mon$stat_id "
                              "where a.mon$attachment_id = current_connection")
                   .arg(reads));
    else
      q.setSql(QStringLiteral("select coalesce(sum(%1), 0) from mon$attachments a "
                              "join mon$table_stats t on t.mon$stat_id = a.mon$stat_id "
                              "join mon$record_stats r on r.mon$stat_id = t.mon$record_stat_id "
                              "where a.mon$attachment_id = current_connection "
                              "and trim(t.mon$table_name) in ('%2')")
                   .arg(reads, tables.join(QStringLiteral("', '"))));
    q.Open();
    // The single row and column of either query, as a 64-bit count.
    return q.Value(0, 0).toLongLong();
  }

  // Runs a statement whose :name placeholders are bound by name from the pairs. For example, ":c"
  // is bound from {"c", 1000}.
  void Exec(const QString& sql, std::initializer_list<std::pair<QString, QVariant>> params = {}) {
    FbQuery q(db_);
    q.setSql(sql);
    for (const auto& [name, value] : params) q.setParam(name, value);
    q.ExecSQL();
  }

  // Inserts a row: the columns and their values.
  void Insert(const QString& table, std::initializer_list<std::pair<QString, QVariant>> values) {
    // Builds the column list and the matching :column placeholders in the list's order. For
    // {ID_ILL, REPN} this gives "insert into T (ID_ILL,REPN) values (:ID_ILL,:REPN)", and each
    // value is then bound under its own column name.
    QStringList names, marks;
    FbQuery q(db_);
    for (const auto& [name, value] : values) {
      names << name;
      marks << QLatin1Char(':') + name;
    }
    q.setSql(QStringLiteral("insert into %1 (%2) values (%3)")
                 .arg(table, names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    for (const auto& [name, value] : values) q.setParam(name, value);
    q.ExecSQL();
  }

  // A one-month report. DATE_END is one month on, less a day, so Day(2026, 3, 1) ends at
  // 2026-03-31. INOGOR is always "0", and SEE1 and SEE2 both take `see`.
  void Report(int repn, int lpu, int tipStac, int oplat, const QDateTime& dateBeg, int see = 0) {
    Insert(QStringLiteral("REPORTS"),
           {{QStringLiteral("REPN"), repn},
            {QStringLiteral("LPU"), lpu},
            {QStringLiteral("TIP_STAC"), tipStac},
            {QStringLiteral("OPLAT"), oplat},
            {QStringLiteral("INOGOR"), QStringLiteral("0")},
            {QStringLiteral("DATE_BEG"), dateBeg},
            {QStringLiteral("DATE_END"), dateBeg.addMonths(1).addDays(-1)},
            {QStringLiteral("SEE1"), see},
            {QStringLiteral("SEE2"), see}});
  }

  // A case of one person with one sheet (NOM_MTL 1).
  struct Stay {
    // The key shared by the STACION row and its sheets' MTL rows.
    int idIll = 0;
    // The report number written into both the case and its sheet.
    int repn = 0;
    QString family = QStringLiteral("ИВАНОВ");
    QString name = QStringLiteral("ИВАН");
    QString father = QStringLiteral("ИВАНОВИЧ");
    QDateTime dr = Day(1960, 5, 20);
    int pol = 1;
    QDateTime in = Day(2026, 3, 1);
    QDateTime out = Day(2026, 3, 10);
    QString nomib = QStringLiteral("101");
    QString polis = QStringLiteral("2778");
    QString diag = QStringLiteral("I10");
    QString kodMes;
    // The payment kind of the sheet only. The STACION row gets no OPLAT.
    int oplat = 1;
    // Null unless set, so SUM_MEK is bound as a null value by default.
    QVariant sumMek;
  };

  // Writes the case with a fixed policy number, identity document, policy region and MCOD. It then
  // adds sheet 1 over the same stay, with the same diagnosis in STAC_DIAG that the case holds in
  // STAC_DIAGS.
  void Case(const Stay& s) {
    Insert(QStringLiteral("STACION"),
           {{QStringLiteral("ID_ILL"), s.idIll},
            {QStringLiteral("REPN"), s.repn},
            {QStringLiteral("FAMILY"), s.family},
            {QStringLiteral("NAME"), s.name},
            {QStringLiteral("FATHER"), s.father},
            {QStringLiteral("POL"), s.pol},
            {QStringLiteral("DR"), s.dr},
            {QStringLiteral("NOMIB"), s.nomib},
            {QStringLiteral("POLIS"), s.polis},
            {QStringLiteral("VPOLIS"), 3},
            {QStringLiteral("NUMBER"), QStringLiteral("4500000000000001")},
            {QStringLiteral("DOKUMENT"), 14},
            {QStringLiteral("D_SERIA"), QStringLiteral("4500")},
            {QStringLiteral("D_NOMBER"), QStringLiteral("123456")},
            {QStringLiteral("NOVOR"), QStringLiteral("0")},
            {QStringLiteral("POL_OBL"), QStringLiteral("1137")},
            {QStringLiteral("IN_STAC"), s.in},
            {QStringLiteral("OUT_STAC"), s.out},
            {QStringLiteral("STAC_DIAGS"), s.diag},
            {QStringLiteral("SRES_LECHEN"), 1},
            {QStringLiteral("SISHOD_LECE"), 1},
            {QStringLiteral("MCOD"), QStringLiteral("450001")},
            {QStringLiteral("SUM_MEK"), s.sumMek}});
    Sheet(s.idIll, s.repn, 1, s.in, s.out, s.diag, s.oplat, s.kodMes);
  }

  // KD is the number of days from start to finish. For example, 10 to 12 March gives 2, and a
  // same-day sheet gives 0. Result and outcome of treatment are always 1.
  void Sheet(int idIll, int repn, int nomMtl, const QDateTime& start, const QDateTime& finish,
             const QString& diag, int oplat = 1, const QString& kodMes = QString()) {
    Insert(QStringLiteral("MTL"), {{QStringLiteral("ID_ILL"), idIll},
                                   {QStringLiteral("REPN"), repn},
                                   {QStringLiteral("NOM_MTL"), nomMtl},
                                   {QStringLiteral("OPLAT"), oplat},
                                   {QStringLiteral("PROFILE"), 1},
                                   {QStringLiteral("PROFIL_BED"), 1},
                                   {QStringLiteral("PR_FED"), 97},
                                   {QStringLiteral("PRVS"), 76},
                                   {QStringLiteral("VR_FIO"), QStringLiteral("Петров П. П.")},
                                   {QStringLiteral("STAC_DIAG"), diag},
                                   {QStringLiteral("KOD_MES"), kodMes},
                                   {QStringLiteral("RES_LECHEN"), 1},
                                   {QStringLiteral("ISHOD_LECE"), 1},
                                   {QStringLiteral("STARTD"), start},
                                   {QStringLiteral("FINISH"), finish},
                                   {QStringLiteral("KD"), static_cast<int>(start.daysTo(finish))}});
  }

 private:
  // The database made from the scripts once per test program; each fixture
  // works on a copy, which is much quicker than running the scripts again.
  static QString TemplatePath() {
    // The folder and path are function-local statics. The lambda therefore runs once, on the first
    // call, and every later fixture gets the same file. The folder is declared first so that it
    // outlives path, and it is removed at program exit.
    static QTemporaryDir dir;
    static const QString path = [] {
      const QString file = dir.path() + QStringLiteral("/template.fdb");
      FbDatabase db(QStringLiteral("reccheck_registry_template"));
      db.setParams(FbDatabase::DefaultParams());
      db.setScriptFolder(QStringLiteral(KELMO_SOURCE_DIR "/db/registry"));
      db.setDatabaseName(file);
      db.EnsureExists();
      return file;
    }();
    return path;
  }

  // The atomic counter gives each fixture a distinct connection name, reccheck_registry_1,
  // reccheck_registry_2 and so on. These never clash with the template's own connection name.
  static QString NextName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("reccheck_registry_%1").arg(++counter);
  }

  QTemporaryDir dir_;
  FbDatabase db_;
};

}  // namespace kelmo::test
