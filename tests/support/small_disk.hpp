// A memory file system of a chosen size mounted on a folder while the object
// lives, for tests of a full disk. Mounting needs root; elsewhere mounted() is
// false and the test skips.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/tools.hpp"

namespace zebrant::testing {

class SmallDisk {
 public:
  SmallDisk(const std::filesystem::path& folder, const std::string& size) : folder_(folder) {
    mounted_ =
        ::geteuid() == 0 &&
        run_command({"mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder.string()}).exit_code == 0;
  }
  ~SmallDisk() {
    if (mounted_) run_command({"umount", folder_.string()});
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  // Room enough for what the test makes next.
  void grow() { run_command({"mount", "-o", "remount,size=8m", folder_.string()}); }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace zebrant::testing
