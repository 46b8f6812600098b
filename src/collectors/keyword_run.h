#pragma once
// What every collector's run over its keywords shares: the job's lock for the run's life, the progress set
// to the keywords and counted as each is done, the stop marker and the program's exit ending it between
// two keywords, the keywords left without an answer, and at the end the run's end text with them (offered
// to "重新获取失败的关键词"). A collector gives only what it does with one keyword.

#include <functional>
#include <mutex>
#include <span>
#include <string>

#include "collectors/unanswered_keywords.h"
#include "jobs/job_control.h"
#include "jobs/window_model.h"

namespace yanzhou {

// How one keyword's turn ended.
enum class KeywordTurn {
  next,        // done; the run goes on with the next keyword
  last,        // done; the run ends here (the seller stopped it)
  unfinished,  // not done; the run ends here (the login went, the program is ending, a refusal ended it)
};

class KeywordRun {
 public:
  // Takes the lock of `kind` until the run is destroyed.
  KeywordRun(WindowModel& window, JobControl& jobs, JobKind kind);

  // Gives each keyword its turn, in order, until one ends the run or the stop marker or the program's exit
  // does (then the keywords left are not asked).
  void over(std::span<const std::string> keywords, const std::function<KeywordTurn(std::size_t)>& turn);

  UnansweredKeywords& unanswered() { return unanswered_; }

  // The end text in 提示标签 with the keywords left without an answer, which `retry` asks again.
  void tell_end(const std::string& end_text, RetryRuns::Start retry, bool told_in_message = false);

 private:
  WindowModel& window_;
  JobControl& jobs_;
  const JobKind kind_;
  std::lock_guard<std::mutex> lock_;
  UnansweredKeywords unanswered_;
};

}  // namespace yanzhou
