// An existing database brought up to date with the schema scripts.
#include "database_upgrade.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <optional>
#include <utility>

#include "database_error.h"
#include "fb_database.h"
#include "fb_statement.h"
#include "sql_script.h"

namespace kelmo {
namespace {

// Keywords match in any case, and a dot also matches line breaks, so a tail capture takes in a
// body written over many lines.
const auto kOptions =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Whitespace runs as one blank, no blanks at the ends: bodies compare
// whatever their line ends and indentation.
QString Collapsed(const QString& text) {
  return text.simplified();
}

// The parts of `text` between the separators that stand outside parentheses
// and quotes.
QStringList TopLevelParts(const QString& text, QChar separator) {
  QStringList parts;
  QString current;
  // depth counts open parentheses and quote holds the quote character that is open, so "A
  // NUMERIC(18,4), B INTEGER" splits into two parts, not three.
  int depth = 0;
  QChar quote;
  for (const QChar c : text) {
    if (!quote.isNull()) {
      // Inside a quote only the same character closes it; a doubled quote closes and reopens it,
      // which leaves the state as it was.
      if (c == quote) quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (c == separator && depth == 0) {
      parts.append(current.trimmed());
      current.clear();
      // The separator itself goes into no part.
      continue;
    }
    current += c;
  }
  // A part that is empty at the end is dropped; empty parts between two separators are kept.
  if (!current.trimmed().isEmpty()) parts.append(current.trimmed());
  return parts;
}

// The text after the first AS that stands outside parentheses and quotes:
// the body of a procedure, trigger, view or function.
QString BodyAfterAs(const QString& text) {
  int depth = 0;
  QChar quote;
  const qsizetype n = text.size();
  // AS counts only as a whole word: in LAST it follows a letter, and in AS_OF an underscore
  // follows it, so neither ends the header.
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('(')) {
      ++depth;
    } else if (c == QLatin1Char(')')) {
      --depth;
    } else if (depth == 0 && (c == QLatin1Char('A') || c == QLatin1Char('a')) && i + 1 < n &&
               (text.at(i + 1) == QLatin1Char('S') || text.at(i + 1) == QLatin1Char('s')) &&
               (i == 0 || !(text.at(i - 1).isLetterOrNumber() || text.at(i - 1) == '_')) &&
               (i + 2 == n || !(text.at(i + 2).isLetterOrNumber() || text.at(i + 2) == '_'))) {
      // The body starts right after AS, leading blanks included; ComparableBody collapses them.
      return text.mid(i + 2);
    }
  }
  return {};
}

// A body as the catalogue keeps it, compared without a leading AS (a
// trigger's source keeps it, a procedure's does not).
QString ComparableBody(const QString& body) {
  // The \b keeps a body that begins with a word such as ASC from losing its first two letters; "AS
  // BEGIN END" gives "BEGIN END".
  static const QRegularExpression leadingAs(QStringLiteral("^AS\\b\\s*"), kOptions);
  return Collapsed(body).remove(leadingAs);
}

// A column type in one spelling: "VARCHAR(20)", "NUMERIC(18,4)",
// "INTEGER"; nothing for a type this comparison does not know.
std::optional<QString> CanonicalType(const QString& declaration) {
  // The optional group takes a size and an optional scale, and any text after them (NOT NULL, a
  // default) is ignored. The \b makes CHAR give way to CHARACTER, and TIME to TIMESTAMP, when the
  // word goes on.
  static const QRegularExpression type(
      QStringLiteral("^\\s*(SMALLINT|INTEGER|INT|BIGINT|DATE|TIME|TIMESTAMP|FLOAT|"
                     "DOUBLE\\s+PRECISION|BOOLEAN|CHAR|CHARACTER|VARCHAR|"
                     "CHARACTER\\s+VARYING|NUMERIC|DECIMAL)\\b\\s*"
                     "(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?"),
      kOptions);
  const QRegularExpressionMatch m = type.match(declaration);
  if (!m.hasMatch()) return std::nullopt;
  QString name = Collapsed(m.captured(1)).toUpper();
  const QString size = m.captured(2);
  const QString scale = m.captured(3);
  // Synonyms are given the spelling that CatalogueType produces, so the two sides compare as plain
  // strings.
  if (name == QLatin1String("INT")) name = QStringLiteral("INTEGER");
  if (name == QLatin1String("CHARACTER")) name = QStringLiteral("CHAR");
  if (name == QLatin1String("CHARACTER VARYING")) name = QStringLiteral("VARCHAR");
  // A missing size takes a default: "char" gives CHAR(1), "decimal" gives DECIMAL(18,0), and
  // "numeric( 9 , 2 )" gives NUMERIC(9,2).
  if (name == QLatin1String("CHAR") || name == QLatin1String("VARCHAR"))
    return name + QLatin1Char('(') + (size.isEmpty() ? QStringLiteral("1") : size) +
           QLatin1Char(')');
  if (name == QLatin1String("NUMERIC") || name == QLatin1String("DECIMAL"))
    return name + QLatin1Char('(') + (size.isEmpty() ? QStringLiteral("18") : size) +
           QLatin1Char(',') + (scale.isEmpty() ? QStringLiteral("0") : scale) + QLatin1Char(')');
  // Other types carry no size, and any size written for them is dropped.
  return name;
}

// The same spelling of a type the catalogue describes.
std::optional<QString> CatalogueType(int fieldType, int subType, int precision, int scale,
                                     int charLength) {
  // Codes 7, 8 and 16 are the ones shown below as SMALLINT, INTEGER and BIGINT. With sub-type 1 or
  // 2, or a negative scale, they are spelled NUMERIC or DECIMAL with the scale negated: code 8,
  // sub-type 1, precision 9 and scale -2 give NUMERIC(9,2).
  const bool exact = fieldType == 7 || fieldType == 8 || fieldType == 16;
  if (exact && (subType == 1 || subType == 2 || scale < 0))
    return (subType == 2 ? QStringLiteral("DECIMAL(") : QStringLiteral("NUMERIC(")) +
           QString::number(precision) + QLatin1Char(',') + QString::number(-scale) +
           QLatin1Char(')');
  switch (fieldType) {
    case 7:
      return QStringLiteral("SMALLINT");
    case 8:
      return QStringLiteral("INTEGER");
    case 16:
      return QStringLiteral("BIGINT");
    case 10:
      return QStringLiteral("FLOAT");
    case 27:
      return QStringLiteral("DOUBLE PRECISION");
    case 12:
      return QStringLiteral("DATE");
    case 13:
      return QStringLiteral("TIME");
    case 35:
      return QStringLiteral("TIMESTAMP");
    case 23:
      return QStringLiteral("BOOLEAN");
    case 14:
      // The catalogue's character length is used, so the size matches what a declaration writes.
      return QStringLiteral("CHAR(%1)").arg(charLength);
    case 37:
      return QStringLiteral("VARCHAR(%1)").arg(charLength);
    // Any other code gives nothing, and Read stores "?" for it.
    default:
      return std::nullopt;
  }
}

// What the database holds, read again after each change.
class Catalogue {
 public:
  explicit Catalogue(FbDatabase& db) : db_(db) {}

