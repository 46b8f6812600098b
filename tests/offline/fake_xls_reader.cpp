// A stand-in for yanzhou-xls-reader in the tests: speaks the same stream, answers every path with a small
// sheet whose cell A6 is the file's name, and dies by a signal on a path holding "crash", as FreeXL may
// on a corrupt workbook.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "offline/sheet_stream.h"

namespace {

bool read_exact(void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = ::read(STDIN_FILENO, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  for (;;) {
    std::uint32_t length = 0;
    if (!read_exact(&length, sizeof length)) return 0;
    std::string path(length, '\0');
    if (!read_exact(path.data(), length)) return 1;
    if (path.find("crash") != std::string::npos) std::abort();
    const std::string name = std::filesystem::path(path).stem().string();
    std::string out = "S";
    yanzhou::append_u32(out, 6);
    yanzhou::append_u32(out, 13);
    yanzhou::append_u32(out, 5);
    yanzhou::append_u32(out, 0);
    yanzhou::append_u32(out, static_cast<std::uint32_t>(name.size()));
    out += name;
    yanzhou::append_u32(out, yanzhou::kEndOfSheet);
    if (::write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return 1;
  }
}
