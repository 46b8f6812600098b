#include "app/browser_cookie_store.h"

#include <QDateTime>
#include <QMetaObject>
#include <QUrl>

#include "base/text.h"
#include "web/cookie_text.h"

namespace yanzhou {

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
  if (!browser_store) return;
  connect(browser_store, &QWebEngineCookieStore::cookieAdded, this, &BrowserCookieStore::on_cookie_added);
  connect(browser_store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserCookieStore::on_cookie_removed);
  browser_store->loadAllCookies();
}

std::string BrowserCookieStore::cookies_for(std::string_view url, bool include_http_only) const {
  return mirror_.cookies_for(url, include_http_only);
}

void BrowserCookieStore::set_cookie(std::string_view url, std::string_view name, std::string_view value) {
  mirror_.set_cookie(url, name, value);  // seen by the next read at once
  QNetworkCookie cookie(QByteArray::fromStdString(std::string(trim_blanks(name))),
                        QByteArray::fromStdString(std::string(value)));
  cookie.setDomain("." + QString::fromStdString(host_of_url(url)));
  cookie.setPath("/");
  QUrl origin(QString::fromStdString(std::string(url)));
  QMetaObject::invokeMethod(this, [this, cookie, origin] {
    if (browser_store_) browser_store_->setCookie(cookie, origin);
  });
}

void BrowserCookieStore::on_cookie_added(const QNetworkCookie& cookie) {
  mirror_.add(stored_cookie(cookie));
}

void BrowserCookieStore::on_cookie_removed(const QNetworkCookie& cookie) {
  StoredCookie gone = stored_cookie(cookie);
  gone.expires = CookieTime{};  // an expiry in the past removes it
  mirror_.add(std::move(gone));
}

}  // namespace yanzhou
