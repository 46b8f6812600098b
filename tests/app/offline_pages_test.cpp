/*
 * Runs the two offline imports through the real buttons, with each file dialog answered from the
 * fixtures folder. 按钮1 merges the reports folder into 整合列表框, and 订单导入按钮 reads an orders CSV into
 * the order labels and 订单列表框.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>

#include "gui_helpers.h"

namespace yanzhou::testing {
namespace {

TEST(OfflinePages, IntegrationAndOrdersThroughTheWidgets) {
  TestWindow window;
  window->show();
  // The answer is queued before the click, so it is there when the click asks for a file.
  Dialogs::queue_file_answer(QString(OFFLINE_FIXTURES) + "/reports");
  QTest::mouseClick(window->findChild<QAbstractButton*>("按钮1"), Qt::LeftButton);
  auto* status = window->findChild<QLabel*>("提示标签");
  ASSERT_TRUE(wait_until([&] { return status->text() == "数据整合完毕"; }));
  ResultTable& merged = window->table("整合列表框");
  ASSERT_EQ(merged.row_count(), 8);
  EXPECT_EQ(merged.cell_text(0, 2), "40");
  EXPECT_EQ(merged.cell_text(0, 6), "7.5");

  Dialogs::queue_file_answer(QString(OFFLINE_FIXTURES) + "/orders-utf8.csv");
  QTest::mouseClick(window->findChild<QAbstractButton*>("订单导入按钮"), Qt::LeftButton);
  // The order import ends with a message box text rather than a status text, so the test waits on
  // the messages shown.
  ASSERT_TRUE(wait_until([&] { return Dialogs::messages_shown().contains("整合完毕"); }));
  EXPECT_EQ(window->findChild<QLabel*>("订单标签2")->text(), "交易成功1笔  总金额：100");
  EXPECT_EQ(window->findChild<QLabel*>("订单标签7")->text(), "支付宝待确认款项：70.5元");
  EXPECT_EQ(window->table("订单列表框").row_count(), 6);
}

}  // namespace
}  // namespace yanzhou::testing
