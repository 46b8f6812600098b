/*
 * Collects the keywords of one run that got no answer, without repeats and in the order they first
 * failed, and at the run's end turns them into the status text, an end-of-run message and an offer
 * to a retry run.
 */
#include "collectors/unanswered_keywords.h"

#include <algorithm>

#include "jobs/controls/shell.h"

namespace yanzhou {
namespace {

constexpr std::size_t kNamed = 20;

}  // namespace

void UnansweredKeywords::add(const std::string& keyword) {
  // The linear search keeps the list free of repeats, so a keyword that fails twice stays at the
  // place where it first failed.
  if (std::find(keywords_.begin(), keywords_.end(), keyword) == keywords_.end()) keywords_.push_back(keyword);
}

void UnansweredKeywords::add_from(const std::vector<std::string>& keywords, std::size_t first) {
  for (std::size_t i = first; i < keywords.size(); ++i) add(keywords[i]);
}

std::string unanswered_text(const std::vector<std::string>& keywords) {
  if (keywords.empty()) return {};
  // The text starts with a full-width comma because tell() writes it directly after the run's end
  // text.
  std::string text = "，" + std::to_string(keywords.size()) + "个关键词没有得到回复：";
  for (std::size_t i = 0; i < keywords.size() && i < kNamed; ++i) {
    if (i > 0) text += "、";
    text += keywords[i].empty() ? "（空行）" : keywords[i];
  }
  if (keywords.size() > kNamed) text += "等";
  return text;
}

void UnansweredKeywords::tell(WindowModel& window, JobControl& jobs, JobKind kind,
                              const std::string& end_text, RetryRuns::Start start,
                              bool told_in_message) const {
  jobs.retries().offer(kind, keywords_, std::move(start));
  const std::string told = unanswered_text(keywords_);
  window.set_text(controls::shell::kStatusLabel, end_text + told);
  if (!told.empty() && !told_in_message)
    jobs.tell_at_end(end_text + told + "。可在表格菜单中点“重新获取失败的关键词”再试");
}

}  // namespace yanzhou
