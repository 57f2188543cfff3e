#include "writer/file_output.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2 and its flags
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

// Where a file goes: the folder it is made in, as a descriptor to name things
// relative to (or the current folder) and the name to open it by, and the
// file's name relative to that descriptor. The whole path names it in messages.
struct Place {
  int folder_fd = AT_FDCWD;
  std::string folder;
  std::string name;
};

// A name beside `name` for a file on its way there, new at every call.
std::string temporary_name(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return name + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Creates a new file beside the place's name for writing and returns its
// descriptor and name. Opened with mode 0666 like any new file, so the umask
// applies as usual.
int create_temporary(const Place& place, std::string& temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = temporary_name(place.name);
    const int fd = ::openat(place.folder_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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

// Gives the complete file `temp` the place's name in one step; 0, or the
// system's error with `temp` still there. A free name is taken without
// replacing anything. A file already there is swapped with `temp` and then
// removed: renaming over it costs ext4 a write of the new file's data at once
// (its guard for programs that rename without syncing), which made writing a
// batch into a full folder half again as slow as into an empty one.
// `replacing` says which way the last file went, which the next one tries
// first: a batch into a full folder replaces every file, one into an empty
// folder none. File systems without these kinds of renaming rename plainly.
int put_in_place(const Place& place, const std::string& temp, bool& replacing) {
  const int folder = place.folder_fd;
  const char* name = place.name.c_str();
  for (int tries = 0; tries < 2; ++tries, replacing = !replacing) {
    if (!replacing) {
      if (::renameat2(folder, temp.c_str(), folder, name, RENAME_NOREPLACE) == 0) return 0;
      if (errno != EEXIST) break;
      continue;
    }
    if (::renameat2(folder, temp.c_str(), folder, name, RENAME_EXCHANGE) == 0) {
      if (::unlinkat(folder, temp.c_str(), 0) == 0) return 0;  // the old file, now under the temporary name
      // A folder was in the way: it gets its name back.
      const int error = errno;
      ::renameat2(folder, temp.c_str(), folder, name, RENAME_EXCHANGE);
      return error;
    }
    if (errno != ENOENT) break;  // ENOENT: the name was free after all
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::renameat(folder, temp.c_str(), folder, name) == 0 ? 0 : errno;
}

// Makes the folder's new entry durable, as a synced file's data is.
void sync_folder(const Place& place, const std::string& path) {
  const int fd = ::openat(place.folder_fd, place.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // a folder that may be written but not read: its files are synced all the same
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!synced) fail(path, error);
}

// Removes the temporary file `temp` of a write that failed, and says why.
[[noreturn]] void remove_and_fail(const Place& place, const std::string& temp, const std::string& path,
                                  int error) {
  ::unlinkat(place.folder_fd, temp.c_str(), 0);
  fail(path, error);
}

// A temporary file beside the name, written whole (and synced when asked),
// then given the name.
void write_through_temporary(const Place& place, const std::string& path, std::string_view bytes, bool sync,
                             bool& replacing) {
  std::string temp;
  const int fd = create_temporary(place, temp);
  if (fd < 0) fail(path, errno);
  if (!write_all(fd, bytes) || (sync && ::fsync(fd) != 0)) {
    const int error = errno;
    ::close(fd);
    remove_and_fail(place, temp, path, error);
  }
  if (::close(fd) != 0) remove_and_fail(place, temp, path, errno);
  if (const int error = put_in_place(place, temp, replacing)) remove_and_fail(place, temp, path, error);
  if (sync) sync_folder(place, path);
}

// Linux can make a file without a name in a folder and name it once it is
// complete: one change to the folder where a named temporary file takes two
// (its creation and its renaming), which on ext4 costs a batch of new files
// about two fifths more of the system's time. A file already there is
// replaced through a temporary name, as above. Where the system cannot make
// or name such a file, nothing is made and the answer is false: the caller
// goes the named way, which also says why a folder is unusable. Older kernels
// let only privileged processes name a descriptor's file: a process refused
// once goes the named way from then on.
bool write_unnamed(const Place& place, const std::string& path, std::string_view bytes, bool sync,
                   bool& replacing) {
#ifdef O_TMPFILE
  static std::atomic<bool> may_name_descriptors{true};
  if (!may_name_descriptors.load(std::memory_order_relaxed)) return false;
  const int fd = ::openat(place.folder_fd, place.folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // The unnamed file goes with its last descriptor: nothing to clean up.
  const auto abandon = [&](int error) {
    ::close(fd);
    fail(path, error);
  };
  if (!write_all(fd, bytes) || (sync && ::fsync(fd) != 0)) abandon(errno);
  const auto link_as = [&](const std::string& name) {
    return ::linkat(fd, "", place.folder_fd, name.c_str(), AT_EMPTY_PATH) == 0;
  };
  // Refused: the named way, which says what is wrong, if anything.
  const auto refused = [&] {
    if (errno == ENOENT || errno == EPERM) may_name_descriptors.store(false, std::memory_order_relaxed);
    ::close(fd);
    return false;
  };
  const bool named = !replacing && link_as(place.name);
  std::string temp;
  if (!named) {
    if (!replacing && errno != EEXIST) return refused();
    replacing = true;
    for (int attempt = 0;; ++attempt) {
      temp = temporary_name(place.name);
      if (link_as(temp)) break;
      if (errno != EEXIST) return refused();
      if (attempt == 99) abandon(EEXIST);  // names left by earlier processes
    }
  }
  if (::close(fd) != 0) remove_and_fail(place, named ? place.name : temp, path, errno);
  if (!named) {
    if (const int error = put_in_place(place, temp, replacing)) remove_and_fail(place, temp, path, error);
  }
  if (sync) sync_folder(place, path);
  return true;
#else
  (void)place;
  (void)path;
  (void)bytes;
  (void)sync;
  (void)replacing;
  return false;
#endif
}

// The unnamed way where the system allows it, else the named one.
void write_whole(const Place& place, const std::string& path, std::string_view bytes, bool sync,
                 bool& replacing) {
  if (!write_unnamed(place, path, bytes, sync, replacing))
    write_through_temporary(place, path, bytes, sync, replacing);
}

}  // namespace

void write_file_atomically(const std::string& path, std::string_view bytes, bool sync) {
  if (path.empty()) throw FileWriteError("Cannot write file '': the file name is empty");
  const std::string folder = std::filesystem::path(path).parent_path().string();
  bool replacing = false;
  write_whole(Place{AT_FDCWD, folder.empty() ? "." : folder, path}, path, bytes, sync, replacing);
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
  if (folder_fd_ < 0 || name.empty() || name == "." || name == "..") {
    write_file_atomically(path, bytes, sync);
    return;
  }
  try {
    write_whole(Place{folder_fd_, ".", name}, path, bytes, sync, replacing_);
  } catch (const FileWriteError&) {
    // The folder held open may be gone, perhaps made again under its name:
    // the one-file way looks the path up afresh, and says what is wrong.
    close_folder();
    write_file_atomically(path, bytes, sync);
  }
}

}  // namespace zebrant
