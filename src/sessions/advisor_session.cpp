#include "sessions/advisor_session.h"

#include "jobs/controls/market_page.h"
#include "web/codecs.h"
#include "web/fetch_page.h"

namespace yanzhou {

bool confirm_advisor_login(WindowModel& window, const CookieStore& store, SessionTexts& session,
                           const ServiceConfig& config, bool quiet) {
  // The store is read for the address the page is fetched from: over https, so Secure cookies count.
  const std::string home = "https://" + config.advisor_host + "/portal/home.htm";
  session.advisor_cookie.set(read_browser_cookies(store, home));
  FetchPageCall call;
  call.url = home;
  call.cookie = session.advisor_cookie.get();
  std::string page = fetch_page(call);
  session.advisor_cookie.set(*call.cookie);  // with the reply's cookies merged in
  const std::string account = text_between(page, "loginUserId=", ";");
  if (account.empty()) {
    if (!quiet) window.show_message("登录失败 请重新登录");
    return false;
  }
  session.advisor_account.set(account);
  session.advisor_token.set(text_between(page, "Token", ";"));
  if (!quiet) window.show_message("登录成功");
  window.set_text(controls::market::kLoginButton, "登录成功");
  return true;
}

}  // namespace yanzhou
