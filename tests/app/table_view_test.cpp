/*
 * These tests drive the result table views and their models the way a seller and background
 * workers would. Header clicks sort with ticks and selection kept, menu commands act on ticked
 * rows and on job flags, and check-box clicks tick ranges. Exports write files on a worker, and
 * the model follows rows changed off the GUI thread. Helpers fill a market-style table, read a
 * column back, and click a header or a row's check box at its drawn position.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/result_table_view.h"
#include "app/table_actions.h"
#include "gui_helpers.h"
#include "gui_menus.h"
#include "support/temp_path.h"
#include "tables/column_sort.h"

namespace yanzhou::testing {
namespace {

// One row is appended per value: numbered from 1, keyword 词 plus the zero-based row index, and the
// value in column 2. For example, {"5","9"} on an empty table gives (1, 词0, 5) and (2, 词1, 9).
void fill_market(ResultTable& table, const std::vector<std::string>& popularity) {
  for (const std::string& value : popularity) {
    int row = table.row_count();
    table.append_row(std::vector<std::string>{std::to_string(row + 1), "词" + std::to_string(row), value});
  }
}

std::vector<std::string> column(ResultTable& table, int index) {
  std::vector<std::string> values;
  for (int r = 0; r < table.row_count(); ++r) values.push_back(table.cell_text(r, index));
  return values;
}

// This clicks the middle of the section at its current place in the header's viewport, so a moved
// or scrolled section is still hit.
void click_header(ResultTableView* view, int section) {
  QHeaderView* header = view->horizontalHeader();
  int x = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
}

// The style is asked where the check indicator is drawn in the row's first cell, and its centre is
// clicked; scrollTo comes first so that rect lies inside the viewport.
void click_check_box(ResultTableView* view, int row) {
  QModelIndex index = view->model()->index(row, 0);
  view->scrollTo(index);
  QStyleOptionViewItem option;
  option.initFrom(view);
  option.rect = view->visualRect(index);
  option.features |= QStyleOptionViewItem::HasCheckIndicator;
  QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}

TEST(TableView, HeaderClicksSortBothWaysAndKeepSelectionAndTicks) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("市场行情列表框");
  ResultTableView* view = window->table_view("市场行情列表框");
  // The column mixes formats: a percentage, a thousands-separated number and plain integers.
  fill_market(table, {"5", "12.5%", "1,234", "9"});
  table.set_check_state(1, 1);
  ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() == 4; }));
  view->selectRow(0);

  click_header(view, 2);
  // The arrow in the view's header title marks the sort as done, and only then are the rows
  // compared. Descending puts 12.5% first and 1,234 last.
  ASSERT_TRUE(
      wait_until([&] { return view->model()->headerData(2, Qt::Horizontal).toString() == "搜索人气↓"; }));
  EXPECT_EQ(column(table, 2), (std::vector<std::string>{"12.5%", "9", "5", "1,234"}));
  EXPECT_EQ(table.check_state(0), 1);  // the ticked row moved to the top
  EXPECT_EQ(table.current_row(), 2);   // the selected row "5" is still selected
  ASSERT_TRUE(wait_until([&] { return view->currentIndex().row() == 2; }));

  // A second click on the same column reverses the order to ascending, and the table's own column
  // title shows ↑.
  click_header(view, 2);
  ASSERT_TRUE(wait_until([&] { return table.column_title(2) == "搜索人气↑"; }));
  EXPECT_EQ(column(table, 2), (std::vector<std::string>{"1,234", "5", "9", "12.5%"}));
  click_header(view, 1);  // 关键词 does not sort
  EXPECT_EQ(table.column_title(1), "关键词");
  EXPECT_EQ(column(table, 2), (std::vector<std::string>{"1,234", "5", "9", "12.5%"}));
}

TEST(TableView, RowCommandsThroughTheMenus) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("市场行情列表框");
  ResultTableView* view = window->table_view("市场行情列表框");
  fill_market(table, {"1", "2", "3", "4", "5"});
  ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() == 5; }));

  choose(view, {"勾选", "全选"});
  EXPECT_EQ(table.check_state(4), 1);
  // 反选 inverts every tick, so the row ticked by 全选 ends up unticked.
  choose(view, {"勾选", "反选"});
  EXPECT_EQ(table.check_state(4), 0);
  table.set_check_state(1, 1);
  table.set_check_state(3, 1);
  choose(view, {"选中处理", "复制选中"});
  // Copy takes column 1 of each ticked row, each followed by CR LF, so ticked rows 1 and 3 give 词1
  // and 词3.
  EXPECT_EQ(QApplication::clipboard()->text(), "词1\r\n词3\r\n");
  EXPECT_EQ(Dialogs::messages_shown().last(), "复制成功");
  choose(view, {"选中处理", "删除选中"});
  // Deleting ticked rows 1 and 3 leaves the numbers 1, 3 and 5 in column 0, because rows keep
  // their original numbers.
  EXPECT_EQ(column(table, 0), (std::vector<std::string>{"1", "3", "5"}));
  choose(view, {"执行操作", "暂停"});
  // Pause, continue and stop set the window's market job flags: 1 when set and 0 when cleared.
  EXPECT_EQ(window->jobs().market_pause.load(), 1);
  choose(view, {"执行操作", "继续"});
  EXPECT_EQ(window->jobs().market_pause.load(), 0);
  choose(view, {"执行操作", "停止"});
  EXPECT_EQ(window->jobs().market_stop.load(), 1);
  choose(view, {"清空"});
  EXPECT_EQ(table.row_count(), 0);
  ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() == 0; }));
}

TEST(TableView, RangeTickingByCheckBoxClicks) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("地域列表框");
  ResultTableView* view = window->table_view("地域列表框");
  for (int i = 0; i < 10; ++i)
    table.append_row(std::vector<std::string>{std::to_string(i + 1), "省" + std::to_string(i)});
  ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() == 10; }));
  click_check_box(view, 1);  // a plain tick: range mode is off
  EXPECT_EQ(table.check_state(1), 1);
  // Turning on 区间选中 only shows a hint; the next two distinct ticks mark the ends of the range.
  choose(view, {"区间选中"});
  EXPECT_EQ(Dialogs::messages_shown().last(), "您选择列表框的选项就可以了");
  click_check_box(view, 3);
  click_check_box(view, 3);  // untick: ignored
  click_check_box(view, 6);
  // Row 1 comes from the plain tick and rows 3 to 6 from the range, which gives 0101111000.
  std::string ticks;
  for (int r = 0; r < 10; ++r) ticks += table.check_state(r) ? '1' : '0';
  EXPECT_EQ(ticks, "0101111000");
  // The space bar on a row toggles its box as a click does.
  view->setFocus();
  // The current cell is not in the check-box column, yet Space still ticks row 8's box.
  view->setCurrentIndex(view->model()->index(8, 3));
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(table.check_state(8), 1);
}

// A worker deletes or reorders rows and the view has not caught up yet: a click on the box the seller
// sees reaches that row, or nothing when the row is gone.
TEST(TableView, AClickReachesItsRowWhileTheViewLagsBehindAWorker) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("地域列表框");
  ResultTableView* view = window->table_view("地域列表框");
  for (int i = 0; i < 6; ++i)
    table.append_row(std::vector<std::string>{std::to_string(i + 1), "省" + std::to_string(i)});
  ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() == 6; }));
  // The worker's changes, with no event processed in between: the view still shows 省0 … 省5.
  table.delete_row(0);
  {
    // Under the table's lock the rows are reversed directly and kRowsReshaped is noted, as a
    // worker would do; no event runs, so the view still holds the old order.
    auto locked = table.lock();
    std::reverse(locked.rows().begin(), locked.rows().end());
    locked.note(kRowsReshaped);
  }
  QAbstractItemModel* model = view->model();
  // The model maps the shown row to the table's current one. Shown row 2 is 省2, now at table row 3
  // after the deletion and the reversal (省5, 省4, 省3, 省2, 省1).
  EXPECT_TRUE(model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));   // 省2 as shown
  table.delete_row(0);                                                                // 省5
  EXPECT_FALSE(model->setData(model->index(5, 0), Qt::Checked, Qt::CheckStateRole));  // 省5: gone
  EXPECT_FALSE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));  // 省0: gone
  std::string ticked;
  for (int r = 0; r < table.row_count(); ++r)
    if (table.check_state(r)) ticked += table.cell_text(r, 1);
  EXPECT_EQ(ticked, "省2");
}

TEST(TableView, ExportWritesTheTableAsGb18030) {
  TestWindow window;
  ResultTable& table = window->table("直通车衍生词列表");
  table.append_row(std::vector<std::string>{"1", "连衣裙", "12"});
  std::string path = testing::temp_path("yanzhou-gui-export.xls").string();
  Dialogs::queue_file_answer(QString::fromStdString(path));
  // The export is started from the button, and the file path comes from the queued file answer
  // instead of a dialog.
  QTest::mouseClick(window->findChild<QAbstractButton*>("直通车衍生词导出按钮"), Qt::LeftButton);
  ASSERT_TRUE(wait_until([] { return !Dialogs::messages_shown().isEmpty(); }));  // written on a worker
  EXPECT_EQ(Dialogs::messages_shown().last(), "导出成功");
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_TRUE(bytes.str().starts_with("\xB1\xE0\xBA\xC5\t"));  // 编号 in GBK
  EXPECT_TRUE(bytes.str().ends_with("1\t\xC1\xAC\xD2\xC2\xC8\xB9\t12\t\t\t\t\t\t\r\n"));
  // Cancelling writes nothing and shows nothing.
  Dialogs::forget_messages();
  Dialogs::queue_file_answer(std::nullopt);
  // This is another table's export; with the answer cancelled, the messages are checked at once
  // without waiting for a worker.
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋导出按钮"), Qt::LeftButton);
  EXPECT_TRUE(Dialogs::messages_shown().isEmpty());
  // A folder that does not exist: a clear message instead of success.
  Dialogs::queue_file_answer(QString::fromStdString(path + ".missing/x.xls"));
  QTest::mouseClick(window->findChild<QAbstractButton*>("生意参谋导出按钮"), Qt::LeftButton);
  ASSERT_TRUE(wait_until([] { return !Dialogs::messages_shown().isEmpty(); }));
  EXPECT_TRUE(Dialogs::messages_shown().last().startsWith("导出失败"));
  std::filesystem::remove(path);
}

// 20000 rows are appended from another thread while the GUI thread processes events every 5 ms;
// the view must end with every row, the last one numbered 20000.
TEST(TableView, KeepsUpWithAWorkerAppendingRows) {
  TestWindow window;
  window->show();
  ResultTable& table = window->table("市场行情列表框");
  ResultTableView* view = window->table_view("市场行情列表框");
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 20000; ++i)
      table.append_row(std::vector<std::string>{std::to_string(i + 1), "w", "1"});
    done = true;
  });
  while (!done.load()) QTest::qWait(5);
  worker.join();
  ASSERT_TRUE(wait_until([&] { return view->model()->rowCount() == 20000; }));
  EXPECT_EQ(view->model()->data(view->model()->index(19999, 0)).toString(), "20000");
}

// Qt's model checker follows the model through appends, a sort, deletions and a reset.
TEST(TableView, ModelKeepsQtsRules) {
  ResultTable table("市场行情列表框", {{"编号", 50}, {"关键词", 100}, {"搜索人气", 100}});
  ResultTableModel model(table);
  // Fatal mode aborts on the first broken model rule, so any mismatch in row counts, indexes or
  // signals during the steps below fails the run.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  fill_market(table, {"3", "1", "2"});
  model.refresh();
  EXPECT_EQ(model.rowCount(), 3);
  table.set_check_state(1, 1);
  // The first header click sorts descending. Values 3, 1, 2 become 3, 2, 1, and the ticked row
  // holding 1 moves from row 1 to row 2.
  sort_by_header_click(table, 2, "搜索人气");
  model.refresh();
  EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "搜索人气↓");
  EXPECT_EQ(model.data(model.index(2, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  // One row is deleted and one appended, so the refreshed model still has 3 rows.
  table.delete_row(0);
  fill_market(table, {"7"});
  model.refresh();
  EXPECT_EQ(model.rowCount(), 3);
  table.delete_all_rows();
  model.refresh();
  EXPECT_EQ(model.rowCount(), 0);
}

// The view reads blocks of rows under one lock; whatever a worker changes is read afresh from then on,
// before the next refresh, and so is a tick made through the view.
TEST(TableView, ModelShowsEveryChangeOnceItIsMade) {
  ResultTable table("市场行情列表框", {{"编号", 50}, {"关键词", 100}, {"搜索人气", 100}});
  fill_market(table, {"3", "1", "2"});
  ResultTableModel model(table);
  EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toString(), "1");
  // The cell changes on another thread with no refresh in between, yet the next data() call
  // already shows 9.
  std::thread([&] { table.set_cell_text(1, 2, "9"); }).join();
  EXPECT_EQ(model.data(model.index(1, 2), Qt::DisplayRole).toString(), "9");
  EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // setData with CheckStateRole writes straight to the table's tick state, which check_state then
  // reads back.
  EXPECT_TRUE(model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(table.check_state(0), 1);
}

}  // namespace
}  // namespace yanzhou::testing
