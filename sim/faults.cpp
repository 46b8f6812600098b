/*
 * Turns JSON fault entries into Fault values and keeps them in a FaultPlan, whose list and random
 * generator are guarded by one mutex, so request threads can call take while faults are added or
 * cleared. take walks the faults in the order they were added and returns the first that hits, so
 * an earlier fault shadows a later one for the same path. Seeding the plan makes the random draws
 * of probability faults repeat from run to run.
 */
#include "sim/faults.h"

#include <stdexcept>
#include <utility>

namespace yanzhou::sim {
namespace {

// Maps each accepted "kind" text to its FaultKind; fault_from_json refuses any text not listed
// here.
constexpr std::pair<const char*, FaultKind> kKinds[] = {
    {"delay", FaultKind::delay},
    {"slow_body", FaultKind::slow_body},
    {"reset_before_headers", FaultKind::reset_before_headers},
    {"reset_after_headers", FaultKind::reset_after_headers},
    {"http_500", FaultKind::http_500},
    {"garbage", FaultKind::garbage},
    {"truncated", FaultKind::truncated},
    {"empty_200", FaultKind::empty_200},
    {"expired_login", FaultKind::expired_login},
    {"big_reply", FaultKind::big_reply},
    {"captcha", FaultKind::captcha},
    {"too_often", FaultKind::too_often},
};

}  // namespace

Fault fault_from_json(const nlohmann::json& entry) {
  if (!entry.is_object()) throw std::invalid_argument("a fault is an object");
  Fault fault;
  std::string kind = entry.value("kind", "");
  bool known = false;
  for (const auto& [name, value] : kKinds) {
    if (kind == name) fault.kind = value, known = true;
  }
  if (!known) throw std::invalid_argument("unknown fault kind \"" + kind + "\"");
  fault.endpoint = entry.value("endpoint", "*");
  fault.remaining = entry.value("count", 1);
  fault.skip = entry.value("skip", 0);
  fault.probability = entry.value("probability", 0.0);
  // A probability fault without an explicit count never runs out:
  // {"kind":"http_500","probability":0.3} gets remaining -1, while adding "count":2 stops it after
  // two hits.
  if (fault.probability > 0 && !entry.contains("count")) fault.remaining = -1;
  // For slow_body the delay falls between single bytes, so its default is 20 ms, against 1000 ms
  // for the other kinds.
  fault.delay_ms = entry.value("delay_ms", fault.kind == FaultKind::slow_body ? 20 : 1000);
  fault.megabytes = entry.value("megabytes", 1);
  if (fault.probability < 0 || fault.probability > 1)
    throw std::invalid_argument("probability must be within 0..1");
  if (fault.delay_ms < 0 || fault.megabytes < 0 || fault.megabytes > 1024)
    throw std::invalid_argument("delay_ms and megabytes must be within range");
  return fault;
}

void FaultPlan::set_seed(std::uint64_t seed) {
  std::lock_guard lock(mutex_);
  random_ = Generator(seed ^ 0xFA17ULL);
}

void FaultPlan::add(Fault fault) {
  std::lock_guard lock(mutex_);
  faults_.push_back(std::move(fault));
}

void FaultPlan::clear() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void FaultPlan::clear_kind(FaultKind kind) {
  std::lock_guard lock(mutex_);
  std::erase_if(faults_, [kind](const Fault& fault) { return fault.kind == kind; });
}

std::optional<Fault> FaultPlan::take(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (Fault& fault : faults_) {
    // Spent faults (remaining 0) and faults for another endpoint are passed over; "*" matches any
    // path.
    if (fault.remaining == 0 || (fault.endpoint != "*" && fault.endpoint != path)) continue;
    // skip is spent before any random draw, so with skip 2 the first two matching requests pass
    // even for a probability fault.
    if (fault.skip > 0) {
      --fault.skip;
      continue;
    }
    // A miss leaves remaining and skip untouched and lets a later fault in the list try the same
    // request.
    if (fault.probability > 0 && random_.unit() >= fault.probability) continue;
    // -1 stays -1, so an unlimited fault is never spent.
    if (fault.remaining > 0) --fault.remaining;
    // The copy returned carries the already lowered remaining count.
    return fault;
  }
  return std::nullopt;
}

}  // namespace yanzhou::sim
