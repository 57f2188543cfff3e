/*
 * Serves HTTP/1.1, plain or over TLS, on Boost.Asio and Beast, and hands each well-formed request
 * to a router. The constructor checks the settings, binds the socket and queues the first accept,
 * but nothing is served until run() puts threads on the io_context. Each accepted connection
 * becomes a session on its own strand that reads, answers, writes, then reads again or closes.
 * Sessions share the settings, the router, the rate limiter and two counters, so handlers may run
 * on several threads at once. Stopping ends the loop without waiting for open connections.
 */
#include "http/server.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "core/shown_text.hpp"
#include "http/http_error.hpp"
#include "http/query.hpp"
#include "http/rate_limit.hpp"

namespace zebrant::http {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = net::ip::tcp;

// What every connection of one server shares.
struct Shared {
  // `rate` reads the member `settings`, which is declared first and so already filled; `given` has
  // been moved from by then.
  Shared(ServerSettings given, Router given_router)
      : settings(std::move(given)),
        router(std::move(given_router)),
        rate(settings.limits.requests_per_minute_per_address) {}
  ServerSettings settings;
  Router router;
  RateLimit rate;
  std::optional<net::ssl::context> tls;
  // Set by the Server constructor before any session exists; at 0 no request would get a slot.
  unsigned requests_at_once = 0;
  // Raised when a connection is accepted and lowered when its session is destroyed.
  std::atomic<unsigned> connections{0};
  std::atomic<unsigned> requests{0};
};

// Counts a request being handled for as long as it lives.
class RequestSlot {
 public:
  explicit RequestSlot(Shared& shared) : shared_(shared) {
    // fetch_add returns the count before this request: with a limit of 8, the eighth sees 7 and is
    // taken, the ninth sees 8 and is not. The destructor lowers the count in both cases, because
    // both raised it.
    taken_ = shared_.requests.fetch_add(1) < shared_.requests_at_once;
  }
  ~RequestSlot() { shared_.requests.fetch_sub(1); }
  bool taken() const { return taken_; }

