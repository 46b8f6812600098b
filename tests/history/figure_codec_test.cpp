/*
 * Checks that encode_figures turns a row of cells into a blob and decode_figures reads every cell
 * back as its exact text. Cells the codec takes as numbers come back as numbers; every other cell
 * comes back as the id that the intern callback gave its text. decode_figures must return no value
 * for each blob the encoder did not write.
 */
#include "history/figure_codec.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace yanzhou {
namespace {

// Every cell reads back as the very same text; the numbers of this program's tables are kept as numbers.
TEST(FigureCodec, CellsReadBackAsTheyWere) {
  // number says whether the cell must decode as a number; value is checked only when it does.
  struct Case {
    std::string cell;
    bool number;
    double value;
  };
  // Each case marked false must come back as text, since a number kind is accepted only if
  // number_text reproduces the cell exactly.
  const std::vector<Case> cases = {
      {"1234", true, 1234},      {"0", true, 0},        {"0.05", true, 0.05},
      {"-3.50", true, -3.5},     {"12.5%", true, 12.5}, {"100%", true, 100},
      {"0.0000001", true, 1e-7}, {"", false, 0},        {"-0", false, 0},
      {"007", false, 0},         {"1.", false, 0},      {".5", false, 0},
      {"1e5", false, 0},         {"1,234", false, 0},   {"12345678901234567890", false, 0},
      {"0.00000001", false, 0},  {"连衣裙", false, 0},  {"'; DROP TABLE record; --", false, 0},
      {"%", false, 0},           {"-", false, 0},       {"5.23%%", false, 0},
  };
  std::map<std::string, std::uint64_t> interned;
  // Ids count up from 1 in order of first sight; emplace keeps an existing entry, so a repeated
  // text gets its first id again.
  auto intern = [&](std::string_view text) {
    return interned.emplace(std::string(text), interned.size() + 1).first->second;
  };
  std::vector<std::string_view> cells;
  for (const Case& c : cases) cells.push_back(c.cell);
  std::string blob;
  // All cells go into one blob, so decoding must also keep their order and count.
  encode_figures(cells, intern, blob);
  const std::optional<std::vector<StoredFigure>> figures = decode_figures(blob);
  ASSERT_TRUE(figures);
  ASSERT_EQ(figures->size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].cell);
    const StoredFigure& figure = (*figures)[i];
    EXPECT_EQ(figure.kind == StoredFigure::Kind::number, cases[i].number);
    std::string back;
    if (figure.kind == StoredFigure::Kind::number) {
      back = number_text(figure.number);
      EXPECT_DOUBLE_EQ(number_value(figure.number), cases[i].value);
    } else if (figure.kind == StoredFigure::Kind::text) {
      // Reverse lookup by a linear scan over the interned map, which is enough for a table of this
      // size.
      for (const auto& [text, id] : interned)
        if (id == figure.text_id) back = text;
    }
    EXPECT_EQ(back, cases[i].cell);
  }
}

// None of these blobs came from encode_figures, and decode_figures must refuse each one rather
// than return a partial result.
TEST(FigureCodec, BlobsItDidNotWriteAreRefused) {
  for (std::string blob :
       {std::string("\x01\x80", 2), std::string("\x03"), std::string("\x41\x01"), std::string("\x02"),
        std::string("\x06\x01"), std::string("\x01\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff")})
    EXPECT_FALSE(decode_figures(blob)) << testing::PrintToString(blob);
}

}  // namespace
}  // namespace yanzhou
