#include "app/browser_profile.h"

#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

#include "web/certificate_check.h"
#include "web/kept_browser_cookies.h"
#include "web/transport_settings.h"

namespace yanzhou {

namespace {

QWebEngineProfile* make_profile(const std::optional<BrowserStorage>& storage, QObject* parent) {
  if (!storage) return new QWebEngineProfile(parent);  // off the record: nothing reaches the disk
  auto* profile = new QWebEngineProfile(storage->name, parent);
  profile->setPersistentStoragePath(storage->path);
  profile->setCachePath(storage->path + "/cache");
  // Session cookies too: a login's cookies are often session cookies, and the store's login must last.
  profile->setPersistentCookiesPolicy(storage->keep_logins ? QWebEngineProfile::ForcePersistentCookies
                                                           : QWebEngineProfile::NoPersistentCookies);
  return profile;
}

}  // namespace

BrowserProfile::BrowserProfile(QObject* parent, const std::optional<BrowserStorage>& storage)
    : QObject(parent) {
  // Read before the browser opens the file (it then holds it for itself).
  std::vector<StoredCookie> kept;
  if (storage && storage->keep_logins)
    kept = read_kept_browser_cookies((storage->path + "/Cookies").toStdString());
  profile_ = make_profile(storage, this);
  cookies_ = new BrowserCookieStore(profile_->cookieStore(), this);
  for (StoredCookie& cookie : kept) cookies_->add_kept(std::move(cookie));
  clear_cookies_at_end_ = storage && !storage->keep_logins;
  if (clear_cookies_at_end_) profile_->cookieStore()->deleteAllCookies();  // what an earlier start kept
}

BrowserProfile::~BrowserProfile() {
  if (clear_cookies_at_end_) profile_->cookieStore()->deleteAllCookies();
}

QWebEngineView* BrowserProfile::make_view(QWidget* parent) {
  auto* view = new QWebEngineView(parent);
  auto* page = new QWebEnginePage(profile_, view);
  QObject::connect(
      page, &QWebEnginePage::certificateError, page, [](const QWebEngineCertificateError& error) {
        std::vector<std::string> chain;
        for (const QSslCertificate& certificate : error.certificateChain())
          chain.push_back(certificate.toDer().toStdString());
        auto answer = error;  // the error is handled through a copy
        if (chain_verifies_with_ca(chain, error.url().host().toStdString(), transport_settings().ca_file)) {
          answer.acceptCertificate();
        } else {
          answer.rejectCertificate();
        }
      });
  view->setPage(page);
  return view;
}

}  // namespace yanzhou
