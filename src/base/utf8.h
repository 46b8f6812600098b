#pragma once
// UTF-8 checks and repair: the program's texts are UTF-8, and text from outside is made valid at the edge.

#include <string>
#include <string_view>

namespace yanzhou {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at `pos`, or 0 when the bytes there are not one. Inline: text
// decoders call it for every character.
inline std::size_t utf8_sequence_length(std::string_view text, std::size_t pos) {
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

// Length of the invalid part at `pos`: its first byte and the stray continuation bytes behind it. Each
// such part stands for one U+FFFD.
std::size_t invalid_utf8_run_length(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);

// Each maximal invalid part becomes U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);
// The same, keeping the text's own buffer when it is valid already.
std::string into_valid_utf8(std::string&& text);

}  // namespace yanzhou
