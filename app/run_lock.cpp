#include "app/run_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "app/run_identity.hpp"

namespace labrivo {

namespace {

// Open file description locks: like flock they belong to the open file, not to
// the process, so two runs in one process exclude each other too; like POSIX
// record locks they also hold across computers on network folders (NFS).
bool try_lock(int fd) {
  struct flock whole_file {};
  whole_file.l_type = F_WRLCK;
  whole_file.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &whole_file) == 0;
}

std::string read_all(int fd) {
  std::string content;
  char buffer[512];
  off_t offset = 0;
  for (;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return content;
    content.append(buffer, static_cast<std::size_t>(got));
    offset += got;
    if (content.size() > 4096) return content;  // a lock file is a few lines
  }
}

// A holder's field from the lock file ("" when it is missing).
std::string field(const std::string& content, const std::string& name) {
  std::istringstream lines(content);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + " ", 0) == 0) return line.substr(name.size() + 1);
  }
  return "";
}

}  // namespace

std::string lock_file_content(const std::string& host, long long pid, const std::string& started) {
  return "host " + host + "\npid " + std::to_string(pid) + "\nstarted " + started + "\n";
}

std::string folder_in_use_message(const std::string& content) {
  const std::string host = field(content, "host");
  const std::string pid = field(content, "pid");
  const std::string started = field(content, "started");
  std::string who = "another run";
  if (!host.empty() || !pid.empty()) {
    who += " (host " + (host.empty() ? "unknown" : host) + ", process " + (pid.empty() ? "unknown" : pid);
    if (!started.empty()) who += ", started " + started;
    who += ")";
  }
  return "This folder is in use by " + who + ". Try again when that run has finished; nothing was made.";
}

RunLock::RunLock(const std::filesystem::path& folder) : path_((folder / kLockFileName).string()) {
  // The file is removed when the lock is released. A run that opened it just
  // before then locks a file without a name; it notices and opens it again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Never through a link: whatever it points to, outside the folder perhaps,
    // would be created or overwritten with the holder's name.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno == ELOOP) {
      throw RunRefused("The lock file '" + path_ +
                       "' is a symbolic link, which runs do not follow. Remove it and try again; nothing was "
                       "made.");
    }
    if (fd_ < 0) {
      throw RunRefused("Cannot open the lock file '" + path_ + "': " + std::strerror(errno) +
                       ". Runs in this folder need it; nothing was made.");
    }
    refuse_foreign_file();
    if (!try_lock(fd_)) {
      const int error = errno;
      const std::string holder = read_all(fd_);
      ::close(fd_);
      if (error != EAGAIN && error != EACCES) {
        throw RunRefused("Cannot lock the lock file '" + path_ + "': " + std::strerror(error) +
                         ". Runs in this folder need it; nothing was made.");
      }
      throw FolderInUse(folder_in_use_message(holder));
    }
    if (names_locked_file()) break;
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) throw RunRefused("Cannot lock the lock file '" + path_ + "'; nothing was made.");
  // Only the holder writes the file; what a run that died left there is
  // replaced. A failure here only loses the holder's description.
  const std::string content = lock_file_content(host_name(), ::getpid(), utc_timestamp());
  if (::ftruncate(fd_, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, content.data(), content.size(), 0);
  }
}

void RunLock::refuse_foreign_file() {
  // A file with a second name (a hard link) may be anybody's file anywhere on
  // the disk; anything but a plain file is nobody's lock file.
  struct stat opened {};
  if (::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_nlink == 1) return;
  ::close(fd_);
  fd_ = -1;
  throw RunRefused("The lock file '" + path_ +
                   "' is not a plain file of this folder alone (it has another name, or is no regular file). "
                   "Remove it and try again; nothing was made.");
}

bool RunLock::names_locked_file() const {
  struct stat locked {
  }, named{};
  return ::fstat(fd_, &locked) == 0 && ::lstat(path_.c_str(), &named) == 0 && locked.st_dev == named.st_dev &&
         locked.st_ino == named.st_ino;
}

RunLock::~RunLock() {
  // Removed while still locked, so that nobody can take a lock on it meanwhile;
  // and only while the name is still this file: whatever replaced it is not ours.
  if (names_locked_file()) ::unlink(path_.c_str());
  ::close(fd_);
}

}  // namespace labrivo
