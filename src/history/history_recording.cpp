/*
 * Runs the writer on its own thread behind a one-slot handover guarded by mutex_. hand_over fills
 * handed_over_, and the thread writes that keyword with the lock released, then empties the slot,
 * keeps any failure and notifies. wait_idle blocks on changed_ until the slot is empty, so a
 * failure surfaces at the next hand_over or finish, and a hand_over after it writes nothing.
 */
#include "history/history_recording.h"

namespace yanzhou {

HistoryRecording::HistoryRecording(std::unique_ptr<HistoryDatabase> database, HistoryRun run,
                                   HistoryLayout layout, HistoryWords* words)
    : database_(std::move(database)),
      writer_(*database_, std::move(run), std::move(layout), words),
      thread_([this] { write_handed_over(); }) {}

HistoryRecording::~HistoryRecording() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();  // after the keyword handed over is written
}

Result<void, HistoryFailure> HistoryRecording::hand_over(std::string asked,
                                                         std::vector<std::vector<std::string>> rows) {
  {
    std::unique_lock lock(mutex_);
    if (auto before = wait_idle(lock); !before) return before;
    handed_over_.emplace(Keyword{std::move(asked), std::move(rows)});
  }
  changed_.notify_all();
  return {};
}

Result<void, HistoryFailure> HistoryRecording::finish() {
  std::unique_lock lock(mutex_);
  return wait_idle(lock);
}

Result<void, HistoryFailure> HistoryRecording::wait_idle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return !handed_over_; });
  if (failure_) return *failure_;
  return {};
}

void HistoryRecording::write_handed_over() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return handed_over_ || ending_; });
    // Once ending_ is set, a keyword still in the slot is written first; only an empty slot ends
    // the thread.
    if (!handed_over_) return;
    Keyword keyword = std::move(*handed_over_);  // handed_over_ stays, as the keyword in flight
    lock.unlock();
    Result<void, HistoryFailure> written = writer_.record_keyword(keyword.asked, keyword.rows);
    // The rows are freed before relocking, so their memory is not held through the next wait.
    keyword = {};
    lock.lock();
    if (!written) failure_ = written.fault();
    handed_over_.reset();
    changed_.notify_all();
  }
}

}  // namespace yanzhou
