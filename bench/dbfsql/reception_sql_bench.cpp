// The reception's statements over a registry's DBF tables, on a generated
// registry (default 100,000 cases, one to three treatment sheets each), side
// by side with the same statements in plain SQLite over the same rows
// imported into tables indexed on the joined columns, in one run. For each
// statement: its rows, the best and the median time of several runs on each
// side and the ratio of the best times. Each DBF run opens the folder anew,
// as the reception does for every query, so it pays for opening the tables,
// planning and building its look-ups; an update runs on fresh files each
// time (a rolled-back transaction on the plain side). Then the preliminary
// phase as the reception runs it: every statement through the engine's query
// objects, rows read into the query.
//
// Usage: reception_sql_bench [cases] [runs] [folder] [name]
// With a name only the statements whose names hold it run (for profiling).
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bytes/code_pages.h"
#include "dbf/table_builder.h"
#include "dbf/table_handler.h"
#include "dbfsql/dbf_sql_database.h"
#include "dbfsql/dbf_vtab.h"
#include "dbfsql/xt_query.h"
#include "reception/preliminary/preliminary_checks.h"

using namespace kelmo;
using Clock = std::chrono::steady_clock;

namespace {

// The time since from, in seconds.
double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// The reception's statements that its headers do not give out, copied from
// the reception: the doubled-record and overlap checks' selections and the
// fix-ups run before each pass's selection.
const QStringList kDoublesSql = {
    "select FAMILY, NAME, FATHER, DR, IN_STAC, OUT_STAC,",
    "  CAST(count(*) AS INTEGER) cnt",
    "from Stacion.dbf",
    "where (((out_stac>=:dPS) and (out_stac<=:dPP) and (res_lecen<>6)) or",
    "  ((dz>=:dPS) and (dz<=:dPP) and (res_lecen=6)))",
    "group by FAMILY,NAME,FATHER,DR,IN_STAC,OUT_STAC",
    "having CAST(count(*) AS INTEGER)>1",
};
// Its bounds are strict (> and <), while getDoubles uses >= and <=; :ps and :pp are bound from
// kParams to the first and last day of January 2012.
const QStringList kPeriodStaysSql = {
    "select NOMIB, FAMILY, NAME, FATHER, DR, TIP_STAC, IN_STAC, OUT_STAC",
    "from Stacion.dbf",
    "where (((out_stac>:ps) and (out_stac<:pp) and (res_lecen<>6)) or",
    "  ((dz>:ps) and (dz<:pp) and (res_lecen=6)))",
    "order by family, name, father, dr, in_stac, out_stac",
};
// Sets OPLAT to 7 on a case whose first sheet (NOM_MTL 1) has VID_POM 5; BuildRegistry gives about
// one first sheet in 30 that value.
const QStringList kRehabilitationFixSql = {
    "update stacion.dbf s set s.oplat=7 where (select m.vid_pom from mtl.dbf m where m.nom_mtl=1 "
    "and m.id=s.id)=5"};
// Touches every mtl row. It is added once, before the local pass, and the engine phase skips it by
// its name.
const QStringList kPaymentKindFixSql = {"update mtl.dbf m set m.oplat=7, m.vid_pom=5"};

// The value of the bm and m_bm macros, which also selects the cases whose REPEAT_UPL is 1.
const QString kRepeat = QStringLiteral("or (s.repeat_upl=1)");

// preliminary is true for the checks' statements, which come first; changes marks updates, which
// run on fresh copies of the tables and inside a rolled-back transaction on the plain side.
struct Statement {
  std::string name;
  QStringList lines;
  std::vector<dbfsql::TMacro> macros;
  bool preliminary = true;
  bool changes = false;
};

// The order is relied on: every preliminary statement comes before the pass statements, since the
// engine phase in main splits its timing at the first non-preliminary one.
std::vector<Statement> Statements() {
  auto m = [](std::initializer_list<std::pair<const char*, QString>> list) {
    std::vector<dbfsql::TMacro> out;
    for (const auto& [name, value] : list) out.push_back({QString::fromLatin1(name), value});
    return out;
  };
  std::vector<Statement> s = {
      {"mtl.dbf fields", {"select * from mtl.dbf where 0=1"}, {}},
      {"stacion.dbf fields", {"select * from stacion.dbf where 0=1"}, {}},
      {"qOplNull", OplNullSql(), m({{"uslovie", "="}})},
      {"qID1", DoubleIdSql(), {}},
      {"qID2", DistinctIdSql(), {}},
      {"qMTL2", NomibSql(true), {}},
      {"qMTL1", NomibSql(false), {}},
      {"qMTL3", DoubleNomibSql(), {}},
      {"getDoubles", kDoublesSql, {}},
      {"qDat", kPeriodStaysSql, {}},
      {"chekIdent", CheckIdentSql(), {}},
  };
  // Two passes: the uslovie macro takes "=" for the local pass and "<>" for the other one.
  for (const char* pass : {"=", "<>"}) {
    const std::string suffix = std::string(" (") + (pass[0] == '=' ? "local" : "other") + ")";
    if (pass[0] == '=') {
      s.push_back({"tMTL fix-up", kPaymentKindFixSql, {}, false, true});
    }
    s.push_back({"rehab fix-up" + suffix, kRehabilitationFixSql, {}, false, true});
    s.push_back({"qStacion" + suffix, StacionSelectionSql(),
                 m({{"bm", kRepeat}, {"uslovie", pass}}), false});
    s.push_back(
        {"qMtlOpl" + suffix, MtlSelectionSql(), m({{"m_bm", kRepeat}, {"uslovie", pass}}), false});
  }
  return s;
}

// Expands the '%' macros of each line through TXtQuery::ExpandLine and joins the lines with
// newlines; both sides get the same text.
std::string Expanded(const Statement& st) {
  QStringList out;
  for (const QString& line : st.lines) out << dbfsql::TXtQuery::ExpandLine(line, st.macros, '%');
  return out.join('\n').toStdString();
}

// Parameter values by name (dates as the engine binds them: ISO text).
const std::map<std::string, std::string> kParams = {
    {"tip_stac", "1"},    {"oplat", "1"},        {"ps", "2012-01-01"},
    {"pp", "2012-01-31"}, {"dps", "2012-01-01"}, {"dpp", "2012-01-31"},
};

// Binds by position, so names[i] goes to index i + 1. Names are lowercased before the lookup, so
// "DPS" finds "dps" and is bound as the text "2012-01-01". A value with a '-' is bound as text and
// any other value as an integer; names not in kParams stay unbound.
void Bind(sqlite3_stmt* s, const std::vector<std::string>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = kParams.find(name);
    if (it == kParams.end()) continue;
    const std::string& v = it->second;
    if (v.find('-') == std::string::npos) {
      sqlite3_bind_int(s, static_cast<int>(i) + 1, std::atoi(v.c_str()));
    } else {
      sqlite3_bind_text(s, static_cast<int>(i) + 1, v.c_str(), -1, SQLITE_TRANSIENT);
    }
  }
}

