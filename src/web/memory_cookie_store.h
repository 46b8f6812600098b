#pragma once
// A cookie store held in memory, with RFC 6265 domain, path, Secure and expiry matching. It keeps
// HttpOnly cookies and serves the tests and headless use of the request paths.

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "web/cookie_store.h"

namespace yanzhou {

// When a cookie expires, to the second: a range that holds any date a server may send (the nanosecond
// clock of system_clock ends in 2262).
using CookieTime = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;
CookieTime cookie_time_now();

struct StoredCookie {
  std::string name;
  std::string value;
  std::string domain;  // lower case, without a leading dot
  std::string path = "/";
  bool host_only = false;
  bool secure = false;
  bool http_only = false;
  std::optional<CookieTime> expires;  // none: a session cookie
};

// The cookie a Set-Cookie header value received from `url` sets, as a browser reads it; nothing when the
// header holds no cookie or names a Domain the sender may not set (see CookieStore::add_from_header).
std::optional<StoredCookie> parse_set_cookie(std::string_view url, std::string_view set_cookie);

class MemoryCookieStore : public CookieStore {
 public:
  std::string cookies_for(std::string_view url, bool include_http_only) const override;
  void add_from_header(std::string_view url, std::string_view set_cookie) override;

  // Adds or replaces (same name, domain and path) a cookie; an expiry in the past removes it.
  void add(StoredCookie cookie);
  std::vector<StoredCookie> all() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<StoredCookie> cookies_;  // in creation order
};

}  // namespace yanzhou
