// The run lock: one holder per folder, a message that names the holder, and
// lock files that no process holds any more block nobody.
#include "app/run_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>

#include "support/expect_error.hpp"
#include "support/tools.hpp"

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using zebrant::testing::expect_error;
using zebrant::testing::read_file;
using zebrant::testing::TempDir;
using zebrant::testing::write_file;

// The lock belongs to the open lock file, not to the process: a second run in
// the same process is refused as one from another process would be.
TEST(RunLock, ASecondHolderIsRefusedWithTheFirstOnesNameUntilItIsReleased) {
  TempDir folder;
  std::optional<RunLock> first(std::in_place, folder.path());
  const std::string content = read_file(folder.file("labrivo.lock"));
  const std::regex holder("host [^\n]+\npid " + std::to_string(::getpid()) +
                          "\nstarted \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n");
  EXPECT_TRUE(std::regex_match(content, holder)) << content;
  try {
    RunLock second(folder.path());
    ADD_FAILURE() << "a second lock was granted";
  } catch (const FolderInUse& refused) {
    EXPECT_EQ(refused.what(), folder_in_use_message(content));
    EXPECT_NE(std::string(refused.what()).find(", process " + std::to_string(::getpid()) + ", started "),
              std::string::npos);
  }
  EXPECT_EQ(read_file(folder.file("labrivo.lock")), content);
  first.reset();
  EXPECT_FALSE(fs::exists(folder.file("labrivo.lock")));
  RunLock again(folder.path());
  EXPECT_TRUE(fs::exists(folder.file("labrivo.lock")));
}

TEST(RunLock, ALockFileLeftByARunThatDiedBlocksNobody) {
  TempDir folder;
  write_file(folder.file("labrivo.lock"), lock_file_content("old-pc", 999999, "2026-01-01T00:00:00Z"));
  RunLock lock(folder.path());
  EXPECT_EQ(read_file(folder.file("labrivo.lock")).find("old-pc"), std::string::npos);
}

TEST(RunLock, TheMessageNamesWhatTheLockFileSays) {
  EXPECT_EQ(
      folder_in_use_message(lock_file_content("herb-pc", 4242, "2026-12-14T09:05:00Z")),
      "This folder is in use by another run (host herb-pc, process 4242, started 2026-12-14T09:05:00Z). "
      "Try again when that run has finished; nothing was made.");
  // The holder has not written its name yet.
  EXPECT_EQ(folder_in_use_message(""),
            "This folder is in use by another run. Try again when that run has finished; nothing was made.");
}

TEST(RunLock, ALockFileThatCannotBeOpenedRefusesTheRun) {
  TempDir folder;
  fs::create_directories(folder.path() / "labrivo.lock" / "in the way");
  expect_error<RunRefused>([&] { RunLock lock(folder.path()); },
                           "Cannot open the lock file '" + folder.file("labrivo.lock") +
                               "': Is a directory. Runs in this folder need it; nothing was made.");
  EXPECT_THROW(RunLock(folder.path() / "missing"), RunRefused);
}

// A lock file in the folder that leads elsewhere is refused, and nothing
// outside the folder is created, written or removed.
TEST(RunLock, ALockFileThatLeadsOutOfTheFolderIsRefused) {
  const std::string kLinked =
      "The lock file '%' is a symbolic link, which runs do not follow. Remove it and try "
      "again; nothing was made.";
  const std::string kForeign =
      "The lock file '%' is not a plain file of this folder alone (it has another name, "
      "or is no regular file). Remove it and try again; nothing was made.";
  const struct {
    const char* name;
    std::function<void(const fs::path& lock, const fs::path& outside)> place;
    const std::string& message;
  } cases[] = {
      {"a link to a file", [](const auto& lock, const auto& outside) { fs::create_symlink(outside, lock); },
       kLinked},
      {"a dangling link",
       [](const auto& lock, const auto& outside) { fs::create_symlink(outside.string() + ".new", lock); },
       kLinked},
      {"a hard link", [](const auto& lock, const auto& outside) { fs::create_hard_link(outside, lock); },
       kForeign},
      {"a pipe", [](const auto& lock, const auto&) { ::mkfifo(lock.c_str(), 0666); }, kForeign},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder, elsewhere;
    const fs::path lock = folder.path() / "labrivo.lock", outside = elsewhere.path() / "precious.txt";
    write_file(outside.string(), "precious");
    c.place(lock, outside);
    std::string message = c.message;
    message.replace(message.find('%'), 1, lock.string());
    expect_error<RunRefused>([&] { RunLock taken(folder.path()); }, message);
    EXPECT_EQ(read_file(outside.string()), "precious");
    EXPECT_EQ(zebrant::testing::file_names_in(elsewhere.path()), std::set<std::string>{"precious.txt"});
    EXPECT_TRUE(fs::exists(fs::symlink_status(lock)));  // refused, not removed
  }
}

// A name put in the lock file's place during the run is left alone at its end.
TEST(RunLock, ReleasingRemovesOnlyTheFolderOwnLockFile) {
  TempDir folder, elsewhere;
  const fs::path lock = folder.path() / "labrivo.lock", outside = elsewhere.path() / "precious.txt";
  write_file(outside.string(), "precious");
  {
    const RunLock held(folder.path());
    fs::remove(lock);
    fs::create_symlink(outside, lock);
  }
  EXPECT_TRUE(fs::is_symlink(lock));
  EXPECT_EQ(read_file(outside.string()), "precious");
  fs::remove(lock);
  { const RunLock held(folder.path()); }
  EXPECT_FALSE(fs::exists(fs::symlink_status(lock)));
}

}  // namespace
}  // namespace labrivo
