#include <gtest/gtest.h>

#include <QScrollBar>

#include <QPointer>
#include <QTableView>
#include <QTimeZone>
#include <QTimer>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/browser_cookie_store.h"
#include "app/browser_setup.h"
#include "app/control_fit.h"
#include "app/login_window.h"
#include "app/result_table_view.h"
#include "app/window_layout.h"
#include "gui_helpers.h"
#include "gui_menus.h"
#include "jobs/controls/ad_pages.h"
#include "jobs/controls/area_page.h"
#include "jobs/controls/derived_words_page.h"
#include "jobs/controls/integration_page.h"
#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/login_window.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/order_page.h"
#include "jobs/controls/shell.h"
#include "jobs/window_port_rules.h"
#include "sessions/advisor_session.h"
#include "sim_login.h"
#include "support/http_client.h"
#include "support/sim_client.h"
#include "support/sim_process.h"
#include "tables/table_catalog.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou::testing {
namespace {

// Every control of the window model stands in the window with its kind, place, text and initial state.
TEST(MainWindowModel, EveryControlAsTheModelGivesIt) {
  TestWindow window;
  for (const ControlLayout& layout : main_window_layout().controls) {
    SCOPED_TRACE(layout.name);
    QWidget* widget = window->findChild<QWidget*>(QString::fromStdString(layout.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(placed_geometry(widget), QRect(layout.x, layout.y, layout.width, layout.height));
    EXPECT_EQ(widget->isHidden(), layout.hidden);
    const QString text = QString::fromStdString(layout.text);
    switch (layout.kind) {
      case ControlKind::push_button:
        ASSERT_NE(qobject_cast<QPushButton*>(widget), nullptr);
        EXPECT_EQ(qobject_cast<QPushButton*>(widget)->text(), text);
        break;
      case ControlKind::picture_button:
        EXPECT_NE(qobject_cast<QToolButton*>(widget), nullptr);
        break;
      case ControlKind::label:
        ASSERT_NE(qobject_cast<QLabel*>(widget), nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(widget)->text(), text);
        break;
      case ControlKind::edit:
        EXPECT_NE(qobject_cast<QLineEdit*>(widget), nullptr);
        break;
      case ControlKind::multiline_edit:
        EXPECT_NE(qobject_cast<QPlainTextEdit*>(widget), nullptr);
        break;
      case ControlKind::combo: {
        auto* combo = qobject_cast<QComboBox*>(widget);
        ASSERT_NE(combo, nullptr);
        ASSERT_EQ(combo->count(), static_cast<int>(layout.items.size()));
        for (int i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->itemText(i).toStdString(), layout.items[i]);
        EXPECT_EQ(combo->currentIndex(), layout.selected);
        break;
      }
      case ControlKind::check_box:
        ASSERT_NE(qobject_cast<QCheckBox*>(widget), nullptr);
        EXPECT_EQ(qobject_cast<QCheckBox*>(widget)->isChecked(), layout.ticked);
        EXPECT_EQ(qobject_cast<QCheckBox*>(widget)->text(), text);
        break;
      case ControlKind::group_box:
        EXPECT_EQ(qobject_cast<QGroupBox*>(widget)->title(), text);
        break;
      case ControlKind::table:
        EXPECT_NE(qobject_cast<ResultTableView*>(widget), nullptr);
        break;
      case ControlKind::page_set: {
        auto* pages = qobject_cast<QTabWidget*>(widget);
        ASSERT_NE(pages, nullptr);
        ASSERT_EQ(pages->count(), static_cast<int>(layout.items.size()));
        for (int i = 0; i < pages->count(); ++i) EXPECT_EQ(pages->tabText(i).toStdString(), layout.items[i]);
        break;
      }
      case ControlKind::browser:
      case ControlKind::picture:
        break;
    }
  }
}

// Facts of the window model checked literally, so that a slip in the model's data shows.
TEST(MainWindowModel, LiteralFacts) {
  TestWindow window;
  EXPECT_EQ(window->windowTitle(), "砚舟淘宝卖家工具箱");
  EXPECT_EQ(window->size(), QSize(1295, 828));
  auto geometry = [&](const char* name) { return placed_geometry(window->findChild<QWidget*>(name)); };
  EXPECT_EQ(geometry("提示标签"), QRect(8, 749, 712, 32));
  EXPECT_EQ(geometry("市场行情列表框"), QRect(5, 111, 1265, 507));
  EXPECT_EQ(geometry("直通车登陆按钮"), QRect(424, 568, 352, 40));
  EXPECT_EQ(geometry("订单标签7"), QRect(8, 219, 216, 24));
  EXPECT_EQ(window->findChild<QLabel*>("透明标签9")->text(), "    点击隐藏");
  EXPECT_EQ(window->findChild<QLabel*>("提示标签")->font().pixelSize(), 20);
  EXPECT_EQ(window->findChild<QComboBox*>("组合框11")->currentText(), "50-120秒极慢");
  EXPECT_EQ(window->findChild<QComboBox*>("组合框14")->currentText(), "延时3秒");
  EXPECT_EQ(window->findChild<QCheckBox*>("pc")->text(), "PC");
  EXPECT_TRUE(window->findChild<QWidget*>("筛选分组框")->isHidden());
  EXPECT_EQ(window->findChild<QTabWidget*>("高级选择夹4")->tabText(4), "登陆直通车");
  // The keyword-query table: 30 columns of its four groups.
  ResultTable& query = window->table("直通车关键词列表");
  ASSERT_EQ(query.column_count(), 30);
  EXPECT_EQ(query.column_title(2), "展现占比（站内）");
  EXPECT_EQ(query.column_title(9), "展现占比（站外）");
  EXPECT_EQ(query.column_title(29), "竞争度（无线）");
  EXPECT_EQ(window->table("市场行情列表框").column_width(7), 200);
  EXPECT_EQ(window->table("订单列表框").column_title(1), "旺旺id");
}

// The part of `widget`, in window coordinates, that its parents leave in view.
QRect shown_part(const QWidget* widget) {
  QRect part(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    part &= QRect(up->mapTo(up->window(), QPoint(0, 0)), up->size());
  return part;
}

// Selects every page on the way to `widget`.
void bring_forward(QWidget* widget) {
  for (QWidget* up = widget; up && up->parentWidget(); up = up->parentWidget()) {
    if (auto* pages = qobject_cast<QTabWidget*>(up->parentWidget()->parentWidget());
        pages && pages->indexOf(up) >= 0)
      pages->setCurrentWidget(up);
  }
}

// Every control of a page shows whole once the window is up: the tables with their scroll bars, the
// button under the ad login browser. A control with room to spare stands at its place in the model.
TEST(MainWindowModel, EveryControlOfAPageShowsWhole) {
  TestWindow window;
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window.get()));  // and the welcome page chosen
  QApplication::processEvents();
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋图形筛选按钮"), Qt::LeftButton);
  for (const ControlLayout& layout : main_window_layout().controls) {
    if (layout.parent.empty() || layout.parent == "图片框1" || layout.hidden) continue;
    SCOPED_TRACE(layout.name);
    QWidget* widget = window->findChild<QWidget*>(QString::fromStdString(layout.name));
    bring_forward(widget);
    QApplication::processEvents();
    ASSERT_TRUE(widget->isVisible());
    EXPECT_EQ(shown_part(widget).size(), widget->size());
    for (auto* bar : widget->findChildren<QScrollBar*>()) {
      if (bar->isVisible()) {
        EXPECT_EQ(shown_part(bar).size(), bar->size());
      }
    }
  }
  auto at_place = [&](const char* name) {
    QWidget* widget = window->findChild<QWidget*>(name);
    return widget->geometry() == placed_geometry(widget);
  };
  EXPECT_TRUE(at_place("编辑框2"));
  EXPECT_TRUE(at_place("超文本浏览框1"));
  EXPECT_FALSE(at_place("直通车登陆按钮"));  // moved up, its size kept
  QWidget* button = window->findChild<QWidget*>("直通车登陆按钮");
  EXPECT_EQ(button->size(), QSize(352, 40));
  EXPECT_EQ(button->x(), 424);
  // The keyword-query table, 30 columns wide, shows its horizontal scroll bar.
  QWidget* query = window->table_view("直通车关键词列表");
  bring_forward(query);
  QApplication::processEvents();
  auto* bar = qobject_cast<QAbstractScrollArea*>(query)->horizontalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(shown_part(bar).size(), bar->size());
}

TEST(MainWindowModel, BannerAndFirstActivation) {
  TestWindow window;
  auto* pages = window->findChild<QTabWidget*>("高级选择夹1");
  window->show();
  window->activateWindow();
  ASSERT_TRUE(wait_until([&] { return window->first_activation_done(); }));
  EXPECT_EQ(pages->currentIndex(), 2);  // the welcome page
  QTest::mouseClick(window->findChild<QAbstractButton*>("图形按钮2"), Qt::LeftButton);
  EXPECT_EQ(pages->currentIndex(), 1);
  QTest::mouseClick(window->findChild<QAbstractButton*>("图形按钮3"), Qt::LeftButton);
  EXPECT_EQ(pages->currentIndex(), 3);
  QTest::mouseClick(window->findChild<QAbstractButton*>("图形按钮1"), Qt::LeftButton);
  EXPECT_EQ(pages->currentIndex(), 0);
  // A second activation leaves the chosen page.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(window.window.get(), &activate);
  EXPECT_EQ(pages->currentIndex(), 0);
}

// A run's risk check, handed over from a worker: the Business Advisor's login window on the check page (one
// window, sent on to a later check), or the page 登陆直通车 of the ad platform.
TEST(MainWindowModel, RiskChecksBringTheLoginBrowserForward) {
  TestWindow window;
  window->show();
  auto* pages = window->findChild<QTabWidget*>("高级选择夹1");
  std::thread worker([&] {
    window->model().show_check_page(WindowModel::LoginService::advisor, "https://sycm.test/punish?a=1");
  });
  ASSERT_TRUE(wait_until([&] { return window->findChild<LoginWindow*>() != nullptr; }));
  worker.join();
  LoginWindow* login = window->findChild<LoginWindow*>();
  EXPECT_TRUE(login->isVisible());
  EXPECT_EQ(login->address(), "https://sycm.test/punish?a=1");
  window->model().show_check_page(WindowModel::LoginService::advisor, "https://sycm.test/punish?a=2");
  EXPECT_EQ(window->findChildren<LoginWindow*>().size(), 1);
  EXPECT_EQ(login->address(), "https://sycm.test/punish?a=2");
  login->close();

  window->model().show_check_page(WindowModel::LoginService::ad, "https://ad.test/punish");
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(window->findChild<QTabWidget*>("高级选择夹4")->currentIndex(), 4);
}

TEST(MainWindowModel, ColumnGroupBoxesHideAndShowTheirColumns) {
  TestWindow window;
  ResultTable& query = window->table("直通车关键词列表");
  auto* off_site = window->findChild<QCheckBox*>("站外");
  window->show();
  QTest::mouseClick(off_site, Qt::LeftButton, {}, QPoint(5, off_site->height() / 2));
  EXPECT_FALSE(off_site->isChecked());
  for (int column = 9; column <= 15; ++column) EXPECT_EQ(query.column_width(column), 0);
  EXPECT_EQ(query.column_width(8), 120);
  QTest::mouseClick(off_site, Qt::LeftButton, {}, QPoint(5, off_site->height() / 2));
  for (int column = 9; column <= 15; ++column) EXPECT_EQ(query.column_width(column), 120);
  ASSERT_TRUE(wait_until([&] { return !window->table_view("直通车关键词列表")->isColumnHidden(9); }));
}

TEST(QtWindowModel, WorkersReadAndWriteControlsThroughTheWindowThread) {
  TestWindow window;
  WindowModel& model = window->model();
  window->findChild<QPlainTextEdit*>("编辑框2")->setPlainText("连衣裙\n\n半身裙");
  std::string read;
  std::atomic<bool> done{false};
  std::thread worker([&] {
    read = model.text(controls::market::kKeywords);
    model.set_text(controls::shell::kStatusLabel, "正在查询---连衣裙数据信息3/10");
    model.set_text(controls::market::kLoginButton, "登录成功");
    model.set_visible(controls::shell::kContactPicture, true);
    model.select_page(controls::ad::kPages, 4);
    done = true;
  });
  ASSERT_TRUE(wait_until([&] { return done.load(); }));  // the window's loop serves the worker meanwhile
  worker.join();
  QCoreApplication::processEvents();        // the setters were posted, in order
  EXPECT_EQ(read, "连衣裙\r\n\r\n半身裙");  // lines end in CR LF
  EXPECT_EQ(window->findChild<QLabel*>("提示标签")->text(), "正在查询---连衣裙数据信息3/10");
  EXPECT_EQ(window->findChild<QPushButton*>("生意参谋登陆按钮")->text(), "登录成功");
  EXPECT_FALSE(window->findChild<QWidget*>("图片框3")->isHidden());
  EXPECT_EQ(window->findChild<QTabWidget*>("高级选择夹4")->currentIndex(), 4);
  EXPECT_EQ(model.selected_index(controls::market::kPeriod), 0);
  EXPECT_TRUE(model.is_checked(controls::keyword_query::kInSite));
}

// Every named control of the logic is a widget of the window (and the login window's of it), so a name
// in the code that the window does not have fails here.
TEST(QtWindowModel, EveryNamedControlIsAWidget) {
  TestWindow window;
  auto check = [](QWidget* parent, const auto& names) {
    for (Control control : names)
      EXPECT_NE(parent->findChild<QWidget*>(QString::fromStdString(control.str())), nullptr) << control.str();
  };
  check(window.window.get(), controls::shell::kAll);
  check(window.window.get(), controls::market::kAll);
  check(window.window.get(), controls::integration::kAll);
  check(window.window.get(), controls::orders::kAll);
  check(window.window.get(), controls::area::kAll);
  check(window.window.get(), controls::keyword_query::kAll);
  check(window.window.get(), controls::derived::kAll);
  check(window.window.get(), controls::ad::kAll);
  LoginWindow login(*window, nullptr);
  check(&login, controls::login::kAll);
}

// A worker that holds a table lock and asks the window to wait for it is refused before it waits (the
// window's view would wait for that lock: neither would go on); a setter, posted, waits for nothing.
TEST(QtWindowModel, AWaitUnderATableLockIsRefused) {
  TestWindow window;
  WindowPortFaultHandler previous =
      set_window_port_fault_handler([](const std::string& what) { throw std::logic_error(what); });
  std::string refused;
  std::atomic<bool> done{false};
  // The compiler's check of the rule is let off here: what the run-time check does is the test.
  std::thread worker([&]() YANZHOU_LOCK_NOT_ANALYSED {
    try {
      auto locked = window->table(controls::market::kTable.str()).lock();
      window->model().set_visible(controls::shell::kContactPicture, true);  // posted: it waits for nothing
      window->model().is_visible(controls::shell::kContactPicture);         // a read waits for the window
    } catch (const std::logic_error& fault) {
      refused = fault.what();
    }
    done = true;
  });
  ASSERT_TRUE(wait_until([&] { return done.load(); }));
  worker.join();
  EXPECT_NE(refused.find("holds a table lock"), std::string::npos);
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->findChild<QWidget*>("图片框3")->isHidden());  // the setter went through
  set_window_port_fault_handler(previous);
}

// Where a fault does not stop the program (a release build), the call that would wait under a table lock
// is not made: the worker goes on at once instead of waiting for ever.
TEST(QtWindowModel, AWaitUnderATableLockIsNotMadeWhereFaultsGoOn) {
  TestWindow window;
  std::vector<std::string> faults;
  WindowPortFaultHandler previous =
      set_window_port_fault_handler([&](const std::string& what) { faults.push_back(what); });
  const qsizetype shown = Dialogs::messages_shown().size();
  std::thread worker([&]() YANZHOU_LOCK_NOT_ANALYSED {  // as above
    auto locked = window->table(controls::market::kTable.str()).lock();
    window->model().show_message("不会显示");
  });
  worker.join();  // no wait for the window's loop: the call was not made
  QCoreApplication::processEvents();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("holds a table lock"), std::string::npos);
  EXPECT_EQ(Dialogs::messages_shown().size(), shown);
  set_window_port_fault_handler(previous);
}

