#include "web/memory_cookie_store.h"

#include <curl/curl.h>

#include <algorithm>

#include "base/text.h"
#include "web/cookie_text.h"
#include "web/url_origin.h"

namespace yanzhou {

CookieTime cookie_time_now() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}
namespace {

struct UrlParts {
  bool secure = false;
  std::string host;
  std::string path = "/";
};

UrlParts parse_url(std::string_view url) {
  UrlParts parts;
  parts.secure = ascii_istarts_with(url, "https://");
  parts.host = host_of_url(url);
  std::size_t scheme_end = url.find("://");
  std::string_view rest = scheme_end == std::string_view::npos ? url : url.substr(scheme_end + 3);
  std::size_t slash = rest.find('/');
  if (slash != std::string_view::npos) {
    std::string_view path = rest.substr(slash);
    path = path.substr(0, path.find_first_of("?#"));
    parts.path = path.empty() ? "/" : std::string(path);
  }
  return parts;
}

bool domain_matches(const StoredCookie& cookie, const std::string& host) {
  if (host == cookie.domain) return true;
  if (cookie.host_only) return false;
  return host.size() > cookie.domain.size() && host.ends_with(cookie.domain) &&
         host[host.size() - cookie.domain.size() - 1] == '.';
}

bool path_matches(const std::string& cookie_path, const std::string& request_path) {
  if (request_path == cookie_path) return true;
  if (!request_path.starts_with(cookie_path)) return false;
  return cookie_path.ends_with('/') || request_path[cookie_path.size()] == '/';
}

// The directory of the request path (RFC 6265 default-path).
std::string default_path(const std::string& request_path) {
  std::size_t last = request_path.rfind('/');
  return last == 0 || last == std::string::npos ? "/" : request_path.substr(0, last);
}

bool expired(const StoredCookie& cookie, CookieTime now) {
  return cookie.expires && *cookie.expires <= now;
}

}  // namespace

std::string MemoryCookieStore::cookies_for(std::string_view url, bool include_http_only) const {
  UrlParts request = parse_url(url);
  CookieTime now = cookie_time_now();
  std::vector<const StoredCookie*> chosen;
  {
    std::lock_guard lock(mutex_);
    for (const StoredCookie& cookie : cookies_) {
      if (!domain_matches(cookie, request.host) || !path_matches(cookie.path, request.path)) continue;
      if (cookie.secure && !request.secure) continue;
      if (cookie.http_only && !include_http_only) continue;
      if (expired(cookie, now)) continue;
      chosen.push_back(&cookie);
    }
    // Longer paths first; among equal paths the earlier cookie first.
    std::stable_sort(chosen.begin(), chosen.end(), [](const StoredCookie* a, const StoredCookie* b) {
      return a->path.size() > b->path.size();
    });
    std::string text;
    for (const StoredCookie* cookie : chosen) {
      if (!text.empty()) text += "; ";
      text += cookie->name;
      text += '=';
      text += cookie->value;
    }
    return text;
  }
}

void MemoryCookieStore::add(StoredCookie cookie) {
  std::lock_guard lock(mutex_);
  auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const StoredCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  bool remove = expired(cookie, cookie_time_now());
  if (same != cookies_.end()) {
    if (remove) {
      cookies_.erase(same);
    } else {
      *same = std::move(cookie);  // keeps its place: the creation time of the old cookie stays
    }
  } else if (!remove) {
    cookies_.push_back(std::move(cookie));
  }
}

std::optional<StoredCookie> parse_set_cookie(std::string_view url, std::string_view set_cookie) {
  UrlParts request = parse_url(url);
  std::vector<std::string_view> parts = split_pieces(set_cookie, ";");
  if (parts.empty()) return std::nullopt;
  std::string_view pair = trim_blanks(parts[0]);
  std::size_t eq = pair.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  StoredCookie cookie;
  cookie.name = std::string(trim_blanks(pair.substr(0, eq)));
  cookie.value = std::string(trim_blanks(pair.substr(eq + 1)));
  if (cookie.name.empty()) return std::nullopt;
  cookie.domain = request.host;
  cookie.host_only = true;
  cookie.path = default_path(request.path);
  bool have_max_age = false;
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string_view attribute = trim_blanks(parts[i]);
    std::size_t at = attribute.find('=');
    std::string key = ascii_lowercase(trim_blanks(attribute.substr(0, at)));
    std::string value =
        at == std::string_view::npos ? "" : std::string(trim_blanks(attribute.substr(at + 1)));
    if (key == "domain" && !value.empty()) {
      std::string domain = ascii_lowercase(value.front() == '.' ? value.substr(1) : value);
      if (is_public_suffix(domain)) {
        // A public suffix only as the sender's own name, and then for the sender alone.
        if (domain != request.host) return std::nullopt;
        continue;
      }
      if (!yanzhou::domain_matches(request.host, domain)) return std::nullopt;  // not the sender's domain
      cookie.domain = domain;
      cookie.host_only = false;
    } else if (key == "path" && !value.empty() && value.front() == '/') {
      cookie.path = value;
    } else if (key == "secure") {
      cookie.secure = true;
    } else if (key == "httponly") {
      cookie.http_only = true;
    } else if (key == "max-age" && !value.empty()) {
      have_max_age = true;
      // Beyond ten thousand years every age is the same: not before the program ends.
      long long seconds = std::min(std::atoll(value.c_str()), 315'360'000'000LL);
      cookie.expires = cookie_time_now() + std::chrono::seconds(seconds);
      if (seconds <= 0) cookie.expires = CookieTime{};
    } else if (key == "expires" && !have_max_age) {
      time_t when = curl_getdate(value.c_str(), nullptr);
      if (when != -1) cookie.expires = CookieTime(std::chrono::seconds(when));
    }
  }
  if (cookie.secure && !request.secure) return std::nullopt;  // only a secure origin sets a Secure cookie
  return cookie;
}

void MemoryCookieStore::add_from_header(std::string_view url, std::string_view set_cookie) {
  if (std::optional<StoredCookie> cookie = parse_set_cookie(url, set_cookie)) add(std::move(*cookie));
}

std::vector<StoredCookie> MemoryCookieStore::all() const {
  std::lock_guard lock(mutex_);
  return cookies_;
}

void MemoryCookieStore::clear() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}

}  // namespace yanzhou
