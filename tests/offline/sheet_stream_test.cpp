// The reader's stream as the program reads it: a reply cut anywhere between reads gives the same sheet,
// and crafted replies end as malformed or too large instead of costing memory.

#include "offline/sheet_stream.h"

#include <gtest/gtest.h>

namespace yanzhou {
namespace {

// Builds one cell record: row, column and text length as three append_u32 values, then the text
// bytes themselves.
std::string cell(std::uint32_t row, std::uint32_t column, const std::string& text) {
  std::string out;
  append_u32(out, row);
  append_u32(out, column);
  append_u32(out, static_cast<std::uint32_t>(text.size()));
  return out + text;
}

// Builds a whole reply: the kind byte "S", the declared row and column counts, the cell records,
// then kEndOfSheet to close it.
std::string sheet_reply(std::uint32_t rows, std::uint32_t columns, const std::string& cells) {
  std::string out = "S";
  append_u32(out, rows);
  append_u32(out, columns);
  out += cells;
  append_u32(out, kEndOfSheet);
  return out;
}

// Cells are written with 0-based rows but read back one row higher: cell(5, 12) is read as
// sheet.cell(6, 12). Columns keep their index.
TEST(SheetStream, AReplyCutAnywhereGivesTheSameSheet) {
  const std::string reply = sheet_reply(
      7, 13, cell(0, 0, "标题") + cell(5, 0, "连衣裙") + cell(5, 12, "\n 2.5%\t") + cell(6, 3, ""));
  for (std::size_t step : {std::size_t{1}, std::size_t{3}, std::size_t{5}, std::size_t{64}}) {
    SCOPED_TRACE(step);
    SheetReplyParser parser;
    // substr clips the last piece, so a 64-byte step over a shorter reply feeds it in one go.
    for (std::size_t at = 0; at < reply.size(); at += step)
      parser.feed(std::string_view(reply).substr(at, step));
    ASSERT_EQ(parser.state(), SheetReplyParser::State::sheet);
    const Sheet sheet = parser.take_sheet();
    EXPECT_EQ(sheet.used_rows, 7u);
    EXPECT_EQ(sheet.cell(1, 0), "标题");
    EXPECT_EQ(sheet.cell(6, 0), "连衣裙");
    EXPECT_EQ(sheet.cell(6, 12), "\n 2.5%\t");
    EXPECT_EQ(sheet.cell(7, 3), "");
  }
}

TEST(SheetStream, CraftedRepliesEndWithoutCostingMemory) {
  using State = SheetReplyParser::State;
  // A cell header for row 0, column 0 whose length is one byte over kMaxSheetBytes; the case puts
  // "S" and an 8-byte rows/columns header before it.
  std::string huge_length;
  append_u32(huge_length, 0);
  append_u32(huge_length, 0);
  append_u32(huge_length, static_cast<std::uint32_t>(kMaxSheetBytes + 1));
  // Only a header, with no cells and no end marker: the row count alone must make the reply
  // malformed.
  std::string many_rows = "S";
  append_u32(many_rows, static_cast<std::uint32_t>(kMaxSheetRows + 1));
  append_u32(many_rows, 1);
  std::string shared_string;  // the same long text in many cells: counted as it grows
  // 200 cells of 1,048,576 bytes each make about 200 MiB in total, so too_large here comes from
  // the summed size and not from any single cell.
  const std::string text(1 << 20, 'x');
  for (std::uint32_t row = 0; row < 200; ++row) shared_string += cell(row, 0, text);
  const struct {
    const char* name;
    std::string reply;
    State state;
  } cases[] = {
      {"refused", "R", State::refused},
      {"unknown kind", "X", State::malformed},
      {"bytes past the end", "RR", State::malformed},
      {"a cell outside the sheet", sheet_reply(2, 2, cell(2, 0, "a")), State::malformed},
      {"a column outside the sheet", sheet_reply(2, 2, cell(0, 2, "a")), State::malformed},
      {"more rows than a sheet holds", many_rows, State::malformed},
      {"a cell longer than the cap", "S" + std::string("\x01\0\0\0\x01\0\0\0", 8) + huge_length,
       State::too_large},
      {"one text in many cells", sheet_reply(200, 1, shared_string), State::too_large},
      {"cut short", sheet_reply(2, 2, cell(0, 0, "a")).substr(0, 12), State::reading},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SheetReplyParser parser;
    // Each reply goes in as one chunk; "cut short" stops after 12 bytes (9 of header plus 3 of a
    // cell row), so the parser is still reading.
    EXPECT_EQ(parser.feed(c.reply), c.state);
  }
}

}  // namespace
}  // namespace yanzhou
