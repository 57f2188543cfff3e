// The window is a program of its own, started in place of labrivo: a batch run
// links and loads none of the toolkit's libraries, the window's program is
// found beside labrivo, and a missing one is named.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "app/window_program.hpp"
#include "support/tools.hpp"

extern char** environ;

namespace labrivo {
namespace {

namespace fs = std::filesystem;
using zebrant::testing::run_command;
using zebrant::testing::TempDir;

TEST(WindowProgram, ABatchRunLoadsNoToolkitLibrary) {
  const auto linked = run_command({"ldd", LABRIVO_PATH});
  ASSERT_EQ(linked.exit_code, 0) << linked.err;
  EXPECT_EQ(linked.out.find("libQt"), std::string::npos) << linked.out;
  const auto window =
      run_command({"ldd", (fs::path(LABRIVO_PATH).parent_path() / kWindowProgramName).string()});
  EXPECT_NE(window.out.find("libQt6Widgets"), std::string::npos) << window.out;
}

// labrivo started without a batch mode becomes the window's program, with the
// same arguments; the test ends it once it is there.
TEST(WindowProgram, TheWindowStartsInPlaceOfLabrivo) {
  TempDir folder;
  const std::string program = LABRIVO_PATH;
  std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>("--no-verify"), nullptr};
  std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "HOME=" + folder.path().string()};
  std::vector<char*> environment_pointers;
  for (std::string& entry : environment) environment_pointers.push_back(entry.data());
  environment_pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  ASSERT_EQ(
      posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environment_pointers.data()),
      0);
  posix_spawn_file_actions_destroy(&actions);
  const fs::path expected = fs::path(program).parent_path() / kWindowProgramName;
  const fs::path proc = "/proc/" + std::to_string(child);
  bool became_window = false;
  for (int tries = 0; tries < 200 && !became_window; ++tries) {
    std::error_code error;
    became_window = fs::read_symlink(proc / "exe", error) == expected;
    if (!became_window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string command_line = zebrant::testing::read_file((proc / "cmdline").string());
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(became_window) << "the process did not become " << expected;
  EXPECT_EQ(command_line, program + '\0' + "--no-verify" + '\0');
}

TEST(WindowProgram, AMissingWindowProgramIsNamed) {
  TempDir folder;
  fs::copy_file(LABRIVO_PATH, folder.path() / "labrivo");
  const auto result = run_command({"env", "QT_QPA_PLATFORM=offscreen", folder.file("labrivo")});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err,
            "labrivo: the window's program labrivo-window was not found beside labrivo or in its libexec "
            "folder; 'labrivo --pages N' makes pages without it.\n");
}

// Beside the program in a build tree, in the libexec folder of an installed
// one; the first wins.
TEST(WindowProgram, IsFoundBesideTheProgramOrInItsLibexecFolder) {
  TempDir tree;
  const fs::path bin = tree.path() / "bin";
  const fs::path libexec = (bin / kWindowFolderFromProgramFolder).lexically_normal();
  ASSERT_EQ(libexec.string().rfind(tree.path().string(), 0), 0U) << libexec;  // inside the tree
  fs::create_directories(bin);
  fs::create_directories(libexec);
  const fs::path program = bin / "labrivo";
  EXPECT_EQ(window_program(program), std::nullopt);
  zebrant::testing::write_file((libexec / kWindowProgramName).string(), "");
  EXPECT_EQ(window_program(program), libexec / kWindowProgramName);
  zebrant::testing::write_file((bin / kWindowProgramName).string(), "");
  EXPECT_EQ(window_program(program), bin / kWindowProgramName);
  fs::remove(bin / kWindowProgramName);
  fs::remove(libexec / kWindowProgramName);
  fs::create_directories(libexec / kWindowProgramName);  // a folder of that name is not the program
  EXPECT_EQ(window_program(program), std::nullopt);
}

}  // namespace
}  // namespace labrivo
