/*
 * Builds one store's main window from its layout and wires its buttons to the collectors, the
 * logins, the offline analyses, the keyword history and the store menu. The constructor's order
 * matters: the browser profile and the tables must exist before build_controls, because
 * make_special draws on both. The sessions, the cookie store, the window model and the job control
 * are shared by every collector start. identity_allows_run checks each start against the store's
 * recorded accounts. The destructor takes the views down before the tables and the browsers before
 * their profile.
 */
#include "app/main_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWebEngineView>

#include "app/browser_profile.h"
#include "app/browser_setup.h"
#include "app/control_name.h"
#include "app/dialogs.h"
#include "app/history_window.h"
#include "app/login_window.h"
#include "app/progress_panel.h"
#include "app/responsive_call.h"
#include "app/result_table_view.h"
#include "app/screening_panel.h"
#include "app/store_windows.h"
#include "app/table_actions.h"
#include "app/window_builder.h"
#include "app/window_layout.h"
#include "app/work_memory.h"
#include "collectors/area_collector.h"
#include "collectors/market_collector.h"
#include "collectors/network_collector.h"
#include "collectors/related_word_collector.h"
#include "jobs/controls/ad_pages.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/integration_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/order_page.h"
#include "jobs/controls/shell.h"
#include "jobs/job_control.h"
#include "offline/order_statistics.h"
#include "offline/store_integration.h"
#include "sessions/ad_session.h"
#include "sessions/advisor_session.h"
#include "tables/columns/keyword_query.h"
#include "tables/table_catalog.h"

// Resources of a static library are registered by hand, outside any namespace.
static void register_resources() {
  Q_INIT_RESOURCE(app);
}

