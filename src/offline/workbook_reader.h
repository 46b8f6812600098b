#pragma once
// Reads the first sheet of a report workbook: a real BIFF .xls (FreeXL), or one of the .xls files that are
// really an HTML table or tab-separated text (GB18030 or UTF-8), as web exports often are. They are told
// apart by their first bytes.

#include <optional>
#include <string>
#include <vector>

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

// The sheet, or nothing with `error` saying why.
std::optional<Sheet> read_first_sheet(const std::string& path, std::string& error);
std::optional<Sheet> read_first_sheet_from_bytes(const std::string& bytes, std::string& error);

// How a cell's number reads as text: whole numbers without fraction, others in the shortest form of up to
// 15 significant digits.
std::string number_text(double value);

}  // namespace yanzhou
