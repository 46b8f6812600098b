#pragma once
// Text conventions shared by every subsystem. Texts are UTF-8; a blank is the half-width space or the
// full-width space U+3000, letter-case folding touches ASCII letters only, line breaks are CR LF.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace yanzhou {

inline constexpr std::string_view kFullWidthSpace = "\xE3\x80\x80";  // U+3000

// Length of the blank at the start of `text` (1 or 3 bytes), or 0 when it does not start with one.
std::size_t blank_length_at(std::string_view text, std::size_t pos);

std::string_view trim_blanks(std::string_view text);
std::string_view trim_blanks_left(std::string_view text);
std::string_view trim_blanks_right(std::string_view text);
std::string remove_blanks(std::string_view text);

inline char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string ascii_lowercase(std::string_view text);
std::string ascii_uppercase(std::string_view text);
bool ascii_iequals(std::string_view a, std::string_view b);
bool ascii_istarts_with(std::string_view text, std::string_view prefix);

// Position of `needle` in `text` at or after `from`, letter case of ASCII letters ignored when asked;
// npos when absent. An empty needle is found at `from`.
std::size_t find_text(std::string_view text, std::string_view needle, std::size_t from = 0,
                      bool ignore_case = false);

// Splits a multi-line text at every CR LF: empty lines between others stay as empty items, a final
// line break adds no item, an empty text gives none.
std::vector<std::string> split_lines(std::string_view text);

// Splits at every occurrence of `separator` with the same rules: an empty piece between two separators
// stays, an empty piece after the last one does not, an empty text gives none.
std::vector<std::string_view> split_pieces(std::string_view text, std::string_view separator);

std::string join(const std::vector<std::string_view>& pieces, std::string_view separator);

// An "http://" or "https://" address with a host and no blank or control character.
bool is_web_address(std::string_view text);

// Replaces every "#引号" by a double quote.
std::string replace_quote_placeholder(std::string_view text);

// The next line break at or after a position that never moves back: each of "\r" and "\n" is searched
// again only once the position passed it, so a whole reply costs two passes at most.
class NextLineBreak {
 public:
  explicit NextLineBreak(std::string_view text) : text_(text), cr_(text.find('\r')), lf_(text.find('\n')) {}
  std::size_t from(std::size_t at) {
    if (cr_ < at) cr_ = text_.find('\r', at);
    if (lf_ < at) lf_ = text_.find('\n', at);
    return std::min(cr_, lf_);
  }

 private:
  std::string_view text_;
  std::size_t cr_, lf_;
};

}  // namespace yanzhou
