// Splitting of the schema scripts under db/ into statements, as isql reads
// them: statements end with the current terminator (";" at first), which
// "SET TERM <new> <old>" changes so that PSQL bodies may hold ";".
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kelmo {

// The statements of a script, trimmed, without their terminators, without
// comments outside string literals and without the SET TERM commands
// themselves. Terminators inside '...' literals, "..." identifiers and
// comments do not count. Text after the last terminator is a statement too.
// Cost: one pass over the text.
QStringList SplitSqlScript(const QString& script);

// `text` without its comments (outside string literals), as SplitSqlScript
// leaves a statement: a body read back from the catalogue of a database
// made by another tool compares with the scripts' own.
QString WithoutSqlComments(const QString& text);

// A script of a folder and its statements.
struct SqlScript {
  QString Name;  // the file name, "210_reception_tables.sql"
  QStringList Statements;
};

// The *.sql scripts of `folder` in file-name order, split. Raises
// DatabaseError "<file>: <reason>" for a script that cannot be read. The
// files are read every time; their splitting is kept for as long as their
// names and texts stay the same.
QList<SqlScript> ReadSqlScripts(const QString& folder);

// The fingerprint of the *.sql scripts of `folder`: a digest of every
// script's file name and text, in file-name order, as 40 hexadecimal
// characters. A new, removed, renamed or changed script changes it. Raises
// as ReadSqlScripts does. Cost: one reading of the files, no splitting.
QString SqlScriptsFingerprint(const QString& folder);

}  // namespace kelmo
