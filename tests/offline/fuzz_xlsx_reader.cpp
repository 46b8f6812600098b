#include <cstddef>
#include <cstdint>
#include <string_view>

#include "offline/xlsx_reader.h"

// Random bytes as an .xlsx archive: the zip's directory and members, then the XML parts behind them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (yanzhou::SheetResult sheet = yanzhou::read_xlsx_bytes(bytes)) {
    for (std::size_t row = 1; row <= sheet->used_rows && row < 64; ++row) sheet->cell(row, 12);
  }
  return 0;
}
