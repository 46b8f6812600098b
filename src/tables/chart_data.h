#pragma once
// What the charts show, read from the tables (the charts redraw from these whenever their table changes):
// the provinces of one keyword by a figure, the placement and device split of one keyword, the orders by
// status, and the market words as points of popularity against 竞争度.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/result_table.h"

namespace yanzhou {

struct ChartBar {
  std::string label;
  double value = 0;
};

// A cell as a figure: a number, a trailing "%" ignored; nothing for an empty or other cell.
std::optional<double> chart_figure(std::string_view cell);

// The rows of 地域列表框 whose 对应关键词 is `keyword`: each province with its figure in `column`, the
// highest first (ties in table order); rows without a figure left out.
std::vector<ChartBar> area_bars(ResultTable& table, std::string_view keyword, int column);

// One row of 直通车关键词列表: the figure at `figure` (0 展现占比 … 6 竞争度) of each placement group
// (站内, 站外) and each device group (PC, 无线); a group without the figure is left out.
struct NetworkSplit {
  std::vector<ChartBar> placements;
  std::vector<ChartBar> devices;
};
NetworkSplit network_split(ResultTable& table, RowId row, int figure);

// 订单列表框: how many orders and what amount each status has, in the order of `statuses`.
struct StatusTotals {
  std::vector<std::size_t> counts;
  std::vector<double> amounts;
};
StatusTotals status_totals(ResultTable& table, std::span<const std::string_view> statuses);

// 市场行情列表框: a point per word with both figures (x 搜索人气, y 竞争度); of more than `at_most` such
// rows (0: no limit) an even sample, so that a chart of a huge table stays quick. `rows_with_figures`
// tells how many there were.
struct ChartPoint {
  double x = 0, y = 0;
  RowId row = 0;
};
std::vector<ChartPoint> market_points(ResultTable& table, std::size_t at_most,
                                      std::size_t* rows_with_figures);

}  // namespace yanzhou
