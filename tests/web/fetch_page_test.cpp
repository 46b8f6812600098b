#include "web/fetch_page.h"

#include <gtest/gtest.h>

#include "support/raw_http_server.h"
#include "test_servers.h"
#include "web/transport_settings.h"

namespace yanzhou {
namespace {

using testing::RawHttpServer;
using testing::TestServers;

constexpr const char* kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";

class FetchPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers_ = new TestServers(); }
  static void TearDownTestSuite() {
    delete servers_;
    servers_ = nullptr;
  }
  static TestServers* servers_;
};
TestServers* FetchPageTest::servers_ = nullptr;

std::string fetch(const std::string& url) {
  FetchPageCall call;
  call.url = url;
  return fetch_page(call);
}

TEST_F(FetchPageTest, SendsTheDefaultLinesInOrder) {
  RawHttpServer raw([](const std::string&) { return kOk; });
  std::string host = "Host: 127.0.0.1:" + std::to_string(raw.port()) + "\r\n";
  const std::string defaults =
      "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)\r\n"
      "Accept: text/html, application/xhtml+xml, */*\r\n"
      "Accept-Encoding: gbk, GB2312\r\n"
      "Accept-Language: zh-cn\r\n"
      "Content-Type: application/x-www-form-urlencoded\r\n"
      "Cache-Control: no-cache\r\n";

  EXPECT_EQ(fetch(raw.url("/p?q=1")), "ok");
  FetchPageCall with_cookie;
  with_cookie.url = raw.url();
  with_cookie.cookie = "a=1; b=2";
  EXPECT_EQ(fetch_page(with_cookie), "ok");
  FetchPageCall bare_host;
  bare_host.url = "http://127.0.0.1:" + std::to_string(raw.port());
  fetch_page(bare_host);
  FetchPageCall post;
  post.url = raw.url("/form");
  post.method = HttpMethod::post;
  post.post_data = "k=%E8%BF%9E&x=1";
  fetch_page(post);

  std::vector<std::string> requests = raw.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0], "GET /p?q=1 HTTP/1.1\r\n" + host + defaults + "\r\n");
  EXPECT_EQ(requests[1], "GET / HTTP/1.1\r\n" + host + defaults + "Cookie: a=1; b=2\r\n\r\n");
  EXPECT_TRUE(requests[2].starts_with("GET / HTTP/1.1\r\n"));
  EXPECT_EQ(requests[3],
            "POST /form HTTP/1.1\r\n" + host + defaults + "Content-Length: 15\r\n\r\nk=%E8%BF%9E&x=1");
}

TEST_F(FetchPageTest, CredentialsAndProxy) {
  RawHttpServer raw([](const std::string&) { return kOk; });
  FetchPageCall call;
  call.url = raw.url("/secret");
  call.server_user = "user";
  call.server_password = "pass";
  EXPECT_EQ(fetch_page(call), "ok");
  // The raw server acting as the proxy sees the absolute address and the proxy's credentials.
  FetchPageCall proxied;
  proxied.url = "http://far.test/x";
  proxied.proxy = "127.0.0.1:" + std::to_string(raw.port());
  proxied.proxy_user = "pu";
  proxied.proxy_password = "pp";
  EXPECT_EQ(fetch_page(proxied), "ok");
  std::vector<std::string> requests = raw.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos);
  EXPECT_TRUE(requests[1].starts_with("GET http://far.test/x HTTP/1.1\r\n"));
  EXPECT_NE(requests[1].find("\r\nProxy-Authorization: Basic cHU6cHA=\r\n"), std::string::npos);
}

TEST_F(FetchPageTest, CookiesOfTheReply) {
  for (const char* scheme : {"http", "https"}) {
    SCOPED_TRACE(scheme);
    const std::string base = std::string(scheme) + "://shop.test";
    FetchPageCall login;
    login.url = base + "/login";
    login.cookie = "old=1; sid=0";
    EXPECT_EQ(fetch_page(login), "ok");
    EXPECT_EQ(login.reply_cookies, "sid=abc;lang=zh");  // the merge takes the blanks out of both texts
    EXPECT_EQ(*login.cookie, "sid=abc; lang=zh; old=1");
    EXPECT_EQ(login.status, "200 OK");
    EXPECT_NE(login.reply_headers.find("Set-Cookie: sid=abc; Path=/; HttpOnly\r\n"), std::string::npos);

    // Without a cookie text the reply's cookies are still listed, and nothing is merged.
    FetchPageCall plain;
    plain.url = base + "/login";
    fetch_page(plain);
    EXPECT_EQ(plain.reply_cookies, "sid=abc; lang=zh");
    EXPECT_FALSE(plain.cookie.has_value());

    FetchPageCall logout;
    logout.url = base + "/logout";
    logout.cookie = "sid=abc; a=1; sid=zzz";
    fetch_page(logout);
    EXPECT_EQ(*logout.cookie, "a=1");
  }
}