// Steps through every row reading every column; the rows.
long Drain(sqlite3_stmt* s, sqlite3* db) {
  long rows = 0;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    ++rows;
    // Every column of every row is fetched, so the time includes reading the values and not only
    // stepping.
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      switch (sqlite3_column_type(s, i)) {
        case SQLITE_TEXT:
          sqlite3_column_bytes(s, i);
          break;
        case SQLITE_INTEGER:
          sqlite3_column_int64(s, i);
          break;
        case SQLITE_FLOAT:
          sqlite3_column_double(s, i);
          break;
        default:
          break;
      }
    }
  }
  // Any failure ends the whole bench.
  if (rc != SQLITE_DONE) {
    std::fprintf(stderr, "statement failed: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
  // A statement with no result columns (an update) reports the rows it changed, so an update
  // changing 3,000 rows returns 0 + 3000; for a select, the change count is multiplied by 0.
  return rows + sqlite3_changes(db) * (sqlite3_column_count(s) == 0);
}

// --- the generated registry ---

struct Field {
  const char* name;
  char type;
  int width;
  int decimals;
};

// The columns of the generated case table; NOMIB, ID, DR and the stay dates are the ones the
// checks group, join or filter on.
const Field kStacionFields[] = {
    {"ID", 'N', 10, 0},       {"FAMILY", 'C', 40, 0},    {"NAME", 'C', 40, 0},
    {"FATHER", 'C', 40, 0},   {"POL", 'C', 1, 0},        {"DR", 'D', 8, 0},
    {"OBL", 'C', 5, 0},       {"RAION", 'C', 30, 0},     {"PUNCT", 'C', 30, 0},
    {"STRIT", 'C', 30, 0},    {"HOUSE", 'C', 7, 0},      {"NOMIB", 'C', 15, 0},
    {"DOKUMENT", 'N', 2, 0},  {"SERIA", 'C', 10, 0},     {"NUMBER", 'C', 20, 0},
    {"VPOLIS", 'N', 1, 0},    {"POLIS", 'C', 20, 0},     {"POL_OBL", 'C', 5, 0},
    {"SOCIUM", 'N', 2, 0},    {"KATEGOR", 'N', 3, 0},    {"NUM_KARTA", 'C', 10, 0},
    {"IN_STAC", 'D', 8, 0},   {"OUT_STAC", 'D', 8, 0},   {"STAC_DIAGS", 'C', 7, 0},
    {"RES_LECEN", 'N', 3, 0}, {"DZ", 'D', 8, 0},         {"SUMV", 'N', 14, 2},
    {"TIP_STAC", 'N', 1, 0},  {"MCOD", 'C', 8, 0},       {"HASH", 'C', 32, 0},
    {"OPLAT", 'N', 2, 0},     {"REPEAT_UPL", 'N', 1, 0},
};

// One row per treatment sheet: ID links it to stacion's ID and NOM_MTL numbers the sheets from 1.
const Field kMtlFields[] = {
    {"ID", 'N', 10, 0},       {"NOM_MTL", 'N', 2, 0},  {"OTDELENIE", 'C', 10, 0},
    {"PROFIL", 'N', 4, 0},    {"START", 'D', 8, 0},    {"END", 'D', 8, 0},
    {"STAC_DIAG", 'C', 7, 0}, {"KOD_MES", 'C', 10, 0}, {"KD", 'N', 4, 0},
    {"OPLAT", 'N', 2, 0},     {"VID_POM", 'N', 2, 0},  {"APPEND", 'N', 1, 0},
    {"APP_KD", 'N', 3, 0},    {"VR_SPEC", 'C', 10, 0}, {"SUMV", 'N', 14, 2},
};

const char* const kFamilies[] = {"Иванов",  "Петров",  "Сидоров", "Смирнов", "Кузнецов",
                                 "Попов",   "Соколов", "Лебедев", "Козлов",  "Новиков",
                                 "Морозов", "Волков",  "Зайцев",  "Павлов",  "Семёнов"};
const char* const kNames[] = {"Иван", "Пётр", "Сергей", "Анна", "Мария", "Олег", "Ольга"};
const char* const kFathers[] = {"Иванович", "Петрович", "Сергеевич", "Ильич", "Олегович"};

// A xorshift generator with a fixed seed, so every run builds the same registry; range must not be
// 0.
struct Random {
  uint64_t state = 88172645463325252ull;
  uint32_t operator()(uint32_t range) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state % range);
  }
};

