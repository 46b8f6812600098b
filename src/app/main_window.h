#pragma once
// The main window: the banner, the four page groups, the status line and the seven result tables, built
// from the window model. The pages' behaviour lives in classes of their own.

#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/browser_profile.h"
#include "app/qt_window_model.h"
#include "app/store_catalog.h"
#include "collectors/market_collector.h"
#include "history/keyword_history.h"
#include "sessions/service_config.h"
#include "sessions/session_texts.h"
#include "tables/result_table.h"
#include "web/memory_cookie_store.h"

class QMenu;
class QToolButton;

namespace yanzhou {

class HistoryWindow;
class StoreWindows;
class JobControl;
class ResultTableView;
class TableActions;
class WorkMemory;

struct MainWindowOptions {
  ServiceConfig config = ServiceConfig::from_environment();
  bool with_browsers = true;  // GUI tests of the window model leave the embedded browsers out
  // The seller's boxes and choices kept between starts, in `settings_file` (the user's configuration
  // folder when empty); GUI tests keep nothing unless they ask.
  bool remember_work = true;
  QString settings_file;
  // The keyword history's database (the user's data folder when empty and the work is remembered; none
  // for GUI tests unless they ask), and the clock of its collection days (today, local time).
  QString history_file;
  std::function<std::string()> today;
  // The store the window is for (its name in the title and the banner, its accounts checked before every
  // run), the program's store windows (the 店铺 menu), and its browser profile on disk; none: one window
  // with an in-memory profile.
  std::optional<StoreInfo> store;
  StoreWindows* stores = nullptr;
  std::optional<BrowserStorage> browser_storage;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  MainWindow(JobControl& jobs, MainWindowOptions options = {});
  ~MainWindow() override;

  WindowModel& model() { return model_; }
  ResultTable& table(const std::string& name);
  ResultTableView* table_view(const std::string& name);
  TableActions& table_actions() { return *table_actions_; }
  WorkMemory& work_memory() { return *work_memory_; }
  JobControl& jobs() { return jobs_; }
  const ServiceConfig& config() const { return options_.config; }
  bool first_activation_done() const { return activated_; }
  // The browser's cookie store (an in-memory one when the window has no browsers).
  CookieStore& cookie_store();
  SessionTexts& sessions() { return sessions_; }
  // Opens the Business Advisor login window over this one (on `address` when given).
  void open_login_window(const QString& address = {});
  // A risk check to solve: the service's login browser brought to the front on its page.
  void show_check_page(WindowModel::LoginService service, const std::string& address);
  // The keyword history; none when the window keeps none.
  KeywordHistory* history() { return history_.get(); }
  // Shows the window "关键词历史" (one per main window), on `keyword` of `source` when one is given.
  HistoryWindow* open_history(std::optional<HistorySource> source = std::nullopt,
                              const QString& keyword = {});
  // 清空历史, after the seller confirms it.
  void clear_history();
  // The store's accounts against the ones logged in now, before a run of a collector of that service;
  // false when they differ and the seller keeps the store's (the run is refused).
  bool identity_allows_run(WindowModel::LoginService service);
  // After a confirmed login: a store without an account of that service records the one logged in.
  void note_confirmed_login();
  // Confirms both logins without a word to the seller (a store's kept logins at its window's start):
  // the captions say what was found.
  void confirm_logins_quietly();

 signals:
  void closed();

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* make_special(const struct ControlLayout& layout, QWidget* parent);
  void on_first_activation();
  void connect_banner();
  void connect_column_groups();
  void connect_logins();
  void connect_collectors();
  void connect_offline_analyses();
  QToolButton* add_banner_button(const QString& name, const QString& text, QStyle::StandardPixmap icon, int x,
                                 int width);
  void add_history_button();
  void add_store_menu();
  void fill_store_menu(QMenu* menu);
  void remove_store(const QString& id, const QString& name);

  JobControl& jobs_;
  MainWindowOptions options_;
  std::map<std::string, std::unique_ptr<ResultTable>> tables_;
  std::map<std::string, ResultTableView*> views_;
  QtWindowModel model_;
  BrowserProfile* browser_profile_ = nullptr;
  MemoryCookieStore memory_cookies_;
  SessionTexts sessions_;
  MarketMemory market_memory_;  // the period and device of the last market run
  std::unique_ptr<KeywordHistory> history_;
  QPointer<HistoryWindow> history_window_;
  TableActions* table_actions_ = nullptr;
  std::unique_ptr<WorkMemory> work_memory_;
  bool activated_ = false;
};

}  // namespace yanzhou
