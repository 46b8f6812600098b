#pragma once
// The keywords of one run that got no answer: the request failed, the reply broke off or was no reply
// at all, or the risk control still refused it after the seller's checks. The run's end tells how many
// and which, and leaves them to "重新获取失败的关键词".

#include <string>
#include <vector>

#include "jobs/job_control.h"
#include "jobs/window_model.h"

namespace yanzhou {

class UnansweredKeywords {
 public:
  // Counted once however often it failed.
  void add(const std::string& keyword);
  // The keyword a run ended at and those after it, never asked (the login gone, the risk control's
  // refusal): a retry asks for them all.
  void add_from(const std::vector<std::string>& keywords, std::size_t first);
  const std::vector<std::string>& keywords() const { return keywords_; }

  // Writes the run's end text to 提示标签, followed, when keywords went unanswered, by how many and which
  // (the same then in a message once the run has ended, unless its end was told in one already:
  // `told_in_message`), and
  // offers them to a retry run of `kind` started by `start`.
  void tell(WindowModel& window, JobControl& jobs, JobKind kind, const std::string& end_text,
            RetryRuns::Start start, bool told_in_message = false) const;

 private:
  std::vector<std::string> keywords_;
};

// "，2个关键词没有得到回复：连衣裙、半身裙" (the first 20 named, then "等").
std::string unanswered_text(const std::vector<std::string>& keywords);

}  // namespace yanzhou
