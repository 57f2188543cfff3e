// The running barcode service of the test setup, and the reading of its files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/http_client.hpp"
#include "support/tools.hpp"

namespace zebrant::testing {

// The port of the service the test setup started.
inline unsigned short service_port() {
  std::ifstream in(std::string(ZEBRANT_SERVICE_FOLDER) + "/port");
  int port = 0;
  in >> port;
  if (port <= 0) throw std::runtime_error("The barcode service of the test setup is not running.");
  return static_cast<unsigned short>(port);
}

// GET `target` from the service.
inline HttpAnswer service_get(const std::string& target, const std::string& extra_headers = "") {
  return http_get(service_port(), target, extra_headers);
}

// The resolution identify reads in an image's bytes.
inline std::string identify_dpi_of(const std::string& bytes) {
  TempDir folder;
  const std::string file = (folder.path() / "image").string();
  write_file(file, bytes);
  return identify_dpi(file);
}

// What `zebrant create CODE OUTPUT options...` says on its error stream after
// "zebrant: error: " (a usage error) or alone (an error of the library), run
// in a scratch folder; "" when it succeeds.
inline std::string create_refusal(const std::string& code, const std::vector<std::string>& options) {
  TempDir folder;
  std::vector<std::string> command = {ZEBRANT_CLI_PATH, "create", code, (folder.path() / "out").string()};
  command.insert(command.end(), options.begin(), options.end());
  const CommandResult result = run_command(command);
  if (result.exit_code == 0) return "";
  std::string message = result.err;
  const std::size_t marker = message.find("zebrant: error: ");
  if (marker != std::string::npos) message = message.substr(marker + 16);
  while (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

}  // namespace zebrant::testing
