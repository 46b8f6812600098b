#pragma once
// Text codecs and time stamps of the request paths. The program's texts are UTF-8; GBK (code page 936)
// and UTF-16 appear only at the edges where a service or a rule needs them.

#include <chrono>
#include <string>
#include <string_view>

namespace yanzhou {

// Code-page conversions. A character GBK lacks becomes '?'; an invalid input sequence becomes the
// decoder's replacement character U+FFFD (which GBK again writes as '?').
std::u16string gbk_to_utf16(std::string_view gbk);
std::string utf16_to_gbk(std::u16string_view utf16);
std::string gbk_to_utf8(std::string_view gbk);
std::string utf8_to_gbk(std::string_view utf8);

// Percent-encodes every byte ("%XX", upper-case digits). The bytes are the text's GBK form, or its UTF-8
// form when utf8_first is true. keep_unreserved leaves "-", ".", digits and ASCII letters as they are.
std::string url_encode(std::string_view text, bool keep_unreserved = false, bool utf8_first = false);

// Replaces each "%XX" by its byte ("+" stays "+", "%00" contributes nothing, a "%" without two
// hexadecimal digits is copied). The bytes are then read as UTF-8 when `utf8` is true, else as GBK.
std::string url_decode(std::string_view text, bool utf8 = false);

// The Unix time in milliseconds (13 digits), or its first 10 characters when seconds_only is true.
std::string unix_time_text(bool seconds_only = false);
std::string unix_time_text(bool seconds_only, std::chrono::system_clock::time_point now);

// The text between the left and the right marker ("#引号" in a marker stands for a double quote),
// searched from the 1-based byte position `start`; empty when either marker is missing.
std::string text_between(std::string_view text, std::string_view left, std::string_view right, long start = 1,
                         bool ignore_case = false);

// Non-overlapping occurrences of `sub`; ASCII letter case ignored unless case_sensitive. An empty
// sub-text counts 0.
std::size_t count_occurrences(std::string_view text, std::string_view sub, bool case_sensitive = false);

}  // namespace yanzhou
