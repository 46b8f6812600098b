#include "tables/chart_data.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

TEST(ChartData, FiguresOfCells) {
  EXPECT_EQ(chart_figure("12"), 12.0);
  EXPECT_EQ(chart_figure("5.23%"), 5.23);
  EXPECT_EQ(chart_figure("-0.5"), -0.5);
  for (const char* text : {"", "%", "abc", "12abc", "连衣裙", "e5"}) EXPECT_FALSE(chart_figure(text)) << text;
}

// A huge market table is shown as an even sample; the count of words with both figures stays exact.
TEST(ChartData, MarketPointsOfAHugeTableAreSampled) {
  ResultTable table("市场行情列表框", std::vector<TableColumn>(11));
  {
    auto locked = table.lock();
    for (int i = 0; i < 50000; ++i) {
      std::vector<std::string> cells(11);
      cells[2] = std::to_string(i);
      cells[9] = i % 10 == 0 ? "" : std::to_string(i % 97);  // every tenth word has no 竞争度
      locked.append_row(cells);
    }
  }
  std::size_t with_figures = 0;
  const std::vector<ChartPoint> points = market_points(table, 20000, &with_figures);
  EXPECT_EQ(with_figures, 45000u);
  EXPECT_EQ(points.size(), 15000u);  // every third of the 45,000
  EXPECT_EQ(points.front().x, 1);
  EXPECT_EQ(points[1].x, 4);
  EXPECT_EQ(market_points(table, 0, nullptr).size(), 45000u);
}

}  // namespace
}  // namespace yanzhou
