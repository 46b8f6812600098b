/*
 * Text helpers on UTF-8 byte strings that treat both the ASCII space and the full-width space as
 * blanks, and fold case only for ASCII letters. The trimming and splitting functions return views
 * into their argument, so the caller's text must outlive them. find_text's case-insensitive search
 * passes over eight bytes at a time where none can start a match.
 */
#include "base/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace yanzhou {

// Returns 0 both past the end and at a non-blank, so callers loop while it is nonzero; a cut-off
// full-width space at the text's end is no blank.
std::size_t blank_length_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return 0;
  if (text[pos] == ' ') return 1;
  if (text.substr(pos, kFullWidthSpace.size()) == kFullWidthSpace) return kFullWidthSpace.size();
  return 0;
}

std::string_view trim_blanks_left(std::string_view text) {
  std::size_t pos = 0;
  while (std::size_t n = blank_length_at(text, pos)) pos += n;
  return text.substr(pos);
}

std::string_view trim_blanks_right(std::string_view text) {
  for (;;) {
    if (!text.empty() && text.back() == ' ') {
      text.remove_suffix(1);
    } else if (text.ends_with(kFullWidthSpace)) {
      text.remove_suffix(kFullWidthSpace.size());
    } else {
      return text;
    }
  }
}

std::string_view trim_blanks(std::string_view text) {
  return trim_blanks_right(trim_blanks_left(text));
}

std::string remove_blanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (std::size_t n = blank_length_at(text, pos)) {
      pos += n;
    } else {
      out.push_back(text[pos++]);
    }
  }
  return out;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

std::string ascii_uppercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_upper);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return a == b || std::equal(a.begin(), a.end(), b.begin(),
                              [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool ascii_istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_iequals(text.substr(0, prefix.size()), prefix);
}

std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from, bool ignore_case) {
  if (from > text.size()) return std::string_view::npos;
  if (!ignore_case) return text.find(needle, from);
  if (needle.empty()) return from;
  // A letter and its capital differ in bit 0x20 alone, so one OR finds both forms of the first letter.
  const char first = ascii_lower(needle[0]);
  const char fold = first >= 'a' && first <= 'z' ? 0x20 : 0;
  const std::string_view rest = needle.substr(1);
  // A 10-byte text and the needle "<meta" give last = 6, so starts 0..5 are tried; a text shorter
  // than the needle less one byte gives 0 and no search.
  const std::size_t last = text.size() - std::min(text.size(), needle.size() - 1);  // no start at or past it
  std::size_t at = from;
  while (at < last) {
    // A block of 8 without a candidate is passed over whole: folded and compared with the first letter
    // in every byte at once, a zero byte marking a candidate.
    const std::size_t end = std::min(at + 8, last);
    // Only a full block of 8 takes the word test; the bytes left before `last` are checked one by
    // one.
    if (end - at == 8) {
      constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
      std::uint64_t block;
      std::memcpy(&block, text.data() + at, 8);
      const std::uint64_t x =
          (block | kOnes * static_cast<unsigned char>(fold)) ^ (kOnes * static_cast<unsigned char>(first));
      // x has a zero byte exactly where the folded byte equals `first`, and this expression is
      // zero only when x has no zero byte, so a skipped block never holds a candidate.
      if (((x - kOnes) & ~x & (kOnes << 7)) == 0) {
        at = end;
        continue;
      }
    }
    for (; at < end; ++at) {
      // The OR sets only bit 0x20, so for a letter it matches just its two cases; the rest of the
      // needle is then compared in place, in bounds because at < last.
      if (static_cast<char>(text[at] | fold) == first &&
          ascii_iequals(text.substr(at + 1, rest.size()), rest))
        return at;
    }
  }
  return std::string_view::npos;
}

std::vector<std::string_view> split_pieces(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  // Empty text gives no pieces, and an empty separator gives the whole text as one piece; adjacent
  // separators inside give empty pieces, so "a,,b," with "," gives "a", "", "b".
  if (text.empty()) return pieces;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t hit = separator.empty() ? std::string_view::npos : text.find(separator, start);
    if (hit == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, hit - start));
    start = hit + separator.size();
  }
  return pieces;  // the text ended with a separator: no empty piece behind it
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  // Only CR LF separates lines; a lone LF stays inside its line.
  for (std::string_view piece : split_pieces(text, "\r\n")) lines.emplace_back(piece);
  return lines;
}

std::string join(const std::vector<std::string_view>& pieces, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i) out += separator;
    out += pieces[i];
  }
  return out;
}

bool is_web_address(std::string_view text) {
  std::size_t start = ascii_istarts_with(text, "http://") ? 7 : ascii_istarts_with(text, "https://") ? 8 : 0;
  if (start == 0 || start >= text.size() || text[start] == '/') return false;
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7F; });
}

std::string replace_quote_placeholder(std::string_view text) {
  static constexpr std::string_view kPlaceholder = "#引号";
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // Each search starts behind the last hit, so hits never overlap and each becomes one double
  // quote.
  for (std::size_t hit; (hit = text.find(kPlaceholder, pos)) != std::string_view::npos;) {
    out.append(text, pos, hit - pos);
    out.push_back('"');
    pos = hit + kPlaceholder.size();
  }
  out.append(text, pos);
  return out;
}

}  // namespace yanzhou
