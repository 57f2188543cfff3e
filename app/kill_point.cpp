/*
 * Counts arrivals at the one point the environment names and kills the process when that count is
 * met.
 */
#include "app/kill_point.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>

namespace labrivo {

void reach_kill_point(std::string_view point) {
  const char* setting = std::getenv("LABRIVO_TEST_KILL_AT");
  if (!setting) return;
  const std::string_view wanted = setting;
  const std::size_t colon = wanted.find(':');
  if (wanted.substr(0, colon) != point) return;
  const long count = colon == std::string_view::npos ? 1 : std::atol(setting + colon + 1);
  static std::map<std::string, long, std::less<>> reached;
  // The first arrival counts as 1, so a COUNT of 0, or one without digits, matches no arrival.
  if (++reached[std::string(point)] == count) ::kill(::getpid(), SIGKILL);
}

}  // namespace labrivo
