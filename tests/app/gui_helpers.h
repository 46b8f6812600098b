#pragma once
// Helpers of the GUI tests: a main window without browsers, and waiting for the window to catch up.

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

#include "app/dialogs.h"
#include "app/main_window.h"
#include "jobs/job_control.h"

namespace yanzhou::testing {

struct TestWindow {
  JobControl jobs;
  std::unique_ptr<MainWindow> window;
  // Nothing the tests do may reach a real service: the hosts point at a closed local port unless a test
  // gives the simulator's.
  explicit TestWindow(const std::string& advisor_host = "127.0.0.1:9",
                      const std::string& market_host = "127.0.0.1:9",
                      const std::string& ad_host = "127.0.0.1:9", const QString& settings_file = {},
                      const QString& history_file = {}) {
    MainWindowOptions options;
    options.config = ServiceConfig{};
    options.config.ad_host = ad_host;
    options.config.advisor_host = advisor_host;
    options.config.market_host = market_host;
    options.config.pause_scale = 0;
    options.with_browsers = false;
    options.remember_work = !settings_file.isEmpty();
    options.settings_file = settings_file;
    options.history_file = history_file;
    window = std::make_unique<MainWindow>(jobs, options);
    Dialogs::close_messages_at_once(true);
    Dialogs::forget_messages();
  }
  ~TestWindow() { jobs.shut_down(std::chrono::milliseconds(2000)); }
  MainWindow& operator*() { return *window; }
  MainWindow* operator->() { return window.get(); }
};

// Lets the event loop run until `done` holds (up to two seconds unless told).
template <class Condition>
bool wait_until(Condition done, qint64 milliseconds = 2000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QTest::qWait(10);
  }
  return true;
}

}  // namespace yanzhou::testing
