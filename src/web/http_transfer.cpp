/*
 * Performs one HTTP or HTTPS exchange through libcurl and follows redirects itself, one hop at a
 * time. perform_http_transfer sets the handle up once with configure_handle. For each hop it then
 * sets the headers and the request, runs curl_easy_perform, and asks next_hop whether to go on and
 * where. The callbacks write into a shared Exchange that points at the result, and each hop clears
 * the header block and body first, so only the last reply is kept. A single deadline derived from
 * the time-outs bounds all hops together.
 */
#include "web/http_transfer.h"

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>

#include "base/text.h"
#include "web/transport_settings.h"
#include "web/url_origin.h"

namespace yanzhou {
namespace {

constexpr int kMaxRedirects = 10;

bool curl_ready() {
  // A function-local static runs the global initialisation once per process, and a libcurl without
  // TLS support counts as unavailable.
  static const bool ready = [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && (info->features & CURL_VERSION_SSL);
  }();
  return ready;
}

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};

bool append(Slist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) return false;
  // When the list is not empty, grown is the same head, and reset without the release would free
  // the list it still holds; on failure the old list stays owned.
  list.release();
  list.reset(grown);
  return true;
}

// State the callbacks of one call share.
struct Exchange {
  HttpTransferResult* result = nullptr;
  long idle_timeout_ms = 0;
  std::chrono::steady_clock::time_point last_progress = std::chrono::steady_clock::now();
  // -1 makes the first progress call always count as progress.
  curl_off_t last_bytes = -1;
  std::string extra_ca_pem;
  std::size_t max_body_bytes = kMaxReplyBytes;
  bool too_large = false;
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  std::string_view line(data, size * count);
  HttpTransferResult& result = *exchange->result;
  if (line.starts_with("HTTP/")) {  // a new reply (redirect hop, 100 Continue, proxy CONNECT): keep the last
    result.header_block.clear();
    result.headers_complete = false;
  }
  // Returning a count other than size * count makes libcurl end the transfer with an error, and
  // too_large tells the caller why.
  if (result.header_block.size() + line.size() > kMaxReplyHeaderBytes) {
    exchange->too_large = true;
    return 0;  // ends the transfer
  }
  result.header_block += line;
  // The blank line ends the current reply's headers.
  if (line == "\r\n" || line == "\n") result.headers_complete = true;
  return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  std::string& body = exchange->result->body;
  // Comparing with the room left avoids overflowing body.size() plus the chunk. With a cap of 100
  // and a 90-byte body, a 20-byte chunk stops the transfer. The body never grows past the cap, so
  // the subtraction cannot wrap.
  if (size * count > exchange->max_body_bytes - body.size()) {
    exchange->too_large = true;
    return 0;  // ends the transfer
  }
  body.append(data, size * count);
  return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  auto* exchange = static_cast<Exchange*>(user);
  auto now = std::chrono::steady_clock::now();
  // Any change in the byte count restarts the idle clock.
  if (downloaded + uploaded != exchange->last_bytes) {
    exchange->last_bytes = downloaded + uploaded;
    exchange->last_progress = now;
    return 0;
  }
  auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(now - exchange->last_progress).count();
  // A non-zero return aborts the transfer: with an idle time-out of 5000 ms, more than 5 s without
  // new bytes stops it.
  return exchange->idle_timeout_ms > 0 && idle > exchange->idle_timeout_ms ? 1 : 0;
}

// Adds the extra CA to the verification store of the connection, beside the system's.
CURLcode on_ssl_context(CURL*, void* ssl_context, void* user) {
  const std::string& pem = static_cast<Exchange*>(user)->extra_ca_pem;
  // The certificates are added to this connection's store. A text that yields no entries fails the
  // connection with CURLE_SSL_CACERT_BADFILE, which failure_of maps to send, and entries without a
  // certificate are skipped.
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return CURLE_OUT_OF_MEMORY;
  STACK_OF(X509_INFO)* infos = PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (!infos) return CURLE_SSL_CACERT_BADFILE;
  for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
    X509_INFO* info = sk_X509_INFO_value(infos, i);
    if (info->x509) X509_STORE_add_cert(store, info->x509);
  }
  sk_X509_INFO_pop_free(infos, X509_INFO_free);
  return CURLE_OK;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_http_url(const std::string& url) {
  // Both a scheme prefix in any letter case and an origin that parses are required.
  return (ascii_istarts_with(url, "http://") || ascii_istarts_with(url, "https://")) &&
         origin_of_url(url).has_value();
}

