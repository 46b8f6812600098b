#include "offline/workbook_reader.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "base/text.h"
#include "offline/html_table.h"
#include "offline/text_file.h"

extern char** environ;

namespace yanzhou {
namespace {

constexpr std::string_view kCompoundFile = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Where the BIFF reader lives: YANZHOU_XLS_READER, else beside the running program, else in the build.
std::string xls_reader_path() {
  if (const char* path = std::getenv("YANZHOU_XLS_READER")) return path;
  std::error_code error;
  std::filesystem::path beside =
      std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "yanzhou-xls-reader";
  if (!error && std::filesystem::exists(beside)) return beside.string();
  return YANZHOU_XLS_READER_PATH;
}

// Reads "sheet ROWS COLUMNS" and the cells the reader wrote; each header line ends at its own line break
// (a cell's text may begin with blanks or line breaks of its own).
std::optional<Sheet> parse_reader_output(const std::string& out) {
  auto header = [&](std::size_t& pos, const char* format, unsigned long* a, unsigned long* b,
                    unsigned long* c) {
    std::size_t end = out.find('\n', pos);
    if (end == std::string::npos) return false;
    std::string line = out.substr(pos, end - pos);
    pos = end + 1;
    return c ? std::sscanf(line.c_str(), format, a, b, c) == 3 : std::sscanf(line.c_str(), format, a, b) == 2;
  };
  std::size_t pos = 0;
  unsigned long rows = 0, columns = 0;
  if (!header(pos, "sheet %lu %lu", &rows, &columns, nullptr)) return std::nullopt;
  if (rows > 10'000'000 || columns > 256) return std::nullopt;
  Sheet sheet;
  sheet.used_rows = rows;
  sheet.rows.resize(rows);
  while (pos < out.size()) {
    unsigned long row = 0, column = 0, length = 0;
    if (!header(pos, "%lu %lu %lu", &row, &column, &length)) return std::nullopt;
    if (row >= rows || column >= columns || length > out.size() - pos) return std::nullopt;
    std::vector<std::string>& cells = sheet.rows[row];
    if (cells.size() <= column) cells.resize(column + 1);
    cells[column] = out.substr(pos, length);
    pos += length;
  }
  return sheet;
}

std::optional<Sheet> read_biff(const std::string& path, std::string& error) {
  std::string reader = xls_reader_path();
  int out[2];
  if (pipe(out) != 0) {
    error = "无法启动工作簿读取程序";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = {reader.data(), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawn(&pid, reader.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    error = "无法启动工作簿读取程序";
    return std::nullopt;
  }
  std::string output;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(n));
  }
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = WIFEXITED(status) ? "不是可以读取的Excel工作簿" : "工作簿已损坏，无法读取";
    return std::nullopt;
  }
  std::optional<Sheet> sheet = parse_reader_output(output);
  if (!sheet) error = "工作簿读取程序的输出无法识别";
  return sheet;
}

bool looks_like_html(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] != '<') return false;
  std::string head = ascii_lowercase(text.substr(first, 512));
  return head.find("<table") != std::string::npos || head.find("<html") != std::string::npos ||
         head.find("<!doctype") != std::string::npos || head.find("<meta") != std::string::npos ||
         head.find("<?xml") != std::string::npos || head.find("<tr") != std::string::npos;
}

Sheet read_tab_separated(std::string_view bytes) {
  std::string text = decode_text_file(bytes);
  Sheet sheet;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + pos, end - pos);
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::vector<std::string> cells;
    for (std::size_t start = 0;;) {
      std::size_t tab = line.find('\t', start);
      cells.emplace_back(
          line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    sheet.rows.push_back(std::move(cells));
    pos = end + 1;
  }
  sheet.used_rows = sheet.rows.size();
  return sheet;
}

}  // namespace

const std::string& Sheet::cell(std::size_t row, std::size_t column) const {
  static const std::string kEmpty;
  if (row == 0 || row > rows.size() || column >= rows[row - 1].size()) return kEmpty;
  return rows[row - 1][column];
}

std::optional<Sheet> read_first_sheet_from_bytes(const std::string& bytes, std::string& error) {
  if (bytes.starts_with(kCompoundFile)) {
    // FreeXL reads files only: the bytes go through a private temporary file.
    std::string path = (std::filesystem::temp_directory_path() / "yanzhou-workbook-XXXXXX").string();
    int fd = mkstemp(path.data());
    if (fd < 0) {
      error = "无法写入临时文件";
      return std::nullopt;
    }
    bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(fd);
    std::optional<Sheet> sheet = written ? read_biff(path, error) : std::nullopt;
    ::unlink(path.c_str());
    return sheet;
  }
  if (looks_like_html(bytes)) return html_table_sheet(decode_html(bytes));
  return read_tab_separated(bytes);
}

std::optional<Sheet> read_first_sheet(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  if (!in || !in.read(head, sizeof head)) {
    std::optional<std::string> bytes = read_file_bytes(path);
    if (!bytes) {
      error = "无法读取文件";
      return std::nullopt;
    }
    return read_first_sheet_from_bytes(*bytes, error);
  }
  if (std::string_view(head, sizeof head) == kCompoundFile) return read_biff(path, error);
  std::optional<std::string> bytes = read_file_bytes(path);
  if (!bytes) {
    error = "无法读取文件";
    return std::nullopt;
  }
  return read_first_sheet_from_bytes(*bytes, error);
}

}  // namespace yanzhou
