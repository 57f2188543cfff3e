// Writing whole files so that a failure never leaves a partial file behind.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zebrant {

// An output file could not be written. The message names the file and the reason.
class FileWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` to a temporary file beside `path` and renames it over `path`,
// so that `path` holds either its old content or all of `bytes`. The new file
// gets the usual permissions (0666 less the umask). With `sync` the data is
// flushed to the disk before the rename, for files that must survive a power
// loss. Throws FileWriteError.
void write_file_atomically(const std::string& path, std::string_view bytes, bool sync = false);

}  // namespace zebrant
