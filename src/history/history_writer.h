#pragma once
// What a collector's run writes into the keyword history: the run's query once, then each asked keyword's
// rows in one transaction, so that a crash or a kill loses at most the keyword being written. A run hands
// its writer the rows it appended for a keyword after it let go of the table's lock.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_database.h"
#include "history/history_words.h"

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
  // `words`: the word ids shared with the other runs of the session; none: this writer's own.
  HistoryWriter(HistoryDatabase& database, HistoryRun run, HistoryLayout layout,
                HistoryWords* words = nullptr);

  // Records the rows one asked keyword gave, in one transaction (the run itself with the first).
  Result<void, HistoryFailure> record_keyword(std::string_view asked,
                                              std::span<const std::vector<std::string>> rows);

 private:
  struct Record {
    std::int64_t keyword = 0, item = 0;
    std::size_t row = 0;  // its place among the rows, which also orders copies
    std::size_t figures_begin = 0, figures_end = 0;
  };

  static constexpr std::size_t kRecordsAStatement = 64;

  Result<std::int64_t, HistoryFailure> word_id(std::string_view text);
  Result<void, HistoryFailure> write_keyword(std::string_view asked,
                                             std::span<const std::vector<std::string>> rows);
  Result<void, HistoryFailure> note_seen(std::int64_t asked_id, std::int64_t ask_id);

  HistoryDatabase& database_;
  const HistoryRun run_;
  const HistoryLayout layout_;
  std::unique_ptr<HistoryWords> own_words_;
  HistoryWords& words_;
  std::optional<std::int64_t> run_id_;
  std::int64_t cleared_ = 0;  // the database's clearing in this transaction
  WordIds new_words_;         // looked up in this transaction
  HistoryStatement read_cleared_, find_word_, insert_word_, insert_run_, insert_ask_, previous_ask_,
      previous_keywords_, begin_seen_, end_seen_, insert_record_, insert_records_;
  std::string figures_;
  std::vector<std::string_view> cells_;
  std::vector<Record> records_;
  std::vector<std::int64_t> previous_, current_;  // the keywords of the previous ask and of this one
};

}  // namespace yanzhou
