#include "history/history_trend.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

HistoryEntry entry(std::string day, std::string item, std::optional<double> value) {
  HistoryEntry made;
  made.day = std::move(day);
  made.item = std::move(item);
  made.values = {std::nullopt, value};
  return made;
}

// A line per item in the order items first come; a day's last record gives its point; a figure that is
// no number gives none.
TEST(HistoryTrend, OnePointPerDayAndItem) {
  const std::vector<HistoryEntry> entries = {
      entry("2026-12-01", "浙江", 10), entry("2026-12-01", "广东", 20),
      entry("2026-12-01", "浙江", 11), entry("2026-12-02", "广东", std::nullopt),
      entry("2026-12-02", "浙江", 12), entry("2026-12-03", "广东", 5)};
  const std::vector<TrendLine> lines = trend_lines(entries, 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].item, "浙江");
  ASSERT_EQ(lines[0].points.size(), 2u);
  EXPECT_EQ(lines[0].points[0].day, "2026-12-01");
  EXPECT_EQ(lines[0].points[0].value, 11);
  EXPECT_EQ(lines[0].points[1].value, 12);
  EXPECT_EQ(lines[1].item, "广东");
  ASSERT_EQ(lines[1].points.size(), 2u);
  EXPECT_EQ(lines[1].points[1].day, "2026-12-03");
  EXPECT_TRUE(trend_lines(entries, 0).empty());  // no numbers there
  EXPECT_TRUE(trend_lines(entries, 7).empty());  // no such figure
}

}  // namespace
}  // namespace yanzhou
