#include "jobs/memory_window.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

TEST(MemoryWindow, StartsAsTheWindowDoes) {
  MemoryWindow window;
  EXPECT_EQ(window.text("提示标签"), "砚舟卖家工具箱已准备好为您工作。。。");
  EXPECT_EQ(window.selected_index("组合框11"), 3);
  EXPECT_FALSE(window.is_visible("筛选分组框"));
  EXPECT_TRUE(window.is_checked("站外"));
  EXPECT_EQ(window.table("直通车关键词列表").column_count(), 30);
  EXPECT_EQ(window.table("直通车关键词列表").column_title(29), "竞争度（无线）");
  EXPECT_FALSE(window.table("订单列表框").has_check_boxes());
  EXPECT_THROW(window.table("no such table"), std::invalid_argument);
  // Dialogs answer from the queue, then as if cancelled.
  window.queue_dialog_answer("/tmp/x.xls");
  EXPECT_EQ(window.save_file("/tmp"), "/tmp/x.xls");
  EXPECT_EQ(window.save_file("/tmp"), std::nullopt);
}

}  // namespace
}  // namespace yanzhou
