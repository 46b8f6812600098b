// What the request paths write into the browser-backed store reaches a real QWebEngineCookieStore whole.
#include "app/browser_cookie_store.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <algorithm>

namespace yanzhou {
namespace {

TEST(BrowserCookieStore, KeepsWhatAReplySetInTheBrowser) {
  QWebEngineProfile profile;  // off the record: nothing reaches the disk
  // The profile's network side, and with it the cookie store, starts with a page's first load.
  QWebEnginePage page(&profile);
  page.setUrl(QUrl("about:blank"));
  QList<QNetworkCookie> added;
  QObject::connect(profile.cookieStore(), &QWebEngineCookieStore::cookieAdded,
                   [&added](const QNetworkCookie& cookie) { added.append(cookie); });
  BrowserCookieStore store(profile.cookieStore());
  auto find = [&added](const char* name) {
    return std::find_if(added.cbegin(), added.cend(),
                        [name](const QNetworkCookie& cookie) { return cookie.name() == name; });
  };

  struct Case {
    const char* set_cookie;
    const char* name;
    const char* domain;  // as the browser keeps it: a leading dot covers the hosts below
    bool http_only;
    bool secure;
  };
  const Case cases[] = {
      {"ses=1; Path=/; HttpOnly; Secure", "ses", "subway.shop.test", true, true},
      {"site=2; Domain=shop.test; Path=/; Secure", "site", ".shop.test", false, true},
  };
  const std::string setter = "https://subway.shop.test/bpenv/login";
  store.add_from_header(setter, "wide=3; Domain=test; Path=/");  // a public suffix: refused
  for (const Case& c : cases) store.add_from_header(setter, c.set_cookie);
  EXPECT_EQ(store.cookies_for("https://subway.shop.test/", true), "ses=1; site=2");  // the mirror at once
  EXPECT_EQ(store.cookies_for("http://subway.shop.test/", true), "");
  EXPECT_EQ(store.cookies_for("https://side.shop.test/", true), "site=2");

  for (const Case& c : cases) {
    SCOPED_TRACE(c.set_cookie);
    // The browser's store works on its own thread; a generous bound only keeps a broken build from hanging.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(c.name) != added.cend(); }, 60000));
    const QNetworkCookie& cookie = *find(c.name);
    EXPECT_EQ(cookie.domain().toStdString(), c.domain);
    EXPECT_EQ(cookie.path().toStdString(), "/");
    EXPECT_EQ(cookie.isHttpOnly(), c.http_only);
    EXPECT_EQ(cookie.isSecure(), c.secure);
    EXPECT_TRUE(cookie.isSessionCookie());
  }
  EXPECT_EQ(find("wide"), added.cend());  // written first, so it would have come before the others
}

}  // namespace
}  // namespace yanzhou
