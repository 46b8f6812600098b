#pragma once
// How far a run has come: what it has done of how much, since when, and how long its current pause has
// left. The run's worker writes a few atomics (nothing it does waits on the window); the window reads
// them a few times a second.

#include <atomic>
#include <chrono>
#include <cstddef>

namespace yanzhou {

class RunProgress {
 public:
  using Clock = std::chrono::steady_clock;

  struct Figures {
    bool going = false;
    bool started = false;  // going now, or went since the program started
    std::size_t done = 0;
    std::size_t total = 0;         // 0 while unknown
    double seconds_going = 0;      // since the run began (to its end, once it ended)
    double seconds_since_end = 0;  // once it ended
    double wait_seconds_left = 0;  // of the pause it sleeps in, 0 when it is not pausing
  };

  // The run began (nothing done, nothing known of the total) and ended.
  void begin();
  void end();
  void set_total(std::size_t total) { total_.store(total); }
  void set_done(std::size_t done) { done_.store(done); }
  void step() { done_.fetch_add(1); }
  // The run sleeps until `until` (a pause between keywords), or no longer.
  void waiting_until(Clock::time_point until);
  void waiting_over() { wait_until_.store(0); }

  Figures figures() const;
  // Seconds left by the pace so far (elapsed ÷ done × what remains); negative while it cannot be told.
  static double seconds_left(const Figures& figures);

 private:
  static long long ticks(Clock::time_point at) { return at.time_since_epoch().count(); }

  std::atomic<bool> going_{false};
  std::atomic<std::size_t> done_{0}, total_{0};
  std::atomic<long long> began_{0}, ended_{0}, wait_until_{0};  // clock ticks; 0 for none
};

}  // namespace yanzhou