 private:
  Shared& shared_;
  bool taken_;
};

std::string lower_case(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The answer to a request that cannot be read as HTTP, or is too large.
std::optional<Response> refusal_of_read(const beast::error_code& error, const ServerLimits& limits) {
  // The client closed the connection: nobody to answer.
  if (error == bhttp::error::end_of_stream || error == bhttp::error::partial_message) return std::nullopt;
  if (error == bhttp::error::header_limit) {
    return text_response(431, "The request line and headers are longer than the " +
                                  std::to_string(limits.header_bytes) + " bytes allowed.");
  }
  if (error == bhttp::error::body_limit) {
    return text_response(413, "The request's body is longer than the " + std::to_string(limits.body_bytes) +
                                  " bytes allowed.");
  }
  // Other errors of the HTTP parser, told by their category, mean malformed input. The cases above
  // share that category, so they must be tested first. Timeouts and socket errors belong to other
  // categories and get no answer.
  if (error.category() == bhttp::make_error_code(bhttp::error::header_limit).category()) {
    return text_response(400, "The request is not well-formed HTTP/1.1.");
  }
  return std::nullopt;
}

// One connection. Each asynchronous step holds a shared_ptr to the session, so it lives as long as
// a step is pending; when the last one ends without starting another, the session is destroyed and
// its socket closed. Steps follow one another on the strand, so the members need no lock.
template <bool kTls>
class Session : public std::enable_shared_from_this<Session<kTls>> {
  using Stream = std::conditional_t<kTls, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

 public:
  // `stream_` is declared before `shared_`, so make_stream still reads `shared` before it is moved
  // from.
  Session(tcp::socket&& socket, std::shared_ptr<Shared> shared)
      : stream_(make_stream(std::move(socket), *shared)), shared_(std::move(shared)) {
    beast::error_code error;
    const auto peer = beast::get_lowest_layer(stream_).socket().remote_endpoint(error);
    // If the peer has already gone, the address stays empty, and such connections share one rate
    // bucket.
    if (!error) client_ = peer.address().to_string();
  }
  ~Session() { shared_->connections.fetch_sub(1); }

  void start() {
    // The accept handler does not run on this socket's strand, so the first step is moved there.
    net::dispatch(stream_.get_executor(), [self = this->shared_from_this()] {
      if constexpr (kTls) {
        // The handshake gets a time limit of its own, so a silent client cannot hold a connection
        // for good; read() sets a fresh one.
        beast::get_lowest_layer(self->stream_).expires_after(self->limits().request_time);
        self->stream_.async_handshake(net::ssl::stream_base::server, [self](beast::error_code error) {
          if (!error) self->read();
        });
      } else {
        self->read();
      }
    });
  }

 private:
  static Stream make_stream(tcp::socket&& socket, Shared& shared) {
    if constexpr (kTls) {
      return Stream(std::move(socket), *shared.tls);
    } else {
      return Stream(std::move(socket));
    }
  }

  const ServerLimits& limits() const { return shared_->settings.limits; }

  void read() {
    // A parser handles a single message, so each request on a kept connection gets a new one, with
    // its limits set before reading starts.
    parser_.emplace();
    parser_->header_limit(
        static_cast<std::uint32_t>(std::min<std::size_t>(limits().header_bytes, UINT32_MAX)));
    parser_->body_limit(limits().body_bytes);
    // The whole request within the time, however slowly its bytes come.
    beast::get_lowest_layer(stream_).expires_after(limits().request_time);
    bhttp::async_read(stream_, buffer_, *parser_,
                      beast::bind_front_handler(&Session::on_read, this->shared_from_this()));
  }

  void on_read(beast::error_code error, std::size_t) {
    if (error) {
      // After a failed read it is unclear where a next request would begin, so the connection is
      // not kept.
      if (auto refusal = refusal_of_read(error, limits())) return send(std::move(*refusal), false, false);
      return close();  // the client went away, was too slow, or sent nothing more
    }
    bhttp::request<bhttp::string_body> raw = parser_->release();
    const bool keep_alive = raw.keep_alive();
    Request request;
    request.method = std::string(raw.method_string());
    request.target = std::string(raw.target());
    request.client_address = client_;
    // Counted from the end of the read, so a slow upload does not use up the handler's time.
    request.deadline = std::chrono::steady_clock::now() + limits().handling_time;
    const bool head = raw.method() == bhttp::verb::head;
    Response response = answer(raw, request);
    // Must come before send(), which moves the body out. For HEAD this logs the length of the body
    // that GET would have sent.
    log(request, response.status, response.body.size());
    // A client that sends malformed addresses is not served further.
    send(std::move(response), keep_alive && !malformed_, head);
  }

  Response answer(bhttp::request<bhttp::string_body>& raw, Request& request) {
    const std::string_view target = request.target;
    if (!target.starts_with('/')) {
      malformed_ = true;
      return text_response(400, "The request's target must be a path.");
    }
    const std::size_t question = target.find('?');
    // In a path "+" is an ordinary character, so it is not turned into a blank. The NUL test comes
    // after decoding because "%00" only then becomes one.
    auto path = percent_decoded(target.substr(0, question), false);
    if (!path || path->find('\0') != std::string::npos) {
      malformed_ = true;
      return text_response(400, "The request's path holds a bad percent escape.");
    }
    request.path = std::move(*path);
    if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
    for (const auto& field : raw)
      request.headers.emplace_back(lower_case(field.name_string()), field.value());
    request.body = std::move(raw.body());
    // Comes before the slot, so a client over its rate takes none. Requests with a malformed
    // target have returned above and cost no token.
    if (!shared_->rate.admit(client_)) {
      Response response = text_response(429, "Too many requests from this address; try again in a minute.");
      response.set("Retry-After", "60");
      return response;
    }
    // Held until this method returns, so it covers the handler's work but not the writing of the
    // answer.
    const RequestSlot slot(*shared_);
    if (!slot.taken()) {
      Response response = text_response(503, "The server is busy; try again in a moment.");
      response.set("Retry-After", "1");
      return response;
    }
    return shared_->router.answer(request);
  }

  // `head`: the answer without its body.
  void send(Response&& answer, bool keep_alive, bool head) {
    // On the heap and captured by the completion handler, because the write goes on after this
    // method returns. 11 stands for HTTP/1.1.
    auto response =
        std::make_shared<bhttp::response<bhttp::string_body>>(static_cast<bhttp::status>(answer.status), 11);
    for (const auto& [name, value] : answer.headers) response->set(name, value);
    response->set("X-Content-Type-Options", "nosniff");
    // Taken before the body is moved or left out, so that HEAD announces the same Content-Length
    // as GET.
    const std::size_t length = answer.body.size();
    if (!head) response->body() = std::move(answer.body);
    response->content_length(length);
    response->keep_alive(keep_alive);
    beast::get_lowest_layer(stream_).expires_after(limits().response_time);
    // A HEAD answer has the headers of the GET answer and no body.
    if (head) {
      // The serializer refers to the response, so the handler keeps both alive until the headers
      // are written.
      auto serializer = std::make_shared<bhttp::response_serializer<bhttp::string_body>>(*response);
      bhttp::async_write_header(stream_, *serializer,
                                [self = this->shared_from_this(), response, serializer, keep_alive](
                                    beast::error_code error, std::size_t) { self->sent(error, keep_alive); });
      return;
    }
    bhttp::async_write(stream_, *response,
                       [self = this->shared_from_this(), response, keep_alive](
                           beast::error_code error, std::size_t) { self->sent(error, keep_alive); });
  }

  void sent(beast::error_code error, bool keep_alive) {
    // No further step is started, so the session ends here and its socket closes with it.
    if (error) return;
    if (!keep_alive) return close();
    read();
  }

  void log(const Request& request, int status, std::size_t length) const {
    const ServerSettings& settings = shared_->settings;
    if (!settings.access_log) return;
    // "/a?b=1" is logged as "/a" when queries are kept out of the log; without a "?" substr keeps
    // the whole target.
    const std::string_view target =
        settings.log_queries ? std::string_view(request.target)
                             : std::string_view(request.target).substr(0, request.target.find('?'));
    settings.access_log(shown_text(request.method) + " " + shown_text(target) + " " + std::to_string(status) +
                        " " + std::to_string(length));
  }

  void close() {
    if constexpr (kTls) {
      // The TLS shutdown waits for the peer's reply, so it is given five seconds at most.
      beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(5));
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
      });
    } else {
      beast::error_code ignored;
      // Ends only the sending side, after the answer; the socket itself closes when the session is
      // destroyed.
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Stream stream_;
  std::shared_ptr<Shared> shared_;
  std::string client_;
  // Kept between requests, as a read may already have taken in bytes of the next one.
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  bool malformed_ = false;
};

// Raises the limit of open files to the most allowed, so that the
// connection limit, not the system's default, decides.
void allow_most_open_files() {
  rlimit limit{};
  // Raises the soft limit to the hard one, which needs no privilege. If it fails, the server goes
  // on with the old limit.
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

// The acceptor and timer are declared after the context they use, so they are destroyed before it.
// Their handlers capture a bare `this`, so the state must outlive every run of the context.
struct Server::State {
  std::shared_ptr<Shared> shared;
  net::io_context context;
  tcp::acceptor acceptor{context};
  net::steady_timer retry{context};
  unsigned threads = 1;

  void accept() {
    acceptor.async_accept(net::make_strand(context), [this](beast::error_code error, tcp::socket socket) {
      // The acceptor was cancelled or closed, so no new accept is queued.
      if (error == net::error::operation_aborted) return;
      if (error) {
        // Out of files or memory for a moment: try again shortly rather than spin.
        retry.expires_after(std::chrono::milliseconds(50));
        retry.async_wait([this](beast::error_code waited) {
          if (!waited) accept();
        });
        return;
      }
      // Counts first and tests the earlier value, so the limit is never passed: with a limit of 2,
      // the third connection sees 2, gives its count back and is closed without an answer.
      if (shared->connections.fetch_add(1) >= shared->settings.limits.connections) {
        shared->connections.fetch_sub(1);
        beast::error_code ignored;
        socket.close(ignored);
      } else if (shared->tls) {
        std::make_shared<Session<true>>(std::move(socket), shared)->start();
      } else {
        std::make_shared<Session<false>>(std::move(socket), shared)->start();
      }
      // One accept is pending at a time; without this call no further connection would be taken.
      accept();
    });
  }
};

Server::Server(ServerSettings settings, Router router) : state_(std::make_unique<State>()) {
  State& state = *state_;
  // hardware_concurrency() may return 0 when the number is unknown, hence the minimum of one. This
  // reads `settings` before the move below empties it.
  state.threads =
      settings.threads != 0 ? settings.threads : std::max(1u, std::thread::hardware_concurrency());
  state.shared = std::make_shared<Shared>(std::move(settings), std::move(router));
  Shared& shared = *state.shared;
  // With 0 in the settings, 8 threads allow 32 requests at once.
  shared.requests_at_once = shared.settings.limits.requests_at_once != 0
                                ? shared.settings.limits.requests_at_once
                                : 4 * state.threads;
  const ServerSettings& given = shared.settings;
  // True when exactly one of the two is given; with neither, the server speaks plain HTTP.
  if (given.tls_certificate.empty() != given.tls_key.empty()) {
    throw ServerError("TLS needs both a certificate file and a key file.");
  }
  if (!given.tls_certificate.empty()) {
    shared.tls.emplace(net::ssl::context::tls_server);
    // With these versions switched off, TLS 1.2 is the oldest a client can use.
    shared.tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                            net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                            net::ssl::context::no_tlsv1_1 | net::ssl::context::single_dh_use);
    beast::error_code error;
    shared.tls->use_certificate_chain_file(given.tls_certificate, error);
    if (error)
      throw ServerError("Cannot use the TLS certificate '" + given.tls_certificate + "': " + error.message() +
                        ".");
    shared.tls->use_private_key_file(given.tls_key, net::ssl::context::pem, error);
    if (error) throw ServerError("Cannot use the TLS key '" + given.tls_key + "': " + error.message() + ".");
  }
  allow_most_open_files();
  beast::error_code error;
  const auto address = net::ip::make_address(given.address, error);
  const std::string where = given.address + " port " + std::to_string(given.port);
  if (error) throw ServerError("Cannot listen on " + where + ": '" + given.address + "' is no IP address.");
  const tcp::endpoint endpoint(address, given.port);
  state.acceptor.open(endpoint.protocol(), error);
  // Has to be set before bind to have an effect. Each step runs only if those before it succeeded,
  // so `error` keeps the first failure for the message below.
  if (!error) state.acceptor.set_option(net::socket_base::reuse_address(true), error);
  if (!error) state.acceptor.bind(endpoint, error);
  if (!error) state.acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error) throw ServerError("Cannot listen on " + where + ": " + error.message() + ".");
  state.accept();
}

Server::~Server() { stop(); }

unsigned short Server::port() const {
  // Asks the socket rather than the settings, so with port 0 it gives the port the system chose.
  // On an error it returns 0.
  beast::error_code error;
  return state_->acceptor.local_endpoint(error).port();
}

void Server::run(bool until_signalled) {
  State& state = *state_;
  std::optional<net::signal_set> signals;
  if (until_signalled) {
    // Declared before the workers, so the signal set is destroyed only after they have been
    // joined.
    signals.emplace(state.context, SIGINT, SIGTERM);
    signals->async_wait([this](beast::error_code error, int) {
      if (!error) stop();
    });
  }
  std::vector<std::jthread> workers;
  // Starts at 1 because the calling thread is a worker too. The jthreads join as the method
  // returns, so no handler is running on them afterwards.
  for (unsigned i = 1; i < state.threads; ++i) workers.emplace_back([&state] { state.context.run(); });
  state.context.run();
}

// Handlers already running finish, and waiting ones are not called. The context is not restarted,
// so a later run() returns at once.
void Server::stop() { state_->context.stop(); }

}  // namespace zebrant::http
