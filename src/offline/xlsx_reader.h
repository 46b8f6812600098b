#pragma once
// The first worksheet of an Office Open XML workbook (.xlsx), streamed out of its zip: shared and inline
// strings, numbers as the cell holds them (offline/cell_value_text.h), booleans as TRUE and FALSE, every
// other value as its text; formulas give their cached value. The sheet grows within the limits of every
// workbook, the shared strings counted in the same budget; the XML parts are inflated no further than
// kMaxXlsxPartBytes (kMaxXlsxSmallPartBytes for the workbook, its relationships and its styles).

#include <string>
#include <string_view>

#include "offline/workbook_reader.h"

namespace yanzhou {

inline constexpr std::size_t kMaxXlsxPartBytes = 4 * kMaxSheetBytes;
inline constexpr std::size_t kMaxXlsxSmallPartBytes = 16u << 20;

SheetResult read_xlsx_file(const std::string& path);
// `bytes` are the zip archive's.
SheetResult read_xlsx_bytes(std::string_view bytes);

}  // namespace yanzhou
