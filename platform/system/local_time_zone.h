// The local time zone read once. Without TZ in the environment, glibc
// checks /etc/localtime again (a stat) at every conversion of a local time,
// and the program converts one for every timestamp it reads from the
// database: hundreds of thousands of system calls in a reception. Naming
// the same file in TZ makes glibc read it once.
#pragma once

namespace kelmo {

// Sets TZ to ":/etc/localtime" when it is unset; a TZ the user gave stays.
// Call first thing in main, before any thread starts (setenv is not safe
// beside readers of the environment).
void PinLocalTimeZone();

}  // namespace kelmo
