// The progress rows beside the status label during a slow run against the simulator, and after it.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "app/progress_panel.h"
#include "gui_helpers.h"
#include "sessions/ad_session.h"
#include "sim_login.h"
#include "support/sim_client.h"
#include "support/sim_process.h"
#include "web/transport_settings.h"

namespace yanzhou::testing {
namespace {

TEST(ProgressPanel, ARunsFiguresWhileItGoesAndWhenItEnded) {
  SimProcess sim;
  // Each of up to 100 requests is delayed 250 ms, so the run can be seen while it is still going.
  SimClient(sim).configure({{"faults", {{{"kind", "delay"}, {"delay_ms", 250}, {"count", 100}}}}});
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  {
    TestWindow window("127.0.0.1:9", "127.0.0.1:9", sim.variable("YANZHOU_AD_HOST"));
    window->show();
    log_in_on_simulator(sim, window, window->config().ad_host);
    QTest::mouseClick(window->findChild<QPushButton*>("直通车登陆按钮"), Qt::LeftButton);
    ASSERT_EQ(window->findChild<QPushButton*>("直通车登陆按钮")->text(), kAdLoggedIn);

    auto* row = window->findChild<QWidget*>("进度地域透视");
    auto* bar = window->findChild<QProgressBar*>("进度条地域透视");
    auto* detail = window->findChild<QLabel*>("进度说明地域透视");
    ASSERT_TRUE(row && bar && detail);
    EXPECT_FALSE(row->isVisible());  // nothing has run
    window->findChild<QPlainTextEdit*>("地域编辑框")->setPlainText("甲\n乙\n丙\n丁");
    QTest::mouseClick(window->findChild<QPushButton*>("地域查询"), Qt::LeftButton);
    // Waits until the row shows and at least one of the keywords is done.
    ASSERT_TRUE(wait_until([&] { return row->isVisible() && bar->value() >= 1; }));
    // The maximum is the count of the four lines entered at 644.
    EXPECT_EQ(bar->maximum(), 4);
    EXPECT_LT(bar->value(), 4);
    EXPECT_TRUE(detail->text().startsWith("剩余约")) << detail->text().toStdString();
    // The detail text turns from a time left to an ended text once the run stops, and the row
    // stays shown.
    ASSERT_TRUE(wait_until([&] { return detail->text().startsWith("已结束"); }));
    EXPECT_EQ(bar->value(), 4);
    // The bar's text is value/maximum, here 4/4.
    EXPECT_EQ(bar->text(), "4/4");
    EXPECT_TRUE(row->isVisible());
    // Other kinds never ran: their rows stay away.
    EXPECT_FALSE(window->findChild<QWidget*>("进度市场行情")->isVisible());
  }
  set_transport_settings({});
}

// Rounds to whole seconds: 44.6 gives 45秒. Pads seconds to two digits under an hour: 65 gives
// 1分05秒. Above an hour it drops seconds: 10925 gives 3小时2分. Negative input gives 0秒.
TEST(ProgressPanel, DurationTexts) {
  EXPECT_EQ(ProgressPanel::duration_text(0), "0秒");
  EXPECT_EQ(ProgressPanel::duration_text(44.6), "45秒");
  EXPECT_EQ(ProgressPanel::duration_text(200), "3分20秒");
  EXPECT_EQ(ProgressPanel::duration_text(65), "1分05秒");
  EXPECT_EQ(ProgressPanel::duration_text(3 * 3600 + 125), "3小时2分");
  EXPECT_EQ(ProgressPanel::duration_text(-3), "0秒");
}

}  // namespace
}  // namespace yanzhou::testing
