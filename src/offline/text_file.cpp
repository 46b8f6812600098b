#include "offline/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "base/charset.h"
#include "base/utf8.h"

namespace yanzhou {

namespace {

// A fault with the system's text of the last error; without a text when the failure set no error (a file
// that became shorter while it was read).
Fault<FileFailure> file_fault(FileFailure kind) {
  return {kind, errno != 0 ? std::strerror(errno) : std::string()};
}

}  // namespace

Result<std::string, FileFailure> read_file_bytes(const std::string& path) {
  errno = 0;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return file_fault(FileFailure::cannot_open);
  std::streamoff size = in.tellg();
  if (size < 0) return Fault<FileFailure>{FileFailure::not_a_file, {}};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  in.seekg(0);
  errno = 0;
  if (!in.read(bytes.data(), size)) return file_fault(FileFailure::cannot_read);
  return bytes;
}

std::string decode_text_file(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return to_valid_utf8(bytes.substr(3));
  if (is_valid_utf8(bytes)) return std::string(bytes);
  Result<std::string, CharsetFailure> text = convert_charset(bytes, "GB18030", "UTF-8");
  return text ? std::move(*text) : std::string();
}

}  // namespace yanzhou
