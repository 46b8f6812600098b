#include "jobs/memory_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "jobs/controls/keyword_query_page.h"
#include "jobs/controls/market_page.h"
#include "jobs/controls/order_page.h"
#include "jobs/controls/shell.h"
#include "jobs/window_port_rules.h"

namespace yanzhou {
namespace {

TEST(MemoryWindow, StartsAsTheWindowDoes) {
  MemoryWindow window;
  EXPECT_EQ(window.text(controls::shell::kStatusLabel), "砚舟卖家工具箱已准备好为您工作。。。");
  EXPECT_EQ(window.selected_index(controls::market::kDelay), 3);
  EXPECT_FALSE(window.is_visible(controls::market::kScreeningPanel));
  EXPECT_TRUE(window.is_checked(controls::keyword_query::kOffSite));
  EXPECT_EQ(window.table(controls::keyword_query::kTable).column_count(), 30);
  EXPECT_EQ(window.table(controls::keyword_query::kTable).column_title(29), "竞争度（无线）");
  EXPECT_FALSE(window.table(controls::orders::kTable).has_check_boxes());
  EXPECT_THROW(window.table(Control{"no such table"}), std::invalid_argument);
  // Dialogs answer from the queue, then as if cancelled.
  const std::string folder = std::filesystem::temp_directory_path().string();
  window.queue_dialog_answer(folder + "/x.xls");
  EXPECT_EQ(window.save_file(folder), folder + "/x.xls");
  EXPECT_EQ(window.save_file(folder), std::nullopt);
}

}  // namespace
}  // namespace yanzhou

namespace yanzhou {
namespace {

// The window port refuses a name the window does not have, and a call that would wait for the window
// from a thread holding a table lock; an edit box's text is read without waiting.
TEST(WindowPortRules, UnknownNamesAndWaitsUnderATableLockAreFaults) {
  std::vector<std::string> faults;
  WindowPortFaultHandler previous =
      set_window_port_fault_handler([&](const std::string& what) { faults.push_back(what); });
  MemoryWindow window;
  window.set_text(controls::shell::kStatusLabel, "ok");
  window.text(Control{"编辑框99"});
  ASSERT_EQ(faults, std::vector<std::string>{"no control named 编辑框99"});
  {
    auto locked = window.table(controls::market::kTable).lock();
    window.text(controls::market::kDeleteWords);  // an edit box: no wait
    EXPECT_EQ(faults.size(), 1u);
    window.set_text(controls::shell::kStatusLabel, "under the lock");
    window.show_message("under the lock");
  }
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_NE(faults[1].find("holds a table lock"), std::string::npos);
  window.set_text(controls::shell::kStatusLabel, "after the lock");
  EXPECT_EQ(faults.size(), 3u);
  set_window_port_fault_handler(previous);
}

}  // namespace
}  // namespace yanzhou