namespace yanzhou {

// The tables are filled before build_controls because make_special looks each one up with at(),
// which throws for a table layout that has no table.
MainWindow::MainWindow(JobControl& jobs, MainWindowOptions options)
    : jobs_(jobs), options_(std::move(options)), model_(*this) {
  register_resources();
  const WindowLayout& layout = main_window_layout();
  setObjectName("MainWindow");
  setWindowTitle(QString::fromStdString(layout.title));
  setGeometry(layout.x, layout.y, layout.width, layout.height);
  setFixedSize(layout.width, layout.height);
  // Without a profile, cookie_store falls back to memory_cookies_, and make_special puts blank
  // widgets where browsers would stand.
  if (options_.with_browsers) browser_profile_ = new BrowserProfile(this, options_.browser_storage);
  for (const TableLayout& table : table_layouts()) tables_[table.name] = make_table(table);
  build_controls(this, layout, [this](const ControlLayout& control, QWidget* parent) {
    return make_special(control, parent);
  });

  if (auto* status = findChild<QLabel*>(qt_name(controls::shell::kStatusLabel))) {
    QFont font;
    // These are families tried in turn, so a system without the first font still gets a CJK face.
    font.setFamilies({QStringLiteral("幼圆"), QStringLiteral("YouYuan"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(20);
    status->setFont(font);
  }
  std::unique_ptr<QSettings> settings;
  // When remember_work is off, WorkMemory gets no settings object.
  if (options_.remember_work) {
    settings =
        options_.settings_file.isEmpty()
            ? std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "yanzhou", "yanzhou")
            : std::make_unique<QSettings>(options_.settings_file, QSettings::IniFormat);
  }
  work_memory_ = std::make_unique<WorkMemory>(this, std::move(settings));
  // An explicit history file always wins. Otherwise the history lives in the app data folder only
  // when work is remembered. With neither, history_ stays null: there is no history button,
  // open_history and clear_history do nothing, and the collectors get nullptr.
  QString history_file = options_.history_file;
  if (history_file.isEmpty() && options_.remember_work)
    history_file = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/history.sqlite3";
  if (!history_file.isEmpty()) {
    history_ = std::make_unique<KeywordHistory>(
        history_file.toStdString(), options_.today ? options_.today : [] { return day_text(0); });
    history_->set_enabled(work_memory_->keeps_history());
  }
  // Beside the status label, under the pages: the window model leaves this room free.
  (new ProgressPanel(jobs_, this))->setGeometry(728, 749, 559, 76);
  model_.watch_edit_boxes();
  table_actions_ = new TableActions(*this, model_, jobs_);
  new ScreeningPanel(*this);
  connect_banner();
  connect_column_groups();
  connect_logins();
  connect_collectors();
  connect_offline_analyses();
  // The history button must come first: it spans x 412 to 512, and the store button starts at 522.
  add_history_button();
  add_store_menu();
}

MainWindow::~MainWindow() {
  work_memory_.reset();  // writes what is due while the boxes are still there
  // The views go before the tables they show.
  for (auto& [name, view] : views_) delete view;
  views_.clear();
  // The browsers' pages go before the profile they belong to (it was made first, so it would go first).
  qDeleteAll(findChildren<QWebEngineView*>());
  delete browser_profile_;
  browser_profile_ = nullptr;
}

// Table controls get a view kept in views_ by name. Any other special control is a browser: the
// welcome browser opens the configured welcome URL, or the bundled page when none is set, and
// every other browser opens the ad login address.
QWidget* MainWindow::make_special(const ControlLayout& layout, QWidget* parent) {
  if (layout.kind == ControlKind::table) {
    auto* view = new ResultTableView(*tables_.at(layout.name), parent);
    views_[layout.name] = view;
    return view;
  }
  if (!browser_profile_) return new QWidget(parent);
  QWebEngineView* browser = browser_profile_->make_view(parent);
  if (layout.name == controls::shell::kWelcomeBrowser.name()) {
    browser->setUrl(options_.config.welcome_url.empty()
                        ? QUrl("qrc:/welcome.html")
                        : QUrl(QString::fromStdString(options_.config.welcome_url)));
  } else {
    browser->setUrl(QUrl(QString::fromStdString(ad_login_address(options_.config))));
  }
  return browser;
}

// at() throws for a name that has no table.
ResultTable& MainWindow::table(const std::string& name) {
  return *tables_.at(name);
}

// Returns nullptr for a name that has no view.
ResultTableView* MainWindow::table_view(const std::string& name) {
  auto it = views_.find(name);
  return it == views_.end() ? nullptr : it->second;
}

bool MainWindow::event(QEvent* event) {
  // Only the first WindowActivate runs the setup. Every event, that one included, still goes on to
  // QWidget::event.
  if (event->type() == QEvent::WindowActivate && !activated_) {
    activated_ = true;
    on_first_activation();
  }
  return QWidget::event(event);
}

void MainWindow::on_first_activation() {
  model_.select_page(controls::shell::kPages, 2);  // the program always opens on the welcome page
  write_browser_emulation_value();                 // a Windows build only
  table_actions_->ranges().reset_anchors();
  // A store's kept logins are confirmed once its window stands.
  if (browser_profile_ && options_.store && options_.browser_storage &&
      options_.browser_storage->keep_logins) {
    // This runs only for a store whose browser storage keeps logins, and only 1.5 s after the
    // first activation.
    QTimer::singleShot(1500, this, &MainWindow::confirm_logins_quietly);
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // closed is emitted only when the close was accepted.
  if (event->isAccepted()) emit closed();
}

void MainWindow::confirm_logins_quietly() {
  // Only a service the profile kept cookies of is asked: a fresh store sends nothing.
  auto kept = [this](const std::string& host) {
    return !read_browser_cookies(cookie_store(), "https://" + host).empty();
  };
  const bool advisor = kept(options_.config.advisor_host), ad = kept(options_.config.ad_host);
  // Both confirmations run in one call, with the quiet flag set.
  call_keeping_window_live([this, advisor, ad] {
    if (advisor) confirm_advisor_login(model_, cookie_store(), sessions_, options_.config, true);
    if (ad) confirm_ad_login(model_, cookie_store(), sessions_, options_.config, true);
  });
  note_confirmed_login();
}

// Fills in only an empty recorded account from the session and never overwrites one already
// recorded; that choice belongs to identity_allows_run. The catalog is written only when something
// changed. Example: the store has advisor "A" recorded and the session shows "B", so nothing
// changes here.
void MainWindow::note_confirmed_login() {
  if (!options_.store || !options_.stores) return;
  StoreInfo& store = *options_.store;
  const QString advisor = QString::fromStdString(sessions_.advisor_account.get());
  const QString ad = QString::fromStdString(sessions_.ad_account.get());
  bool changed = false;
  if (store.advisor_account.isEmpty() && !advisor.isEmpty()) store.advisor_account = advisor, changed = true;
  if (store.ad_account.isEmpty() && !ad.isEmpty()) store.ad_account = ad, changed = true;
  if (changed) options_.stores->catalog().set_accounts(store.id, store.advisor_account, store.ad_account);
}

// With no store, every run is allowed. note_confirmed_login runs first, so an account confirmed
// for the first time is recorded before the comparison. On a mismatch the seller decides: yes
// records the current account and continues, no stops the run before it starts.
bool MainWindow::identity_allows_run(WindowModel::LoginService service) {
  if (!options_.store) return true;
  note_confirmed_login();
  StoreInfo& store = *options_.store;
  const bool advisor = service == WindowModel::LoginService::advisor;
  const QString current =
      QString::fromStdString(advisor ? sessions_.advisor_account.get() : sessions_.ad_account.get());
  QString& recorded = advisor ? store.advisor_account : store.ad_account;
  // Not confirmed yet: the collector itself asks for the login.
  if (current.isEmpty() || recorded.isEmpty() || current == recorded) return true;
  const QString question =
      QStringLiteral(
          "当前登录的账号与本店铺不一致：本店铺“%1”的%2账号是“%3”，当前登录的是“%4”。\n"
          "以当前账号采集的数据会记在本店铺名下。是否把本店铺的账号改为“%4”并继续？")
          .arg(store.name, advisor ? QStringLiteral("生意参谋") : QStringLiteral("直通车"), recorded,
               current);
  if (!Dialogs::confirm(this, question)) return false;
  recorded = current;
  // Without a store list, only this window's copy of the account changes.
  if (options_.stores)
    options_.stores->catalog().set_accounts(store.id, store.advisor_account, store.ad_account);
  return true;
}

void MainWindow::connect_banner() {
  namespace shell = controls::shell;
  // Page 2, the welcome page, has no banner button; it is chosen on first activation.
  const std::pair<Control, int> buttons[] = {
      {shell::kKeywordsBanner, 0}, {shell::kAdPlatformBanner, 1}, {shell::kCalculatorBanner, 3}};
  for (const auto& entry : buttons) {
    const int page = entry.second;
    if (auto* button = findChild<QAbstractButton*>(qt_name(entry.first))) {
      connect(button, &QAbstractButton::clicked, this,
              [this, page] { model_.select_page(controls::shell::kPages, page); });
    }
  }
}

void MainWindow::connect_column_groups() {
  // Each box shows or hides its seven columns of the keyword-query table; all four groups are filled.
  namespace c = columns::keyword_query;
  const std::pair<Control, int> groups[] = {{controls::keyword_query::kInSite, c::kInSite},
                                            {controls::keyword_query::kOffSite, c::kOffSite},
                                            {controls::keyword_query::kPc, c::kPc},
                                            {controls::keyword_query::kWireless, c::kWireless}};
  for (const auto& group : groups) {
    const int first = group.second;
    if (auto* box = findChild<QCheckBox*>(QString::fromStdString(group.first.str()))) {
      connect(box, &QCheckBox::clicked, this, [this, first](bool ticked) {
        ResultTable& query = table(controls::keyword_query::kTable.str());
        // Ticking always sets the width back to 120, whatever it was before; unticking sets it to
        // 0.
        for (int column = first; column < first + c::kGroupSize; ++column)
          query.set_column_width(column, ticked ? 120 : 0);
      });
    }
  }
}

// The profile's cookies when browsers exist, else the in-memory store.
CookieStore& MainWindow::cookie_store() {
  if (browser_profile_) return browser_profile_->cookies();
  return memory_cookies_;
}

// An empty address opens the advisor home page, as LoginWindow's constructor decides.
void MainWindow::open_login_window(const QString& address) {
  auto* login = new LoginWindow(*this, browser_profile_, address);
  login->setAttribute(Qt::WA_DeleteOnClose);
  login->open();  // modal over the main window; each opening starts anew
}

// The main window is brought forward first. An advisor check reuses a visible login window by
// sending it to the page, and otherwise opens a new one. An ad check switches to the ad platform
// page and its login tab, and sends that browser to the address.
void MainWindow::show_check_page(WindowModel::LoginService service, const std::string& address) {
  show();
  raise();
  activateWindow();
  const QString page = QString::fromStdString(address);
  if (service == WindowModel::LoginService::advisor) {
    if (auto* login = findChild<LoginWindow*>(); login && login->isVisible()) {
      login->go_to(page);
      login->raise();
    } else {
      open_login_window(page);
    }
    return;
  }
  model_.select_page(controls::shell::kPages, 1);  // 直通车
  model_.select_page(controls::ad::kPages, 4);     // 登陆直通车
  model_.set_text(controls::ad::kLoginBrowser, address);
}

void MainWindow::connect_logins() {
  if (auto* button = findChild<QAbstractButton*>(qt_name(controls::market::kLoginButton)))
    connect(button, &QAbstractButton::clicked, this, [this] { open_login_window(); });
}

void MainWindow::connect_collectors() {
  // A button missing from the layout is skipped without a connection.
  auto on_click = [this](Control button, auto handler) {
    if (auto* widget = findChild<QAbstractButton*>(qt_name(button)))
      connect(widget, &QAbstractButton::clicked, this, handler);
  };
  on_click(controls::market::kSearchButton, [this] {
    // The market collector needs the advisor account; the other three collectors need the ad
    // account.
    if (!identity_allows_run(WindowModel::LoginService::advisor)) return;
    start_market_collector(model_, jobs_, options_.config, cookie_store(), sessions_, market_memory_,
                           history_.get());
  });
  on_click(controls::derived::kStartButton, [this] {
    if (!identity_allows_run(WindowModel::LoginService::ad)) return;
    start_related_word_collector(model_, jobs_, options_.config, cookie_store(), sessions_, history_.get());
  });
  on_click(controls::keyword_query::kStartButton, [this] {
    if (!identity_allows_run(WindowModel::LoginService::ad)) return;
    start_network_collector(model_, jobs_, options_.config, cookie_store(), sessions_, history_.get());
  });
  on_click(controls::area::kStartButton, [this] {
    if (!identity_allows_run(WindowModel::LoginService::ad)) return;
    start_area_collector(model_, jobs_, options_.config, cookie_store(), sessions_, history_.get());
  });
  // The confirmation asks the platform while the window goes on painting.
  on_click(controls::ad::kLoginButton, [this] {
    if (call_keeping_window_live(
            [this] { return confirm_ad_login(model_, cookie_store(), sessions_, options_.config); }))
      note_confirmed_login();
  });
}

// The offline analyses ask no service, so they have no account check.
void MainWindow::connect_offline_analyses() {
  if (auto* integrate = findChild<QAbstractButton*>(qt_name(controls::integration::kStartButton)))
    connect(integrate, &QAbstractButton::clicked, this,
            [this] { start_store_integration(model_, jobs_, options_.config); });
  if (auto* orders = findChild<QAbstractButton*>(qt_name(controls::orders::kImportButton)))
    connect(orders, &QAbstractButton::clicked, this,
            [this] { start_order_statistics(model_, jobs_, options_.config); });
}

QToolButton* MainWindow::add_banner_button(const QString& name, const QString& text,
                                           QStyle::StandardPixmap icon, int x, int width) {
  // In the free place of the banner's hidden buttons, drawn as its neighbours: a picture over its caption.
  QWidget* banner = findChild<QWidget*>(qt_name(controls::shell::kBannerPicture));
  // Without the banner picture there is no button, and both callers then add nothing.
  if (!banner) return nullptr;
  auto* button = new QToolButton(banner);
  button->setObjectName(name);
  button->setText(text);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setIcon(style()->standardIcon(icon));
  button->setIconSize(QSize(56, 56));
  button->setAutoRaise(true);
  button->setGeometry(x, 14, width, 102);
  return button;
}

void MainWindow::add_history_button() {
  // Beside the banner's page buttons: the history window, the setting that keeps it, and 清空历史.
  if (!history_) return;
  QToolButton* button = add_banner_button(QStringLiteral("关键词历史按钮"), QStringLiteral("关键词历史"),
                                          QStyle::SP_FileDialogContentsView, 412, 100);
  if (!button) return;
  button->setToolTip(QStringLiteral("查看关键词历史（在采集列表中选中一行后按 Ctrl+H）"));
  // Clicking the button itself opens the history; its arrow opens the menu.
  button->setPopupMode(QToolButton::MenuButtonPopup);
  auto* menu = new QMenu(button);
  menu->setObjectName(QStringLiteral("关键词历史菜单"));
  menu->addAction(QStringLiteral("查看历史"), this, [this] { open_history(); });
  QAction* keep = menu->addAction(QStringLiteral("记录关键词历史"));
  keep->setCheckable(true);
  keep->setChecked(work_memory_->keeps_history());
  // The choice is both saved in the work memory and applied to the open history at once.
  connect(keep, &QAction::toggled, this, [this](bool on) {
    work_memory_->set_keeps_history(on);
    history_->set_enabled(on);
  });
  menu->addAction(QStringLiteral("清空历史"), this, &MainWindow::clear_history);
  button->setMenu(menu);
  connect(button, &QToolButton::clicked, this, [this] { open_history(); });
}

// The history window is made once and reused. With a source it shows that keyword; without one it
// only reloads. Returns nullptr when there is no history.
HistoryWindow* MainWindow::open_history(std::optional<HistorySource> source, const QString& keyword) {
  if (!history_) return nullptr;
  if (!history_window_) {
    history_window_ = new HistoryWindow(*history_, this);
    history_window_->setAttribute(Qt::WA_DeleteOnClose);
  }
  if (source)
    history_window_->show_keyword(*source, keyword);
  else
    history_window_->refresh();
  history_window_->show();
  history_window_->raise();
  return history_window_;
}

void MainWindow::clear_history() {
  if (!history_) return;
  // A run writes with the words it has interned: the history is cleared between runs only.
  for (JobKind kind : {JobKind::market, JobKind::related_word, JobKind::network, JobKind::area}) {
    if (jobs_.running(kind)) {
      Dialogs::message(this, QStringLiteral("正在采集，请在采集结束后再清空历史"));
      return;
    }
  }
  // The question comes only after the running-jobs check, so it is never asked while a collection
  // runs.
  if (!Dialogs::confirm(this, QStringLiteral("清空全部关键词历史？此操作无法撤销。"))) return;
  const Result<void, HistoryFailure> cleared = call_keeping_window_live([this] { return history_->clear(); });
  Dialogs::message(
      this, cleared ? QStringLiteral("关键词历史已清空")
                    : QStringLiteral("清空历史失败：") + QString::fromStdString(cleared.fault().detail));
  // An open history window reloads only after a successful clear.
  if (cleared && history_window_) history_window_->refresh();
}

void MainWindow::add_store_menu() {
  // Beside the history button: the store's name, and the menu of the stores.
  if (!options_.store || !options_.stores) return;
  QToolButton* button =
      add_banner_button(QStringLiteral("店铺按钮"), QStringLiteral("店铺：") + options_.store->name,
                        QStyle::SP_DirHomeIcon, 522, 170);
  if (!button) return;
  button->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(button);
  menu->setObjectName(QStringLiteral("店铺"));
  button->setMenu(menu);
  // The menu is refilled each time it opens, so stores added or renamed since then appear.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { fill_store_menu(menu); });
  fill_store_menu(menu);
}

// The menu is cleared and rebuilt from the catalog. Each entry looks its store up by id only when
// clicked, so a store removed since the fill opens nothing. The current store is the checked entry
// and is left out of the removal submenu.
void MainWindow::fill_store_menu(QMenu* menu) {
  menu->clear();
  const std::vector<StoreInfo> known = options_.stores->catalog().stores();
  const StoreInfo& current = *options_.store;
  for (const StoreInfo& store : known) {
    QAction* open = menu->addAction(store.name, this, [this, id = store.id] {
      if (std::optional<StoreInfo> found = options_.stores->catalog().find(id)) {
        if (MainWindow* window = options_.stores->open(*found, this)) window->show();
      }
    });
    open->setCheckable(true);
    open->setChecked(store.id == current.id);
  }
  menu->addSeparator();
  menu->addAction(QStringLiteral("添加店铺…"), this, [this] {
    std::optional<QString> name = Dialogs::ask_text(this, QStringLiteral("新店铺的名称："), QString());
    if (!name) return;
    StoreCatalog& catalog = options_.stores->catalog();
    if (std::optional<QString> refused = catalog.name_refused(*name)) {
      Dialogs::message(this, *refused);
      return;
    }
    // A name the catalog accepts but cannot add opens no window.
    if (std::optional<StoreInfo> added = catalog.add(*name)) {
      if (MainWindow* window = options_.stores->open(*added, this)) window->show();
    }
  });
  menu->addAction(QStringLiteral("重命名本店铺…"), this, [this] {
    StoreInfo& store = *options_.store;
    std::optional<QString> name = Dialogs::ask_text(this, QStringLiteral("本店铺的新名称："), store.name);
    if (!name) return;
    StoreCatalog& catalog = options_.stores->catalog();
    if (std::optional<QString> refused = catalog.name_refused(*name, store.id)) {
      Dialogs::message(this, *refused);
      return;
    }
    catalog.rename(store.id, *name);
    // The window's copy keeps the trimmed name, and the button caption follows it.
    store.name = name->trimmed();
    if (auto* button = findChild<QToolButton*>(QStringLiteral("店铺按钮")))
      button->setText(QStringLiteral("店铺：") + store.name);
  });
  QMenu* remove = menu->addMenu(QStringLiteral("删除店铺"));
  for (const StoreInfo& store : known) {
    if (store.id == current.id) continue;  // a window cannot remove its own store
    remove->addAction(store.name, this, [this, id = store.id, name = store.name] { remove_store(id, name); });
  }
  // With only the current store known, the removal submenu is disabled.
  remove->setEnabled(!remove->isEmpty());
  menu->addSeparator();
  QAction* clear = menu->addAction(QStringLiteral("退出时清除登录"));
  clear->setCheckable(true);
  clear->setChecked(current.clear_logins_on_exit);
  // The setting goes to this window's store, to the catalog, and to the live profile when there is
  // one.
  connect(clear, &QAction::toggled, this, [this](bool on) {
    options_.store->clear_logins_on_exit = on;
    options_.stores->catalog().set_clear_logins_on_exit(options_.store->id, on);
    if (browser_profile_) browser_profile_->set_clear_cookies_at_end(on);
  });
}

// A store is removed only when three checks pass: no window of this program holds it, no other
// instance holds its window lock, and the seller confirms.
void MainWindow::remove_store(const QString& id, const QString& name) {
  StoreWindows& stores = *options_.stores;
  if (stores.holds(id)) {
    Dialogs::message(this, QStringLiteral("请先关闭店铺“%1”的窗口").arg(name));
    return;
  }
  // Nor while another program instance has it open.
  QLockFile lock(stores.catalog().folder(id) + "/window.lock");
  // A stale time of 0 means Qt never treats the lock file as stale, so a lock held by another live
  // instance is never taken over.
  lock.setStaleLockTime(0);
  // A wait of 0 returns at once instead of blocking.
  if (!lock.tryLock(0)) {
    Dialogs::message(this, QStringLiteral("店铺“%1”的窗口已经在另一个程序中打开").arg(name));
    return;
  }
  if (!Dialogs::confirm(this, QStringLiteral("删除店铺“%1”？它的登录和设置将一并删除，无法恢复。").arg(name)))
    return;
  // The lock is held while the question is open and released just before the store's folder is
  // removed.
  lock.unlock();
  Dialogs::message(this, stores.catalog().remove(id) ? QStringLiteral("店铺“%1”已删除").arg(name)
                                                     : QStringLiteral("店铺“%1”删除失败").arg(name));
}

}  // namespace yanzhou
