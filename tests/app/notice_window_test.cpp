/*
 * Sets the simulator's notice reply, runs the notice check on a test window and checks what it
 * shows. It then sets a second reply and runs the check on a fresh window. The first run returns
 * true, shows 图片框3 and 透明标签17, raises the jobs' stop marker and shows no update message. The
 * second run returns false and shows 软件已更新即将跳转.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "gui_helpers.h"
#include "sessions/remote_notice.h"
#include "support/http_client.h"
#include "support/sim_process.h"
#include "web/transport_settings.h"

namespace yanzhou::testing {
namespace {

// The notice against the simulator, shown by the real window before it opens.
TEST(NoticeWindow, ContactPanelAndUpdateOnTheRealWindow) {
  SimProcess sim;
  set_transport_settings({sim.connect_to(), sim.variable("YANZHOU_CA_FILE")});
  HttpCall configure;
  configure.url = "http://" + sim.variable("YANZHOU_NOTICE_HOST") + "/__sim/config";
  configure.method = "POST";
  // The first reply has wx and gx both set to "1".
  configure.body = R"({"notice":{"notice":{"wx":"1","gx":"1"}}})";
  configure.connect_to = sim.connect_to();
  ASSERT_EQ(http_call(configure).status, 200);

  TestWindow window;
  ServiceConfig config;
  config.notice_host = sim.variable("YANZHOU_NOTICE_HOST");
  config.notice_host2 = sim.variable("YANZHOU_NOTICE_HOST2");
  EXPECT_TRUE(run_notice_check(window->model(), window->jobs(), config));  // the second host: no close
  EXPECT_FALSE(window->findChild<QWidget*>("图片框3")->isHidden());
  EXPECT_FALSE(window->findChild<QLabel*>("透明标签17")->isHidden());
  // Read from the jobs of this window alone, so the next check needs a window of its own.
  EXPECT_TRUE(window->jobs().stop_marker_raised());
  EXPECT_FALSE(Dialogs::messages_shown().contains("软件已更新即将跳转"));

  configure.body = R"({"notice":{"notice2":{"raw":"wx=0&gx=1&"}}})";  // no dz: nothing is opened
  ASSERT_EQ(http_call(configure).status, 200);
  // A new window, so this run starts without the first window's stop marker and shown controls.
  TestWindow updated;
  EXPECT_FALSE(run_notice_check(updated->model(), updated->jobs(), config));  // the first host closes
  EXPECT_TRUE(Dialogs::messages_shown().contains("软件已更新即将跳转"));
  // Clears the transport settings so later tests do not reach the simulator.
  set_transport_settings({});
}

}  // namespace
}  // namespace yanzhou::testing
