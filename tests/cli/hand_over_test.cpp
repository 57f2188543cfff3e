// Where the program people run is linked statically, it passes what it lacks
// (PDF and EPS output, --verify, help and lists) to the complete program
// beside it. Run alone, it still makes SVG and raster barcodes, and says what
// is missing for the rest instead of failing some other way.
#include <filesystem>

#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

namespace fs = std::filesystem;

class HandOverTest : public CommandLineTest {
 protected:
  void SetUp() override {
    const fs::path program = ZEBRANT_CLI_PATH;
    if (!fs::exists(program.parent_path() / "zebrant-complete"))
      GTEST_SKIP() << "this build has one zebrant program";
    fs::create_directory("alone");
    fs::copy_file(program, lone_);
    fs::permissions(lone_, fs::perms::owner_all);
  }
  CommandResult run_alone(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), lone_.string());
    return run_command(arguments);
  }
  const fs::path lone_ = fs::current_path() / "alone" / "zebrant";
};

TEST_F(HandOverTest, AloneItMakesWhatItHasAndNamesWhatIsMissing) {
  EXPECT_EQ(run_alone({"create", "12345", "plain"}).exit_code, 0);
  EXPECT_EQ(run_alone({"create", "12345", "raster", "-b", "code128", "-t", "png"}).exit_code, 0);
  const std::vector<std::vector<std::string>> handed_over = {
      {"list"},
      {},
      {"create", "--help"},
      {"create", "12345", "a", "-t", "pdf"},
      {"create", "12345", "a", "-tEPS"},
      {"create", "12345", "a", "--type=pdf"},
      {"create", "12345", "a", "-t", "png", "--verify"},
      {"batch", "codes.txt", "{line}", "-t", "pdf"},
      {"create", "12345", "a", "--no-such-option"},
  };
  for (const auto& arguments : handed_over) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    const CommandResult result = run_alone(arguments);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("needs the complete zebrant program"), std::string::npos) << result.err;
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"alone", "plain.svg", "raster.png"}));
}

TEST_F(HandOverTest, BesideTheCompleteProgramEverythingWorks) {
  const CommandResult pdf = run_zebrant({"create", "12345", "a", "-tPDF"});
  EXPECT_EQ(pdf.exit_code, 0) << pdf.err;
  EXPECT_EQ(pdf.out, "New barcode saved as " + here("a.pdf") + ".\n");
  const CommandResult list = run_zebrant({"list"});
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_NE(list.out.find("PDF"), std::string::npos) << list.out;
  // Usage errors come from the complete program, under the name it was called by.
  const CommandResult wrong = run_zebrant({"create", "12345", "a", "--no-such-option"});
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_TRUE(wrong.err.find("zebrant: error:") != std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace zebrant::testing
