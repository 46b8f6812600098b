#pragma once
// Screening the market table by thresholds and a delete-word list, and ticking rows by that list.

#include <string>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

class JobControl;
class WindowModel;

struct MarketLimits {
  double min_rate = 0;        // 支付转化率, percent
  double min_popularity = 0;  // 搜索人气
  double lowest_price = 0;    // 直通车参考价
  double highest_price = 100000;
  double shortest = 0;  // keyword length in GBK bytes, whole numbers
  double longest = 100000;
  std::vector<std::string> delete_words;  // empty lines are ignored
};

// The limits from the panel's boxes: an empty box takes its default, any other is read as a number
// (the length limits cut toward zero).
MarketLimits read_market_limits(WindowModel& window);

// Deletes the rows that fall outside the limits or hold a delete word, then numbers the rows 1…n.
// Returns the number of rows deleted.
std::size_t screen_market_rows(ResultTable& table, const MarketLimits& limits);

// Ticks every row whose keyword holds a word of the list; no row is unticked. Returns the rows ticked.
std::size_t tick_by_word_list(ResultTable& table, const std::vector<std::string>& words);

// The screening button: "没有数据 请先搜索数据" on an empty table, else a run on a worker thread under the
// market screening lock (a second run waits for the first), ending with "筛选完成".
void start_market_screening(WindowModel& window, JobControl& jobs);

}  // namespace yanzhou
