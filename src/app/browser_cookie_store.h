#pragma once
// The embedded browser's cookie store as a CookieStore: a mirror fed by QWebEngineCookieStore's
// cookieAdded and cookieRemoved (HttpOnly cookies included), readable from any thread, and writes that
// reach both the mirror at once and the browser's store on the window's thread, each cookie whole (its
// domain or host-only, path, expiry, HttpOnly, Secure) for the address that set it.

#include <QNetworkCookie>
#include <QObject>
#include <QPointer>
#include <QWebEngineCookieStore>

#include "web/memory_cookie_store.h"

namespace yanzhou {

class BrowserCookieStore : public QObject, public CookieStore {
  Q_OBJECT

 public:
  explicit BrowserCookieStore(QWebEngineCookieStore* browser_store, QObject* parent = nullptr);

  std::string cookies_for(std::string_view url, bool include_http_only) const override;
  void add_from_header(std::string_view url, std::string_view set_cookie) override;

  // A cookie the profile kept on disk, which the browser restores for its pages without reporting it.
  void add_kept(StoredCookie cookie) { mirror_.add(std::move(cookie)); }
  // What the browser's store reports (public for tests that feed it by hand).
  void on_cookie_added(const QNetworkCookie& cookie);
  void on_cookie_removed(const QNetworkCookie& cookie);

 private:
  QPointer<QWebEngineCookieStore> browser_store_;
  MemoryCookieStore mirror_;
};

// The stored form of a browser cookie: a domain with a leading dot covers its subdomains.
StoredCookie stored_cookie(const QNetworkCookie& cookie);

}  // namespace yanzhou