  // Marks the cached contents stale, so the next question reads the whole catalogue again; Run
  // calls it after every statement, whether it failed or not.
  void Changed() { read_ = false; }

  // Names are upper-cased here as Name upper-cases the catalogue's, so a script may write them in
  // any case.
  bool HasTable(const QString& name) { return Read().tables_.contains(name.toUpper()); }
  bool HasColumn(const QString& table, const QString& column) {
    return Read().columns_.value(table.toUpper()).contains(column.toUpper());
  }
  std::optional<QString> ColumnType(const QString& table, const QString& column) {
    // An empty string means no such table or column; a column of a type CatalogueType does not
    // know reads as "?", so it is still present.
    const QString type = Read().columns_.value(table.toUpper()).value(column.toUpper());
    if (type.isEmpty()) return std::nullopt;
    return type;
  }
  bool HasIndex(const QString& name) { return Read().indexes_.contains(name.toUpper()); }
  bool HasSequence(const QString& name) { return Read().sequences_.contains(name.toUpper()); }
  // The comparable body of a routine ("PROCEDURE", "TRIGGER", "VIEW",
  // "FUNCTION"); nothing when the database lacks it.
  std::optional<QString> Body(const QString& kind, const QString& name) {
    // Read is called again for the end iterator; once read_ is set it returns the same object
    // without a query, so both iterators belong to one hash.
    const auto it = Read().bodies_.constFind(kind + QLatin1Char(' ') + name.toUpper());
    if (it == Read().bodies_.cend()) return std::nullopt;
    return *it;
  }

