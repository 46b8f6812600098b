#pragma once
// What a collector's run writes into the keyword history: the run's query once, then each asked keyword's
// rows in one transaction, so that a crash or a kill loses at most the keyword being written. A run hands
// its writer the rows it appended for a keyword after it let go of the table's lock.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "history/history_database.h"

namespace yanzhou {

// The collectors whose records are kept; the numbers are stored.
enum class HistorySource : std::int64_t { market = 1, related_word = 2, network = 3, area = 4 };

// The query of one run, as its records are kept with it.
struct HistoryRun {
  HistorySource source = HistorySource::market;
  std::string day;  // the collection day, "YYYY-MM-DD"
  std::string period, start_date, end_date, device;
  std::string account;  // the Business Advisor user id or the ad platform's nick
};

// Where a source's row keeps its keyword, its item (the province of an area row; -1: none) and its figures.
struct HistoryLayout {
  int keyword_column = 1;
  int item_column = -1;
  std::vector<int> figure_columns;
};

class HistoryWriter {
 public:
  HistoryWriter(HistoryDatabase& database, HistoryRun run, HistoryLayout layout);

  // Records the rows one asked keyword gave, in one transaction (the run itself with the first).
  Result<void, HistoryFailure> record_keyword(std::string_view asked,
                                              std::span<const std::vector<std::string>> rows);

 private:
  Result<std::int64_t, HistoryFailure> word_id(std::string_view text);
  Result<void, HistoryFailure> write_keyword(std::string_view asked,
                                             std::span<const std::vector<std::string>> rows);

  HistoryDatabase& database_;
  const HistoryRun run_;
  const HistoryLayout layout_;
  std::optional<std::int64_t> run_id_;
  std::unordered_map<std::string, std::int64_t> words_;  // interned this session: id by text
  HistoryStatement insert_word_, find_word_, insert_run_, insert_ask_, note_records_, insert_record_;
  std::string figures_;
  std::vector<std::string_view> cells_;
};

}  // namespace yanzhou
