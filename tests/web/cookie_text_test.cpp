#include "web/cookie_text.h"
#include "web/url_origin.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

TEST(CookieText, MergeCookies) {
  struct Case {
    std::string stored, fresh, merged;
  };
  const Case cases[] = {
      {"a=1; b=2", "b=3; c=deleted", "b=3; a=1"},
      {"x=1;x=2", "", "x=1"},
      {"a=x y", "", "a=xy"},                 // blanks inside a value go
      {"a=; b=1", "", "a=; b=1"},            // an empty value stays
      {"a=1; sid=5", "sid=deleted", "a=1"},  // a deletion removes every pair of its name
      {"A=1", "a=2", "a=2; A=1"},            // names compare with their case
      {"", "", ""},
      {"k=v=w", "", "k=v=w"},
      {"a=1", "a=1", "a=1"},  // exact repeats removed
      {"a=1;b=2;\xE3\x80\x80"
       "c=3",
       "", "a=1; b=2; c=3"},
  };
  for (const Case& c : cases) {
    std::string stored = c.stored, fresh = c.fresh;
    merge_cookies(stored, fresh);
    EXPECT_EQ(stored, c.merged) << c.stored << " + " << c.fresh;
  }
  std::string stored = "a = 1", fresh = "b = 2; c=3";
  merge_cookies(stored, fresh);
  EXPECT_EQ(fresh, "b=2;c=3");  // both arguments come back without blanks
}

TEST(CookieText, MergeRequestCookies) {
  struct Case {
    std::string stored, fresh, merged;
  };
  const Case cases[] = {
      {"a=1; B=2;", "b=3; c=", "a=1; b=3;"},
      {"xsid=5; SID=1;", "sid=2", "xsid=5; sid=2;"},
      {"a=1", "", "a=1;"},
      {"", "a=1", "a=1;"},
      {"", "", ""},
      {"a=1; b=2", "a=deleted", "b=2;"},
      {"a=1", "A=2;a=3", "a=3;"},  // later pairs win by name
      {" a=1 ;", "noequals", "a=1;"},
  };
  for (const Case& c : cases) {
    std::string stored = c.stored, fresh = c.fresh;
    EXPECT_EQ(merge_request_cookies(stored, fresh), c.merged) << c.stored << " + " << c.fresh;
    EXPECT_EQ(stored, c.merged);
  }
  std::string stored = "a=1", fresh = " b=2 ";
  merge_request_cookies(stored, fresh);
  EXPECT_EQ(fresh, "b=2;");
}

TEST(CookieText, DedupeItems) {
  EXPECT_EQ(dedupe_items("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(dedupe_items("", "; "), "");
  EXPECT_EQ(dedupe_items("a||a||", "||"), "a");
}

TEST(CookieText, HostOfUrl) {
  struct Case {
    std::string address;
    bool last_two, keep_port;
    std::string host;
  };
  const Case cases[] = {
      {"https://Subway.Taobao.com:8443/report/x.htm", false, false, "subway.taobao.com"},
      {"https://subway.taobao.com:8443/report", false, true, "subway.taobao.com:8443"},
      {"https://subway.taobao.com:8443/report", true, false, "taobao.com"},
      {"http://localhost/x", true, false, "localhost"},
      {"sycm.taobao.com/portal/home.htm", false, false, "sycm.taobao.com"},
      {"x.y.z", true, false, "y.z"},
      {"", false, false, ""},
      {"go to http://a.b/", false, false, "a.b"},
  };
  for (const Case& c : cases) EXPECT_EQ(host_of_url(c.address, c.last_two, c.keep_port), c.host) << c.address;
}

}  // namespace
}  // namespace yanzhou

namespace yanzhou {
namespace {

TEST(UrlOrigin, ComparesParsedOrigins) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"http://shop.test/x", "HTTP://Shop.Test:80/y?q=1", true},
      {"https://shop.test/", "https://shop.test:443", true},
      {"http://shop.test/", "https://shop.test/", false},
      {"http://shop.test/", "http://shop.test:8080/", false},
      {"http://shop.test/", "https://evil.test/x?u=http://shop.test/", false},
      {"http://shop.test/", "http://evil.test/http://shop.test/", false},
      {"http://shop.test/", "http://shop.test.evil.test/", false},
      {"http://shop.test/", "http://user@evil.test/?@shop.test", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " " + c.b);
    ASSERT_TRUE(origin_of_url(c.a) && origin_of_url(c.b));
    EXPECT_EQ(*origin_of_url(c.a) == *origin_of_url(c.b), c.same);
  }
  EXPECT_FALSE(origin_of_url("ftp://shop.test/"));
  EXPECT_FALSE(origin_of_url("not an address"));
}

TEST(UrlOrigin, ReplyCookiesFollowTheDomainRules) {
  struct Case {
    const char* cookie;
    const char* setter;
    const char* target;
    bool applies;
  };
  const Case cases[] = {
      {"a=1; Path=/", "shop.test", "shop.test", true},
      {"a=1", "sub.shop.test", "shop.test", false},  // host-only: its own host alone
      {"a=1; Domain=.shop.test", "sub.shop.test", "shop.test", true},
      {"a=1; domain=SHOP.test", "shop.test", "sub.shop.test", true},
      {"a=1; Domain=shop.test", "evil.test", "shop.test", false},   // a domain that does not cover its setter
      {"a=1; Domain=test", "evil.test", "shop.test", false},        // one label: every site below it
      {"a=1; Domain=hop.test", "shop.test", "shop.test", false},    // a suffix that is not a label boundary
      {"a=1; Domain=com.cn", "shop.com.cn", "shop.com.cn", false},  // a public suffix of two labels
      {"a=1; Domain=.shop.com.cn", "sub.shop.com.cn", "shop.com.cn", true},
      {"a=1; Domain=localhost", "localhost", "localhost", true},  // a suffix that is its setter: host-only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cookie + std::string(" from ") + c.setter);
    EXPECT_EQ(reply_cookie_applies(c.cookie, c.setter, c.target), c.applies);
  }
}

}  // namespace
}  // namespace yanzhou
