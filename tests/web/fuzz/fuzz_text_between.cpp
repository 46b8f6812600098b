#include <cstddef>
#include <cstdint>
#include <string>

#include "web/codecs.h"

// First byte: start position; then text, left and right marker separated by zero bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  long start = static_cast<int8_t>(data[0]);
  std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t first = input.find('\0');
  std::size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
  std::string text = input.substr(0, first);
  std::string left = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
  std::string right = second == std::string::npos ? "" : input.substr(second + 1);
  std::string between = yanzhou::text_between(text, left, right, start, data[0] & 1);
  if (between.size() > text.size()) __builtin_trap();
  yanzhou::count_occurrences(text, left, data[0] & 2);
  return 0;
}
