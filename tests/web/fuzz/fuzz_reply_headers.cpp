#include <cstddef>
#include <cstdint>
#include <string>

#include "base/html_charset.h"
#include "web/fetch_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string block(reinterpret_cast<const char*>(data), size);
  yanzhou::ReplyHeaderFields fields = yanzhou::parse_reply_headers(block);
  if (fields.block.size() != block.size()) __builtin_trap();
  yanzhou::decode_by_meta_charset(block);
  return 0;
}
