// `zebrant batch`: many files from one input, checked by readers we did not
// write, and its faults: a failing line among good ones, an output folder that
// cannot be written, names that two lines would share.
#include <sstream>

#include "cli_fixture.hpp"

namespace zebrant::testing {
namespace {

// What ZXingReader reads in each image, one entry a file ("" when nothing).
std::vector<std::string> zxing_decode_each(const std::vector<std::string>& paths) {
  // One run reads all the images, so the results come in the order of the paths and callers match
  // them by index.
  std::vector<std::string> arguments = {"ZXingReader", "-1"};
  arguments.insert(arguments.end(), paths.begin(), paths.end());
  const CommandResult result = run_command(arguments);
  std::vector<std::string> texts;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    // The text lies between the first and the last quotation mark, so a mark inside the code is
    // kept. In the line x "AB" they stand at 2 and 5, which leaves 5 - 2 - 1 = 2 characters.
    const std::size_t open = line.find('"');
    texts.push_back(open == std::string::npos ? "" : line.substr(open + 1, line.rfind('"') - open - 1));
  }
  return texts;
}

// The last line gets its line end too: {"A", "B"} gives "A\nB\n".
std::string input_of(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

TEST_F(RasterCommandLineTest, EveryLineBecomesAPngThatTwoDecodersRead) {
  // Blank lines and CR LF line ends, as files from other systems have them;
  // 12 lines, so line numbers take two digits.
  std::vector<std::string> codes;
  for (int i = 1; i <= 10; ++i) codes.push_back("Herb-" + std::to_string(i * 7919));
  std::vector<std::string> lines = codes;
  lines.insert(lines.begin() + 3, "");
  lines.insert(lines.begin() + 7, "  ");
  write_file(here("codes.txt"), input_of(lines, "\r\n"));
  const CommandResult result =
      run_zebrant({"batch", "codes.txt", "out-{line}-{code}", "-b", "code128", "-t", "png"});
  ASSERT_EQ(result.exit_code, 0) << result.err;
  // Blank lines count neither as saved nor as failed.
  EXPECT_EQ(result.out, "10 files saved, 0 lines failed.\n");
  EXPECT_EQ(result.err, "");
  std::vector<std::string> paths;
  // k walks the codes and line the input's lines: at a blank line the continue advances line
  // alone.
  for (std::size_t k = 0, line = 1; k < codes.size(); ++line) {
    if (line == 4 || line == 8) continue;  // the blank lines
    // The line number is padded with zeros to the width of the highest one, here 12, so the first
    // file is out-01-Herb-7919.png.
    const std::string number = (line < 10 ? "0" : "") + std::to_string(line);
    paths.push_back(here("out-" + number + "-" + codes[k++] + ".png"));
  }
  const auto zbar = zbar_decode_each(paths);
  const auto zxing = zxing_decode_each(paths);
  ASSERT_EQ(zbar.size(), codes.size());
  ASSERT_EQ(zxing.size(), codes.size());
  for (std::size_t k = 0; k < codes.size(); ++k) {
    EXPECT_EQ(zbar[k], std::vector<std::string>{codes[k]}) << paths[k];
    EXPECT_EQ(zxing[k], codes[k]) << paths[k];
  }
  // The one file more is codes.txt: the blank lines left none.
  EXPECT_EQ(files().size(), codes.size() + 1);
}

// Neither a barcode nor a type is given, so this also pins the defaults, Code 39 and SVG. The
// third line fails in both runs, and the exit code is 1 although the other two files are made.
TEST_F(CommandLineTest, StandardInputGivesSvgAndCompressedSvg) {
  const std::string input = input_of({"ABC-1", "abc/2", "ÄBC 3"});
  const CommandResult svg = run_command({ZEBRANT_CLI_PATH, "batch", "-", "{code}"}, input);
  ASSERT_EQ(svg.exit_code, 1) << svg.err;  // Ä is no Code 39 character
  EXPECT_EQ(svg.err.substr(0, 8), "line 3: ");
  // Code 39 adds its check character, which zbar passes on.
  const std::string first = get("code39", "ABC-1")->get_fullcode();
  const std::string second = get("code39", "abc/2")->get_fullcode();
  // Makes sure the expected text still starts with the code itself before it is compared with what
  // zbar reads.
  ASSERT_EQ(first.substr(0, 5), "ABC-1");
  EXPECT_EQ(zbar_symbols_in_svg(read_file(here("ABC-1.svg"))),
            (std::vector<DecodedSymbol>{{"CODE-39", first}}));
  // The slash becomes an underscore in the file's name only; the symbol is still compared with the
  // full code of abc/2.
  EXPECT_EQ(zbar_symbols_in_svg(read_file(here("abc_2.svg"))),
            (std::vector<DecodedSymbol>{{"CODE-39", second}}));
  const CommandResult svgz = run_command({ZEBRANT_CLI_PATH, "batch", "-", "z{line}", "-c"}, input);
  EXPECT_EQ(svgz.exit_code, 1);
  // The file is unpacked by gzip itself, and the drawing in it must read the same as the
  // uncompressed one.
  const CommandResult unzipped = run_command({"gzip", "-dc", here("z1.svgz")});
  ASSERT_EQ(unzipped.exit_code, 0) << unzipped.err;
  EXPECT_EQ(zbar_symbols_in_svg(unzipped.out), (std::vector<DecodedSymbol>{{"CODE-39", first}}));
}

TEST_F(CommandLineTest, TheTextOptionsApplyToEveryLine) {
  const std::string input = input_of({"ABC-1", "ABC-2"});
  const CommandResult bare = run_command({ZEBRANT_CLI_PATH, "batch", "-", "bare{line}", "--no-text"}, input);
  ASSERT_EQ(bare.exit_code, 0) << bare.err;
  const CommandResult data =
      run_command({ZEBRANT_CLI_PATH, "batch", "-", "data{line}", "-b", "datamatrix", "--show-data"}, input);
  ASSERT_EQ(data.exit_code, 0) << data.err;
  // Both lines are looked at, since an option that reached only the first would pass otherwise.
  for (const char* line : {"1", "2"}) {
    EXPECT_EQ(printed_text(read_file(here(std::string("bare") + line + ".svg"))), "");
    EXPECT_EQ(printed_text(read_file(here(std::string("data") + line + ".svg"))), std::string("ABC-") + line);
  }
  // The two options contradict each other. That is a usage error with exit code 2, unlike the 1 of
  // a failed line.
  const CommandResult both =
      run_command({ZEBRANT_CLI_PATH, "batch", "-", "x{line}", "--no-text", "--show-data"}, input);
  EXPECT_EQ(both.exit_code, 2);
  EXPECT_NE(both.err.find("excludes"), std::string::npos) << both.err;
}

TEST_F(CommandLineTest, AFailingLineIsReportedAndTheOthersAreMade) {
  write_file(here("codes.txt"), input_of({"590123412345", "59012341234", "4006381333931", "12x"}));
  const CommandResult result = run_zebrant({"batch", "codes.txt", "{line}", "-b", "ean13", "--jobs", "2"});
  EXPECT_EQ(result.exit_code, 1);
  // Once a line fails, the summary goes to the error stream and standard output stays empty.
  EXPECT_EQ(result.out, "");
  // Each refused line with the library's own message, then the summary.
  std::string line2, line4;
  // The expected message comes from the library in this process. If get did not throw, the text
  // would stay empty, which the assertions below catch.
  try {
    get("ean13", "59012341234");
  } catch (const BarcodeError& error) {
    line2 = error.what();
  }
  try {
    get("ean13", "12x");
  } catch (const BarcodeError& error) {
    line4 = error.what();
  }
  ASSERT_FALSE(line2.empty());
  ASSERT_FALSE(line4.empty());
  // Each report is searched for on its own, as with two jobs this test does not fix their order;
  // only the summary has to come last.
  EXPECT_NE(result.err.find("line 2: " + line2 + "\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("line 4: " + line4 + "\n"), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with("2 files saved, 2 lines failed.\n")) << result.err;
  EXPECT_EQ(files(), (std::vector<std::string>{"1.svg", "3.svg", "codes.txt"}));
}

// A line of 200 MB without a line end, in a process allowed 100 MB of address
// space: from standard input and from a file (sparse: 200 MB of zeros that take
// no disk), the line is reported by its number and the lines around it made.
TEST_F(CommandLineTest, ALineLongerThanAnySymbolIsReportedInFlatMemory) {
#ifdef __SANITIZE_ADDRESS__
  // AddressSanitizer reserves terabytes of shadow address space at start, so a
  // sanitized program cannot run under an address-space limit: there the lines
  // are checked without it, and the limit holds in the plain build.
  const std::string kLimit;
#else
  // The shell counts this limit in units of 1024 bytes, so it allows about 102 MB: a program that
  // held the whole line of 200 MB in memory would fail.
  const std::string kLimit = "ulimit -v 100000; ";
#endif
  const std::string kLine = "longer than 65536 bytes, more than any symbol holds; the line is skipped.\n";
  ASSERT_EQ(run_command({"truncate", "-s", "200000000", "zeros.bin"}).exit_code, 0);
  const struct {
    std::string script;
    std::string err;
    std::vector<std::string> files;
  } cases[] = {
      {kLimit +
           "{ echo A1; head -c 200000000 /dev/zero; echo; echo B2; } | \"$0\" batch - in-{line} --jobs 2",
       "line 2: " + kLine + "2 files saved, 1 line failed.\n",
       {"in-1.svg", "in-3.svg"}},
      {"printf '\\nB2\\n' >>zeros.bin; " + kLimit + "exec \"$0\" batch zeros.bin file-{line} --jobs 2",
       "line 1: " + kLine + "1 file saved, 1 line failed.\n",
       {"file-2.svg", "zeros.bin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The argument after the script becomes its $0, which is how the scripts find the program
    // without its path being quoted into them.
    const CommandResult result = run_command({"sh", "-c", c.script, ZEBRANT_CLI_PATH});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.err, c.err);
    // These names are relative, so the check relies on the working directory being the folder that
    // files() lists.
    for (const std::string& file : c.files) EXPECT_TRUE(std::filesystem::exists(file)) << file;
  }
  // Both cases share the folder: in-1.svg, in-3.svg, file-2.svg and zeros.bin, and nothing for the
  // skipped lines.
  EXPECT_EQ(files().size(), 4u);
}

TEST_F(CommandLineTest, AnOutputFolderThatCannotBeWrittenFailsEveryLine) {
  write_file(here("codes.txt"), input_of({"A1", "A2", "A3"}));
  write_file(here("plain-file"), "");
  struct Case {
    const char* pattern;
    const char* reason;
  };
  // One folder does not exist, the other is a plain file of that name; each gives the system's own
  // reason.
  for (const Case& c :
       {Case{"missing/{line}", "No such file or directory"}, Case{"plain-file/{line}", "Not a directory"}}) {
    SCOPED_TRACE(c.pattern);
    const CommandResult result = run_zebrant({"batch", "codes.txt", c.pattern});
    EXPECT_EQ(result.exit_code, 1);
    for (const char* line : {"1", "2", "3"}) {
      const std::string folder = std::string(c.pattern).substr(0, std::string(c.pattern).find('/'));
      // The pattern is relative, but the message names the full path.
      EXPECT_NE(result.err.find(std::string("line ") + line + ": Cannot write file '" + here(folder) + "/" +
                                line + ".svg': " + c.reason),
                std::string::npos)
          << result.err;
    }
    EXPECT_TRUE(result.err.ends_with("0 files saved, 3 lines failed.\n")) << result.err;
  }
  // The missing folder has not been created, and plain-file is still there.
  EXPECT_EQ(files(), (std::vector<std::string>{"codes.txt", "plain-file"}));
}

TEST_F(CommandLineTest, NamesThatTwoLinesWouldShareAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> codes;
    const char* pattern;
    const char* lines;  // the two lines named in the message
  };
  std::vector<std::string> many;
  for (int i = 0; i < 500; ++i) many.push_back("N" + std::to_string(i));
  many.push_back("N/7");  // the same name as "N_7", far below it: only a full read finds it
  many.push_back("N_7");
  const Case cases[] = {
      {{"A", "B"}, "same", "1 and 2"},
      {{"A/B", "C", "A_B"}, "{code}", "1 and 3"},
      {{"ÄB", "ÖB"}, "x-{code}", "1 and 2"},
      {many, "out-{code}", "501 and 502"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    write_file(here("codes.txt"), input_of(c.codes));
    const CommandResult result = run_zebrant({"batch", "codes.txt", c.pattern});
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_TRUE(result.err.starts_with("Usage: zebrant batch")) << result.err;
    EXPECT_NE(result.err.find(std::string("zebrant: error: Pattern '") + c.pattern + "' gives lines " +
                              c.lines + " the same name; add {line} to tell them apart.\n"),
              std::string::npos)
        << result.err;
    // Not even the lines with a name of their own have been written.
    EXPECT_EQ(files(), std::vector<std::string>{"codes.txt"});
  }
  // With {line} equal codes are fine.
  write_file(here("codes.txt"), input_of({"A", "A"}));
  EXPECT_EQ(run_zebrant({"batch", "codes.txt", "{line}-{code}"}).exit_code, 0);
  EXPECT_EQ(files(), (std::vector<std::string>{"1-A.svg", "2-A.svg", "codes.txt"}));
}

TEST_F(CommandLineTest, UsageAndInputErrorsWriteNothing) {
  // The one code is good, so each failure below comes from the arguments.
  write_file(here("codes.txt"), input_of({"A1"}));
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // Wrong arguments give exit code 2, an input file that cannot be opened gives 1.
  const Case cases[] = {
      {{"batch", "codes.txt", "{line}", "-t", "jpg"},
       2,
       "zebrant: error: Unknown type JPG. Try list action for available types.\n"},
      {{"batch", "codes.txt", "{line}", "-b", "aztec"},
       2,
       "zebrant: error: Unknown barcode aztec. Try list action for available barcodes.\n"},
      {{"batch", "codes.txt", "{line}", "--jobs", "0"}, 2, "--jobs: Value 0 not in range 1 to 1024"},
      {{"batch", "codes.txt", "out/"}, 2, "zebrant: error: Output 'out/' names no file"},
      {{"batch", "codes.txt"}, 2, "pattern is required"},
      {{"batch", "absent.txt", "{line}"}, 1, "Cannot read 'absent.txt': No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const CommandResult result = run_zebrant(c.arguments);
    EXPECT_EQ(result.exit_code, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(files(), std::vector<std::string>{"codes.txt"});
  }
}

// The files are compared byte for byte, so neither the number of jobs nor the order in which lines
// finish may affect a picture or the line number in its name.
TEST_F(RasterCommandLineTest, OneJobAndTwoJobsWriteTheSameFiles) {
  std::vector<std::string> codes;
  for (int i = 0; i < 40; ++i) codes.push_back("HERB" + std::to_string(100000 + i * 37));
  write_file(here("codes.txt"), input_of(codes));
  // The prefixes keep the two runs apart in one folder, so the second cannot overwrite what the
  // first wrote.
  ASSERT_EQ(run_zebrant({"batch", "codes.txt", "one-{line}", "-t", "png", "--jobs", "1"}).exit_code, 0);
  ASSERT_EQ(run_zebrant({"batch", "codes.txt", "two-{line}", "-t", "png", "--jobs", "2"}).exit_code, 0);
  for (int line = 1; line <= 40; ++line) {
    const std::string number = (line < 10 ? "0" : "") + std::to_string(line);
    EXPECT_EQ(read_file(here("one-" + number + ".png")), read_file(here("two-" + number + ".png"))) << line;
  }
}

}  // namespace
}  // namespace zebrant::testing
