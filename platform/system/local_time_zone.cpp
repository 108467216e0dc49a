// The local time zone read once (see local_time_zone.h).
#include "local_time_zone.h"

#include <cstdlib>
#include <ctime>

namespace kelmo {

void PinLocalTimeZone() {
  if (std::getenv("TZ") != nullptr) return;
  setenv("TZ", ":/etc/localtime", 0);
  tzset();
}

}  // namespace kelmo
