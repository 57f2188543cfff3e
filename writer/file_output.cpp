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

// Where a file goes: the folder it is made in, as a descriptor to name things
// relative to (or the current folder) and the name to open it by, and the
// file's name relative to that descriptor. The whole path names it in messages.
struct Place {
  int folder_fd = AT_FDCWD;
  std::string folder;
  std::string name;
};

Place place_of(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return Place{AT_FDCWD, folder.empty() ? "." : folder, path};
}

// Linux can make a file without a name in a folder and name it once it is
// complete: one change to the folder instead of two (create and rename), which
// is what thousands of files in one folder wait on. A file already there is
// replaced by naming the new one aside and renaming it over. Where the system
// cannot make or name such a file, nothing is made and the answer is false:
// the caller goes the named way, which also says why a folder is unusable.
// Failures after that point throw.
bool write_unnamed_then_link(const Place& place, const std::string& path, std::string_view bytes, bool sync) {
#ifdef O_TMPFILE
  const int fd = ::openat(place.folder_fd, place.folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The unnamed file goes with its last descriptor: nothing to clean up.
  const auto abandon = [&](int error) {
    ::close(fd);
    fail(path, error);
  };
  if (!write_all(fd, bytes)) abandon(errno);
  if (sync && ::fsync(fd) != 0) abandon(errno);
  // Naming the descriptor's file directly is refused to processes without a
  // privilege by older kernels (a process refused once never asks again); its
  // /proc name always works, but looking that up costs more than the rest of
  // naming the file.
  static std::atomic<bool> may_name_descriptors{true};
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const auto link_as = [&](const std::string& name) {
    if (may_name_descriptors.load(std::memory_order_relaxed)) {
      if (::linkat(fd, "", place.folder_fd, name.c_str(), AT_EMPTY_PATH) == 0) return true;
      if (errno != ENOENT && errno != EPERM) return false;
    }
    if (::linkat(AT_FDCWD, self.c_str(), place.folder_fd, name.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
    // The /proc name worked: the privilege was missing, not the folder.
    may_name_descriptors.store(false, std::memory_order_relaxed);
    return true;
  };
  std::string named = place.name;
  bool linked = link_as(named);
  if (!linked && errno == EEXIST) {
    for (int attempt = 0; attempt < 100 && !linked; ++attempt) {
      named = temporary_name(place.name);
      linked = link_as(named);
      if (!linked && errno != EEXIST) break;
    }
  }
  if (!linked) {
    ::close(fd);
    return false;  // no /proc, or a file system that cannot: the named way
  }
  const auto remove_and_fail = [&](int error) {
    ::unlinkat(place.folder_fd, named.c_str(), 0);
    fail(path, error);
  };
  if (::close(fd) != 0) remove_and_fail(errno);
  if (named != place.name &&
      ::renameat(place.folder_fd, named.c_str(), place.folder_fd, place.name.c_str()) != 0)
    remove_and_fail(errno);
  return true;
#else
  (void)place;
  (void)path;
  (void)bytes;
  (void)sync;
  return false;
#endif
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes, bool sync) {
  if (path.empty()) throw FileWriteError("Cannot write file '': the file name is empty");
  if (!write_unnamed_then_link(place_of(path), path, bytes, sync)) write_through_temporary(path, bytes, sync);
}

AtomicFileWriter::~AtomicFileWriter() { close_folder(); }

void AtomicFileWriter::close_folder() {
  if (folder_fd_ >= 0) ::close(folder_fd_);
  folder_fd_ = -1;
  folder_.clear();
}

void AtomicFileWriter::write(const std::string& path, std::string_view bytes, bool sync) {
  if (path.empty()) throw FileWriteError("Cannot write file '': the file name is empty");
  const std::filesystem::path whole(path);
  const std::string folder = whole.parent_path().string();
  const std::string name = whole.filename().string();
  if (folder_fd_ < 0 || folder != folder_) {
    close_folder();
    folder_fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ >= 0) folder_ = folder;
  }
  // A folder that cannot be opened, or a path that ends in no file name, is
  // left to the one-file way, which says what is wrong.
  if (folder_fd_ < 0 || name.empty() || name == "." || name == ".." ||
      !write_unnamed_then_link(Place{folder_fd_, ".", name}, path, bytes, sync)) {
    write_file_atomically(path, bytes, sync);
  }
}

}  // namespace zebrant
