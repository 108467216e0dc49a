// Bringing a database made by an earlier version of the schema scripts up to
// date with the scripts the program ships, when the program opens it. The
// scripts are the one description of the schema: a change to the schema is
// written in them (a new numbered script, or an edit of the one that holds
// the object) and reaches a new database when it is created and an existing
// one at its next opening. What an existing database gets:
//   - a table (CREATE [GLOBAL TEMPORARY] TABLE) it lacks, and the columns of
//     a script's CREATE TABLE that its table lacks;
//   - the columns an ALTER TABLE ... ADD adds, when the table lacks them,
//     and the type an ALTER TABLE ... ALTER <column> TYPE gives, when the
//     column's type differs;
//   - an index (CREATE INDEX) or a sequence (CREATE SEQUENCE / GENERATOR) it
//     lacks;
//   - a procedure, trigger, view or function that it lacks or whose body
//     differs from the script's, made by CREATE OR ALTER (so that what
//     depends on it stays);
//   - every EXECUTE BLOCK of the schema scripts, run again: such blocks are
//     written to change nothing the second time (ADD_COLUMN, "if not
//     exists").
// Data (INSERT, UPDATE, DELETE, ...) and the demonstration scripts
// (*_seed_*.sql) are left alone: they belong to a new database only.
//
// The work is idempotent: a database up to date costs one reading of the
// scripts and a few queries of the catalogue, and nothing is run but the
// EXECUTE BLOCKs.
//
// A database remembers the scripts it was made or brought up to date with:
// their fingerprint (sql_script.h: every script's name and text) stands in
// its table SCHEMA_SCRIPTS. Opening it compares that with the scripts the
// program ships and brings it up to date only when they differ (a new, a
// changed or a removed script, or a database from before the fingerprint or
// made by an administrator with isql); otherwise nothing is read of the
// catalogue, nothing is run and no page is written.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace kelmo {

class FbDatabase;

struct DatabaseUpgrade {
  // The statements that changed the database, as "<script>: <statement>"
  // (the EXECUTE BLOCKs, run every time, are not among them).
  QStringList Run;
  // The statements that failed, as "<script>: <message>"; they are tried
  // again at the next opening (a table in use on a server, ...).
  QStringList Failures;
};

// Brings `db` up to date with the *.sql scripts of `folder`, in file-name
// order. Each statement runs in its own transaction. Raises DatabaseError
// only when the scripts or the catalogue cannot be read.
DatabaseUpgrade UpgradeDatabase(FbDatabase& db, const QString& folder);

// What an opening does: UpgradeDatabase when the fingerprint stored in `db`
// is not that of the scripts of `folder`, and then, when nothing failed, the
// scripts' fingerprint stored (a failure is tried again at the next
// opening); nothing when it is. Raises DatabaseError when the scripts, the
// catalogue or the stored fingerprint cannot be read. Cost when nothing
// changed: one reading of the script files and two small queries.
std::optional<DatabaseUpgrade> UpgradeDatabaseWhenScriptsChanged(FbDatabase& db,
                                                                 const QString& folder);

// Stores `fingerprint` (SqlScriptsFingerprint) as that of the scripts `db`
// is up to date with, making its table when missing: for a database just
// made from the scripts. Raises DatabaseError.
void StoreScriptsFingerprint(FbDatabase& db, const QString& fingerprint);

}  // namespace kelmo
