#pragma once
// Character-set conversion on iconv. Invalid input becomes the decoder's replacement character, a
// character the target set lacks becomes '?', and the conversion always runs to the end of the input.

#include <string>
#include <string_view>

#include "base/result.h"

namespace yanzhou {

// The code page of the system's GBK texts (Windows code page 936).
inline constexpr const char* kGbkCharset = "CP936";

enum class CharsetFailure {
  unknown_charset,  // iconv does not know the set the detail names
};

// `input` converted from `from` to `to`, or a fault when iconv does not know one of the two names. Invalid
// input sequences become U+FFFD (or '?' when the target lacks it), characters missing from the target
// become '?'.
Result<std::string, CharsetFailure> convert_charset(std::string_view input, const char* from, const char* to);

// One iconv conversion, reusable for many texts. run() takes the whole input: an invalid or incomplete
// sequence becomes `substitute` and `skip` bytes are stepped over (iconv's own //IGNORE does not skip
// reliably).
class IconvConverter {
 public:
  IconvConverter(const char* to, const char* from);
  ~IconvConverter();
  IconvConverter(const IconvConverter&) = delete;
  IconvConverter& operator=(const IconvConverter&) = delete;
  bool ok() const;
  void run(std::string_view input, std::string_view substitute, std::size_t skip, std::string& out);

 private:
  void* handle_;
};

// Byte length of the text's GBK form (a Chinese character counts 2, a character outside GBK 1 per
// UTF-16 unit, as its '?' does).
std::size_t gbk_length(std::string_view utf8);

}  // namespace yanzhou
