#pragma once
// The browser's cookie store as the request paths see it, and the reads and writes of cookie texts
// against it. The browser-backed store mirrors the embedded browser's store; MemoryCookieStore serves
// tests and headless use. Every store is safe to use from several threads.

#include <string>
#include <string_view>

namespace yanzhou {

class CookieStore {
 public:
  virtual ~CookieStore() = default;

  // The cookies the store would send to `url` (RFC 6265 domain, path, Secure and expiry matching),
  // as "name=value; name=value"; HttpOnly ones only when include_http_only.
  virtual std::string cookies_for(std::string_view url, bool include_http_only) const = 0;

  // Stores a session cookie for the host of `url` and every host below it, path "/": a cookie the
  // program writes by address serves the whole site it names.
  virtual void set_cookie(std::string_view url, std::string_view name, std::string_view value) = 0;
};

// The cookie text the store holds for `address` ("http://" is put in front of an address without a
// scheme), ordinary and HttpOnly cookies together. There is no limit on the text's length.
std::string read_browser_cookies(const CookieStore& store, std::string_view address);

// The ordinary (not HttpOnly) cookies the store holds for the host of `domain`.
std::string read_domain_cookies(const CookieStore& store, std::string_view domain);

// Writes every name=value pair of `cookies` into the store as a session cookie of the address's host
// ("https://" kept when the address has it, else "http://").
void write_browser_cookies(CookieStore& store, std::string_view address, std::string_view cookies);

}  // namespace yanzhou
