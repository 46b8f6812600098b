#include "offline/text_file.h"

#include <fstream>

#include "base/charset.h"
#include "base/utf8.h"

namespace yanzhou {

std::optional<std::string> read_file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;  // not a regular file
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), size)) return std::nullopt;
  return bytes;
}

std::string decode_text_file(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return to_valid_utf8(bytes.substr(3));
  if (is_valid_utf8(bytes)) return std::string(bytes);
  Result<std::string, CharsetFailure> text = convert_charset(bytes, "GB18030", "UTF-8");
  return text ? std::move(*text) : std::string();
}

}  // namespace yanzhou
