// Changing a writer attribute for a while: the old value comes back when the
// scope ends, also when painting throws.
#pragma once

#include <utility>

namespace zebrant {

template <class T>
class Restore {
 public:
  Restore(T& target, T value) : target_(target), saved_(std::exchange(target, std::move(value))) {}
  ~Restore() { target_ = std::move(saved_); }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& target_;
  T saved_;
};

}  // namespace zebrant
