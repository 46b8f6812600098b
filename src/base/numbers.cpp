#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/text.h"

namespace yanzhou {
namespace {

// Full-width forms U+FF01..U+FF5E are encoded EF BC 81..EF BD 9E and map to ASCII 0x21..0x7E.
bool full_width_ascii_at(std::string_view text, std::size_t pos, char& ascii) {
  if (pos + 2 >= text.size() || static_cast<unsigned char>(text[pos]) != 0xEF) return false;
  auto b1 = static_cast<unsigned char>(text[pos + 1]);
  auto b2 = static_cast<unsigned char>(text[pos + 2]);
  unsigned code;
  if (b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) {
    code = 0xFF00 + (b2 - 0x80);
  } else if (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) {
    code = 0xFF40 + (b2 - 0x80);
  } else {
    return false;
  }
  ascii = static_cast<char>(code - 0xFF00 + 0x20);
  return true;
}

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the longest leading decimal number of an ASCII text; 0 when there is none.
std::size_t scan_decimal(std::string_view s, bool with_fraction) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (with_fraction && i < s.size() && s[i] == '.') {
    std::size_t j = i + 1, fraction = 0;
    while (j < s.size() && is_digit(s[j])) ++j, ++fraction;
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  if (digits == 0) return 0;
  if (with_fraction && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t k = j;
    while (k < s.size() && is_digit(s[k])) ++k;
    if (k > j) i = k;
  }
  return i;
}

// The leading run of characters that can belong to a number, folded to ASCII, leading blanks skipped.
std::string number_prefix(std::string_view text) {
  text = trim_blanks_left(text);
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    char c = text[pos];
    if (is_number_char(c)) {
      out.push_back(c);
      ++pos;
    } else if (char folded; full_width_ascii_at(text, pos, folded) && is_number_char(folded)) {
      out.push_back(folded);
      pos += 3;
    } else {
      break;
    }
  }
  return out;
}

}  // namespace

std::string fold_full_width_number_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (char folded; full_width_ascii_at(text, pos, folded) && is_number_char(folded)) {
      out.push_back(folded);
      pos += 3;
    } else {
      out.push_back(text[pos++]);
    }
  }
  return out;
}

namespace {

// For a decimal number too large or too small for a double: the power of ten of its first significant
// digit, enough to tell the two apart (its sign is all that matters, and it is far from 0).
long long decimal_magnitude(std::string_view number) {
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  std::size_t e = number.find_first_of("eE");
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view digits = number.substr(e + 1);
    bool negative = !digits.empty() && digits[0] == '-';
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
    for (char c : digits) exponent = std::min(exponent * 10 + (c - '0'), 1'000'000'000LL);
    if (negative) exponent = -exponent;
    number = number.substr(0, e);
  }
  std::size_t point = number.find('.');
  std::string_view whole = number.substr(0, point);
  std::size_t first = whole.find_first_not_of('0');
  if (first != std::string_view::npos) return exponent + static_cast<long long>(whole.size() - first);
  std::string_view fraction = point == std::string_view::npos ? "" : number.substr(point + 1);
  std::size_t zeros = fraction.find_first_not_of('0');
  return exponent - static_cast<long long>(zeros == std::string_view::npos ? fraction.size() : zeros);
}

}  // namespace

double read_number(std::string_view text) {
  std::string prefix = number_prefix(text);
  std::size_t n = scan_decimal(prefix, true);
  if (n == 0) return 0;
  const char* first = prefix.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double value = 0;
  auto [end, ec] = std::from_chars(first, prefix.data() + n, value);
  if (ec == std::errc::result_out_of_range) {
    if (decimal_magnitude(std::string_view(first, prefix.data() + n - first)) < 0) return 0;  // underflow
    return prefix[0] == '-' ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
  }
  return ec == std::errc() ? value : 0;
}

std::int64_t read_whole_number(std::string_view text) {
  std::string prefix = number_prefix(text);
  std::size_t n = scan_decimal(prefix, false);
  if (n == 0) return 0;
  const char* first = prefix.data();
  if (*first == '+') ++first;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(first, prefix.data() + n, value);
  if (ec == std::errc::result_out_of_range) {
    return prefix[0] == '-' ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
  }
  return value;
}

std::string format_real(double value) {
  // The %.13g form. A whole number of at most 13 digits is written as it is (most figures are); the rest
  // through std::to_chars, which gives printf's text for the same conversion, several times faster.
  if (std::fabs(value) < 1e13 && value == std::trunc(value) && !(value == 0 && std::signbit(value)))
    return std::to_string(static_cast<std::int64_t>(value));
  char buffer[40];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  return std::string(buffer, end);
}

std::string format_whole(std::int64_t value) {
  return std::to_string(value);
}

double round_to(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  double scaled = std::fabs(value) * scale + 1e-12;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  double result = whole / scale;
  return value < 0 ? -result : result;
}

double cut_to_whole(double value) {
  return std::trunc(value);
}

}  // namespace yanzhou
