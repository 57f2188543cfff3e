// At most so many requests a minute from one client address: a token bucket
// per address that refills continuously, holding a minute's worth at most.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zebrant::http {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  // 0 requests a minute: no limit.
  explicit RateLimit(unsigned requests_per_minute) : per_minute_(requests_per_minute) {}

  // Whether a request from `address` at `now` is within the limit (and counts it).
  bool admit(const std::string& address, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  // Forgets buckets that have filled up again, so that many addresses seen
  // once cannot grow the table without end.
  void forget_full(Clock::time_point now);

  unsigned per_minute_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point last_sweep_{};
};

}  // namespace zebrant::http
