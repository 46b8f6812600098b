#pragma once
// A table as an Office Open XML workbook: one worksheet streamed row by row into a zip archive, so memory
// stays a few buffers whatever the table's size. Numbers keep the digits they were written with (a
// percentage's hundredth by moving the decimal point, not by a division); texts are inline strings, never
// formulas; the title row is bold and frozen; widths come from the table's columns.

#include "base/result.h"
#include "tables/spreadsheet_export.h"

namespace yanzhou {

inline constexpr std::size_t kXlsxMaxRows = 1048576;  // the title row included
inline constexpr std::size_t kXlsxMaxColumns = 16384;
inline constexpr std::size_t kXlsxMaxCellCharacters = 32767;

// Writes the workbook into the open file `fd`; a fault says why it could not.
Result<void, ExportFailure> write_xlsx(int fd, const TableSnapshot& snapshot,
                                       const ExportProgress& rows_done);

// The worksheet value of a number cell's text: the text itself, or for a percentage the hundredth written
// out ("5.23%" -> "0.0523", "150%" -> "1.5").
std::string sheet_value_text(std::string_view text, const SheetCell& cell);

}  // namespace yanzhou
