#include "web/kept_browser_cookies.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "base/text.h"

namespace yanzhou {

namespace {

// The browser counts microseconds from 1601-01-01.
constexpr long long kSecondsFrom1601To1970 = 11644473600LL;
// The layouts whose columns are read here.
constexpr int kFirstKnownVersion = 12, kLastKnownVersion = 21;
// A profile's file is small; a crafted one cannot make the program read without end.
constexpr int kMaxRows = 20000;

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalize {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

std::string column_text(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
              : std::string();
}

int layout_version(sqlite3* db) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT value FROM meta WHERE key = 'version'", -1, &raw, nullptr) != SQLITE_OK)
    return -1;
  std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
  return sqlite3_step(raw) == SQLITE_ROW ? std::atoi(column_text(raw, 0).c_str()) : -1;
}

}  // namespace

std::vector<StoredCookie> read_kept_browser_cookies(const std::string& cookie_file) {
  std::vector<StoredCookie> cookies;
  sqlite3* raw_db = nullptr;
  const int opened =
      sqlite3_open_v2(cookie_file.c_str(), &raw_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  std::unique_ptr<sqlite3, CloseDatabase> db(raw_db);
  if (opened != SQLITE_OK) return cookies;
  const int version = layout_version(raw_db);
  if (version < kFirstKnownVersion || version > kLastKnownVersion) return cookies;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(
          raw_db,
          "SELECT host_key, name, value, length(encrypted_value), path, expires_utc, is_secure,"
          " is_httponly, has_expires FROM cookies",
          -1, &raw, nullptr) != SQLITE_OK)
    return cookies;
  std::unique_ptr<sqlite3_stmt, Finalize> statement(raw);
  const CookieTime now = cookie_time_now();
  for (int rows = 0; rows < kMaxRows && sqlite3_step(raw) == SQLITE_ROW; ++rows) {
    if (sqlite3_column_int64(raw, 3) > 0) continue;  // encrypted: not ours to read
    StoredCookie cookie;
    std::string host = ascii_lowercase(column_text(raw, 0));
    if (host.empty()) continue;
    cookie.host_only = !host.starts_with('.');
    cookie.domain = cookie.host_only ? host : host.substr(1);
    cookie.name = column_text(raw, 1);
    cookie.value = column_text(raw, 2);
    cookie.path = column_text(raw, 4).empty() ? "/" : column_text(raw, 4);
    cookie.secure = sqlite3_column_int(raw, 6) != 0;
    cookie.http_only = sqlite3_column_int(raw, 7) != 0;
    if (sqlite3_column_int(raw, 8) != 0) {
      const long long seconds = sqlite3_column_int64(raw, 5) / 1000000 - kSecondsFrom1601To1970;
      cookie.expires = CookieTime(std::chrono::seconds(seconds));
      if (*cookie.expires <= now) continue;
    }
    cookies.push_back(std::move(cookie));
  }
  return cookies;
}

}  // namespace yanzhou
