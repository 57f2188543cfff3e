/*
 * Stands in for the server: it reports serving as unavailable and answers every attempt with a
 * usage error.
 */
#include "cli/serve_action.hpp"
#include "cli/usage_error.hpp"

namespace zebrant::cli {

bool serving_available() { return false; }

void serve_barcodes(const ServeArguments&, std::ostream&) {
  throw UsageError("This build of zebrant has no HTTP server (built without ZEBRANT_WITH_HTTP).");
}

}  // namespace zebrant::cli
