#pragma once
// What the history window reads: one keyword's records over the collection days, and the change of a run
// against the previous collection of the same asked keywords.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_database.h"
#include "history/history_writer.h"

namespace yanzhou {

struct HistoryEntry {
  std::int64_t run = 0;
  std::string day, period, start_date, end_date, device, account;
  std::string asked, item;
  std::vector<std::string> cells;             // the figures' texts as they were collected
  std::vector<std::optional<double>> values;  // their numbers, where they are numbers
};

// Every record of `keyword` from `source`, by collection day and run.
Result<std::vector<HistoryEntry>, HistoryFailure> keyword_history(HistoryDatabase& database,
                                                                  HistorySource source,
                                                                  std::string_view keyword);

// The latest run of `source` with any record; none before the first.
Result<std::optional<std::int64_t>, HistoryFailure> last_run(HistoryDatabase& database, HistorySource source);

enum class HistoryChange { risen, fallen, same, added, gone };

struct ChangeRow {
  std::string keyword, item, asked;
  HistoryChange change = HistoryChange::same;
  std::optional<double> before, after;  // the figure in the previous collection and in this run
  std::optional<double> percent;  // (after - before) / before × 100, where both are numbers and before ≠ 0
};

// The records of `run` against the previous collection of each keyword it asked: the latest earlier run of
// the same source, period and device that asked that keyword. A record of both compares `figure` (its
// index among the layout's figure columns); a record of this run alone is added, one of the previous alone
// gone. Keywords asked for the first time give no rows.
Result<std::vector<ChangeRow>, HistoryFailure> run_changes(HistoryDatabase& database, std::int64_t run,
                                                           std::size_t figure);

}  // namespace yanzhou
