#pragma once
// The keywords a collector's last run got no answer for, with how to ask for just those again under the
// same choices (period, device, pause): the table menu's "重新获取失败的关键词" starts that run.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace yanzhou {

enum class JobKind;

class RetryRuns {
 public:
  using Start = std::function<void(std::vector<std::string> keywords)>;

  // What the run of `kind` that just ended leaves to ask again (nothing when `keywords` is empty).
  void offer(JobKind kind, std::vector<std::string> keywords, Start start);
  std::vector<std::string> keywords(JobKind kind) const;
  // Starts a run of the keywords left by the last run of `kind`; false when there are none.
  bool retry(JobKind kind);

 private:
  struct Offer {
    std::vector<std::string> keywords;
    Start start;
  };
  mutable std::mutex mutex_;
  std::vector<std::pair<JobKind, Offer>> offers_;
};

}  // namespace yanzhou
