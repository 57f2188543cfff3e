/*
 * Routes records to a logger's sink, or filters them by level when it has none, and keeps the
 * loggers in one registry shared by the whole program.
 */
#include "writer/logging.hpp"

#include <iostream>
#include <map>
#include <memory>

namespace zebrant {

std::string_view to_string(LogLevel level) {
  switch (level) {
    case LogLevel::debug:
      return "DEBUG";
    case LogLevel::info:
      return "INFO";
    case LogLevel::warning:
      return "WARNING";
    case LogLevel::error:
      return "ERROR";
  }
  return "UNKNOWN";
}

void Logger::log(LogLevel level, std::string_view message) const {
  // Views the name and message without copying, so a sink must copy what it keeps.
  const LogRecord record{name_, level, message};
  if (sink_) {
    sink_(record);
  } else if (level >= LogLevel::warning) {
    std::clog << name_ << ": " << to_string(level) << ": " << message << '\n';
  }
}

Logger& get_logger(std::string_view name) {
  // Loggers never move or die, so references handed out stay valid.
  static std::map<std::string, std::unique_ptr<Logger>, std::less<>> loggers;
  // The transparent std::less<> compares a string_view directly, so a hit allocates nothing.
  auto found = loggers.find(name);
  if (found == loggers.end()) {
    found = loggers.emplace(std::string(name), std::make_unique<Logger>(std::string(name))).first;
  }
  return *found->second;
}

}  // namespace zebrant
