/*
 * Answers HTTP requests for the simulated hosts, choosing a handler by the Host header without its
 * port. Paths under /__sim/ are control requests that read the log and counts, reset the state or
 * apply a JSON configuration. Every other request is logged from its raw head, may take one queued
 * fault for its path, and is passed to the handler for its host. Logins create sessions keyed by a
 * cookie: the market service accepts the advisor's session plus the token from the advisor home
 * page, and the ad reports need the ad session plus its token in the form. All configurable and
 * logged state is shared across server threads under mutex_.
 */
#include "sim/simulator.h"

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "sim/ad_data.h"
#include "sim/deterministic.h"
#include "sim/market_data.h"
#include "sim/params.h"
#include "sim/recording_server.h"

namespace yanzhou::sim {
namespace {

// Content types for the JSON and HTML replies; every handler sets one of them unless a fault
// replaces the body.
constexpr const char* kJson = "application/json;charset=UTF-8";
constexpr const char* kHtml = "text/html;charset=UTF-8";

// Folds only ASCII A to Z, so any other byte is kept as sent and host comparison stays byte-exact.
std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

// Drops the port, so "SYCM.Sim.Test:8443" becomes "sycm.sim.test" before it is compared with the
// configured host names.
std::string host_of(const httplib::Request& request) {
  std::string host = lower(request.get_header_value("Host"));
  return host.substr(0, host.find(':'));
}

// The value of cookie `name` in the request's Cookie lines.
std::string cookie_value(const httplib::Request& request, const std::string& name) {
  // Splits each Cookie line at ';' and trims only leading spaces, so "a=1; cookie2=abc" yields
  // "abc" for cookie2. The first match over all Cookie lines wins. A missing cookie gives an empty
  // string, which matches no id from start_session because those are always 32 characters long.
  auto range = request.headers.equal_range("Cookie");
  for (auto it = range.first; it != range.second; ++it) {
    const std::string& text = it->second;
    std::size_t pos = 0;
    while (pos < text.size()) {
      std::size_t end = text.find(';', pos);
      if (end == std::string::npos) end = text.size();
      std::string pair = text.substr(pos, end - pos);
      std::size_t first = pair.find_first_not_of(' ');
      if (first != std::string::npos) pair.erase(0, first);
      std::size_t eq = pair.find('=');
      // Only the first '=' separates the name, so a value may itself contain '='.
      if (eq != std::string::npos && pair.substr(0, eq) == name) return pair.substr(eq + 1);
      pos = end + 1;
    }
  }
  return {};
}

// Sixteen lowercase hex digits with zero padding, so 255 becomes "00000000000000ff".
std::string hex_id(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// The services' pages keep their login box where the program's login browsers show it: the Business
// Advisor window shows its page from (352, 96) on, 888 wide, the ad platform's page shows from (0, 0).
constexpr const char* kLoginBox =
    "<div style=\"position:absolute;left:440px;top:120px;width:380px;padding:16px;border:1px solid #ccc;"
    "font-size:15px\">";

// Title and message are inserted without escaping. The form posts username and password to /login
// on the same host, and the fields carry the ids username, password and submit.
std::string login_page(const std::string& title, const std::string& message) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" +
         kLoginBox + "<h1>" + title + "</h1><p>" + message +
         "</p><form method=\"post\" action=\"/login\"><p><label>账号 <input id=\"username\" "
         "name=\"username\">"
         "</label></p><p><label>密码 <input id=\"password\" name=\"password\" type=\"password\"></label></p>"
         "<button id=\"submit\" type=\"submit\">登录</button></form></div></body></html>";
}

// Shown at "/" once a session cookie is valid; it contains no form.
std::string welcome_page(const std::string& title, const std::string& nick) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" +
         kLoginBox + "<h1>" + title + "</h1><p>欢迎，" + nick +
         "。登录已完成，请回到程序确认登录。</p></div></body></html>";
}

// Pads a JSON reply (plain or percent-encoded) to about `bytes` more with a filler key; a pretty reply's
// final line break stays last.
std::string pad_reply(const std::string& body, std::size_t bytes, bool encoded) {
  // A zero size leaves the body untouched, which is the case for every request without a big_reply
  // fault.
  if (bytes == 0) return body;
  const std::string close = encoded ? "%7D" : "}";
  const std::string line_break = encoded ? "%0A" : "\n";
  // Looks past a pretty reply's final line break, so the filler goes inside the closing brace and
  // the break stays last.
  std::size_t end = body.ends_with(line_break) ? body.size() - line_break.size() : body.size();
  // A body that does not end in "}", such as an HTML page, gets trailing spaces instead of a key.
  if (end < close.size() || body.compare(end - close.size(), close.size(), close) != 0)
    return body + std::string(bytes, ' ');
  // The filler is 13 characters longer than `bytes`. With bytes 4, {"a":1} becomes
  // {"a":1,"padding":"xxxx"}. In encoded replies the filler is percent-encoded first, so it grows
  // further.
  std::string filler = ",\"padding\":\"" + std::string(bytes, 'x') + "\"";
  return body.substr(0, end - close.size()) + (encoded ? percent_encode(filler) : filler) +
         body.substr(end - close.size());
}

// A redirect target is an origin alone: the request's own path and query follow it.
bool is_origin(const std::string& text) {
  std::size_t authority = text.starts_with("https://") ? 8 : text.starts_with("http://") ? 7 : 0;
  return authority && text.size() > authority && text.find_first_of("/?#", authority) == std::string::npos;
}

}  // namespace

