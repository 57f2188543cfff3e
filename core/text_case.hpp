// Letter case of names and option values: only ASCII letters change, whatever
// the locale, so any other bytes (UTF-8 among them) come back untouched.
#pragma once

#include <string>
#include <string_view>

namespace zebrant {

std::string ascii_upper(std::string_view text);
std::string ascii_lower(std::string_view text);

}  // namespace zebrant
