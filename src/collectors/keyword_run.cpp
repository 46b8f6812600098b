/*
 * Drives a run's loop over its keywords. The progress total is the keyword count, and a keyword is
 * counted done only once its turn returns next or last. The loop leaves early on the stop marker,
 * the program's exit or a turn that ends the run.
 */
#include "collectors/keyword_run.h"

#include <utility>

namespace yanzhou {

KeywordRun::KeywordRun(WindowModel& window, JobControl& jobs, JobKind kind)
    : window_(window), jobs_(jobs), kind_(kind), lock_(jobs.lock_of(kind)) {}

void KeywordRun::over(std::span<const std::string> keywords,
                      const std::function<KeywordTurn(std::size_t)>& turn) {
  RunProgress& progress = jobs_.progress(kind_);
  progress.set_total(keywords.size());
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (jobs_.stop_marker_raised() || jobs_.exiting()) break;
    const KeywordTurn ended = turn(i);
    // An unfinished turn breaks before set_done, so with 5 keywords and the third unfinished, the
    // progress stays at 2 done.
    if (ended == KeywordTurn::unfinished) break;
    progress.set_done(i + 1);
    if (ended == KeywordTurn::last) break;
  }
}

void KeywordRun::tell_end(const std::string& end_text, RetryRuns::Start retry, bool told_in_message) {
  unanswered_.tell(window_, jobs_, kind_, end_text, std::move(retry), told_in_message);
}

}  // namespace yanzhou
