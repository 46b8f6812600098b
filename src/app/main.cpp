// yanzhou: the desktop tool. Opens the window of a store (`--store NAME`, else the last one used; the
// first start makes "默认店铺"), runs the windows' event loop, and when the last window closes ends the
// program at once, whatever jobs are still running.

#include <QApplication>
#include <QCommandLineParser>
#include <QDate>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "app/browser_setup.h"
#include "app/dialogs.h"
#include "app/main_window.h"
#include "app/responsive_call.h"
#include "app/store_catalog.h"
#include "app/store_windows.h"
#include "jobs/job_control.h"
#include "sessions/remote_notice.h"

namespace {

// SIGTERM and SIGINT (a session's logout, a terminal's Ctrl+C) end the program as its last window's close
// does: the windows close, and the stores' browser profiles keep their logins on disk. The handler only
// writes a byte; the window's loop reads it.
int signal_pipe[2] = {-1, -1};

void on_signal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

void quit_on_signals(QApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_pipe) != 0) return;
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char byte;
    [[maybe_unused]] ssize_t read = ::read(signal_pipe[0], &byte, 1);
    QApplication::closeAllWindows();
    QApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  yanzhou::prepare_browser_environment();
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QApplication::setApplicationName("yanzhou");
  QCommandLineParser arguments;
  arguments.addHelpOption();
  const QCommandLineOption store_option("store", "the store whose window opens (made when new)", "NAME");
  arguments.addOption(store_option);
  arguments.process(app);
  quit_on_signals(app);

  yanzhou::StoreCatalog catalog(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                "/stores");
  std::optional<yanzhou::StoreInfo> store;
  if (arguments.isSet(store_option)) {
    const QString name = arguments.value(store_option);
    store = catalog.find_by_name(name);
    if (!store) {
      if (std::optional<QString> refused = catalog.name_refused(name)) {
        yanzhou::Dialogs::message(nullptr, *refused);
        return 2;
      }
      store = catalog.add(name);
    }
  } else {
    store = catalog.last_used_or_default();
  }

  yanzhou::MainWindowOptions options;
  // The keyword history's collection day, set for a demonstration or an end-to-end test; a text that is
  // no date "YYYY-MM-DD" leaves today's.
  if (const char* day = std::getenv("YANZHOU_COLLECTION_DAY");
      day && QDate::fromString(QString::fromLatin1(day), Qt::ISODate).isValid())
    options.today = [day = std::string(day)] { return day; };
  int code = 0;
  {
    yanzhou::StoreWindows windows(catalog, std::move(options));
    yanzhou::MainWindow* window = windows.open(*store);
    if (!window) return 1;
    // The notice is read before the window shows; it may close the window, and then the program ends.
    // The window's thread keeps its loop running meanwhile: a slow notice host cannot freeze it.
    if (!yanzhou::call_keeping_window_live(
            [&] { return yanzhou::run_notice_check(window->model(), window->jobs(), window->config()); }))
      return 0;
    window->show();
    window->activateWindow();  // also where no window manager activates it
    code = QApplication::exec();
    // Runs still in a request are not waited for: the program ends now.
    if (!windows.shut_down(std::chrono::milliseconds(300))) std::_Exit(code);
  }
  return code;
}
