#include "writer/file_output.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zebrant {

namespace {

[[noreturn]] void fail(const std::string& path, int error) {
  throw FileWriteError("Cannot write file '" + path + "': " + std::strerror(error));
}

// A name beside `path` for a file on its way there, new at every call.
std::string temporary_name(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Creates a new file beside `path` for writing and returns its descriptor and
// name. Opened with mode 0666 like any new file, so the umask applies as usual.
int create_temporary(const std::string& path, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = temporary_name(path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;  // a name left by an earlier process: try the next
  }
  errno = EEXIST;
  return -1;
}

// Writes all of `bytes` to `fd`; false with errno set when the system refuses.
bool write_all(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// The way that works everywhere: a named temporary file beside `path`, renamed
// over it once complete.
void write_through_temporary(const std::string& path, std::string_view bytes, bool sync) {
  std::string temp;
  const int fd = create_temporary(path, temp);
  if (fd < 0) fail(path, errno);
  auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temp.c_str());
    fail(path, error);
  };
  if (!write_all(fd, bytes)) abandon(errno);
  if (sync && ::fsync(fd) != 0) abandon(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    fail(path, error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    fail(path, error);
  }
}

// Linux can make a file without a name in a folder and name it once it is
// complete: one change to the folder instead of two (create and rename), which
// is what thousands of files in one folder wait on. A file already there is
// replaced by naming the new one aside and renaming it over. Where the system
// cannot make or name such a file, nothing is made and the answer is false:
// the caller goes the named way, which also says why a folder is unusable.
// Failures after that point throw.
bool write_unnamed_then_link(const std::string& path, std::string_view bytes, bool sync) {
#ifdef O_TMPFILE
  const std::string folder = std::filesystem::path(path).parent_path().string();
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The unnamed file goes with its last descriptor: nothing to clean up.
  const auto abandon = [&](int error) {
    ::close(fd);
    fail(path, error);
  };
  if (!write_all(fd, bytes)) abandon(errno);
  if (sync && ::fsync(fd) != 0) abandon(errno);
  // Naming a descriptor's file needs a privilege; its /proc name does not.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const auto link_as = [&](const std::string& name) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  std::string named = path;
  bool linked = link_as(path);
  if (!linked && errno == EEXIST) {
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      named = temporary_name(path);
      linked = link_as(named);
      if (!linked && errno != EEXIST) break;
    }
  }
  if (!linked) {
    ::close(fd);
    return false;  // no /proc, or a file system that cannot: the named way
  }
  const auto remove_and_fail = [&](int error) {
    ::unlink(named.c_str());
    fail(path, error);
  };
  if (::close(fd) != 0) remove_and_fail(errno);
  if (named != path && ::rename(named.c_str(), path.c_str()) != 0) remove_and_fail(errno);
  return true;
#else
  (void)path;
  (void)bytes;
  (void)sync;
  return false;
#endif
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes, bool sync) {
  if (path.empty()) throw FileWriteError("Cannot write file '': the file name is empty");
  if (!write_unnamed_then_link(path, bytes, sync)) write_through_temporary(path, bytes, sync);
}

}  // namespace zebrant
