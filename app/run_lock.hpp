// The run lock: one generation run or reprint at a time in a folder, whichever
// process or computer starts it.
//
// The lock is an advisory lock on "labrivo.lock" beside "conf.ini". The
// operating system drops it when its holder ends, however it ends, so a lock
// file left by a run that died blocks nobody. While held, the file names the
// holder: host, process id and start time. It is removed when the run ends.
#pragma once

#include <filesystem>
#include <string>

#include "app/run_refused.hpp"

namespace labrivo {

inline constexpr const char* kLockFileName = "labrivo.lock";

// Another run holds the folder's lock; the message names it.
class FolderInUse : public RunRefused {
 public:
  using RunRefused::RunRefused;
};

class RunLock {
 public:
  // Takes the lock of `folder` at once or throws: FolderInUse when another run
  // holds it, RunRefused when the lock file cannot be opened or is not the
  // folder's own plain file (a symbolic link, a file with another name).
  // Writes nothing but the lock file's own content, and that only once the
  // lock is held.
  explicit RunLock(const std::filesystem::path& folder);
  // Releases the lock and removes the lock file, unless its name now stands
  // for another file.
  ~RunLock();
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

 private:
  void refuse_foreign_file();
  bool names_locked_file() const;  // the lock file's name still stands for the file locked

  std::string path_;
  int fd_ = -1;
};

// The lock file's content for a holder: "host NAME\npid N\nstarted TIME\n".
std::string lock_file_content(const std::string& host, long long pid, const std::string& started);

// The message of a refused run, from what the lock file holds.
std::string folder_in_use_message(const std::string& lock_file_content);

}  // namespace labrivo
