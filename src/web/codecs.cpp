/*
 * Converts text between GBK, UTF-16 and UTF-8 through convert_charset, percent-encodes and decodes
 * in GBK or UTF-8 bytes, formats the clock as millisecond epoch digits, and finds or counts
 * substrings through find_text. A failed conversion gives an empty string, so callers cannot tell
 * it from empty input.
 */
#include "web/codecs.h"

#include <array>
#include <cstdio>

#include "base/charset.h"
#include "base/text.h"
#include "base/utf8.h"

namespace yanzhou {
namespace {

// Empty when the converter does not know a set (it knows every set these conversions name).
std::string convert(std::string_view input, const char* from, const char* to) {
  Result<std::string, CharsetFailure> out = convert_charset(input, from, to);
  return out ? std::move(*out) : std::string();
}

// The value of each byte as a hexadecimal digit, -1 for the bytes that are none.
constexpr std::array<signed char, 256> kHexValues = [] {
  std::array<signed char, 256> values{};
  values.fill(-1);
  for (int c = 0; c < 10; ++c) values['0' + c] = static_cast<signed char>(c);
  for (int c = 0; c < 6; ++c) values['A' + c] = values['a' + c] = static_cast<signed char>(10 + c);
  return values;
}();

int hex_value(char c) {
  return kHexValues[static_cast<unsigned char>(c)];
}

bool is_unreserved(unsigned char c) {
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::u16string gbk_to_utf16(std::string_view gbk) {
  std::string bytes = convert(gbk, kGbkCharset, "UTF-16LE");
  // Pairs of little-endian bytes become one unit each; a trailing odd byte is dropped by the
  // halving.
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

std::string utf16_to_gbk(std::u16string_view utf16) {
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t unit : utf16) {
    if (unit == 0) break;  // the text ends at its zero unit
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return convert(bytes, "UTF-16LE", kGbkCharset);
}

std::string gbk_to_utf8(std::string_view gbk) {
  return convert(gbk, kGbkCharset, "UTF-8");
}

std::string utf8_to_gbk(std::string_view utf8) {
  return convert(utf8, "UTF-8", kGbkCharset);
}

std::string url_encode(std::string_view text, bool keep_unreserved, bool utf8_first) {
  if (text.empty()) return {};
  std::string gbk;
  // UTF-8 input is encoded as is when utf8_first is set; otherwise its GBK bytes are encoded,
  // which gives a different %XX sequence for Chinese text.
  if (!utf8_first) gbk = utf8_to_gbk(text);
  std::string_view bytes = utf8_first ? text : std::string_view(gbk);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    // Only letters, digits, '-' and '.' stay literal; every other byte, '_' and '~' included,
    // becomes %XX, and "a b" gives "a%20b".
    if (keep_unreserved && is_unreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string url_decode(std::string_view text, bool utf8) {
  std::string bytes(text.size(), '\0');
  char* out = bytes.data();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A '%' stays literal unless two hex digits follow it; "%4" at the end or "%zz" is copied
    // unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = hex_value(text[i + 1]), low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        // "%00" yields nothing: the zero byte is dropped, though its three characters are still
        // consumed.
        if (int value = high * 16 + low) *out++ = static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    *out++ = text[i];
  }
  bytes.resize(static_cast<std::size_t>(out - bytes.data()));
  return utf8 ? into_valid_utf8(std::move(bytes)) : gbk_to_utf8(bytes);
}

std::string unix_time_text(bool seconds_only) {
  return unix_time_text(seconds_only, std::chrono::system_clock::now());
}

std::string unix_time_text(bool seconds_only, std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count();
  auto seconds = millis / 1000;
  auto rest = millis % 1000;
  // Division truncates toward zero, so times before the epoch are borrowed: -1 ms gives seconds -1
  // and rest 999, written as "-1999".
  if (rest < 0) rest += 1000, seconds -= 1;
  char buffer[32];
  int n = std::snprintf(buffer, sizeof buffer, "%lld%03lld", static_cast<long long>(seconds),
                        static_cast<long long>(rest));
  std::string out(buffer, static_cast<std::size_t>(n));
  // Keeping only the first ten characters cuts the millisecond digits while seconds have ten
  // digits.
  if (seconds_only) out.resize(std::min<std::size_t>(out.size(), 10));
  return out;
}

std::string text_between(std::string_view text, std::string_view left, std::string_view right, long start,
                         bool ignore_case) {
  std::string left_marker = replace_quote_placeholder(left);
  std::string right_marker = replace_quote_placeholder(right);
  // start counts from 1; zero or a negative value searches from the beginning.
  std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  std::size_t left_at = find_text(text, left_marker, from, ignore_case);
  if (left_at == std::string_view::npos) return {};
  std::size_t value_at = left_at + left_marker.size();
  std::size_t right_at = find_text(text, right_marker, value_at, ignore_case);
  if (right_at == std::string_view::npos) return {};
  return std::string(text.substr(value_at, right_at - value_at));
}

std::size_t count_occurrences(std::string_view text, std::string_view sub, bool case_sensitive) {
  if (sub.empty()) return 0;
  std::size_t count = 0;
  // Matches do not overlap, since the search resumes after each one: "aa" occurs twice in "aaaa",
  // not three times.
  for (std::size_t pos = 0; (pos = find_text(text, sub, pos, !case_sensitive)) != std::string_view::npos;
       pos += sub.size())
    ++count;
  return count;
}

}  // namespace yanzhou
