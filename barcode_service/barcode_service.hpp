// The barcode service: barcodes by address for label templates, web pages and
// other systems. Mounted on a router of the HTTP layer by `zebrant serve`, and
// by any other server of the project that offers it (a program that mounts it
// links zebrant_barcode_service and one file of cli/vector_output/).
//
//   GET  /barcode/{barcode}.{type}?data=...&options   the file
//   GET  /symbologies                                 barcodes, types and options as JSON
//   POST /batch?barcode=...&type=...&options          lines of text in, a ZIP of their files out
#pragma once

#include <functional>
#include <optional>

#include "barcode_service/service_settings.hpp"
#include "http/router.hpp"

namespace zebrant::service {

// Adds the service's routes to `router`. `admit`, when given, sees every
// request first and may answer it instead (a server that requires signing in).
void mount_barcode_service(http::Router& router, const ServiceSettings& settings,
                           std::function<std::optional<http::Response>(const http::Request&)> admit = {});

}  // namespace zebrant::service
