#pragma once
// Real HTTP and HTTPS servers on loopback for the request-path tests, reached under the names
// shop.test, sub.shop.test (and over HTTP side.shop.test, over HTTPS shop.test:8443) through the
// transport settings' host mappings and a test CA.

#include <httplib.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/certificates.h"

namespace yanzhou::testing {

// A request that reached the page /sink, on any of the servers.
struct ReceivedRequest {
  std::string host;  // the Host line
  std::string method;
  std::string body;
  std::string cookie;
};

class TestServers {
 public:
  TestServers();
  ~TestServers();

  int http_port() const { return http_port_; }
  int https_port() const { return https_port_; }
  // A server whose certificate comes from a CA the client does not trust.
  int foreign_https_port() const { return foreign_port_; }
  const sim::Certificates& certificates() const { return certificates_; }
  // What /sink received since the last clear_received (recorded before its reply goes out).
  std::vector<ReceivedRequest> received() const;
  void clear_received();

 private:
  void add_routes(httplib::Server& server);

  std::string dir_;
  sim::Certificates certificates_;
  sim::Certificates foreign_certificates_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<httplib::SSLServer> https_;
  std::unique_ptr<httplib::SSLServer> foreign_;
  int http_port_ = 0, https_port_ = 0, foreign_port_ = 0;
  mutable std::mutex received_mutex_;
  std::vector<ReceivedRequest> received_;
  std::thread http_thread_, https_thread_, foreign_thread_;
};

}  // namespace yanzhou::testing