 private:
  // Prepares sql and calls row once for each row of the result.
  void Each(const QString& sql, const std::function<void(const FbRow&)>& row) {
    FbStatement query(db_);
    query.Prepare(sql);
    query.ExecRows(row);
  }
  // Catalogue names are fixed-length CHAR, so they come padded; trimming and upper-casing makes
  // them match the keys that questions use.
  static QString Name(const FbRow& row, int column) {
    return row.Value(column).toString().trimmed().toUpper();
  }

  void ReadBodies(const QString& kind, const QString& sql) {
    Each(sql, [this, &kind](const FbRow& row) {
      // The source passes through WithoutSqlComments and ComparableBody, so comments, line ends,
      // indentation and a leading AS make no difference.
      bodies_.insert(
          kind + QLatin1Char(' ') + Name(row, 0),
          ComparableBody(WithoutSqlComments(QString::fromUtf8(row.Value(1).toByteArray()))));
    });
  }

  Catalogue& Read() {
    // While nothing has changed, further questions cost no queries.
    if (read_) return *this;
    // Every set is cleared first, so an object that was dropped does not linger from an earlier
    // read.
    tables_.clear();
    columns_.clear();
    indexes_.clear();
    sequences_.clear();
    bodies_.clear();
    Each(QStringLiteral("select rdb$relation_name from rdb$relations"),
         [this](const FbRow& row) { tables_.insert(Name(row, 0)); });
    Each(QStringLiteral("select rf.rdb$relation_name, rf.rdb$field_name, f.rdb$field_type, "
                        "f.rdb$field_sub_type, f.rdb$field_precision, f.rdb$field_scale, "
                        "f.rdb$character_length from rdb$relation_fields rf "
                        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"),
         [this](const FbRow& row) {
           const std::optional<QString> type =
               CatalogueType(row.Value(2).toInt(), row.Value(3).toInt(), row.Value(4).toInt(),
                             row.Value(5).toInt(), row.Value(6).toInt());
           // An unknown type is stored as "?", so HasColumn still finds the column.
           columns_[Name(row, 0)].insert(Name(row, 1), type.value_or(QStringLiteral("?")));
         });
    Each(QStringLiteral("select rdb$index_name from rdb$indices"),
         [this](const FbRow& row) { indexes_.insert(Name(row, 0)); });
    Each(QStringLiteral("select rdb$generator_name from rdb$generators"),
         [this](const FbRow& row) { sequences_.insert(Name(row, 0)); });
    ReadBodies(QStringLiteral("PROCEDURE"),
               QStringLiteral("select rdb$procedure_name, rdb$procedure_source from "
                              "rdb$procedures"));
    // Only user triggers are read; a null system flag counts as 0.
    ReadBodies(QStringLiteral("TRIGGER"),
               QStringLiteral("select rdb$trigger_name, rdb$trigger_source from rdb$triggers "
                              "where coalesce(rdb$system_flag, 0) = 0"));
    // rdb$relations holds tables and views alike; the rows with view BLR are the views.
    ReadBodies(QStringLiteral("VIEW"),
               QStringLiteral("select rdb$relation_name, rdb$view_source from rdb$relations "
                              "where rdb$view_blr is not null"));
    // Functions stored without source text are left out.
    ReadBodies(QStringLiteral("FUNCTION"),
               QStringLiteral("select rdb$function_name, rdb$function_source from "
                              "rdb$functions where rdb$function_source is not null"));
    // If any query throws, read_ stays false and the next question starts over.
    read_ = true;
    return *this;
  }

  FbDatabase& db_;
  bool read_ = false;
  QSet<QString> tables_;
  QHash<QString, QHash<QString, QString>> columns_;  // by table, the columns' types
  QSet<QString> indexes_;
  QSet<QString> sequences_;
  QHash<QString, QString> bodies_;  // by "<kind> <name>"
};

// Captures the kind, the name and everything after the name (parameters, returns, AS and the
// body).
const QRegularExpression& RoutineStatement() {
  static const QRegularExpression routine(
      QStringLiteral("^(?:CREATE(?:\\s+OR\\s+ALTER)?|RECREATE)\\s+"
                     "(PROCEDURE|TRIGGER|VIEW|FUNCTION)\\s+(\\w+)(.*)$"),
      kOptions);
  return routine;
}

// Captures the table and its clause list, which is split on commas at the top level.
const QRegularExpression& AlterTableStatement() {
  static const QRegularExpression alterTable(QStringLiteral("^ALTER\\s+TABLE\\s+(\\w+)\\s+(.*)$"),
                                             kOptions);
  return alterTable;
}

// One clause of an ALTER TABLE, with COLUMN optional: it captures the column and the type text as
// written.
const QRegularExpression& AlterTypeClause() {
  static const QRegularExpression alterType(
      QStringLiteral("^ALTER\\s+(?:COLUMN\\s+)?(\\w+)\\s+TYPE\\s+(.*)$"), kOptions);
  return alterType;
}

// What a statement defines that a later statement of the scripts may define
// again: a routine ("PROCEDURE X") and the types of columns ("TYPE T.C").
// Only the last definition counts: an earlier one run again would undo the
// later one for a moment, and the database would never be found up to date.
QStringList DefinedThings(const QString& statement) {
  QRegularExpressionMatch m = RoutineStatement().match(statement);
  // "CREATE OR ALTER PROCEDURE p ..." gives "PROCEDURE P".
  if (m.hasMatch()) return {m.captured(1).toUpper() + QLatin1Char(' ') + m.captured(2).toUpper()};
  QStringList things;
  m = AlterTableStatement().match(statement);
  if (!m.hasMatch()) return things;
  const QString table = m.captured(1).toUpper();
  // "ALTER TABLE t ALTER a TYPE INTEGER, ALTER COLUMN b TYPE DATE" gives "TYPE T.A" and "TYPE
  // T.B"; ADD clauses give nothing.
  for (const QString& clause : TopLevelParts(m.captured(2), QLatin1Char(','))) {
    const QRegularExpressionMatch type = AlterTypeClause().match(clause);
    if (type.hasMatch())
      things.append(QStringLiteral("TYPE ") + table + QLatin1Char('.') +
                    type.captured(1).toUpper());
  }
  return things;
}

// The first word of a CREATE TABLE item that starts a constraint, not a column, so
// AddMissingColumns does not add it.
bool IsConstraintClause(const QString& word) {
  static const QSet<QString> words{QStringLiteral("CONSTRAINT"), QStringLiteral("PRIMARY"),
                                   QStringLiteral("UNIQUE"), QStringLiteral("FOREIGN"),
                                   QStringLiteral("CHECK")};
  return words.contains(word.toUpper());
}

// The statements that bring the database to one statement of a script.
class Upgrader {
 public:
  // `last`: by what a statement defines, the position of its last
  // definition in the scripts.
  Upgrader(FbDatabase& db, DatabaseUpgrade& result, QHash<QString, int> last)
      : db_(db), catalogue_(db), result_(result), last_(std::move(last)) {}

