#pragma once
// A loopback TCP server that records each request exactly as it arrived (request line, header lines in
// their order, body) and answers with bytes the test chooses, well-formed or not.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace yanzhou::testing {

class RawHttpServer {
 public:
  // Returns the bytes to send; an empty answer sends nothing and holds the connection open until the
  // client gives up (a server that never answers).
  using Responder = std::function<std::string(const std::string& request)>;

  explicit RawHttpServer(Responder responder);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  std::string url(const std::string& path = "/") const;
  std::vector<std::string> requests() const;

 private:
  void serve();
  void handle(int connection);

  Responder responder_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A free loopback port with nothing listening on it.
int unused_port();

}  // namespace yanzhou::testing
