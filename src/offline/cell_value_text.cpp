/*
 * Turns the digits an XML workbook stores for a number cell into display text. held_number_text
 * returns the digits unchanged when plain_decimal_digits finds a plain decimal within
 * kMaxHeldDigits significant digits; otherwise it parses them with from_chars and formats the
 * double with number_text. percent_decimals reads a format code's decimals, and percent_text uses
 * them to print the hundredfold value.
 */
#include "offline/cell_value_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/numbers.h"
#include "offline/workbook_reader.h"

namespace yanzhou {
namespace {

constexpr int kMaxHeldDigits = 15;
constexpr int kMaxPercentDecimals = 15;

// A plain decimal: an optional minus, digits, an optional fraction; how many significant digits it has.
std::optional<int> plain_decimal_digits(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  int digits = 0, before_point = 0;
  bool point = false, leading = true;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (!point) ++before_point;
    if (c != '0') leading = false;
    // Leading zeros, including those after the point, are not counted, but trailing ones are:
    // "0.0523" has 3 significant digits and "-0012.50" has 4.
    if (!leading) ++digits;
  }
  // A bare fraction such as ".5" and a trailing point such as "5." are not plain decimals, so they
  // go through number_of instead.
  if (before_point == 0 || text.ends_with('.')) return std::nullopt;
  return digits;
}

std::optional<double> number_of(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be consumed: "12abc" gives nothing, so held_number_text keeps it as text.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool held_as_written(std::string_view digits) {
  const std::optional<int> count = plain_decimal_digits(digits);
  return count && *count <= kMaxHeldDigits;
}

std::string held_number_text(std::string_view digits) {
  if (held_as_written(digits)) return std::string(digits);
  if (std::optional<double> value = number_of(digits)) return number_text(*value);
  return std::string(digits);  // not a number after all: its text, as a text cell's
}

std::string percent_text(std::string_view digits, int decimals) {
  std::optional<double> value = number_of(digits);
  if (!value) return std::string(digits);
  // Decimals are clamped to 0..15, so "0.5" with 0 decimals prints "50%" and a negative count acts
  // as 0.
  decimals = std::clamp(decimals, 0, kMaxPercentDecimals);
  char text[400];
  std::snprintf(text, sizeof text, "%.*f%%", decimals, round_to(*value * 100, decimals));
  return text;
}

std::optional<int> percent_decimals(std::string_view format_code) {
  // Only the first section, before any ';', is read.
  format_code = format_code.substr(0, format_code.find(';'));
  int decimals = 0;
  bool quoted = false, fraction = false, percent = false;
  for (std::size_t i = 0; i < format_code.size(); ++i) {
    const char c = format_code[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '\\') {
      ++i;  // an escaped character is shown as it is
    } else if (c == '.' && !percent) {
      fraction = true;
    } else if ((c == '0' || c == '#' || c == '?') && fraction && !percent) {
      ++decimals;
    } else if (c == '%') {
      percent = true;
    }
  }
  if (!percent) return std::nullopt;
  return decimals;
}

}  // namespace yanzhou
