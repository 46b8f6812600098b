#include "app/login_window.h"

#include <QPushButton>
#include <QUrl>
#include <QWebEngineView>

#include "app/browser_profile.h"
#include "app/main_window.h"
#include "app/responsive_call.h"
#include "app/window_builder.h"
#include "app/window_layout.h"
#include "sessions/advisor_session.h"

namespace yanzhou {

LoginWindow::LoginWindow(MainWindow& main_window, BrowserProfile* profile)
    : QDialog(&main_window), main_window_(main_window) {
  const WindowLayout& layout = login_window_layout();
  setObjectName("LoginWindow");
  setWindowTitle(QString::fromStdString(layout.title));
  setGeometry(layout.x, layout.y, layout.width, layout.height);
  setFixedSize(layout.width, layout.height);
  setModal(true);
  build_controls(this, layout, [&](const ControlLayout&, QWidget* parent) -> QWidget* {
    if (!profile) return new QWidget(parent);
    QWebEngineView* view = profile->make_view(parent);
    view->setUrl(QUrl("https://" + QString::fromStdString(main_window.config().advisor_host)));
    return view;
  });
  connect(findChild<QPushButton*>("按钮1"), &QPushButton::clicked, this, &LoginWindow::confirm);
}

void LoginWindow::confirm() {
  bool confirmed = call_keeping_window_live([this] {
    return confirm_advisor_login(main_window_.model(), main_window_.cookie_store(), main_window_.sessions(),
                                 main_window_.config());
  });
  if (confirmed) close();
}

}  // namespace yanzhou
