/*
 * Turns the lock-wait setting into seconds.
 */
#include "database/LockTimeout.h"

#include <cstdlib>
#include <string>

#include "platform/sys/Settings.h"

namespace database {

double lockTimeoutSetting() {
  const std::string value = sys::Settings().get("lock_timeout", "60");
  char* end = nullptr;
  const double seconds = std::strtod(value.c_str(), &end);
  // The whole text must parse and not be negative: "2.5" passes, "10s" and "-1" give 60.
  return end != value.c_str() && *end == '\0' && seconds >= 0 ? seconds : 60;
}

}  // namespace database
