// The cookies a browser profile kept on disk, read from a cookie file laid out as the browser writes it.

#include "web/kept_browser_cookies.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "support/temp_path.h"

namespace yanzhou {
namespace {

// Microseconds from 1601-01-01, as the browser counts them.
long long browser_time(long long unix_seconds) {
  return (unix_seconds + 11644473600LL) * 1000000;
}

class KeptBrowserCookies : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(path_);
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db_), SQLITE_OK);
    run("CREATE TABLE meta(key LONGVARCHAR NOT NULL UNIQUE PRIMARY KEY, value LONGVARCHAR);"
        "INSERT INTO meta VALUES('version', '17');"
        "CREATE TABLE cookies(creation_utc INTEGER NOT NULL, host_key TEXT NOT NULL, top_frame_site_key TEXT,"
        " name TEXT NOT NULL, value TEXT NOT NULL, encrypted_value BLOB DEFAULT '', path TEXT NOT NULL,"
        " expires_utc INTEGER NOT NULL, is_secure INTEGER NOT NULL, is_httponly INTEGER NOT NULL,"
        " last_access_utc INTEGER NOT NULL, has_expires INTEGER NOT NULL DEFAULT 1,"
        " is_persistent INTEGER NOT NULL DEFAULT 1, priority INTEGER NOT NULL DEFAULT 1,"
        " samesite INTEGER NOT NULL DEFAULT -1, source_scheme INTEGER NOT NULL DEFAULT 0,"
        " source_port INTEGER NOT NULL DEFAULT -1, is_same_party INTEGER NOT NULL DEFAULT 0)");
  }
  void TearDown() override {
    sqlite3_close(db_);
    std::filesystem::remove(path_);
  }
  void run(const std::string& sql) {
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  void add(const std::string& host, const std::string& name, const std::string& value, long long expires,
           bool has_expires, bool http_only = false, const std::string& encrypted = "") {
    run("INSERT INTO cookies(creation_utc, host_key, top_frame_site_key, name, value, encrypted_value, path,"
        " expires_utc, is_secure, is_httponly, last_access_utc, has_expires) VALUES(0, '" +
        host + "', '', '" + name + "', '" + value + "', X'" + encrypted + "', '/', " +
        std::to_string(expires) + ", 1, " + (http_only ? "1" : "0") + ", 0, " + (has_expires ? "1" : "0") +
        ")");
  }

  const std::string path_ = testing::temp_path("yanzhou-kept-cookies");
  sqlite3* db_ = nullptr;
};

// A session cookie and a lasting one are kept as the browser set them (a leading dot: the domain and the
// hosts below it); an expired one and an encrypted one are not.
TEST_F(KeptBrowserCookies, KeptAsTheBrowserSetThem) {
  const long long now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  add(".sim.test", "cookie2", "abc", 0, false, true);
  add("sycm.sim.test", "token", "t1", browser_time(now + 3600), true);
  add(".sim.test", "old", "x", browser_time(now - 3600), true);
  add(".sim.test", "sealed", "", 0, false, false, "763130AABB");
  const std::vector<StoredCookie> kept = read_kept_browser_cookies(path_);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].name, "cookie2");
  EXPECT_EQ(kept[0].domain, "sim.test");
  EXPECT_FALSE(kept[0].host_only);
  EXPECT_TRUE(kept[0].http_only);
  EXPECT_FALSE(kept[0].expires.has_value());
  EXPECT_EQ(kept[1].name, "token");
  EXPECT_EQ(kept[1].domain, "sycm.sim.test");
  EXPECT_TRUE(kept[1].host_only);
  ASSERT_TRUE(kept[1].expires.has_value());
  EXPECT_EQ(kept[1].expires->time_since_epoch().count(), now + 3600);

  MemoryCookieStore store;
  for (const StoredCookie& cookie : kept) store.add(cookie);
  EXPECT_EQ(read_browser_cookies(store, "https://sycm.sim.test"), "cookie2=abc; token=t1");
}

// A layout this reader does not know, or no cookie file at all, gives nothing.
TEST_F(KeptBrowserCookies, AnUnknownLayoutGivesNothing) {
  add(".sim.test", "cookie2", "abc", 0, false);
  run("UPDATE meta SET value = '99' WHERE key = 'version'");
  EXPECT_TRUE(read_kept_browser_cookies(path_).empty());
  EXPECT_TRUE(read_kept_browser_cookies(path_ + ".missing").empty());
}

}  // namespace
}  // namespace yanzhou
