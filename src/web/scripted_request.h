#pragma once
// The request path of the advertising platform. It ties each request to the browser cookie store in
// both directions: the cookies the store holds for the request's address go out merged with the
// caller's, and each cookie the reply sets goes back into the store as the reply set it (its domain or
// host-only, path, expiry, HttpOnly, Secure), so the browser and later requests see it.

#include <string>

#include "web/http_transfer.h"

namespace yanzhou {

class CookieStore;

struct ScriptedRequestCall {
  std::string url;            // in
  std::string method;         // in/out: upper-cased; empty means GET
  std::string post_data;      // in: sent when body_bytes is empty
  std::string cookie;         // in/out: the merged cookie text on return
  std::string reply_cookies;  // out: "a=1; b=2;"
  std::string extra_headers;  // in/out: CR LF separated lines; empty: the default block, written back
  std::string location;       // out: the reply's Location, trimmed
  bool no_redirect = false;   // in
  int timeout_seconds = 0;    // in: -1 the client's own time-outs; 0 or less otherwise 15 s
  std::string reply_headers;  // out: the reply's header lines (status line not included)
  std::string body_bytes;     // in: sent instead of post_data when not empty
  TransferFailure failure = TransferFailure::none;  // out: what went wrong; `read` when the body was cut
  std::string final_url;                            // out: the address of the last request sent
  long status_code = 0;                             // out: the last reply's status code
};

class ScriptedRequest {
 public:
  explicit ScriptedRequest(CookieStore& store) : store_(store) {}

  // The reply body as received; empty when the request fails (nothing else is reported).
  std::string scripted_request_bytes(ScriptedRequestCall& call);
  // The same, as text up to the first zero byte.
  std::string scripted_request(ScriptedRequestCall& call);

  static std::string default_header_block(const std::string& url);

 private:
  CookieStore& store_;
};

}  // namespace yanzhou
