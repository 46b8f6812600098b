#include "tables/result_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "tables/packed_cells.h"

namespace yanzhou {
namespace {

std::unique_ptr<ResultTable> five_rows() {
  auto owner = std::make_unique<ResultTable>(
      "t", std::vector<TableColumn>{{"编号", 50}, {"关键词", 100}, {"搜索人气", 100}});
  ResultTable& table = *owner;
  for (int i = 0; i < 5; ++i) {
    int row = table.append_row(std::to_string(table.row_count() + 1));
    table.set_cell_text(row, 1, "词" + std::to_string(i));
  }
  return owner;
}

TEST(ResultTable, AppendsAndReadsRows) {
  ResultTable table("t", {{"编号", 50}, {"关键词", 100}, {"搜索人气", 100}});
  EXPECT_EQ(table.append_row("1"), 0);
  EXPECT_EQ(table.cell_text(0, 0), "1");
  EXPECT_EQ(table.cell_text(0, 2), "");  // never written
  EXPECT_EQ(table.check_state(0), 0);
  EXPECT_EQ(table.row_value(0), 0);
  EXPECT_EQ(table.cell_image(0, 1), -1);
  EXPECT_EQ(table.append_row(std::vector<std::string>{"2", "连衣裙", "1234"}), 1);
  EXPECT_EQ(table.cell_text(1, 1), "连衣裙");
  table.set_cell_text(1, 1, std::string(300, 'x'));  // a long cell, then a short one again
  table.set_cell_text(1, 1, "裙");
  EXPECT_EQ(table.cell_text(1, 1), "裙");
  EXPECT_EQ(table.cell_text(1, 2), "1234");
  table.set_cell_text(0, 2, "9");
  EXPECT_EQ(table.cell_text(0, 1), "");
  EXPECT_EQ(table.cell_text(0, 2), "9");
  table.set_cell_image(0, 1, -5);
  EXPECT_EQ(table.cell_image(0, 1), -1);
  table.set_cell_image(0, 1, 3);
  EXPECT_EQ(table.cell_image(0, 1), 3);
  // Outside the table: reads are empty, writes do nothing.
  EXPECT_EQ(table.cell_text(7, 0), "");
  table.set_cell_text(7, 0, "x");
  table.set_cell_text(0, 9, "x");
  EXPECT_EQ(table.row_count(), 2);
}

TEST(ResultTable, DeletionsKeepNumbersAndTitles) {
  auto table_owner = five_rows();
  ResultTable& table = *table_owner;
  table.select_row(4);
  table.delete_row(2);
  EXPECT_EQ(table.row_count(), 4);
  EXPECT_EQ(table.cell_text(2, 0), "4");  // the former row 3 keeps its number
  EXPECT_EQ(table.current_row(), 3);      // the selected row moved up with the others
  table.set_column_title(2, "搜索人气↓");
  table.delete_all_rows();
  EXPECT_EQ(table.row_count(), 0);
  EXPECT_EQ(table.column_count(), 3);
  EXPECT_EQ(table.column_title(2), "搜索人气↓");
  EXPECT_EQ(table.current_row(), -1);
}

TEST(ResultTable, ObserverHearsOfChangesAfterTheLockIsReleased) {
  auto table_owner = five_rows();
  ResultTable& table = *table_owner;
  std::vector<unsigned> heard;
  std::vector<int> counts;
  table.set_observer([&](unsigned changes) {
    // Another thread can read the table from the observer: the lock is free by then.
    counts.push_back(std::async(std::launch::async, [&] { return table.row_count(); }).get());
    heard.push_back(changes);
  });
  table.append_row("6");
  table.set_check_state(0, 1);
  table.delete_row(0);
  table.set_column_width(1, 0);
  {
    auto locked = table.lock();
    locked.append_row("7");
    locked.append_row("8");
  }
  EXPECT_EQ(heard, (std::vector<unsigned>{kRowsAppended, kCellsChanged, kRowsReshaped, kHeaderChanged,
                                          kRowsAppended}));
  EXPECT_EQ(counts, (std::vector<int>{6, 6, 5, 5, 7}));
  EXPECT_EQ(table.column_width(1), 0);
}

TEST(ResultTable, RowIdsSurviveSortsAndDeletions) {
  auto table_owner = five_rows();
  ResultTable& table = *table_owner;
  std::vector<RowId> ids;
  {
    auto locked = table.lock();
    for (int r = 0; r < locked.row_count(); ++r) ids.push_back(locked.row_id(r));
    EXPECT_EQ(locked.row_of(ids[3]), 3);
    std::reverse(locked.rows().begin(), locked.rows().end());
    locked.note(kRowsReshaped);
    EXPECT_EQ(locked.row_of(ids[3]), 1);
    locked.delete_row(0);  // the former last row
    EXPECT_EQ(locked.row_of(ids[4]), -1);
    EXPECT_EQ(locked.row_of(ids[0]), 3);
    locked.remove_rows_if([](const ResultTable::Row& row, std::size_t) { return row.cells.get(0) == "3"; });
    EXPECT_EQ(locked.row_of(ids[2]), -1);
    EXPECT_EQ(locked.cell_text(locked.row_of(ids[1]), 1), "词1");
    int appended = locked.append_row("new");
    EXPECT_EQ(locked.row_of(locked.row_id(appended)), appended);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), locked.row_id(appended)), 0);  // never reused
  }
  table.delete_all_rows();
  int fresh = table.append_row("again");
  auto locked = table.lock();
  for (RowId id : ids) EXPECT_EQ(locked.row_of(id), -1);  // an emptied table forgets every older row
  EXPECT_EQ(locked.row_of(locked.row_id(fresh)), 0);
}

