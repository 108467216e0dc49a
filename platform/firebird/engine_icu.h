// The ICU library the embedded engine loads. At its first attachment in a
// process the engine looks for ICU by asking the dynamic loader for one
// version after another (5.2, then 4.19 down to 4.0, 5.19 down to 5.0, and
// so on up the families until it meets the system's), each under three
// names and each name twice: on Debian 12, whose ICU is 72, some 460
// lookups, every one of which maps the system's library cache and unmaps it
// again. On a virtual machine an unmapping costs about a millisecond, and
// the search took 0.2 to 0.3 s of the program's 0.35 s start. Firebird 3 has
// no setting for that search: fbintl.conf's "icu_versions" chooses the
// collations' ICU, while the search runs for the engine's own conversions
// whatever it says.
//
// The process holds ICU before the engine comes: Qt Core is linked with the
// system's (libicuuc.so.<version>, libicui18n.so.<version>). Once the
// program's embedded engine is about to start, a lookup of ICU by a bare
// name of another version is answered at once, without the library cache,
// so that the engine's search ends at the version the process holds, as it
// would on its own. A process that holds no ICU leaves the search as it is.
#pragma once

#include <QString>

namespace kelmo {

// The version suffix of the ICU library the process holds ("72" for
// libicuuc.so.72), read from the loaded libraries; empty when none is loaded.
QString HeldIcuVersion();

// From now on, the engine's lookups of an ICU other than the held one fail
// at once (see above). Called before the first embedded attachment; cheap
// to call again.
void AnswerEngineIcuLookupsWithHeldIcu();

}  // namespace kelmo
