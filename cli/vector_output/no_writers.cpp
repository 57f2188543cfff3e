/*
 * Reports vector output as unavailable and throws for any type, naming it in the message.
 */
#include <stdexcept>
#include <string>

#include "cli/vector_output.hpp"

namespace zebrant::cli {

bool vector_output_available() { return false; }

std::shared_ptr<BaseWriter> vector_writer(std::string_view type) {
  throw std::logic_error("This program has no " + std::string(type) + " output.");
}

}  // namespace zebrant::cli
