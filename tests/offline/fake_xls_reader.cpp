// A stand-in for yanzhou-xls-reader in the tests: speaks the same stream, answers every path with a small
// sheet whose cell A6 is the file's name, dies by a signal on a path holding "crash", as FreeXL may on a
// corrupt workbook, and stops answering on a path holding "hang", as it may on a crafted one: it then
// writes its process id to the path with ".hanging" appended, so that a test knows it is waiting.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    if (path.find("hang") != std::string::npos) {
      std::ofstream(path + ".hanging.part") << ::getpid() << std::flush;
      std::filesystem::rename(path + ".hanging.part", path + ".hanging");  // whole when it is seen
      for (;;) ::pause();
    }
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