// Runs reset so that the notices, seeds and defaults exist before the first request.
Simulator::Simulator(SimOptions options) : options_(std::move(options)) {
  reset();
}

// Restores every setting to its default under the lock. session_serial_, sequence_ and
// report_sequence_ are not cleared, so session ids and log sequence numbers keep increasing across
// resets.
void Simulator::reset() {
  std::lock_guard lock(mutex_);
  sessions_.clear();
  notices_ = {{"notice", Notice{}}, {"notice2", Notice{}}};
  record_counts_.clear();
  default_record_count_ = 20;
  keywords_left_out_.clear();
  report_overrides_.clear();
  user_info_token_last_ = false;
  report_cookies_ = false;
  reply_shape_ = {};
  secure_session_cookies_ = false;
  host_only_session_cookies_ = false;
  report_redirect_.reset();
  session_lifetime_ = std::chrono::seconds(7200);
  counts_.clear();
  log_.clear();
  dropped_ = 0;
  faults_.clear();
  // Reseeding the fault set makes fault draws repeat from the same seed after each reset.
  faults_.set_seed(options_.seed);
  figure_seed_ = options_.seed;
}

// Reads the seed under the lock. serve_market calls this before it takes mutex_ itself, while
// serve_ad reads figure_seed_ directly inside its own lock.
std::uint64_t Simulator::figure_seed() {
  std::lock_guard lock(mutex_);
  return figure_seed_;
}

