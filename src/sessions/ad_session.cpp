#include "sessions/ad_session.h"

#include "jobs/controls/ad_pages.h"
#include "web/codecs.h"
#include "web/scripted_request.h"

namespace yanzhou {

std::string ad_login_address(const ServiceConfig& config) {
  return "https://" + config.ad_host + "/#!/login";
}

bool confirm_ad_login(WindowModel& window, CookieStore& store, SessionTexts& session,
                      const ServiceConfig& config) {
  namespace page = controls::ad;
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
  session.ad_cookie.set(call.cookie);
  session.ad_token.set(text_between(reply, "\",\"token\":\"", "\",\""));
  if (session.ad_token.get().empty() || session.ad_cookie.get().empty()) {
    window.show_message("登录失败 请检查");
    return false;
  }
  session.ad_cookie.set(read_browser_cookies(store, "https://" + config.ad_host));
  window.show_message("登录成功 ");
  window.set_text(page::kLoginButton, kAdLoggedIn);
  return true;
}

}  // namespace yanzhou
