/*
 * Tests ScriptedRequest against the suite-wide TestServers and against one-off RawHttpServer
 * instances that return fixed replies. Each test fills a ScriptedRequestCall with an address and,
 * as needed, a method, post data and cookie text, then calls scripted_request or
 * scripted_request_bytes. It checks both the returned body and the fields written back into the
 * call: method, header blocks, location, reply cookies, merged cookie text, failure kind, status
 * and final address. Each test gets a fresh MemoryCookieStore behind request_, so cookies set by
 * one call in a test reach that test's later calls.
 */
#include "web/scripted_request.h"

#include <gtest/gtest.h>

#include "support/raw_http_server.h"
#include "test_servers.h"
#include "web/codecs.h"
#include "web/cookie_store.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou {
namespace {

using testing::RawHttpServer;
using testing::TestServers;

// The address of the test servers' page that sets `set_cookie` as its reply's cookie.
std::string setting(const std::string& page, const std::string& set_cookie) {
  // The cookie string travels as the "c" query value, which the /set route sends back as a
  // Set-Cookie header.
  return page + "?c=" + url_encode(set_cookie, true, true);
}

// The servers live for the whole suite, because their constructor installs process-wide transport
// settings that route the test host names to them.
class ScriptedRequestTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { servers_ = new TestServers(); }
  static void TearDownTestSuite() {
    delete servers_;
    servers_ = nullptr;
  }
  static TestServers* servers_;
  MemoryCookieStore store_;
  // Declared after store_, so the store already exists when request_ is built from it.
  ScriptedRequest request_{store_};
};
TestServers* ScriptedRequestTest::servers_ = nullptr;

TEST_F(ScriptedRequestTest, DefaultsWithOnlyAnAddress) {
  RawHttpServer raw([](const std::string&) {
    using namespace std::string_literals;
    // The body holds a zero byte, and the Location value carries spaces on both sides.
    return "HTTP/1.1 200 OK\r\nSet-Cookie: plain=1\r\nLocation:  /next \r\nContent-Length: 3\r\n\r\na\0b"s;
  });
  ScriptedRequestCall call;
  call.url = raw.url("/info");
  // The text form stops at the zero byte; the byte form below returns all three bytes.
  EXPECT_EQ(request_.scripted_request(call), "a");
  EXPECT_EQ(call.method, "GET");
  // With no headers given, the call's header block is filled with the default one, whose Referer
  // is the call's own address.
  EXPECT_EQ(call.extra_headers, ScriptedRequest::default_header_block(call.url));
  EXPECT_EQ(call.location, "/next");
  EXPECT_EQ(call.reply_cookies, "plain=1;");
  // A cookie without attributes is written back with a trailing ";", for example "plain=1" becomes
  // "plain=1;".
  EXPECT_EQ(call.cookie, "plain=1;");  // a cookie without attributes goes into the text and the store
  EXPECT_EQ(read_domain_cookies(store_, "127.0.0.1"), "plain=1");
  EXPECT_TRUE(call.reply_headers.starts_with("Set-Cookie: plain=1\r\n"));

  call.body_bytes.clear();
  EXPECT_EQ(request_.scripted_request_bytes(call), std::string("a\0b", 3));

  std::vector<std::string> requests = raw.requests();
  ASSERT_EQ(requests.size(), 2u);
  // The first request has no Cookie line: nothing is stored yet, and the caller's text is empty.
  EXPECT_EQ(requests[0], "GET /info HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(raw.port()) +
                             "\r\nReferer: " + call.url +
                             "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                             "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; Trident/5.0)\r\n"
                             "Content-Type: application/x-www-form-urlencoded\r\n\r\n");
  // The cookie from the first reply is sent back on the second request.
  EXPECT_NE(requests[1].find("\r\nCookie: plain=1;\r\n"), std::string::npos);  // the second request sends it
}

