#pragma once
// UTF-8 checks and repair: the program's texts are UTF-8, and text from outside is made valid at the edge.

#include <string>
#include <string_view>

namespace yanzhou {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at `pos`, or 0 when the bytes there are not one.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos);

// Length of the invalid part at `pos`: its first byte and the stray continuation bytes behind it. Each
// such part stands for one U+FFFD.
std::size_t invalid_utf8_run_length(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);

// Each maximal invalid part becomes U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);
// The same, keeping the text's own buffer when it is valid already.
std::string into_valid_utf8(std::string&& text);

}  // namespace yanzhou
