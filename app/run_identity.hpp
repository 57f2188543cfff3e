// Who runs, where and when: written into the run lock and the ledger.
#pragma once

#include <chrono>
#include <string>

namespace labrivo {

// The login name of the user running the program ("unknown" if none is found).
std::string user_name();

// This computer's host name ("unknown" if none is found).
std::string host_name();

// ISO 8601 in UTC to the second, such as "2026-12-14T09:05:00Z".
std::string utc_timestamp(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace labrivo
