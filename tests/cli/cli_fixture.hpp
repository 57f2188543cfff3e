// Runs the built `zebrant` as a subprocess inside a fresh working folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/tools.hpp"
#include "symbology/registry.hpp"

namespace zebrant::testing {

inline CommandResult run_zebrant(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ZEBRANT_CLI_PATH);
  return run_command(arguments);
}

// The absolute name of `name` in the working folder, as the program sees it.
inline std::string here(const std::string& name) { return (std::filesystem::current_path() / name).string(); }

// Names of the entries in the working folder, sorted.
inline std::vector<std::string> files() {
  const std::set<std::string> names = file_names_in(std::filesystem::current_path());
  return {names.begin(), names.end()};
}

// Each test runs in a fresh working folder, removed afterwards.
class CommandLineTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedWorkingDirectory cwd_{dir_.path()};
};

// For tests of the raster types: skipped in builds without raster output.
class RasterCommandLineTest : public CommandLineTest {
 protected:
  void SetUp() override {
    if (!raster_output_available()) GTEST_SKIP() << "this build has no raster output";
  }
};

}  // namespace zebrant::testing
