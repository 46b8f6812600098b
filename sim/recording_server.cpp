/*
 * Replaces httplib's connection handling with a loop that owns the socket, performs the TLS
 * handshake itself and wraps each connection in a ConnectionStream. The stream keeps every byte it
 * reads, so current_request_head can hand a handler the raw request head, and it can turn its
 * writes into a TCP reset. Thread-local pointers tie the static calls to the connection and
 * request on the calling thread. They are set only while process_and_close_socket serves that
 * connection.
 */
#include "sim/recording_server.h"

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace yanzhou::sim {
namespace {

enum class Reset { none, before_headers, after_headers };

// One connection: reads through TLS or the socket, keeps what was read so the handler can see the raw
// request, and writes the reply unless a reset was asked for.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(int fd, SSL* ssl, time_t read_timeout_sec)
      : fd_(fd), ssl_(ssl), read_timeout_ms_(read_timeout_sec * 1000) {}

  bool is_readable() const override {
    // TLS may hold decrypted bytes that a poll on the socket cannot see, so pending bytes count as
    // readable before any poll.
    return (ssl_ && SSL_pending(ssl_) > 0) || wait(POLLIN, read_timeout_ms_);
  }
  bool is_writable() const override { return wait(POLLOUT, 5000); }

  bool wait_for_request(int timeout_ms) const {
    return (ssl_ && SSL_pending(ssl_) > 0) || wait(POLLIN, timeout_ms);
  }

  ssize_t read(char* ptr, size_t size) override {
    if (!is_readable()) return -1;
    ssize_t n = ssl_ ? SSL_read(ssl_, ptr, static_cast<int>(size)) : recv(fd_, ptr, size, 0);
    // Every byte read is kept, so the request head can later be cut out exactly as it arrived.
    if (n > 0) received_.append(ptr, static_cast<size_t>(n));
    return n;
  }

  ssize_t write(const char* ptr, size_t size) override {
    // After a reset every write fails.
    if (was_reset_) return -1;  // the server may go on writing after a failed write
    if (reset_ == Reset::before_headers) return fail_with_reset();
    if (reset_ == Reset::after_headers) {
      // Let the header block through, then break the connection.
      std::string window = head_carry_ + std::string(ptr, size);
      size_t end = window.find("\r\n\r\n");
      if (end != std::string::npos) {
        // Example: after a write ending in "\r\n\r", a next write of "\nbody" gives a window with
        // the blank line at 0, so 0 + 4 - 3 = 1 byte is sent before the reset.
        send_all(ptr, end + 4 - head_carry_.size());
        return fail_with_reset();
      }
      // Three bytes are enough, since the blank line is four bytes long and at least its last byte
      // lies in the new write.
      head_carry_ = window.substr(window.size() - std::min<size_t>(3, window.size()));
    }
    return send_all(ptr, size) ? static_cast<ssize_t>(size) : -1;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { endpoint(false, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { endpoint(true, ip, port); }
  socket_t socket() const override { return fd_; }

  // The head of the request at the front of what was received; what belongs to it is then dropped.
  std::string take_request_head(size_t body_length) {
    size_t end = received_.find("\r\n\r\n");
    if (end == std::string::npos) return {};
    // The head keeps the CR LF of its last header line but not the empty line; the head, the empty
    // line and the body are then erased, so the next request on the connection starts at the
    // front.
    std::string head = received_.substr(0, end + 2);
    received_.erase(0, std::min(received_.size(), end + 4 + body_length));
    return head;
  }

  void request_reset(Reset reset) { reset_ = reset; }
  bool was_reset() const { return was_reset_; }

 private:
  bool wait(short events, int timeout_ms) const {
    pollfd entry{fd_, events, 0};
    // A timeout or an error flag counts as not ready.
    return poll(&entry, 1, timeout_ms) > 0 && !(entry.revents & (POLLERR | POLLNVAL));
  }

  bool send_all(const char* ptr, size_t size) {
    while (size > 0) {
      ssize_t n = ssl_ ? SSL_write(ssl_, ptr, static_cast<int>(size)) : send(fd_, ptr, size, MSG_NOSIGNAL);
      if (n <= 0) return false;
      ptr += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }

  ssize_t fail_with_reset() {
    linger hard{1, 0};  // closing now sends RST instead of FIN
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    // The flag makes the closing code skip the orderly TLS and TCP shutdown, which would otherwise
    // go out before the reset.
    was_reset_ = true;
    return -1;
  }

  void endpoint(bool local, std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int rc = local ? getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length)
                   : getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    // Only IPv4 addresses are filled in; for any other address, ip and port keep what the caller
    // passed.
    if (rc != 0 || address.ss_family != AF_INET) return;
    auto* in = reinterpret_cast<sockaddr_in*>(&address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    ip = text;
    port = ntohs(in->sin_port);
  }

  int fd_;
  SSL* ssl_;
  int read_timeout_ms_;
  std::string received_;
  std::string head_carry_;  // the last bytes written, where a header block end may begin
  Reset reset_ = Reset::none;
  bool was_reset_ = false;
};

// Set for the thread that runs a connection, so the static members reach that connection from
// inside a handler.
thread_local ConnectionStream* current_connection = nullptr;
thread_local const httplib::Request* current_request = nullptr;

}  // namespace

RecordingServer::RecordingServer() = default;

RecordingServer::RecordingServer(const std::string& cert_file, const std::string& key_file) {
  tls_ = SSL_CTX_new(TLS_server_method());
  if (!tls_ || SSL_CTX_use_certificate_chain_file(tls_, cert_file.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(tls_, key_file.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_check_private_key(tls_) != 1) {
    // On any failure the context is freed before throwing; SSL_CTX_free accepts a null pointer.
    SSL_CTX_free(tls_);
    tls_ = nullptr;
    throw std::runtime_error("cannot load the server certificate " + cert_file);
  }
  SSL_CTX_set_min_proto_version(tls_, TLS1_2_VERSION);
}

RecordingServer::~RecordingServer() {
  SSL_CTX_free(tls_);
}

bool RecordingServer::is_valid() const {
  return true;
}

std::string RecordingServer::current_request_head() {
  // Outside a request, or while the head is not complete, the result is empty.
  if (!current_connection || !current_request) return {};
  return current_connection->take_request_head(current_request->body.size());
}

void RecordingServer::reset_current_connection(bool after_headers) {
  if (current_connection)
    current_connection->request_reset(after_headers ? Reset::after_headers : Reset::before_headers);
}

bool RecordingServer::process_and_close_socket(socket_t sock) {
  int one = 1;  // headers and body go out in separate writes: do not wait for the peer's ACK between them
  setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  SSL* ssl = nullptr;
  if (tls_) {
    timeval handshake_timeout{5, 0};
    // The handshake waits at most 5 seconds for the client. The timeout is lifted afterwards,
    // because later reads wait through poll with their own limits.
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &handshake_timeout, sizeof handshake_timeout);
    ssl = SSL_new(tls_);
    SSL_set_fd(ssl, sock);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      close(sock);
      return false;
    }
    timeval none{0, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
  }
  ConnectionStream stream(sock, ssl, read_timeout_sec_);
  current_connection = &stream;
  bool ok = false;
  // The loop serves at most keep_alive_max_count_ requests. It stops early when the server stops,
  // when the client stays idle past the keep-alive timeout, or when a request fails, closes the
  // connection or resets it.
  for (size_t left = keep_alive_max_count_; left > 0 && is_running(); --left) {
    if (!stream.wait_for_request(static_cast<int>(keep_alive_timeout_sec_ * 1000))) break;
    bool connection_closed = false;
    // left == 1 marks the last request this connection will carry; the callback records the
    // request for current_request_head.
    ok = process_request(stream, left == 1, connection_closed,
                         [](httplib::Request& request) { current_request = &request; });
    current_request = nullptr;
    if (!ok || connection_closed || stream.was_reset()) break;
  }
  current_connection = nullptr;
  if (ssl) {
    // After a reset neither close_notify nor FIN is sent, so closing the socket sends only the
    // reset.
    if (!stream.was_reset()) SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  if (!stream.was_reset()) shutdown(sock, SHUT_RDWR);
  close(sock);
  return ok;
}

}  // namespace yanzhou::sim
