/*
 * Validates UTF-8 and repairs invalid text, using utf8_sequence_length for each character; repair
 * first checks the whole text so valid input is returned as is, then replaces each invalid part
 * with one U+FFFD.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace yanzhou {

std::size_t invalid_utf8_run_length(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
  // Takes in continuation bytes, none of which can start a valid sequence; e.g. FF 80 80 41 gives
  // a run of 3, and the 41 ends it.
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80 &&
         utf8_sequence_length(text, end) == 0)
    ++end;
  return end - pos;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  while (pos < size) {
    // Fast path over ASCII, eight bytes at a time.
    while (pos + 8 <= size) {
      std::uint64_t chunk;
      std::memcpy(&chunk, text.data() + pos, sizeof chunk);
      // Any byte with its high bit set leaves the fast path for the per-sequence check below.
      if (chunk & 0x8080808080808080ULL) break;
      pos += 8;
    }
    if (pos >= size) break;
    std::size_t n = utf8_sequence_length(text, pos);
    if (n == 0) return false;
    pos += n;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t n = utf8_sequence_length(text, pos);
    if (n) {
      out.append(text, pos, n);
      pos += n;
      continue;
    }
    out += kReplacementCharacter;
    // Skipping the whole run keeps a lead byte and its stray continuations to a single U+FFFD.
    pos += invalid_utf8_run_length(text, pos);
  }
  return out;
}

std::string into_valid_utf8(std::string&& text) {
  if (is_valid_utf8(text)) return std::move(text);
  return to_valid_utf8(std::string_view(text));
}

}  // namespace yanzhou
