#pragma once
// The Business Advisor login window: the service's site in a browser that overhangs the window's top-left
// corner, and the button that confirms the login.

#include <QDialog>

namespace yanzhou {

class BrowserProfile;
class MainWindow;

class LoginWindow : public QDialog {
  Q_OBJECT

 public:
  // Opens on the service's home page, or on `address` (a risk check to solve).
  LoginWindow(MainWindow& main_window, BrowserProfile* profile, const QString& address = {});
  // The page the window's browser shows first, or was sent to since.
  const QString& address() const { return address_; }
  void go_to(const QString& address);

 private:
  void confirm();

  MainWindow& main_window_;
  QString address_;
};

}  // namespace yanzhou
