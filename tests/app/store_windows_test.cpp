// Stores side by side: the catalog (names, folders of the user's own, removal), two store windows logged in
// as two sellers collecting at once against the simulator, each request with its own store's login only,
// and the identity check before a run.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <map>
#include <set>

#include "app/store_catalog.h"
#include "app/store_windows.h"
#include "gui_helpers.h"
#include "jobs/controls/ad_pages.h"
#include "sessions/ad_session.h"
#include "sessions/advisor_session.h"
#include "sim_login.h"
#include "support/sim_client.h"
#include "web/transport_settings.h"

namespace yanzhou::testing {
namespace {

// True only for a directory whose permissions are exactly owner and user read, write and execute;
// any group or other bit makes the comparison fail, so the check shows the folder is closed to
// other accounts.
bool is_private_folder(const QString& path) {
  const QFileInfo info(path);
  return info.isDir() && info.permissions() == (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// One catalog is used throughout, so order matters: the default store must exist before the
// duplicate-name checks, and the removal at the end expects last_used_or_default to fall back to
// it.
TEST(StoreCatalog, NamesFoldersAndRemoval) {
  QTemporaryDir root;
  StoreCatalog catalog(root.filePath("stores"));
  EXPECT_TRUE(is_private_folder(root.filePath("stores")));
  const StoreInfo first = catalog.last_used_or_default();  // the first start
  EXPECT_EQ(first.name, "默认店铺");
  EXPECT_TRUE(is_private_folder(catalog.folder(first.id)));

  // A name never becomes a path: the folder is named by the catalog's id.
  std::optional<StoreInfo> dotted = catalog.add(" ../店铺B ");
  // This is an ASSERT because the lines below dereference the optional; the stored name has its
  // surrounding spaces trimmed while '../' stays part of the name.
  ASSERT_TRUE(dotted);
  EXPECT_EQ(dotted->name, "../店铺B");
  // The folder's parent is the stores folder itself, so the '../' in the name did not move the
  // folder a level up.
  EXPECT_EQ(QFileInfo(catalog.folder(dotted->id)).dir().absolutePath(),
            QDir(root.filePath("stores")).absolutePath());
  // Each name is paired with whether name_refused should accept it. Empty, blank, multi-line and
  // 41-character names are refused, and 40 characters pass. '../店铺B' is refused because the store
  // added above already holds it, since add accepted that same name.
  const std::vector<std::pair<QString, bool>> names = {
      {"", false},         {"   ", false},           {"a\nb", false}, {QString(41, 'x'), false},
      {"../店铺B", false}, {QString(40, 'x'), true}, {"店铺C", true}};
  for (const auto& [name, allowed] : names)
    EXPECT_EQ(!catalog.name_refused(name).has_value(), allowed) << name.toStdString();
  // Duplicates are refused on add as they are on rename: the default store already has this name
  // and the dotted store has '../店铺B'.
  EXPECT_FALSE(catalog.add("默认店铺"));
  EXPECT_FALSE(catalog.rename(first.id, "../店铺B"));
  // Renaming the dotted store to 店铺B frees '../店铺B', and find_by_name sees the new name at once.
  EXPECT_TRUE(catalog.rename(dotted->id, "店铺B"));
  EXPECT_TRUE(catalog.find_by_name("店铺B"));

  // Marking this store last used makes last_used_or_default return it, so the accounts set next
  // are read back through that call.
  catalog.set_last_used(dotted->id);
  catalog.set_accounts(dotted->id, "123", "nick");
  EXPECT_EQ(catalog.last_used_or_default().advisor_account, "123");
  // The browser folder is given a file so that removal has to delete a non-empty folder tree.
  QFile kept(catalog.folder(dotted->id) + "/browser/Cookies");
  QDir().mkpath(catalog.folder(dotted->id) + "/browser");
  ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
  kept.close();
  // Removing the last-used store drops it from the catalog, and last_used_or_default then falls
  // back to the default store.
  EXPECT_TRUE(catalog.remove(dotted->id));
  EXPECT_FALSE(QFileInfo::exists(catalog.folder(dotted->id) + "/browser"));
  EXPECT_FALSE(catalog.find(dotted->id));
  EXPECT_EQ(catalog.last_used_or_default().id, first.id);
}

// Each test gets its own simulator process and temporary root, points the process-wide transport
// at the simulator, and builds a catalog and its windows under the root.
class StoreWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    // Transport settings are process-wide, so every request goes through the simulator's connect
    // address and CA file, including the direct log-in calls.
    set_transport_settings({sim_.connect_to(), sim_.variable("YANZHOU_CA_FILE")});
    SimClient(sim_).reset();
    options_.config = ServiceConfig{};
    options_.config.advisor_host = sim_.variable("YANZHOU_ADVISOR_HOST");
    options_.config.market_host = sim_.variable("YANZHOU_MARKET_HOST");
    options_.config.ad_host = sim_.variable("YANZHOU_AD_HOST");
    options_.config.pause_scale = 0;
    // No browsers are made for the windows; log_in below fills each window's cookie store with
    // direct HTTP calls instead.
    options_.with_browsers = false;
    options_.history_file = root_.filePath("history.db");
    catalog_.emplace(root_.filePath("stores"));
    windows_.emplace(*catalog_, options_);
    // Message boxes close at once and earlier messages are forgotten, so messages_shown().last()
    // in a test refers to that test's own message.
    Dialogs::close_messages_at_once(true);
    Dialogs::forget_messages();
  }
  void TearDown() override {
    // The windows are destroyed while the transport settings they were made with are still in
    // place; catalog_ and sim_ go later with the fixture.
    windows_.reset();
    set_transport_settings({});
  }
  // A store window logged in to both services as `seller`.
  MainWindow& logged_in(const QString& store, const std::string& seller) {
    // The store name must not exist yet, because add gives an empty optional for a name already in
    // use.
    MainWindow* window = windows_->open(*catalog_->add(store));
    EXPECT_NE(window, nullptr);
    log_in(*window, seller);
    return *window;
  }
  // Cookies for both hosts must be in the window's store before either confirmation reads them.
  // The ad login button is set back to kAdNotConfirmed before confirm_ad_login, so a window logged
  // in a second time starts that confirmation from the same label as the first.
  void log_in(MainWindow& window, const std::string& seller) {
    log_in_on_simulator(sim_, window, options_.config.advisor_host, seller);
    log_in_on_simulator(sim_, window, options_.config.ad_host, seller);
    EXPECT_TRUE(
        confirm_advisor_login(window.model(), window.cookie_store(), window.sessions(), window.config()));
    window.model().set_text(controls::ad::kLoginButton, kAdNotConfirmed);
    EXPECT_TRUE(confirm_ad_login(window.model(), window.cookie_store(), window.sessions(), window.config()));
    window.note_confirmed_login();
  }
  // This types keywords into the named box, one per line, and clicks the named button, as a seller
  // starts a run.
  static void search(MainWindow& window, const char* box, const char* button, const QString& keywords) {
    window.findChild<QPlainTextEdit*>(box)->setPlainText(keywords);
    window.findChild<QPushButton*>(button)->click();
  }
  // The column is returned as a set, so row order and repeated values do not affect the
  // comparisons.
  static std::set<std::string> column(MainWindow& window, const std::string& table, int c) {
    std::set<std::string> values;
    ResultTable& rows = window.table(table);
    for (int r = 0; r < rows.row_count(); ++r) values.insert(rows.cell_text(r, c));
    return values;
  }

  // It is declared first so it is destroyed last: members are destroyed in reverse order, so the
  // windows go before the simulator.
  SimProcess sim_;
  QTemporaryDir root_;
  MainWindowOptions options_;
  // These are optional so SetUp can build them after options_ is filled; catalog_ is declared
  // before windows_, which is built from it, so it outlives the windows.
  std::optional<StoreCatalog> catalog_;
  std::optional<StoreWindows> windows_;
};

// Two stores logged in as two sellers run the market collector and the network perspective at once:
// every request carries its own store's session and token only, and each table holds its own rows.
TEST_F(StoreWindowsTest, TwoStoresCollectAtOnceEachWithItsOwnLogin) {
  MainWindow& a = logged_in("店铺甲", "seller_a");
  MainWindow& b = logged_in("店铺乙", "seller_b");
  EXPECT_EQ(windows_->open(*catalog_->find_by_name("店铺甲")), &a);  // a store's window opens once
  // Each window holds its own advisor token value, so the two logins did not share one session.
  EXPECT_NE(a.sessions().advisor_token.get(), b.sessions().advisor_token.get());
  EXPECT_EQ(catalog_->find_by_name("店铺甲")->ad_account, "seller_a");  // recorded at the confirmation

  // The next 200 simulator requests are each delayed 30 ms, so the four runs overlap in time
  // instead of each finishing before the next starts.
  SimClient(sim_).configure({{"faults", {{{"kind", "delay"}, {"delay_ms", 30}, {"count", 200}}}}});
  search(a, "编辑框2", "行情搜索按钮", "连衣裙\n毛衣");
  search(b, "编辑框2", "行情搜索按钮", "衬衫\n裤子");
  search(a, "直通车关键词搜索框", "直通车关键词搜索", "连衣裙\n毛衣");
  search(b, "直通车关键词搜索框", "直通车关键词搜索", "衬衫\n裤子");
  // All four jobs must have ended before the tables and the log are read; any job still going
  // makes the check false.
  ASSERT_TRUE(wait_until(
      [&] {
        for (MainWindow* w : {&a, &b})
          for (JobKind kind : {JobKind::market, JobKind::network})
            if (w->jobs().going(kind)) return false;
        return true;
      },
      20000));

  // The network table's column 1 holds exactly the store's own keywords. Market rows may be
  // related words, so those are only checked to contain one of the store's keywords.
  EXPECT_EQ(column(a, "直通车关键词列表", 1), (std::set<std::string>{"连衣裙", "毛衣"}));
  EXPECT_EQ(column(b, "直通车关键词列表", 1), (std::set<std::string>{"衬衫", "裤子"}));
  for (const std::string& word : column(a, "市场行情列表框", 1))
    EXPECT_TRUE(word.find("连衣裙") != std::string::npos || word.find("毛衣") != std::string::npos) << word;
  for (const std::string& word : column(b, "市场行情列表框", 1))
    EXPECT_TRUE(word.find("衬衫") != std::string::npos || word.find("裤子") != std::string::npos) << word;

  // The simulator's log: which seller each request came as, by its keyword.
  const std::map<std::string, std::string> seller_of_keyword = {{"%E8%BF%9E%E8%A1%A3%E8%A3%99", "a"},
                                                                {"%E6%AF%9B%E8%A1%A3", "a"},
                                                                {"%E8%A1%AC%E8%A1%AB", "b"},
                                                                {"%E8%A3%A4%E5%AD%90", "b"}};
  SimClient client(sim_);
  int checked = 0;
  const nlohmann::json log = client.log();
  for (const auto& request : log["requests"]) {
    const std::string path = request["path"], query = request["query"];
    // Only the two collector paths are checked; the login posts and any other requests are
    // skipped.
    if (path != "/searchword/relatedWord.json" && path != "/report/getNetworkPerspective.htm") continue;
    std::string cookie;
    // Headers come as name/value pairs, and a later Cookie header overwrites an earlier one.
    for (const auto& line : request["headers"])
      if (line[0] == "Cookie") cookie = line[1];
    std::string seller;
    // A keyword counts only as a whole parameter value, preceded by '=' and followed by '&' or the
    // end of the query.
    for (const auto& [keyword, who] : seller_of_keyword)
      if (query.find("=" + keyword + "&") != std::string::npos || query.ends_with("=" + keyword))
        seller = who;
    // Every collector request must carry one of the four keywords; otherwise it cannot be tied to
    // a store.
    ASSERT_FALSE(seller.empty()) << query;
    MainWindow& own = seller == "a" ? a : b;
    MainWindow& other = seller == "a" ? b : a;
    // Market requests must carry the advisor token in the query and the advisor cookie whole.
    // Network reports must carry the ad token in the body and, as SimClient reads it from the
    // cookie, never the other store's.
    if (path == "/searchword/relatedWord.json") {
      EXPECT_NE(query.find("sycmToken=" + own.sessions().advisor_token.get()), std::string::npos) << query;
      EXPECT_EQ(cookie, own.sessions().advisor_cookie.get());
    } else {
      const std::string body = request["body"];
      EXPECT_NE(body.find("token=" + own.sessions().ad_token.get() + "&"), std::string::npos);
      EXPECT_EQ(client.ad_token(cookie), own.sessions().ad_token.get());
      EXPECT_NE(client.ad_token(cookie), other.sessions().ad_token.get());
    }
    ++checked;
  }
  EXPECT_EQ(checked, 4 + 8);  // two market keywords and two network reports of two keywords, per store
}

// Store 甲's window logged in with another seller's account: the next run is refused with a message
// naming both, until the seller takes the new account for the store.
TEST_F(StoreWindowsTest, AnotherAccountIsRefusedUntilTheSellerTakesIt) {
  MainWindow& a = logged_in("店铺甲", "seller_a");
  // Logging the same window in again as seller_b replaces its sessions' advisor account, while the
  // catalog keeps the first one.
  const std::string first = a.sessions().advisor_account.get();
  log_in(a, "seller_b");
  const std::string second = a.sessions().advisor_account.get();
  ASSERT_NE(first, second);
  // This counts market requests in the simulator log; the log-in posts go to /login and are not
  // counted.
  auto requests = [&] {
    int count = 0;
    const nlohmann::json log = SimClient(sim_).log();
    for (const auto& request : log["requests"]) count += request["path"] == "/searchword/relatedWord.json";
    return count;
  };
  // The identity question is answered no, so the run must not start, no market request may reach
  // the simulator, and the catalog keeps the first account.
  Dialogs::queue_confirm_answer(false);
  search(a, "编辑框2", "行情搜索按钮", "连衣裙");
  // The fixed wait gives a started job time to reach the simulator, so the zero below means
  // nothing was sent, not that a request was still pending.
  QTest::qWait(200);
  EXPECT_FALSE(a.jobs().going(JobKind::market));
  EXPECT_EQ(requests(), 0);
  ASSERT_FALSE(Dialogs::questions_asked().isEmpty());
  const QString told = Dialogs::questions_asked().last();
  EXPECT_TRUE(told.startsWith("当前登录的账号与本店铺不一致")) << told.toStdString();
  EXPECT_TRUE(told.contains(QString::fromStdString(first)) && told.contains(QString::fromStdString(second)));
  EXPECT_EQ(catalog_->find_by_name("店铺甲")->advisor_account.toStdString(), first);

  // Answering yes lets the run go, and the store takes the second account.
  Dialogs::queue_confirm_answer(true);
  search(a, "编辑框2", "行情搜索按钮", "连衣裙");
  ASSERT_TRUE(wait_until([&] { return requests() == 1 && !a.jobs().going(JobKind::market); }));
  EXPECT_EQ(catalog_->find_by_name("店铺甲")->advisor_account.toStdString(), second);
}

// The 店铺 menu of a store window: another store added (its window opens), this one renamed (the banner
// follows), a store removed only once its window is closed (its folder goes with it).
TEST_F(StoreWindowsTest, TheStoreMenu) {
  MainWindow* first = windows_->open(*catalog_->add("店铺甲"));
  ASSERT_NE(first, nullptr);
  auto* button = first->findChild<QToolButton*>("店铺按钮");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "店铺：店铺甲");
  QMenu* menu = button->menu();
  // This picks a menu item by its text. aboutToShow is emitted first, since a menu may fill its
  // items then. A submenu is returned rather than triggered, and a missing item fails the test and
  // gives null.
  auto choose = [&](const QString& text, QMenu* in = nullptr) {
    QMenu* where = in ? in : menu;
    emit where->aboutToShow();
    for (QAction* action : where->actions()) {
      if (action->text() == text) {
        if (action->menu()) return action->menu();
        action->trigger();
        return static_cast<QMenu*>(nullptr);
      }
    }
    ADD_FAILURE() << "no item " << text.toStdString();
    return static_cast<QMenu*>(nullptr);
  };
  Dialogs::queue_text_answer(QString("店铺甲"));  // taken
  choose("添加店铺…");
  EXPECT_EQ(Dialogs::messages_shown().last(), "已经有名为“店铺甲”的店铺");
  Dialogs::queue_text_answer(QString("店铺乙"));
  choose("添加店铺…");
  const std::optional<StoreInfo> second = catalog_->find_by_name("店铺乙");
  ASSERT_TRUE(second);
  // Adding a store through the menu also opens its window, which windows_ holds under the new id.
  MainWindow* other = windows_->window_of(second->id);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, first);

