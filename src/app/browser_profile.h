#pragma once
// The browser profile every embedded browser of a window shares: kept in memory only, or a store's own on
// disk (cookies and storage in its folder, so that its logins survive a restart); its cookie store as the
// program's CookieStore, and pages that accept a certificate error only when the chain verifies against
// YANZHOU_CA_FILE.

#include <QObject>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>
#include <optional>

#include "app/browser_cookie_store.h"

namespace yanzhou {

// Where a store's profile lives on disk.
struct BrowserStorage {
  QString name;             // unique in the process
  QString path;             // a folder of the user's own
  bool keep_logins = true;  // false: cookies stay in memory, and the ones kept before are deleted
};

class BrowserProfile : public QObject {
  Q_OBJECT

 public:
  explicit BrowserProfile(QObject* parent = nullptr, const std::optional<BrowserStorage>& storage = {});
  ~BrowserProfile() override;

  QWebEngineView* make_view(QWidget* parent);
  BrowserCookieStore& cookies() { return *cookies_; }
  // Whether the cookies are deleted when the profile ends (退出时清除登录, changed during a session).
  void set_clear_cookies_at_end(bool clear) { clear_cookies_at_end_ = clear; }

 private:
  QWebEngineProfile* profile_ = nullptr;
  BrowserCookieStore* cookies_ = nullptr;
  bool clear_cookies_at_end_ = false;
};

}  // namespace yanzhou
