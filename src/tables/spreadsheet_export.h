#pragma once
// The export formats a seller can choose by the file's extension: the tab-separated GB18030 text (".xls",
// the default, and any other extension), a real workbook (".xlsx": numbers as numbers, percentages as
// numbers shown with a percent sign, long digit strings and words as text, the title row frozen, column
// widths from the table) and UTF-8 comma-separated text with a byte-order mark (".csv"). The two texts
// guard formulas with an apostrophe; the workbook needs no guard, its texts are typed strings.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "tables/table_export.h"
#include "tables/table_snapshot.h"

namespace yanzhou {

enum class ExportFormat { tab_text, xlsx, csv };
ExportFormat export_format_of(std::string_view path);

// How a cell's text goes into a workbook. A number: an optional minus, digits without a leading zero
// (but "0"), an optional fraction; a whole number of at most 11 digits, a fraction of at most 15 digits
// in all (longer ones, order and item numbers among them, stay text so nothing turns into 1.2E+17). A
// percentage: such a number followed by "%", kept as the hundredth with as many decimals shown.
inline constexpr int kMaxPercentDecimals = 10;
struct SheetCell {
  enum class Kind { text, number, percent } kind = Kind::text;
  double value = 0;
  int decimals = 0;  // of a percentage as written
};
SheetCell sheet_cell(std::string_view text);

// The comma-separated text: a UTF-8 byte-order mark, then the titles and every row, CR LF after each
// line; a field holding a comma, quote, CR or LF is quoted, its quotes doubled; a field a spreadsheet
// could take for a formula starts with an apostrophe (inside the quotes).
std::string csv_text(const TableSnapshot& snapshot);

// Writes the snapshot to `path` in the format its extension names, through a temporary file that then
// replaces the target (a failed export leaves an existing file whole). `rows_done`, if given, hears how
// many rows are written now and then.
using ExportProgress = std::function<void(std::size_t rows_done)>;
inline constexpr std::size_t kExportRowsBetweenReports = 8192;
Result<void, ExportFailure> write_export(const std::string& path, const TableSnapshot& snapshot,
                                         const ExportProgress& rows_done = {});

}  // namespace yanzhou
