#pragma once
// A record's figures as the history keeps them: each cell packed in a few bytes. A cell that is a plain
// decimal number ("1234", "0.05", "-3.50", "12.5%") is kept as its digits, its places after the point and
// its percent sign, so that it reads back as the very same text and as a number for charts and changes;
// any other text is kept by the id of its interned copy; an empty cell is one byte.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

struct NumberFigure {
  std::int64_t digits = 0;  // the number without its point: "-3.50" → -350
  int places = 0;           // digits after the point: "-3.50" → 2
  bool percent = false;     // a "%" after it
};

// The number a cell holds, when the cell is one written as this program's tables write them: an optional
// minus, no leading zero but the single one before a point, at most 7 places and 18 digits, an optional "%".
std::optional<NumberFigure> number_figure(std::string_view cell);
std::string number_text(const NumberFigure& figure);
double number_value(const NumberFigure& figure);  // the percent sign does not scale it: "12.5%" is 12.5

// One stored cell.
struct StoredFigure {
  enum class Kind : std::uint8_t { empty, number, text };
  Kind kind = Kind::empty;
  NumberFigure number;        // kind number
  std::uint64_t text_id = 0;  // kind text
};

// Appends the cells; `intern` gives a text's id.
void encode_figures(std::span<const std::string_view> cells,
                    const std::function<std::uint64_t(std::string_view)>& intern, std::string& out);
// The cells of a blob; nothing when it is not one encode_figures wrote.
std::optional<std::vector<StoredFigure>> decode_figures(std::string_view blob);

}  // namespace yanzhou