bool header_named(const std::string& line, std::string_view name) {
  // The name must be followed directly by ":", so "cookie: a=1" matches, while "Cookie2: x" and
  // "Cookie : x" do not.
  return line.size() > name.size() && ascii_istarts_with(line, name) && line[name.size()] == ':';
}

bool valid_header_line(const std::string& line) {
  // A line with CR or LF in it could carry a further header line, so it is refused.
  return line.find(':') != std::string::npos && line.find_first_of("\r\n") == std::string::npos;
}

bool valid_verb(const std::string& verb) {
  // The verb must be a non-empty run of HTTP token characters.
  if (verb.empty()) return false;
  for (char c : verb) {
    bool token = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!token) return false;
  }
  return true;
}

TransferFailure failure_of(CURLcode code, CURL* handle, const HttpTransferResult& result) {
  // These codes fail before or while the request is sent. Otherwise, a complete header block means
  // the body broke off (read), and a recorded connect time means the request went out but no reply
  // came (no_response).
  switch (code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SEND_ERROR:
    case CURLE_READ_ERROR:
      return TransferFailure::send;
    default:
      break;
  }
  if (result.headers_complete) return TransferFailure::read;
  curl_off_t connect_time = 0;
  curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connect_time);
  return connect_time > 0 ? TransferFailure::no_response : TransferFailure::send;
}

struct Hop {
  std::string url;
  std::string method;
  bool send_body;
  // The comparison is always with the caller's first origin, not the previous hop's.
  bool same_origin;  // the hop goes to the origin the caller addressed
  bool first;
};

// What stays the same for every hop: verification, callbacks, proxy, host mappings, time-outs, the proxy's
// credentials and the cookie engine; the caller's header lines and verb are checked here too.
TransferFailure configure_handle(CURL* handle, const HttpTransferRequest& request, Exchange& exchange,
                                 const TransportSettings& settings, Slist& connect_to) {
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Redirects are handled by the loop in perform_http_transfer, so each hop passes next_hop's
  // checks.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &exchange);

  if (!settings.ca_file.empty()) {
    // The file is read on each call, and each TLS connection gets its certificates from it.
    exchange.extra_ca_pem = read_file(settings.ca_file);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, on_ssl_context);
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, &exchange);
  }

  // An empty proxy text tells libcurl to use no proxy, not even one from the environment.
  std::string proxy = request.proxy.empty() ? "" : "http://" + request.proxy;
  if (curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str()) != CURLE_OK) return TransferFailure::session;

  // libcurl keeps the list pointer, so the caller's Slist must outlive every perform.
  for (const std::string& entry : settings.connect_to) {
    if (!append(connect_to, entry)) return TransferFailure::connection;
  }
  if (curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connect_to.get()) != CURLE_OK)
    return TransferFailure::connection;

  // Only the connect phase is set here; the idle time-out is enforced by on_progress, and the
  // overall time-out is set per hop.
  if (request.connect_timeout_ms > 0 &&
      curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, request.connect_timeout_ms) != CURLE_OK)
    return TransferFailure::timeouts;

  // Proxy credentials are set only when both the user and the password are present.
  if (!request.proxy_user.empty() && !request.proxy_password.empty()) {
    if (curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC)) != CURLE_OK ||
        curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, request.proxy_user.c_str()) != CURLE_OK ||
        curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, request.proxy_password.c_str()) != CURLE_OK)
      return TransferFailure::credentials;
  }

  // The empty file name turns the engine on without reading a file, so cookies a hop receives go
  // out on the later hops of this handle.
  if (request.cookie_engine && curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "") != CURLE_OK)
    return TransferFailure::cookies;

  // The header lines and the verb are checked only after the other options are set, so their
  // failures are reported only when everything before them succeeded.
  for (const std::string& line : request.header_lines) {
    if (!valid_header_line(line)) return TransferFailure::headers;
  }
  if (!valid_verb(request.method)) return TransferFailure::request;
  return TransferFailure::none;
}