// The eight-digit YYYYMMDD text of a DBF date field; Date(2012, 1, 5) gives "20120105".
std::string Date(int year, int month, int day) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  return buf;
}

// Creates an empty table with the given fields and language byte.
void Build(const Field* fields, size_t count, const std::string& path, uint8_t language) {
  dbf::DFO_DBFBuild b(path);
  b.SetLanguageByte(language);
  for (size_t i = 0; i < count; ++i) {
    b.AddField(fields[i].name, fields[i].type, fields[i].width, fields[i].decimals);
  }
  b.WriteFiles();
}

// A registry of the period January 2012, in-patient type 1 mostly, policies
// of the home region mostly; some stays end outside the period, some in
// death, a few are doubled; every case has one to three sheets, of payment
// kind 1 mostly (6 and 7 also), the first sheet of some of rehabilitation.
void BuildRegistry(const std::string& folder, int cases) {
  using bytes::CodePage;
  Build(kStacionFields, std::size(kStacionFields), folder + "/stacion.dbf", 0x65);
  Build(kMtlFields, std::size(kMtlFields), folder + "/mtl.dbf", 0xC9);
  // rnd is shared by all cases, so adding or moving a call changes every row generated after it.
  Random rnd;
  dbf::DFO_dBHandler st(folder + "/stacion.dbf", false, true, "");
  dbf::DFO_dBHandler mtl(folder + "/mtl.dbf", false, true, "");
  auto text = [](dbf::DFO_dBHandler& t, const char* f, const std::string& utf8, CodePage cp) {
    t.PutFieldTextByName(f, bytes::EncodeFromUtf8(utf8, cp));
  };
  for (int id = 1; id <= cases; ++id) {
    st.BlankRecord();
    // About one case in 500 takes the previous case's person: p is seeded from person, so the
    // names and birth date repeat, and the stay days are fixed at 6 to 12.
    const bool twin = id > 1 && rnd(500) == 0;  // the same person and stay again
    const uint32_t person = twin ? static_cast<uint32_t>(id - 1) : static_cast<uint32_t>(id);
    Random p{person * 2654435761ull + 1};
    // About one case in 2000 repeats the previous ID, which the duplicate-ID checks find.
    st.PutNumericByName("ID", rnd(2000) == 0 ? id - 1 : id);
    text(st, "FAMILY", std::string(kFamilies[p(std::size(kFamilies))]) + std::to_string(p(3000)),
         CodePage::Cp866);
    text(st, "NAME", kNames[p(std::size(kNames))], CodePage::Cp866);
    text(st, "FATHER", kFathers[p(std::size(kFathers))], CodePage::Cp866);
    st.PutFieldTextByName("POL", p(2) ? "1" : "2");
    st.PutFieldTextByName("DR", Date(1930 + static_cast<int>(p(80)), 1 + static_cast<int>(p(12)),
                                     1 + static_cast<int>(p(28))));
    const bool home = rnd(10) < 8;
    st.PutFieldTextByName("OBL", home ? "37" : "45");
    text(st, "RAION", "Октябрьский район", CodePage::Cp866);
    text(st, "PUNCT", "Иваново", CodePage::Cp866);
    text(st, "STRIT", "ул. Ленина", CodePage::Cp866);
    st.PutFieldTextByName("HOUSE", std::to_string(1 + rnd(200)));
    // About one case in 3000 repeats the previous case's history number.
    st.PutFieldTextByName("NOMIB", std::to_string(rnd(3000) == 0 ? id - 1 : id) + "/12");
    st.PutNumericByName("DOKUMENT", 14);
    st.PutFieldTextByName("SERIA", std::to_string(1000 + rnd(9000)));
    st.PutFieldTextByName("NUMBER", std::to_string(100000 + rnd(900000)));
    st.PutNumericByName("VPOLIS", 3);
    st.PutFieldTextByName("POLIS", std::to_string(3700000000000000ull + id));
    st.PutFieldTextByName("POL_OBL", home ? "1137" : (rnd(2) ? "4501" : "7701"));
    st.PutNumericByName("SOCIUM", 1 + rnd(5));
    st.PutNumericByName("KATEGOR", 1);
    st.PutFieldTextByName("NUM_KARTA", std::to_string(id));
    const int inDay = 1 + static_cast<int>(twin ? 5 : rnd(28));
    // About one stay in 20 ends in February, outside the period's bounds.
    const int month = rnd(20) == 0 ? 2 : 1;  // a few end outside the period
    // Capped at 28, so for example inDay 20 with rnd giving 13 ends on day 28 rather than 34.
    const int outDay = std::min(28, inDay + 1 + static_cast<int>(twin ? 5 : rnd(14)));
    st.PutFieldTextByName("IN_STAC", Date(2012, 1, inDay));
    st.PutFieldTextByName("OUT_STAC", Date(2012, month, outDay));
    st.PutFieldTextByName("STAC_DIAGS", "I10");
    // About one stay in 50 ends in death (RES_LECEN 6), which the period statements select by DZ
    // instead of OUT_STAC.
    const bool died = rnd(50) == 0;
    st.PutNumericByName("RES_LECEN", died ? 6 : 1);
    st.PutFieldTextByName("DZ", Date(2012, month, outDay));
    st.PutNumericByName("SUMV", 1000 + rnd(100000) / 100.0);
    st.PutNumericByName("TIP_STAC", rnd(10) < 8 ? 1 : 2 + rnd(3));
    if (rnd(4)) st.PutFieldTextByName("MCOD", "370001");
    // About one case in 100 has an empty HASH.
    st.PutFieldTextByName("HASH", rnd(100) == 0 ? "" : "0123456789ABCDEF0123456789ABCDEF");
    if (rnd(100) == 0) st.PutNumericByName("REPEAT_UPL", 1);
    st.Append();
    const uint32_t sheets = 1 + rnd(3);
    for (uint32_t n = 1; n <= sheets; ++n) {
      mtl.BlankRecord();
      mtl.PutNumericByName("ID", id);
      mtl.PutNumericByName("NOM_MTL", n);
      mtl.PutFieldTextByName("OTDELENIE", "01");
      mtl.PutNumericByName("PROFIL", 1 + rnd(60));
      mtl.PutFieldTextByName("START", Date(2012, 1, inDay));
      mtl.PutFieldTextByName("END", Date(2012, month, outDay));
      mtl.PutFieldTextByName("STAC_DIAG", rnd(200) == 0 ? "N18.5" : "I10");
      mtl.PutFieldTextByName("KOD_MES", "1.1.1");
      mtl.PutNumericByName("KD", 1 + rnd(14));
      // kind 0 to 16 gives payment kind 1, 17 and 18 give 6, and 19 gives 7; only an out-of-region
      // case with kind 0 gets an empty OPLAT.
      const uint32_t kind = rnd(20);
      if (!(home || kind)) {
        mtl.PutFieldRawByName("OPLAT", "");  // a sheet without its payment kind
      } else {
        mtl.PutNumericByName("OPLAT", kind < 17 ? 1 : (kind < 19 ? 6 : 7));
      }
      // About one first sheet in 30 is of rehabilitation (VID_POM 5), which the rehabilitation
      // fix-up acts on.
      mtl.PutNumericByName("VID_POM", n == 1 && rnd(30) == 0 ? 5 : 1);
      mtl.PutNumericByName("APPEND", 0);
      mtl.PutNumericByName("APP_KD", 0);
      mtl.PutFieldTextByName("VR_SPEC", "27");
      mtl.PutNumericByName("SUMV", 500 + rnd(100000) / 100.0);
      mtl.Append();
    }
  }
}

