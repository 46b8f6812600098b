#pragma once
// Talks to a running simulator under its simulated host names.

#include <string>

#include <nlohmann/json.hpp>

#include "support/http_client.h"
#include "support/sim_process.h"

namespace yanzhou::testing {

class SimClient {
 public:
  explicit SimClient(const SimProcess& sim);

  HttpReply get(const std::string& url, const std::string& cookie = {}) const;
  HttpReply post(const std::string& url, const std::string& body, const std::string& cookie = {}) const;
  HttpReply call(HttpCall call) const;

  // Logs in through the service's form and returns the Cookie header value its cookies make.
  std::string login(const std::string& host) const;
  // The token the login confirmation reads off the Business Advisor home page ("=" and the token).
  std::string advisor_token(const std::string& cookie) const;
  std::string ad_token(const std::string& cookie) const;

  void configure(const nlohmann::json& config) const;
  nlohmann::json log() const;
  void reset() const;

  std::string market_url(const std::string& keyword_encoded, const std::string& token,
                         const std::string& device = "0") const;
  std::string ad_form(const std::string& token) const;

  std::string advisor, market, ad, notice, notice2, counter;

 private:
  std::vector<std::string> connect_to_;
  std::string ca_file_;
};

// Cookie header value from the Set-Cookie lines of a reply: every name=value before the first ";".
std::string cookies_of(const HttpReply& reply);
std::string url_decode_plain(const std::string& text);
std::size_t occurrences(const std::string& text, const std::string& sub);

}  // namespace yanzhou::testing
