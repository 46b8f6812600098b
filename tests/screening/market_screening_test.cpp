/*
 * Tests the screening of the market table: rows are built with only keyword, popularity, price and
 * rate filled, limits are typed into a MemoryWindow's boxes and read back by read_market_limits,
 * and screen_market_rows removes the rows that fail and returns how many went. Other tests cover
 * ticking rows by a word list and the worker path through start_market_screening, whose messages
 * the window collects.
 */
#include "screening/market_screening.h"

#include <gtest/gtest.h>

#include "jobs/controls/market_page.h"
#include "jobs/job_control.h"
#include "jobs/memory_window.h"

namespace yanzhou {
namespace {

// Rows of the market table: keyword, popularity, price, rate.
void add(ResultTable& table, const std::string& keyword, const std::string& popularity,
         const std::string& price, const std::string& rate) {
  // Eleven cells with only columns 0, 1, 2, 7 and 8 set; column 0 numbers the row one past the
  // current count, so the first row added gets "1".
  std::vector<std::string> cells(11);
  cells[0] = std::to_string(table.row_count() + 1);
  cells[1] = keyword;
  cells[2] = popularity;
  cells[7] = price;
  cells[8] = rate;
  table.append_row(cells);
}

std::vector<std::string> keywords(ResultTable& table) {
  std::vector<std::string> result;
  for (int r = 0; r < table.row_count(); ++r) result.push_back(table.cell_text(r, 1));
  return result;
}

// With a lowest rate of 5, "5%" stays because the limit is inclusive and "4.99999999%" stays
// because it lies within the tolerance, while "4.99%" is removed, so the call returns 1.
TEST(MarketScreening, LimitsAreInclusiveWithinTheTolerance) {
  MemoryWindow window;
  ResultTable& table = window.table(controls::market::kTable);
  add(table, "五", "100", "1.5", "5%");
  add(table, "四九九", "100", "1.5", "4.99%");
  add(table, "差一点", "100", "1.5", "4.99999999%");
  window.set_text(controls::market::kLowestRate, "5");
  EXPECT_EQ(screen_market_rows(table, read_market_limits(window)), 1u);
  EXPECT_EQ(keywords(table), (std::vector<std::string>{"五", "差一点"}));
}

TEST(MarketScreening, LengthPriceAndPopularity) {
  struct Case {
    Control box;
    const char* value;
    std::vector<std::string> kept;
  };
  // Each case sets a single box on a fresh window over the same four rows, so only that one limit
  // decides which rows go.
  const Case cases[] = {
      {controls::market::kShortest,
       "3.9",
       {"连衣", "连衣裙 ", "abc"}},                             // 3.9 acts as 3: the 2-byte word goes
      {controls::market::kLongest, "6", {"a", "连衣", "abc"}},  // 连衣裙 and a space is 7 bytes
      {controls::market::kLowestPopularity, "50", {"连衣", "连衣裙 ", "abc"}},
      {controls::market::kLowestPrice, "1", {"连衣", "连衣裙 ", "abc"}},
      {controls::market::kHighestPrice, "2", {"a", "连衣", "abc"}},
      {controls::market::kHighestPrice, "abc", {"a"}},  // a box without a number reads 0
  };
  for (const Case& c : cases) {
    MemoryWindow window;
    ResultTable& table = window.table(controls::market::kTable);
    add(table, "a", "10", "0", "");  // a single-word row without data
    add(table, "连衣", "100", "1.5", "3%");
    add(table, "连衣裙 ", "60", "3", "3%");
    add(table, "abc", "100", "1", "3%");
    window.set_text(c.box, c.value);
    screen_market_rows(table, read_market_limits(window));
    EXPECT_EQ(keywords(table), c.kept) << c.box.name() << "=" << c.value;
  }
}

TEST(MarketScreening, DeleteWordsAndRenumbering) {
  MemoryWindow window;
  ResultTable& table = window.table(controls::market::kTable);
  for (const char* keyword : {"连衣裙女", "T恤", "t恤男", "半身裙", "衬衫"})
    add(table, keyword, "1", "1", "1%");
  // Row 4 (衬衫) is ticked before screening so the test can check that the tick moves with its row
  // after the rows above it are removed.
  table.set_check_state(4, 1);
  // The blank line between the words removes nothing; 连衣裙女, T恤 and 半身裙 go, while t恤男 stays because
  // the match is case-sensitive.
  window.set_text(controls::market::kDeleteWords, "裙\r\n\r\nT恤\r\n");
  EXPECT_EQ(screen_market_rows(table, read_market_limits(window)), 3u);
  EXPECT_EQ(keywords(table), (std::vector<std::string>{"t恤男", "衬衫"}));
  EXPECT_EQ(table.cell_text(0, 0), "1");
  EXPECT_EQ(table.cell_text(1, 0), "2");
  EXPECT_EQ(table.check_state(1), 1);  // kept rows keep their ticks
}

TEST(MarketScreening, TickByWordList) {
  MemoryWindow window;
  ResultTable& table = window.table(controls::market::kTable);
  for (const char* keyword : {"连衣裙女", "衬衫", "半身裙"}) add(table, keyword, "1", "1", "1%");
  table.set_check_state(1, 1);
  // Rows 0 and 2 hold 裙 and are ticked, which gives 2; row 1 was already ticked and stays so,
  // making the sum 3.
  EXPECT_EQ(tick_by_word_list(table, {"", "裙"}), 2u);
  EXPECT_EQ(table.check_state(0) + table.check_state(1) + table.check_state(2), 3);
  EXPECT_EQ(tick_by_word_list(table, {}), 0u);  // no row is unticked
  EXPECT_EQ(table.check_state(1), 1);
}

TEST(MarketScreening, RunsOnAWorkerWithItsMessages) {
  MemoryWindow window;
  JobControl jobs;
  // The table is still empty here, so the only result is the message asking for data first.
  start_market_screening(window, jobs);
  EXPECT_EQ(window.messages(), std::vector<std::string>{"没有数据 请先搜索数据"});
  ResultTable& table = window.table(controls::market::kTable);
  add(table, "a", "1", "1", "1%");
  add(table, "b", "9", "1", "1%");
  window.set_text(controls::market::kLowestPopularity, "5");
  start_market_screening(window, jobs);
  start_market_screening(window, jobs);  // the second waits for the first
  ASSERT_TRUE(jobs.shut_down(std::chrono::seconds(5)));
  // Each of the two runs on the worker adds its own completion message after the first one.
  EXPECT_EQ(window.messages(), (std::vector<std::string>{"没有数据 请先搜索数据", "筛选完成", "筛选完成"}));
  EXPECT_EQ(keywords(table), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace yanzhou
