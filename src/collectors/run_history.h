#pragma once
// What a collector's run gives the keyword history: the rows it added to its table for the keyword being
// asked, written in one transaction once that keyword is done (the table's lock let go, never from a
// table observer). The recording's thread writes them while the run asks the next keyword; the next
// keyword's end, and the run's, wait for them to be committed. Nothing is kept when the window has no
// history or history is off; a failure to write, told at the next keyword's end or the run's, turns
// history off for the session with one message, and the run collects on.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/keyword_history.h"
#include "jobs/window_model.h"

namespace yanzhou {

// Where a collector's row keeps its keyword, its item and its figures.
HistoryLayout history_layout(HistorySource source);

class RunHistory {
 public:
  RunHistory(KeywordHistory* history, WindowModel& window, HistoryRun run);
  RunHistory(RunHistory&&) = default;
  // Waits for the last keyword to be written.
  ~RunHistory();

  // A row the run added to its table for the keyword being asked.
  void keep(const std::vector<std::string>& row);
  // The keyword is done: its rows are written. A keyword that got no answer (a broken reply, a check
  // given up) and added no row is left out, so that the next collection does not count its words gone.
  void end_keyword(std::string_view asked, bool answered);

 private:
  void turn_off(const Fault<HistoryFailure>& fault);

  KeywordHistory* history_;
  WindowModel& window_;
  std::unique_ptr<HistoryRecording> recording_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace yanzhou
