#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// The powers of ten up to 1e22 are exact doubles (as pow gives them, at a fraction of its cost).
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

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
// Most figures are plain ASCII: their run is a piece of the text itself and `out` stays untouched; only
// a run that goes on in full-width forms is copied into `out`.
std::string_view number_prefix(std::string_view text, std::string& out) {
  text = trim_blanks_left(text);
  std::size_t ascii = 0;
  while (ascii < text.size() && is_number_char(text[ascii])) ++ascii;
  if (ascii == text.size() || static_cast<unsigned char>(text[ascii]) != 0xEF) return text.substr(0, ascii);
  out.assign(text.substr(0, ascii));
  for (std::size_t pos = ascii; pos < text.size();) {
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

// A decimal without exponent of at most 15 digits (most figures): its digits are an exact whole number M
// and its f fraction digits make it M ÷ 10^f, both exact doubles, so one division gives the correctly
// rounded value, as from_chars would. False for any other form.
bool read_short_decimal(std::string_view number, double& value) {
  bool negative = !number.empty() && number[0] == '-';
  if (!number.empty() && (number[0] == '-' || number[0] == '+')) number.remove_prefix(1);
  std::uint64_t digits = 0;
  int count = 0, fraction = -1;
  for (char c : number) {
    if (c == '.' && fraction < 0) {
      fraction = 0;
      continue;
    }
    if (!is_digit(c) || ++count > 15) return false;
    digits = digits * 10 + static_cast<unsigned>(c - '0');
    if (fraction >= 0) ++fraction;
  }
  if (count == 0) return false;
  value = static_cast<double>(digits) / kPowersOfTen[std::max(fraction, 0)];
  if (negative) value = -value;
  return true;
}

// %.13g of a value from 1e-4 to 1e13 that is not whole, when it is certain without the exact expansion:
// the value scaled to 13 digits is rounded to a whole number; the scaling's rounding error is below
// 0.002, so unless the scaled value lies within 0.01 of a half the rounding is the one printf makes of
// the exact value. False when unsure (or out of range), for the general conversion to decide.
bool write_thirteen_digits(double value, std::string& text) {
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-4 && magnitude < 1e13)) return false;
  static constexpr double kFrom[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2,  1e3,  1e4,
                                     1e5,  1e6,  1e7,  1e8, 1e9, 1e10, 1e11, 1e12};
  int exponent = -4;  // of the leading digit (a value next to a bound may get its neighbour: see below)
  while (exponent < 12 && magnitude >= kFrom[exponent + 4]) ++exponent;
  const int decimals = 12 - exponent;  // from 0 to 16
  const double scaled = magnitude * kPowersOfTen[decimals];
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 0.01) return false;
  const auto digits = static_cast<std::uint64_t>(fraction > 0.5 ? whole + 1 : whole);
  // Thirteen digits, or the exponent was not the value's (or it rounded up to a new leading digit).
  if (digits < 1'000'000'000'000ULL || digits >= 10'000'000'000'000ULL) return false;
  char buffer[32];
  char* end = std::to_chars(buffer, buffer + sizeof buffer, digits).ptr;
  const int whole_digits = 13 - decimals;
  if (value < 0) text += '-';
  if (whole_digits > 0) {
    text.append(buffer, static_cast<std::size_t>(whole_digits));
  } else {
    text += "0";
  }
  std::string_view fraction_digits(buffer + std::max(whole_digits, 0), end);
  std::size_t zeros = static_cast<std::size_t>(std::max(-whole_digits, 0));
  while (!fraction_digits.empty() && fraction_digits.back() == '0') fraction_digits.remove_suffix(1);
  if (!fraction_digits.empty()) {
    text += '.';
    text.append(zeros, '0');
    text += fraction_digits;
  }
  return true;
}

}  // namespace

double read_number(std::string_view text) {
  double value = 0;
  if (read_short_decimal(text, value)) return value;  // a text that is a short decimal and nothing else
  std::string folded;
  std::string_view prefix = number_prefix(text, folded);
  std::size_t n = scan_decimal(prefix, true);
  if (n == 0) return 0;
  if (read_short_decimal(prefix.substr(0, n), value)) return value;
  const char* first = prefix.data();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  auto [end, ec] = std::from_chars(first, prefix.data() + n, value);
  if (ec == std::errc::result_out_of_range) {
    if (decimal_magnitude(std::string_view(first, prefix.data() + n - first)) < 0) return 0;  // underflow
    return prefix[0] == '-' ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
  }
  return ec == std::errc() ? value : 0;
}

std::int64_t read_whole_number(std::string_view text) {
  std::string folded;
  std::string_view prefix = number_prefix(text, folded);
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
  if (std::string text; write_thirteen_digits(value, text)) return text;
  char buffer[40];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  return std::string(buffer, end);
}

std::string format_whole(std::int64_t value) {
  return std::to_string(value);
}

double round_to(double value, int decimals) {
  double scale = decimals >= 0 && decimals <= 22 ? kPowersOfTen[decimals] : std::pow(10.0, decimals);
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
