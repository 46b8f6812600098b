#include <cstddef>
#include <cstdint>
#include <string>

#include "offline/workbook_reader.h"

// Random bytes as a workbook file; inputs starting with the compound-file signature reach FreeXL.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (yanzhou::SheetResult sheet = yanzhou::read_first_sheet_from_bytes(bytes)) {
    for (std::size_t row = 1; row <= sheet->used_rows && row < 64; ++row) sheet->cell(row, 12);
  }
  return 0;
}