TEST_F(FetchPageTest, RedirectsCarryCookiesOnlyWhenSupplied) {
  FetchPageCall supplied;
  supplied.url = "http://shop.test/hop";
  supplied.cookie = "a=1";
  EXPECT_EQ(fetch_page(supplied), "hop=1; a=1");  // one Cookie line with both
  EXPECT_EQ(supplied.status, "200 OK");

  FetchPageCall empty;
  empty.url = "http://shop.test/hop";
  empty.cookie = "";
  EXPECT_EQ(fetch_page(empty), "hop=1");

  EXPECT_EQ(fetch("http://shop.test/hop"), "");  // cookie engine off

  // Another host does not get the caller's cookies.
  FetchPageCall away;
  away.url = "http://shop.test/elsewhere";
  away.cookie = "a=1";
  EXPECT_EQ(fetch_page(away), "");

  FetchPageCall stay;
  stay.url = "http://shop.test/hop";
  stay.no_redirect = true;
  stay.location = "untouched";
  fetch_page(stay);
  EXPECT_EQ(stay.status, "302 Found");
  EXPECT_EQ(stay.location, "/cookies");
  FetchPageCall no_location;
  no_location.url = "http://shop.test/cookies";
  no_location.location = "untouched";
  fetch_page(no_location);
  EXPECT_EQ(no_location.location, "untouched");
}

TEST_F(FetchPageTest, NothingSecretFollowsARedirectToAnotherSite) {
  // The other site's address carries this site's address in its query: only the parsed origin counts.
  FetchPageCall call;
  call.url = "http://shop.test/leak";
  call.cookie = "sid=secret";
  call.server_user = "user";
  call.server_password = "pass";
  EXPECT_EQ(fetch_page(call), "cookie=[] auth=[]");
  EXPECT_EQ(*call.cookie, "sid=secret");
}

TEST_F(FetchPageTest, ReplyCookiesCountOnlyWhereTheirSiteMayPlaceThem) {
  struct Case {
    const char* path;
    const char* reply_cookies;
    const char* cookie;
  };
  const Case cases[] = {
      // Another site sets a cookie of its own and one claiming this site's domain: neither is kept.
      {"/to-evil", "", "sid=mine"},
      // A host of the same site: its cookie for the whole site is kept, its host-only one is not.
      {"/to-sub", "site=1", "site=1; sid=mine"},
      {"/login", "sid=abc;lang=zh", "sid=abc; lang=zh"},  // the merge takes the blanks out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FetchPageCall call;
    call.url = std::string("http://shop.test") + c.path;
    call.cookie = "sid=mine";
    EXPECT_EQ(fetch_page(call), "ok");
    EXPECT_EQ(call.reply_cookies, c.reply_cookies);
    EXPECT_EQ(*call.cookie, c.cookie);
  }
}

TEST_F(FetchPageTest, ADrippingReplyEndsAtTheDeadlineAndAHugeOneIsRefused) {
  FetchPageCall drip;
  drip.url = "http://shop.test/drip";
  drip.timeout_seconds = 1;  // each byte comes well within the phase time-out; the whole takes a minute
  drip.reply_bytes = "before";
  std::string dripped = fetch_page(drip);
  EXPECT_EQ(dripped, drip.reply_bytes);
  EXPECT_EQ(drip.status, "200 OK");  // the body broke off, what came is kept
  EXPECT_LT(drip.reply_bytes.size(), 600u);

  FetchPageCall huge;
  huge.url = "http://shop.test/big?mb=65";
  huge.reply_bytes = "before";
  EXPECT_EQ(fetch_page(huge), "");
  EXPECT_EQ(huge.status, "713 读取数据失败!");
  EXPECT_EQ(huge.reply_bytes, "before");
}

TEST_F(FetchPageTest, StatusBodiesAndCharsets) {
  FetchPageCall missing;
  missing.url = "https://shop.test/missing";
  EXPECT_EQ(fetch_page(missing), "nothing here");
  EXPECT_EQ(missing.status, "404 Not Found");

  EXPECT_EQ(fetch("http://shop.test/utf8-page"),
            "<html><head><meta charset=\"utf-8\"></head><body>连衣裙</body></html>");
  FetchPageCall gbk;
  gbk.url = "http://shop.test/gbk-page";
  EXPECT_TRUE(fetch_page(gbk).ends_with("<body>连衣裙</body></html>"));
  EXPECT_TRUE(gbk.reply_bytes.ends_with("<body>\xC1\xAC\xD2\xC2\xC8\xB9</body></html>"));
  EXPECT_EQ(fetch("http://shop.test/json"), "{\"keyword\":\"\xE8\xBF\x9E\\u8863\"}");

  FetchPageCall big;
  big.url = "https://shop.test/big?mb=24";
  EXPECT_EQ(fetch_page(big).size(), 24u << 20);
}

