#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace yanzhou {

std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  if (byte(pos + 1) < low || byte(pos + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::size_t invalid_utf8_run_length(std::string_view text, std::size_t pos) {
  std::size_t end = pos + 1;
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
    pos += invalid_utf8_run_length(text, pos);
  }
  return out;
}

std::string into_valid_utf8(std::string&& text) {
  if (is_valid_utf8(text)) return std::move(text);
  return to_valid_utf8(std::string_view(text));
}

}  // namespace yanzhou
