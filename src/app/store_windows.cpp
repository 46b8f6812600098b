/*
 * Opens one MainWindow per store, each with its own JobControl, settings file and browser folder,
 * and holds a lock file in the store's folder as long as its entry exists. Closing a window ends
 * its runs; the entry, with its window and lock, is then erased, or kept to the end while runs
 * remain.
 */
#include "app/store_windows.h"

#include <QTimer>

#include "app/dialogs.h"
#include "jobs/job_control.h"

namespace yanzhou {

StoreWindows::StoreWindows(StoreCatalog& catalog, MainWindowOptions base)
    : catalog_(catalog), base_(std::move(base)) {}

StoreWindows::~StoreWindows() {
  // Ends every window's runs with no grace before the entries, windows and locks are destroyed.
  shut_down(std::chrono::milliseconds(0));
}

MainWindow* StoreWindows::window_of(const QString& id) const {
  auto it = entries_.find(id);
  return it == entries_.end() || it->second.closed ? nullptr : it->second.window.get();
}

MainWindow* StoreWindows::open(const StoreInfo& store, QWidget* told_over) {
  if (auto it = entries_.find(store.id); it != entries_.end()) {
    if (it->second.closed) {
      Dialogs::message(told_over, QStringLiteral("店铺“%1”的窗口正在关闭，请稍后再打开").arg(store.name));
      return nullptr;
    }
    MainWindow* window = it->second.window.get();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
  }
  const QString folder = catalog_.folder(store.id);
  auto lock = std::make_unique<QLockFile>(folder + "/window.lock");
  lock->setStaleLockTime(0);  // a lock whose program is gone is taken over
  // tryLock(0) gives up at once when another live process holds the lock.
  if (!lock->tryLock(0)) {
    Dialogs::message(told_over, QStringLiteral("店铺“%1”的窗口已经在另一个程序中打开").arg(store.name));
    return nullptr;
  }
  MainWindowOptions options = base_;
  options.store = store;
  options.stores = this;
  options.remember_work = true;
  options.settings_file = folder + "/settings.ini";
  // The third field is the inverse of the store's clear_logins_on_exit.
  options.browser_storage = BrowserStorage{store.id, folder + "/browser", !store.clear_logins_on_exit};
  Entry entry;
  entry.jobs = std::make_unique<JobControl>();
  // The remote notice's stop marker holds for every window of the program.
  for (const auto& [id, other] : entries_)
    if (other.jobs->stop_marker_raised()) entry.jobs->raise_stop_marker();
  // window is declared after jobs in Entry, so it is destroyed first, while the JobControl it was
  // given still exists.
  entry.window = std::make_unique<MainWindow>(*entry.jobs, std::move(options));
  entry.lock = std::move(lock);
  MainWindow* window = entry.window.get();
  const QString id = store.id;
  connect(window, &MainWindow::closed, this, [this, id] { closed(id); });
  entries_.emplace(id, std::move(entry));
  catalog_.set_last_used(id);
  return window;
}

void StoreWindows::closed(const QString& id) {
  auto it = entries_.find(id);
  if (it == entries_.end() || it->second.closed) return;
  it->second.closed = true;
  // Runs still in a request hold the window: then it stays, hidden, to the program's end.
  if (!it->second.jobs->shut_down(std::chrono::milliseconds(300))) return;
  // Not from inside the window's own close.
  QTimer::singleShot(0, this, [this, id] { entries_.erase(id); });
}

bool StoreWindows::shut_down(std::chrono::milliseconds grace) {
  bool all_ended = true;
  for (auto& [id, entry] : entries_) {
    // Every entry is shut down, even after one fails.
    if (!entry.jobs->shut_down(grace)) all_ended = false;
  }
  return all_ended;
}

}  // namespace yanzhou
