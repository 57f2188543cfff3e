/*
 * Asks the system for the user, the host and the time; a name that cannot be found becomes
 * "unknown" instead of an error.
 */
#include "app/run_identity.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace labrivo {

std::string user_name() {
  // Goes by the effective user; the environment is consulted only when the password entry is
  // missing or has no name.
  if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name && *entry->pw_name)
    return entry->pw_name;
  for (const char* variable : {"USER", "LOGNAME"}) {
    if (const char* value = std::getenv(variable); value && *value) return value;
  }
  return "unknown";
}

std::string host_name() {
  // A truncated host name may come back without a terminator; the last zeroed byte, kept out of
  // the call, ends it.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "unknown";
  return name;
}

std::string utc_timestamp(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  ::gmtime_r(&seconds, &utc);
  char text[32];
  // No locale takes part in these fields.
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc));
}

}  // namespace labrivo
