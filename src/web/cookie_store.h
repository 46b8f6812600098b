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

  // Takes one Set-Cookie header value received in a reply from `url`, as a browser does: the cookie keeps
  // its own Domain (host-only without one), Path, expiry, HttpOnly and Secure. A Domain that does not
  // cover the host of `url`, or that is a public suffix, drops the cookie, and so does Secure from http.
  virtual void add_from_header(std::string_view url, std::string_view set_cookie) = 0;

  // Stores a session cookie of the host of `url` alone (host-only, path "/", Secure for an https
  // address): what the program writes by address never reaches the site's other hosts.
  void set_cookie(std::string_view url, std::string_view name, std::string_view value);
};

// The cookie text the store holds for `address` ("http://" is put in front of an address without a
// scheme), ordinary and HttpOnly cookies together. There is no limit on the text's length.
std::string read_browser_cookies(const CookieStore& store, std::string_view address);

// The ordinary (not HttpOnly) cookies the store holds for the host of `domain`.
std::string read_domain_cookies(const CookieStore& store, std::string_view domain);

// Writes every name=value pair of `cookies` into the store with set_cookie, for the address's host alone
// ("https://" kept when the address has it, else "http://"). Replies' cookies are not written this way:
// they go to add_from_header as the reply set them.
void write_browser_cookies(CookieStore& store, std::string_view address, std::string_view cookies);

}  // namespace yanzhou
