#pragma once
// The open store windows of the program: one complete main window per store (its own jobs, browser
// profile, settings and sessions), each store's at most once — in this program, and, through a lock file
// in the store's folder, in any other instance. A closed window whose runs are still in a request is
// hidden and kept until the program ends, since those runs still hold it.

#include <QLockFile>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

#include "app/main_window.h"
#include "app/store_catalog.h"

namespace yanzhou {

class StoreWindows : public QObject {
 public:
  // `base`: the options every store window starts from (the store's own settings, profile and history
  // paths are filled in from its folder).
  StoreWindows(StoreCatalog& catalog, MainWindowOptions base);
  ~StoreWindows() override;

  StoreCatalog& catalog() { return catalog_; }
  // Opens the store's window, or brings the one open to the front. Nothing, after telling the seller,
  // when another program instance has it open.
  MainWindow* open(const StoreInfo& store, QWidget* told_over = nullptr);
  MainWindow* window_of(const QString& id) const;
  // Whether the store's window is open or still closing (its profile in use).
  bool holds(const QString& id) const { return entries_.count(id) > 0; }
  // Ends every window's runs (the grace for each); false when some run was still in a request.
  bool shut_down(std::chrono::milliseconds grace);

 private:
  struct Entry {
    std::unique_ptr<JobControl> jobs;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<QLockFile> lock;
    bool closed = false;
  };
  void closed(const QString& id);

  StoreCatalog& catalog_;
  MainWindowOptions base_;
  std::map<QString, Entry> entries_;
};

}  // namespace yanzhou
