#pragma once
// The process-wide session texts of the two logins. Several workers read and rewrite them at once, so
// every read and rewrite is one locked step.

#include <mutex>
#include <string>

namespace yanzhou {

class SessionText {
 public:
  std::string get() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  void set(std::string text) {
    std::lock_guard lock(mutex_);
    text_ = std::move(text);
  }
  // Rewrites the text from its current value in one locked step, so that two workers folding their
  // replies' cookies in at once both keep theirs.
  template <class Change>
  void update(Change change) {
    std::lock_guard lock(mutex_);
    change(text_);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

struct SessionTexts {
  SessionText advisor_cookie;
  SessionText advisor_token;
  SessionText ad_cookie;
  SessionText ad_token;
  // The accounts the confirmations found: the Business Advisor's loginUserId and the ad platform's nick.
  // Not secret; the keyword history keeps its records under them.
  SessionText advisor_account;
  SessionText ad_account;
};

}  // namespace yanzhou
