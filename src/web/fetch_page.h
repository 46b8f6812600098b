#pragma once
// The request path of the Business Advisor side, the remote notice and the usage pings: one HTTP or
// HTTPS request with the default header lines, the caller's cookie text, the reply's cookies collected,
// numbered failure texts, and HTML replies decoded by the character set their meta tag declares.

#include <optional>
#include <string>

#include "web/http_transfer.h"

namespace yanzhou {

enum class HttpMethod { get, post, head, put };

struct FetchPageCall {
  std::string url;                      // in: "http://" or "https://" address
  HttpMethod method = HttpMethod::get;  // in
  std::string post_data;                // in: the body; empty sends none
  std::optional<std::string> cookie;    // in/out: sent as the Cookie line; supplied (even empty) turns the
                                        // cookie engine on and receives the merge with the reply's cookies
  std::string reply_cookies;            // out (appended): the reply's cookies, "a=1; b=2"
  std::string extra_headers;            // in: header lines, each ending in CR LF
  std::string reply_headers;            // out: the raw header block of the last reply
  bool no_redirect = false;             // in
  std::string server_user, server_password;         // in: Basic credentials at the server
  std::string proxy;                                // in: "host:port"
  std::string proxy_user, proxy_password;           // in: Basic credentials at the proxy
  int timeout_seconds = 0;                          // in: per phase; 0 or less means 30
  std::string location;                             // out: the Location of the reply; untouched when none
  std::string status;                               // out: "200 OK", or the numbered failure text
  std::string reply_bytes;                          // out: the raw reply body
  TransferFailure failure = TransferFailure::none;  // out: what went wrong; `read` when the body was cut
  std::string final_url;                            // out: the address of the last request sent
};

// Failure texts written to `status`, by what libcurl reported:
//   700 libcurl could not be initialised or lacks TLS
//   701 not an http or https address, or one that cannot be parsed
//   702 no easy handle, or the proxy was refused
//   703 a host mapping was refused
//   704 the verb or the body was refused
//   705 the time-outs were refused
//   707 server or proxy credentials were refused
//   708 the cookie engine could not be turned on
//   710 a header line without ":" or with a line break in it
//   711 resolving, connecting, TLS (certificate verification included) or sending failed
//   712 the request went out but no complete reply header block came back (time-out, no status line)
//   713 the body broke off after the header block: the body so far is kept, and `status` then becomes
//       the reply's status text; also a reply past the size cap (kMaxReplyBytes), of which nothing is kept
// Every request ends within four times its time-out, redirects included (a reply that trickles in
// byte by byte never resets that deadline).
//   709 a redirect that is not followed: a 307/308 to another origin (a body is never re-sent there) or
//       any hop from https to http; nothing is sent there and the outputs keep their values. (Redirects
//       are followed hop by hop here, so switching them on or off never fails.)
// Sends the request and returns the reply body as text (up to its first zero byte), decoded to UTF-8
// when an HTML meta tag in its first 1024 bytes declares a character set; the empty text on failure.
std::string fetch_page(FetchPageCall& call);

// The header block with the default lines appended, each when its test finds it absent.
std::string fetch_page_header_block(const std::string& extra_headers,
                                    const std::optional<std::string>& cookie);

// What the engine reads out of a reply header block.
struct ReplyHeaderFields {
  std::string status;   // from the 10th character of the first line to its end
  std::string cookies;  // "a=1; b=2" (no separator at the end)
  bool has_location = false;
  std::string location;
  std::string block;  // the block with every "Set-Cookie" in any letter case written "Set-Cookie"
};
// Which of a reply's cookies the caller keeps: those that a reply from `setting_host` may set for
// `target_host` (see reply_cookie_applies).
struct CookieScope {
  std::string setting_host, target_host;
};
ReplyHeaderFields parse_reply_headers(const std::string& block, const CookieScope* scope = nullptr);

}  // namespace yanzhou