// A worker's message box blocks that worker until its OK, and leaves the window usable meanwhile.
TEST(QtWindowModel, AWorkersMessageBlocksOnlyTheWorker) {
  TestWindow window;
  window->show();
  Dialogs::close_messages_at_once(false);
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    window->model().show_message("筛选完成");
    returned = true;
  });
  QMessageBox* box = nullptr;
  ASSERT_TRUE(
      wait_until([&] { return (box = window->findChild<QMessageBox*>("worker_message")) != nullptr; }));
  EXPECT_EQ(box->text(), "筛选完成");
  EXPECT_EQ(box->windowTitle(), "信息：");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  auto* tabs = window->findChild<QTabWidget*>("高级选择夹4");
  tabs->setCurrentIndex(2);  // the window answers while the box is up
  EXPECT_EQ(tabs->currentIndex(), 2);
  QTest::qWait(50);
  EXPECT_FALSE(returned.load());
  QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  EXPECT_TRUE(wait_until([&] { return returned.load(); }));
  worker.join();
  Dialogs::close_messages_at_once(true);
}

TEST(LoginWindow, OpensOverTheMainWindowAsTheModelGivesIt) {
  TestWindow window;
  window->show();
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋登陆按钮"), Qt::LeftButton);
  QDialog* login = nullptr;
  ASSERT_TRUE(wait_until([&] { return (login = window->findChild<QDialog*>("LoginWindow")) != nullptr; }));
  EXPECT_TRUE(login->isModal());
  EXPECT_EQ(login->size(), QSize(888, 433));
  EXPECT_EQ(login->findChild<QWidget*>("超文本浏览框1")->geometry(), QRect(-352, -96, 1224, 440));
  auto* confirm = login->findChild<QPushButton*>("按钮1");
  EXPECT_EQ(confirm->text(), "确认登录以后点我");
  EXPECT_EQ(confirm->geometry(), QRect(281, 353, 312, 40));
  // Confirming without a login: the message, and the window stays open.
  QTest::mouseClick(confirm, Qt::LeftButton);
  EXPECT_EQ(Dialogs::messages_shown().last(), "登录失败 请重新登录");
  EXPECT_TRUE(login->isVisible());
  login->close();
}

