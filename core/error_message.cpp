/*
 * Decides by dynamic type, so classes derived from std::bad_alloc count as failed allocations too.
 */
#include "core/error_message.hpp"

#include <new>

namespace zebrant {

std::string message_of(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "Not enough memory.";
  return error.what();
}

}  // namespace zebrant
