// Letter case of option values: only ASCII letters change, so any other bytes
// (UTF-8 among them) come back untouched in the messages that quote them.
#pragma once

#include <string>
#include <string_view>

namespace zebrant::cli {

std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

}  // namespace zebrant::cli
