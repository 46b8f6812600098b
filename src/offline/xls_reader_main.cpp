// yanzhou-xls-reader: reads the first sheet of a BIFF .xls file with FreeXL and writes its cells to standard
// output. It runs in a process of its own because a corrupt workbook can crash FreeXL: the program then
// reports the file as unreadable instead of ending.
//
// Output: "sheet ROWS COLUMNS\n", then for every non-empty cell "ROW COLUMN LENGTH\n" and LENGTH bytes.
// Exit status 0 on success, 1 when FreeXL refuses the file (a message on standard error).

#include <freexl.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "offline/workbook_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: yanzhou-xls-reader FILE.xls\n");
    return 2;
  }
  const void* handle = nullptr;
  if (freexl_open(argv[1], &handle) != FREEXL_OK) {
    std::fprintf(stderr, "not a readable workbook\n");
    return 1;
  }
  unsigned int rows = 0;
  unsigned short columns = 0;
  if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
      freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
    freexl_close(handle);
    std::fprintf(stderr, "no readable sheet\n");
    return 1;
  }
  std::printf("sheet %u %u\n", rows, static_cast<unsigned>(columns));
  for (unsigned int r = 0; r < rows; ++r) {
    for (unsigned short c = 0; c < columns; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK) continue;
      std::string text;
      switch (value.type) {
        case FREEXL_CELL_INT:
          text = std::to_string(value.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          text = yanzhou::number_text(value.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (value.value.text_value) text = value.value.text_value;
          break;
        default:
          break;  // empty, or a formula without a stored value
      }
      if (text.empty()) continue;
      std::printf("%u %u %zu\n", r, static_cast<unsigned>(c), text.size());
      std::fwrite(text.data(), 1, text.size(), stdout);
    }
  }
  freexl_close(handle);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
