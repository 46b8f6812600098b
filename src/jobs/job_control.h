#pragma once
// What every long run shares: the pause and stop flags of the two pausable collectors, the stop marker
// of the remote notice, the eight job locks, sleeps that wake at once on stop or exit, and the threads
// of the runs, so that closing the window can end them promptly.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/retry_runs.h"
#include "jobs/run_progress.h"

namespace yanzhou {

class WindowModel;

enum class JobKind {
  market,
  related_word,
  network,
  area,
  market_screening,
  derived_screening,
  integration,
  order,
  derived_dedupe,  // takes no lock; its kind only keeps two runs from overlapping
  export_rows,     // an export being written; takes no lock (it writes a snapshot of the table)
};
inline constexpr int kJobKinds = 10;

class JobControl {
 public:
  JobControl() = default;
  ~JobControl();
  JobControl(const JobControl&) = delete;
  JobControl& operator=(const JobControl&) = delete;

  // The four flags. Writing one wakes every sleeping run so it can look at it.
  std::atomic<bool> market_pause{false}, market_stop{false}, query_pause{false}, query_stop{false};
  void set_flag(std::atomic<bool>& flag, bool value);

  // The stop marker: empty until the remote notice raises it ("bwngepl"); never cleared.
  void raise_stop_marker();
  bool stop_marker_raised() const { return stop_marker_.load(); }
  std::string stop_marker() const { return stop_marker_.load() ? "bwngepl" : ""; }

  // How far the run of this kind has come (begun and ended by start_job; its sleeps show as waits).
  RunProgress& progress(JobKind kind) { return progress_[static_cast<int>(kind)]; }
  const RunProgress& progress(JobKind kind) const { return progress_[static_cast<int>(kind)]; }

  // The keywords each collector's last run got no answer for, and how to ask for them again.
  RetryRuns& retries() { return retries_; }

  // The job's lock, held by a run from the end of its set-up to its end.
  std::mutex& lock_of(JobKind kind) { return locks_[static_cast<int>(kind)]; }
  // True while a run of this kind holds its lock.
  bool running(JobKind kind);
  // True from the start of a run of this kind by start_job to its very end (closing message included).
  bool going(JobKind kind) const { return going_[static_cast<int>(kind)].load(); }

  // Sleeps `milliseconds`, waking early when `stop` (if given) is raised or the program exits. Returns
  // false when it woke for one of those.
  bool sleep(long milliseconds, const std::atomic<bool>* stop = nullptr);

  // The pause gate: while `pause` is raised the status label reads `paused_text` ("已经暂停获取" unless a run
  // says why it paused itself); when `stop` is raised it reads "已经停止操作" and the gate opens. The label
  // is written only when its text changes.
  void pause_gate(const std::atomic<bool>& pause, const std::atomic<bool>& stop, WindowModel& window,
                  const std::string& paused_text = "已经暂停获取");

  // Starts a run on a thread of its own; the window never waits for it.
  void start(std::function<void()> run);
  // Starts a run of `kind` unless one is going (from its start to its end): then the user is told so
  // and nothing starts (`before`, which clears a job's flags, runs only when it does). Returns whether
  // it started.
  bool start_job(JobKind kind, WindowModel& window, std::function<void()> run,
                 const std::function<void()>& before = {});
  // From a run started by start_job: a message shown once the run has ended (its lock released, its kind
  // free to start again), so that the seller may start the next run while reading it.
  void tell_at_end(std::string message);
  // Program exit: sleeps and gates return at once; waits up to `grace` for runs to end and tells whether
  // all did.
  bool shut_down(std::chrono::milliseconds grace);
  bool exiting() const { return exiting_.load(); }

 private:
  std::atomic<bool> stop_marker_{false};
  std::atomic<bool> exiting_{false};
  std::mutex locks_[kJobKinds];
  std::atomic<bool> going_[kJobKinds] = {};
  RunProgress progress_[kJobKinds];
  RetryRuns retries_;
  std::mutex wake_mutex_;
  std::condition_variable wake_;
  std::mutex threads_mutex_;
  struct Run {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::vector<Run> runs_;  // ended runs are joined at the next start
  std::atomic<int> active_runs_{0};
};

// The local date `days_back` days before now, written year-month-day without leading zeros (2018-1-4).
std::string day_text(int days_back);
std::string day_text(int days_back, std::chrono::system_clock::time_point now);

// Milliseconds of a delay choice: 0 "无延时", 1 "延时3秒", 2 "延时5秒"; none selected: 0.
long delay_milliseconds(int choice);

}  // namespace yanzhou
