// What a user is told of an error: its own message, but never the name of an
// exception of the language's library ("std::bad_alloc" says nothing to them).
#pragma once

#include <exception>
#include <string>

namespace zebrant {

// "Not enough memory." for a failed allocation, else error.what().
std::string message_of(const std::exception& error);

}  // namespace zebrant
