// An HTTP/1.1 server (Boost.Beast over Asio) with a fixed pool of worker
// threads that run the router's handlers; optionally over TLS (Asio's OpenSSL
// streams). It enforces the limits of its settings before a handler sees a
// request: header and body sizes, slow and idle clients, requests at once,
// connections at once and the rate per client address.
#pragma once

#include <memory>
#include <stdexcept>

#include "http/router.hpp"
#include "http/server_settings.hpp"

namespace zebrant::http {

// The server cannot start: the address cannot be listened on, the TLS files
// cannot be used. The message says which and why.
class ServerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Server {
 public:
  // Listens at once (so that port() is known and a taken port fails here);
  // answers nothing before run(). Throws ServerError.
  Server(ServerSettings settings, Router router);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // The port listened on (the one chosen when the settings asked for 0).
  unsigned short port() const;

  // Serves on the worker threads, this one among them, until stop() is called
  // or, when `until_signalled`, SIGINT or SIGTERM arrives.
  void run(bool until_signalled = true);

  // Ends run(): open connections are dropped. Safe from any thread.
  void stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zebrant::http
