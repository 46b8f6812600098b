#pragma once
// Number conventions: every figure is a text in a table cell, read and written by these rules.

#include <cstdint>
#include <string>
#include <string_view>

namespace yanzhou {

inline constexpr double kTolerance = 1e-7;

// Full-width digits, signs, point and the letters e/E folded to ASCII (other characters unchanged).
std::string fold_full_width_number_chars(std::string_view text);

// The longest leading decimal number (sign, digits, fraction, exponent; leading blanks skipped);
// 0 when the text has none. "5.23%" reads 5.23, "1,234" reads 1.
double read_number(std::string_view text);

// The leading integer by the same rule ("12.9" reads 12, "-3x" reads -3); saturates at the int64 range.
std::int64_t read_whole_number(std::string_view text);

// %.13g: at most 13 significant digits, no trailing zeros (0.0523 * 100 -> "5.23").
std::string format_real(double value);
std::string format_whole(std::int64_t value);

// Rounds the magnitude to `decimals` places after adding 1e-12, halves away from zero (2.675 -> 2.68).
double round_to(double value, int decimals);

// Cuts toward zero.
double cut_to_whole(double value);

// Comparisons with the 1e-7 tolerance.
inline bool tolerant_less(double a, double b) {
  return a - b < -kTolerance;
}
inline bool tolerant_greater(double a, double b) {
  return a - b > kTolerance;
}
inline bool tolerant_equal(double a, double b) {
  return !tolerant_less(a, b) && !tolerant_greater(a, b);
}

}  // namespace yanzhou
