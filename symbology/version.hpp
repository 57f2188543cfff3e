#pragma once

namespace zebrant {

// The library's version text.
inline constexpr const char* version = "0.10.0";

}  // namespace zebrant
