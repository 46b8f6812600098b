#pragma once
// The binary stream between the program and its BIFF reader process, one workbook after another on one
// connection. Numbers are 32-bit in the machine's own byte order (both ends run on the same machine).
//
//   program -> reader:  LENGTH, then LENGTH bytes of a file path.
//   reader -> program:  'S', ROWS, COLUMNS, then for every non-empty cell ROW, COLUMN, LENGTH and LENGTH
//                       bytes of its text, then kEndOfSheet; or 'R' when the file is not a workbook the
//                       reader can read.
//
// The program's side reads a reply as it arrives and counts what the sheet holds as it grows, so that a
// small crafted file whose cells share one long string cannot take more than kMaxSheetBytes (the count of
// every format's sheets: SheetBuilder).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "offline/workbook_reader.h"

namespace yanzhou {

inline constexpr std::uint32_t kEndOfSheet = 0xFFFFFFFF;
inline constexpr std::size_t kMaxReaderPath = 1 << 16;

void append_u32(std::string& out, std::uint32_t value);

class SheetReplyParser {
 public:
  enum class State { reading, sheet, refused, malformed, too_large };

  // Takes the next bytes of a reply; the state says whether the reply is complete, and how it ended.
  // Bytes past the end of a reply make it malformed.
  State feed(std::string_view bytes);
  State state() const { return state_; }
  // The sheet of a reply that ended in State::sheet.
  Sheet take_sheet() { return sheet_.take(used_rows_); }

 private:
  std::size_t parse(std::string_view bytes);
  void store_cell(std::string_view text);
  void fail(State state) { state_ = state; }

  enum class Expect { kind, dimensions, cell_place, cell_text } expect_ = Expect::kind;
  State state_ = State::reading;
  std::string pending_;
  std::uint32_t columns_ = 0;
  std::uint32_t row_ = 0, column_ = 0, length_ = 0;
  std::size_t used_rows_ = 0;
  SheetBuilder sheet_;
};

}  // namespace yanzhou
