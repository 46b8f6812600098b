/*
 * Hands out one process-wide mutex, built on first use.
 */
#include "base/time_conversion.h"

namespace yanzhou {

std::mutex& time_conversion_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace yanzhou
