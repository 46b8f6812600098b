#include "base/html_charset.h"

#include "base/charset.h"
#include "base/text.h"
#include "base/utf8.h"

namespace yanzhou {
namespace {

bool is_word(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_label_char(char c) {
  return is_word(c) || c == '-';
}

std::size_t label_length(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_label_char(text[end])) ++end;
  return end - at;
}

// The label behind "charset=" at `at`: one optional character that is no word character, then a run of
// [-\w] (the optional character taken when the rest can match with it, as a greedy "?" does).
std::string label_after(std::string_view text, std::size_t at) {
  if (at < text.size() && !is_word(text[at])) {
    std::size_t step = utf8_sequence_length(text, at);
    std::size_t next = at + (step ? step : 1);
    if (std::size_t n = label_length(text, next)) return std::string(text.substr(next, n));
  }
  return std::string(text.substr(at, label_length(text, at)));
}

bool is_gbk_label(const std::string& lower) {
  return lower == "gbk" || lower == "gb2312" || lower == "gb18030" || lower == "x-gbk" || lower == "cp936" ||
         lower == "gb_2312-80";
}

}  // namespace

std::string meta_charset_label(std::string_view page) {
  const std::string text = to_valid_utf8(page.substr(0, 1024));
  for (std::size_t meta = 0; (meta = find_text(text, "<meta", meta, true)) != std::string::npos; ++meta) {
    // ".+?": at least one character after "<meta", none of them a line break.
    std::size_t line_end = text.find_first_of("\r\n", meta + 5);
    for (std::size_t at = meta + 6; (at = find_text(text, "charset=", at, true)) != std::string::npos; ++at) {
      if (line_end != std::string::npos && at > line_end) break;
      std::string label = label_after(text, at + 8);
      if (!label.empty()) return label;
    }
  }
  return {};
}

std::string decode_by_meta_charset(const std::string& page) {
  std::string label = ascii_lowercase(meta_charset_label(page));
  if (label.empty()) return page;
  const char* from = is_gbk_label(label) ? "GB18030" : label.c_str();
  Result<std::string, CharsetFailure> decoded = convert_charset(page, from, "UTF-8");
  if (!decoded) return page;  // a set the converter does not know
  return std::move(*decoded);
}

}  // namespace yanzhou
