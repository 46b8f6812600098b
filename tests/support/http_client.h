#pragma once
// A plain libcurl client for tests that look at the simulator's replies byte for byte, faults included.

#include <string>
#include <vector>

namespace yanzhou::testing {

struct HttpReply {
  int curl_code = 0;  // CURLcode of the transfer
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // in received order
  std::string body;
  double seconds = 0;
  std::string header(const std::string& name) const;  // the first of that name, letter case ignored
  std::vector<std::string> all(const std::string& name) const;
};

struct HttpCall {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::vector<std::string> headers;  // "Name: value"
  std::vector<std::string> connect_to;
  std::string ca_file;
  long timeout_ms = 20000;
};

HttpReply http_call(const HttpCall& call);

}  // namespace yanzhou::testing
