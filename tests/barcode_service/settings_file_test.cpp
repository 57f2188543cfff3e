// The settings file of `zebrant serve`: every key reaches its limit, and a
// file that cannot be used says where and why.
#include <gtest/gtest.h>

#include "barcode_service/service_settings.hpp"
#include "support/expect_error.hpp"
#include "support/tools.hpp"

namespace zebrant::service {
namespace {

using testing::expect_error;
using testing::TempDir;
using testing::write_file;
using namespace std::chrono_literals;

// The values are chosen to differ from the defaults the next test pins, such as port 9090 against
// 8081 and 100 data bytes against 4096, so a key that was read but not stored would show.
TEST(SettingsFile, EveryKeySetsItsLimit) {
  TempDir folder;
  const std::string file = folder.file("serve.ini");
  // One text holds the forms a file may take: comments begun with # or ;, a blank line, a CR LF
  // line end, a key without a value, and spaces around a whole line. The CR after 9090 must not
  // reach the port.
  write_file(file,
             "# the service of a herbarium\n"
             "; a comment too\n\n"
             "listen = [::1]:9090\r\n"
             "threads = 3\n"
             "tls_certificate = /etc/ssl/cert.pem\n"
             "tls_key = /etc/ssl/key.pem\n"
             "header_bytes = 8192\n"
             "body_bytes = 1000\n"
             "request_seconds = 5\n"
             "handling_seconds = 6\n"
             "response_seconds = 7\n"
             "requests_at_once = 9\n"
             "connections = 100\n"
             "requests_per_minute_per_address = 600\n"
             "most_data_bytes = 100\n"
             "most_pixels = 1000000\n"
             "most_batch_lines = 50\n"
             "most_batch_bytes = 2000000\n"
             "allow_origin =\n"
             "log_requests = yes\n"
             "  log_data = true  \n");
  // read_settings_file fills both structures in place, so they start from the defaults and the
  // file overrides them.
  http::ServerSettings server = default_server_settings();
  ServiceSettings service;
  read_settings_file(file, server, service);
  // The brackets in [::1]:9090 only part the address from the port; they are not stored.
  EXPECT_EQ(server.address, "::1");
  EXPECT_EQ(server.port, 9090);
  EXPECT_EQ(server.threads, 3u);
  EXPECT_EQ(server.tls_certificate, "/etc/ssl/cert.pem");
  EXPECT_EQ(server.tls_key, "/etc/ssl/key.pem");
  EXPECT_EQ(server.limits.header_bytes, 8192u);
  EXPECT_EQ(server.limits.body_bytes, 1000u);
  // The file gives bare numbers of seconds, which are held as durations.
  EXPECT_EQ(server.limits.request_time, 5s);
  EXPECT_EQ(server.limits.handling_time, 6s);
  EXPECT_EQ(server.limits.response_time, 7s);
  EXPECT_EQ(server.limits.requests_at_once, 9u);
  EXPECT_EQ(server.limits.connections, 100u);
  EXPECT_EQ(server.limits.requests_per_minute_per_address, 600u);
  // The file has no key of this name; it has to be on once log_requests and log_data both are.
  EXPECT_TRUE(server.log_queries);
  EXPECT_EQ(service.most_data_bytes, 100u);
  EXPECT_EQ(service.most_pixels, 1'000'000);
  EXPECT_EQ(service.most_batch_lines, 50u);
  EXPECT_EQ(service.most_batch_bytes, 2'000'000u);
  // An empty value is a value: it replaces the default "*" and is neither refused nor skipped.
  EXPECT_EQ(service.allow_origin, "");
  EXPECT_TRUE(service.log_requests);
  EXPECT_TRUE(service.log_data);
}

// No file is read here, so these are the values that hold for a key the file leaves out.
TEST(SettingsFile, TheDefaultsAreTheSafeOnes) {
  const http::ServerSettings server = default_server_settings();
  const ServiceSettings service;
  // The loopback address: without a listen key, other machines cannot connect.
  EXPECT_EQ(server.address, "127.0.0.1");
  EXPECT_EQ(server.port, 8081);
  EXPECT_EQ(service.most_data_bytes, 4096u);
  EXPECT_EQ(service.most_pixels, 50'000'000);
  EXPECT_EQ(service.most_batch_lines, 10'000u);
  EXPECT_EQ(service.allow_origin, "*");
  EXPECT_FALSE(service.log_requests);
  EXPECT_FALSE(service.log_data);
  EXPECT_EQ(server.limits.requests_per_minute_per_address, 0u);
}

TEST(SettingsFile, AFileThatCannotBeUsedSaysWhereAndWhy) {
  struct Case {
    std::string text, message;
  };
  const Case cases[] = {
      {"colour = red\n", "serve.ini, line 1: there is no setting 'colour'."},
      {"\nlisten 8081\n", "serve.ini, line 2: give a setting as key = value."},
      {"listen = 8081\n",
       "serve.ini, line 1: listen takes an address and a port, such as 127.0.0.1:8081 or [::1]:8081, not "
       "'8081'."},
      {"most_data_bytes = -1\n",
       "serve.ini, line 1: most_data_bytes takes a number of bytes up to 1048576, not '-1'."},
      {"request_seconds = 0\n",
       "serve.ini, line 1: request_seconds takes a number of seconds from 1, not '0'."},
      {"threads = 2000\n",
       "serve.ini, line 1: threads takes a number of threads from 0 (one per core) to 1024, not '2000'."},
      {"log_data = maybe\n", "serve.ini, line 1: log_data takes true or false, not 'maybe'."},
  };
  TempDir folder;
  for (const Case& c : cases) {
    write_file(folder.file("serve.ini"), c.text);
    // Fresh settings for each case, so that nothing carries over from the file before.
    http::ServerSettings server;
    ServiceSettings service;
    expect_error<SettingsError>([&] { read_settings_file(folder.file("serve.ini"), server, service); },
                                c.message);
  }
  // Without a file there is no line to name, so the message gives the full path, where the cases
  // above give only the file's name.
  http::ServerSettings server;
  ServiceSettings service;
  expect_error<SettingsError>([&] { read_settings_file(folder.file("missing.ini"), server, service); },
                              "Cannot read the settings file '" + folder.file("missing.ini") + "'.");
}

}  // namespace
}  // namespace zebrant::service