TEST(ResultTable, ConcurrentAppendsKeepRowsWhole) {
  ResultTable table("t", {{"编号", 50}, {"关键词", 100}, {"值", 100}});
  auto worker = [&](int id) {
    for (int i = 0; i < 2000; ++i)
      table.append_row(
          std::vector<std::string>{std::to_string(id), "w" + std::to_string(id), std::to_string(i)});
  };
  std::thread a(worker, 1), b(worker, 2);
  while (table.row_count() < 200) std::this_thread::yield();
  for (int i = 0; i < 200; ++i) table.delete_row(0);  // the workers only add: each delete hits a row
  a.join();
  b.join();
  EXPECT_EQ(table.row_count(), 3800);
  for (int r = 0; r < table.row_count(); ++r) EXPECT_EQ("w" + table.cell_text(r, 0), table.cell_text(r, 1));
}

// A cell rewritten longer, shorter (its length prefix changing size too), from another cell of the same
// row, and past the last cell: the other cells stay as they were.
TEST(PackedCells, SetKeepsTheOtherCells) {
  PackedCells cells(std::vector<std::string>{"a", "bb", "", "dddd"});
  std::vector<std::string> expected = {"a", "bb", "", "dddd"};
  auto check = [&] {
    for (std::size_t c = 0; c < expected.size(); ++c) EXPECT_EQ(cells.get(c), expected[c]) << c;
    EXPECT_EQ(cells.size(), expected.size());
  };
  const struct {
    std::size_t column;
    std::string text;
  } steps[] = {{1, std::string(300, 'L')}, {1, "x"}, {2, "三个字"}, {0, ""}, {3, "dddd"}};
  for (const auto& step : steps) {
    cells.set(step.column, step.text);
    expected[step.column] = step.text;
    check();
  }
  cells.set(0, cells.get(2));  // a view into the row's own buffer
  expected[0] = expected[2];
  check();
  cells.set(6, "z");
  expected.resize(7);
  expected[6] = "z";
  check();
  // Several cells at once: in the middle (the cells behind kept), at the end, past a short row's end, and
  // from the row's own cells.
  const struct {
    std::size_t first;
    std::vector<std::string> texts;
  } runs[] = {{1, {std::string(200, 'M'), "中"}}, {5, {"e", "ff", "g"}}, {9, {"", "j"}}, {0, {}}};
  for (const auto& run : runs) {
    const std::vector<std::string_view> views(run.texts.begin(), run.texts.end());
    cells.set_from(run.first, views);
    if (expected.size() < run.first + run.texts.size()) expected.resize(run.first + run.texts.size());
    std::copy(run.texts.begin(), run.texts.end(), expected.begin() + static_cast<std::ptrdiff_t>(run.first));
    check();
  }
  const std::vector<std::string_view> own = {cells.get(3), cells.get(1)};
  cells.set_from(2, own);
  expected[2] = expected[3];
  expected[3] = expected[1];
  check();
}

}  // namespace
}  // namespace yanzhou
