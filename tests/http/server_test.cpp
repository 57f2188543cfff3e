// The server on a loopback port with hostile and careless clients: every limit
// of its settings holds, and it goes on answering others meanwhile.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "http/server.hpp"
#include "support/http_client.hpp"
#include "support/tools.hpp"

namespace zebrant::http {
namespace {

using testing::connect_loopback;
using testing::http_exchange;
using testing::http_get;
using namespace std::chrono_literals;

// A server on a free loopback port, run on its own threads for the life of the object.
class RunningServer {
 public:
  // Port 0 lets the system pick a free port, which port() then reports; an address or port passed
  // in settings is overwritten. The Server is built before the thread starts, and its constructor
  // already listens or throws, so a client may connect as soon as this returns.
  explicit RunningServer(Router router, ServerSettings settings = {}) {
    settings.address = "127.0.0.1";
    settings.port = 0;
    if (settings.threads == 0) settings.threads = 2;
    server_ = std::make_unique<Server>(std::move(settings), std::move(router));
    thread_ = std::thread([this] { server_->run(false); });
  }
  // stop() has to come first, or join() would wait for a run() that does not return. Joining here
  // keeps run() from outliving the Server, and destroying a std::thread that is still joinable
  // would end the program.
  ~RunningServer() {
    server_->stop();
    thread_.join();
  }
  unsigned short port() const { return server_->port(); }