// The seller closes the login window while its confirmation waits for a slow reply: the confirmation
// succeeds as it would have, and its closing of the window does not touch the window that is gone.
TEST(LoginWindow, ClosedWhileItsConfirmationRuns) {
  SimProcess sim;
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  const std::string host = sim.variable("YANZHOU_ADVISOR_HOST");
  HttpCall fault;
  fault.url = "http://" + host + "/__sim/config";
  fault.method = "POST";
  fault.body = R"({"faults":[{"kind":"delay","endpoint":"/portal/home.htm","delay_ms":800}]})";
  fault.connect_to = sim.connect_to();
  ASSERT_EQ(http_call(fault).status, 200);
  {
    TestWindow window(host);
    log_in_on_simulator(sim, window, window->config().advisor_host);
    window->show();
    QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋登陆按钮"), Qt::LeftButton);
    QPointer<QDialog> login;
    ASSERT_TRUE(wait_until([&] { return (login = window->findChild<QDialog*>("LoginWindow")) != nullptr; }));
    QTimer::singleShot(200, login, [&] { login->close(); });
    QTest::mouseClick(login->findChild<QPushButton*>("按钮1"), Qt::LeftButton);  // returns after the reply
    EXPECT_TRUE(wait_until([&] { return login.isNull(); }));
    EXPECT_EQ(Dialogs::messages_shown().last(), "登录成功");
  }
  set_transport_settings({});
}

