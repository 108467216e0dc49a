// The version texts a run writes: in its act's version banner, in the
// report rows (VERSION_OUT) and in its export's head (EXPR_VER). Each is
// the program's version and the registry database's, "<program>/<database>"
// ("0.1.0/2026.12"), whether or not the run checks anything.
//
// Errors: DatabaseError when the database cannot be asked.
#pragma once

#include <QString>

namespace kelmo {

class FbDatabase;
class FbTransaction;
struct RunState;

// The database's version in a VERSION_BASE text ("VERSION2026.12"): the
// text from its 8th character on.
QString DatabaseVersionOf(const QString& versionBase);

// "<program>/<database>".
QString ExprVersionText(const QString& programVersion, const QString& databaseVersion);

// The start of a run: no received package's versions yet, and this run's
// from the program and the database (its DATABASE_VERSION, which the rule
// checks answer as VERSION_BASE). One statement; when it fails, the
// database's part stays empty and the error reaches the caller.
void StartRunVersions(RunState& run, FbDatabase& db, FbTransaction& tr);

}  // namespace kelmo
