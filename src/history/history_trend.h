#pragma once
// A keyword's history as the history window draws it: one line per item (the province of an area record;
// a single line for the other sources), one point per collection day — the figure of the day's last
// record, as a day may hold several runs, or the word under several asked keywords of one run.

#include <cstddef>
#include <string>
#include <vector>

#include "history/history_reader.h"

namespace yanzhou {

struct TrendPoint {
  std::string day;  // "YYYY-MM-DD"
  double value = 0;
};

struct TrendLine {
  std::string item;
  std::vector<TrendPoint> points;  // by day, each day once
};

// The lines of `entries` (as keyword_history orders them) for figure `figure`; a record whose figure is
// no number adds no point. Lines come in the order their items first appear.
std::vector<TrendLine> trend_lines(const std::vector<HistoryEntry>& entries, std::size_t figure);

}  // namespace yanzhou
