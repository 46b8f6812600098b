/*
 * Removes or ticks rows of a market results table by limits taken from the window.
 * read_market_limits reads the boxes, outside judges one row against them, screen_market_rows
 * deletes the rows it selects and renumbers the rest, and start_market_screening runs that as a
 * job while holding the market-screening lock.
 */
#include "screening/market_screening.h"

#include "base/charset.h"
#include "base/numbers.h"
#include "base/text.h"
#include "jobs/controls/market_page.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"
#include "screening/word_matcher.h"
#include "tables/columns/market.h"
#include "tables/sliced_pass.h"

namespace yanzhou {
namespace {

// An empty box gives empty_value, so an unfilled lower bound lets everything from zero up pass and
// an unfilled upper bound caps at 100000.
double limit(WindowModel& window, Control box, double empty_value) {
  std::string text = window.text(box);
  return text.empty() ? empty_value : read_number(text);
}

// True for a row to delete: any bound broken, or the keyword containing a delete word. The rate,
// popularity and price bounds are widened by kTolerance, so a value lying at a bound stays; the
// length bounds are compared as they stand.
bool outside(const ResultTable::Row& row, const MarketLimits& limits, const WordMatcher& words) {
  double rate = read_number(row.cells.get(columns::market::kConversion));
  double popularity = read_number(row.cells.get(columns::market::kPopularity));
  double price = read_number(row.cells.get(columns::market::kAdPrice));
  double length = static_cast<double>(gbk_length(row.cells.get(columns::market::kKeyword)));
  if (rate < limits.min_rate - kTolerance) return true;
  if (popularity < limits.min_popularity - kTolerance) return true;
  if (price < limits.lowest_price - kTolerance || price > limits.highest_price + kTolerance) return true;
  if (length < limits.shortest || length > limits.longest) return true;
  return words.contains_any(row.cells.get(columns::market::kKeyword));
}

}  // namespace

MarketLimits read_market_limits(WindowModel& window) {
  MarketLimits limits;
  limits.min_rate = limit(window, controls::market::kLowestRate, 0);
  limits.min_popularity = limit(window, controls::market::kLowestPopularity, 0);
  limits.lowest_price = limit(window, controls::market::kLowestPrice, 0);
  limits.highest_price = limit(window, controls::market::kHighestPrice, 100000);
  limits.shortest = cut_to_whole(limit(window, controls::market::kShortest, 0));
  limits.longest = cut_to_whole(limit(window, controls::market::kLongest, 100000));
  limits.delete_words = split_lines(window.text(controls::market::kDeleteWords));
  return limits;
}

std::size_t screen_market_rows(ResultTable& table, const MarketLimits& limits) {
  WordMatcher words(limits.delete_words);
  const std::vector<RowId> gone =
      select_rows(table, [&](const ResultTable::Row& row) { return outside(row, limits, words); });
  // The rows are chosen by id in one pass and removed in one call afterwards, so deleting never
  // runs inside the selection.
  const std::size_t deleted = remove_rows_by_id(table, gone);
  renumber_rows(table);
  return deleted;
}

std::size_t tick_by_word_list(ResultTable& table, const std::vector<std::string>& words) {
  WordMatcher matcher(words);
  auto locked = table.lock();
  std::size_t ticked = 0;
  for (ResultTable::Row& row : locked.rows()) {
    if (!matcher.contains_any(row.cells.get(columns::market::kKeyword))) continue;
    row.check = 1;
    ++ticked;
  }
  // One note after the loop tells that cells changed, however many rows were ticked, even none.
  locked.note(kCellsChanged);
  return ticked;
}

void start_market_screening(WindowModel& window, JobControl& jobs) {
  ResultTable& table = window.table(controls::market::kTable);
  // An empty table gets a message and no job is started.
  if (table.row_count() == 0) {
    window.show_message("没有数据 请先搜索数据");
    return;
  }
  jobs.start([&window, &jobs, &table] {
    {
      std::lock_guard lock(jobs.lock_of(JobKind::market_screening));
      screen_market_rows(table, read_market_limits(window));  // the limits as they are once the lock is held
    }
    window.show_message("筛选完成");
  });
}

}  // namespace yanzhou
