#pragma once
// Origins of addresses as libcurl's URL parser reads them, and the domain rules of cookies. Decisions about
// where cookies and credentials may go are made on these, never on a text search in the address.

#include <optional>
#include <string>
#include <string_view>

namespace yanzhou {

struct UrlOrigin {
  std::string scheme;  // lower case
  std::string host;    // lower case, without brackets for IPv6
  long port = 0;       // the scheme's default port when the address names none

  bool operator==(const UrlOrigin&) const = default;
};

// The origin of an http or https address; nothing for anything else or an address that does not parse.
std::optional<UrlOrigin> origin_of_url(std::string_view url);

// The host, path and fragment of an address as the same parser reads them (host lower case); nothing for
// an address that does not parse.
struct UrlPlace {
  std::string host;
  std::string path;
  std::string fragment;
};
std::optional<UrlPlace> place_of_url(std::string_view url);

// Whether `host` is `domain` or lies below it (both lower case, no leading dot on `domain`).
bool domain_matches(std::string_view host, std::string_view domain);

// Whether `domain` (lower case, no leading dot) is a public suffix, under which unrelated sites register:
// every single-label name (com, cn, net, org, test, localhost, ...) and a short built-in list of the
// two-label suffixes these services and their users live under (com.cn, net.cn, ...). A cookie never
// names one as its Domain.
bool is_public_suffix(std::string_view domain);

// Whether a cookie set by a reply from `setting_host` (the Set-Cookie value, attributes included) may be
// kept for `target_host`: a cookie without a Domain attribute belongs to its setting host alone; one with
// a Domain attribute that covers its setting host and is no public suffix applies to every host below it
// (a public suffix that is the setting host itself keeps the cookie to that host).
bool reply_cookie_applies(std::string_view set_cookie_value, std::string_view setting_host,
                          std::string_view target_host);

}  // namespace yanzhou
