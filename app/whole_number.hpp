// Reading the form's numbers (label number, page count) from their field text.
#pragma once

#include <string_view>

namespace labrivo {

// Reads `text` (UTF-8) as a whole number: optional white space around one or
// more decimal digits of any script, each counting by its value (so "٠١٢"
// reads as 12). Signs, separators, superscripts and fractions are not decimal
// digits. A value above `ceiling` reads as `ceiling`, for callers that treat all
// such values alike. Throws std::invalid_argument naming `what` and the text:
//   Label number "12a" is not a whole number.
long long read_whole_number(std::string_view text, std::string_view what, long long ceiling);

}  // namespace labrivo
