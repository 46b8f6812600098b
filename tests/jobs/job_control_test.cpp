/*
 * Tests JobControl's pause gates, stop-aware sleeps, per-kind job locks, refusal of a second start
 * of the same job, run progress figures and the stop marker, along with the day_text and
 * delay_milliseconds helpers. Runs go onto JobControl's own threads, so each test polls their
 * effects with eventually and ends them with shut_down. A MemoryWindow stands in for the window:
 * the gate writes its state to the status label, and a refused start leaves a message there, both
 * read back here.
 */
#include "jobs/job_control.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "jobs/controls/shell.h"
#include "jobs/memory_window.h"

namespace yanzhou {
namespace {

using namespace std::chrono_literals;

// Waits until `done` holds, up to two seconds.
template <class Condition>
bool eventually(Condition done) {
  // The deadline is fixed once and the condition is polled every 2 ms, so a run that never gets
  // there makes the assertion fail after two seconds instead of hanging the test.
  auto until = std::chrono::steady_clock::now() + 2s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(JobControl, PauseContinueAndStopAtTheGate) {
  JobControl jobs;
  MemoryWindow window;
  std::atomic<int> passed{0};
  // The pause flag is raised before the run starts, so the run meets the gate already paused, and
  // the status label shows that it has reached it.
  jobs.set_flag(jobs.query_pause, true);
  jobs.start([&] {
    jobs.pause_gate(jobs.query_pause, jobs.query_stop, window);
    passed = 1;
  });
  ASSERT_TRUE(eventually([&] { return window.text(controls::shell::kStatusLabel) == "已经暂停获取"; }));
  // After waiting 60 ms, the counter still at 0 shows that the gate holds the run and that the run
  // is not just slow to arrive.
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(passed.load(), 0);  // stays at the gate
  jobs.set_flag(jobs.query_pause, false);
  EXPECT_TRUE(eventually([&] { return passed.load() == 1; }));

  passed = 0;
  jobs.set_flag(jobs.query_pause, true);
  jobs.start([&] {
    jobs.pause_gate(jobs.query_pause, jobs.query_stop, window);
    // The value 2 means the gate let the run through because stop was raised, and 1 means it was
    // resumed, so the test can tell which flag freed it.
    passed = jobs.query_stop.load() ? 2 : 1;
  });
  ASSERT_TRUE(eventually([&] { return window.text(controls::shell::kStatusLabel) == "已经暂停获取"; }));
  jobs.set_flag(jobs.query_stop, true);
  EXPECT_TRUE(eventually([&] { return passed.load() == 2; }));
  EXPECT_EQ(window.text(controls::shell::kStatusLabel), "已经停止操作");
}

TEST(JobControl, SleepsWakeOnStopAndExit) {
  JobControl jobs;
  auto started = std::chrono::steady_clock::now();
  std::atomic<bool> finished_early{false};
  // The 60 s sleep is far longer than any wait here, so only the flag can end it early; sleep
  // returns false when it was cut short.
  jobs.start([&] { finished_early = !jobs.sleep(60000, &jobs.market_stop); });
  std::this_thread::sleep_for(20ms);
  jobs.set_flag(jobs.market_stop, true);
  ASSERT_TRUE(eventually([&] { return finished_early.load(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_TRUE(jobs.sleep(5));  // a short sleep runs its course

  // Program exit ends a run that sleeps, and a gate that pauses, at once.
  std::atomic<int> ended{0};
  MemoryWindow window;
  // market_stop is still raised from above, and while it stays set the sleep would return at once,
  // so clearing it first makes shut_down the only thing that can end both runs.
  jobs.set_flag(jobs.market_stop, false);
  jobs.set_flag(jobs.market_pause, true);
  jobs.start([&] {
    jobs.sleep(60000, &jobs.market_stop);
    ++ended;
  });
  jobs.start([&] {
    jobs.pause_gate(jobs.market_pause, jobs.market_stop, window);
    ++ended;
  });
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(jobs.shut_down(2s));
  EXPECT_EQ(ended.load(), 2);
}

TEST(JobControl, JobLocksAndTwoJobsAtOnce) {
  JobControl jobs;
  std::atomic<int> inside{0}, most{0};
  std::atomic<bool> release{false};
  for (JobKind kind : {JobKind::market, JobKind::area}) {
    jobs.start([&, kind] {
      // Each run holds the lock of its own kind, so most can reach 2 only if market and area have
      // separate locks and both runs are inside at once.
      std::lock_guard lock(jobs.lock_of(kind));
      most = std::max(most.load(), ++inside);
      while (!release.load()) std::this_thread::sleep_for(1ms);
      --inside;
    });
  }
  ASSERT_TRUE(eventually([&] { return most.load() == 2; }));  // different jobs run side by side
  EXPECT_TRUE(jobs.running(JobKind::market));
  EXPECT_FALSE(jobs.running(JobKind::order));
  release = true;
  EXPECT_TRUE(jobs.shut_down(2s));
}

TEST(JobControl, ASecondStartOfTheSameJobIsRefused) {
  JobControl jobs;
  MemoryWindow window;
  std::atomic<bool> release{false};
  std::atomic<int> runs{0};
  auto run = [&] {
    ++runs;
    while (!release.load()) std::this_thread::sleep_for(1ms);
  };
  EXPECT_TRUE(jobs.start_job(JobKind::market, window, run));
  // While the first market run spins, a second start of the same kind is refused and one message
  // tells the seller so.
  EXPECT_FALSE(jobs.start_job(JobKind::market, window, run));
  EXPECT_EQ(window.messages(), std::vector<std::string>{"该任务正在运行，请等它结束后再开始"});
  EXPECT_TRUE(jobs.start_job(JobKind::area, window, run));  // another job may run beside it
  release = true;
  // Once the run has ended, the job starts again.
  ASSERT_TRUE(eventually([&] { return jobs.start_job(JobKind::market, window, [] {}); }));
  EXPECT_TRUE(jobs.shut_down(2s));
  EXPECT_GE(runs.load(), 2);
}

// A run's progress: begun and ended by the job frame, its sleeps shown as a countdown, the time left by
// its pace.
TEST(JobControl, ProgressOfARun) {
  JobControl jobs;
  MemoryWindow window;
  std::atomic<int> step{0};
  ASSERT_FALSE(jobs.progress(JobKind::area).figures().started);
  jobs.start_job(JobKind::area, window, [&] {
    RunProgress& progress = jobs.progress(JobKind::area);
    progress.set_total(4);
    progress.step();
    step = 1;
    jobs.sleep(2000, &jobs.query_stop);  // woken by the flag below
    step = 2;
  });
  ASSERT_TRUE(eventually([&] { return step.load() == 1; }));
  // The time left becomes positive only after the sleep inside the run has begun its countdown.
  ASSERT_TRUE(eventually([&] { return jobs.progress(JobKind::area).figures().wait_seconds_left > 0; }));
  RunProgress::Figures figures = jobs.progress(JobKind::area).figures();
  EXPECT_TRUE(figures.going);
  EXPECT_EQ(figures.done, 1u);
  EXPECT_EQ(figures.total, 4u);
  EXPECT_LE(figures.wait_seconds_left, 2.0);
  jobs.set_flag(jobs.query_stop, true);
  // When the run ends, going clears and the countdown drops to 0, but started stays true.
  ASSERT_TRUE(eventually([&] { return !jobs.progress(JobKind::area).figures().going; }));
  figures = jobs.progress(JobKind::area).figures();
  EXPECT_EQ(figures.wait_seconds_left, 0);
  EXPECT_TRUE(figures.started);
  EXPECT_EQ(step.load(), 2);
  EXPECT_TRUE(jobs.shut_down(2s));

  // Time left: what is done took 10 s, so the 3 left take 30 s; unknown before anything is done.
  RunProgress::Figures pace;
  pace.done = 1, pace.total = 4, pace.seconds_going = 10;
  // seconds_left is seconds_going / done × (total − done); here 10 / 1 × 3 = 30. With done at 0 it
  // gives a negative value, meaning unknown.
  EXPECT_DOUBLE_EQ(RunProgress::seconds_left(pace), 30);
  pace.done = 0;
  EXPECT_LT(RunProgress::seconds_left(pace), 0);
}

TEST(JobControl, StopMarker) {
  JobControl jobs;
  EXPECT_EQ(jobs.stop_marker(), "");
  jobs.raise_stop_marker();
  EXPECT_TRUE(jobs.stop_marker_raised());
  EXPECT_EQ(jobs.stop_marker(), "bwngepl");
}

TEST(JobControl, DayText) {
  const char* saved = std::getenv("TZ");
  std::string saved_zone = saved ? saved : "";
  // A fixed zone makes mktime read these local times the same way on every machine; the zone the
  // test found is put back after the cases.
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  auto at = [](int year, int month, int day, int hour) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    // With tm_isdst set to -1, mktime decides whether daylight saving applies.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
  };
  struct Case {
    std::chrono::system_clock::time_point now;
    int days;
    std::string text;
  };
  const Case cases[] = {
      {at(2018, 3, 1, 10), 7, "2018-2-22"}, {at(2018, 3, 1, 10), 1, "2018-2-28"},
      {at(2018, 1, 1, 0), 1, "2017-12-31"}, {at(2016, 3, 1, 23), 1, "2016-2-29"},
      {at(2018, 1, 8, 12), 7, "2018-1-1"},  {at(2018, 1, 5, 12), 0, "2018-1-5"},
  };
  // The cases step back across a month end, a year end and the leap day 2016-2-29, and with 0 days
  // they give the same day; the expected text pads neither month nor day.
  for (const Case& c : cases) EXPECT_EQ(day_text(c.days, c.now), c.text);
  if (saved) {
    setenv("TZ", saved_zone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  // Delay choice 0 and any negative choice give no delay, 1 gives 3000 ms and 2 gives 5000 ms.
  EXPECT_EQ(delay_milliseconds(0), 0);
  EXPECT_EQ(delay_milliseconds(1), 3000);
  EXPECT_EQ(delay_milliseconds(2), 5000);
  EXPECT_EQ(delay_milliseconds(-1), 0);
}

}  // namespace
}  // namespace yanzhou
