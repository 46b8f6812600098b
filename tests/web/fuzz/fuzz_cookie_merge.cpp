#include <cstddef>
#include <cstdint>
#include <string>

#include "web/cookie_text.h"

// The input is two cookie texts separated by the first zero byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string stored = input.substr(0, split);
  std::string fresh = split == std::string::npos ? "" : input.substr(split + 1);

  std::string a = stored, b = fresh;
  yanzhou::merge_cookies(a, b);
  // No deletion survives a merge, and no blank either.
  if (a.ends_with("=deleted") || a.find("=deleted; ") != std::string::npos) __builtin_trap();
  if (b.find(' ') != std::string::npos) __builtin_trap();

  std::string c = stored, d = fresh;
  std::string merged = yanzhou::merge_request_cookies(c, d);
  if (!merged.empty() && merged.back() != ';') __builtin_trap();
  yanzhou::dedupe_items(input, "; ");
  yanzhou::host_of_url(input, true, false);
  return 0;
}
