// yanzhou: the desktop tool. Builds the main window, runs the window's event loop, and on close ends the
// program at once, whatever jobs are still running.

#include <QApplication>
#include <QDate>

#include <chrono>
#include <cstdlib>
#include <string>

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
    yanzhou::MainWindowOptions options;
    // The keyword history's collection day, set for a demonstration or an end-to-end test; a text that is
    // no date "YYYY-MM-DD" leaves today's.
    if (const char* day = std::getenv("YANZHOU_COLLECTION_DAY");
        day && QDate::fromString(QString::fromLatin1(day), Qt::ISODate).isValid())
      options.today = [day = std::string(day)] { return day; };
    yanzhou::MainWindow window(jobs, std::move(options));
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