  Dialogs::queue_text_answer(QString("甲店"));
  choose("重命名本店铺…");
  EXPECT_EQ(button->text(), "店铺：甲店");
  EXPECT_TRUE(catalog_->find_by_name("甲店"));

  // The folder is read now so the test can check afterwards that removal deleted it.
  const QString folder = catalog_->folder(second->id);
  QMenu* remove = choose("删除店铺");
  ASSERT_NE(remove, nullptr);
  choose("店铺乙", remove);  // its window is open
  EXPECT_EQ(Dialogs::messages_shown().last(), "请先关闭店铺“店铺乙”的窗口");
  // The release is awaited rather than assumed, because the store is still held until the closed
  // window lets it go.
  other->close();
  ASSERT_TRUE(wait_until([&] { return !windows_->holds(second->id); }));
  Dialogs::queue_confirm_answer(true);
  // The submenu is chosen again, and aboutToShow is emitted afresh, to get its list after the
  // window closed.
  choose("店铺乙", choose("删除店铺"));
  EXPECT_FALSE(catalog_->find(second->id));
  EXPECT_FALSE(QFileInfo::exists(folder));
}

// Another program instance holding a store's window: this one does not open it.
TEST_F(StoreWindowsTest, AStoreOpenElsewhereIsNotOpenedAgain) {
  const StoreInfo store = *catalog_->add("店铺甲");
  // This lock in the store's folder stands for another program instance; tryLock(0) returns at
  // once instead of waiting.
  QLockFile elsewhere(catalog_->folder(store.id) + "/window.lock");
  ASSERT_TRUE(elsewhere.tryLock(0));
  // While the lock is held, open returns null and shows a message; once it is unlocked, the same
  // store opens.
  EXPECT_EQ(windows_->open(store), nullptr);
  EXPECT_EQ(Dialogs::messages_shown().last(), "店铺“店铺甲”的窗口已经在另一个程序中打开");
  elsewhere.unlock();
  EXPECT_NE(windows_->open(store), nullptr);
}

}  // namespace
}  // namespace yanzhou::testing