// The market search on the real window: not without a login, then the rows come into the table's view.
TEST(MarketPage, SearchFillsTheTableThroughTheWidgets) {
  SimProcess sim;
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  const std::string advisor = sim.variable("YANZHOU_ADVISOR_HOST");
  {
    TestWindow window(advisor, sim.variable("YANZHOU_MARKET_HOST"));
    MemoryCookieStore& cookies = log_in_on_simulator(sim, window, window->config().advisor_host);
    window->show();
    auto* search = window->findChild<QPushButton*>("行情搜索按钮");
    QTest::mouseClick(search, Qt::LeftButton);  // not logged in yet
    EXPECT_EQ(Dialogs::messages_shown().last(), "请您先登录淘宝账号");
    ASSERT_TRUE(confirm_advisor_login(window->model(), cookies, window->sessions(), window->config()));
    window->findChild<QPlainTextEdit*>("编辑框2")->setPlainText("连衣裙\n半身裙");
    QTest::mouseClick(search, Qt::LeftButton);
    auto* view = window->findChild<QTableView*>("市场行情列表框");
    ASSERT_TRUE(wait_until([&] {
      return window->findChild<QLabel*>("提示标签")->text() == "关键词已经处理完毕" &&
             view->model()->rowCount() == 40;
    }));
    EXPECT_EQ(view->model()->data(view->model()->index(0, 1)).toString(), "连衣裙");
    EXPECT_EQ(view->model()->data(view->model()->index(20, 0)).toString(), "21");
  }
  set_transport_settings({});
}

