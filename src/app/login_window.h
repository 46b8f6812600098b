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
  LoginWindow(MainWindow& main_window, BrowserProfile* profile);

 private:
  void confirm();

  MainWindow& main_window_;
};

}  // namespace yanzhou