// Removes the target first, since QFile::copy does not overwrite; it adds owner write so the
// updates can change the copies, and it exits when a copy fails.
void CopyTables(const QString& from, const QString& to) {
  for (const char* name : {"stacion.dbf", "mtl.dbf"}) {
    QFile::remove(to + "/" + name);
    if (!QFile::copy(from + "/" + name, to + "/" + name)) {
      std::fprintf(stderr, "cannot copy %s\n", name);
      std::exit(1);
    }
    QFile::setPermissions(to + "/" + name,
                          QFile::permissions(to + "/" + name) | QFileDevice::WriteOwner);
  }
}

struct Timing {
  double best = 0;
  double median = 0;
};

// Sorts a copy of the times. For an even count the median is the upper middle element, so [1, 2,
// 3, 4] gives 3; at least one time is needed.
Timing Summarise(std::vector<double> t) {
  std::sort(t.begin(), t.end());
  return {t.front(), t[t.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  const int cases = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
  QTemporaryDir temp;
  // An empty fourth argument also falls back to the folder under the temporary directory.
  const QString folder =
      argc > 3 && argv[3][0] ? QString::fromLocal8Bit(argv[3]) : temp.path() + "/registry";
  // An empty name is found at position 0 of every statement's name, so with no filter every
  // statement runs.
  const std::string only = argc > 4 ? argv[4] : "";
  // The registry is generated once into pristine; copies of it restore the working folder before
  // each updating run.
  const QString pristine = temp.path() + "/pristine";
  QDir().mkpath(folder);
  QDir().mkpath(pristine);

  auto t0 = Clock::now();
  BuildRegistry(pristine.toStdString(), cases);
  CopyTables(pristine, folder);
  std::printf("registry of %d cases generated in %.2f s\n", cases, Seconds(t0));

  // Plain SQLite: the same rows, read once through the module, in tables
  // indexed on the joined columns.
  sqlite3* plain = nullptr;
  // The dbf module is registered on the plain database only so the rows can be imported.
  sqlite3_open(":memory:", &plain);
  dbfsql::RegisterDbfModule(plain);
  t0 = Clock::now();
  for (const char* table : {"stacion", "mtl"}) {
    const std::string src = std::string("src_") + table;
    // The rows are read once through a virtual table over the DBF file, copied into an ordinary
    // table, and the virtual table is dropped, so the plain side reads SQLite rows only.
    const std::string sql = "CREATE VIRTUAL TABLE " + src + " USING dbf('" + folder.toStdString() +
                            "/" + table + ".dbf');CREATE TABLE " + table + " AS SELECT * FROM " +
                            src + ";DROP TABLE " + src + ";";
    if (sqlite3_exec(plain, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "import failed: %s\n", sqlite3_errmsg(plain));
      return 1;
    }
  }
  // Indexes on ID, the column the selections correlate and join on.
  sqlite3_exec(plain, "CREATE INDEX stacion_id ON stacion(id);CREATE INDEX mtl_id ON mtl(id);",
               nullptr, nullptr, nullptr);
  std::printf("plain SQLite tables imported and indexed in %.2f s\n\n", Seconds(t0));

  std::printf("%-22s %8s %8s | %9s %9s | %9s %9s | %7s %7s\n", "statement", "rows", "plain",
              "dbf best", "median", "sql best", "median", "ratio", "med.r");
  double prelimDbf = 0, prelimPlain = 0, passDbf = 0, passPlain = 0, worst = 0;
  std::string over;  // the statements over the aim
  for (const Statement& st : Statements()) {
    if (st.name.find(only) == std::string::npos) continue;
    const std::string text = Expanded(st);
    if (!only.empty()) {
      // The plans of both sides, for the statements picked by name.
      dbfsql::DbfSqlDatabase db(folder);
      // RewriteDbfSql turns the statement into SQLite's text; the plain side runs the same
      // rewritten text.
      const std::string explain = "EXPLAIN QUERY PLAN " + dbfsql::RewriteDbfSql(text).text;
      for (sqlite3* side : {db.Handle(), plain}) {
        if (side == db.Handle()) db.Refresh();
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(side, explain.c_str(), -1, &s, nullptr);
        std::printf("%s plan of %s:\n", side == plain ? "plain" : "dbf", st.name.c_str());
        while (s && sqlite3_step(s) == SQLITE_ROW) {
          // Column 3 of an EXPLAIN QUERY PLAN row holds the plan step's detail text.
          std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
        }
        sqlite3_finalize(s);
      }
    }
    std::vector<double> dbfTimes, plainTimes;
    long dbfRows = 0, plainRows = 0;
    for (int r = 0; r < runs; ++r) {
      // Fresh tables are copied before the clock starts, so the copying is not counted.
      if (st.changes) CopyTables(pristine, folder);
      const auto start = Clock::now();
      {
        dbfsql::DbfSqlDatabase db(folder);
        std::vector<std::string> names;
        dbfsql::StatementHandle s = db.Prepare(QString::fromStdString(text), &names);
        Bind(s.get(), names);
        dbfRows = Drain(s.get(), db.Handle());
      }
      dbfTimes.push_back(Seconds(start));

      // The rewrite happens outside the plain side's timing.
      const dbfsql::RewrittenSql rewritten = dbfsql::RewriteDbfSql(text);
      // BEGIN and ROLLBACK give each run of an update the same rows on the plain side.
      if (st.changes) sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
      const auto pstart = Clock::now();
      sqlite3_stmt* ps = nullptr;
      if (sqlite3_prepare_v2(plain, rewritten.text.c_str(), -1, &ps, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", st.name.c_str(), sqlite3_errmsg(plain));
        return 1;
      }
      Bind(ps, rewritten.parameters);
      plainRows = Drain(ps, plain);
      sqlite3_finalize(ps);
      plainTimes.push_back(Seconds(pstart));
      if (st.changes) sqlite3_exec(plain, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Restores the folder after the last run of an update, so the statements after it see the
    // generated rows.
    if (st.changes) CopyTables(pristine, folder);
    const Timing d = Summarise(dbfTimes), p = Summarise(plainTimes);
    // The 1e-6 floor keeps a zero plain time from dividing by zero.
    const double ratio = d.best / std::max(p.best, 1e-6);
    const double medianRatio = d.median / std::max(p.median, 1e-6);
    std::printf("%-22s %8ld %8ld | %8.3fs %8.3fs | %8.3fs %8.3fs | %7.2f %7.2f%s\n",
                st.name.c_str(), dbfRows, plainRows, d.best, d.median, p.best, p.median, ratio,
                medianRatio, dbfRows != plainRows ? "  ROWS DIFFER" : "");
    (st.preliminary ? prelimDbf : passDbf) += d.best;
    (st.preliminary ? prelimPlain : passPlain) += p.best;
    // Statements under 5 ms on both sides are set-up, not work.
    if (d.best > 0.005 || p.best > 0.005) {
      worst = std::max(worst, ratio);
      if (ratio > 2) over += (over.empty() ? "" : ", ") + st.name;
    }
  }
  std::printf("\npreliminary checks' statements: dbf %.3f s, plain %.3f s, ratio %.2f\n", prelimDbf,
              prelimPlain, prelimDbf / std::max(prelimPlain, 1e-6));
  std::printf("pass fix-ups and selections:    dbf %.3f s, plain %.3f s, ratio %.2f\n", passDbf,
              passPlain, passDbf / std::max(passPlain, 1e-6));
  std::printf("largest ratio of a statement over 5 ms: %.2f (aim: 2)\n", worst);
  std::printf("statements over 5 ms whose best time misses the aim: %s\n\n",
              over.empty() ? "none" : over.c_str());

  // With a name filter, the engine phase below is skipped.
  if (!only.empty()) return 0;
  // The preliminary phase as the reception runs it: each statement through
  // its own query object over the folder, rows read into the query; then
  // both passes' fix-ups and selections.
  std::vector<double> phase, passes;
  for (int r = 0; r < runs; ++r) {
    // Fresh tables for every run, since the passes include updates.
    CopyTables(pristine, folder);
    auto start = Clock::now();
    bool inPasses = false;
    for (const Statement& st : Statements()) {
      // The preliminary phase's time is taken at the first pass statement, which relies on the
      // order that Statements() builds.
      if (!st.preliminary && !inPasses) {
        phase.push_back(Seconds(start));
        start = Clock::now();
        inPasses = true;
      }
      // Run only for two institutions' October 2015: not part of a usual run.
      if (st.name.rfind("tMTL", 0) == 0) continue;
      dbfsql::TXtQuery q;
      q.SetDatabaseName(folder);
      q.SetSQL(st.lines);
      for (const auto& macro : st.macros) q.MacroParam(macro.name).value = macro.value;
      // Parameters are bound by position from their lowercased names; a value with a '-' becomes a
      // QDate and any other value an integer.
      for (int i = 0; i < q.ParamCount(); ++i) {
        const std::string name = q.Param(i).name.toLower().toStdString();
        const auto it = kParams.find(name);
        if (it == kParams.end()) continue;
        const QString v = QString::fromStdString(it->second);
        q.SetParamAt(
            i, v.contains('-') ? QVariant(QDate::fromString(v, Qt::ISODate)) : QVariant(v.toInt()));
      }
      // Updates run through ExecSQLWithMacros and selections through Open, which reads the rows
      // into the query.
      if (st.changes) {
        q.ExecSQLWithMacros();
      } else {
        q.Open();
      }
    }
    passes.push_back(Seconds(start));
  }
  const Timing ph = Summarise(phase), pa = Summarise(passes);
  std::printf(
      "through the engine's queries, as the reception runs them:\n"
      "  preliminary checks' statements: best %.2f s, median %.2f s (aim: under 30 s)\n"
      "  both passes' fix-ups and selections: best %.2f s, median %.2f s\n",
      ph.best, ph.median, pa.best, pa.median);
  sqlite3_close(plain);
  return 0;
}
