#pragma once
// Waiting in tests for what another thread does.

#include <chrono>
#include <thread>

namespace yanzhou::testing {

// Waits until the condition holds (up to `seconds`).
template <class Condition>
bool eventually(Condition condition, int seconds = 10) {
  for (int i = 0; i < seconds * 100; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

}  // namespace yanzhou::testing
