#pragma once
// The simulated services: Business Advisor with its market service, the ad platform, the maker's notice
// pages and the hit counter, routed by the Host header, with sessions, a request log, fault injection
// and a control interface under /__sim/.

#include <httplib.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "sim/faults.h"
#include "sim/reply_shape.h"
#include "sim/sim_hosts.h"

namespace yanzhou::sim {

struct SimOptions {
  SimHosts hosts;
  std::uint64_t seed = 1;
};

class Simulator {
 public:
  explicit Simulator(SimOptions options);

  // Registers the simulator's handlers on a server; `tls` tells which scheme the server speaks.
  void install(httplib::Server& server, bool tls);

 private:
  struct Session {
    std::string service;  // "advisor" or "ad"
    std::string nick;
    std::string token;
    std::chrono::steady_clock::time_point expires;
  };
  struct Notice {
    std::string dz = "http://notice.sim.test/download.html";
    std::string wx = "0";
    std::string gx = "0";
    std::optional<std::string> raw;  // a whole reply body in place of the fields
  };
  struct Redirect {
    int status = 307;
    std::string to;  // an origin: "https://notice.sim.test" or "http://host:port"
  };
  struct LoggedRequest {
    std::uint64_t sequence;
    std::string scheme, method, host, path, query, body;
    std::vector<std::pair<std::string, std::string>> headers;
  };

  void handle(const httplib::Request& request, httplib::Response& response, bool tls);
  void log_request(const std::string& head, const httplib::Request& request, bool tls);
  void control(const httplib::Request& request, httplib::Response& response);
  // The settings of POST /__sim/config (the README lists them all); an error text, empty when applied.
  // Those that make the services answer as a real one may:
  //   "reply_shape": {"shuffle_keys", "pretty", "unicode_escapes", "numbers_as_strings", "extra_keys",
  //                   "user_info": true/false}  how the market reply and the ad reports (and their error
  //                   replies) are written; replaces the whole shape, {} is the plain shape (see ReplyShape);
  //   "secure_session_cookies": true   cookie2, subway_sid and _tb_token_ are set HttpOnly and Secure;
  //   "host_only_session_cookies": true  the same three without a Domain attribute;
  //   "redirect_reports": {"status": 307, "to": "https://notice.sim.test"}  the three report endpoints
  //                   answer that redirect to the same path and query on the origin `to`; null ends it.
  std::string apply_config(const nlohmann::json& config);
  void reset();

  void serve_advisor(const httplib::Request& request, httplib::Response& response, bool expired);
  std::uint64_t figure_seed();
  void serve_market(const httplib::Request& request, httplib::Response& response, bool expired,
                    std::size_t padding);
  void serve_ad(const httplib::Request& request, httplib::Response& response, bool expired,
                std::size_t padding);
  void serve_notice(const std::string& role, httplib::Response& response);
  void serve_counter(const httplib::Request& request, httplib::Response& response);
  void apply_fault(const Fault& fault, const std::string& host, httplib::Response& response);
  // The slider check page the risk control's answer points at, on the service's own host: a form whose
  // sending passes the check (the captcha faults still waiting are cleared).
  void serve_check_page(const httplib::Request& request, httplib::Response& response);

  // The valid session of `service` that the request's cookie names, if any.
  const Session* session_for(const httplib::Request& request, const std::string& service,
                             const std::string& cookie_name);
  std::string start_session(const std::string& service, const std::string& nick);
  // The login form of a service: a session and its cookies for any non-empty pair, then back to "/".
  void log_in(const httplib::Request& request, httplib::Response& response, const std::string& service,
              const std::string& title,
              const std::function<void(const std::string& id, const Session& session)>& set_cookies);
  std::string cookie_domain(const std::string& host) const;
  // The Set-Cookie text of a login's session cookie, as the cookie settings ask.
  std::string session_cookie(const std::string& name, const std::string& value, const std::string& domain,
                             bool http_only);

  SimOptions options_;
  std::mutex mutex_;  // guards everything below
  std::unordered_map<std::string, Session> sessions_;
  std::map<std::string, Notice> notices_;  // by role: "notice", "notice2"
  std::map<std::string, std::size_t> record_counts_;
  std::size_t default_record_count_ = 20;
  std::set<std::string> keywords_left_out_;
  std::map<std::string, std::string> report_overrides_;  // report path → the JSON it answers instead
  bool user_info_token_last_ = false;                    // the token the last key of the user info
  bool report_cookies_ = false;                          // every report sets a cookie "subway_seq"
  ReplyShape reply_shape_;                               // how the market and ad replies are written
  bool secure_session_cookies_ = false;                  // session cookies HttpOnly and Secure
  bool host_only_session_cookies_ = false;               // session cookies without a Domain attribute
  std::optional<Redirect> report_redirect_;              // the reports answer a redirect elsewhere
  long report_sequence_ = 0;                             // whose related words leave the keyword out
  std::chrono::seconds session_lifetime_{7200};
  std::map<std::string, std::uint64_t> counts_;
  std::deque<LoggedRequest> log_;
  std::size_t log_limit_ = 100000;
  std::uint64_t figure_seed_ = 1;  // the seed of the reports' figures: the start's, or as configured since
  std::uint64_t sequence_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t session_serial_ = 0;
  FaultPlan faults_;
};

}  // namespace yanzhou::sim
