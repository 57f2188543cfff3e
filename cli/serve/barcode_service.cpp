/*
 * Sets up the barcode server and blocks in its run call. Default settings are overlaid by the
 * settings file and then by the listen argument, the router gets its error hook and the service's
 * routes, and both are moved into the server, whose port is printed before run is called.
 */
#include <iostream>
#include <mutex>
#include <stdexcept>

#include "barcode_service/barcode_service.hpp"
#include "cli/serve_action.hpp"
#include "cli/usage_error.hpp"
#include "http/server.hpp"

namespace zebrant::cli {

bool serving_available() { return true; }

void serve_barcodes(const ServeArguments& args, std::ostream& out) {
  http::ServerSettings server = service::default_server_settings();
  service::ServiceSettings service;
  if (args.config) service::read_settings_file(*args.config, server, service);
  if (args.listen) {
    try {
      http::parse_listen_address(*args.listen, server);
    } catch (const std::invalid_argument& error) {
      throw UsageError(error.what());
    }
  }
  // Shared by both log callbacks so that their lines do not mix on std::cerr; being static, it
  // needs no capture.
  static std::mutex log_mutex;
  if (service.log_requests) {
    server.access_log = [](std::string_view line) {
      std::lock_guard lock(log_mutex);
      std::cerr << line << std::endl;
    };
  }
  http::Router router;
  // What went wrong inside stays in the operator's log; the client gets "Internal error."
  router.on_internal_error = [](std::string_view what) {
    std::lock_guard lock(log_mutex);
    std::cerr << "internal error: " << what << std::endl;
  };
  service::mount_barcode_service(router, service);
  // An address with a colon is IPv6 and needs brackets in a URL: ::1 becomes [::1]. Built here
  // because server is moved from below.
  const std::string address =
      server.address.find(':') == std::string::npos ? server.address : "[" + server.address + "]";
  const bool tls = !server.tls_certificate.empty();
  http::Server listening(std::move(server), std::move(router));
  out << "Serving barcodes at " << (tls ? "https" : "http") << "://" << address << ":" << listening.port()
      << "/" << std::endl;
  listening.run();
}

}  // namespace zebrant::cli
