/*
 * Turns table cells into chart figures and gathers the bars, splits, status totals and points the
 * charts draw. Each function reads its rows under the table lock. area_bars and market_points copy
 * out what they need, release the lock, and only then sort or sample. network_split and
 * status_totals hold the lock until they return.
 */
#include "tables/chart_data.h"

#include <algorithm>

#include "base/numbers.h"
#include "tables/columns/area.h"
#include "tables/columns/keyword_query.h"
#include "tables/columns/market.h"
#include "tables/columns/orders.h"

namespace yanzhou {

std::optional<double> chart_figure(std::string_view cell) {
  // Only one trailing "%" is dropped, so "12.5%" reads as 12.5.
  if (cell.ends_with('%')) cell.remove_suffix(1);
  if (cell.empty()) return std::nullopt;
  // Characters are screened before read_number: a cell such as "1万" or "暂无" gives no figure.
  const bool numeric = std::all_of(cell.begin(), cell.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
  });
  // The first character must be a sign, a point or a digit. "e5" is rejected even though every
  // character in it is allowed.
  if (!numeric || !(cell.front() == '-' || cell.front() == '+' || cell.front() == '.' ||
                    (cell.front() >= '0' && cell.front() <= '9')))
    return std::nullopt;
  return read_number(cell);
}

std::vector<ChartBar> area_bars(ResultTable& table, std::string_view keyword, int column) {
  namespace col = columns::area;
  std::vector<ChartBar> bars;
  {
    auto locked = table.lock();
    for (const ResultTable::Row& row : locked.rows()) {
      if (row.cells.get(col::kKeyword) != keyword) continue;
      if (std::optional<double> value = chart_figure(row.cells.get(static_cast<std::size_t>(column))))
        bars.push_back({std::string(row.cells.get(col::kProvince)), *value});
    }
  }
  // Sorting runs after the lock is released. The stable sort keeps table order among equal values,
  // and the highest value comes first.
  std::stable_sort(bars.begin(), bars.end(),
                   [](const ChartBar& a, const ChartBar& b) { return a.value > b.value; });
  return bars;
}

NetworkSplit network_split(ResultTable& table, RowId row_id, int figure) {
  namespace col = columns::keyword_query;
  NetworkSplit split;
  auto locked = table.lock();
  const int row = locked.row_of(row_id);
  // row_of gives a negative index for a row no longer in the table, and then both groups stay
  // empty.
  if (row < 0) return split;
  const PackedCells& cells = locked.rows()[static_cast<std::size_t>(row)].cells;
  auto add = [&](std::vector<ChartBar>& bars, const char* label, int group) {
    // Each group constant names the group's first column and figure is the offset from it. For
    // example, kPc plus 2 reads the third figure of the PC group.
    if (std::optional<double> value = chart_figure(cells.get(static_cast<std::size_t>(group + figure))))
      bars.push_back({label, *value});
  };
  add(split.placements, "站内", col::kInSite);
  add(split.placements, "站外", col::kOffSite);
  add(split.devices, "PC", col::kPc);
  add(split.devices, "无线", col::kWireless);
  return split;
}

StatusTotals status_totals(ResultTable& table, std::span<const std::string_view> statuses) {
  namespace col = columns::orders;
  StatusTotals totals{std::vector<std::size_t>(statuses.size()), std::vector<double>(statuses.size())};
  auto locked = table.lock();
  for (const ResultTable::Row& row : locked.rows()) {
    // Rows whose status is not listed are skipped. If a status appears twice in statuses, only its
    // first position collects counts.
    const auto status = std::find(statuses.begin(), statuses.end(), row.cells.get(col::kStatus));
    if (status == statuses.end()) continue;
    const auto s = static_cast<std::size_t>(status - statuses.begin());
    ++totals.counts[s];
    // An order whose paid cell has no figure is still counted, and it adds 0 to the amount.
    totals.amounts[s] += chart_figure(row.cells.get(col::kPaid)).value_or(0);
  }
  return totals;
}

std::vector<ChartPoint> market_points(ResultTable& table, std::size_t at_most,
                                      std::size_t* rows_with_figures) {
  namespace col = columns::market;
  std::vector<ChartPoint> all;
  {
    auto locked = table.lock();
    for (const ResultTable::Row& row : locked.rows()) {
      std::optional<double> x = chart_figure(row.cells.get(col::kPopularity));
      std::optional<double> y = chart_figure(row.cells.get(col::kCompetition));
      if (x && y) all.push_back({*x, *y, row.id});
    }
  }
  // The count is taken before sampling, so it gives all rows with both figures.
  if (rows_with_figures) *rows_with_figures = all.size();
  if (at_most == 0 || all.size() <= at_most) return all;
  // The step is rounded up, so the sample never exceeds at_most. For example, 10 points with
  // at_most 3 give step 4, which keeps indices 0, 4 and 8.
  const std::size_t step = (all.size() + at_most - 1) / at_most;
  std::vector<ChartPoint> shown;
  for (std::size_t i = 0; i < all.size(); i += step) shown.push_back(all[i]);
  return shown;
}

}  // namespace yanzhou
