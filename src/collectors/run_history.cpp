/*
 * Gives each history source its column layout and wraps one run's KeywordHistory recording. keep
 * gathers a keyword's rows, end_keyword hands them over, and the destructor finishes the
 * recording. A failed write drops the recording and turns history off, after which keep and
 * end_keyword do nothing.
 */
#include "collectors/run_history.h"

#include "tables/columns/area.h"
#include "tables/columns/derived.h"
#include "tables/columns/keyword_query.h"
#include "tables/columns/market.h"

namespace yanzhou {

HistoryLayout history_layout(HistorySource source) {
  HistoryLayout layout;
  // Both ends of the range are included. For the network source, this covers every group up to the
  // last wireless column.
  auto figures_from = [&](int first, int last) {
    for (int c = first; c <= last; ++c) layout.figure_columns.push_back(c);
  };
  switch (source) {
    case HistorySource::market:
      layout.keyword_column = columns::market::kKeyword;
      figures_from(columns::market::kPopularity, columns::market::kDealCost);
      break;
    case HistorySource::related_word:
      layout.keyword_column = columns::derived::kKeyword;
      figures_from(columns::derived::kImpressions, columns::derived::kCompetition);
      break;
    case HistorySource::network:
      layout.keyword_column = columns::keyword_query::kKeyword;
      figures_from(columns::keyword_query::kInSite,
                   columns::keyword_query::kWireless + columns::keyword_query::kGroupSize - 1);
      break;
    case HistorySource::area:
      layout.keyword_column = columns::area::kKeyword;
      // Only the area source has an item column.
      layout.item_column = columns::area::kProvince;
      figures_from(columns::area::kImpressions, columns::area::kAveragePrice);
      break;
  }
  return layout;
}

RunHistory::RunHistory(KeywordHistory* history, WindowModel& window, HistoryRun run)
    : history_(history), window_(window) {
  // Without a history, recording_ stays empty, so every later call returns at once.
  if (!history_) return;
  // The source is read before run is moved into start.
  const HistorySource source = run.source;
  KeywordHistory::Start started = history_->start(std::move(run), history_layout(source));
  recording_ = std::move(started.recording);
  if (!started.message.empty()) window_.show_message(started.message);
}

RunHistory::~RunHistory() {
  if (!recording_) return;
  if (Result<void, HistoryFailure> written = recording_->finish(); !written) turn_off(written.fault());
}

void RunHistory::keep(const std::vector<std::string>& row) {
  if (recording_) rows_.push_back(row);
}

void RunHistory::end_keyword(std::string_view asked, bool answered) {
  // A keyword that got no answer is still handed over if it added rows.
  if (!recording_ || (!answered && rows_.empty())) return;
  Result<void, HistoryFailure> before = recording_->hand_over(std::string(asked), std::move(rows_));
  // The vector is cleared after the move so that the next keyword starts empty.
  rows_.clear();
  if (!before) turn_off(before.fault());
}

void RunHistory::turn_off(const Fault<HistoryFailure>& fault) {
  // recording_ is reset first so that later calls skip. history_ is non-null here, because a
  // recording only exists with a history.
  recording_.reset();
  const std::string message = history_->turn_off(fault);
  if (!message.empty()) window_.show_message(message);
}

}  // namespace yanzhou