  // The statement at `position` of the scripts.
  void Apply(const QString& script, const QString& statement, int position) {
    // Greedy up to the statement's last closing parenthesis, so the items captured keep nested
    // ones such as NUMERIC(18,4).
    static const QRegularExpression createTable(
        QStringLiteral("^CREATE\\s+(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE\\s+(\\w+)\\s*\\((.*)\\)"),
        kOptions);
    static const QRegularExpression createIndex(
        QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?"
                       "INDEX\\s+(\\w+)\\s+ON\\s+(\\w+)"),
        kOptions);
    static const QRegularExpression createSequence(
        QStringLiteral("^CREATE\\s+(?:SEQUENCE|GENERATOR)\\s+(\\w+)"), kOptions);
    static const QRegularExpression executeBlock(QStringLiteral("^EXECUTE\\s+BLOCK\\b"), kOptions);

    // Kept for Run's messages and for IsLast, which read them instead of taking parameters.
    script_ = script;
    position_ = position;
    QRegularExpressionMatch m;
    // The first pattern that matches decides. CREATE TABLE, INDEX and SEQUENCE run only when what
    // they make is missing, so each runs once per database. A statement that matches none of the
    // patterns, an INSERT for one, is not run at all.
    if ((m = createTable.match(statement)).hasMatch()) {
      // An existing table is not made again; each of its declared columns that the database lacks
      // is added.
      if (!catalogue_.HasTable(m.captured(1)))
        Run(statement);
      else
        AddMissingColumns(m.captured(1), TopLevelParts(m.captured(2), QLatin1Char(',')));
    } else if ((m = createIndex.match(statement)).hasMatch()) {
      // An index on a table that does not exist is passed over rather than left to fail.
      if (!catalogue_.HasIndex(m.captured(1)) && catalogue_.HasTable(m.captured(2))) Run(statement);
    } else if ((m = createSequence.match(statement)).hasMatch()) {
      if (!catalogue_.HasSequence(m.captured(1))) Run(statement);
    } else if ((m = AlterTableStatement().match(statement)).hasMatch()) {
      // ALTER TABLE is never run as written: its ADD clauses become checks for missing columns,
      // its TYPE clauses are compared with the catalogue, and other clauses are ignored.
      AlterTable(m.captured(1), TopLevelParts(m.captured(2), QLatin1Char(',')));
    } else if ((m = RoutineStatement().match(statement)).hasMatch()) {
      const QString kind = m.captured(1).toUpper();
      // Only the last definition of this routine in the scripts is applied; every earlier one
      // returns here.
      if (!IsLast(kind + QLatin1Char(' ') + m.captured(2).toUpper())) return;
      const std::optional<QString> body = catalogue_.Body(kind, m.captured(2));
      // Runs when the database lacks the routine or its stored body differs once both are
      // collapsed. The statement is rewritten as CREATE OR ALTER, so it works whether or not the
      // routine exists.
      if (!body || *body != ComparableBody(BodyAfterAs(m.captured(3))))
        Run(QStringLiteral("CREATE OR ALTER ") + kind + QLatin1Char(' ') + m.captured(2) +
            m.captured(3));
    } else if (executeBlock.match(statement).hasMatch()) {
      // Written to change nothing the second time: run at every opening,
      // and not counted as a change.
      Run(statement, false);
    }
  }

