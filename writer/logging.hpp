// Named loggers with a settable sink. The library logs very little (only the
// note that image output is missing from a build, see imaging_status.hpp);
// a program decides where those records go.
//
// Loggers are created on first request and live until the program ends. Like
// the rest of the library they take no locks: set sinks at start-up, before
// other threads use the library.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zebrant {

enum class LogLevel { debug, info, warning, error };

// "DEBUG", "INFO", "WARNING" or "ERROR".
std::string_view to_string(LogLevel level);

struct LogRecord {
  std::string_view logger;
  LogLevel level;
  std::string_view message;
};

using LogSink = std::function<void(const LogRecord&)>;

class Logger {
 public:
  explicit Logger(std::string name) : name_(std::move(name)) {}
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  const std::string& name() const { return name_; }

  // Sends every later record to `sink`. An empty sink restores the default,
  // which writes warnings and errors to the standard error stream as
  // "<logger>: <LEVEL>: <message>" and drops debug and informational records.
  void set_sink(LogSink sink) { sink_ = std::move(sink); }

  void log(LogLevel level, std::string_view message) const;
  void info(std::string_view message) const { log(LogLevel::info, message); }
  void warning(std::string_view message) const { log(LogLevel::warning, message); }

 private:
  std::string name_;
  LogSink sink_;
};

// The logger of that name; the same object for every call with the same name.
Logger& get_logger(std::string_view name);

}  // namespace zebrant
