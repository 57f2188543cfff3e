// Closing a C file held by std::unique_ptr, for the readers that open one.
#pragma once

#include <cstdio>

namespace zebrant {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace zebrant
