#pragma once
// Faults the simulator can inject, for one endpoint or all, for the next N requests or at random.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/deterministic.h"

namespace yanzhou::sim {

enum class FaultKind {
  delay,                 // answer after delay_ms
  slow_body,             // send the body one byte at a time, delay_ms apart
  reset_before_headers,  // break the connection before anything is sent
  reset_after_headers,   // break it right after the header block
  http_500,              // HTTP 500 with an HTML body
  garbage,               // 200 with bytes that are no reply at all
  truncated,             // announce the whole body, send half of it, close
  empty_200,             // 200 with an empty body
  expired_login,         // the service's answer for an expired login
  big_reply,             // the normal reply padded to megabytes
  captcha,               // the risk control's slider check instead of the reply
  too_often,             // the risk control's "operating too often" refusal
};

struct Fault {
  FaultKind kind = FaultKind::delay;
  std::string endpoint = "*";  // a path such as "/searchword/relatedWord.json", or "*" for all
  int skip = 0;                // matching requests let through before the first hit
  int remaining = 1;           // requests still to hit; -1 for no limit
  double probability = 0;      // when above 0: each matching request is hit with this chance
  int delay_ms = 1000;
  int megabytes = 1;
};

// Reads one fault from JSON ({"kind": "...", "endpoint": ..., "count": n | "probability": p, ...}).
// Throws std::invalid_argument with a message for a bad entry.
Fault fault_from_json(const nlohmann::json& entry);

class FaultPlan {
 public:
  void set_seed(std::uint64_t seed);
  void add(Fault fault);
  void clear();
  // Forgets the faults of one kind (a slider check passed).
  void clear_kind(FaultKind kind);
  // The fault that hits a request for `path`, if any; counts it.
  std::optional<Fault> take(const std::string& path);

 private:
  std::mutex mutex_;
  std::vector<Fault> faults_;
  Generator random_{0};
};

}  // namespace yanzhou::sim
