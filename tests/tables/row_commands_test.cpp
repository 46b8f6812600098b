#include "tables/row_commands.h"

#include <gtest/gtest.h>

#include "tables/context_menus.h"

namespace yanzhou {
namespace {

std::unique_ptr<ResultTable> table_with(int rows) {
  auto table = std::make_unique<ResultTable>("t", std::vector<TableColumn>{{"编号", 50}, {"关键词", 100}});
  for (int i = 0; i < rows; ++i)
    table->append_row(std::vector<std::string>{std::to_string(i + 1), "词" + std::to_string(i)});
  return table;
}

std::string ticks(ResultTable& table) {
  std::string text;
  for (int r = 0; r < table.row_count(); ++r) text += table.check_state(r) ? '1' : '0';
  return text;
}

TEST(RowCommands, TickUntickInvert) {
  auto table = table_with(4);
  invert_ticks(*table);
  EXPECT_EQ(ticks(*table), "1111");
  table->set_check_state(1, 0);
  invert_ticks(*table);
  EXPECT_EQ(ticks(*table), "0100");
  tick_all(*table);
  EXPECT_EQ(ticks(*table), "1111");
  untick_all(*table);
  EXPECT_EQ(ticks(*table), "0000");
}

TEST(RowCommands, CopyTicked) {
  auto table = table_with(3);
  EXPECT_EQ(ticked_rows_text(*table), "");
  table->set_check_state(0, 1);
  table->set_check_state(2, 1);
  EXPECT_EQ(ticked_rows_text(*table), "词0\r\n词2\r\n");
}

// A tab or line break inside a keyword would split it over two columns or lines where it is pasted.
TEST(RowCommands, CopiedRowsStayOneLineEach) {
  auto table = table_with(3);
  table->set_cell_text(0, 1, "连衣裙\t长款");
  table->set_cell_text(2, 1, "第一行\r\n第二行\n");
  table->set_check_state(0, 1);
  table->set_check_state(2, 1);
  EXPECT_EQ(ticked_rows_text(*table), "连衣裙 长款\r\n第一行  第二行 \r\n");
  table->select_row(2);
  EXPECT_EQ(selected_row_text(*table), "第一行  第二行 \r\n");
  table->set_cell_text(1, 1, "=1+1");  // the copy is a list of words, not a spreadsheet: no guard
  table->select_row(1);
  EXPECT_EQ(selected_row_text(*table), "=1+1\r\n");
}

TEST(RowCommands, DeleteTicked) {
  auto table = table_with(5);
  for (int r : {1, 2, 4}) table->set_check_state(r, 1);
  table->select_row(3);
  delete_ticked(*table);
  ASSERT_EQ(table->row_count(), 2);
  EXPECT_EQ(table->cell_text(0, 0), "1");
  EXPECT_EQ(table->cell_text(1, 0), "4");  // numbers are kept
  EXPECT_EQ(table->current_row(), 1);      // the selected row moved with the others
  tick_all(*table);
  delete_ticked(*table);
  EXPECT_EQ(table->row_count(), 0);
}

TEST(RangeTicking, TicksFromTheFirstTickDownToTheSecond) {
  using Group = RangeTicking::Group;
  struct Case {
    std::vector<std::pair<int, int>> clicks;  // row, new state
    std::string ticked;
  };
  const Case cases[] = {
      {{{3, 1}, {7, 1}}, "0001111100"},
      {{{7, 1}, {3, 1}}, "0001000100"},          // the second above the first: only the two rows
      {{{3, 1}, {3, 0}, {5, 1}}, "0001110000"},  // an untick never counts
  };
  for (const Case& c : cases) {
    auto table = table_with(10);
    RangeTicking ranges;
    ranges.arm(Group::market_and_area);
    for (auto [row, state] : c.clicks) {
      table->set_check_state(row, state);  // the user's own click
      ranges.on_user_check(Group::market_and_area, *table, row, state);
    }
    EXPECT_EQ(ticks(*table), c.ticked);
    EXPECT_FALSE(ranges.armed(Group::market_and_area));
    // The next ticks are plain ticks again.
    table->set_check_state(9, 1);
    ranges.on_user_check(Group::market_and_area, *table, 9, 1);
    EXPECT_EQ(ticks(*table).substr(8), c.ticked.substr(8, 1) + "1");
  }
}

// The anchors are rows: rows deleted above them between the two ticks move the range with them, and a
// first anchor deleted meanwhile leaves the range unticked.
TEST(RangeTicking, AnchorsFollowTheirRows) {
  using Group = RangeTicking::Group;
  for (bool anchor_deleted : {false, true}) {
    SCOPED_TRACE(anchor_deleted);
    auto table = table_with(10);
    RangeTicking ranges;
    ranges.arm(Group::market_and_area);
    RowId first = 0, second = 0;
    {
      auto locked = table->lock();
      first = locked.row_id(3), second = locked.row_id(7);
    }
    table->set_check_state(3, 1);
    ranges.on_user_check(Group::market_and_area, *table, first, 1);
    table->delete_row(anchor_deleted ? 3 : 0);
    int second_row = -1;
    {
      auto locked = table->lock();
      second_row = locked.row_of(second);
    }
    table->set_check_state(second_row, 1);
    ranges.on_user_check(Group::market_and_area, *table, second, 1);
    EXPECT_EQ(ticks(*table), anchor_deleted ? "000000100" : "001111100");
  }
}

TEST(RangeTicking, FlagsBelongToTheirGroups) {
  using Group = RangeTicking::Group;
  auto market = table_with(6), area = table_with(6), query = table_with(6);
  RangeTicking ranges;
  ranges.arm(Group::market_and_area);
  // The keyword-query table does not react to the market arming.
  ranges.on_user_check(Group::keyword_query, *query, 1, 1);
  ranges.on_user_check(Group::keyword_query, *query, 4, 1);
  EXPECT_EQ(ticks(*query), "000000");
  // One arming serves both the market and the area table; an anchor set in the other stays.
  ranges.on_user_check(Group::market_and_area, *area, 2, 1);
  ranges.on_user_check(Group::market_and_area, *market, 1, 1);
  ranges.on_user_check(Group::market_and_area, *market, 3, 1);
  EXPECT_EQ(ticks(*market), "011100");
  ranges.arm(Group::market_and_area);
  ranges.on_user_check(Group::market_and_area, *area, 4, 1);
  EXPECT_EQ(ticks(*area), "001110");
}

TEST(ContextMenus, ItemsAndLevels) {
  EXPECT_EQ(context_menus().size(), 5u);
  const ContextMenu* market = context_menu_of("市场行情列表框");
  ASSERT_NE(market, nullptr);
  EXPECT_EQ(market->title, "生意参谋");
  ASSERT_EQ(market->items.size(), 5u);
  EXPECT_EQ(market->items[3].text, "执行操作");
  // Each collector's table offers a run of the keywords its last run got no answer for.
  for (const char* table : {"市场行情列表框", "地域列表框", "直通车关键词列表", "直通车衍生词列表"}) {
    const MenuItem& last = context_menu_of(table)->items.back();
    EXPECT_EQ(last.text, "重新获取失败的关键词") << table;
    EXPECT_EQ(last.command, RowCommand::retry_unanswered) << table;
  }
  EXPECT_EQ(market->items[3].children[2].command, RowCommand::market_stop);
  EXPECT_EQ(context_menu_of("订单列表框"), nullptr);
  // No invert in the area menu, no range ticking for derived words.
  auto has = [](const ContextMenu& menu, RowCommand command) {
    for (const MenuItem& item : menu.items) {
      if (item.command == command) return true;
      for (const MenuItem& child : item.children) {
        if (child.command == command) return true;
      }
    }
    return false;
  };
  EXPECT_FALSE(has(*context_menu_of("地域列表框"), RowCommand::invert));
  EXPECT_FALSE(has(*context_menu_of("直通车衍生词列表"), RowCommand::start_range));
  EXPECT_FALSE(has(*context_menu_of("整合列表框"), RowCommand::delete_ticked));
}

}  // namespace
}  // namespace yanzhou
