// The library's version text, `zebrant::version`. It is the project version
// set in CMake, written into the generated build configuration.
#pragma once

#include "zebrant/build_config.hpp"
