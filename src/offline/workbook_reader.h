#pragma once
// Reads the first sheet of a report workbook: a real BIFF .xls (FreeXL), or one of the .xls files that are
// really an HTML table or tab-separated text (GB18030 or UTF-8), as web exports often are. They are told
// apart by their first bytes.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace yanzhou {

// What one workbook may bring into the program at most: its cells' texts with their bookkeeping, and its
// rows. A workbook past either is reported as unreadable.
constexpr std::size_t kMaxSheetBytes = 128u << 20;
constexpr std::size_t kMaxSheetRows = 1u << 20;

struct Sheet {
  std::vector<std::vector<std::string>> rows;  // cell texts, row by row from row 1
  std::size_t used_rows = 0;                   // rows of the used range

  // The text of a cell by 1-based row and 0-based column (A = 0); empty outside the sheet.
  const std::string& cell(std::size_t row, std::size_t column) const;
};

enum class SheetFailure {
  cannot_read,        // the file cannot be read
  too_large,          // past kMaxSheetBytes
  no_reader,          // the BIFF reader could not be started
  not_a_workbook,     // the BIFF reader refused the file
  corrupt,            // the BIFF reader died on it
  reader_output,      // the BIFF reader's output made no sense
  no_temporary_file,  // bytes of a BIFF workbook could not be handed to the reader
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
// (a build), else where an installation puts it (PREFIX/libexec/yanzhou beside PREFIX/bin), else in the
// build tree this program came from.
std::string xls_reader_path(const char* configured, const std::string& program_folder);
// The folder of the running program, or "" when it cannot be told.
std::string running_program_folder();

}  // namespace yanzhou
