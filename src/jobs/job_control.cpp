/*
 * Runs each job on its own thread and lets it be paused, stopped or cut short: every flag change
 * and program exit notifies one condition variable under wake_mutex_, which sleep, pause_gate and
 * shut_down wait on. start keeps each thread with a shared ended flag so finished threads are
 * joined later. start_job adds the per-kind going flag, progress record and closing message around
 * the run.
 */
#include "jobs/job_control.h"

#include <ctime>
#include <mutex>
#include <utility>

#include "base/time_conversion.h"
#include "jobs/controls/shell.h"
#include "jobs/window_model.h"

namespace yanzhou {

// A zero grace only wakes the runs: ended threads are joined and any still running is detached.
JobControl::~JobControl() {
  shut_down(std::chrono::milliseconds(0));
}

// The notify is made under wake_mutex_ after the store, so a sleeper that has just checked its
// predicate cannot miss the change.
void JobControl::set_flag(std::atomic<bool>& flag, bool value) {
  flag.store(value);
  std::lock_guard lock(wake_mutex_);
  wake_.notify_all();
}

void JobControl::raise_stop_marker() {
  stop_marker_.store(true);
}

// A failed try_lock means some run holds the lock; a successful one is undone at once.
bool JobControl::running(JobKind kind) {
  std::mutex& lock = lock_of(kind);
  if (!lock.try_lock()) return true;
  lock.unlock();
  return false;
}

namespace {
// The progress of the run on this thread, where its sleeps show.
thread_local RunProgress* current_progress = nullptr;
// What the run on this thread leaves for the seller to read once it has ended.
thread_local std::string closing_message;
}  // namespace

bool JobControl::sleep(long milliseconds, const std::atomic<bool>* stop) {
  auto woken = [&] { return exiting_.load() || (stop && stop->load()); };
  const auto length = std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  if (current_progress) current_progress->waiting_until(RunProgress::Clock::now() + length);
  std::unique_lock lock(wake_mutex_);
  // wait_for with a predicate returns the predicate's value, so slept is true only when the whole
  // length passed; a clamped 0 returns at once with true unless a wake condition already holds.
  const bool slept = !wake_.wait_for(lock, length, woken);
  if (current_progress) current_progress->waiting_over();
  return slept;
}

void JobControl::pause_gate(const std::atomic<bool>& pause, const std::atomic<bool>& stop,
                            WindowModel& window, const std::string& paused_text) {
  std::string shown;
  auto show = [&](const std::string& text) {
    if (shown != text) window.set_text(controls::shell::kStatusLabel, text);
    shown = text;
  };
  // Stop is looked at only while paused, and opens the gate after one last label write; lowering
  // pause or exiting opens it too.
  while (pause.load() && !exiting_.load()) {
    show(paused_text);
    if (stop.load()) {
      show("已经停止操作");
      return;
    }
    // A short wait between looks; a change of any flag wakes it at once.
    std::unique_lock lock(wake_mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(50));
  }
}

void JobControl::start(std::function<void()> run) {
  std::lock_guard lock(threads_mutex_);
  if (exiting_.load()) return;
  // Ended threads are joined and dropped here, under threads_mutex_, so runs_ holds only runs that
  // may still be going.
  std::erase_if(runs_, [](Run& earlier) {
    if (!earlier.ended->load()) return false;
    earlier.thread.join();
    return true;
  });
  // Counted before the thread exists, so shut_down cannot read zero before the run begins; the
  // thread lowers it under wake_mutex_ and notifies, which ends shut_down's wait.
  ++active_runs_;
  auto ended = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, ended, run = std::move(run)] {
    run();
    ended->store(true);
    std::lock_guard wake_lock(wake_mutex_);
    --active_runs_;
    wake_.notify_all();
  });
  runs_.push_back({std::move(thread), std::move(ended)});
}

bool JobControl::start_job(JobKind kind, WindowModel& window, std::function<void()> run,
                           const std::function<void()>& before) {
  std::atomic<bool>& going = going_[static_cast<int>(kind)];
  // exchange sets the flag and reports whether it was already set, so of two racing starts only
  // one runs.
  if (going.exchange(true)) {
    window.show_message("该任务正在运行，请等它结束后再开始");
    return false;
  }
  if (before) before();
  RunProgress& progress = progress_[static_cast<int>(kind)];
  progress.begin();
  start([this, &going, &progress, &window, run = std::move(run)] {
    // current_progress and closing_message are thread_local, so each run's sleeps and closing text
    // belong to its own thread.
    current_progress = &progress;
    closing_message.clear();
    run();
    current_progress = nullptr;
    progress.end();
    going.store(false);
    // Taken out so the thread-local string is empty again; nothing is shown once the program is
    // exiting.
    std::string closing = std::exchange(closing_message, {});
    if (!closing.empty() && !exiting()) window.show_message(closing);
  });
  return true;
}

void JobControl::tell_at_end(std::string message) {
  closing_message = std::move(message);
}

bool JobControl::shut_down(std::chrono::milliseconds grace) {
  exiting_.store(true);
  {
    std::lock_guard lock(wake_mutex_);
    wake_.notify_all();
  }
  {
    std::unique_lock lock(wake_mutex_);
    // The predicate's answer is not kept, so active_runs_ is read again below.
    wake_.wait_for(lock, grace, [&] { return active_runs_.load() == 0; });
  }
  bool all_ended = active_runs_.load() == 0;
  std::lock_guard lock(threads_mutex_);
  for (Run& run : runs_) {
    if (run.ended->load()) {
      run.thread.join();
    } else {
      run.thread.detach();  // the process is about to end; a run still in a request is left to it
    }
  }
  runs_.clear();
  return all_ended;
}

std::string day_text(int days_back) {
  return day_text(days_back, std::chrono::system_clock::now());
}

std::string day_text(int days_back, std::chrono::system_clock::time_point now) {
  std::lock_guard zone(time_conversion_lock());  // one conversion at a time (base/time_conversion.h)
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Counting back on the calendar date, at noon, so daylight-saving changes cannot move the day.
  local.tm_mday -= days_back;
  local.tm_hour = 12;
  local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  std::mktime(&local);
  return std::to_string(local.tm_year + 1900) + "-" + std::to_string(local.tm_mon + 1) + "-" +
         std::to_string(local.tm_mday);
}

// Any other choice, -1 for no selection included, gives no delay.
long delay_milliseconds(int choice) {
  switch (choice) {
    case 1:
      return 3000;
    case 2:
      return 5000;
    default:
      return 0;
  }
}

}  // namespace yanzhou
