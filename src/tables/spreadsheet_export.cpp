/*
 * Chooses the export format from the file's extension and writes the snapshot in it. The CSV text
 * is built whole in memory by build_csv and then written, the workbook streams straight into the
 * temporary file through write_xlsx, and any other extension goes to the GB18030 tab text.
 * sheet_cell decides whether a cell's text becomes a workbook number, a percentage or text.
 */
#include "tables/spreadsheet_export.h"

#include <algorithm>
#include <filesystem>

#include "base/numbers.h"
#include "base/text.h"
#include "tables/export_cells.h"
#include "tables/xlsx_workbook.h"

namespace yanzhou {
namespace {

constexpr int kMaxWholeDigits = 11;  // Excel's General format shows up to 11 digits as they are
constexpr int kMaxDigits = 15;       // what a double holds exactly

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool needs_quotes(std::string_view field) {
  return field.find_first_of(",\"\r\n") != std::string_view::npos;
}

void append_csv_field(std::string& out, std::string_view field) {
  const bool guard = reads_as_formula(field);
  if (!needs_quotes(field)) {
    if (guard) out += kFormulaGuard;
    out += field;
    return;
  }
  // The guard goes inside the quotes, and each quote is doubled: a"b is written as "a""b".
  out += '"';
  if (guard) out += kFormulaGuard;
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

ExportFormat export_format_of(std::string_view path) {
  // Letter case is ignored, so "Report.XLSX" gives xlsx; a name without an extension gives the tab
  // text.
  const std::string extension = ascii_lowercase(std::filesystem::path(path).extension().string());
  if (extension == ".xlsx") return ExportFormat::xlsx;
  if (extension == ".csv") return ExportFormat::csv;
  return ExportFormat::tab_text;
}

SheetCell sheet_cell(std::string_view text) {
  SheetCell cell;
  std::string_view body = text;
  const bool percent = body.ends_with('%');
  if (percent) body.remove_suffix(1);
  std::size_t at = body.starts_with('-') ? 1 : 0;
  const std::size_t whole_start = at;
  while (at < body.size() && is_digit(body[at])) ++at;
  const std::size_t whole = at - whole_start;
  // At least one whole digit, with no leading zero unless it is the only one: "0.5" passes, while
  // "007", ".5" and "-" stay text. A "+" sign or an exponent also stays text, since it fails the
  // end check below.
  if (whole == 0 || (whole > 1 && body[whole_start] == '0')) return cell;
  std::size_t fraction = 0;
  if (at < body.size() && body[at] == '.') {
    const std::size_t fraction_start = ++at;
    while (at < body.size() && is_digit(body[at])) ++at;
    fraction = at - fraction_start;
    if (fraction == 0) return cell;
  }
  if (at != body.size()) return cell;
  // A whole number is counted alone, so "123456789012" (12 digits) stays text. With a fraction,
  // whole and fraction digits count together: "1234.5678901234" has 14 and becomes a number.
  const bool fits = fraction == 0 ? whole <= kMaxWholeDigits : whole + fraction <= kMaxDigits;
  if (!fits || (percent && fraction > kMaxPercentDecimals)) return cell;
  cell.kind = percent ? SheetCell::Kind::percent : SheetCell::Kind::number;
  // A percentage is stored as its hundredth: "12.5%" gives 0.125, with 1 decimal.
  cell.value = percent ? read_number(body) / 100 : read_number(body);
  cell.decimals = static_cast<int>(fraction);
  return cell;
}

namespace {

// The CSV text, telling `rows_done` as it goes.
std::string build_csv(const TableSnapshot& snapshot, const ExportProgress& rows_done) {
  std::string text = "\xEF\xBB\xBF";
  auto line = [&](auto field_of) {
    for (std::size_t c = 0; c < snapshot.titles.size(); ++c) {
      if (c > 0) text += ',';
      append_csv_field(text, field_of(c));
    }
    text += "\r\n";
  };
  line([&](std::size_t c) { return std::string_view(snapshot.titles[c]); });
  std::size_t done = 0;
  for (const PackedCells& row : snapshot.rows) {
    line([&](std::size_t c) { return row.get(c); });
    // Progress is told after every kExportRowsBetweenReports rows, and only when a listener was
    // given.
    if (++done % kExportRowsBetweenReports == 0 && rows_done) rows_done(done);
  }
  return text;
}

}  // namespace

std::string csv_text(const TableSnapshot& snapshot) {
  return build_csv(snapshot, {});
}

Result<void, ExportFailure> write_export(const std::string& path, const TableSnapshot& snapshot,
                                         const ExportProgress& rows_done) {
  switch (export_format_of(path)) {
    case ExportFormat::csv: {
      const std::string text = build_csv(snapshot, rows_done);
      // The whole text exists before the temporary file is created, so a failure to create it
      // wastes the work but leaves the target untouched.
      return replace_file(path, [&](int fd, const std::string&) { return write_all(fd, text); });
    }
    case ExportFormat::xlsx:
      return replace_file(path,
                          [&](int fd, const std::string&) { return write_xlsx(fd, snapshot, rows_done); });
    case ExportFormat::tab_text:
      break;
  }
  return write_export_file(path, export_text(snapshot));
}

}  // namespace yanzhou