 private:
  // A thing missing from last_ counts as last, so a statement that DefinedThings does not cover is
  // never skipped. With "PROCEDURE P" at 12, the statement at 5 is skipped.
  bool IsLast(const QString& thing) const { return last_.value(thing, position_) == position_; }

  // A failure is recorded and the upgrade goes on with the next statement; the catalogue is marked
  // stale in both cases.
  void Run(const QString& statement, bool change = true) {
    try {
      FbExecute(db_, nullptr, statement);
      if (change) result_.Run.append(script_ + QStringLiteral(": ") + statement);
    } catch (const DatabaseError& error) {
      result_.Failures.append(script_ + QStringLiteral(": ") + error.message());
    }
    catalogue_.Changed();
  }

  // An item counts as a column when it is a word followed by more text and is not a constraint
  // keyword. It is added as written: a missing B in "B VARCHAR(20) NOT NULL" gives "ALTER TABLE T
  // ADD B VARCHAR(20) NOT NULL".
  void AddMissingColumns(const QString& table, const QStringList& items) {
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\s+\\S"), kOptions);
    for (const QString& item : items) {
      const QRegularExpressionMatch m = column.match(item);
      if (!m.hasMatch() || IsConstraintClause(m.captured(1))) continue;
      if (!catalogue_.HasColumn(table, m.captured(1)))
        Run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + item);
    }
  }

  void AlterTable(const QString& table, const QStringList& clauses) {
    static const QRegularExpression add(QStringLiteral("^ADD\\s+(.*)$"), kOptions);
    // Nothing is done for a table that is missing.
    if (!catalogue_.HasTable(table)) return;
    QStringList added;
    for (const QString& clause : clauses) {
      QRegularExpressionMatch m;
      if ((m = add.match(clause)).hasMatch()) {
        added.append(m.captured(1));
      } else if ((m = AlterTypeClause().match(clause)).hasMatch()) {
        // "ALTER a TYPE VARCHAR(40)" where the catalogue says VARCHAR(20) runs "ALTER TABLE T
        // ALTER a TYPE VARCHAR(40)"; when both read VARCHAR(40), nothing runs.
        if (!IsLast(QStringLiteral("TYPE ") + table.toUpper() + QLatin1Char('.') +
                    m.captured(1).toUpper()))
          continue;
        const std::optional<QString> wanted = CanonicalType(m.captured(2));
        const std::optional<QString> now = catalogue_.ColumnType(table, m.captured(1));
        // A type CanonicalType does not know, or a column the database lacks, changes nothing.
        if (wanted && now && *wanted != *now)
          Run(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER ") + m.captured(1) +
              QStringLiteral(" TYPE ") + m.captured(2));
      }
    }
    // ADD clauses are gathered and handled after every TYPE clause, each one only if its column is
    // missing.
    AddMissingColumns(table, added);
  }

