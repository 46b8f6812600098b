/*
 * Runs a loopback HTTP server on a kernel-chosen port, with one background thread that serves
 * connections one at a time. For each connection it reads until the head and the body announced by
 * Content-Length have arrived. It then records the raw bytes under the mutex and sends whatever
 * the responder returns. Every wait is a poll with a short timeout, so the loops notice stopping_,
 * which the destructor sets before joining the thread. requests() returns a copy taken under the
 * same mutex.
 */
#include "support/raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace yanzhou::testing {
namespace {

// Port 0 lets the kernel pick a free port, which getsockname reads back into port.
int listen_on_loopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0)
    throw std::runtime_error("cannot listen on loopback");
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

bool readable(int fd, int timeout_ms) {
  pollfd entry{fd, POLLIN, 0};
  return poll(&entry, 1, timeout_ms) > 0;
}

}  // namespace

RawHttpServer::RawHttpServer(Responder responder) : responder_(std::move(responder)) {
  listener_ = listen_on_loopback(port_);
  thread_ = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer() {
  // The thread sees the flag within one 50 ms poll, whether it is waiting in serve or in handle.
  // The listener is closed only after the join, so the thread never polls a closed descriptor.
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string RawHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> RawHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawHttpServer::serve() {
  while (!stopping_) {
    if (!readable(listener_, 50)) continue;
    int connection = accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    // Connections are handled one after another; a second client waits in the listen backlog of
    // 16.
    handle(connection);
    close(connection);
  }
}

void RawHttpServer::handle(int connection) {
  std::string request;
  char buffer[65536];
  std::size_t head_end = std::string::npos;
  std::size_t wanted = std::string::npos;
  while (!stopping_) {
    if (!readable(connection, 50)) continue;
    ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    // A client that hangs up before the request is complete is not recorded and gets no answer.
    if (n <= 0) return;
    request.append(buffer, static_cast<std::size_t>(n));
    // The head end is looked for only until found. The header match is case-sensitive and needs
    // exactly one space. The +18 skips "\r\nContent-Length: ". A head ending at 40 with length 5
    // gives wanted = 40+4+5 = 49. Without the header, the request ends right after the blank line.
    if (head_end == std::string::npos && (head_end = request.find("\r\n\r\n")) != std::string::npos) {
      std::size_t body_length = 0;
      std::size_t at = request.find("\r\nContent-Length: ");
      if (at != std::string::npos && at < head_end)
        body_length = std::strtoul(request.c_str() + at + 18, nullptr, 10);
      wanted = head_end + 4 + body_length;
    }
    if (wanted != std::string::npos && request.size() >= wanted) break;
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  std::string answer = responder_(request);
  if (answer.empty()) {  // never answer: wait until the client hangs up or the server stops
    while (!stopping_) {
      if (readable(connection, 50) && recv(connection, buffer, sizeof buffer, 0) <= 0) return;
    }
    return;
  }
  for (std::size_t sent = 0; sent < answer.size();) {
    ssize_t n = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
  // Shutting down the write side ends the answer for the client. The loop then drains what the
  // client still sends, until 200 ms pass in silence or it closes, before serve closes the socket.
  shutdown(connection, SHUT_WR);
  while (readable(connection, 200) && recv(connection, buffer, sizeof buffer, 0) > 0) {
  }
}

// The port is free when this returns, but nothing keeps another process from taking it afterwards.
int unused_port() {
  int port = 0;
  int fd = listen_on_loopback(port);
  close(fd);
  return port;
}

}  // namespace yanzhou::testing
