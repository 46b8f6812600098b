#include "sessions/advisor_session.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "jobs/controls/market_page.h"
#include "jobs/memory_window.h"
#include "support/http_client.h"
#include "support/sim_process.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou {
namespace {

class AdvisorSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_transport_settings({sim_.connect_to(), sim_.variable("YANZHOU_CA_FILE")});
    config_.advisor_host = sim_.variable("YANZHOU_ADVISOR_HOST");
  }
  void TearDown() override { set_transport_settings({}); }

  // Logs in through the simulator's form the way the browser would, and keeps its cookies; `secure` marks
  // them Secure and `host_only` drops their Domain, as a real service may set them.
  void log_in_browser(bool secure = false, bool host_only = false) {
    testing::HttpCall call;
    call.url = "https://" + config_.advisor_host + "/login";
    call.method = "POST";
    call.body = "username=a&password=b";
    call.connect_to = sim_.connect_to();
    call.ca_file = sim_.variable("YANZHOU_CA_FILE");
    for (const std::string& line : testing::http_call(call).all("Set-Cookie")) {
      std::string set_cookie;
      for (std::string_view piece : split_pieces(line, "; ")) {
        if (host_only && piece.starts_with("Domain=")) continue;
        set_cookie += (set_cookie.empty() ? "" : "; ") + std::string(piece);
      }
      browser_.add_from_header(call.url, secure ? set_cookie + "; Secure" : set_cookie);
    }
  }

  testing::SimProcess sim_;
  ServiceConfig config_;
  MemoryCookieStore browser_;
  MemoryWindow window_;
  SessionTexts session_;
};

TEST_F(AdvisorSessionTest, ConfirmsWithTheBrowsersCookiesAndKeepsTheToken) {
  EXPECT_FALSE(confirm_advisor_login(window_, browser_, session_, config_));  // before logging in
  EXPECT_EQ(window_.messages().back(), "登录失败 请重新登录");
  EXPECT_EQ(window_.text(controls::market::kLoginButton), "点击登录淘宝账号");
  EXPECT_EQ(session_.advisor_token.get(), "");

  log_in_browser();
  ASSERT_TRUE(confirm_advisor_login(window_, browser_, session_, config_));
  EXPECT_EQ(window_.messages().back(), "登录成功");
  EXPECT_EQ(window_.text(controls::market::kLoginButton), "登录成功");
  std::string token = session_.advisor_token.get();
  EXPECT_EQ(token.size(), 13u);  // "=" and the token, as the page gives it
  EXPECT_NE(session_.advisor_cookie.get().find("cookie2="),
            std::string::npos);                                // the HttpOnly session cookie
  const std::string account = session_.advisor_account.get();  // the page's loginUserId: 9 digits
  EXPECT_EQ(account.size(), 9u);
  EXPECT_EQ(account.find_first_not_of("0123456789"), std::string::npos) << account;

  // A later login replaces the token.
  browser_.clear();
  log_in_browser();
  ASSERT_TRUE(confirm_advisor_login(window_, browser_, session_, config_));
  EXPECT_NE(session_.advisor_token.get(), token);
}

TEST_F(AdvisorSessionTest, ConfirmsWithSecureSessionCookies) {
  struct Case {
    const char* name;
    bool host_only;
  };
  for (const Case& c : {Case{"Secure, for the site", false}, Case{"Secure, for the host alone", true}}) {
    SCOPED_TRACE(c.name);
    browser_.clear();
    log_in_browser(true, c.host_only);
    ASSERT_EQ(read_browser_cookies(browser_, config_.advisor_host), "");  // none of them over plain http
    ASSERT_TRUE(confirm_advisor_login(window_, browser_, session_, config_));
    EXPECT_NE(session_.advisor_cookie.get().find("cookie2="), std::string::npos);
  }
}

}  // namespace
}  // namespace yanzhou
