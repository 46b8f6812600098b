/*
 * Keeps a MemoryCookieStore mirror in step with the embedded browser's cookie store and answers
 * every read from the mirror alone. The browser's cookieAdded and cookieRemoved signals feed the
 * mirror, and a removal becomes an add whose expiry lies in the past. A Set-Cookie header is
 * checked by parse_set_cookie, added to the mirror at once, and then handed to the browser's store
 * on this object's thread.
 */
#include "app/browser_cookie_store.h"

#include <QDateTime>
#include <QMetaObject>
#include <QUrl>

#include <optional>

#include "base/text.h"

namespace yanzhou {

// Converts a Qt cookie to the stored form. The domain is lowercased and a leading dot is dropped
// and marks it as covering subdomains, so ".Example.com" becomes "example.com" with host_only
// false. An empty path becomes "/", and only a cookie that is not a session cookie gets an expiry.
StoredCookie stored_cookie(const QNetworkCookie& cookie) {
  StoredCookie stored;
  stored.name = cookie.name().toStdString();
  stored.value = cookie.value().toStdString();
  std::string domain = ascii_lowercase(cookie.domain().toStdString());
  stored.host_only = !domain.starts_with('.');
  stored.domain = stored.host_only ? domain : domain.substr(1);
  stored.path = cookie.path().isEmpty() ? "/" : cookie.path().toStdString();
  stored.secure = cookie.isSecure();
  stored.http_only = cookie.isHttpOnly();
  if (!cookie.isSessionCookie()) {
    stored.expires = CookieTime(std::chrono::seconds(cookie.expirationDate().toSecsSinceEpoch()));
  }
  return stored;
}

BrowserCookieStore::BrowserCookieStore(QWebEngineCookieStore* browser_store, QObject* parent)
    : QObject(parent), browser_store_(browser_store) {
  // Without a browser store the object still works as a plain mirror, fed only by add_from_header
  // and add_kept.
  if (!browser_store) return;
  connect(browser_store, &QWebEngineCookieStore::cookieAdded, this, &BrowserCookieStore::on_cookie_added);
  connect(browser_store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserCookieStore::on_cookie_removed);
  // The signals are connected first so the cookies this load reports through cookieAdded reach the
  // mirror.
  browser_store->loadAllCookies();
}

std::string BrowserCookieStore::cookies_for(std::string_view url, bool include_http_only) const {
  return mirror_.cookies_for(url, include_http_only);
}

void BrowserCookieStore::add_from_header(std::string_view url, std::string_view set_cookie) {
  // The mirror's rules decide for both stores, so the browser never holds a cookie the mirror refused.
  std::optional<StoredCookie> accepted = parse_set_cookie(url, set_cookie);
  if (!accepted) return;
  mirror_.add(std::move(*accepted));  // seen by the next read at once
  // Qt parses the same header again into its own cookie type for the browser.
  QList<QNetworkCookie> cookies =
      QNetworkCookie::parseCookies(QByteArray::fromStdString(std::string(set_cookie)));
  QUrl origin(QString::fromStdString(std::string(url)));
  // The lambda holds copies of the cookies and the URL. With this as context it runs on this
  // object's thread, and the QPointer check skips it once the browser's store has gone.
  QMetaObject::invokeMethod(this, [this, cookies, origin] {
    if (!browser_store_) return;
    for (const QNetworkCookie& cookie : cookies) browser_store_->setCookie(cookie, origin);
  });
}

void BrowserCookieStore::on_cookie_added(const QNetworkCookie& cookie) {
  mirror_.add(stored_cookie(cookie));
}

void BrowserCookieStore::on_cookie_removed(const QNetworkCookie& cookie) {
  // The removal uses the same conversion as an add, so it addresses the entry that on_cookie_added
  // made.
  StoredCookie gone = stored_cookie(cookie);
  gone.expires = CookieTime{};  // an expiry in the past removes it
  mirror_.add(std::move(gone));
}

}  // namespace yanzhou
