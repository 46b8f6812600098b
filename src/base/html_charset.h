#pragma once
// The character set an HTML page declares in a meta tag, and the page decoded by it. Both the request path
// and the workbook reader read pages this way.

#include <string>
#include <string_view>

namespace yanzhou {

// The name a meta tag in the first 1024 bytes declares, as the pattern <meta.+?charset=[^\w]?([-\w]+)
// finds it (letter case ignored, "." not crossing a line break, \w the ASCII word characters, the bytes
// read as UTF-8 with invalid sequences replaced); empty when there is none.
std::string meta_charset_label(std::string_view page);

// Decodes a page by the character set its meta tag declares (the GBK family with the GB18030 decoder, as
// browsers do); a page without one, or with a set the converter does not know, comes back unchanged.
std::string decode_by_meta_charset(const std::string& page);

}  // namespace yanzhou