  FbDatabase& db_;
  Catalogue catalogue_;
  DatabaseUpgrade& result_;
  // The positions are fixed before any statement is applied.
  const QHash<QString, int> last_;
  QString script_;
  int position_ = 0;
};

// Counts the rows of rdb$relations with that name; tr may be null, and the statement then runs
// without a transaction of the caller's.
bool HasFingerprintTable(FbDatabase& db, FbTransaction* tr) {
  FbStatement q(db, tr);
  q.Prepare(QStringLiteral(
      "select count(*) from rdb$relations where rdb$relation_name = 'SCHEMA_SCRIPTS'"));
  q.Exec();
  return q.Value(QStringLiteral("COUNT")).toInt() > 0;
}

// The fingerprint of the scripts the database was last found up to date
// with; empty when it has none. Read in one transaction, which writes the
// fewest pages a reading can.
QString StoredFingerprint(FbDatabase& db) {
  // The check for the table and the read share one transaction, committed at the end.
  FbTransaction tr(db);
  tr.StartTransaction();
  QString stored;
  if (HasFingerprintTable(db, &tr)) {
    FbStatement q(db, &tr);
    q.Prepare(QStringLiteral("select FINGERPRINT from SCHEMA_SCRIPTS where ID = 1"));
    q.Exec();
    // Without the table, the result stays empty.
    stored = q.Value(QStringLiteral("FINGERPRINT")).toString().trimmed();
  }
  tr.Commit();
  return stored;
}

}  // namespace

// The table is created on first use, and ID 1 is its one row, updated or inserted by UPDATE OR
// INSERT ... MATCHING (ID).
void StoreScriptsFingerprint(FbDatabase& db, const QString& fingerprint) {
  if (!HasFingerprintTable(db, nullptr))
    FbExecute(db, nullptr,
              QStringLiteral("CREATE TABLE SCHEMA_SCRIPTS (ID SMALLINT NOT NULL PRIMARY KEY, "
                             "FINGERPRINT VARCHAR(64) NOT NULL)"));
  FbStatement q(db);
  q.Prepare(
      QStringLiteral("update or insert into SCHEMA_SCRIPTS (ID, FINGERPRINT) values (1, "
                     ":fingerprint) matching (ID)"));
  q.Set(QStringLiteral("fingerprint"), fingerprint);
  q.Exec();
}

std::optional<DatabaseUpgrade> UpgradeDatabaseWhenScriptsChanged(FbDatabase& db,
                                                                 const QString& folder) {
  const QString fingerprint = SqlScriptsFingerprint(folder);
  // When the fingerprint is the same, the scripts have not changed since the last upgrade that had
  // no failures, so the catalogue is not read and nothing is returned.
  if (StoredFingerprint(db) == fingerprint) return std::nullopt;
  DatabaseUpgrade upgrade = UpgradeDatabase(db, folder);
  // Stored only when no statement failed, so an upgrade with failures is tried again at the next
  // call.
  if (upgrade.Failures.isEmpty()) StoreScriptsFingerprint(db, fingerprint);
  return upgrade;
}

DatabaseUpgrade UpgradeDatabase(FbDatabase& db, const QString& folder) {
  QList<SqlScript> scripts = ReadSqlScripts(folder);
  // Demonstration data belongs to a new database only.
  scripts.removeIf([](const SqlScript& script) {
    return script.Name.contains(QStringLiteral("_seed_"), Qt::CaseInsensitive);
  });
  QHash<QString, int> last;
  int position = 0;
  // First pass: for each thing defined, the position of its last definition, since a later insert
  // overwrites an earlier one. PROCEDURE P at positions 3 and 10 leaves 10.
  for (const SqlScript& script : scripts)
    for (const QString& statement : script.Statements) {
      for (const QString& thing : DefinedThings(statement)) last.insert(thing, position);
      ++position;
    }
  DatabaseUpgrade result;
  Upgrader upgrader(db, result, std::move(last));
  // The second pass numbers the statements the same way, so each position Apply gets matches the
  // first pass.
  position = 0;
  for (const SqlScript& script : scripts)
    for (const QString& statement : script.Statements)
      upgrader.Apply(script.Name, statement, position++);
  return result;
}

}  // namespace kelmo
