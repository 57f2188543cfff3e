// The action `serve`: barcodes by address over HTTP (the barcode service).
// The command line's sources are shared by the zebrant programs, and each
// program links one file of cli/serve/: barcode_service.cpp, the service, or
// none.cpp, for a build without the HTTP layer and for the statically linked
// program, which hands `serve` over to the complete program.
#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace zebrant::cli {

struct ServeArguments {
  std::optional<std::string> listen;  // ADDRESS:PORT, over the settings file's
  std::optional<std::string> config;  // the settings file
};

// Whether this program serves barcodes itself.
bool serving_available();

// Serves until SIGINT or SIGTERM, having printed "Serving barcodes at
// http://ADDRESS:PORT/" once it listens. Throws UsageError for a bad --listen,
// and the settings file's and the server's errors as they come.
void serve_barcodes(const ServeArguments& args, std::ostream& out);

}  // namespace zebrant::cli