 private:
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

// The handlers send back what they were given, so a test sees what the server parsed. The "?" is
// added even without a query and text_response ends the body with a newline: a plain GET /echo
// gives "/echo?" and a newline. Under /files/ the body is the decoded path.
Router echo_router() {
  Router router;
  router.add("GET", "/echo",
             [](const Request& request) { return text_response(200, request.path + "?" + request.query); });
  router.add_prefix("GET", "/files/",
                    [](const Request& request) { return text_response(200, request.path); });
  router.add("POST", "/echo", [](const Request& request) { return text_response(200, request.body); });
  return router;
}

// Whether the server closes `socket` within `wait` (reading and dropping what comes).
bool closed_within(int socket, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < until) {
    pollfd poll_fd{socket, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // The time left is rounded down and may have run out since the loop's check. At least 1 ms
    // keeps poll from spinning on 0 or blocking without end on a negative timeout; a poll that
    // times out or fails goes round again until the deadline.
    if (::poll(&poll_fd, 1, static_cast<int>(std::max<long>(left.count(), 1))) <= 0) continue;
    // recv gives 0 when the peer closed in order and -1 on an error such as a reset; both count as
    // closed. Data is read away so that a close behind it is noticed.
    if (::recv(socket, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

// Both requests go out together, so the second is already there while the first is answered.
// HTTP/1.1 keeps a connection open by default; only the second request asks for it to be closed.
// Both answers are looked for in the raw bytes.
TEST(Server, AnswersRequestsOneAfterAnotherOnAKeptAliveConnection) {
  RunningServer server(echo_router());
  const testing::HttpAnswer answer =
      http_exchange(server.port(),
                    "GET /echo?a=1 HTTP/1.1\r\nHost: x\r\n\r\nGET /files/b%20c HTTP/1.1\r\nHost: "
                    "x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.status, 200);
  EXPECT_NE(answer.raw.find("/echo?a=1\n"), std::string::npos) << answer.raw;
  EXPECT_NE(answer.raw.find("/files/b c\n"), std::string::npos) << answer.raw;
  EXPECT_EQ(answer.header("x-content-type-options"), "nosniff");
}

// The router runs the GET handler for HEAD and returns its body, so leaving that body out is the
// server's part, while Content-Length still counts it.
TEST(Server, AnswersHeadWithTheLengthOfGetAndNoBody) {
  RunningServer server(echo_router());
  const testing::HttpAnswer answer =
      http_exchange(server.port(), "HEAD /echo?abc HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("content-length"), "10");  // "/echo?abc\n"
  EXPECT_EQ(answer.body, "");
}

TEST(Server, RefusesWhatIsTooLargeOrNotHttpOrNoPath) {
  ServerSettings settings;
  settings.limits.header_bytes = 2048;
  settings.limits.body_bytes = 100;
  RunningServer server(echo_router(), settings);
  struct Case {
    std::string name, bytes;
    int status;
  };
  // The long body is one byte over the limit of 100. The huge one is only declared and never sent,
  // so it has to be refused from its Content-Length alone. The last case is no refusal and must
  // reach the handler.
  const Case cases[] = {
      {"long target", "GET /echo?" + std::string(3000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431},
      {"long header", "GET /echo HTTP/1.1\r\nHost: x\r\nX-A: " + std::string(3000, 'a') + "\r\n\r\n", 431},
      {"many headers",
       "GET /echo HTTP/1.1\r\n" +
           [] {
             std::string lines;
             // No line is long by itself, but together they pass the 2,048 bytes: 10 lines of 8,
             // 90 of 9 and 300 of 10 make 3,890.
             for (int i = 0; i < 400; ++i) lines += "X-" + std::to_string(i) + ": 1\r\n";
             return lines;
           }() +
           "\r\n",
       431},
      {"long body", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 101\r\n\r\n" + std::string(101, 'b'),
       413},
      {"huge declared body", "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n", 413},
      {"not http", "HELLO THERE\r\n\r\n", 400},
      {"bad version", "GET /echo HTTP/7.5\r\n\r\n", 400},
      {"absolute target", "GET http://example.org/echo HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"asterisk target", "OPTIONS * HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"bad escape in path", "GET /files/%zz HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"nul in path", "GET /files/a%00b HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"dot segments", "GET /files/../../etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 200},
  };
  for (const Case& c : cases) {
    const testing::HttpAnswer answer = http_exchange(server.port(), c.bytes);
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.raw.substr(0, 200);
  }
  // Dot segments are not resolved against any folder: the path reaches the
  // handler as sent, and the handler alone says what it names.
  EXPECT_EQ(http_get(server.port(), "/files/../../etc/passwd").body, "/files/../../etc/passwd\n");
}

TEST(Server, DropsClientsTooSlowToSendARequestOrIdleTooLong) {
  ServerSettings settings;
  settings.limits.request_time = 400ms;
  RunningServer server(echo_router(), settings);
  // Half a request, never finished.
  const int half = connect_loopback(server.port());
  ASSERT_GE(half, 0);
  ASSERT_GT(::send(half, "GET /echo HTTP/1.1\r\nHo", 22, MSG_NOSIGNAL), 0);
  // A byte every 100 ms: alive, but far too slow for a whole request.
  const int trickle = connect_loopback(server.port());
  ASSERT_GE(trickle, 0);
  const auto start = std::chrono::steady_clock::now();
  bool trickle_closed = false;
  // The limit must cover the whole request: if each byte restarted it, a byte every 100 ms would
  // never let 400 ms pass. Thirty rounds last about 3 s, so a close that comes only near their end
  // fails the 2 s check below.
  for (int i = 0; i < 30 && !trickle_closed; ++i) {
    if (::send(trickle, "X", 1, MSG_NOSIGNAL) <= 0) trickle_closed = true;
    trickle_closed = trickle_closed || closed_within(trickle, 100ms);
  }
  EXPECT_TRUE(trickle_closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_TRUE(closed_within(half, 2s));
  // Connected and silent.
  const int idle = connect_loopback(server.port());
  EXPECT_TRUE(closed_within(idle, 2s));
  for (const int socket : {half, trickle, idle}) ::close(socket);
  // Others are served all along.
  EXPECT_EQ(http_get(server.port(), "/echo").status, 200);
}

TEST(Server, ServesWhileThousandsOfConnectionsStandIdleAndClosesThoseBeyondItsLimit) {
  ServerSettings settings;
  settings.limits.connections = 3000;
  // Long enough that the idle connections are not dropped for slowness during the test, so that
  // only their number matters.
  settings.limits.request_time = 60s;
  RunningServer server(echo_router(), settings);
  // 2,999 idle connections, within this process's limit of open files
  // (each one is two descriptors here: the client's and the server's).
  std::vector<int> idle;
  for (int i = 0; i < 2999; ++i) {
    const int socket = connect_loopback(server.port());
    ASSERT_GE(socket, 0) << i;
    idle.push_back(socket);
  }
  // The server accepts them all before it counts the next.
  std::this_thread::sleep_for(500ms);
  // This request is connection 3,000, the last one allowed, and gives its place back afterwards.
  // Next, extra takes that place and beyond becomes number 3,001.
  EXPECT_EQ(http_get(server.port(), "/echo?served").body, "/echo?served\n");
  // One more than the limit is closed at once, unanswered.
  const int extra = connect_loopback(server.port());
  const int beyond = connect_loopback(server.port());
  EXPECT_TRUE(closed_within(beyond, 2s));
  ::close(beyond);
  ::close(extra);
  for (const int socket : idle) ::close(socket);
  // The server notices the closed sockets only a little later; without the pause they could still
  // count against the limit when the next request comes.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(http_get(server.port(), "/echo?again").body, "/echo?again\n");
}

TEST(Server, AnswersBusyBeyondItsRequestsAtOnce) {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false, release = false;
  Router router;
  // wait() gives up the mutex while it blocks, so the test can lock it to set release. The server
  // is declared after the variables captured here and so is destroyed before them.
  router.add("GET", "/slow", [&](const Request&) {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
    return text_response(200, "done");
  });
  ServerSettings settings;
  settings.limits.requests_at_once = 1;
  RunningServer server(std::move(router), settings);
  std::thread first([&] { EXPECT_EQ(http_get(server.port(), "/slow").status, 200); });
  {
    std::unique_lock lock(mutex);
    // Without this wait the second request could arrive first and take the only place itself. The
    // predicate also covers a notify that came before the wait.
    changed.wait(lock, [&] { return entered; });
  }
  // release is still false here, so the 503 has to come while the first handler is blocked, not
  // after it has finished.
  const testing::HttpAnswer busy = http_get(server.port(), "/slow");
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.header("retry-after"), "1");
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  first.join();
}

TEST(Server, LimitsTheRatePerClientAddress) {
  ServerSettings settings;
  settings.limits.requests_per_minute_per_address = 5;
  RunningServer server(echo_router(), settings);
  // These requests all come from the loopback address and share one count: five use up the
  // minute's allowance and the sixth is refused.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(http_get(server.port(), "/echo").status, 200) << i;
  const testing::HttpAnswer limited = http_get(server.port(), "/echo");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.header("retry-after"), "60");
}

TEST(Server, LogsNoQueryUnlessAskedAndEscapesWhatItLogs) {
  for (const bool queries : {false, true}) {
    std::mutex mutex;
    std::vector<std::string> lines;
    ServerSettings settings;
    settings.log_queries = queries;
    settings.access_log = [&](std::string_view line) {
      std::lock_guard lock(mutex);
      lines.emplace_back(line);
    };
    {
      // The inner block destroys the server, which joins its run() thread, before lines is read
      // without the lock.
      RunningServer server(echo_router(), settings);
      http_get(server.port(), "/echo?data=SECRET");
      http_get(server.port(), "/files/a%0Ab");
    }
    ASSERT_EQ(lines.size(), 2u);
    // The last number is the length of the body: "/echo?data=SECRET" is 17 bytes and the newline
    // makes 18. It is the same in both runs, since log_queries changes the log line and not what
    // the handler gets.
    EXPECT_EQ(lines[0], queries ? "GET /echo?data=SECRET 200 18" : "GET /echo 200 18");
    EXPECT_EQ(lines[1], "GET /files/a%0Ab 200 11");  // as sent: "/files/a\nb\n" is the body
  }
}

TEST(Server, RefusesAnAddressItCannotListenOnAndTlsFilesItCannotUse) {
  RunningServer taken(echo_router());
  ServerSettings settings;
  settings.port = taken.port();
  EXPECT_THROW(Server(settings, echo_router()), ServerError);
  settings.port = 0;
  settings.address = "not-an-address";
  EXPECT_THROW(Server(settings, echo_router()), ServerError);
  // The address is valid again, so that the TLS files are the only reason left to refuse.
  settings.address = "127.0.0.1";
  settings.tls_certificate = "/nonexistent/cert.pem";
  EXPECT_THROW(Server(settings, echo_router()), ServerError);  // no key
  settings.tls_key = "/nonexistent/key.pem";
  try {
    Server server(settings, echo_router());
    ADD_FAILURE();
  } catch (const ServerError& error) {
    EXPECT_NE(std::string(error.what()).find("Cannot use the TLS certificate '/nonexistent/cert.pem'"),
              std::string::npos)
        << error.what();
  }
}

TEST(Server, SpeaksTlsWithTheGivenCertificate) {
  testing::TempDir folder;
  const std::string certificate = (folder.path() / "cert.pem").string(),
                    key = (folder.path() / "key.pem").string();
  // -nodes leaves the key without a passphrase, so the server can load it unattended. The
  // certificate is self-signed, so curl gets it as its own authority through --cacert, and it is
  // named after the address in the URL.
  const testing::CommandResult made =
      testing::run_command({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                            "/CN=127.0.0.1", "-keyout", key, "-out", certificate});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  ServerSettings settings;
  settings.tls_certificate = certificate;
  settings.tls_key = key;
  RunningServer server(echo_router(), settings);
  const std::string address = "https://127.0.0.1:" + std::to_string(server.port()) + "/echo?tls";
  const testing::CommandResult fetched =
      testing::run_command({"curl", "-sS", "--max-time", "10", "--cacert", certificate, address});
  EXPECT_EQ(fetched.exit_code, 0) << fetched.err;
  EXPECT_EQ(fetched.out, "/echo?tls\n");
  // Plain HTTP to the TLS port gets no answer.
  EXPECT_EQ(http_get(server.port(), "/echo", "").status, 0);
}

}  // namespace
}  // namespace zebrant::http
