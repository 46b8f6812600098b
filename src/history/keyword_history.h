#pragma once
// The keyword history of one program window: the database at its path, opened afresh for each run (a
// run's writer has a connection of its own, so runs of several collectors write side by side; the ids of
// the words they wrote are shared across runs), turned off by the seller's setting, or for the rest of the
// session by a database that cannot be opened or written — told once.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "history/history_database.h"
#include "history/history_recording.h"
#include "history/history_words.h"
#include "history/history_writer.h"

namespace yanzhou {

class KeywordHistory {
 public:
  // `today` gives the collection day, "YYYY-MM-DD".
  KeywordHistory(std::string path, std::function<std::string()> today);

  const std::string& path() const { return path_; }
  std::string today() const { return today_(); }
  bool enabled() const;
  void set_enabled(bool enabled);

  struct Start {
    std::unique_ptr<HistoryRecording> recording;  // none when history is off
    std::string message;                          // the failure's text, the first time only
  };
  // A run's recording. A database that cannot be opened turns history off for the session.
  Start start(HistoryRun run, HistoryLayout layout);
  // After a failure while recording: history off for the session; the text the first time, else empty.
  std::string turn_off(const Fault<HistoryFailure>& fault);

  // The database for the history window, or its failure.
  Result<std::unique_ptr<HistoryDatabase>, HistoryFailure> open() const;
  // 清空历史: every record deleted.
  Result<void, HistoryFailure> clear();

 private:
  const std::string path_;
  const std::function<std::string()> today_;
  mutable std::mutex mutex_;
  bool enabled_ = true;
  bool failed_ = false;  // off for the session
  bool told_ = false;
  HistoryWords words_;
};

}  // namespace yanzhou
