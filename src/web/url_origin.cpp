/*
 * Parses addresses with libcurl's URL parser into an origin (scheme, host, port) or a place (host,
 * path, fragment), and decides whether a cookie from a reply may be kept for a host. Each parse
 * creates its own handle, and a unique_ptr with UrlDeleter frees it on every return path. url_part
 * copies one part out of the handle and frees libcurl's buffer. The cookie rule reads the last
 * Domain attribute, refuses public suffixes except as the setting host itself, and otherwise
 * requires both hosts to lie at or below that domain.
 */
#include "web/url_origin.h"

#include <curl/curl.h>

#include <memory>

#include "base/text.h"

namespace yanzhou {
namespace {

// Lets unique_ptr release the handle with curl_url_cleanup, so the early returns below leak
// nothing.
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// Returns nothing when libcurl reports an error or gives back no text; otherwise the text is
// copied into a std::string before curl_free releases libcurl's buffer.
std::optional<std::string> url_part(CURLU* url, CURLUPart part, unsigned flags) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// The value of the Domain attribute, lower case and without its leading dot; empty when there is none.
std::string domain_attribute(std::string_view set_cookie_value) {
  std::string domain;
  std::vector<std::string_view> pieces = split_pieces(set_cookie_value, ";");
  // Starts at 1 because piece 0 is the cookie's own name=value, so a cookie named "domain" is
  // never read as the attribute.
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    std::string_view piece = trim_blanks(pieces[i]);
    std::size_t eq = piece.find('=');
    // Pieces without '=' such as HttpOnly or Secure are skipped, and the attribute name is
    // compared regardless of case.
    if (eq == std::string_view::npos || !ascii_iequals(trim_blanks(piece.substr(0, eq)), "domain")) continue;
    std::string_view value = trim_blanks(piece.substr(eq + 1));
    // Only one leading dot is removed: ".shop.test" becomes "shop.test".
    if (value.starts_with('.')) value.remove_prefix(1);
    domain = ascii_lowercase(value);  // the last Domain attribute counts
  }
  return domain;
}

}  // namespace

std::optional<UrlOrigin> origin_of_url(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  // The string_view is copied because curl_url_set needs a NUL-terminated string.
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  std::optional<std::string> scheme = url_part(parsed.get(), CURLUPART_SCHEME, 0);
  std::optional<std::string> host = url_part(parsed.get(), CURLUPART_HOST, 0);
  std::optional<std::string> port = url_part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host || host->empty() || !port) return std::nullopt;
  UrlOrigin origin{ascii_lowercase(*scheme), ascii_lowercase(*host), std::atol(port->c_str())};
  if (origin.scheme != "http" && origin.scheme != "https") return std::nullopt;
  // "[::1]" becomes "::1"; the size check leaves at least one character between the brackets.
  if (origin.host.size() > 2 && origin.host.front() == '[' && origin.host.back() == ']')
    origin.host = origin.host.substr(1, origin.host.size() - 2);
  return origin;
}

std::optional<UrlPlace> place_of_url(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  // A missing part becomes an empty string rather than a failure; only the host is lower-cased.
  return UrlPlace{ascii_lowercase(url_part(parsed.get(), CURLUPART_HOST, 0).value_or("")),
                  url_part(parsed.get(), CURLUPART_PATH, 0).value_or(""),
                  url_part(parsed.get(), CURLUPART_FRAGMENT, 0).value_or("")};
}

bool domain_matches(std::string_view host, std::string_view domain) {
  if (domain.empty()) return false;
  // A host matches only at a label boundary: "side.shop.test" is below "shop.test", but
  // "ashop.test" is not, because the character before the suffix must be a dot.
  if (host == domain) return true;
  return host.size() > domain.size() && host.ends_with(domain) &&
         host[host.size() - domain.size() - 1] == '.';
}

bool is_public_suffix(std::string_view domain) {
  // A full public suffix list is not worth carrying for a tool that talks to two services; these are the
  // suffixes their hosts, the simulator's and the sellers' own sites sit under.
  static constexpr std::string_view kTwoLabelSuffixes[] = {"com.cn", "net.cn", "org.cn", "gov.cn",
                                                           "edu.cn", "ac.cn",  "com.hk", "com.tw"};
  // Empty names and names with a dot at either end count as suffixes, so a cookie naming one is
  // refused.
  if (domain.empty() || domain.starts_with('.') || domain.ends_with('.')) return true;
  if (domain.find('.') == std::string_view::npos) return true;
  for (std::string_view suffix : kTwoLabelSuffixes) {
    if (domain == suffix) return true;
  }
  return false;
}

bool reply_cookie_applies(std::string_view set_cookie_value, std::string_view setting_host,
                          std::string_view target_host) {
  std::string domain = domain_attribute(set_cookie_value);
  // Without a Domain attribute the cookie is host-only and needs an exact match.
  if (domain.empty()) return setting_host == target_host;
  // Domain=test sent from subway.shop.test is refused for every target, because it is not the
  // setting host.
  if (is_public_suffix(domain)) return domain == setting_host && setting_host == target_host;
  // Domain=shop.test set by subway.shop.test applies to side.shop.test but not to other.test.
  return domain_matches(setting_host, domain) && domain_matches(target_host, domain);
}

}  // namespace yanzhou