// Routes every method and path to handle. The tls flag is fixed for each server so the log can
// record the scheme.
void Simulator::install(httplib::Server& server, bool tls) {
  auto handler = [this, tls](const httplib::Request& request, httplib::Response& response) {
    handle(request, response, tls);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Delete(".*", handler);
  // Up to 1000 requests per kept-alive connection, and request bodies up to 64 MiB (67108864
  // bytes).
  server.set_keep_alive_max_count(1000);
  server.set_payload_max_length(64u << 20);
}

// Keeps the last two labels: "sycm.sim.test" gives "sim.test" and "localhost" stays as it is. The
// advisor and market hosts therefore share one cookie domain, which is how cookie2 reaches the
// market service.
std::string Simulator::cookie_domain(const std::string& host) const {
  std::size_t last = host.rfind('.');
  if (last == std::string::npos || last == 0) return host;
  std::size_t before = host.rfind('.', last - 1);
  return before == std::string::npos ? host : host.substr(before + 1);
}

// With the defaults this writes "cookie2=<id>; Domain=sim.test; Path=/; HttpOnly". Secure cookies
// are always HttpOnly too, and host-only mode drops the Domain attribute. It takes mutex_ itself,
// so callers must not hold it.
std::string Simulator::session_cookie(const std::string& name, const std::string& value,
                                      const std::string& domain, bool http_only) {
  std::lock_guard lock(mutex_);
  std::string text = name + "=" + value;
  if (!host_only_session_cookies_) text += "; Domain=" + domain;
  text += "; Path=/";
  if (http_only || secure_session_cookies_) text += "; HttpOnly";
  if (secure_session_cookies_) text += "; Secure";
  return text;
}

// The raw head is captured first because log_request parses it for header order and the query as
// sent. Control requests are neither logged nor faulted.
void Simulator::handle(const httplib::Request& request, httplib::Response& response, bool tls) {
  std::string head = RecordingServer::current_request_head();
  if (request.path.starts_with("/__sim/")) {
    control(request, response);
    return;
  }
  log_request(head, request, tls);
  const SimHosts& hosts = options_.hosts;
  std::string host = host_of(request);
  // The check page bypasses faults, so a queued captcha fault cannot stop the page that clears it.
  if (request.path == "/punish" && (host == hosts.advisor || host == hosts.market || host == hosts.ad)) {
    serve_check_page(request, response);
    return;
  }

  std::optional<Fault> fault = faults_.take(request.path);
  bool expired = fault && fault->kind == FaultKind::expired_login;
  // Converts megabytes with a shift: 3 becomes 3145728 bytes of filler.
  std::size_t padding =
      fault && fault->kind == FaultKind::big_reply ? static_cast<std::size_t>(fault->megabytes) << 20 : 0;
  // The delay happens before any reply is built and holds this server thread for its duration.
  if (fault && fault->kind == FaultKind::delay)
    std::this_thread::sleep_for(std::chrono::milliseconds(fault->delay_ms));

  if (host == hosts.advisor) {
    serve_advisor(request, response, expired);
  } else if (host == hosts.market) {
    serve_market(request, response, expired, padding);
  } else if (host == hosts.ad) {
    serve_ad(request, response, expired, padding);
  } else if (host == hosts.notice) {
    serve_notice("notice", response);
  } else if (host == hosts.notice2) {
    serve_notice("notice2", response);
  } else if (host == hosts.counter) {
    serve_counter(request, response);
  } else {
    response.status = 404;
    response.set_content("{\"error\":\"no simulated service answers for host '" + host + "'\"}", kJson);
    return;
  }
  // The market and ad handlers pad their own replies, and ad pads after percent-encoding. Other
  // hosts are padded here as plain text.
  if (padding && host != hosts.market && host != hosts.ad)
    response.body = pad_reply(response.body, padding, false);
  // Applied after the reply is complete, so the faults that stream, truncate or replace the body
  // act on the final body.
  if (fault) apply_fault(*fault, host, response);
}

// A POST clears every queued captcha fault, so later requests get real replies again.
void Simulator::serve_check_page(const httplib::Request& request, httplib::Response& response) {
  if (request.method == "POST") {
    faults_.clear_kind(FaultKind::captcha);
    response.set_content(
        "<html><head><title>验证通过</title></head><body><p id=\"passed\">验证通过</p></body></html>", kHtml);
    return;
  }
  // The whole page is the form's button: a login window shows a service's pages with their top-left
  // corner cut off.
  response.set_content(
      "<html><head><title>安全验证</title></head><body style=\"margin:0\">"
      "<form method=\"post\" action=\"/punish\"><button id=\"pass\" type=\"submit\" "
      "style=\"position:fixed;left:0;top:0;width:100vw;height:100vh;font-size:28px\">"
      "请拖动滑块完成验证（点此完成验证）</button></form></body></html>",
      kHtml);
}

// Three kinds already took effect in handle. The others reset the connection, replace the body or
// wrap it in a content provider.
void Simulator::apply_fault(const Fault& fault, const std::string& host, httplib::Response& response) {
  switch (fault.kind) {
    case FaultKind::delay:
    case FaultKind::expired_login:
    case FaultKind::big_reply:
      break;  // handled while the reply was made
    case FaultKind::reset_before_headers:
      RecordingServer::reset_current_connection(false);
      break;
    case FaultKind::reset_after_headers:
      RecordingServer::reset_current_connection(true);
      break;
    case FaultKind::http_500:
      response.status = 500;
      response.set_content(
          "<html><head><title>500 Internal Server Error</title></head><body>"
          "<h1>500 Internal Server Error</h1><p>服务器繁忙，请稍后再试</p></body></html>",
          kHtml);
      break;
    case FaultKind::garbage: {
      // Seeded from the options seed, so the same 2048 bytes come back on every run with that
      // seed.
      Generator g(hash_text("garbage", options_.seed));
      std::string bytes(2048, '\0');
      for (char& c : bytes) c = static_cast<char>(g.next() & 0xFF);
      response.status = 200;
      response.set_content(bytes, "application/octet-stream");
      break;
    }
    case FaultKind::empty_200:
      response.status = 200;
      response.set_content("", kHtml);
      break;
    case FaultKind::slow_body: {
      // The body moves into a shared_ptr because the provider lambda outlives this call. Each call
      // sleeps and then writes a single byte, so a 100-byte body with 10 ms delay takes about one
      // second.
      auto body = std::make_shared<std::string>(std::move(response.body));
      std::string type = response.get_header_value("Content-Type");
      auto delay = std::chrono::milliseconds(fault.delay_ms);
      response.body.clear();
      response.set_content_provider(body->size(), type,
                                    [body, delay](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      std::this_thread::sleep_for(delay);
                                      return sink.write(body->data() + offset, 1);
                                    });
      break;
    }
    case FaultKind::captcha:
      // What the service answers when its risk control wants a slider check: a JSON refusal pointing at
      // the check page.
      response.status = 200;
      // The url points at /punish on the same host, which serve_check_page answers.
      response.set_content(
          "{\"code\":-1,\"hasError\":true,\"message\":\"亲，访问受限了，请拖动滑块完成验证\","
          "\"url\":\"https://" +
              host +
              "/punish?x5secdata=abc&action=captcha\",\"ret\":[\"FAIL_SYS_USER_"
              "VALIDATE\",\"RGV587_ERROR::SM::哎哟喂,被挤爆啦,请稍后重试\"]}",
          kJson);
      break;
    case FaultKind::too_often:
      response.status = 200;
      response.set_content(
          "{\"code\":5900,\"hasError\":true,\"message\":\"操作过于频繁，请稍后再试\",\"data\":null}", kJson);
      break;
    // The full length is declared, but only the first half is sent and the next call returns
    // false, closing the stream. A 10-byte body sends 5 bytes. A body under 2 bytes sends nothing.
    case FaultKind::truncated: {
      auto body = std::make_shared<std::string>(std::move(response.body));
      std::string type = response.get_header_value("Content-Type");
      response.body.clear();
      response.set_content_provider(body->size(), type,
                                    [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                      if (offset > 0 || body->size() < 2) return false;  // close half-way
                                      return sink.write(body->data(), body->size() / 2);
                                    });
      break;
    }
  }
}

// Builds the log entry from the raw head rather than parsed fields, keeping header names, order
// and duplicates as sent and the query undecoded.
void Simulator::log_request(const std::string& head, const httplib::Request& request, bool tls) {
  LoggedRequest entry;
  entry.scheme = tls ? "https" : "http";
  entry.method = request.method;
  entry.host = host_of(request);
  entry.path = request.path;
  entry.body = request.body;
  std::size_t line_end = head.find("\r\n");
  std::string request_line = head.substr(0, line_end);
  // The target sits between the first and last space: "GET /a?b=1 HTTP/1.1" gives query "b=1".
  std::size_t target_start = request_line.find(' ');
  std::size_t target_end = request_line.rfind(' ');
  if (target_start != std::string::npos && target_end > target_start) {
    std::string target = request_line.substr(target_start + 1, target_end - target_start - 1);
    std::size_t question = target.find('?');
    if (question != std::string::npos) entry.query = target.substr(question + 1);
  }
  // Header lines are split at CRLF. The name is the text before the first colon and the value
  // follows leading spaces. Lines without a colon, such as the blank end line, are skipped.
  for (std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2; pos < head.size();) {
    std::size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    std::size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::size_t value_start = line.find_first_not_of(' ', colon + 1);
      entry.headers.emplace_back(line.substr(0, colon),
                                 value_start == std::string::npos ? "" : line.substr(value_start));
    }
    pos = end + 2;
  }
  // Only the append needs the lock; the parsing above works on local copies.
  std::lock_guard lock(mutex_);
  entry.sequence = ++sequence_;
  log_.push_back(std::move(entry));
  // Oldest entries are dropped first, and dropped_ tells the log reader how many are missing.
  while (log_.size() > log_limit_) {
    log_.pop_front();
    ++dropped_;
  }
}

