#include "support/http_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace zebrant::testing {

namespace {

HttpAnswer parsed(std::string raw) {
  HttpAnswer answer;
  answer.raw = std::move(raw);
  const std::size_t end = answer.raw.find("\r\n\r\n");
  // An answer whose head is incomplete keeps status 0 and no headers, but raw still holds what
  // came. Past this check the status code starts at index 9: "HTTP/1.1 404 Not Found" gives 404.
  if (end == std::string::npos || !answer.raw.starts_with("HTTP/1.1 ")) return answer;
  answer.status = std::stoi(answer.raw.substr(9, 3));
  std::size_t line = answer.raw.find("\r\n") + 2;
  // Each header line ends at or before the blank line. Without headers, line already starts at end
  // + 2, so the loop is skipped.
  while (line < end) {
    const std::size_t next = answer.raw.find("\r\n", line);
    const std::string field = answer.raw.substr(line, next - line);
    const std::size_t colon = field.find(':');
    std::string name = field.substr(0, colon);
    // tolower is undefined for negative values, hence the cast to unsigned char first.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t value = colon + 1;
    while (value < field.size() && field[value] == ' ') ++value;
    answer.headers.emplace(name, field.substr(value));
    line = next + 2;
  }
  answer.body = answer.raw.substr(end + 4);
  return answer;
}

}  // namespace

int connect_loopback(unsigned short port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

HttpAnswer http_exchange(unsigned short port, const std::string& bytes, std::chrono::milliseconds wait) {
  const int socket = connect_loopback(port);
  if (socket < 0) return {};
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise SIGPIPE
    // would end the test process.
    const ssize_t count = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) break;  // the server may refuse before it has read all
    sent += static_cast<std::size_t>(count);
  }
  std::string received;
  // One deadline covers the whole reading phase, so a server that trickles bytes cannot extend it.
  // Whatever arrived by then is still parsed.
  const auto until = std::chrono::steady_clock::now() + wait;
  char buffer[65536];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) break;
    pollfd poll_fd{socket, POLLIN, 0};
    if (::poll(&poll_fd, 1, static_cast<int>(left)) <= 0) break;
    const ssize_t count = ::recv(socket, buffer, sizeof buffer, 0);
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(socket);
  return parsed(std::move(received));
}

HttpAnswer http_get(unsigned short port, const std::string& target, const std::string& extra_headers) {
  return http_exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                 extra_headers + "\r\n");
}

HttpAnswer http_post(unsigned short port, const std::string& target, const std::string& body,
                     const std::string& content_type) {
  // Content-Length counts the bytes of body, not its characters, so UTF-8 text is announced at its
  // full size.
  return http_exchange(port, "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                 "Content-Type: " + content_type +
                                 "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
}

}  // namespace zebrant::testing
