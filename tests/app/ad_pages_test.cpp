// The advertising-platform pages on the real window against the simulator: the login button, and a
// network perspective run paused, continued and stopped through its table's menu.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/result_table_view.h"
#include "gui_helpers.h"
#include "gui_menus.h"
#include "sessions/ad_session.h"
#include "sim_login.h"
#include "support/http_client.h"
#include "support/sim_client.h"
#include "support/sim_process.h"
#include "web/memory_cookie_store.h"
#include "web/transport_settings.h"

namespace yanzhou::testing {
namespace {

TEST(AdPages, LoginThenANetworkRunPausedContinuedAndStoppedThroughTheMenu) {
  SimProcess sim;
  // The delay fault slows the simulator's replies, so the run is still going when the menu pauses
  // it.
  SimClient(sim).configure({{"faults", {{{"kind", "delay"}, {"delay_ms", 200}, {"count", 100}}}}});
  // Connections go to the simulator and trust its CA file. The settings are reset after the
  // window's scope closes, so later tests do not inherit them.
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  {
    // Only the ad host reaches the simulator; the other two point at a closed local port.
    TestWindow window("127.0.0.1:9", "127.0.0.1:9", sim.variable("YANZHOU_AD_HOST"));
    window->show();
    auto* login = window->findChild<QPushButton*>("直通车登陆按钮");
    // Before any login the click fails, and the button keeps its not-confirmed text.
    QTest::mouseClick(login, Qt::LeftButton);  // nothing logged in yet
    EXPECT_EQ(Dialogs::messages_shown().last(), "登录失败 请检查");
    EXPECT_EQ(login->text(), kAdNotConfirmed);

    // After the simulator login, the same click confirms the session.
    log_in_on_simulator(sim, window, window->config().ad_host);
    QTest::mouseClick(login, Qt::LeftButton);
    EXPECT_EQ(Dialogs::messages_shown().last(), "登录成功 ");
    EXPECT_EQ(login->text(), kAdLoggedIn);

    // Six keywords, one per line.
    window->findChild<QPlainTextEdit*>("直通车关键词搜索框")->setPlainText("甲\n乙\n丙\n丁\n戊\n己");
    QTest::mouseClick(window->findChild<QPushButton*>("直通车关键词搜索"), Qt::LeftButton);
    ResultTableView* view = window->table_view("直通车关键词列表");
    auto* status = window->findChild<QLabel*>("提示标签");
    // Waiting for the first row makes sure a run is going before it is paused.
    ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() > 0; }));

    choose(view, {"操作执行", "暂停搜索"});
    ASSERT_TRUE(wait_until([&] { return status->text() == "已经暂停获取"; }));
    // The row count is taken only after the status confirms the pause. Waiting 600 ms without a
    // new row then shows that the pause holds.
    const int rows = view->table().row_count();
    QTest::qWait(600);
    EXPECT_EQ(view->table().row_count(), rows);
    choose(view, {"操作执行", "继续搜索"});
    // Continuing must add rows beyond the count taken while paused.
    ASSERT_TRUE(wait_until([&] { return view->table().row_count() > rows; }));
    choose(view, {"操作执行", "停止搜索"});
    // The status is read only after the job has left the running set.
    ASSERT_TRUE(wait_until([&] { return !window->jobs().running(JobKind::network); }));
    QCoreApplication::processEvents();  // the run's texts, posted before it ended
    EXPECT_EQ(status->text(), "数据处理完毕");
    // Staying under six, the number of keywords entered, shows that the stop ended the run early.
    EXPECT_LT(view->table().row_count(), 6);
  }
  // Restores the default transport for the tests that follow.
  set_transport_settings({});
}

// A keyword whose report broke off is named at the end of the run, and the table's menu asks for it
// again, keeping what the run collected.
TEST(AdPages, TheMenuAsksAgainForTheKeywordsThatGotNoAnswer) {
  SimProcess sim;
  SimClient client(sim);
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  {
    TestWindow window("127.0.0.1:9", "127.0.0.1:9", sim.variable("YANZHOU_AD_HOST"));
    window->show();
    log_in_on_simulator(sim, window, window->config().ad_host);
    // The login is confirmed before the faults are configured, so the truncation cannot hit the
    // login requests.
    QTest::mouseClick(window->findChild<QPushButton*>("直通车登陆按钮"), Qt::LeftButton);
    // Each answered keyword gives two records, and one reply from the related-words endpoint
    // breaks off. That is why 甲 fails and 乙 alone fills two rows.
    client.configure(
        {{"default_record_count", 2},
         {"faults",
          {{{"kind", "truncated"}, {"endpoint", "/report/getRelatedBidwordList.htm"}, {"count", 1}}}}});
    window->findChild<QPlainTextEdit*>("直通车衍生词搜索框")->setPlainText("甲\n乙");
    QTest::mouseClick(window->findChild<QPushButton*>("直通车衍生词搜索按钮"), Qt::LeftButton);
    ResultTableView* view = window->table_view("直通车衍生词列表");
    auto* status = window->findChild<QLabel*>("提示标签");
    // The wait is on the prefix only; the next line then checks the full text, which names the
    // failed keyword.
    ASSERT_TRUE(wait_until([&] { return status->text().startsWith("处理完毕"); }));
    EXPECT_EQ(status->text(), "处理完毕，1个关键词没有得到回复：甲");
    EXPECT_TRUE(wait_until([] { return Dialogs::messages_shown().last().contains("重新获取失败的关键词"); }));
    ASSERT_EQ(view->table().row_count(), 2);

    choose(view, {"重新获取失败的关键词"});
    // The retry asks only for 甲: its two rows are appended to the two kept, giving four.
    ASSERT_TRUE(wait_until([&] { return view->table().row_count() == 4 && status->text() == "处理完毕"; }));
    // Row 2 is the first appended row, so it belongs to the retried keyword.
    EXPECT_TRUE(view->table().cell_text(2, 1).find("甲") != std::string::npos);
    // The retry succeeded, so a second retry finds nothing left to ask.
    choose(view, {"重新获取失败的关键词"});
    EXPECT_EQ(Dialogs::messages_shown().last(), "上次获取没有失败的关键词");
  }
  set_transport_settings({});
}

}  // namespace
}  // namespace yanzhou::testing
