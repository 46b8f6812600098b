#pragma once
// The services' risk control: a reply that asks for a slider check, or refuses an account that operates
// too often. The seller passes the check and the run asks for the same keyword again, at most this many
// times; then the keyword counts as unanswered.

namespace yanzhou {

inline constexpr int kRiskControlRetries = 3;

}  // namespace yanzhou
