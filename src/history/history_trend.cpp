#include "history/history_trend.h"

#include <unordered_map>

namespace yanzhou {

std::vector<TrendLine> trend_lines(const std::vector<HistoryEntry>& entries, std::size_t figure) {
  std::vector<TrendLine> lines;
  std::unordered_map<std::string, std::size_t> line_of;  // item → its line
  for (const HistoryEntry& entry : entries) {
    if (figure >= entry.values.size() || !entry.values[figure]) continue;
    auto [at, added] = line_of.try_emplace(entry.item, lines.size());
    if (added) lines.push_back({entry.item, {}});
    std::vector<TrendPoint>& points = lines[at->second].points;
    // Entries come by day, so a day's later record meets its earlier one at the end of the line.
    if (!points.empty() && points.back().day == entry.day)
      points.back().value = *entry.values[figure];
    else
      points.push_back({entry.day, *entry.values[figure]});
  }
  return lines;
}

}  // namespace yanzhou
