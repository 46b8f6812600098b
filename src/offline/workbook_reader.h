#pragma once
// Reads the first sheet of a report workbook, its format told by its first bytes whatever its name says
// (offline/format_sniffer.h): a real BIFF .xls (FreeXL), an .xlsx (offline/xlsx_reader.h), an XML
// Spreadsheet 2003, or an HTML table or tab-separated text in GB18030, UTF-8 or UTF-16, as web exports
// named .xls often are. A file of none of these formats is not a workbook.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace yanzhou {

// What one workbook may bring into the program at most, whatever its format: its cells' texts with their
// bookkeeping, its rows and its columns (BIFF8's own limits). A workbook past any is reported as unreadable.
constexpr std::size_t kMaxSheetBytes = 128u << 20;
constexpr std::size_t kMaxSheetRows = 1u << 20;
constexpr std::size_t kMaxSheetColumns = 256;

struct Sheet {
  std::vector<std::vector<std::string>> rows;  // cell texts, row by row from row 1
  std::size_t used_rows = 0;                   // rows of the used range

  // The text of a cell by 1-based row and 0-based column (A = 0); empty outside the sheet.
  const std::string& cell(std::size_t row, std::size_t column) const;
};

// A sheet grown cell by cell with its cost counted as it grows, the same way for every format: a cell
// written costs its text and a string, every row or column slot it adds a vector or a string. Past
// kMaxSheetBytes, kMaxSheetRows or kMaxSheetColumns it takes nothing more: the workbook is too large.
// Header-only: the BIFF reader's stream parser uses it in programs that link no more than it.
class SheetBuilder {
 public:
  // Writes the cell at 0-based `row` and `column`; false once too large.
  bool set(std::size_t row, std::size_t column, std::string_view text) {
    if (too_large_ || row >= kMaxSheetRows || column >= kMaxSheetColumns) return fail();
    std::size_t cost = text.size() + sizeof(std::string);
    if (sheet_.rows.size() <= row) cost += (row + 1 - sheet_.rows.size()) * sizeof(std::vector<std::string>);
    const std::size_t present = row < sheet_.rows.size() ? sheet_.rows[row].size() : 0;
    if (present <= column) cost += (column + 1 - present) * sizeof(std::string);
    if (!charge(cost)) return false;
    if (sheet_.rows.size() <= row) sheet_.rows.resize(row + 1);
    std::vector<std::string>& cells = sheet_.rows[row];
    if (cells.size() <= column) cells.resize(column + 1);
    cells[column] = text;
    return true;
  }
  // A new last row; a cell, or `count` blank cells (what a span adds), behind the last row's cells.
  bool add_row() {
    if (too_large_ || sheet_.rows.size() >= kMaxSheetRows || !charge(sizeof(std::vector<std::string>)))
      return fail();
    sheet_.rows.emplace_back();
    return true;
  }
  bool add_cell(std::string_view text) {
    return !sheet_.rows.empty() && set(sheet_.rows.size() - 1, sheet_.rows.back().size(), text);
  }
  bool add_blank_cells(std::size_t count) {
    if (too_large_ || sheet_.rows.empty()) return fail();
    std::vector<std::string>& cells = sheet_.rows.back();
    if (count > kMaxSheetColumns - cells.size() || !charge(count * sizeof(std::string))) return fail();
    cells.resize(cells.size() + count);
    return true;
  }
  // Counts `cost` bytes that the reading holds beside the sheet (a table of shared strings) against the
  // same budget; false once too large.
  bool hold(std::size_t cost) { return !too_large_ && charge(cost); }
  // What a text may still cost before the workbook is too large: a reader checks a text it gathers in
  // pieces against it before the text is stored.
  std::size_t room() const { return too_large_ ? 0 : kMaxSheetBytes - held_; }
  bool too_large() const { return too_large_; }
  std::size_t rows() const { return sheet_.rows.size(); }
  // The sheet built, its used range `used_rows` rows; the builder is left empty.
  Sheet take(std::size_t used_rows) {
    Sheet sheet = std::move(sheet_);
    sheet.used_rows = used_rows;
    sheet_ = {};
    held_ = 0;
    return sheet;
  }

 private:
  bool charge(std::size_t cost) {
    if (cost > kMaxSheetBytes - held_) return fail();
    held_ += cost;
    return true;
  }
  bool fail() {
    // What was built is let go at once: a refused workbook holds no memory while the run goes on.
    if (!too_large_) sheet_ = {};
    too_large_ = true;
    return false;
  }

  Sheet sheet_;
  std::size_t held_ = 0;
  bool too_large_ = false;
};

enum class SheetFailure {
  cannot_read,        // the file cannot be read
  too_large,          // past kMaxSheetBytes, kMaxSheetRows or kMaxSheetColumns, or out of memory (an
                      // .xlsx: its directory or a part inflated past their caps)
  no_reader,          // the BIFF reader could not be started
  not_a_workbook,     // the BIFF reader refused the file, or its content is no workbook format at all
  corrupt,            // the BIFF reader died on it, or an .xlsx's zip or XML is broken
  unsafe_path,        // an .xlsx holds a member whose name climbs out of the archive ("..", "/…")
  reader_output,      // the BIFF reader's output made no sense
  no_temporary_file,  // bytes of a BIFF workbook could not be handed to the reader
  reading_error,      // the reading failed in the program itself
  timed_out,          // the BIFF reader did not answer within the workbook's deadline
  stopped,            // the run was stopped while the BIFF reader read it
};
using SheetResult = Result<Sheet, SheetFailure>;

class BiffReaderProcess;
// The first sheet of a workbook file, or why it cannot be read. A BIFF workbook is read by `reader` when
// given (kept for the next file), else by a reader process started for this one file.
SheetResult read_first_sheet(const std::string& path, BiffReaderProcess* reader = nullptr);
SheetResult read_first_sheet_from_bytes(const std::string& bytes);
// The seller's text for a workbook that cannot be read.
std::string sheet_failure_text(const Fault<SheetFailure>& fault);

// How a cell's number reads as text: whole numbers without fraction, others in the shortest form of up to
// 15 significant digits.
std::string number_text(double value);

// Where the BIFF reader lives: `configured` (YANZHOU_XLS_READER) when set, else beside the running program
// (a build), else where an installation puts it (PREFIX/libexec/yanzhou beside PREFIX/bin). Only a
// program that runs inside the build tree it was built in falls back to that tree's reader: an installed
// program never runs a file from a place it was merely built in.
std::string xls_reader_path(const char* configured, const std::string& program_folder);
// The folder of the running program, or "" when it cannot be told.
std::string running_program_folder();

}  // namespace yanzhou
