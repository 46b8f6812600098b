#include <cstddef>
#include <cstdint>
#include <string>

#include "base/utf8.h"
#include "web/codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string utf8 = yanzhou::url_decode(text, true);
  std::string gbk = yanzhou::url_decode(text, false);
  if (!yanzhou::is_valid_utf8(utf8) || !yanzhou::is_valid_utf8(gbk)) __builtin_trap();
  // Encoding the decoded UTF-8 and decoding it again gives it back.
  if (yanzhou::url_decode(yanzhou::url_encode(utf8, false, true), true) != utf8 &&
      utf8.find('\0') == std::string::npos)
    __builtin_trap();
  return 0;
}