// The header lines of one hop, kept alive while the hop is sent.
struct HopHeaders {
  // libcurl keeps pointers into the list and the cookie text, so this object must live until the
  // hop's perform returns.
  Slist lines;
  std::string cookie;
  bool has_cookie = false;
};

// The caller's header lines for this hop, with the Cookie line handed to the cookie engine after a
// redirect (so one line carries both), and no cookies or credentials for another origin.
TransferFailure set_hop_headers(CURL* handle, const HttpTransferRequest& request, const Hop& hop,
                                HopHeaders& headers) {
  for (const std::string& line : request.header_lines) {
    bool sensitive = header_named(line, "Cookie") || header_named(line, "Authorization");
    // Cookie and Authorization lines never go to an origin other than the first.
    if (!hop.same_origin && sensitive) continue;
    if (!hop.first && request.cookie_engine && header_named(line, "Cookie")) {
      // substr(7) skips "Cookie:". CURLOPT_COOKIE makes libcurl send this text and the engine's
      // cookies in one Cookie line instead of two.
      headers.cookie = std::string(trim_blanks(std::string_view(line).substr(7)));
      headers.has_cookie = true;
      continue;
    }
    if (!append(headers.lines, line)) return TransferFailure::headers;
  }
  if (!append(headers.lines, "Expect:")) return TransferFailure::headers;  // no 100-continue round trip
  if (curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.lines.get()) != CURLE_OK)
    return TransferFailure::headers;
  // nullptr clears the previous hop's cookie text.
  curl_easy_setopt(handle, CURLOPT_COOKIE, headers.has_cookie ? headers.cookie.c_str() : nullptr);

  // Server credentials go only to the first origin, and nullptr clears them on other hops.
  bool with_credentials = !request.server_user.empty() && !request.server_password.empty() && hop.same_origin;
  curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
  if (curl_easy_setopt(handle, CURLOPT_USERNAME, with_credentials ? request.server_user.c_str() : nullptr) !=
          CURLE_OK ||
      curl_easy_setopt(handle, CURLOPT_PASSWORD,
                       with_credentials ? request.server_password.c_str() : nullptr) != CURLE_OK)
    return TransferFailure::credentials;
  return TransferFailure::none;
}

// The address, verb and body of this hop.
TransferFailure set_hop_request(CURL* handle, const HttpTransferRequest& request, const Hop& hop) {
  if (curl_easy_setopt(handle, CURLOPT_URL, hop.url.c_str()) != CURLE_OK) return TransferFailure::bad_url;
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);  // resets the previous hop's method and body
  // This clears a custom verb left by the previous hop.
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, nullptr);
  CURLcode set = CURLE_OK;
  if (hop.method == "HEAD") {
    set = curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
  } else if (hop.send_body) {
    // The explicit size lets the body contain zero bytes; libcurl uses request.body's buffer in
    // place, and the request outlives the transfer.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    set = curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.data());
    // POSTFIELDS makes the verb POST, so any other verb that carries a body, such as PUT, needs
    // CUSTOMREQUEST.
    if (set == CURLE_OK && hop.method != "POST")
      set = curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  } else if (hop.method != "GET") {
    set = curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
  }
  return set == CURLE_OK ? TransferFailure::none : TransferFailure::request;
}

// Where a redirect reply leads: nowhere (the exchange ends with this reply), to the next hop, or to a hop
// that is refused.
struct Redirect {
  std::optional<Hop> hop;
  bool refused = false;
};

