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

// Writes `bytes` to a temporary file beside `path` and gives it the name
// `path` in one step, so that `path` holds either its old content or all of
// `bytes` at every moment, for any reader. The new file gets the usual
// permissions (0666 less the umask). With `sync` the data is flushed to the
// disk before the renaming and the folder after it, for files that must
// survive a power loss. Throws FileWriteError.
void write_file_atomically(const std::string& path, std::string_view bytes, bool sync = false);

// Writes files one after another as write_file_atomically does (same files,
// same errors), keeping the folder of the last one open: a file named relative
// to an open folder spares the system looking the folder's path up again,
// which is a good part of writing a small file. For many files in one folder.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(const std::string& path, std::string_view bytes, bool sync = false);

 private:
  void close_folder();
  std::string folder_;  // as the last path named it
  int folder_fd_ = -1;
  bool replacing_ = false;  // whether the last file replaced one
};

}  // namespace zebrant
