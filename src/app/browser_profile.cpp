#include "app/browser_profile.h"

#include <QSslCertificate>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

#include "web/certificate_check.h"
#include "web/transport_settings.h"

namespace yanzhou {

BrowserProfile::BrowserProfile(QObject* parent)
    : QObject(parent),
      profile_(new QWebEngineProfile(this)),
      cookies_(new BrowserCookieStore(profile_->cookieStore(), this)) {}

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
