/*
 * Each field is a separate atomic, so figures() may combine values from before and after a
 * concurrent write; times are stored as steady-clock ticks, with 0 meaning none.
 */
#include "jobs/run_progress.h"

namespace yanzhou {

void RunProgress::begin() {
  done_.store(0);
  total_.store(0);
  wait_until_.store(0);
  // Resetting ended_ to 0 makes figures() time the run up to now again and drop seconds_since_end.
  ended_.store(0);
  began_.store(ticks(Clock::now()));
  going_.store(true);
}

void RunProgress::end() {
  wait_until_.store(0);
  ended_.store(ticks(Clock::now()));
  going_.store(false);
}

void RunProgress::waiting_until(Clock::time_point until) {
  wait_until_.store(ticks(until));
}

RunProgress::Figures RunProgress::figures() const {
  using Seconds = std::chrono::duration<double>;
  const long long now = ticks(Clock::now());
  auto seconds = [](long long from, long long to) {
    return std::chrono::duration_cast<Seconds>(Clock::duration(to - from)).count();
  };
  Figures figures;
  figures.going = going_.load();
  const long long began = began_.load(), ended = ended_.load(), wait_until = wait_until_.load();
  figures.started = began != 0;
  figures.done = done_.load();
  figures.total = total_.load();
  // A run still going, or one begun with no end stored, is timed up to now; an ended one up to its
  // end.
  if (began != 0) figures.seconds_going = seconds(began, figures.going || ended == 0 ? now : ended);
  if (!figures.going && ended != 0) figures.seconds_since_end = seconds(ended, now);
  if (figures.going && wait_until > now) figures.wait_seconds_left = seconds(now, wait_until);
  return figures;
}

double RunProgress::seconds_left(const Figures& figures) {
  // Example: 30 seconds going with 10 done of 40 gives 30 ÷ 10 × 30 = 90 seconds; done 0, or a
  // total still 0 below done, gives -1.
  if (figures.done == 0 || figures.total < figures.done) return -1;
  return figures.seconds_going / static_cast<double>(figures.done) *
         static_cast<double>(figures.total - figures.done);
}

}  // namespace yanzhou
