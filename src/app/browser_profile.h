#pragma once
// The one browser profile every embedded browser shares (kept in memory only), its cookie store as the
// program's CookieStore, and pages that accept a certificate error only when the chain verifies against
// YANZHOU_CA_FILE.

#include <QObject>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

#include "app/browser_cookie_store.h"

namespace yanzhou {

class BrowserProfile : public QObject {
  Q_OBJECT

 public:
  explicit BrowserProfile(QObject* parent = nullptr);

  QWebEngineView* make_view(QWidget* parent);
  BrowserCookieStore& cookies() { return *cookies_; }

 private:
  QWebEngineProfile* profile_;
  BrowserCookieStore* cookies_;
};

}  // namespace yanzhou
