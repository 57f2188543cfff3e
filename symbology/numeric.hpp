// Helpers of the numeric symbologies (EAN family, book and serial numbers,
// UPC-A): cutting and testing a code, reading digits safely, the GS1 check digit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zebrant::numeric {

// The first `width` characters of `code`. Refuses an empty cut or one holding
// a non-digit with IllegalCharacterError "{label} code can only contain
// numbers.", and a shorter one with NumberOfDigitsError "{label} must have
// {width} digits, not {length}.". What follows the cut is never looked at.
std::string kept_digits(std::string_view code, std::size_t width, std::string_view label);

// The value of the character at `index` of `digits`. Anything but a digit there
// (a field changed after construction) is refused with IllegalCharacterError
// "{label} code can only contain numbers.", so no pattern table is read outside.
std::size_t digit_at(std::string_view digits, std::size_t index, std::string_view label);

// The published GS1 modulo-10 check digit: from the rightmost digit leftwards
// the weights are 3, 1, 3, 1, ...; the check digit tops the sum up to a multiple of 10.
int gs1_check_digit(std::string_view digits);

}  // namespace zebrant::numeric
