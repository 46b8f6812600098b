#include "tables/table_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/charset.h"
#include "tables/table_snapshot.h"

namespace yanzhou {

std::string export_text(ResultTable& table) {
  return export_text(take_snapshot(table));
}

std::string to_gb18030(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::string converted;
  IconvConverter converter("GB18030", "UTF-8");  // one converter for every run of the text
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t ascii_end = pos;
    while (ascii_end < utf8.size() && static_cast<unsigned char>(utf8[ascii_end]) < 0x80) ++ascii_end;
    out.append(utf8, pos, ascii_end - pos);
    pos = ascii_end;
    if (pos == utf8.size()) break;
    // A run of non-ASCII text (with the ASCII between close runs) goes through the converter.
    std::size_t run_end = pos;
    std::size_t ascii_gap = 0;
    while (run_end < utf8.size() && ascii_gap < 64) {
      ascii_gap = static_cast<unsigned char>(utf8[run_end]) < 0x80 ? ascii_gap + 1 : 0;
      ++run_end;
    }
    run_end -= ascii_gap;
    // GB18030 holds every character, so only invalid UTF-8 is replaced (by '?').
    converter.run(utf8.substr(pos, run_end - pos), "?", 1, converted);
    out += converted;
    pos = run_end;
  }
  return out;
}

namespace {

// The process's file-creation mask, read without changing it (umask() would, for every thread at once).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;  // no /proc: the usual mask
}

// Flushes the folder's entry of the renamed file to disk, so a crash after "导出成功" cannot bring back the
// old file (as far as the file system can sync a folder at all).
void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

Result<void, ExportFailure> replace_file(const std::string& path, const FileFiller& fill) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string temporary = (folder / std::string(kTemporaryName)).string();
  int fd = mkstemp(temporary.data());
  if (fd < 0) return Fault<ExportFailure>{ExportFailure::cannot_create, std::strerror(errno)};
  Result<void, ExportFailure> filled = fill(fd, temporary);
  std::string error;
  if (filled && ::fsync(fd) != 0) error = std::strerror(errno);
  struct stat existing {};
  // A replaced file keeps its mode; a new one gets what any new file would under the user's umask.
  fchmod(fd, ::stat(path.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~current_umask());
  if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (filled && error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
    error = std::strerror(errno);
  // The file is whole and in place by now: a folder that cannot be synced does not make it a failure.
  if (filled && error.empty()) sync_folder(folder);
  if (!error.empty() && filled) filled = Fault<ExportFailure>{ExportFailure::cannot_write, error};
  if (!filled) ::unlink(temporary.c_str());
  return filled;
}

Result<void, ExportFailure> write_all(int fd, std::string_view bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fault<ExportFailure>{ExportFailure::cannot_write, std::strerror(errno)};
    written += static_cast<std::size_t>(n);
  }
  return {};
}

Result<void, ExportFailure> write_export_file(const std::string& path, const std::string& utf8_text) {
  const std::string bytes = to_gb18030(utf8_text);
  return replace_file(path, [&](int fd, const std::string&) { return write_all(fd, bytes); });
}

std::string export_failure_text(const Fault<ExportFailure>& fault) {
  switch (fault.kind) {
    case ExportFailure::cannot_create:
      return "无法在该文件夹中写入文件：" + fault.detail;
    case ExportFailure::too_large:
      return fault.detail;
    case ExportFailure::cannot_write:
      break;
  }
  return "写入文件失败：" + fault.detail;
}

}  // namespace yanzhou
