// Named loggers, and the one record a build without image output leaves.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "writer/imaging_status.hpp"
#include "writer/logging.hpp"
#include "writer/svg_writer.hpp"
#include "zebrant/build_config.hpp"

namespace zebrant {
namespace {

// Holds strings of its own, so an entry outlives the record that is passed to the sink.
struct Captured {
  std::string logger;
  LogLevel level;
  std::string message;
};

std::vector<Captured>& zebrant_records() {
  // Built at the first call, so the list is ready even when the sink runs during static
  // initialisation, whatever order the source files are initialised in.
  static std::vector<Captured> records;
  return records;
}

// Installed before main, before any writer exists, so that the record that
// the library's first use leaves is seen whichever test runs first.
const bool kCapturingZebrant = [] {
  get_logger("Zebrant").set_sink([](const LogRecord& record) {
    zebrant_records().push_back({std::string(record.logger), record.level, std::string(record.message)});
  });
  return true;
}();

// Loggers are compared by address: the same name gives the same object, and names differing only
// in case are different loggers.
TEST(Logging, ALoggerIsFoundByNameAndSendsRecordsToItsSink) {
  Logger& logger = get_logger("logging-test");
  EXPECT_EQ(&logger, &get_logger("logging-test"));
  EXPECT_NE(&logger, &get_logger("Logging-test"));
  EXPECT_EQ(logger.name(), "logging-test");
  std::vector<std::string> seen;
  logger.set_sink([&](const LogRecord& record) {
    seen.push_back(std::string(record.logger) + " " + std::string(to_string(record.level)) + " " +
                   std::string(record.message));
  });
  logger.info("one");
  logger.warning("two");
  EXPECT_EQ(seen, (std::vector<std::string>{"logging-test INFO one", "logging-test WARNING two"}));
}

TEST(Logging, TheDefaultSinkShowsWarningsOnTheErrorStreamOnly) {
  Logger& logger = get_logger("logging-default-test");
  logger.set_sink([](const LogRecord&) {});
  // A null sink brings the default one back, after the line above has replaced it with one that
  // drops everything.
  logger.set_sink(nullptr);
  std::ostringstream captured;
  std::streambuf* previous = std::clog.rdbuf(captured.rdbuf());
  logger.info("quiet");
  logger.log(LogLevel::error, "loud");
  // The old buffer goes back before anything is checked, because std::clog must not keep pointing
  // to the local stream once the test ends.
  std::clog.rdbuf(previous);
  EXPECT_EQ(captured.str(), "logging-default-test: ERROR: loud\n");
}

TEST(ImagingStatus, AMissingImagingFacilityIsLoggedOnceOnTheZebrantLogger) {
  ASSERT_TRUE(kCapturingZebrant);
  // Two writers and two queries give the record several chances to appear, but it may be left only
  // once in the whole process.
  SVGWriter first, second;
  EXPECT_EQ(raster_output_available(), build_config::has_imaging);
  raster_output_available();
  if (build_config::has_imaging) {
    EXPECT_TRUE(zebrant_records().empty());
    return;
  }
  // Fatal unless there is exactly one record, since the checks below read the first entry.
  ASSERT_EQ(zebrant_records().size(), 1u);
  EXPECT_EQ(zebrant_records()[0].logger, "Zebrant");
  EXPECT_EQ(zebrant_records()[0].level, LogLevel::info);
  EXPECT_EQ(
      zebrant_records()[0].message,
      "Imaging libraries (FreeType, libpng, libjpeg, libtiff, giflib) not found. Image output disabled");
}

}  // namespace
}  // namespace zebrant