// A slow run paused, continued and stopped through the table's menu, as the seller does.
TEST(MarketPage, PauseContinueAndStopThroughTheMenu) {
  SimProcess sim;
  SimClient(sim).configure(
      {{"default_record_count", 2}, {"faults", {{{"kind", "delay"}, {"delay_ms", 200}, {"count", 100}}}}});
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  {
    TestWindow window(sim.variable("YANZHOU_ADVISOR_HOST"), sim.variable("YANZHOU_MARKET_HOST"));
    MemoryCookieStore& cookies = log_in_on_simulator(sim, window, window->config().advisor_host);
    window->show();
    ASSERT_TRUE(confirm_advisor_login(window->model(), cookies, window->sessions(), window->config()));
    window->findChild<QPlainTextEdit*>("编辑框2")->setPlainText("甲\n乙\n丙\n丁\n戊\n己\n庚\n辛");
    QTest::mouseClick(window->findChild<QPushButton*>("行情搜索按钮"), Qt::LeftButton);
    ResultTableView* view = window->table_view("市场行情列表框");
    auto* status = window->findChild<QLabel*>("提示标签");
    ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() > 0; }));

    choose(view, {"执行操作", "暂停"});
    ASSERT_TRUE(wait_until([&] { return status->text() == "已经暂停获取"; }));
    const int rows = view->table().row_count();
    QTest::qWait(600);  // three requests' time: nothing comes while paused
    EXPECT_EQ(view->table().row_count(), rows);

    choose(view, {"执行操作", "继续"});
    ASSERT_TRUE(wait_until([&] { return view->table().row_count() > rows; }));
    choose(view, {"执行操作", "停止"});
    ASSERT_TRUE(wait_until([&] { return !window->jobs().running(JobKind::market); }));
    QCoreApplication::processEvents();  // the run's texts, posted before it ended
    EXPECT_EQ(status->text(), "关键词已经处理完毕");
    EXPECT_LT(view->table().row_count(), 16);  // eight keywords of two words each were not all asked
  }
  set_transport_settings({});
}

