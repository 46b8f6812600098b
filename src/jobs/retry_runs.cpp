/*
 * Keeps at most one retry offer per job kind (a keyword list with the function that starts a run
 * of it) in a vector searched by kind under mutex_. offer replaces or drops a kind's entry,
 * keywords copies the list out, and retry starts a run from a copy of the offer.
 */
#include "jobs/retry_runs.h"

#include <algorithm>

#include "jobs/job_control.h"

namespace yanzhou {

void RetryRuns::offer(JobKind kind, std::vector<std::string> keywords, Start start) {
  std::lock_guard lock(mutex_);
  auto it =
      std::find_if(offers_.begin(), offers_.end(), [&](const auto& offer) { return offer.first == kind; });
  // An empty list withdraws the kind's offer, so a run that missed nothing leaves no retry.
  if (keywords.empty()) {
    if (it != offers_.end()) offers_.erase(it);
    return;
  }
  Offer offer{std::move(keywords), std::move(start)};
  if (it != offers_.end()) {
    it->second = std::move(offer);
  } else {
    offers_.emplace_back(kind, std::move(offer));
  }
}

std::vector<std::string> RetryRuns::keywords(JobKind kind) const {
  std::lock_guard lock(mutex_);
  for (const auto& [of, offer] : offers_) {
    if (of == kind) return offer.keywords;
  }
  return {};
}

bool RetryRuns::retry(JobKind kind) {
  Offer offer;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(offers_.begin(), offers_.end(), [&](const auto& o) { return o.first == kind; });
    if (it == offers_.end()) return false;
    offer = it->second;  // kept until a run of this kind ends with its own list
  }
  // start runs after the lock is released, so it may call offer or keywords itself without
  // deadlocking on mutex_; it gets its own copy of the list.
  offer.start(std::move(offer.keywords));
  return true;
}

}  // namespace yanzhou
