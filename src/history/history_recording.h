#pragma once
// A run's recording: its own connection and writer, and a thread that writes each asked keyword's rows
// while the run asks the next one. At most one keyword is in flight: handing over a keyword first waits
// for the one before it to be committed, and so does the recording's end, so that a crash or a kill loses
// no more than the keyword being written.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "history/history_database.h"
#include "history/history_words.h"
#include "history/history_writer.h"

namespace yanzhou {

class HistoryRecording {
 public:
  HistoryRecording(std::unique_ptr<HistoryDatabase> database, HistoryRun run, HistoryLayout layout,
                   HistoryWords* words = nullptr);
  // Waits for the keyword in flight.
  ~HistoryRecording();
  HistoryRecording(const HistoryRecording&) = delete;
  HistoryRecording& operator=(const HistoryRecording&) = delete;

  // Waits for the keyword handed over before, then hands over this one, unless the one before failed:
  // its failure then, and nothing more is written.
  Result<void, HistoryFailure> hand_over(std::string asked, std::vector<std::vector<std::string>> rows);
  // Waits for the keyword in flight: its failure, or that of one before.
  Result<void, HistoryFailure> finish();

 private:
  struct Keyword {
    std::string asked;
    std::vector<std::vector<std::string>> rows;
  };
  void write_handed_over();
  Result<void, HistoryFailure> wait_idle(std::unique_lock<std::mutex>& lock);

  std::unique_ptr<HistoryDatabase> database_;
  HistoryWriter writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Keyword> handed_over_;  // the keyword in flight, until it is committed or has failed
  std::optional<Fault<HistoryFailure>> failure_;
  bool ending_ = false;
  std::thread thread_;  // last: started once the rest is made
};

}  // namespace yanzhou
