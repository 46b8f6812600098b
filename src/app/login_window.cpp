/*
 * Shows the advisor service's site in a browser made from the store's profile, and confirms the
 * login when the window's button is pressed. The constructor builds the window from its layout,
 * with the browser control opening address_. go_to later moves that browser. confirm passes the
 * owning MainWindow's model, cookie store, sessions and config to confirm_advisor_login while
 * events keep flowing, then records the account and closes the window.
 */
#include "app/login_window.h"

#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QWebEngineView>

#include "app/browser_profile.h"
#include "app/control_name.h"
#include "app/main_window.h"
#include "app/responsive_call.h"
#include "app/window_builder.h"
#include "app/window_layout.h"
#include "jobs/controls/login_window.h"
#include "sessions/advisor_session.h"

namespace yanzhou {

LoginWindow::LoginWindow(MainWindow& main_window, BrowserProfile* profile, const QString& address)
    : QDialog(&main_window),
      main_window_(main_window),
      address_(address.isEmpty() ? "https://" + QString::fromStdString(main_window.config().advisor_host)
                                 : address) {
  const WindowLayout& layout = login_window_layout();
  setObjectName("LoginWindow");
  setWindowTitle(QString::fromStdString(layout.title));
  setGeometry(layout.x, layout.y, layout.width, layout.height);
  setFixedSize(layout.width, layout.height);
  setModal(true);
  build_controls(this, layout, [&](const ControlLayout&, QWidget* parent) -> QWidget* {
    if (!profile) return new QWidget(parent);
    QWebEngineView* view = profile->make_view(parent);
    view->setUrl(QUrl(address_));
    return view;
  });
  connect(findChild<QPushButton*>(qt_name(controls::login::kConfirmButton)), &QPushButton::clicked, this,
          &LoginWindow::confirm);
}

void LoginWindow::go_to(const QString& address) {
  address_ = address;
  if (auto* view = findChild<QWebEngineView*>()) view->setUrl(QUrl(address));
}

void LoginWindow::confirm() {
  // The seller may close this window while the confirmation runs (it is then deleted in the loop that
  // keeps the window live): the call holds nothing of it, and only a window still there is closed.
  QPointer<LoginWindow> alive(this);
  // The reference is copied to a local because the lambda and the lines after the call must not
  // reach through this, which may be deleted by then.
  MainWindow& main_window = main_window_;
  bool confirmed = call_keeping_window_live([&main_window] {
    return confirm_advisor_login(main_window.model(), main_window.cookie_store(), main_window.sessions(),
                                 main_window.config());
  });
  if (confirmed) main_window.note_confirmed_login();
  if (confirmed && alive) alive->close();
}

}  // namespace yanzhou
