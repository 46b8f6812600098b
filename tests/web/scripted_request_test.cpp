#include "web/scripted_request.h"

#include <gtest/gtest.h>

#include "support/raw_http_server.h"
#include "test_servers.h"
#include "web/cookie_store.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou {
namespace {

using testing::RawHttpServer;
using testing::TestServers;

class ScriptedRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers_ = new TestServers(); }
  static void TearDownTestSuite() {
    delete servers_;
    servers_ = nullptr;
  }
  static TestServers* servers_;
  MemoryCookieStore store_;
  ScriptedRequest request_{store_};
};
TestServers* ScriptedRequestTest::servers_ = nullptr;

TEST_F(ScriptedRequestTest, DefaultsWithOnlyAnAddress) {
  RawHttpServer raw([](const std::string&) {
    using namespace std::string_literals;
    return "HTTP/1.1 200 OK\r\nSet-Cookie: plain=1\r\nLocation:  /next \r\nContent-Length: 3\r\n\r\na\0b"s;
  });
  ScriptedRequestCall call;
  call.url = raw.url("/info");
  EXPECT_EQ(request_.scripted_request(call), "a");
  EXPECT_EQ(call.method, "GET");
  EXPECT_EQ(call.extra_headers, ScriptedRequest::default_header_block(call.url));
  EXPECT_EQ(call.location, "/next");
  EXPECT_EQ(call.reply_cookies, "plain=1;");
  EXPECT_EQ(call.cookie, "plain=1;");  // a cookie without attributes goes into the text and the store
  EXPECT_EQ(read_domain_cookies(store_, "127.0.0.1"), "plain=1");
  EXPECT_TRUE(call.reply_headers.starts_with("Set-Cookie: plain=1\r\n"));

  call.body_bytes.clear();
  EXPECT_EQ(request_.scripted_request_bytes(call), std::string("a\0b", 3));

  std::vector<std::string> requests = raw.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "GET /info HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(raw.port()) +
                             "\r\nReferer: " + call.url +
                             "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                             "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
  EXPECT_NE(requests[1].find("\r\nCookie: plain=1;\r\n"), std::string::npos);  // the second request sends it
}

TEST_F(ScriptedRequestTest, PostsTheFormWithTheCallersCookiesWinning) {
  MemoryCookieStore& store = store_;
  store.add_from_header("https://shop.test/", "SID=from-store; Domain=shop.test");
  store.add_from_header("https://shop.test/", "other=s; Domain=shop.test");
  ScriptedRequestCall call;
  call.url = "https://sub.shop.test/form";
  call.method = "post";
  call.post_data = "token=t&x=%E8%BF%9E";
  call.cookie = "sid=mine";
  EXPECT_EQ(request_.scripted_request(call), "POST token=t&x=%E8%BF%9E application/x-www-form-urlencoded");
  EXPECT_EQ(call.method, "POST");
  EXPECT_EQ(call.cookie, "sid=mine; other=s;");

  ScriptedRequestCall echo;
  echo.url = "https://sub.shop.test/cookies";
  echo.cookie = "sid=mine";
  // The store keeps "SID" and "sid" apart; the caller's value is the one sent for both.
  std::string sent = request_.scripted_request(echo);
  EXPECT_EQ(sent.find("from-store"), std::string::npos) << sent;
  EXPECT_NE(sent.find("sid=mine"), std::string::npos) << sent;
}

TEST_F(ScriptedRequestTest, ReplyCookiesFlowIntoTheTextAndTheStore) {
  ScriptedRequestCall login;
  login.url = "http://shop.test/login";
  request_.scripted_request(login);
  EXPECT_EQ(login.cookie, "sid=abc; lang=zh;");
  EXPECT_EQ(read_domain_cookies(store_, "shop.test"), "sid=abc; lang=zh");

  // The next request sends them through the store even when the caller's text is empty.
  ScriptedRequestCall next;
  next.url = "http://sub.shop.test/cookies";
  EXPECT_EQ(request_.scripted_request(next), "sid=abc; lang=zh;");

  // A deletion leaves the caller's text; the store is not told and keeps its copy.
  ScriptedRequestCall logout;
  logout.url = "http://shop.test/logout";
  logout.cookie = login.cookie;
  request_.scripted_request(logout);
  EXPECT_EQ(logout.cookie, "lang=zh;");
  EXPECT_EQ(read_domain_cookies(store_, "shop.test"), "sid=abc; lang=zh");
}

TEST_F(ScriptedRequestTest, AnotherSiteNeitherReadsNorPlantsTheSessionsCookies) {
  ScriptedRequestCall leak;
  leak.url = "http://shop.test/leak";
  leak.cookie = "sid=secret";
  EXPECT_EQ(request_.scripted_request(leak), "cookie=[] auth=[]");

  ScriptedRequestCall plant;
  plant.url = "http://shop.test/to-evil";
  plant.cookie = "sid=mine";
  EXPECT_EQ(request_.scripted_request(plant), "ok");
  EXPECT_EQ(plant.reply_cookies, "");
  EXPECT_EQ(plant.cookie, "sid=mine;");
  EXPECT_EQ(read_domain_cookies(store_, "shop.test"), "sid=mine");
}

TEST_F(ScriptedRequestTest, FailuresGiveAnEmptyBodyAndStillWriteCookiesBack) {
  int refused_port = testing::unused_port();
  TransportSettings settings = transport_settings();
  settings.connect_to.push_back("gone.test:80:127.0.0.1:" + std::to_string(refused_port));
  set_transport_settings(settings);
  ScriptedRequestCall call;
  call.url = "http://gone.test/x";
  call.cookie = "a=1";
  EXPECT_EQ(request_.scripted_request(call), "");
  EXPECT_EQ(call.reply_headers, "");
  EXPECT_EQ(call.cookie, "a=1;");
  EXPECT_EQ(read_domain_cookies(store_, "gone.test"), "a=1");

  ScriptedRequestCall foreign;
  foreign.url = "https://foreign.test/json";
  EXPECT_EQ(request_.scripted_request(foreign), "");

  ScriptedRequestCall slow;
  slow.url = "http://shop.test/slow";
  slow.timeout_seconds = 1;
  EXPECT_EQ(request_.scripted_request(slow), "");

  ScriptedRequestCall injected;
  injected.url = "http://shop.test/json";
  injected.method = "GET /x HTTP/1.1\r\nX:";
  EXPECT_EQ(request_.scripted_request(injected), "");
}

TEST_F(ScriptedRequestTest, RedirectControl) {
  ScriptedRequestCall follow;
  follow.url = "http://shop.test/hop";
  EXPECT_EQ(request_.scripted_request(follow), "hop=1");
  ScriptedRequestCall stay;
  stay.url = "http://shop.test/hop";
  stay.no_redirect = true;
  EXPECT_EQ(request_.scripted_request(stay), "");
  EXPECT_EQ(stay.location, "/cookies");
  EXPECT_NE(stay.cookie.find("hop=1;"), std::string::npos);
}

}  // namespace
}  // namespace yanzhou