TEST_F(FetchPageTest, Failures) {
  struct Case {
    std::string url;
    std::string status;
  };
  int refused_port = testing::unused_port();
  TransportSettings settings = transport_settings();
  settings.connect_to.push_back("refused.test:80:127.0.0.1:" + std::to_string(refused_port));
  set_transport_settings(settings);
  const Case cases[] = {
      {"ftp://shop.test/", "701 解析URL地址失败!"},
      {"not an address", "701 解析URL地址失败!"},
      {"http://refused.test/", "711 发送请求失败!"},
      {"https://foreign.test/json", "711 发送请求失败!"},  // a certificate of another CA
      {"http://no-such-host.invalid/", "711 发送请求失败!"},
  };
  for (const Case& c : cases) {
    FetchPageCall call;
    call.url = c.url;
    call.cookie = "keep=1";
    call.reply_bytes = "before";
    call.location = "before";
    EXPECT_EQ(fetch_page(call), "") << c.url;
    EXPECT_EQ(call.status, c.status) << c.url;
    EXPECT_EQ(*call.cookie, "keep=1");
    EXPECT_EQ(call.reply_bytes, "before");
    EXPECT_EQ(call.location, "before");
  }

  FetchPageCall bad_header;
  bad_header.url = "http://shop.test/json";
  bad_header.extra_headers = "NoColonHere\r\n";
  EXPECT_EQ(fetch_page(bad_header), "");
  EXPECT_EQ(bad_header.status, "710 设置协议头失败!");
}

TEST_F(FetchPageTest, TimeOutAndBrokenReplies) {
  FetchPageCall slow;
  slow.url = "http://shop.test/slow";
  slow.timeout_seconds = 1;
  EXPECT_EQ(fetch_page(slow), "");  // the reply would come after 3 s
  EXPECT_EQ(slow.status, "712 服务器未响应!");

  RawHttpServer garbage([](const std::string&) { return std::string("no status line here\r\n\r\n"); });
  FetchPageCall odd;
  odd.url = garbage.url();
  EXPECT_EQ(fetch_page(odd), "");
  EXPECT_EQ(odd.status, "712 服务器未响应!");

  // The body breaks off after the header block: what came is kept and the status is the reply's.
  RawHttpServer cut([](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial");
  });
  FetchPageCall partial;
  partial.url = cut.url();
  EXPECT_EQ(fetch_page(partial), "partial");
  EXPECT_EQ(partial.status, "200 OK");
  EXPECT_EQ(partial.failure, TransferFailure::read);  // the caller knows the body is not whole
  EXPECT_EQ(partial.final_url, cut.url());

  RawHttpServer whole([](const std::string&) { return std::string(kOk); });
  FetchPageCall complete;
  complete.url = whole.url();
  EXPECT_EQ(fetch_page(complete), "ok");
  EXPECT_EQ(complete.failure, TransferFailure::none);
}

TEST_F(FetchPageTest, ARedirectElsewhereIsNotFollowed) {
  struct Case {
    std::string url;
    HttpMethod method;
  };
  const Case cases[] = {
      {"https://shop.test/redirect?status=307&to=https://sub.shop.test/sink", HttpMethod::post},
      {"https://shop.test/redirect?status=308&to=https://shop.test:8443/sink", HttpMethod::post},
      {"https://shop.test/redirect?status=301&to=http://shop.test/sink", HttpMethod::get},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    servers_->clear_received();
    FetchPageCall call;
    call.url = c.url;
    call.method = c.method;
    call.post_data = c.method == HttpMethod::post ? "token=t" : "";
    call.cookie = "sid=secret";
    call.reply_bytes = "before";
    EXPECT_EQ(fetch_page(call), "");
    EXPECT_EQ(call.status, "709 重定向设置失败!");
    EXPECT_EQ(call.failure, TransferFailure::redirect_elsewhere);
    EXPECT_EQ(call.final_url, c.url);
    EXPECT_EQ(call.reply_bytes, "before");
    EXPECT_EQ(*call.cookie, "sid=secret");
    EXPECT_TRUE(servers_->received().empty());
  }

  // On the same origin the body goes along.
  FetchPageCall same;
  same.url = "https://shop.test/redirect?status=308&to=/sink";
  same.method = HttpMethod::post;
  same.post_data = "token=t";
  EXPECT_EQ(fetch_page(same), "POST token=t");
  EXPECT_EQ(same.failure, TransferFailure::none);
  EXPECT_EQ(same.final_url, "https://shop.test/sink");
}

}  // namespace
}  // namespace yanzhou
