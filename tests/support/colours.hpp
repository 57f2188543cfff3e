// The colours the tests look for in drawn images, for every suite.
#pragma once

#include "writer/image.hpp"

namespace zebrant::testing {

inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kBlack{0, 0, 0, 255};

}  // namespace zebrant::testing
