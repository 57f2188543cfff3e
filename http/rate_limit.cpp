/*
 * Tops up an address's bucket for the time since its last request, then takes one token if a whole
 * one is there. A mutex guards the table, so threads can share one limiter. The sweep runs inside
 * that call and relies on the lock already being held.
 */
#include "http/rate_limit.hpp"

#include <algorithm>

namespace zebrant::http {

namespace {

constexpr std::size_t kSweepAbove = 4096;  // addresses held before a sweep

}  // namespace

bool RateLimit::admit(const std::string& address, Clock::time_point now) {
  if (per_minute_ == 0) return true;
  const double per_second = per_minute_ / 60.0;
  std::lock_guard lock(mutex_);
  auto [entry, added] = buckets_.try_emplace(address, Bucket{static_cast<double>(per_minute_), now});
  Bucket& bucket = entry->second;
  if (!added) {
    const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    // At 60 a minute, 2.5 seconds add 2.5 tokens, up to 60 in all. A `now` earlier than the last
    // one adds nothing rather than taking tokens away.
    bucket.tokens = std::min<double>(per_minute_, bucket.tokens + std::max(seconds, 0.0) * per_second);
    bucket.updated = now;
  }
  const bool admitted = bucket.tokens >= 1;
  if (admitted) bucket.tokens -= 1;
  if (buckets_.size() > kSweepAbove && now - last_sweep_ > std::chrono::seconds(1)) forget_full(now);
  return admitted;
}

void RateLimit::forget_full(Clock::time_point now) {
  last_sweep_ = now;
  const double per_second = per_minute_ / 60.0;
  std::erase_if(buckets_, [&](const auto& entry) {
    const double seconds = std::chrono::duration<double>(now - entry.second.updated).count();
    // Dropping a full bucket changes no decision, since a new address starts full too.
    return entry.second.tokens + seconds * per_second >= per_minute_;
  });
}

}  // namespace zebrant::http