TEST_F(ScriptedRequestTest, PostsTheFormWithTheCallersCookiesWinning) {
  MemoryCookieStore& store = store_;
  // Both cookies carry Domain=shop.test, so they also apply to the sub.shop.test request below.
  store.add_from_header("https://shop.test/", "SID=from-store; Domain=shop.test");
  store.add_from_header("https://shop.test/", "other=s; Domain=shop.test");
  ScriptedRequestCall call;
  call.url = "https://sub.shop.test/form";
  call.method = "post";
  call.post_data = "token=t&x=%E8%BF%9E";
  call.cookie = "sid=mine";
  // /form echoes the method, the body and the Content-Type, showing the uppercased method, the
  // form data unchanged and the default content type.
  EXPECT_EQ(request_.scripted_request(call), "POST token=t&x=%E8%BF%9E application/x-www-form-urlencoded");
  EXPECT_EQ(call.method, "POST");
  // The store's "other" is appended. The store's "SID" is left out because the caller already
  // supplied "sid".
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
  // /login sends one header named in lower case and one in the usual case; both are picked up.
  EXPECT_EQ(login.cookie, "sid=abc; lang=zh;");
  EXPECT_EQ(store_.cookies_for("http://shop.test/", true), "sid=abc; lang=zh");
  // Reading cookies by domain leaves out sid, which the reply marked HttpOnly.
  EXPECT_EQ(read_domain_cookies(store_, "shop.test"), "lang=zh");  // sid stays HttpOnly, as it was set

  // The next request sends them through the store even when the caller's text is empty.
  ScriptedRequestCall next;
  next.url = "http://shop.test/cookies";
  // /cookies echoes the Cookie header it received, so this shows what the store sent.
  EXPECT_EQ(request_.scripted_request(next), "sid=abc; lang=zh;");

  // A deletion leaves the caller's text; the store takes the reply's cookie as it was set.
  ScriptedRequestCall logout;
  logout.url = "http://shop.test/logout";
  logout.cookie = login.cookie;
  request_.scripted_request(logout);
  // The reply's sid=deleted drops sid from the caller's text, while the store keeps the literal
  // value.
  EXPECT_EQ(logout.cookie, "lang=zh;");
  EXPECT_EQ(store_.cookies_for("http://shop.test/", true), "sid=deleted; lang=zh");
}

TEST_F(ScriptedRequestTest, ReplyCookiesAreStoredAsTheReplySetThem) {
  struct Case {
    const char* page;
    const char* set_cookie;
    const char* reply_cookies;
    std::optional<StoredCookie> stored;  // its expiry only told by `lasting`
    bool lasting = false;
  };
  // Covered here: a host-only cookie, a Domain with a leading dot, a default path taken from
  // "/a/set" as "/a", and Max-Age giving an expiry. The last two cases are rejected: a
  // public-suffix Domain, and a Domain that does not match the host. Rejected cookies also leave
  // reply_cookies empty.
  const Case cases[] = {
      {"https://sub.shop.test/set", "ses=1; Path=/; HttpOnly; Secure", "ses=1;",
       StoredCookie{"ses", "1", "sub.shop.test", "/", true, true, true, {}}},
      {"https://sub.shop.test/set", "site=2; Domain=.shop.test; Path=/", "site=2;",
       StoredCookie{"site", "2", "shop.test", "/", false, false, false, {}}},
      {"https://sub.shop.test/a/set", "deep=3; Max-Age=3600", "deep=3;",
       StoredCookie{"deep", "3", "sub.shop.test", "/a", true, false, false, {}}, true},
      {"https://shop.test/set", "wide=4; Domain=test; Path=/", "", std::nullopt},  // a public suffix
      {"https://shop.test/set", "away=5; Domain=evil.test; Path=/", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set_cookie);
    // A fresh store for each case, so all() shows only that case's cookie.
    MemoryCookieStore store;
    ScriptedRequestCall call;
    call.url = setting(c.page, c.set_cookie);
    EXPECT_EQ(ScriptedRequest(store).scripted_request(call), "ok");
    EXPECT_EQ(call.reply_cookies, c.reply_cookies);
    std::vector<StoredCookie> all = store.all();
    ASSERT_EQ(all.size(), c.stored ? 1u : 0u);
    if (!c.stored) continue;
    const StoredCookie& kept = all.front();
    EXPECT_EQ(kept.name + "=" + kept.value, c.stored->name + "=" + c.stored->value);
    EXPECT_EQ(kept.domain, c.stored->domain);
    EXPECT_EQ(kept.path, c.stored->path);
    EXPECT_EQ(kept.host_only, c.stored->host_only);
    EXPECT_EQ(kept.secure, c.stored->secure);
    EXPECT_EQ(kept.http_only, c.stored->http_only);
    EXPECT_EQ(kept.expires.has_value(), c.lasting);
  }
}

