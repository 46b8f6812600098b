/*
 * Reads cookie texts out of a CookieStore and writes name=value texts into it. A read asks
 * cookies_for twice, without and then with HttpOnly cookies, and merge_cookies joins the two
 * texts. A write splits the text at ";" and hands each pair to set_cookie, which builds a
 * Set-Cookie header value for the bare scheme-and-host address and passes it to add_from_header.
 */
#include "web/cookie_store.h"

#include "base/text.h"
#include "web/cookie_text.h"

namespace yanzhou {
namespace {

bool has_scheme(std::string_view address) {
  return ascii_istarts_with(address, "http://") || ascii_istarts_with(address, "https://");
}

std::string store_address(std::string_view address) {
  return has_scheme(address) ? std::string(address) : "http://" + std::string(address);
}

}  // namespace

void CookieStore::set_cookie(std::string_view url, std::string_view name, std::string_view value) {
  // With no Domain attribute the cookie stays host-only, and the name is trimmed while the value
  // goes in exactly as given.
  std::string header = std::string(trim_blanks(name)) + "=" + std::string(value) + "; Path=/";
  if (ascii_istarts_with(url, "https://")) header += "; Secure";
  add_from_header(url, header);
}

std::string read_browser_cookies(const CookieStore& store, std::string_view address) {
  std::string url = store_address(address);
  std::string ordinary = store.cookies_for(url, false);
  std::string with_http_only = store.cookies_for(url, true);
  // The HttpOnly-inclusive text is the fresh side, so its pairs come first; merge_cookies also
  // strips every blank from both texts.
  merge_cookies(ordinary, with_http_only);
  return ordinary;
}

std::string read_domain_cookies(const CookieStore& store, std::string_view domain) {
  std::string scheme = ascii_istarts_with(domain, "https://") ? "https://" : "http://";
  return store.cookies_for(scheme + host_of_url(domain), false);
}

void write_browser_cookies(CookieStore& store, std::string_view address, std::string_view cookies) {
  std::string url = (ascii_istarts_with(address, "https://") ? "https://" : "http://") + host_of_url(address);
  for (std::string_view piece : split_pieces(cookies, ";")) {
    std::size_t eq = piece.find('=');
    // A piece without "=" is skipped, so "a=1; flag; b=2" writes only a and b.
    if (eq == std::string_view::npos) continue;
    store.set_cookie(url, piece.substr(0, eq), piece.substr(eq + 1));
  }
}

}  // namespace yanzhou
