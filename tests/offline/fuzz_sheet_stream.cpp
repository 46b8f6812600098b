#include <cstddef>
#include <cstdint>
#include <string_view>

#include "offline/sheet_stream.h"

// Random bytes as a reader's reply (a reader that a crafted workbook took over can send anything), fed in
// pieces whose sizes the first byte chooses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t step = 1 + data[0] % 16;
  std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);
  yanzhou::SheetReplyParser parser;
  for (std::size_t at = 0; at < reply.size(); at += step) parser.feed(reply.substr(at, step));
  if (parser.state() == yanzhou::SheetReplyParser::State::sheet) {
    const yanzhou::Sheet sheet = parser.take_sheet();
    for (std::size_t row = 1; row <= sheet.used_rows && row < 64; ++row) sheet.cell(row, 12);
  }
  return 0;
}