TEST_F(ScriptedRequestTest, AHostOnlySecureCookieGoesNowhereElse) {
  ScriptedRequestCall login;
  login.url = setting("https://sub.shop.test/set", "ses=1; Path=/; HttpOnly; Secure");
  // Sets a host-only, Secure, HttpOnly cookie for sub.shop.test in request_'s store.
  request_.scripted_request(login);
  struct Case {
    const char* url;
    const char* sent;
  };
  // Only the exact host over HTTPS gets the cookie; a different scheme, a sibling host or the
  // parent domain get nothing.
  const Case cases[] = {
      {"https://sub.shop.test/cookies", "ses=1;"},
      {"http://sub.shop.test/cookies", ""},   // never over plain HTTP
      {"http://side.shop.test/cookies", ""},  // a sibling host
      {"http://shop.test/cookies", ""},       // the parent domain
      {"https://shop.test/cookies", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ScriptedRequestCall call;
    call.url = c.url;
    EXPECT_EQ(request_.scripted_request(call), c.sent);
  }
}

TEST_F(ScriptedRequestTest, AnotherSiteNeitherReadsNorPlantsTheSessionsCookies) {
  ScriptedRequestCall leak;
  leak.url = "http://shop.test/leak";
  leak.cookie = "sid=secret";
  // /leak redirects to evil.test/secrets, which echoes its Cookie and Authorization headers. Both
  // are empty, so the caller's sid stayed behind.
  EXPECT_EQ(request_.scripted_request(leak), "cookie=[] auth=[]");

  ScriptedRequestCall plant;
  plant.url = "http://shop.test/to-evil";
  plant.cookie = "sid=mine";
  // /to-evil leads to evil.test/plant, which sets one cookie for itself and one claiming
  // Domain=shop.test.
  EXPECT_EQ(request_.scripted_request(plant), "ok");
  EXPECT_EQ(plant.reply_cookies, "");
  // The caller's text only gains its trailing ";"; nothing from the other site is added.
  EXPECT_EQ(plant.cookie, "sid=mine;");
  EXPECT_TRUE(store_.all().empty());  // neither the other site's cookies nor the caller's text
}

TEST_F(ScriptedRequestTest, FailuresGiveAnEmptyBodyAndWriteNoCookies) {
  // gone.test is routed to a port with no listener, so the connection is refused. The existing
  // settings are copied first, which keeps the suite's host mappings.
  int refused_port = testing::unused_port();
  TransportSettings settings = transport_settings();
  settings.connect_to.push_back("gone.test:80:127.0.0.1:" + std::to_string(refused_port));
  set_transport_settings(settings);
  RawHttpServer cut([](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial");
  });
  struct Case {
    std::string url;
    std::string method;
    int timeout_seconds;
    TransferFailure failure;
  };
  // The failure kinds: a refused connection; a certificate from a CA not in ca_file; a 3-second
  // page read with a 1-second timeout; a method text holding a request line and a broken header;
  // and a body shorter than its Content-Length.
  const Case cases[] = {
      {"http://gone.test/x", "", 0, TransferFailure::send},
      {"https://foreign.test/json", "", 0, TransferFailure::send},  // a certificate of another CA
      {"http://shop.test/slow", "", 1, TransferFailure::no_response},
      {"http://shop.test/json", "GET /x HTTP/1.1\r\nX:", 0, TransferFailure::request},
      {cut.url("/cut"), "", 0, TransferFailure::read},  // the body ends before its announced length
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    ScriptedRequestCall call;
    call.url = c.url;
    call.method = c.method;
    call.timeout_seconds = c.timeout_seconds;
    call.cookie = "a=1";
    EXPECT_EQ(request_.scripted_request(call), "");
    EXPECT_EQ(call.failure, c.failure);
    EXPECT_EQ(call.reply_headers, "");
    // Even on failure, the caller's text is normalised with a trailing ";".
    EXPECT_EQ(call.cookie, "a=1;");
  }
  EXPECT_TRUE(store_.all().empty());  // the caller's text is never written to the store

  // After the failures, a normal request still succeeds and reports no failure.
  ScriptedRequestCall whole;
  whole.url = "http://shop.test/json";
  EXPECT_NE(request_.scripted_request(whole), "");
  EXPECT_EQ(whole.failure, TransferFailure::none);
}

TEST_F(ScriptedRequestTest, ABodyNeverFollowsARedirectElsewhere) {
  struct Case {
    const char* name;
    std::string url;
    const char* method;
    bool followed;
    const char* reached;  // the reply of /sink when it was reached
    const char* cookie_there;
  };
  // A body-carrying 307 or 308 is refused when the redirect changes host, port or scheme, and an
  // https-to-http 302 is refused even for GET. A same-origin 307 resends the POST body and the
  // cookie. A 303 to another host becomes a GET with no body and no cookie.
  const Case cases[] = {
      {"307 to another host", "https://shop.test/redirect?status=307&to=https://sub.shop.test/sink", "POST",
       false, "", ""},
      {"308 to another host", "https://shop.test/redirect?status=308&to=https://sub.shop.test/sink", "POST",
       false, "", ""},
      {"307 to another port", "https://shop.test/redirect?status=307&to=https://shop.test:8443/sink", "POST",
       false, "", ""},
      {"307 to another scheme", "http://shop.test/redirect?status=307&to=https://shop.test/sink", "POST",
       false, "", ""},
      {"302 from https to http", "https://shop.test/redirect?status=302&to=http://shop.test/sink", "GET",
       false, "", ""},
      {"307 on the same origin", "https://shop.test/redirect?status=307&to=/sink", "POST", true,
       "POST token=t", "sid=secret;"},
      {"303 to another host", "https://shop.test/redirect?status=303&to=https://sub.shop.test/sink", "POST",
       true, "GET ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing first leaves only this case's requests in the /sink record.
    servers_->clear_received();
    ScriptedRequestCall call;
    call.url = c.url;
    call.method = c.method;
    if (call.method == "POST") call.post_data = "token=t";
    call.cookie = "sid=secret";
    std::string body = request_.scripted_request(call);
    std::vector<testing::ReceivedRequest> received = servers_->received();
    if (c.followed) {
      EXPECT_EQ(call.failure, TransferFailure::none);
      EXPECT_EQ(body, c.reached);
      ASSERT_EQ(received.size(), 1u);
      EXPECT_EQ(received[0].cookie, c.cookie_there);
      EXPECT_EQ(call.status_code, 200);
    } else {
      EXPECT_EQ(call.failure, TransferFailure::redirect_elsewhere);
      EXPECT_EQ(body, "");
      EXPECT_TRUE(received.empty());
      EXPECT_EQ(call.final_url, c.url);  // the last request sent is the one the redirect answered
      // The status reported is the redirect's own 3xx.
      EXPECT_GE(call.status_code, 300);
    }
  }
}

TEST_F(ScriptedRequestTest, RedirectControl) {
  ScriptedRequestCall follow;
  follow.url = "http://shop.test/hop";
  // /hop sets hop=1 and redirects to /cookies. The echo shows the new cookie was sent on the
  // second leg.
  EXPECT_EQ(request_.scripted_request(follow), "hop=1");
  EXPECT_EQ(follow.final_url, "http://shop.test/cookies");
  ScriptedRequestCall stay;
  stay.url = "http://shop.test/hop";
  stay.no_redirect = true;
  // With no_redirect, the 302 body is returned as empty. The relative Location is reported as
  // sent, and the cookie text still picks up hop=1.
  EXPECT_EQ(request_.scripted_request(stay), "");
  EXPECT_EQ(stay.location, "/cookies");
  EXPECT_EQ(stay.status_code, 302);
  EXPECT_NE(stay.cookie.find("hop=1;"), std::string::npos);
}

}  // namespace
}  // namespace yanzhou
