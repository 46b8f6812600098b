/*
 * Reads the ad platform's login user info and confirms the seller's browser login.
 * confirm_ad_login takes the browser store's cookies for the ad host and sends the user-info
 * request with them. It keeps the cookie the call leaves behind and stores the reply's token and
 * nick in the shared session texts. Only a non-empty token together with a non-empty cookie counts
 * as a login. After that the cookie is read from the store once more.
 */
#include "sessions/ad_session.h"

#include <simdjson.h>

#include <optional>

#include "jobs/controls/ad_pages.h"
#include "web/codecs.h"
#include "web/scripted_request.h"

namespace yanzhou {

namespace {

// The first string under `name`, depth first: where the user info keeps it, whatever the order of its keys.
std::optional<std::string_view> string_under(simdjson::dom::element element, std::string_view name,
                                             int depth) {
  // Past 32 levels of nesting the search gives up, so a deeply nested reply cannot recurse without
  // bound.
  if (depth > 32) return std::nullopt;
  // get returns an error code, so a false result means the element is an object. Keys are visited
  // in document order.
  if (simdjson::dom::object object; !element.get(object)) {
    for (auto [key, value] : object) {
      std::string_view text;
      // A key that matches but holds no string is not taken, and its value is still searched for a
      // deeper match.
      if (key == name && !value.get(text)) return text;
      if (auto found = string_under(value, name, depth + 1)) return found;
    }
  } else if (simdjson::dom::array array; !element.get(array)) {
    for (simdjson::dom::element item : array) {
      if (auto found = string_under(item, name, depth + 1)) return found;
    }
  }
  return std::nullopt;
}

std::string user_info_string(std::string_view user_info, std::string_view name) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  // A reply that is not valid JSON gives an empty text, the same as a reply without the key. For
  // example, {"data":{"token":"ab"}} asked for "token" gives "ab".
  if (parser.parse(simdjson::padded_string(user_info)).get(root)) return {};
  return std::string(string_under(root, name, 0).value_or(""));
}

}  // namespace

std::string login_token(std::string_view user_info) {
  return user_info_string(user_info, "token");
}

std::string login_nick(std::string_view user_info) {
  return user_info_string(user_info, "nickName");
}

std::string ad_login_address(const ServiceConfig& config) {
  return "https://" + config.ad_host + "/#!/login";
}

bool confirm_ad_login(WindowModel& window, CookieStore& store, SessionTexts& session,
                      const ServiceConfig& config, bool quiet) {
  namespace page = controls::ad;
  // When the caption already says logged in, no request is sent and the session texts stay as they
  // are.
  if (window.text(page::kLoginButton) == kAdLoggedIn) {
    window.set_text(page::kLoginBrowser, ad_login_address(config));
    return true;
  }
  session.ad_cookie.set(read_browser_cookies(store, "https://" + config.ad_host));
  // Over HTTPS, as the login page itself: the session cookie and the token never cross the network in
  // the clear.
  ScriptedRequestCall call;
  call.url = "https://" + config.ad_host + "/bpenv/getLoginUserInfo.htm";
  call.cookie = session.ad_cookie.get();
  std::string reply = ScriptedRequest(store).scripted_request(call);
  // The cookie is kept as the call leaves it. Without this, cookies set by the reply would be lost
  // before the checks below.
  session.ad_cookie.set(call.cookie);
  session.ad_token.set(login_token(reply));
  session.ad_account.set(login_nick(reply));
  // Both values are needed: a token without a cookie, or a cookie without a token, is a failed
  // login.
  if (session.ad_token.get().empty() || session.ad_cookie.get().empty()) {
    if (!quiet) window.show_message("登录失败 请检查");
    return false;
  }
  // On success the cookie is read again from the store for the ad host, and this replaces the one
  // the call returned.
  session.ad_cookie.set(read_browser_cookies(store, "https://" + config.ad_host));
  if (!quiet) window.show_message("登录成功 ");
  window.set_text(page::kLoginButton, kAdLoggedIn);
  return true;
}

}  // namespace yanzhou