Redirect next_hop(CURL* handle, const HttpTransferRequest& request, const Hop& hop, long status,
                  int redirects, const std::optional<UrlOrigin>& first_origin) {
  bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
  char* location = nullptr;
  // With FOLLOWLOCATION off, libcurl still reports where the redirect leads, resolved against this
  // hop's address.
  curl_easy_getinfo(handle, CURLINFO_REDIRECT_URL, &location);
  // Replies such as 304 end the exchange. After 10 followed redirects, the eleventh request's
  // reply is returned as it is, not as a failure.
  if (!request.follow_redirects || !redirect || !location || redirects >= kMaxRedirects ||
      !is_http_url(location))
    return {};
  Hop next = hop;
  next.url = location;
  next.first = false;
  next.same_origin = first_origin && origin_of_url(next.url) == first_origin;
  // 303 always, and 301/302 after a POST, continue as GET without a body, as browsers do.
  if (status == 303 || ((status == 301 || status == 302) && hop.method == "POST")) {
    // A HEAD request stays HEAD.
    if (next.method != "HEAD") next.method = "GET";
    next.send_body = false;
  }
  // A body (the ad reports' carries the token) never goes to another origin, and nothing leaves https
  // for plain http.
  std::optional<UrlOrigin> from = origin_of_url(hop.url), to = origin_of_url(next.url);
  // An address whose origin cannot be parsed counts as elsewhere.
  bool elsewhere = !from || !to || !(*from == *to);
  bool keeps_body = status == 307 || status == 308 || next.send_body;
  bool downgrade = from && to && from->scheme == "https" && to->scheme == "http";
  if (downgrade || (elsewhere && keeps_body)) return {std::nullopt, true};
  return {std::move(next), false};
}

}  // namespace

HttpTransferResult perform_http_transfer(const HttpTransferRequest& request) {
  HttpTransferResult result;
  auto fail = [&](TransferFailure failure) {
    // The result is reset, so a failure carries none of the data of earlier hops.
    result = HttpTransferResult{};
    result.failure = failure;
    return result;
  };
  if (!curl_ready()) return fail(TransferFailure::unavailable);
  if (!is_http_url(request.url)) return fail(TransferFailure::bad_url);
  std::unique_ptr<CURL, EasyDeleter> owner(curl_easy_init());
  CURL* handle = owner.get();
  if (!handle) return fail(TransferFailure::session);

  Exchange exchange;
  exchange.result = &result;
  exchange.idle_timeout_ms = request.idle_timeout_ms;
  exchange.max_body_bytes = request.max_body_bytes;
  // When both time-outs are zero, total_ms is zero and no overall limit is set.
  const long total_ms = kDeadlinePhases * std::max(request.connect_timeout_ms, request.idle_timeout_ms);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(total_ms);
  Slist connect_to;
  TransferFailure configured = configure_handle(handle, request, exchange, transport_settings(), connect_to);
  if (configured != TransferFailure::none) return fail(configured);

  const std::optional<UrlOrigin> first_origin = origin_of_url(request.url);
  std::optional<Hop> hop = Hop{request.url, request.method, request.send_body, true, true};
  // redirects counts the hops already done, so the first hop sees 0.
  for (int redirects = 0; hop; ++redirects) {
    HopHeaders headers;
    TransferFailure set = set_hop_headers(handle, request, *hop, headers);
    if (set == TransferFailure::none) set = set_hop_request(handle, request, *hop);
    if (set != TransferFailure::none) return fail(set);
    if (total_ms > 0) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // A hop with no time left is not sent.
      if (left.count() <= 0) return fail(TransferFailure::no_response);
      // Each hop gets only the time left, so all hops share one deadline.
      curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }

    // The result is cleared so it describes only this hop's reply, and final_url follows the hop
    // being sent.
    result.header_block.clear();
    result.body.clear();
    result.headers_complete = false;
    result.final_url = hop->url;
    // The idle tracking restarts for the new hop.
    exchange.last_bytes = -1;
    exchange.last_progress = std::chrono::steady_clock::now();

    CURLcode code = curl_easy_perform(handle);
    // too_large is checked before the code, because the callback's 0 return also makes perform
    // fail; the body is dropped, but the header block is kept.
    if (exchange.too_large) {
      result.body.clear();
      result.failure = TransferFailure::too_large;
      return result;
    }
    if (code != CURLE_OK) {
      result.failure = failure_of(code, handle, result);
      return result;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status_code);
    Redirect redirect = next_hop(handle, request, *hop, result.status_code, redirects, first_origin);
    // A refused redirect ends the loop with the redirect reply's headers in the result and the
    // failure set.
    if (redirect.refused) result.failure = TransferFailure::redirect_elsewhere;
    hop = std::move(redirect.hop);
  }
  return result;
}

}  // namespace yanzhou
