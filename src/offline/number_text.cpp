#include <charconv>
#include <cmath>
#include <cstdint>

#include "offline/workbook_reader.h"

namespace yanzhou {

// The "%.0f" text of a whole number below 1e15, else the "%.15g" one: std::to_chars gives printf's text for
// the same conversion, several times faster (a workbook holds thousands of numbers).
std::string number_text(double value) {
  if (!std::isfinite(value)) return "0";
  if (std::trunc(value) == value && std::fabs(value) < 1e15) {
    if (value == 0 && std::signbit(value)) return "-0";
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15).ptr;
  return std::string(text, end);
}

}  // namespace yanzhou