TEST(BrowserCookieStore, MirrorsTheBrowsersCookies) {
  BrowserCookieStore store(nullptr);
  QNetworkCookie session("cookie2", "abc");
  session.setDomain(".sim.test");
  session.setPath("/");
  session.setHttpOnly(true);
  QNetworkCookie host_only("nick", "a");
  host_only.setDomain("sycm.sim.test");
  host_only.setPath("/");
  store.on_cookie_added(session);
  store.on_cookie_added(host_only);
  EXPECT_EQ(store.cookies_for("http://sycm-mq.sim.test/", true), "cookie2=abc");
  EXPECT_EQ(store.cookies_for("http://sycm.sim.test/", true), "cookie2=abc; nick=a");
  EXPECT_EQ(store.cookies_for("http://sycm.sim.test/", false), "nick=a");
  store.on_cookie_removed(session);
  EXPECT_EQ(store.cookies_for("http://sycm-mq.sim.test/", true), "");
  store.set_cookie("http://sim.test", " token", "t");  // a written cookie is read back at once
  EXPECT_EQ(store.cookies_for("http://sim.test/", false), "token=t");
  EXPECT_EQ(store.cookies_for("http://subway.sim.test/", false), "");  // for its own host alone

  // Expiry dates far ahead stay in the mirror (a nanosecond clock overflows after 2262); a past one
  // removes the cookie.
  for (const auto& [date, kept] :
       {std::pair{QDate(9999, 12, 31), true}, {QDate(2263, 1, 1), true}, {QDate(2000, 1, 1), false}}) {
    SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
    QNetworkCookie lasting("far", "1");
    lasting.setDomain(".sim.test");
    lasting.setPath("/");
    lasting.setExpirationDate(QDateTime(date, QTime(23, 59, 59), QTimeZone::utc()));
    store.on_cookie_added(lasting);
    EXPECT_EQ(store.cookies_for("http://sim.test/", false), kept ? "token=t; far=1" : "token=t");
  }
}

TEST(BrowserSetup, HostMappingsBecomeResolverRules) {
  EXPECT_EQ(host_resolver_rules("a.test:443:127.0.0.1:18443, b.test:80:127.0.0.1:18080,bad"),
            "MAP a.test:443 127.0.0.1:18443, MAP b.test:80 127.0.0.1:18080");
  EXPECT_EQ(host_resolver_rules(""), "");
}

}  // namespace
}  // namespace yanzhou::testing
