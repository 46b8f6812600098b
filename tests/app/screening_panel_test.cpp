/*
 * Drives the screening panel and the derived-word buttons through their widgets on a test window.
 * Rows are put straight into the tables, then clicks and typed texts stand in for the seller. The
 * checks read the table's rows, its check states and the status texts or messages that follow.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/control_fit.h"
#include "gui_helpers.h"

namespace yanzhou::testing {
namespace {

// Builds an 11-cell market row: cell 0 is the next 1-based row number, taken from the current row
// count. Cell 1 is the keyword and cell 2 the popularity. Cells 7 and 8 are fixed at "1" and "2%",
// and the rest stay empty.
void add_market_row(ResultTable& table, const std::string& keyword, const std::string& popularity) {
  std::vector<std::string> cells(11);
  cells[0] = std::to_string(table.row_count() + 1);
  cells[1] = keyword;
  cells[2] = popularity;
  cells[7] = "1";
  cells[8] = "2%";
  table.append_row(cells);
}

TEST(ScreeningPanel, ShownByThePictureButtonHiddenByTheLabel) {
  TestWindow window;
  window->show();
  QTest::mouseClick(window->findChild<QAbstractButton*>("图形按钮1"), Qt::LeftButton);  // the market page
  QWidget* panel = window->findChild<QWidget*>("筛选分组框");
  QWidget* table = window->findChild<QWidget*>("市场行情列表框");
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋图形筛选按钮"), Qt::LeftButton);
  EXPECT_FALSE(panel->isHidden());
  // With the panel shown, the table's model width and real width are both 929.
  EXPECT_EQ(placed_geometry(table).width(), 929);
  EXPECT_EQ(table->width(), 929);
  QTest::mousePress(window->findChild<QWidget*>("透明标签9"), Qt::LeftButton);
  EXPECT_TRUE(panel->isHidden());
  // Hiding the panel gives the table a model width of 1273, wider than its page.
  EXPECT_EQ(placed_geometry(table).width(), 1273);
  // Wider than its page: cut at the page's edge, so its vertical scroll bar shows.
  EXPECT_EQ(table->geometry().right(), table->parentWidget()->rect().right());
}

TEST(ScreeningPanel, ScreensAndTicksThroughTheWidgets) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("市场行情列表框");
  // With no rows, screening stops at a message.
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋筛选按钮"), Qt::LeftButton);
  EXPECT_EQ(Dialogs::messages_shown().last(), "没有数据 请先搜索数据");

  // Popularities of 500, 50, 900 and 800, in that order.
  for (auto [keyword, popularity] :
       {std::pair{"连衣裙女", "500"}, {"半身裙", "50"}, {"衬衫", "900"}, {"T恤", "800"}})
    add_market_row(table, keyword, popularity);
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋图形筛选按钮"), Qt::LeftButton);
  // Typed key by key, so the line edit takes the text as the seller would enter it.
  QTest::keyClicks(window->findChild<QLineEdit*>("编辑框4"), "100");
  window->findChild<QPlainTextEdit*>("编辑框8")->setPlainText("裙");
  QTest::mouseClick(window->findChild<QAbstractButton*>("勾选词表"), Qt::LeftButton);
  EXPECT_EQ(Dialogs::messages_shown().last(), "勾选完毕");
  // The two rows holding 裙 are the first two, and their check states sum to 2.
  EXPECT_EQ(table.check_state(0) + table.check_state(1), 2);

  window->findChild<QPlainTextEdit*>("编辑框8")->setPlainText("T恤");
  // Screens with the word T恤 and the 100 still typed in 编辑框4.
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋筛选按钮"), Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return Dialogs::messages_shown().last() == "筛选完成"; }));
  ASSERT_EQ(table.row_count(), 2);  // 半身裙 under 100, T恤 by the word
  EXPECT_EQ(table.cell_text(0, 1), "连衣裙女");
  EXPECT_EQ(table.cell_text(1, 1), "衬衫");
  // Rows are numbered again after the screening: 衬衫, first at row 3, now reads 2.
  EXPECT_EQ(table.cell_text(1, 0), "2");
  // The tick on 连衣裙女 stays after the screening.
  EXPECT_EQ(table.check_state(0), 1);
}

TEST(ScreeningPanel, DerivedWordButtons) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("直通车衍生词列表");
  // 连衣裙女 is given twice.
  for (const char* word : {"连衣裙女", "连衣裙", "连衣裙女", "半身裙", "女装"})
    table.append_row(std::vector<std::string>{std::to_string(table.row_count() + 1), word});
  auto* status = window->findChild<QLabel*>("提示标签");
  QTest::mouseClick(window->findChild<QAbstractButton*>("按钮35"), Qt::LeftButton);
  // Of the five rows, the status gives three kept and two removed.
  ASSERT_TRUE(wait_until([&] { return status->text() == "提示:共3/去除2"; }));
  // The word list ends in a newline, which the filter must take without matching everything.
  window->findChild<QPlainTextEdit*>("编辑框22")->setPlainText("女\n");
  QTest::mouseClick(window->findChild<QAbstractButton*>("按钮36"), Qt::LeftButton);
  ASSERT_TRUE(wait_until([&] { return status->text() == "筛选完毕"; }));
  ASSERT_EQ(table.row_count(), 1);
  EXPECT_EQ(table.cell_text(0, 1), "半身裙");
  // The one row left is numbered 1 again.
  EXPECT_EQ(table.cell_text(0, 0), "1");
}

}  // namespace
}  // namespace yanzhou::testing