// Dispatches the /__sim/ requests. Any other path or method under /__sim/ gets a 404 JSON error.
void Simulator::control(const httplib::Request& request, httplib::Response& response) {
  if (request.path == "/__sim/log" && request.method == "GET") {
    nlohmann::json requests = nlohmann::json::array();
    std::lock_guard lock(mutex_);
    for (const LoggedRequest& entry : log_) {
      nlohmann::json headers = nlohmann::json::array();
      // Each header is written as a two-element [name, value] array, which keeps duplicates and
      // order.
      for (const auto& [name, value] : entry.headers) headers.push_back({name, value});
      requests.push_back({{"sequence", entry.sequence},
                          {"scheme", entry.scheme},
                          {"method", entry.method},
                          {"host", entry.host},
                          {"path", entry.path},
                          {"query", entry.query},
                          {"headers", headers},
                          {"body", entry.body}});
    }
    nlohmann::json reply = {{"requests", requests}, {"dropped", dropped_}};
    // The replace handler turns invalid UTF-8 in logged bodies into replacement characters instead
    // of throwing.
    response.set_content(reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
  } else if (request.path == "/__sim/counts" && request.method == "GET") {
    std::lock_guard lock(mutex_);
    response.set_content(nlohmann::json(counts_).dump(), kJson);
  } else if (request.path == "/__sim/reset" && request.method == "POST") {
    reset();
    response.set_content("{\"reset\":true}", kJson);
  } else if (request.path == "/__sim/config" && request.method == "POST") {
    // Parsing with exceptions disabled yields a discarded value on bad input, reported as a 400.
    nlohmann::json config = nlohmann::json::parse(request.body, nullptr, false);
    std::string error = config.is_discarded() ? "the body is not JSON" : apply_config(config);
    if (!error.empty()) {
      response.status = 400;
      response.set_content(nlohmann::json{{"error", error}}.dump(), kJson);
    } else {
      response.set_content("{\"configured\":true}", kJson);
    }
  } else {
    response.status = 404;
    response.set_content("{\"error\":\"unknown control request\"}", kJson);
  }
}

// Returns an empty string on success, otherwise an error text that control sends back as a 400.
std::string Simulator::apply_config(const nlohmann::json& config) {
  if (!config.is_object()) return "the configuration is a JSON object";
  try {
    // Faults, shape and redirect are parsed before the lock, so an invalid one returns before any
    // setting changes.
    std::vector<Fault> faults;
    if (config.contains("faults")) {
      const nlohmann::json& list = config.at("faults");
      if (!list.is_array()) return "faults is a list";
      for (const nlohmann::json& entry : list) faults.push_back(fault_from_json(entry));
    }
    std::optional<ReplyShape> shape;
    if (config.contains("reply_shape")) shape = reply_shape_from_json(config.at("reply_shape"));
    // The outer optional says whether the key was present. Null clears the redirect, an object
    // sets it, and a missing key leaves it as it was.
    std::optional<std::optional<Redirect>> redirect;
    if (config.contains("redirect_reports")) {
      const nlohmann::json& entry = config.at("redirect_reports");
      if (entry.is_null()) {
        redirect.emplace();
      } else {
        // Status defaults to 307; "to" is required, and its absence throws into the catch below.
        Redirect r{entry.value("status", 307), entry.at("to").get<std::string>()};
        if (r.status != 301 && r.status != 302 && r.status != 303 && r.status != 307 && r.status != 308)
          return "redirect_reports.status is 301, 302, 303, 307 or 308";
        if (!is_origin(r.to)) return "redirect_reports.to is an origin such as https://notice.sim.test";
        redirect.emplace(std::move(r));
      }
    }
    std::lock_guard lock(mutex_);
    if (config.contains("notice")) {
      for (const auto& [key, fields] : config.at("notice").items()) {
        // A notice key may be the host name or the role name: "notice.sim.test" and "notice" both
        // select "notice".
        std::string role = key == options_.hosts.notice    ? "notice"
                           : key == options_.hosts.notice2 ? "notice2"
                                                           : key;
        if (!notices_.contains(role)) return "unknown notice host " + key;
        Notice& notice = notices_[role];
        notice.dz = fields.value("dz", notice.dz);
        notice.wx = fields.value("wx", notice.wx);
        notice.gx = fields.value("gx", notice.gx);
        // Configuring a notice without "raw" clears any earlier raw body, so dz, wx and gx are
        // served again.
        notice.raw = fields.contains("raw") ? std::optional<std::string>(fields.at("raw")) : std::nullopt;
      }
    }
    if (config.contains("record_counts")) {
      for (const auto& [keyword, count] : config.at("record_counts").items()) {
        // Counts are merged per keyword. Keywords not named keep their earlier counts until reset.
        record_counts_[keyword] = count.get<std::size_t>();
      }
    }
    // Each value() call falls back to the current setting, so keys left out keep their values.
    default_record_count_ = config.value("default_record_count", default_record_count_);
    if (config.contains("report_overrides"))
      report_overrides_ = config.at("report_overrides").get<std::map<std::string, std::string>>();
    user_info_token_last_ = config.value("user_info_token_last", user_info_token_last_);
    report_cookies_ = config.value("report_cookies", report_cookies_);
    if (shape) reply_shape_ = *shape;
    secure_session_cookies_ = config.value("secure_session_cookies", secure_session_cookies_);
    host_only_session_cookies_ = config.value("host_only_session_cookies", host_only_session_cookies_);
    if (redirect) report_redirect_ = *redirect;
    if (config.contains("keywords_left_out"))
      keywords_left_out_ = config.at("keywords_left_out").get<std::set<std::string>>();
    if (config.contains("session_lifetime_seconds"))
      session_lifetime_ = std::chrono::seconds(config.at("session_lifetime_seconds").get<long>());
    if (config.value("expire_sessions_now", false)) {
      // Setting expiry to now works at once because session_for rejects expiry times at or before
      // now.
      for (auto& [id, session] : sessions_) session.expires = std::chrono::steady_clock::now();
    }
    log_limit_ = config.value("log_limit", log_limit_);
    figure_seed_ = config.value("figure_seed", figure_seed_);
    // Clearing comes before adding, so one request can replace the whole fault queue.
    if (config.value("clear_faults", false)) faults_.clear();
    for (Fault& fault : faults) faults_.add(std::move(fault));
  } catch (const std::exception& error) {
    // JSON type errors, such as a string where a number is expected, become the error text.
    return error.what();
  }
  return {};
}

// The id is the hash of service and serial followed by the serial, 32 hex characters that never
// repeat within a run. The token is the first 12 hex characters of a hash of the id. Expiry is
// fixed at creation, so changing session_lifetime_ affects only new sessions.
std::string Simulator::start_session(const std::string& service, const std::string& nick) {
  std::lock_guard lock(mutex_);
  std::uint64_t serial = ++session_serial_;
  std::string id = hex_id(hash_text(service + std::to_string(serial), options_.seed)) + hex_id(serial);
  std::string token = hex_id(hash_text("token" + id, options_.seed)).substr(0, 12);
  sessions_[id] = Session{service, nick, token, std::chrono::steady_clock::now() + session_lifetime_};
  return id;
}

// The caller must hold mutex_, and the returned pointer is used only while that lock is held. A
// session from the other service or one past its expiry counts as none.
const Simulator::Session* Simulator::session_for(const httplib::Request& request, const std::string& service,
                                                 const std::string& cookie_name) {
  std::string id = cookie_value(request, cookie_name);
  auto it = sessions_.find(id);
  if (it == sessions_.end() || it->second.service != service) return nullptr;
  if (it->second.expires <= std::chrono::steady_clock::now()) return nullptr;
  return &it->second;
}

// Any non-empty username and password log in, and the user name becomes the nick. The session is
// copied under the lock and the lock is released before set_cookies, because session_cookie takes
// mutex_ itself. The redirect to "/" then shows the welcome page.
void Simulator::log_in(
    const httplib::Request& request, httplib::Response& response, const std::string& service,
    const std::string& title,
    const std::function<void(const std::string& id, const Session& session)>& set_cookies) {
  Params form(request.body);
  std::string user = form.get("username"), password = form.get("password");
  if (user.empty() || password.empty()) {  // any non-empty pair logs in
    response.set_content(login_page(title, "请输入账号和密码"), kHtml);
    return;
  }
  std::string id = start_session(service, user);
  Session session;
  {
    std::lock_guard lock(mutex_);
    session = sessions_[id];
  }
  set_cookies(id, session);
  response.set_redirect("/");
}

void Simulator::serve_advisor(const httplib::Request& request, httplib::Response& response, bool expired) {
  const std::string domain = cookie_domain(options_.hosts.advisor);
  if (request.path == "/login" && request.method == "POST") {
    // cookie2 carries the session id. sycm_nick always carries a Domain and is never Secure,
    // whatever the session cookie settings.
    log_in(request, response, "advisor", "生意参谋", [&](const std::string& id, const Session& session) {
      response.set_header("Set-Cookie", session_cookie("cookie2", id, domain, true));
      response.set_header("Set-Cookie",
                          "sycm_nick=" + percent_encode(session.nick) + "; Domain=" + domain + "; Path=/");
    });
    return;
  }
  std::lock_guard lock(mutex_);
  // An expired_login fault makes this one request behave as if no session existed.
  const Session* session = expired ? nullptr : session_for(request, "advisor", "cookie2");
  if (request.path == "/portal/home.htm") {
    if (!session) {
      response.set_redirect("https://" + options_.hosts.advisor + "/");
      return;
    }
    // The login confirmation reads the text after "loginUserId=" and after "Token", each up to ";".
    response.set_content(
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>生意参谋 首页</title>"
        "<meta name=\"microdata\" content=\"loginUserId=" +
            std::to_string(hash_text(session->nick) % 900000000 + 100000000) + ";legalityToken=" +
            session->token + ";\"></head><body><h1>生意参谋</h1><p>" + session->nick + "</p></body></html>",
        kHtml);
    return;
  }
  if (request.path == "/") {
    response.set_content(session ? welcome_page("生意参谋", session->nick) : login_page("生意参谋", "请登录"),
                         kHtml);
    return;
  }
  response.status = 404;
  response.set_content("<html><body>404</body></html>", kHtml);
}

void Simulator::serve_market(const httplib::Request& request, httplib::Response& response, bool expired,
                             std::size_t padding) {
  // Reads the seed before taking the lock below.
  const std::uint64_t seed = figure_seed();
  Params params = Params::of_target(request.target);
  MarketQuery query{params.get("keyword"), params.get("dateRange"), params.get("dateType"),
                    params.get("device")};
  std::size_t count;
  bool left_out = false;
  ReplyShape shape;
  {
    std::lock_guard lock(mutex_);
    shape = reply_shape_;
    // Only relatedWord.json exists on this host. Other paths get a 404 carrying the service's
    // error reply in the current shape.
    if (request.path != "/searchword/relatedWord.json") {
      response.status = 404;
      response.set_content(market_error_reply(shape, seed), kJson);
      return;
    }
    const Session* session = expired ? nullptr : session_for(request, "advisor", "cookie2");
    // The program sends what follows "Token" on the home page: "=" and the token.
    if (!session || params.get("sycmToken") != "=" + session->token) {
      response.set_content(market_error_reply(shape, seed), kJson);
      return;
    }
    auto it = record_counts_.find(query.keyword);
    count = it != record_counts_.end() ? it->second : default_record_count_;
    left_out = keywords_left_out_.contains(query.keyword);
  }
  // Requires dateRange to contain '|', dateType to be recent1, recent7 or recent30, device to be
  // 0, 1 or 2, and both "_" and keyword to be present. Anything else gets the refusal reply.
  bool valid =
      query.date_range.find('|') != std::string::npos &&
      (query.date_type == "recent1" || query.date_type == "recent7" || query.date_type == "recent30") &&
      (query.device == "0" || query.device == "1" || query.device == "2") && params.has("_") &&
      params.has("keyword");
  if (!valid) {
    response.set_content(market_refusal_reply(shape, seed), kJson);
    return;
  }
  // An empty keyword yields zero records even when a count is configured for it.
  if (query.keyword.empty()) count = 0;
  response.set_content(market_reply(query, count, seed, padding, left_out, shape), kJson);
}

void Simulator::serve_ad(const httplib::Request& request, httplib::Response& response, bool expired,
                         std::size_t padding) {
  const std::string domain = cookie_domain(options_.hosts.ad);
  if (request.path == "/login" && request.method == "POST") {
    log_in(request, response, "ad", "直通车", [&](const std::string& id, const Session& session) {
      // The token cookie is not HttpOnly, unlike subway_sid, so it can be read outside the HTTP
      // layer.
      response.set_header("Set-Cookie", session_cookie("subway_sid", id, domain, true));
      response.set_header("Set-Cookie", session_cookie("_tb_token_", session.token, domain, false));
    });
    return;
  }
  std::lock_guard lock(mutex_);
  const Session* session = expired ? nullptr : session_for(request, "ad", "subway_sid");
  if (request.path == "/") {
    response.set_content(session ? welcome_page("直通车", session->nick) : login_page("直通车", "请登录"),
                         kHtml);
    return;
  }
  const std::uint64_t seed = figure_seed_;  // under the lock taken above
  const ReplyShape& shape = reply_shape_;
  // Without a session the expired reply uses the plain shape unless user_info is set. With a
  // session the whole shape and the token-order flag go to login_user_info_json.
  if (request.path == "/bpenv/getLoginUserInfo.htm") {
    response.set_content(
        session ? login_user_info_json(session->nick, session->token, user_info_token_last_, shape, seed)
                : ad_expired_json(shape.user_info ? shape : ReplyShape{}, seed),
        kJson);
    return;
  }
  const bool report = request.path == "/report/getRelatedBidwordList.htm" ||
                      request.path == "/report/getNetworkPerspective.htm" ||
                      request.path == "/report/getAreaPerspective.htm";
  // Reports answer only POST; other paths or methods get an HTML 404.
  if (!report || request.method != "POST") {
    response.status = 404;
    response.set_content("<html><body>404</body></html>", kHtml);
    return;
  }
  if (report_redirect_) {
    // Appends the full request target to the origin, so the path and query follow the redirect.
    response.set_redirect(report_redirect_->to + request.target, report_redirect_->status);
    return;
  }
  // The form every report request carries: sla=json&isAjaxRequest=true&token=<token>&_referer=...
  static const std::string kFormStart = "sla=json&isAjaxRequest=true&token=";
  const std::string& body = request.body;
  // The token runs from the fixed prefix to the next '&', or to the end if there is none. A body
  // without the prefix yields "\n", which never equals a 12-character hex token.
  std::string token =
      body.starts_with(kFormStart)
          ? body.substr(kFormStart.size(), body.find('&', kFormStart.size()) - kFormStart.size())
          : std::string("\n");
  bool form_ok = body.find("&_referer=") != std::string::npos;
  if (!session || !form_ok || token != session->token) {
    // Session and form failures are percent-encoded like real reports so the client decodes them
    // the same way.
    response.set_content(percent_encode(ad_expired_json(shape, seed)), kJson);
    return;
  }
  Params params = Params::of_target(request.target);
  std::string bidword = params.get("bidwordstr");
  std::string json;
  if (request.path == "/report/getRelatedBidwordList.htm") {
    auto it = record_counts_.find(bidword);
    // An empty bidword gives zero rows. Otherwise the configured count for that bidword or the
    // default applies.
    std::size_t count = bidword.empty() ? 0 : it != record_counts_.end() ? it->second : default_record_count_;
    json = related_bidword_json(bidword, params.get("theDate"), count, seed, shape);
  } else if (request.path == "/report/getNetworkPerspective.htm") {
    std::string type = params.get("perspectiveType");
    // Any perspective type other than "1" or "2" gets the refusal reply instead of data.
    if (type != "1" && type != "2") {
      response.set_content(percent_encode(ad_refusal_json(shape, seed)), kJson);
      return;
    }
    json = network_perspective_json(bidword, params.get("startDate"), params.get("endDate"),
                                    type == "1" ? 1 : 2, seed, shape);
  } else {
    json = area_perspective_json(bidword, params.get("startDate"), params.get("endDate"), seed, shape);
  }
  // An override may name the network report's perspective type ("...htm?perspectiveType=2").
  const std::string typed = request.path + "?perspectiveType=" + params.get("perspectiveType");
  // The typed key wins over the bare path, so
  // "/report/getNetworkPerspective.htm?perspectiveType=2" can differ from type 1. Overrides
  // replace only the data, after the session and form checks have passed.
  if (auto typed_it = report_overrides_.find(typed); typed_it != report_overrides_.end()) {
    json = typed_it->second;
  } else if (auto it = report_overrides_.find(request.path); it != report_overrides_.end()) {
    json = it->second;
  }
  if (report_cookies_) {
    // The sequence increases with each report reply and is not cleared by reset.
    response.set_header(
        "Set-Cookie", "subway_seq=" + std::to_string(++report_sequence_) + "; Domain=" + domain + "; Path=/");
  }
  // The padding goes into the encoded text, so pad_reply looks for "%7D" as the closing brace.
  response.set_content(pad_reply(percent_encode(json), padding, true), kJson);
}

void Simulator::serve_notice(const std::string& role, httplib::Response& response) {
  std::lock_guard lock(mutex_);
  // The role is always "notice" or "notice2", both created by reset, so operator[] adds no entry.
  const Notice& notice = notices_[role];
  if (notice.raw) {
    response.set_content(*notice.raw, kHtml);
    return;
  }
  // With dz "a", wx "b" and gx "c" the body is "dz=a&wx=b&gx=c&", ending in '&'.
  response.set_content("dz=" + notice.dz + "&wx=" + notice.wx + "&gx=" + notice.gx + "&", kHtml);
}

void Simulator::serve_counter(const httplib::Request& request, httplib::Response& response) {
  Params params = Params::of_target(request.target);
  // Only the counter path with an id parameter answers; anything else is an empty 404.
  if (request.path != "/count1/count.asp" || !params.has("id")) {
    response.status = 404;
    response.set_content("", kHtml);
    return;
  }
  std::uint64_t count;
  {
    std::lock_guard lock(mutex_);
    // Counts start at 1 for each id and are shown by /__sim/counts. The third hit replies
    // "document.write('3');".
    count = ++counts_[params.get("id")];
  }
  response.set_content("document.write('" + std::to_string(count) + "');", "application/x-javascript");
}

}  // namespace yanzhou::sim
