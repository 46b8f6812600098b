// yanzhou: the desktop tool. Builds the main window, runs the window's event loop, and on close ends the
// program at once, whatever jobs are still running.

#include <QApplication>

#include <chrono>
#include <cstdlib>

#include "app/browser_setup.h"
#include "app/main_window.h"
#include "app/responsive_call.h"
#include "jobs/job_control.h"
#include "sessions/remote_notice.h"

int main(int argc, char** argv) {
  yanzhou::prepare_browser_environment();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName("yanzhou");

  yanzhou::JobControl jobs;
  int code = 0;
  {
    yanzhou::MainWindow window(jobs);
    // The notice is read before the window shows; it may close the window, and then the program ends.
    // The window's thread keeps its loop running meanwhile: a slow notice host cannot freeze it.
    if (!yanzhou::call_keeping_window_live(
            [&] { return yanzhou::run_notice_check(window.model(), jobs, window.config()); }))
      return 0;
    window.show();
    window.activateWindow();  // also where no window manager activates it
    code = QApplication::exec();
    // Runs still in a request are not waited for: the program ends now.
    if (!jobs.shut_down(std::chrono::milliseconds(300))) std::_Exit(code);
  }
  return code;
}
