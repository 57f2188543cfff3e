// "1 page", "3 pages": a count with the word that fits it, for messages.
#pragma once

#include <string>

namespace labrivo {

inline std::string count_of(long long count, const std::string& singular, const std::string& plural) {
  return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace labrivo
