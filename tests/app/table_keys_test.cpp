// The keyboard commands of the result tables, pressed on the real views: tick all, copy (the ticked rows,
// else the selected one), delete the ticked rows after a confirmation, find a keyword going round, export;
// and the context menus showing the keys beside their commands.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "app/result_table_view.h"
#include "app/work_memory.h"
#include "gui_helpers.h"
#include "gui_menus.h"
#include "support/temp_path.h"

namespace yanzhou::testing {
namespace {

ResultTableView* filled_view(TestWindow& window, const std::vector<std::string>& keywords) {
  ResultTableView* view = window->table_view("市场行情列表框");
  ResultTable& table = view->table();
  for (const std::string& keyword : keywords)
    table.append_row(std::vector<std::string>{std::to_string(table.row_count() + 1), keyword, "1"});
  view->resultModel()->refresh();
  view->setFocus();
  return view;
}

void press(ResultTableView* view, QKeySequence keys) {
  QTest::keySequence(view, keys);
  QApplication::processEvents();
}

std::vector<std::string> keywords(ResultTable& table) {
  std::vector<std::string> out;
  for (int r = 0; r < table.row_count(); ++r) out.push_back(table.cell_text(r, 1));
  return out;
}

TEST(TableKeys, TickCopyAndDelete) {
  TestWindow window;
  window->show();
  ResultTableView* view = filled_view(window, {"连衣裙", "半身裙", "衬衫", "T恤"});
  ResultTable& table = view->table();

  press(view, QKeySequence::Copy);  // nothing ticked or selected
  EXPECT_EQ(Dialogs::messages_shown().last(), "请先勾选或选中要复制的行");
  table.select_row(2);
  press(view, QKeySequence::Copy);  // nothing ticked: the selected row
  EXPECT_EQ(QApplication::clipboard()->text(), "衬衫\r\n");
  EXPECT_EQ(Dialogs::messages_shown().last(), "复制成功");

  press(view, QKeySequence::SelectAll);
  for (int r = 0; r < table.row_count(); ++r) EXPECT_EQ(table.check_state(r), 1);
  table.set_check_state(1, 0);
  press(view, QKeySequence::Copy);  // the ticked rows, as 复制选中 copies them
  EXPECT_EQ(QApplication::clipboard()->text(), "连衣裙\r\n衬衫\r\nT恤\r\n");

  Dialogs::queue_confirm_answer(false);
  press(view, QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(table.row_count(), 4);
  Dialogs::queue_confirm_answer(true);
  press(view, QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(keywords(table), std::vector<std::string>{"半身裙"});
}

TEST(TableKeys, FindGoesToTheNextMatchAndRound) {
  TestWindow window;
  window->show();
  ResultTableView* view = filled_view(window, {"红色连衣裙", "衬衫", "Dress 连衣裙", "半身裙", "长款连衣裙"});
  ResultTable& table = view->table();
  table.select_row(0);
  for (int expected : {2, 4, 0}) {  // after the selected row, then round to the top
    Dialogs::queue_text_answer(QStringLiteral("连衣裙"));
    press(view, QKeySequence::Find);
    EXPECT_EQ(table.current_row(), expected);
  }
  Dialogs::queue_text_answer(QStringLiteral("dress"));  // letter case ignored
  press(view, QKeySequence::Find);
  EXPECT_EQ(table.current_row(), 2);
  ASSERT_TRUE(wait_until([&] { return view->currentIndex().row() == 2; }));  // the view follows

  Dialogs::forget_messages();
  Dialogs::queue_text_answer(QStringLiteral("毛衣"));
  press(view, QKeySequence::Find);
  EXPECT_EQ(table.current_row(), 2);  // unchanged
  EXPECT_EQ(Dialogs::messages_shown().last(), "没有找到关键词：毛衣");
  Dialogs::queue_text_answer(std::nullopt);  // cancelled
  press(view, QKeySequence::Find);
  EXPECT_EQ(table.current_row(), 2);
}

TEST(TableKeys, ExportAndTheKeysInTheMenu) {
  TestWindow window;
  window->show();
  ResultTableView* view = filled_view(window, {"连衣裙"});
  const std::string path = testing::temp_path("yanzhou-keys-export.xls").string();
  std::filesystem::remove(path);
  Dialogs::queue_file_answer(QString::fromStdString(path));
  Dialogs::forget_messages();
  press(view, QKeySequence(Qt::CTRL | Qt::Key_E));
  ASSERT_TRUE(wait_until([] { return !Dialogs::messages_shown().isEmpty(); }));  // written on a worker
  EXPECT_EQ(Dialogs::messages_shown().last(), "导出成功");
  // The folder is kept for the next export.
  ASSERT_TRUE(wait_until([&] {
    return window->work_memory().export_folder("/fallback") ==
           QString::fromStdString(std::filesystem::temp_directory_path().string());
  }));
  EXPECT_TRUE(std::filesystem::exists(path));
  std::filesystem::remove(path);

  QMenu* menu = open_menu(view);
  ASSERT_NE(menu, nullptr);
  std::map<QString, QKeySequence> keys;
  std::function<void(QMenu*)> collect = [&](QMenu* level) {
    for (QAction* action : level->actions()) {
      if (action->menu())
        collect(action->menu());
      else if (!action->shortcut().isEmpty())
        keys[action->text()] = action->shortcut();
    }
  };
  collect(menu);
  close_menus();
  EXPECT_EQ(keys["全选"], QKeySequence(QKeySequence::SelectAll));
  EXPECT_EQ(keys["复制选中"], QKeySequence(QKeySequence::Copy));
  EXPECT_EQ(keys["删除选中"], QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(keys["查找关键词"], QKeySequence(QKeySequence::Find));
  EXPECT_EQ(keys["导出到表格"], QKeySequence(Qt::CTRL | Qt::Key_E));
}

}  // namespace
}  // namespace yanzhou::testing
